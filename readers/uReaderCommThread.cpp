/*
 * Runs the two read jobs of the reader on the communication thread. ReadInfo identifies the
 * logger, creates its model, finds the newest page and builds the record list; ReadMemory, run
 * afterwards, checks that the same logger answers and decodes the pages of the active record into
 * the buffer list. Both fetch pages through ReadPage, which serves the page still in the logger's
 * RAM from a shared cache filled by ReadLastPage. Replies share one buffer, so their data must be
 * used before the next command.
 */
#include "readers/uReaderCommThread.h"

#include "device/uBufferData.h"
#include "device/uFastDataQirTa.h"
#include "device/uMemory.h"
#include "device/uQir.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TResString rsRecordActive("Die Datenaufzeichnung ist aktiv !\r\nSoll sie jetzt beendet werden ?");

// ---- the record search ----

void AddRecInfo(uint32_t FirstPage, uint32_t LastPage, uint32_t StartPage, int64_t FirstTime,
                int64_t LastPageTime, TRecInfoList& List)
{
    // The first two numbers are virtual; the start page is the real number that the record's pages
    // carry.
    auto rec = std::make_unique<TRecInfoQir>();
    rec->SetInfo(FirstPage, LastPage, StartPage, FirstTime, LastPageTime);
    List.Add(std::move(rec));
}

// Walks back from the newest page in virtual numbers, where 0 is the oldest page, and adds one
// record per round, newest first. A page names the start page of its record, so one jump skips the
// pages between. The walk ends when the page a round begins with has no valid header, when no
// older page is left, or at a record whose start is lost.
void TRecordSearch::Run()
{
    TMemory& m = FMemory;
    uint16_t V0 = m.GetVirtualPageNo(m.GetLastPageNo());
    Log("last page= " + std::to_string(m.GetLastPageNo()));
    // Reads the header of real page R into the page object; the text of the
    // first check that fails, or "" when the header is valid.
    auto header = [&](TPage& page, uint16_t R, const std::string& sCase, const std::string& sName) -> std::string {
        if (!m.IsValidPageNo(R)) return sCase + " (invalid pointer " + sName + ")";
        page.New(R, ReadHeader(m.GetTxPageNo(R)), TPage::cHeaderSize);
        if (!page.IsValid()) return sCase + " (invalid page header [" + sName + "])";
        return {};
    };
    for (;;) {
        const int total = std::max(ProgressTotal, 1);
        // With an end page of 8191, V0 at 4095, a count of 0 and a total of 8192 this gives 50.
        const int percent = (m.GetEndPage() - V0 + ProgressCount) * 100 / total;
        if (Progress && percent != FLastPercent) Progress(percent);
        FLastPercent = percent;

        std::unique_ptr<TPage> page = FPageClass();
        Log("");
        Log("Record= ");
        const uint16_t R0 = m.GetRealPageNo(V0);
        Log("R0= " + std::to_string(R0));
        if (std::string e = header(*page, R0, "case 1", "R0"); !e.empty()) {
            Log(e);
            return;
        }
        // Kept because the same page object is loaded with other headers below.
        const uint16_t S = page->GetStartPageNo();
        const int64_t T0 = page->GetTime(true);

        if (page->IsStartPage()) { // case 2: a record of one page
            AddRecInfo(V0, V0, S, T0, T0, FList);
            Log("case 2 (ok)");
            if (!DecPageNo(V0)) return;
            continue;
        }

        const uint16_t R1 = S;
        Log("R1= " + std::to_string(R1));
        const uint16_t V1 = m.GetVirtualPageNo(R1);
        std::string e = header(*page, R1, "case 3", "R1");
        // A start that lies after the current page in the ring has been overwritten by newer data.
        if (e.empty() && V1 > V0) e = "case 3 (V1 > V0)";
        if (e.empty() && !page->IsStartPage()) e = "case 3 (no start page)";
        if (e.empty()) {
            // The page object now holds the start page, so its time is the record's start, while
            // T0 is the time of its last page.
            AddRecInfo(V1, V0, S, page->GetTime(true), T0, FList);
            Log("case 3 (ok)");
            V0 = V1;
            if (!DecPageNo(V0)) return;
            continue;
        }
        Log(e);

        if (V0 == 0) { // case 4
            AddRecInfo(0, 0, S, T0, T0, FList);
            Log("case 4 (ok)");
            return;
        }
        // Case 5: the record's start was overwritten; its oldest page is virtual page 0.
        for (uint16_t first = 0; first <= 1; ++first) {
            // If virtual page 0 has no valid header, page 1 is tried as the oldest; the search
            // ends either way, since nothing older remains.
            const std::string sCase = first == 0 ? "case 5" : "case 6";
            const uint16_t R = m.GetRealPageNo(first);
            Log("R1= " + std::to_string(R));
            if (std::string f = header(*page, R, sCase, "R1"); !f.empty()) {
                Log(f);
                continue;
            }
            AddRecInfo(first, V0, S, page->GetTime(true), T0, FList);
            Log(sCase + " (ok)");
            return;
        }
        Log("case 7 (error)");
        return;
    }
}

