/*
 * Runs one logger job per thread, either identifying the logger or reading its pages, with both
 * jobs sharing the caller's module list. READ INFO appends a module, fills in its identity, clock
 * difference and memory object, then lets the record search find recordings through a
 * header-reading callback. READ DATA works on the last module of that list, so it needs an earlier
 * READ INFO and a selection of recordings. Values are taken from the answer to the latest request
 * before the next one goes out. Failures leave a job as exceptions, before the closing progress of
 * 100.
 */
#include "modular/zebreader/uZebReaderCommThread.h"

#include <cmath>

#include "device/uQirClock.h"
#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"
#include "modular/reader/uReaderCommThread.h"
#include "modular/uRecordSearch.h"
#include "modular/uVersion.h"
#include "modular/zeb/uZebSetupCommThread.h"

namespace zebreader {

using namespace modular;

// RaiseSpeed looks at this once on entry, so a change after that has no effect on the running job.
std::atomic<bool> bKeep9600{false};

namespace {

uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

constexpr uint8_t cReadPage = 9;
constexpr uint8_t cCalibrate = 5;
constexpr uint16_t cAddrPage102 = 0x2402;
constexpr uint16_t cAddrPageZeb = 0x02EC;


} // namespace

void FillChannelInfos(TChannelInfos& Infos, uint16_t Type, uint16_t Intersema, uint16_t Version)
{
    auto add = [&](const char* Name, const char* Unit, int Dp) {
        Infos.push_back(TChannelInfo{Name, Unit, static_cast<uint8_t>(Dp)});
    };
    Infos.clear();
    switch (Type) {
    case 0:
        add("RH", "%", 0);
        // The literal is split because C is a hex digit and would otherwise be taken into the \xB0
        // escape.
        add("T1 (RH)", "\xC2\xB0" "C", 0);
        add("T2", "\xC2\xB0" "C", 0);
        // Five nameless entries keep BAT at index 8, nine channels in all.
        for (int k = 4; k <= 8; ++k) add("", "", 0);
        add("BAT", "V", 0);
        break;
    case 1:
        add("Z_DIFF", "cnts", 0);
        add("Z", "cnts", 0);
        add("P", "mbar", 1);
        add("T", "\xC2\xB0" "C", 1);
        add("Marker", "", 0);
        add("BAT", "V", 0);
        break;
    case 2:
        add("T", "\xC2\xB0" "C", Version > 287 ? 2 : 1);
        add("RH", "%", 2);
        add("T(RH)", "\xC2\xB0" "C", 2);
        add("ACC x", "g", 3);
        add("ACC y", "g", 3);
        add("ACC z", "g", 3);
        // Bit 0 of Intersema wins over the version: 1 with version 288 gives 0 decimals, while 0
        // gives 1 decimal for 287 and 0 for 271.
        add("p", "mbar", (Intersema & 1) ? 0 : Version > 271 ? 1 : 0);
        add("T(p)", "\xC2\xB0" "C", 1);
        add("Marker", "", 0);
        add("BAT", "V", 0);
        break;
    default:
        break;
    }
}

// Exactly 10000 passes unchanged and 10001 becomes 10010. No result goes beyond 10010, so
// cDiffTimeNotRead (10020) stays distinct from a real difference.
double ClampDiffTime(double Seconds)
{
    if (Seconds < -10000) return -10010;
    if (Seconds > 10000) return 10010;
    return Seconds;
}

TReaderCommThread::TReaderCommThread(HWND hWindow, TAddReport AddReport, const std::string& sPort)
    : crc8::TCommThread(hWindow, std::move(AddReport), sPort)
{
}

// The list is kept as a plain pointer, so it must outlive the job. It is set before the base
// starts, because the job uses it.
void TReaderCommThread::Start(int iCmd, TModuls* Moduls)
{
    FModuls = Moduls;
    crc8::TCommThread::Start(iCmd);
}

void TReaderCommThread::ExecuteCmd()
{
    FZeb = true;
    switch (FiCmd) {
    case cmdREAD_INFO: ReadInfoJob(); break;
    case cmdREAD_DATA: ReadDataJob(); break;
    default: crc8::TCommThread::ExecuteCmd(); break;
    }
}

void TReaderCommThread::ModuleReport(const std::string& sText) const
{
    Report("M" + std::to_string(FModuls ? FModuls->Count() : 0) + ": " + sText);
}

void TReaderCommThread::PostProgress(int Percent)
{
    FLastPercent = Percent;
    Post(tmPROGRESS, Percent);
}

void TReaderCommThread::InfoRead(uint16_t Address) { Command8(6, 0, Lo(Address), Hi(Address)); }

// Valid only right after InfoRead(zeb::addr::Type). The high word is at 5, the low word at 3, and
// the top bit is dropped: 0x0000 and 0x1267 give 4711.
uint32_t TReaderCommThread::RxSerialNo() const { return (uint32_t(RxWord(5)) << 16 | RxWord(3)) & 0x7FFFFFFF; }

void TReaderCommThread::ReadPage(uint16_t TxPage, uint16_t Amount)
{
    // Page and amount go low byte first: 1056 bytes (0x0420) are sent as 0x20, 0x04.
    Command(cReadPage, static_cast<uint16_t>(Amount + 2), 0, Lo(TxPage), Hi(TxPage), Lo(Amount), Hi(Amount));
}

void TReaderCommThread::ReadClock(TModul& Modul, uint8_t Cfg)
{
    // Set first, so that both early returns below leave the module marked as not read, with the
    // latest day taken from the PC.
    Modul.DiffTimeZeb = cDiffTimeNotRead;
    // The pages' 13-bit day counts are placed by the logger's clock, by the
    // PC's when that was not read; a day's grace for a clock that lags.
    Modul.FLatestDay = int32_t(std::floor(Clock().NowDateTime() - Date2000)) + 1;
    if (Cfg & 1) return; // power-on reset: the clock was not kept
    Command8(11, 0);
    // The masks strip the bits above the BCD digits of each field; the year counts from 2000.
    const int s = zeb::BcdToBin(RxByte(1) & 0x7F), mi = zeb::BcdToBin(RxByte(2) & 0x7F);
    const int h = zeb::BcdToBin(RxByte(3) & 0x3F), d = zeb::BcdToBin(RxByte(4) & 0x3F);
    const int mo = zeb::BcdToBin(RxByte(5) & 0x1F), y = zeb::BcdToBin(RxByte(6)) + 2000;
    double t = 0;
    if (!qirclock::TryEncode(y, mo, d, h, mi, s, t)) return;
    // Days become whole seconds: a logger 10 minutes ahead gives 600, one 3 hours ahead gives
    // 10800 and is held at 10010. The latest day below uses the unclamped time.
    Modul.DiffTimeZeb = ClampDiffTime(std::nearbyint((t - Clock().NowDateTime()) * 86400.0));
    Modul.FLatestDay = int32_t(std::floor(t - Date2000)) + 1;
}

void TReaderCommThread::ReadInfoJob()
{
    Report("");
    Report("**** READ INFO ****");
    Report("");
    PostProgress(0);
    Command8(2, 0);
    // Checked before the module is added, so this error leaves the list as it was.
    if (RxByte(6) & 1) throw EQir(7);
    // Copied now because ReadClock needs it after several further requests.
    const uint8_t cfg = RxByte(2);

    TModul& mod = FModuls->Add(std::make_unique<TModul>());
    Command8(1, 0);
    mod.FID_Class = RxWord(2);
    mod.FID_Version = RxWord(4);
    Command8(1, 1);
    mod.FID_VersionPC = RxWord(4);
    ModuleReport("ID= " + std::to_string(mod.FID_Class) + "." + std::to_string(mod.FID_Version) + " " +
                 std::to_string(mod.FID_VersionPC));
    if (!IsVersionSupported(TFlavour::Zeb, mod.FID_Class, mod.FID_VersionPC)) throw EQir(30);
    InfoRead(zeb::addr::Type);
    mod.FID_SN = RxSerialNo();
    mod.FID_Name = FamilyWord + std::to_string(mod.FID_SN);
    ReadClock(mod, cfg);

    if (mod.FID_Class == 102)
        mod.FMemory = std::make_unique<TMemory2>(TFlavour::Zeb, 8191);
    else
        mod.FMemory = GetMemoryClassByType(TFlavour::Zeb, mod.FID_Class, mod.FID_Version, 1, 4095);
    // EndPage is the last page number, hence the + 1: 8191 gives 8192 pages.
    FnProgressPages = mod.EndPage() + 1;
    FnProgress = 0;
    try {
        Report("MODUL: " + std::to_string(FModuls->Count()));
        InfoRead(mod.FID_Class == 102 ? cAddrPage102 : cAddrPageZeb);
        mod.FLastPageNo = RxWord(1);
        ModuleReport("Actual page= " + std::to_string(mod.FLastPageNo));
        Command8(8, 1);
        TRecordSearch search(TFlavour::Zeb);
        // The search passes ring page numbers, which GetTxPageNo turns into the number sent to the
        // logger. Only the header size is requested, not the whole page.
        search.ReadHeader = [&](uint16_t r, TPage& Page) {
            const uint16_t n = mod.FMemory->GetHeaderSize();
            ReadPage(mod.FMemory->GetTxPageNo(r), n);
            Page.New(r, RxData(), n);
            Page.FLatestDay = mod.FLatestDay;
        };
        search.Report = [&](const std::string& s) { ModuleReport(s); };
        search.Progress = [&](int Percent) { PostProgress(Percent); };
        search.FnProgress = FnProgress;
        search.FnProgressPages = FnProgressPages;
        search.SearchRecords(mod);
        Command8(8, 2);
        mod.InfoOk = true;
        ModuleReport("Add modul");
    } catch (...) {
        ModuleReport("Modul error");
        throw;
    }
    PostProgress(100);
}

// Sends at least one calibration step, then asks for the status after each until bit 0x10 of byte
// 5 is set. A logger ready at the third step posts 0x20001 to 0x20003, then 0x10000. After 25
// steps without the bit the read goes on at 9600 and 0 is posted.
void TReaderCommThread::RaiseSpeed()
{
    if (bKeep9600) {
        Post(tmBAUDRATE, cBaud9600);
        return;
    }
    bool calibrated = false;
    for (int n = 1; n <= cCalibrationSteps && !calibrated; ++n) {
        Post(tmBAUDRATE, cBaudCalibrating + n);
        Command8(cCalibrate, 0);
        Pause(800);
        Sync();
        Sync();
        Command8(2, 0);
        calibrated = (RxByte(5) & 0x10) != 0;
    }
    if (calibrated && OwnsPort()) {
        Post(tmBAUDRATE, cBaud115200);
        Sync();
        Sync();
        // The speed the following requests keep (retries fall back and return to it).
        SetSpeed(4);
        SwitchSpeed(4);
        Sync();
        Sync();
    } else {
        Post(tmBAUDRATE, cBaud9600);
    }
}

void TReaderCommThread::ReadDataJob()
{
    Report("");
    Report("**** READ DATA ****");
    Report("");
    PostProgress(0);
    // An empty list ends the job without an error, after progress 0 only.
    if (!FModuls || FModuls->Count() == 0) return;
    TModul& mod = *FModuls->GetItem(FModuls->Count() - 1);
    InfoRead(zeb::addr::Type);
    const uint16_t type = RxWord(1);
    // Compared before the speed changes or any page is read, so a logger exchanged since READ INFO
    // ends the job with 42.
    if (RxSerialNo() != mod.FID_SN) throw EQir(42);
    RaiseSpeed();

    // Only valid page ranges count; without any, no progress is posted.
    FnProgressPages = SelectedPageCount(mod);
    FnProgress = 0;
    Command8(8, 1);
    InfoRead(zeb::addr::BatSoll);
    const uint16_t intersema = RxWord(5);
    FillChannelInfos(mod.FChannelInfos, type, intersema, mod.FID_Version);
    ReadRecordPages(mod);
    Command8(8, 2);
    InfoRead(zeb::addr::Type);
    // Asked again after the pages, to catch a logger exchanged during the read; 100 is posted only
    // if the number still matches.
    if (RxSerialNo() != mod.FID_SN) throw EQir(42);
    PostProgress(100);
}

void TReaderCommThread::ReadRecordPages(TModul& Modul)
{
    const uint16_t size = Modul.FMemory->GetPageSize();
    // The first callback fetches a whole page and gives it the latest day found by READ INFO; the
    // second advances the progress count.
    ReadSelectedPages(
        Modul, TFlavour::Zeb,
        [&](uint16_t r, TPage& Page) {
            ReadPage(Modul.FMemory->GetTxPageNo(r), size);
            Page.New(r, RxData(), size);
            Page.FLatestDay = Modul.FLatestDay;
        },
        [&] { CountPage(FnProgress, FnProgressPages, FLastPercent, [&](int p) { PostProgress(p); }); });
}

} // namespace zebreader
