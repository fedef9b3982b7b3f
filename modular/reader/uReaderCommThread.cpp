/*
 * Runs one job on the logger: ExecuteCmd calls Identify first, then the job chosen by FiCmd.
 * ReadInfoJob gathers the texts and modules and has ReadModule search the modules for recordings;
 * ReadDataJob later replaces the boundary pages of the selected recordings with their full page
 * range. Both jobs work on the list behind FModuls, so READ INFO has to fill it before READ DATA
 * can use it. Pages are fetched through ReadPage, whose request form depends on the interface
 * version found by Identify, between a switch to external memory access and the switch back.
 */
#include "modular/reader/uReaderCommThread.h"

#include <cmath>

#include "device/DeviceConstants.h"
#include "device/uQirID.h"
#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "modular/uRecordSearch.h"
#include "modular/uVersion.h"

namespace modular {

namespace {
// Requests of the QirKa reader: [command, P1..P5].
enum : uint8_t {
    cmdHello = 0,
    cmdIdentify = 1,
    cmdBusReset = 11,
    cmdReadPageOld = 20, // transfer page number (interfaces up to 2.12)
    cmdReadPage = 21,    // memory type and real page number
    cmdBusEcho = 32,
    cmdBaseIdentify = 33,
    cmdReadBase = 39,
    cmdModuleCount = 42,
    cmdRecordState = 43,
    cmdLock = 44,
    cmdMode = 45,
    cmdModule = 47,
};
// Sub-requests of cmdModule [m, sub, ...].
enum : uint8_t {
    subIdentify = 1,
    subSerial = 2,
    subName = 10,
    subNameNumber = 11,
    subChannelCount = 25,
    subChannel = 26,
    subNewestPage = 30,
    subRelease = 33,
    subGeometry = 34,
    subAccess = 36,
};
constexpr uint16_t cReplyLen = 6;
constexpr uint16_t cInterfaceClass = 1;
constexpr uint16_t cAirBoxBaseClass = 17;
constexpr uint16_t cAirBoxModuleClass = 16;
// High byte major, low byte minor: 0x020C is 2.12, the last version served with cmdReadPageOld.
constexpr uint16_t cVariationAbove = 0x020C;
constexpr uint8_t cConfigurationMode = 9;
// Bytes 0 to 13, just enough to include the word at byte 12 that holds the name.
constexpr uint16_t cAirBoxNameBytes = 14;

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
} // namespace

// Three BCD bytes give at most 999999, so the padding length 6 - size cannot go below zero. Bytes
// 0x01, 0x23, 0x45 give 12345 and so "012345".
std::string BcdToStr(uint8_t B1, uint8_t B2, uint8_t B3)
{
    uint32_t sn = 0;
    if (!SerialFromBCD(B1, B2, B3, sn)) return "?";
    std::string s = std::to_string(sn);
    return std::string(6 - s.size(), '0') + s;
}

// W = 247 is odd and 247 >> 1 is 123, which gives a dynamic "Log0123". Numbers above 9999 keep
// their five digits, as W >> 1 can reach 32767.
TGulvoAirBox AirBoxName(uint16_t W)
{
    std::string n = std::to_string(W >> 1);
    if (n.size() < 4) n.insert(0, 4 - n.size(), '0');
    return {(W & 1) == 0, "Log" + n};
}

TReaderCommThread::TReaderCommThread(HWND hWindow, TAddReport AddReport, const std::string& sPort)
    : TCommThread(hWindow, std::move(AddReport), sPort)
{
}

// The list is stored before the base class starts the job, because ExecuteCmd refuses a null
// FModuls with EQir(4).
void TReaderCommThread::Start(int iCmd, TModuls* Moduls)
{
    FModuls = Moduls;
    TCommThread::Start(iCmd);
}

// Keeps the posted value in FLastPercent, which CountPage gets as its comparison value, so an
// unchanged percentage is not posted again for each page.
void TReaderCommThread::PostProgress(int Percent)
{
    FLastPercent = Percent;
    Post(tmPROGRESS, Percent);
}

void TReaderCommThread::ModuleReport(int m, const std::string& sText) const
{
    Report("M" + std::to_string(m) + ": " + sText);
}

std::string TReaderCommThread::RxText(uint16_t From, uint16_t To) const
{
    std::string s;
    for (uint16_t i = From; i <= To; ++i) s += RxChar(i);
    return Trim(s);
}

// The device counts modules from 1, while FModuls->GetItem counts from 0; callers pass the device
// number m and use m - 1 for the list.
void TReaderCommThread::ModuleRequest(int m, uint8_t Sub, uint8_t P3, uint8_t P4, uint8_t P5)
{
    CommandWait(cmdModule, static_cast<uint8_t>(m), Sub, P3, P4, P5);
}

void TReaderCommThread::SetAccess(int m, bool bExternal)
{
    ModuleRequest(m, subAccess, 0, 0, bExternal ? 1 : 0);
    ModuleReport(m, bExternal ? "Set external memory access" : "Set internal memory access");
}

void TReaderCommThread::ExecuteCmd()
{
    if (!FModuls) throw EQir(4);
    // floor drops the time of day: 9000.75 days since 2000 become day 9000. ReadPage derives the
    // latest plausible page date from it.
    FReadDay = static_cast<int64_t>(std::floor(Clock().NowDateTime() - Date2000));
    FLastPercent = -1;
    PostProgress(0);
    Identify();
    switch (FiCmd) {
    case cmdREAD_INFO: ReadInfoJob(); break;
    case cmdREAD_DATA: ReadDataJob(); break;
    default: TCommThread::ExecuteCmd();
    }
}

void TReaderCommThread::Identify()
{
    const auto& e = device::cEchoRequest;
    FModuls->bGulvoAirBox = false; // until the base module says otherwise
    Command(cmdHello, cReplyLen, e[0], e[1], e[2], e[3], e[4]);
    Report("WEKO_RS: echo");
    if (RxByte(1) != device::cEchoReply[0] || RxByte(2) != device::cEchoReply[1]) {
        Report("WEKO_RS: bad echo");
    } else {
        Command(cmdIdentify, cReplyLen, 0, 0, 0, 0, 1);
        const uint16_t cls = RxWord(2), pc = RxWord(4);
        if (cls != cInterfaceClass || !IsVersionSupported(TFlavour::QirKa, cls, pc)) throw EQir(30);
        // Decides the request form in ReadPage: 0x020C gives 0 and the old command, 0x020D gives 1
        // and the new one.
        FVariation = pc > cVariationAbove ? 1 : 0;
        Command(cmdBusReset, cReplyLen);
        Report("WEKO_RS: PSP Reset");
        CommandWait(cmdBusEcho, e[0], e[1], e[2], e[3], e[4]);
        Report("WEKO: no echo");
        if (RxByte(1) == device::cEchoReply[0] && RxByte(2) == device::cEchoReply[1]) {
            CommandWait(cmdBaseIdentify, 0, 0, 0, 0, 1);
            const uint16_t base = RxWord(2), basePc = RxWord(4);
            if (!IsBaseClassSupported(base) || !IsVersionSupported(TFlavour::QirKa, base, basePc)) throw EQir(30);
            FModuls->bGulvoAirBox = base == cAirBoxBaseClass;
        } else {
            Report("WEKO: bad echo");
        }
    }
    Report("ZILT/WEKO Echo/Version ok");
}

// Byte 2 of a reply holds the requested address itself, so the second read starts at byte 3 to
// avoid taking address 252 twice. A password of blanks trims to an empty string, which ReadInfoJob
// treats as no password.
std::string TReaderCommThread::ReadPassword()
{
    // Addresses 250..252 are bytes 3..5 of the read at 249, 253 and 254 bytes
    // 3 and 4 of the read at 252.
    CommandWait(cmdReadBase, 0, 249);
    std::string pw = RxChar(3) + RxChar(4) + RxChar(5);
    CommandWait(cmdReadBase, 0, 252);
    pw += RxChar(3) + RxChar(4);
    return Trim(pw);
}

// Checks the mode only; the record state request and the opening lock request follow in the jobs
// themselves.
void TReaderCommThread::CheckLogger()
{
    CommandWait(cmdMode);
    if (RxByte(5) == cConfigurationMode) throw EQir(22);
}

void TReaderCommThread::ReadInfoJob()
{
    Report("");
    Report("**** READ INFO ****");
    Report("");
    // Kept in the list as well, because ReadDataJob compares the device's password with it instead
    // of asking the user again.
    FModuls->FQirPassword = ReadPassword();
    if (!FModuls->FQirPassword.empty()) {
        FbPwd = false;
        std::optional<std::string> entered;
        if (Terminated()) throw EQir(3); // no dialog for a job that is being stopped
        // The lambda writes to a local variable, so this relies on Synchronize returning only
        // after the lambda has run.
        if (OnAskPassword) Synchronize([&] { entered = OnAskPassword(); });
        // A cancelled dialog, a wrong text and an unset OnAskPassword all leave FbPwd false and
        // end in EQir(31).
        FbPwd = entered && *entered == FModuls->FQirPassword;
        if (!FbPwd) throw EQir(31);
    }
    CheckLogger();
    CommandWait(cmdModuleCount);
    const uint8_t n = static_cast<uint8_t>(RxByte(4) + RxByte(5));
    Report("Moduls= " + std::to_string(n));
    if (n == 0) throw EQir(6);
    CommandWait(cmdRecordState, 0, 0, 0, 0, 1);
    Report("Record State= " + std::to_string(RxByte(5)));
    // Only the two lowest bits block the job: a state of 4 passes, while 1, 2 or 3 raises EQir(7).
    if (RxByte(5) & 0x03) throw EQir(7);
    CommandWait(cmdLock, 0, 0, 0, 0, 0);

    std::string name;
    // Four reads of four bytes cover addresses 80 to 95. The pieces are joined untrimmed and
    // trimmed once at the end, so a blank at the edge of a piece inside the name survives.
    for (uint8_t a : {80, 84, 88, 92}) {
        CommandWait(cmdReadBase, 0, a);
        for (uint16_t i = 2; i <= 5; ++i) name += RxChar(i);
    }
    FModuls->FQirName = Trim(name);
    CommandWait(cmdReadBase, 0, 96);
    FModuls->FQirFileNameExt = RxText(2, 3);
    // One read covers both values: the serial number in the first three bytes from address 5, the
    // revision in the fourth.
    CommandWait(cmdReadBase, 0, 5);
    FModuls->FQirSN = BcdToStr(RxByte(2), RxByte(3), RxByte(4));
    FModuls->FQirRev = std::to_string(RxByte(5));

    // Item m - 1 stands for module m only if the list was empty before; this job adds to it
    // without clearing it.
    for (int m = 1; m <= n; ++m) FModuls->Add(std::make_unique<TModul>());
    for (int m = 1; m <= n; ++m) {
        TModul& mod = *FModuls->GetItem(m - 1);
        ModuleRequest(m, subIdentify, 0, 0, 0);
        mod.FID_Class = RxWord(2);
        mod.FID_Version = RxWord(4);
        // The same request with a last parameter of 1 returns the version that IsVersionSupported
        // checks. The version from the first request selects the memory and page classes instead.
        ModuleRequest(m, subIdentify, 0, 0, 1);
        mod.FID_VersionPC = RxWord(4);
        ModuleReport(m, "ID= " + std::to_string(mod.FID_Class) + "." + std::to_string(mod.FID_Version) + " " +
                            std::to_string(mod.FID_VersionPC));
        if (!IsVersionSupported(TFlavour::QirKa, mod.FID_Class, mod.FID_VersionPC)) throw EQir(30);
    }
    for (int m = 1; m <= n; ++m) {
        TModul& mod = *FModuls->GetItem(m - 1);
        ModuleRequest(m, subGeometry);
        // Has to be set before ReadModule runs, which reads pages through FMemory.
        mod.FMemory = GetMemoryClassByType(TFlavour::QirKa, mod.FID_Class, mod.FID_Version, RxByte(3), RxWord(4));
        ModuleReport(m, "Memtype= " + std::to_string(RxWord(2)) + ", " + std::to_string(RxWord(4)) + "p");
    }
    FnProgressPages = 0;
    // Progress is weighted by memory size. With end pages 1023 and 2047 the total is 3072, so
    // finishing the first module gives 1024 * 100 / 3072 = 33 percent.
    for (int m = 1; m <= n; ++m) FnProgressPages += FModuls->GetItem(m - 1)->EndPage() + 1;
    FnProgress = 0;
    for (int m = 1; m <= n; ++m) ModuleRequest(m, subRelease);
    Report("Release all memory");
    for (int m = 1; m <= n; ++m) ModuleRequest(m, subAccess, 0, 0, 0);
    Report("Set internal memory access");
    FMemErr = false;

    for (int m = 1; m <= n; ++m) {
        TModul& mod = *FModuls->GetItem(m - 1);
        ReadModule(m, mod);
        CommandWait(cmdRecordState, 0, 0, 0, 0, 0);
        Report("Rec State= " + std::to_string(RxByte(5)));
        // Stricter than the test at the start of the job: here any state other than 0 ends it with
        // EQir(8).
        if (RxByte(5) != 0) throw EQir(8);
        FnProgress += mod.EndPage() + 1;
        PostProgress(FnProgressPages > 0 ? FnProgress * 100 / FnProgressPages : 100);
    }
    // Posted once, after the last module; an anomaly does not stop the job.
    if (FMemErr) PostMessage(FhWindow, WM_COMM_THREAD, cMsgMemoryAnomaly, 0);
    PostProgress(100);
    CommandWait(cmdLock, 1, 0, 0, 0, 0);
}

// The inner try covers the time with external access, the outer one reports the failing module and
// passes the error on to end the job. InfoOk is set only after internal access is back.
void TReaderCommThread::ReadModule(int m, TModul& Modul)
{
    try {
        Report("MODUL: " + std::to_string(m));
        ModuleRequest(m, subName);
        std::string name = RxText(2, 5);
        ModuleRequest(m, subNameNumber);
        // A number of 0 means no suffix; "Temp" with number 3 becomes "Temp 3".
        if (RxByte(5) != 0) name += " " + std::to_string(RxByte(5));
        Modul.FID_Name = name;
        ModuleReport(m, "Name= " + name);
        ModuleRequest(m, subSerial);
        Modul.FID_SN = RxModuleSerial();
        ModuleReport(m, "SN= " + std::to_string(Modul.FID_SN));
        ModuleRequest(m, subNewestPage);
        Modul.FLastPageNo = RxWord(4);
        ModuleReport(m, "Actual page= " + std::to_string(Modul.FLastPageNo));
        try {
            // A failed switch to external access may have been taken all the
            // same: internal access is restored for it too.
            SetAccess(m, true);
            TRecordSearch search(TFlavour::QirKa);
            // The search gets only the header bytes of a page, which spares the transfer of whole
            // pages.
            search.ReadHeader = [&](uint16_t r, TPage& Page) {
                ReadPage(*Modul.FMemory, r, Modul.FMemory->GetHeaderSize(), Page);
            };
            search.Report = [&](const std::string& s) { ModuleReport(m, s); };
            search.Progress = [&](int Percent) { PostProgress(Percent); };
            // The search starts from the pages of the modules already done, so its percentages
            // continue over the whole job.
            search.FnProgress = FnProgress;
            search.FnProgressPages = FnProgressPages > 0 ? FnProgressPages : 1;
            // The flag is passed in and taken back, so it is carried from one module's search to
            // the next.
            search.FMemErr = FMemErr;
            search.SearchRecords(Modul);
            FMemErr = search.FMemErr;
            // Needs the start pages found by the search and reads memory itself, so it stands
            // after the search and before the return to internal access.
            if (FModuls->bGulvoAirBox && Modul.FID_Class == cAirBoxModuleClass) ReadAirBoxNames(Modul);
        } catch (...) {
            // Internal access is restored in every case; a failure of that
            // does not hide the error that ended the module.
            try {
                SetAccess(m, false);
            } catch (...) {
            }
            throw;
        }
        SetAccess(m, false);
        Modul.InfoOk = true;
        ModuleReport(m, "Add modul");
    } catch (...) {
        ModuleReport(m, "Modul error");
        throw;
    }
}

// A record without pages gets an empty name, and MakeFileName then falls back to a time stamp.
void TReaderCommThread::ReadAirBoxNames(TModul& Modul)
{
    for (int i = 0; i < Modul.Count(); ++i) {
        TRecord* rec = Modul.GetItem(i);
        if (!rec) continue;
        if (rec->PageCount() == 0) {
            rec->GulvoAirBox.sFileName.clear();
            continue;
        }
        TPage page;
        ReadPage(*Modul.FMemory, rec->Page(0)->FNo, cAirBoxNameBytes, page);
        rec->GulvoAirBox = AirBoxName(page.Word(12));
    }
}

void TReaderCommThread::ReadPage(const TMemory& Memory, uint16_t r, uint16_t n, TPage& Page)
{
    // The request asks for two bytes fewer than n, while the expected reply is n + 1 long: n = 14
    // sends 12 and expects 15. n must be at least 2, or the length wraps around.
    const uint16_t len = static_cast<uint16_t>(n - 2);
    if (FVariation == 1) {
        Command(cmdReadPage, n + 1, GetMemoryType(Memory), static_cast<uint8_t>(r >> 8),
                static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF));
    } else {
        const uint16_t tx = Memory.GetTxPageNo(r);
        Command(cmdReadPageOld, n + 1, static_cast<uint8_t>(tx >> 8), static_cast<uint8_t>(tx & 0xFF), 0,
                static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF));
    }
    Page.New(r, RxData(), n);
    // The logger's clock may run ahead of the PC's, by up to a year.
    Page.FLatestDay = FReadDay > 0 ? int32_t(FReadDay + 366) : -1;
}