// ---- the live page ----

TLivePageCache& LivePageCache()
{
    // One cache for the whole program: it must outlive ReadInfo, because ReadMemory still takes
    // the live page from it.
    static TLivePageCache cache;
    return cache;
}

void StoreLivePage(TLivePageCache& Cache, const uint8_t* Reply, int Len)
{
    // Byte 0 of a reply precedes the data. With Len = 100, bytes 0 to 100 are copied, 101 to 104
    // become 0xFF and Length is 105, so the caller must keep Len + 5 within the cache. Both page
    // decoders take a packet of 0xFF bytes as the end of the data.
    std::memcpy(Cache.Bytes, Reply, size_t(Len) + 1);
    std::memset(Cache.Bytes + Len + 1, 0xFF, 4);
    Cache.Length = Len + 5;
}

bool LivePageHasHeader(const TLivePageCache& Cache, TPage& Page)
{
    // Five bytes are not page data: the leading one and the four of fill.
    if (Cache.Length < 5 + int(TPage::cHeaderSize)) return false;
    Page.New(0, Cache.Bytes + 1, TPage::cHeaderSize);
    return Page.IsValid();
}

bool CopyLivePage(const TLivePageCache& Cache, uint16_t TxPageNo, uint16_t Size, uint8_t* Buffer, size_t BufferSize)
{
    if (!Cache.Valid || Cache.PageNo != TxPageNo) return false;
    // A request for 1056 bytes wants 1057; with a Length of 105 the other 952 are filled with
    // 0xFF.
    const size_t want = std::min<size_t>(size_t(Size) + 1, BufferSize);
    const size_t have = std::min<size_t>(size_t(Cache.Length), want);
    std::memcpy(Buffer, Cache.Bytes, have);
    std::memset(Buffer + have, 0xFF, want - have);
    return true;
}

// ---- the thread ----

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
} // namespace

TQirList& TReaderCommThread::ModelList() { return Models ? *Models : QirList(); }
TRecInfoList& TReaderCommThread::RecordList() { return Records ? *Records : RecInfoList(); }
TBufferDataList& TReaderCommThread::BufferList() { return Buffers ? *Buffers : ReadBufferList(); }

std::function<const uint8_t*(uint8_t, uint8_t, std::array<uint8_t, 5>)> TReaderCommThread::Requester()
{
    // The pointer handed back is the receive buffer, which the next command overwrites; the
    // function must not outlive the thread object.
    return [this](uint8_t Cmd, uint8_t Sub, std::array<uint8_t, 5> D) {
        Command8(Cmd, Sub, D[0], D[1], D[2], D[3], D[4]);
        return static_cast<const uint8_t*>(FacBuffer);
    };
}

void TReaderCommThread::InitProgres(int Max)
{
    FnProgressPages = Max;
    FnProgress = 0;
}

void TReaderCommThread::PostProgress(int Percent)
{
    FLastPercent = Percent;
    Post(tmPROGRESS, Percent);
}

void TReaderCommThread::ExecuteCmd()
{
    switch (FiCmd) {
    case cmdREAD_INFO: ReadInfo(); break;
    case cmdREAD_DATA: ReadMemory(); break;
    default: crc8::TCommThread::ExecuteCmd(); break;
    }
}

uint32_t TReaderCommThread::ReadSerialNo()
{
    Command8(1, 3);
    // The high word is at byte 3 and the top bit is cut off, so 0x8001 and 0x0002 give 0x00010002.
    return (uint32_t(RxWord(3)) << 16 | RxWord(1)) & 0x7FFFFFFFu;
}

