/*
 * Talks to the logger in request and reply pairs: CommandWait sends a request, and the Rx
 * functions then pick values out of its reply, so they must run before the next request.
 * ExecuteCmd chooses the job, and both jobs pass CheckMode before they touch the channel list. The
 * scan rebuilds that list from the modules; the value poll writes times and raw values into the
 * channels it already holds. Parameters has to be called before a job starts, since both work
 * through the pointers it stores.
 */
#include "online/qirka/uOnlineCommThread.h"

#include <memory>

#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "modular/uVersion.h"

namespace online_qirka {

namespace {
constexpr uint16_t cInterfaceClass = 1;

std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    // Blank or empty input ends here; otherwise "  AB " gives b = 2 and a last character at 3, so
    // 3 - 2 + 1 = 2 characters are kept.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
bool Supported(uint16_t Class, uint16_t PCVersion)
{
    return modular::IsVersionSupported(modular::TFlavour::QirKa, Class, PCVersion);
}
} // namespace

TOnlineCommThread::TOnlineCommThread(HWND hWindow, TAddReport pAddReport, TPortHandle hPort)
    : modular::TCommThread(hWindow, std::move(pAddReport), hPort)
{
}

void TOnlineCommThread::Parameters(TChannelList* ChannelList, uint8_t* pRecState)
{
    FChannelList = ChannelList;
    FpRecState = pRecState;
}

std::string TOnlineCommThread::RxText() const
{
    std::string s;
    for (uint16_t i = 2; i <= 5; ++i) s += RxChar(i);
    return s;
}

void TOnlineCommThread::CheckMode()
{
    CommandWait(req::Mode);
    if (RxByte(5) == cConfigurationMode) throw EQir(22);
}

void TOnlineCommThread::ExecuteCmd()
{
    // A job whose pointers are not set falls through to the base class instead of using a null
    // pointer.
    if (FChannelList && FiCmd == cJobScan) return Scan();
    if (FChannelList && FpRecState && FiCmd == cJobValues) return ReadValues();
    modular::TCommThread::ExecuteCmd();
}

void TOnlineCommThread::Scan()
{
    // The interface must be of class 1 in a known PC version; the base module
    // may be of any class in a known one. A missing echo is only logged.
    const modular::TGreeting g =
        GreetInterface([](uint16_t cls, uint16_t pc) { return cls == cInterfaceClass && Supported(cls, pc); });
    Report(g.bInterface ? "WEKO_RS: echo" : "WEKO_RS: bad echo");
    if (g.bInterface) {
        if (g.bBase) {
            CommandWait(req::BaseIdentify, 0, 0, 0, 0, 1);
            if (!Supported(RxWord(2), RxWord(4))) throw EQir(30);
        } else {
            Report("WEKO: bad echo");
        }
    }
    Report("ZILT/WEKO Echo/Version ok");
    CheckMode();

    std::string name;
    for (uint8_t a : cNameAddresses) {
        CommandWait(req::BaseMemory, 0, a, 0, 0, 0);
        name += RxText();
    }
    // Trimmed only after joining, because a blank at the end of one four-character piece can lie
    // inside the name.
    FChannelList->sQirName = Trimmed(name);
    CommandWait(req::ModuleCount);
    const int modules = RxByte(4) + RxByte(5);
    // An exception before this point leaves the old channels in place; a later one leaves the
    // channels scanned so far.
    FChannelList->Clear();
    for (int m = 1; m <= modules; ++m) {
        const auto M = static_cast<uint8_t>(m);
        CommandWait(req::Module, M, sub::Prepare, 0, 0, 0);
        CommandWait(req::Module, M, sub::ChannelCount, 0, 0, 0);
        const int channels = RxByte(5);
        CommandWait(req::Module, M, sub::Identify, 0, 0, 0);
        const auto cls = static_cast<int16_t>(RxWord(2));
        const auto version = static_cast<int16_t>(RxWord(4));
        CommandWait(req::Module, M, sub::Serial, 0, 0, 0);
        const uint32_t sn = RxModuleSerial();
        CommandWait(req::Module, M, sub::Name, 0, 0, 0);
        std::string modul = Trimmed(RxText());
        CommandWait(req::Module, M, sub::NameNumber, 0, 0, 0);
        // Name "AB" with number 3 becomes "AB 3".
        if (RxByte(5) != 0) modul += " " + std::to_string(RxByte(5));
        // Channels count from 0, modules from 1.
        for (int c = 0; c < channels; ++c) {
            const auto C = static_cast<uint8_t>(c);
            // A channel the job is building when an error ends it is not kept.
            auto ch = std::make_unique<TChannel>();
            ch->ModulNo = M;
            ch->ChannelNo = C;
            ch->ModulClass = cls;
            ch->ModulVersion = version;
            ch->SN = sn;
            ch->sModulName = modul;
            CommandWait(req::Module, M, sub::Channel, 0, 0, C);
            ch->sChannelName = Trimmed(RxText());
            CommandWait(req::Module, M, sub::Channel, 0, 1, C);
            ch->sUnitName = Trimmed(RxText());
            CommandWait(req::Module, M, sub::Channel, 0, 2, C);
            ch->wbDP = RxByte(3);
            // The list takes over ownership here, once the channel is complete.
            FChannelList->Add(ch.release());
        }
    }
}

void TOnlineCommThread::ReadValues()
{
    CheckMode();
    CommandWait(req::RecordState, 0, 0, 0, 0, 1);
    *FpRecState = RxByte(5);
    for (int i = 0; i < FChannelList->Count(); ++i) {
        TChannel& c = *FChannelList->GetItem(i);
        CommandWait(req::Module, c.ModulNo, sub::Value, 0, 0, c.ChannelNo);
        // Taken after the reply, so each channel carries its own read time.
        c.fTime = Now();
        // The word is reinterpreted as signed: 0xFFFF becomes -1.
        c.iValue = static_cast<int16_t>(RxWord(4));
    }
}

} // namespace online_qirka