void TReaderCommThread::ReadDataJob()
{
    Report("");
    Report("**** READ DATA ****");
    Report("");
    if (ReadPassword() != FModuls->FQirPassword) throw EQir(31);
    CheckLogger();
    CommandWait(cmdRecordState, 0, 0, 0, 0, 1);
    Report("Record State= " + std::to_string(RxByte(5)));
    if (RxByte(5) & 0x03) throw EQir(7);
    CommandWait(cmdLock, 0, 0, 0, 0, 0);

    // Only recordings whose last page is not before their first count: the
    // others are read without pages.
    FnProgressPages = 0;
    FnProgress = 0;
    // Must be counted before any pages are read: it takes Page(1) as the last page, which is no
    // longer true once ReadSelectedPages has refilled a record.
    for (int m = 0; m < FModuls->Count(); ++m) FnProgressPages += SelectedPageCount(*FModuls->GetItem(m));
    for (int m = 1; m <= FModuls->Count(); ++m) {
        TModul& mod = *FModuls->GetItem(m - 1);
        ModuleRequest(m, subChannelCount, 1, 0, 0);
        const uint8_t c = RxByte(5);
        // Cleared first, so that repeating the job on the same list does not double the channels.
        mod.FChannelInfos.clear();
        for (uint8_t k = 0; k < c; ++k) {
            TChannelInfo info;
            // The fourth parameter selects the item: 0 the name, 1 the unit, 2 the decimal point.
            // Channels count from 0, unlike modules.
            ModuleRequest(m, subChannel, 1, 0, k);
            info.FName = RxText(2, 5);
            ModuleRequest(m, subChannel, 1, 1, k);
            info.FUnit = RxText(2, 5);
            ModuleRequest(m, subChannel, 1, 2, k);
            info.FDecimalPoint = RxByte(3);
            mod.FChannelInfos.push_back(info);
        }
        try {
            SetAccess(m, true);
            ReadRecordPages(mod);
        } catch (...) {
            try {
                SetAccess(m, false);
            } catch (...) {
            }
            throw;
        }
        SetAccess(m, false);
    }
    PostProgress(100);
    CommandWait(cmdLock, 1, 0, 0, 0, 0);
}

