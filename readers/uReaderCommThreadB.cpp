/*
 * Runs the two jobs of the QirWe worker over a shared module list. READ INFO identifies the
 * logger, settles the newest page and turns the page headers into the recordings of a new module;
 * READ DATA takes the last module, checks the serial number and decodes its selected recordings,
 * so it needs a READ INFO before it. The live page cache outlives the thread objects: a page saved
 * from the logger's RAM by the first job still answers ReadPage in the second.
 */
#include "readers/uReaderCommThreadB.h"

#include <algorithm>
#include <cmath>

#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"

namespace qirwe {

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
constexpr uint16_t cPageSize = 1056;
} // namespace

TLivePageCache& QirWeLivePage()
{
    static TLivePageCache cache;
    return cache;
}

TReaderCommThread::TReaderCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : TSetupCommThread_QirWe(hWindow, std::move(pAddReport), sPort)
{
}

// The list is stored before the base class starts the job, because the worker reads FModuls. It is
// not copied, so it must outlive the job.
void TReaderCommThread::Start(int iCmd, TModuls* Moduls)
{
    FModuls = Moduls;
    TSetupCommThread_QirWe::Start(iCmd);
}

void TReaderCommThread::ExecuteCmd()
{
    switch (FiCmd) {
    case cmdREAD_INFO: ReadInfo(); break;
    case cmdREAD_DATA: ReadData(); break;
    default: TSetupCommThread_QirWe::ExecuteCmd(); break;
    }
}

void TReaderCommThread::ReportM(const std::string& sText) const
{
    Report("M" + std::to_string(FModuls ? FModuls->Count() : 0) + ": " + sText);
}

void TReaderCommThread::PostProgress(int Percent)
{
    FLastPercent = Percent;
    Post(tmPROGRESS, Percent);
}

// The top bit is masked off; READ INFO stores and READ DATA compares the number through this
// method, so both sides lack it.
uint32_t TReaderCommThread::ReadSerialNo()
{
    Command8(1, 3);
    return RxLong(1) & 0x7FFFFFFFu;
}

// A cached live page is put into FacBuffer with the layout of a reply, so callers use RxData
// either way. A transfer asks for Len + 2 bytes, 1058 for a full page.
void TReaderCommThread::ReadPage(uint16_t PageNo, uint16_t Len)
{
    if (CopyLivePage(QirWeLivePage(), PageNo, Len, FacBuffer, cComBufferSize)) return;
    Command(11, static_cast<uint16_t>(Len + 2), 0, 0, Lo(PageNo), Hi(PageNo), Lo(Len), Hi(Len));
}

void TReaderCommThread::ReadInfo()
{
    Report("");
    Report("**** READ INFO ****");
    Report("");
    PostProgress(0);
    if (!FModuls) throw EQir(4);

    TQirList& models = Models ? *Models : QirWeList();
    TQir* model = models.Add(std::make_unique<TQir>());
    TModul& modul = FModuls->Add(std::make_unique<TModul>(cEndPage));
    modul.FQir = model;

    ReadIdentity(model->ID_CLASS, model->ID_VER, model->ID_VER_PC);
    ReportM("ID= " + std::to_string(model->ID_CLASS) + "." + std::to_string(model->ID_VER) + " " +
            std::to_string(model->ID_VER_PC));
    if (!IsKnownDeviceVersion(model->ID_CLASS, model->ID_VER_PC)) throw EQir(30);

    // Either of the two low status bits counts as recording. On No, or without a handler, the
    // recording runs on and ReadLastPage deals with the page being filled.
    Command8(2, 1);
    if (RxByte(1) & 0x03) {
        FStopRecord = false;
        if (OnAskStopRecording) Synchronize([this] { FStopRecord = OnAskStopRecording(); });
        if (FStopRecord) {
            Command8(6, 1);
            Pause(1000);
        }
    }

    model->SN = ReadSerialNo();
    // The name goes into the files (block 13) and the window's list of loggers read.
    model->NAME = ReadLoggerName();
    // PC minus logger in seconds: 12:00:10 against 12:00:07 gives 3. It stays invalid at 100000
    // when the clock bytes form no valid date and time or the gap is too large. Day and month
    // count from 0 in the reply.
    model->VALID_DIFFTIME = false;
    model->DIFFTIME = 100000;
    const double pc = Now();
    Command8(12, 0);
    TDateTime date = 0, time = 0;
    if (TryEncodeDate(RxByte(6) + 2000, RxByte(5) + 1, RxByte(4) + 1, date) &&
        TryEncodeTime(RxByte(3), RxByte(2), RxByte(1), 0, time)) {
        const double d = (pc - (date + time)) * 86400.0;
        if (std::fabs(d) < 100000) {
            model->DIFFTIME = static_cast<int32_t>(std::nearbyint(d));
            model->VALID_DIFFTIME = true;
        }
    }

    FnProgressPages = cEndPage + 1;
    FnProgress = 0;
    try {
        ReportM("MODUL: " + std::to_string(FModuls->Count()));
        // A live page of an earlier job must not answer ReadPage during the search, so it is
        // dropped first.
        QirWeLivePage().Valid = false;
        ReadLastPage(modul);
        FindRecords(modul);
        ReportM("Add modul");
    } catch (...) {
        ReportM("Modul error");
        throw;
    }
    PostProgress(100);
}