void TReaderCommThread::SetDiffTime(TQir* Model, bool bValid, int32_t Diff)
{
    if (auto* ta = dynamic_cast<TQirTa*>(Model)) {
        ta->VALID_DIFFTIME = bValid;
        ta->DIFFTIME = Diff;
    } else if (auto* pe = dynamic_cast<TQirPe*>(Model)) {
        pe->VALID_DIFFTIME = bValid;
        pe->DIFFTIME = Diff;
    }
}

bool TReaderCommThread::AskStopRecording()
{
    // Without a handler the answer is No and the recording goes on.
    FStopRecord = false;
    if (OnAskStopRecording) Synchronize([this] { FStopRecord = OnAskStopRecording(); });
    return FStopRecord;
}

void TReaderCommThread::StopRecording(uint8_t)
{
    // QirPe: one question; on No the memory is read while the logger records.
    if (AskStopRecording()) {
        Command8(6, 1);
        Pause(1000);
    }
}

void TReaderCommThread::ReadInfo()
{
    Report("");
    Report("**** READ INFO ****");
    Report("");
    PostProgress(0);

    qirta::RegisterQirTaModel();
    qirpe::RegisterQirPeModel();
    uint16_t idClass = 0, idVer = 0, idVerPc = 0;
    ReadIdentity(idClass, idVer, idVerPc);
    TQir* model = ModelList().Add(CreateModel(FindModelClass(idClass, idVerPc)));
    if (!model->IsKnownVersion(idClass, idVerPc)) throw EQir(30);
    model->ID_CLASS = idClass;
    model->ID_VER = idVer;
    model->ID_VER_PC = idVerPc;

    Command8(2, 1);
    if (RxByte(1) & 0x03) StopRecording(RxByte(1));

    model->SN = ReadSerialNo();

    // Marked invalid first, so a logger date that cannot be encoded, or one 100000 s or more off,
    // leaves it so.
    SetDiffTime(model, false, 100000);
    const double pc = Now();
    Command8(12, 0);
    TDateTime date = 0, time = 0;
    if (TryEncodeDate(RxByte(6) + 2000, RxByte(5) + 1, RxByte(4) + 1, date) &&
        TryEncodeTime(RxByte(3), RxByte(2), RxByte(1), 0, time)) {
        const double d = (pc - (date + time)) * 86400.0;
        if (std::fabs(d) < 100000) SetDiffTime(model, true, static_cast<int32_t>(std::trunc(d)));
    }

    model->MEMORY = GetMemoryClass()(8191);
    InitProgres(8192);
    ReadLastPage(model);
    FindRecords();
    PostProgress(100);
}

void TReaderCommThread::ReadLastPage(TQir* Model)
{
    TLivePageCache& cache = LivePageCache();
    // A page cached by an earlier read must not be served under its old number when this read
    // finds no live page.
    cache.Valid = false;
    TMemory& mem = *Model->MEMORY;
    Command8(2, 1);
    uint16_t last = RxWord(3);
    if (RxByte(1) & 0x02) {
        // The fill comes from the logger: never more than a page, nor than the cache holds.
        int n = RxWord(5) * 2;
        n = std::min({n, int(mem.GetPageSize()), TLivePageCache::cCapacity - 5, cComBufferSize - 2});
        Command(11, static_cast<uint16_t>(n + 2), 0, 1, 0, 0, Lo(n), Hi(n));
        StoreLivePage(cache, FacBuffer, n);
        Command8(2, 1);
        // The copy counts only if the status asked after it still shows the same last page;
        // otherwise the logger has written a page meanwhile or stopped, and the newly reported
        // last page is used without the RAM.
        if ((RxByte(1) & 0x02) && RxWord(3) == last) {
            const std::unique_ptr<TPage> header = GetPageClass(Model->ID_CLASS, Model->ID_VER)();
            if (LivePageHasHeader(cache, *header)) {
                // The live page takes the number after the last written one; after the end page
                // comes 0.
                last = last >= mem.GetEndPage() ? 0 : static_cast<uint16_t>(last + 1);
                cache.PageNo = mem.GetTxPageNo(last);
                cache.Valid = true;
            } else {
                // The recording has only begun: the newest page is the last one written.
                Report("Record active, RAM empty");
            }
        } else {
            last = RxWord(3);
        }
    }
    if (!mem.SetLastPageNo(last)) Report("last page out of range: " + std::to_string(last));
}