// Expects records as the search leaves them, with the start page at 0 and the last page at 1.
// Records with fewer than two pages end up empty; unselected ones are not touched.
void ReadSelectedPages(TModul& Modul, TFlavour Flavour, const std::function<void(uint16_t r, TPage& Page)>& ReadPage,
                       const std::function<void()>& Counted)
{
    for (int i = 0; i < Modul.Count(); ++i) {
        TRecord* rec = Modul.GetItem(i);
        if (!rec || !rec->FSelected) continue;
        if (rec->PageCount() < 2) {
            rec->ClearPages();
            continue;
        }
        // Both numbers are taken before ClearPages, which removes the pages they come from.
        // Virtual numbers follow ring order, so counting from a to b also works where real page
        // numbers wrap.
        const int a = Modul.GetVirtualPageNo(rec->Page(0)->FNo), b = Modul.GetVirtualPageNo(rec->Page(1)->FNo);
        rec->ClearPages();
        for (int v = a; v <= b; ++v) {
            if (Counted) Counted();
            const uint16_t r = Modul.GetRealPageNo(static_cast<uint16_t>(v));
            // The page is first read into a plain TPage, because its content is needed to choose
            // the decoder class; the decoder page is then filled from it.
            TPage header(Flavour);
            ReadPage(r, header);
            auto page = header.GetPageClass(Modul.FID_Class, Modul.FID_Version)(Flavour);
            page->New(header);
            rec->AddPage(std::move(page));
        }
    }
}