// Settles the newest page and, while status bit $02 is set, saves the page being filled. The
// status is asked again after the transfer: if the page number has moved on, the copy cannot be
// assigned to a page and the fresh number is used alone. With P still 10 and a valid header, the
// live page becomes page 11, or 0 if P is the end page.
void TReaderCommThread::ReadLastPage(TModul& Modul)
{
    TLivePageCache& cache = QirWeLivePage();
    Command8(2, 1);
    uint16_t newest = RxWord(3);
    if (RxByte(1) & 0x02) {
        const uint16_t P = newest;
        // The fill comes from the logger: never more than one page.
        int n = RxWord(5) * 2;
        // The fill is counted in words: 300 gives n = 600 and a request for 602 bytes. The 5 keeps
        // room in the cache for the status byte and the four $FF.
        n = std::min({n, int(cPageSize), TLivePageCache::cCapacity - 5, cComBufferSize - 2});
        Command(11, static_cast<uint16_t>(n + 2), 0, 1, 0, 0, Lo(n), Hi(n));
        StoreLivePage(cache, FacBuffer, n);
        Command8(2, 1);
        if ((RxByte(1) & 0x02) && RxWord(3) == P) {
            const std::unique_ptr<::TPage> header = GetPageClass();
            if (LivePageHasHeader(cache, *header)) {
                newest = P >= Modul.Memory().GetEndPage() ? 0 : static_cast<uint16_t>(P + 1);
                cache.PageNo = Modul.Memory().GetTxPageNo(newest);
                cache.Valid = true;
                ReportM("Record active, RAM saved");
            } else {
                // The recording has only begun: the newest page is the last one written.
                ReportM("Record active, RAM empty");
            }
        } else {
            newest = RxWord(3);
            ReportM("Record inactive or page changed, no RAM used");
        }
    }
    if (!Modul.SetLastPageNo(newest)) ReportM("last page out of range: " + std::to_string(newest));
    ReportM("Actual page= " + std::to_string(Modul.LastPageNo()));
}

void TReaderCommThread::FindRecords(TModul& Modul)
{
    // The walk over the page headers is the small loggers'; its records carry
    // virtual pages, this reader's records real ones.
    TRecInfoList found;
    TRecordSearch search(Modul.Memory(), &GetPageClass, found);
    search.ReadHeader = [this](uint16_t Tx) {
        ReadPage(Tx, ::TPage::cHeaderSize);
        return RxData();
    };
    search.Report = FAddReport;
    search.Progress = [this](int Percent) { PostProgress(Percent); };
    search.ProgressCount = FnProgress;
    search.ProgressTotal = FnProgressPages;
    search.Run();
    for (int i = 0; i < found.Count(); ++i) {
        auto* r = dynamic_cast<TRecInfoQir*>(found.GetItem(i));
        if (!r) continue;
        auto rec = std::make_unique<TRecord>();
        rec->SetInfo(Modul.GetRealPageNo(uint16_t(r->FirstPage())), Modul.GetRealPageNo(uint16_t(r->LastPage())),
                     int(r->StartPage()), r->FirstTime(), r->LastPageTime());
        Modul.Add(std::move(rec));
    }
}

void TReaderCommThread::ReadData()
{
    Report("");
    Report("**** READ DATA ****");
    Report("");
    PostProgress(0);
    TModul* modul = FModuls ? FModuls->GetItem(FModuls->Count() - 1) : nullptr;
    if (!modul || !modul->FQir) return;
    TQir& model = *modul->FQir;

    const uint32_t sn = ReadSerialNo();
    // Posted before the comparison, so the window also learns the number of a wrong logger.
    Post(tmSERIAL_NO, static_cast<LPARAM>(sn));
    if (sn != model.SN) throw EQir(42);

    Command8(1, 2);
    const uint8_t speed = RxByte(3);
    Post(tmSERIAL_NO, static_cast<LPARAM>(sn));
    if (!bLowSpeed) SetSpeed(speed);

    auto backTo9600 = [this] {
        // The logger returns to 9600 baud; no reply is awaited.
        try {
            Transfer(5, false, 0, 1, 0);
        } catch (...) {
        }
    };
    // The logger is sent back to 9600 baud on success and on failure; backTo9600 swallows its own
    // errors, so the bare throw passes on the one that ended the download.
    try {
        CurrentQirWe = &model;
        ReadChannels();
        FnProgressPages = 0;
        for (int i = 0; i < modul->Count(); ++i)
            if (modul->GetItem(i)->FSelected) FnProgressPages += modul->GetPageCount(i);
        FnProgress = 0;
        ReadPages(*modul);
    } catch (...) {
        backTo9600();
        throw;
    }
    backTo9600();
    PostProgress(100);
}

void TReaderCommThread::ReadPages(TModul& Modul)
{
    TPageV3_6 page;
    for (int i = 0; i < Modul.Count(); ++i) {
        TRecord& rec = *Modul.GetItem(i);
        if (!rec.FSelected) continue;
        const int V1 = Modul.GetVirtualPageNo(uint16_t(rec.FFirstPage));
        const int V2 = Modul.GetVirtualPageNo(uint16_t(rec.FLastPage));
        FLastPercent = -1;
        // Real numbers can wrap: in a ring ending at 9 a recording may occupy 8, 9, 0, 1. The loop
        // therefore counts virtual pages and converts each back.
        for (int v = V1; v <= V2; ++v) {
            ++FnProgress;
            const int percent = int(int64_t(FnProgress) * 100 / std::max(FnProgressPages, 1));
            if (percent != FLastPercent) PostProgress(percent);
            const uint16_t R = Modul.GetRealPageNo(uint16_t(v));
            ReadPage(Modul.Memory().GetTxPageNo(R), cPageSize);
            page.New(R, RxData(), cPageSize);
            page.ReadData(rec, *Modul.FQir, rec.FLastPageTime, rec.FStartPage);
        }
    }
}

} // namespace qirwe