void TReaderCommThread::ReadPage(uint16_t TxPageNo, uint16_t Size)
{
    // The copy lands where a reply would, so callers use it in the same way.
    if (CopyLivePage(LivePageCache(), TxPageNo, Size, FacBuffer, cComBufferSize)) return;
    Command(11, static_cast<uint16_t>(Size + 2), 0, 0, Lo(TxPageNo), Hi(TxPageNo), Lo(Size), Hi(Size));
}

void TReaderCommThread::FindRecords()
{
    TQir* model = ModelList().Active();
    TMemory& mem = *model->MEMORY;
    TRecordSearch search(mem, GetPageClass(model->ID_CLASS, model->ID_VER), RecordList());
    search.ReadHeader = [this](uint16_t Tx) {
        ReadPage(Tx, TPage::cHeaderSize);
        return RxData();
    };
    search.Report = FAddReport;
    search.Progress = [this](int Percent) { PostProgress(Percent); };
    search.ProgressCount = FnProgress;
    search.ProgressTotal = FnProgressPages;
    search.Run();
}

void TReaderCommThread::ReadMemory()
{
    Report("");
    Report("**** READ DATA ****");
    Report("");
    PostProgress(0);

    const uint32_t sn = ReadSerialNo();
    Post(tmSERIAL_NO, static_cast<LPARAM>(sn));
    TQir* model = ModelList().Active();
    // The record list describes the logger read by ReadInfo; the pages of another one would not
    // fit it.
    if (!model || sn != model->SN) throw EQir(42);

    Command8(1, 2);
    const uint8_t speed = RxByte(3);
    Post(tmSERIAL_NO, static_cast<LPARAM>(sn));
    if (!bLowSpeed) SetSpeed(speed);

    try {
        ReadSettings();
        auto* rec = dynamic_cast<TRecInfoQir*>(RecordList().ActiveRec());
        if (rec && model->MEMORY) {
            InitProgres(static_cast<int>(rec->GetPageCount()));
            ReadRecordPages();
        }
    } catch (...) {
        // The logger goes back to 9600 baud in any case; this request may fail too.
        try {
            // A second failure is swallowed, so the first error is the one passed on.
            Transfer(5, false, 0, 1, 0);
        } catch (...) {
        }
        throw;
    }
    Transfer(5, false, 0, 1, 0);
    PostProgress(100);
}

void TReaderCommThread::ReadRecordPages()
{
    TQir* model = ModelList().Active();
    auto& rec = dynamic_cast<TRecInfoQir&>(*RecordList().ActiveRec());
    TMemory& mem = *model->MEMORY;
    const uint16_t pageSize = mem.GetPageSize();
    TBufferDataList& buffers = BufferList();
    buffers.ActiveQir = model;

    // Fast data of this read goes to the same buffers as the other samples.
    TFastData fast;
    fast.SetSink([&buffers](uint32_t Ch, int64_t Time, int16_t Value) { buffers.AddData(Ch, Time, Value); });
    // One page object serves all pages, because fast groups that cross a page border keep their
    // state in it. It is declared after fast and so destroyed before it.
    std::unique_ptr<TPage> page = GetPageClass(model->ID_CLASS, model->ID_VER)();
    page->Buffers = &buffers;
    page->Model = model;
    page->Fast = &fast;
    page->BeginRead();
    FLastPercent = -1;
    // Virtual numbers run from oldest to newest even when the recording wraps round the ring, so
    // the decoder gets the pages in the order they were written.
    for (uint32_t v = rec.FirstPage(); v <= rec.LastPage(); ++v) {
        ++FnProgress;
        const int percent = FnProgress * 100 / std::max(FnProgressPages, 1);
        if (percent != FLastPercent) PostProgress(percent);
        const uint16_t R = mem.GetRealPageNo(static_cast<uint16_t>(v));
        ReadPage(mem.GetTxPageNo(R), pageSize);
        page->New(R, RxData(), pageSize);
        page->ReadData();
    }
    page->FinishRead();
    buffers.EndRead();
}