// Done is raised even when Total is 0. With Total 300 and LastPercent 0, the first two pages still
// give 0 and post nothing; the third gives 1 and is posted.
void CountPage(int& Done, int Total, int LastPercent, const std::function<void(int)>& Post)
{
    ++Done;
    if (Total <= 0) return;
    const int p = Done * 100 / Total;
    if (p != LastPercent) Post(p);
}

// The conditions must match those in ReadSelectedPages, or the progress would miss 100 percent.
// Both ends count: virtual pages 5 to 8 are 4 pages.
int SelectedPageCount(const TModul& Modul)
{
    int n = 0;
    for (int i = 0; i < Modul.Count(); ++i) {
        const TRecord* rec = Modul.GetItem(i);
        if (!rec || !rec->FSelected || rec->PageCount() < 2) continue;
        const int a = Modul.GetVirtualPageNo(rec->Page(0)->FNo), b = Modul.GetVirtualPageNo(rec->Page(1)->FNo);
        if (b >= a) n += b - a + 1;
    }
    return n;
}

void TReaderCommThread::ReadRecordPages(TModul& Modul)
{
    const uint16_t size = Modul.FMemory->GetPageSize();
    // FLastPercent is read afresh for each page, and PostProgress updates it, so a percentage goes
    // out once.
    ReadSelectedPages(
        Modul, TFlavour::QirKa, [&](uint16_t r, TPage& Page) { ReadPage(*Modul.FMemory, r, size, Page); },
        [&] { CountPage(FnProgress, FnProgressPages, FLastPercent, [&](int p) { PostProgress(p); }); });
}

} // namespace modular
