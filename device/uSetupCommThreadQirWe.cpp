/*
 * Runs one job on a connected logger against a private copy of the model and stores the copy back
 * only when the whole job has succeeded. Every job starts by reading the logger's identity and
 * serial number, on which the later checks rest. Reads fill the model's status, clock, channels
 * and configuration, and writes go out inside numbered blocks that are opened and closed with
 * guard bytes. The scaling of a channel exists in several layers of one shape, so one pair of
 * routines reads and writes them through a member pointer. Rx calls refer to the reply of the
 * command sent last.
 */
#include "device/uSetupCommThreadQirWe.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "device/DeviceConstants.h"
#include "device/uDeviceSettings.h"
#include "device/uQirClock.h"
#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"

namespace qirwe {

namespace {

uint8_t Lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t Hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// The logger keeps one byte per character, the character's code: UTF-8 inside
// becomes codes 0..255; a character beyond them has no byte and becomes '?'
// (its low byte would show another character).
std::string DeviceBytes(const std::string& Text)
{
    // Decodes one UTF-8 character per round. C3 A9 gives code 0xE9 and so one byte, while E2 82 AC
    // gives 0x20AC, which is over 255 and becomes '?'.
    std::string r;
    for (size_t i = 0; i < Text.size();) {
        const auto c = static_cast<unsigned char>(Text[i]);
        // The lead byte tells the length of the sequence. A 0 means that the byte cannot start a
        // character, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text counts as invalid, which also keeps the loop
        // below from reading past the end.
        bool ok = len > 0 && i + size_t(len) <= Text.size();
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (int k = 1; ok && k < len; ++k) {
            const auto n = static_cast<unsigned char>(Text[i + size_t(k)]);
            ok = (n & 0xC0) == 0x80;
            cp = cp << 6 | (n & 0x3Fu);
        }
        if (!ok) { // a byte that is no UTF-8 stays as it is
            r += static_cast<char>(c);
            // Only one byte is skipped, so the next one gets its own chance to start a valid
            // character.
            ++i;
            continue;
        }
        r += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += size_t(len);
    }
    return r;
}

// The device bytes of Text padded with Pad blanks (the logger takes as many as
// its field holds).
std::string Padded(const std::string& Text, size_t Pad) { return DeviceBytes(Text) + std::string(Pad, ' '); }

std::string FromDeviceBytes(const std::string& Bytes)
{
    // The reverse of DeviceBytes for codes 0 to 255: bytes from 0x80 up become two, so 0xE9 turns
    // into C3 A9. Lengths in device bytes must therefore be cut before this conversion, not after
    // it.
    std::string r;
    for (char ch : Bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            r += ch;
        } else {
            r += static_cast<char>(0xC0 | c >> 6);
            r += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return r;
}

std::string Trimmed(const std::string& s, bool bStart)
{
    // The end is searched first. Once a non-blank is found there, the search from the start must
    // succeed too, so b is valid.
    const size_t e = s.find_last_not_of(' ');
    if (e == std::string::npos) return {};
    const size_t b = bStart ? s.find_first_not_of(' ') : 0;
    return s.substr(b, e - b + 1);
}

// The cast makes codes above 127 come out as 128 to 255 even where char is signed. The index is
// not checked; callers stay below the Pad they gave to Padded.
uint8_t Ch(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

// Sub-commands of a layer's four reads: name, unit, format and gain, option and offset.
constexpr uint8_t cInfoSubs[4] = {2, 3, 4, 5};     // cmd 7, effective scaling
constexpr uint8_t cDeviceSubs[4] = {6, 7, 8, 9};   // cmd 7, factory scaling
constexpr uint8_t cBaseSubs[4] = {0, 2, 4, 5};     // cmd 8
constexpr uint8_t cDispSubs[4] = {6, 8, 10, 11};   // cmd 8

// The tasks the logger is asked for their channel masks: task 5 is not.
constexpr uint8_t cSkippedTasks = 1u << 5;

} // namespace

// This form and the next work on CurrentQirWe, which must exist by the time the job runs.
TSetupCommThread_QirWe::TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : crc8::TCommThread(hWindow, std::move(pAddReport), sPort)
{
}

TSetupCommThread_QirWe::TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, TPortHandle hPort)
    : crc8::TCommThread(hWindow, std::move(pAddReport), hPort)
{
}

// Only the address of Model is kept, so the object must outlive the thread's job.
TSetupCommThread_QirWe::TSetupCommThread_QirWe(HWND hWindow, TAddReport pAddReport, const std::string& sPort,
                                               TQir& Model)
    : crc8::TCommThread(hWindow, std::move(pAddReport), sPort), FGiven(&Model)
{
}

TQir& TSetupCommThread_QirWe::Model() const
{
    // The working copy comes first, so during a job all methods see the same unfinished state.
    // Outside a job the given model counts, then the global one.
    if (FModel) return *FModel;
    if (FGiven) return *FGiven;
    if (!CurrentQirWe) throw std::logic_error("CurrentQirWe missing");
    return *CurrentQirWe;
}

// ---- reply helpers ----

std::string TSetupCommThread_QirWe::RxText(uint16_t Pos, int Len, bool bTrimStart) const
{
    std::string s;
    for (int i = 0; i < Len; ++i) s += static_cast<char>(RxByte(static_cast<uint16_t>(Pos + i)));
    return FromDeviceBytes(Trimmed(s, bTrimStart));
}

float TSetupCommThread_QirWe::RxSingle() const
{
    // Takes the four reply bytes from position 3 as the bit pattern of a float, with no numeric
    // conversion. Bytes 1 and 2 remain free for a format or option in the same reply.
    return std::bit_cast<float>(RxLong(3));
}

void TSetupCommThread_QirWe::CommandSingle(uint8_t Cmd, uint8_t Sub, uint8_t D0, float Value)
{
    // The bit pattern goes out low byte first: 1.0 is 0x3F800000 and is sent as 00, 00, 80, 3F.
    const auto v = std::bit_cast<uint32_t>(Value);
    Command8(Cmd, Sub, D0, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
}

std::string TSetupCommThread_QirWe::ReadLoggerName()
{
    return FromDeviceBytes(Trimmed(ReadTextChunks(0, 1).substr(0, 12), true));
}

std::string TSetupCommThread_QirWe::ReadTextChunks(uint8_t First, uint8_t Last)
{
    // Each part holds six characters, so parts First to Last give 6 * (Last - First + 1) bytes.
    // They are still device bytes; callers cut and trim them before converting.
    std::string s;
    for (uint8_t k = First; k <= Last; ++k) {
        Command8(3, 5, k);
        for (uint16_t i = 1; i <= 6; ++i) s += static_cast<char>(RxByte(i));
    }
    return s;
}

// ---- jobs ----

bool TSetupCommThread_QirWe::IsInternalJob() const
{
    switch (FiCmd) {
    case cJobReadInternal:
    case cJobWriteInternal:
    case cJobReadFactoryScaling:
    case cJobWriteFactoryScaling: return true;
    default: return false;
    }
}

void TSetupCommThread_QirWe::ExecuteCmd()
{
    // Taken before FModel is set, since Model() would otherwise return the copy itself and the
    // result would never reach the real model.
    TQir& target = Model();
    TQir work = target;
    FModel = &work;
    // Clears the pointer on every way out, an exception included, so that Model() never refers to
    // the local copy after it is gone.
    struct TReset {
        TQir*& p;
        ~TReset() { p = nullptr; }
    } reset{FModel};
    RunJob();
    // Reached only if no command or check threw. A failed job leaves the caller's model as it was,
    // although the logger may already have taken some of the writes.
    target = work;
}

void TSetupCommThread_QirWe::RunJob()
{
    // The factory jobs exist only in the internal mode.
    if (IsInternalJob() && !SettingInternalMode()) crc8::TCommThread::ExecuteCmd();
    // Needed ahead of every branch, since it sets the serial number that the checks below refer
    // to.
    Prologue();
    TQir& m = Model();
    switch (FiCmd) {
    case cJobRead:
        // Another logger is allowed in this job. The mark makes ReadAll fetch channels and
        // configuration too, and not just the status.
        if (!IsSameLogger()) m.bNEW = true;
        ReadAll(false);
        break;
    case cJobWriteRecordSetup:
        if (IsRecording()) throw EQir(7);
        WriteRecordSetup();
        CheckLateStart(m, Now());
        ReadAll(true);
        break;
    case cJobStopAndRead:
        StopRecording();
        ReadAll(false);
        break;
    case cJobReadChannelConfig:
        CheckChangeAllowed();
        ReadDeviceInfo(false);
        ReadCalInfo(false);
        ReadBaseInfo();
        ReadCalPoints();
        ReadDispInfo();
        break;
    case cJobWriteChannelConfig:
        CheckChangeAllowed();
        WriteUserBlock();
        WriteBaseInfo();
        WriteCalPoints();
        WriteDispInfo();
        Restart();
        break;
    case cJobReadDisplay:
        CheckChangeAllowed();
        ReadDisplay();
        break;
    case cJobWriteDisplay:
        // With bFreeze set the serial number is not compared, so the display settings can go to
        // another logger. A recording still blocks the write.
        CheckChangeAllowed(!bFreeze);
        WriteDisplay();
        Restart();
        break;
    case cJobFormat:
        CheckChangeAllowed();
        EraseMemoryPages();
        break;
    case cJobCheck:
        CheckChangeAllowed();
        break;
    case cJobReadInternal:
        if (!IsSameLogger()) throw EQir(42);
        ReadInternal();
        break;
    case cJobWriteInternal:
        CheckChangeAllowed();
        // With bDefault, the user-level blocks are reset and written first, before the guarded
        // factory commands start. The factory scaling follows after WriteInternal.
        if (m.bDefault) {
            m.SetDefault();
            WriteUserBlock();
            WriteBaseInfo();
            WriteCalPoints();
            WriteDispInfo();
        }
        Command8(15, 0, 0, device::cGuardI1, device::cGuardI2);
        WriteInternal();
        if (m.bDefault) WriteDeviceInfo();
        Restart();
        break;
    case cJobValues:
        if (!IsSameLogger()) throw EQir(42);
        ReadValues();
        break;
    case cJobMeasureTask:
        if (!IsSameLogger()) throw EQir(42);
        MeasureTask();
        break;
    case cJobSwitchOff:
        if (IsRecording()) throw EQir(7);
        Command8(6, 4);
        break;
    case cJobWriteUserConfig:
        if (IsRecording()) throw EQir(7);
        // The configuration and calibration data are fetched first, so WriteUserBlock returns the
        // logger's own name, date and text and alters only the window's power-down choice. This is
        // why no serial number check is made.
        ReadConfig();
        ReadCalInfo(true);
        WriteUserBlock();
        Restart();
        break;
    case cJobReadFactoryScaling:
        if (IsRecording()) throw EQir(7);
        ReadCalInfo(false);
        // Supplies the mask of enabled channels and their tasks. The factory scaling itself is
        // read below for all channels, enabled or not.
        ReadChannelMask();
        m.SN = FSN;
        Command8(15, 0, 0, device::cGuardI1, device::cGuardI2);
        ReadDeviceInfo(true);
        Command8(15, 0);
        break;
    case cJobWriteFactoryScaling:
        if (IsRecording()) throw EQir(7);
        Command8(15, 0, 0, device::cGuardI1, device::cGuardI2);
        WriteDeviceInfo();
        Restart();
        break;
    default:
        crc8::TCommThread::ExecuteCmd(); // unknown job: EQir 4
    }
}

void TSetupCommThread_QirWe::Prologue()
{
    TQir& m = Model();
    ReadIdentity(m.ID_CLASS, m.ID_VER, m.ID_VER_PC);
    if (!IsKnownDeviceVersion(m.ID_CLASS, m.ID_VER_PC)) throw EQir(30);
    Command8(1, 3);
    // Kept apart from the model's SN, which stays that of the earlier logger until a read such as
    // ReadConfig replaces it.
    FSN = RxLong(1);
}

void TSetupCommThread_QirWe::CheckChangeAllowed(bool bCheckSerial)
{
    // The serial number goes first, so a wrong logger is reported as EQir 42 even if it is
    // recording as well.
    if (bCheckSerial && !IsSameLogger()) throw EQir(42);
    if (IsRecording()) throw EQir(7);
}

// ---- reads ----

void TSetupCommThread_QirWe::ReadAll(bool WithClock)
{
    TQir& m = Model();
    ReadStatus();
    // Channels and configuration take many commands, so they are read only for a new logger.
    // WithClock adds the clock for a known one, as is done after a recording has been started.
    if (m.bNEW || !IsSameLogger()) {
        ReadClock();
        ReadChannels();
        ReadConfig();
    } else if (WithClock) {
        ReadClock();
    }
    ReadValues();
}

void TSetupCommThread_QirWe::ReadStatus()
{
    TQir& m = Model();
    Command8(2, 0);
    m.STATE = RxByte(6);
    ReadRecordPosition(m);
}

void TSetupCommThread_QirWe::ReadClock()
{
    TQir& m = Model();
    // One PC time serves both the clock difference and the programmed times, so the two refer to
    // the same moment.
    const double pc = Now();
    m.VALID_DIFFTIME = false;
    m.VALID_DIFFTIME = ReadClockDifference(pc, m.DIFFTIME);
    ReadProgrammedTimes(m, pc);
}

void TSetupCommThread_QirWe::ReadChannelMask()
{
    TQir& m = Model();
    Command8(7, 0);
    m.CHANNEL_MASK = RxWord(1);
    for (int i = 0; i < cChannels; ++i) {
        TQirChannel& c = m.CHANNELS[i];
        // Bit i stands for channel i: a mask of 5 enables channels 0 and 2. A disabled channel is
        // not asked for and keeps its other fields.
        c.bEnabled = (m.CHANNEL_MASK >> i) & 1;
        if (!c.bEnabled) continue;
        Command8(7, 1, static_cast<uint8_t>(i));
        c.nTask = RxByte(2);
        c.DeviceInfo.nOption = RxByte(3);
    }
}

void TSetupCommThread_QirWe::ReadInfo(uint8_t Cmd, const uint8_t (&Subs)[4], uint8_t ch, TQirChannelInfo& Info,
                                      bool bTrimStart)
{
    // The order of Subs is fixed: name, unit, format with gain, option with offset. The last two
    // replies carry their small number in byte 1 and the float from byte 3 on.
    Command8(Cmd, Subs[0], ch);
    Info.sName = RxText(1, 6, bTrimStart);
    Command8(Cmd, Subs[1], ch);
    Info.sUnit = RxText(1, 6, bTrimStart);
    Command8(Cmd, Subs[2], ch);
    Info.nDispFmt = RxByte(1);
    Info.dGain = RxSingle();
    Command8(Cmd, Subs[3], ch);
    Info.nOption = RxByte(1);
    Info.dOfs = RxSingle();
}

void TSetupCommThread_QirWe::ReadChannels()
{
    TQir& m = Model();
    ReadChannelMask();
    Command8(8, 20);
    m.LIMIT_MASK = static_cast<uint16_t>(RxWord(3) | RxWord(5));
    for (int i = 0; i < cChannels; ++i) {
        TQirChannel& c = m.CHANNELS[i];
        if (!c.bEnabled) continue;
        const auto ch = static_cast<uint8_t>(i);
        // Comes before the limits, because CalcChValue needs the channel's scaling to turn the raw
        // limits into values.
        ReadInfo(7, cInfoSubs, ch, c.Info, true);
        c.bLimit = (m.LIMIT_MASK >> i) & 1;
        if (!c.bLimit) continue;
        Command8(8, 21, ch);
        // One byte holds both limit modes, three bits each. 10 means 2 for recording and 1 for the
        // alarm, and WriteRecordSetup packs them the same way as 2 + 8 * 1.
        c.lmRec = RxByte(1) & 7;
        c.lmAlarm = (RxByte(1) >> 3) & 7;
        c.lmValue1 = m.CalcChValue(ch, RxSmallint(3));
        c.lmValue2 = m.CalcChValue(ch, RxSmallint(5));
    }
}

void TSetupCommThread_QirWe::ReadConfig()
{
    TQir& m = Model();
    // From here on the model counts as that of the connected logger.
    m.SN = FSN;
    m.NAME = ReadLoggerName();
    Command8(1, 4);
    m.ACCU = RxWord(1);
    m.FM_INT_CFG = Word2Cfg(RxWord(3));
    if (m.FM_INT_CFG.Contains(cINT_USER_NAME))
        m.LOG_NAME = FromDeviceBytes(Trimmed(ReadTextChunks(4, 5), true));
    ReadRecordTasks(m, cSkippedTasks);
    Command8(3, 10);
    m.ADC_MODE = RxByte(1);
    // The ADC fields are valid only in mode 1; otherwise they keep their old contents and
    // WriteRecordSetup sends nothing for them.
    if (m.ADC_MODE == 1) {
        m.ADC_SPEED = RxByte(2) != 0 ? cADC_FAST : cADC_SLOW;
        m.ADC_FASTRATE = RxWord(3);
        m.ADC_PRETIME = RxWord(5);
    }
    Command8(3, 8);
    m.ACC_MODE = RxByte(1);
    // 1 is fast, 2 is peak and any other code slow, matching the codes that WriteRecordSetup
    // sends.
    if (m.ACC_MODE == 1) m.ACC_SPEED = RxByte(2) == 1 ? cACC_FAST : RxByte(2) == 2 ? cACC_PEAK : cACC_SLOW;
    m.QUENDAL_MODE = m.ID_CLASS == cClassQirVo ? 1 : 0;
}

void TSetupCommThread_QirWe::ReadValueTriples()
{
    TQir& m = Model();
    // Five replies of three values cover channels 0 to 14, enabled or not.
    for (int k = 0; k < 5; ++k) {
        const auto c = static_cast<uint8_t>(3 * k);
        Command8(2, 2, c, static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c + 2));
        m.CHANNELS[c].iValue = RxSmallint(1);
        m.CHANNELS[c + 1].iValue = RxSmallint(3);
        m.CHANNELS[c + 2].iValue = RxSmallint(5);
    }
}

void TSetupCommThread_QirWe::ReadValues()
{
    TQir& m = Model();
    const int64_t t = Clock().NowMs();
    // Decides whether a measurement triggered earlier can still be used. Polls at 0, 1500 and 3000
    // ms wait only the first time: the second reads at once and triggers, and the third reads what
    // the second triggered. A gap of more than 2000 ms starts afresh.
    const bool fresh = m.FLASTTIME == TQir::cNoTrigger || t > m.FLASTTIME + 2000 || m.bNEW || !IsSameLogger();
    // The start of the poll is stored, not its end, so the second of waiting counts towards the
    // 2000 ms.
    m.FLASTTIME = t;
    if (fresh) {
        Command8(6, 3, 0, 0xFF);
        Pause(1000);
    }
    ReadValueTriples();
    // A poll soon after this one reads what this trigger measures.
    if (!fresh) Command8(6, 3, 0, 0xFF);
}

void TSetupCommThread_QirWe::MeasureTask()
{
    // Measures just the tasks set in TaskMask and always waits, whatever ReadValues did before.
    Command8(6, 3, 0, Lo(TaskMask), Hi(TaskMask));
    Pause(1000);
    ReadValueTriples();
}

void TSetupCommThread_QirWe::ReadCalInfo(bool KeepUserCfg)
{
    TQir& m = Model();
    Command8(3, 5, 2);
    m.CAL_DATE = qirclock::CalDateFromBytes(RxByte(1), RxByte(2), RxByte(3));
    // The info text starts in the last two bytes of part 2 and goes on through part 3, which makes
    // eight characters. WriteUserBlock puts them there as its parts 4 and 5.
    std::string info{static_cast<char>(RxByte(5)), static_cast<char>(RxByte(6))};
    Command8(3, 5, 3);
    for (uint16_t i = 1; i <= 6; ++i) info += static_cast<char>(RxByte(i));
    m.CAL_INFO = FromDeviceBytes(Trimmed(info, true));
    // Saved before the logger's word overwrites the whole set.
    const bool powerDown = m.USR_CFG.Contains(cUSR_POWER_DOWN);
    Command8(3, 14);
    m.USR_CFG = Word2UserCfg(RxWord(3));
    // The window's choice wins over the logger's.
    if (KeepUserCfg) m.USR_CFG.Set(cUSR_POWER_DOWN, powerDown);
}

void TSetupCommThread_QirWe::ReadDisplay()
{
    TQir& m = Model();
    Command8(3, 6);
    m.VW_MODE = RxByte(1);
    // Without a display of mode 1 the other display fields stay as they are, and WriteDisplay does
    // not send them either.
    if (m.VW_MODE != 1) return;
    Command8(3, 6);
    m.VW_CTRL = RxByte(3);
    m.VW_DMV_VIEW = RxByte(4);
    m.VW_DMC_CHANNEL = RxByte(5);
    for (int k = 0; k < 4; ++k) {
        // Each of the four views has four entries, stored in a row: view 2, entry 1 is
        // VW_VIEWS[9].
        Command8(3, 7, static_cast<uint8_t>(k));
        for (int i = 0; i < 4; ++i) m.VW_VIEWS[4 * k + i] = RxByte(static_cast<uint16_t>(3 + i));
    }
}

void TSetupCommThread_QirWe::ReadLayer(uint8_t Cmd, const uint8_t (&Subs)[4], TQirChannelInfo TQirChannel::*Layer,
                                       bool All)
{
    TQir& m = Model();
    // Layer selects which scaling of the channel is filled. Leading blanks are kept here, unlike
    // in ReadChannels, so that a name or unit is written back in the same position.
    for (int i = 0; i < cChannels; ++i) {
        TQirChannel& c = m.CHANNELS[i];
        if (All || c.bEnabled) ReadInfo(Cmd, Subs, static_cast<uint8_t>(i), c.*Layer, false);
    }
}

void TSetupCommThread_QirWe::ReadBaseInfo() { ReadLayer(8, cBaseSubs, &TQirChannel::BaseInfo, false); }
void TSetupCommThread_QirWe::ReadDispInfo() { ReadLayer(8, cDispSubs, &TQirChannel::DispInfo, false); }
void TSetupCommThread_QirWe::ReadDeviceInfo(bool All) { ReadLayer(7, cDeviceSubs, &TQirChannel::DeviceInfo, All); }

void TSetupCommThread_QirWe::ReadCalPoints()
{
    TQir& m = Model();
    for (int i = 0; i < cChannels; ++i) {
        TQirChannel& c = m.CHANNELS[i];
        if (!c.bEnabled) continue;
        const auto ch = static_cast<uint8_t>(i);
        Command8(8, 12, ch);
        // Bit 7 set means the calibration is off. The flag shares its reply with the first point,
        // so both are taken before the next command.
        c.Cal.bEnabled = (RxByte(1) & 0x80) == 0;
        c.Cal.P1S = RxSingle();
        Command8(8, 13, ch);
        c.Cal.P1I = RxSingle();
        Command8(8, 14, ch);
        c.Cal.P2S = RxSingle();
        Command8(8, 15, ch);
        c.Cal.P2I = RxSingle();
    }
}

void TSetupCommThread_QirWe::ReadInternal()
{
    TQir& m = Model();
    // The guard bytes come with the first 15/0 and must precede the other commands of group 15;
    // the plain 15/0 at the end closes the sequence.
    Command8(15, 0, 0, device::cGuardI1, device::cGuardI2);
    Command8(15, 1);
    m.FM_INT_CHANNEL_HW = RxWord(3);
    m.FM_INT_CHANNEL_ACTIVE = RxWord(5);
    Command8(15, 3);
    m.FM_INT_CFG = Word2Cfg(RxWord(3));
    m.FM_ACCU = RxWord(5);
    Command8(1, 3);
    m.SN = RxLong(1);
    m.LOG_NAME = FromDeviceBytes(Trimmed(ReadTextChunks(4, 5), true));
    m.LOG_MODEL = FromDeviceBytes(Trimmed(ReadTextChunks(6, 7), true));
    Command8(15, 0);
}

// ---- writes ----

void TSetupCommThread_QirWe::WriteRecordSetup()
{
    TQir& m = Model();
    // Start and stop conditions, speeds, tasks and limits are all sent before StartRecording, so
    // the logger begins with the complete set-up.
    WriteStartStop(m, Now());
    if (m.ADC_MODE == 1) {
        if (m.ADC_SPEED == cADC_FAST) Command8(4, 10, 0, Lo(m.ADC_FASTRATE), Hi(m.ADC_FASTRATE));
        else Command8(4, 10);
    }
    if (m.ACC_MODE == 1) Command8(4, 8, 0, m.ACC_SPEED == cACC_FAST ? 1 : m.ACC_SPEED == cACC_PEAK ? 2 : 0);
    if (m.QUENDAL_MODE == 1) Command8(4, 12, 0, m.QUENDAL_SPEED == cQUENDAL_FAST ? 1 : 0);
    WriteRecordTasks(m);
    Command8(9, 20, 0, 0xFF, 0xFF, 0xFF, 0xFF); // all limits off
    for (int i = 0; i < cChannels; ++i) {
        const TQirChannel& c = m.CHANNELS[i];
        if (!c.bEnabled || !c.bLimit) continue;
        const auto ch = static_cast<uint8_t>(i);
        // Only the first of the two limit commands carries the modes; the second sends 0 in that
        // place and adds just the second value.
        const auto ctrl = static_cast<uint8_t>((c.lmRec & 7) + 8 * (c.lmAlarm & 7));
        int32_t raw1 = 0, raw2 = 0;
        if (IsSameLogger()) {
            raw1 = m.CalcInvChValue(ch, c.lmValue1);
            raw2 = m.CalcInvChValue(ch, c.lmValue2);
        } else {
            // Another logger: its own effective scaling.
            Command8(7, 4, ch);
            const float gain = RxSingle();
            Command8(7, 5, ch);
            const float ofs = RxSingle();
            // The limit is kept in physical units and turned into raw with the gain and offset
            // just read, so it means the same on this logger as on the one the model came from.
            raw1 = TQir::CalcInvValue(c.lmValue1, gain, ofs);
            raw2 = TQir::CalcInvValue(c.lmValue2, gain, ofs);
        }
        Command8(9, 21, ch, 0, ctrl, Lo(uint32_t(raw1)), Hi(uint32_t(raw1)));
        Command8(9, 21, ch, 1, 0, Lo(uint32_t(raw2)), Hi(uint32_t(raw2)));
    }
    StartRecording();
}

// Each OpenBlock needs its CloseBlock with the same number. User data is block 0, the display 1,
// base scaling 2, calibration points 3 and display scaling 4.
void TSetupCommThread_QirWe::OpenBlock(uint8_t Block) { Command8(5, 5, Block, device::cGuardB1, device::cGuardB2); }
void TSetupCommThread_QirWe::CloseBlock(uint8_t Block) { Command8(5, 4, Block, device::cGuardB1, device::cGuardB2); }

void TSetupCommThread_QirWe::WriteUserBlock()
{
    TQir& m = Model();
    OpenBlock(0);
    const std::string name = Padded(m.NAME, 12);
    // Parts are written in four bytes but read in six. Name, date and info text therefore take
    // bytes 0 to 11, 12 to 15 and 16 to 23, and ReadLoggerName and ReadCalInfo find them there.
    for (uint8_t k = 0; k < 3; ++k)
        Command8(4, 5, k, Ch(name, 4 * k), Ch(name, 4 * k + 1), Ch(name, 4 * k + 2), Ch(name, 4 * k + 3));
    const auto date = qirclock::CalDateBytes(m.CAL_DATE);
    Command8(4, 5, 3, date[0], date[1], date[2], 0);
    // Only the first eight of these bytes are sent; a longer text loses the rest.
    const std::string info = Padded(m.CAL_INFO, 12);
    for (uint8_t k = 0; k < 2; ++k)
        Command8(4, 5, uint8_t(4 + k), Ch(info, 4 * k), Ch(info, 4 * k + 1), Ch(info, 4 * k + 2), Ch(info, 4 * k + 3));
    if (m.ADC_MODE == 1) Command8(4, 10, 1, Lo(m.ADC_PRETIME), Hi(m.ADC_PRETIME));
    const uint16_t u = UserCfg2Word(m.USR_CFG);
    Command8(4, 14, 0, Lo(u), Lo(u));
    CloseBlock(0);
}

void TSetupCommThread_QirWe::WriteDisplay()
{
    TQir& m = Model();
    OpenBlock(1);
    if (m.VW_MODE == 1) {
        Command8(4, 6, 0, m.VW_CTRL, m.VW_DMV_VIEW, m.VW_DMC_CHANNEL);
        for (int k = 0; k < 4; ++k)
            Command8(4, 7, static_cast<uint8_t>(k), m.VW_VIEWS[4 * k], m.VW_VIEWS[4 * k + 1], m.VW_VIEWS[4 * k + 2],
                     m.VW_VIEWS[4 * k + 3]);
    }
    CloseBlock(1);
}

void TSetupCommThread_QirWe::WriteLayer(uint8_t Block, uint8_t FirstSub, TQirChannelInfo TQirChannel::*Layer)
{
    TQir& m = Model();
    OpenBlock(Block);
    // Six commands per enabled channel, numbered from FirstSub: the base layer uses 0 to 5 and the
    // display layer 6 to 11. The calibration points start at 12, so a further command per layer
    // would collide.
    for (int i = 0; i < cChannels; ++i) {
        const TQirChannel& c = m.CHANNELS[i];
        if (!c.bEnabled) continue;
        const TQirChannelInfo& l = c.*Layer;
        const auto ch = static_cast<uint8_t>(i);
        const std::string name = Padded(l.sName, 6);
        const std::string unit = Padded(l.sUnit, 6);
        // Name and unit are sent in halves of three characters, with the format and the option
        // riding along in the byte before each half of the name.
        Command8(9, FirstSub, ch, l.nDispFmt, Ch(name, 0), Ch(name, 1), Ch(name, 2));
        Command8(9, uint8_t(FirstSub + 1), ch, l.nOption, Ch(name, 3), Ch(name, 4), Ch(name, 5));
        Command8(9, uint8_t(FirstSub + 2), ch, 0, Ch(unit, 0), Ch(unit, 1), Ch(unit, 2));
        Command8(9, uint8_t(FirstSub + 3), ch, 0, Ch(unit, 3), Ch(unit, 4), Ch(unit, 5));
        CommandSingle(9, uint8_t(FirstSub + 4), ch, float(l.dGain));
        CommandSingle(9, uint8_t(FirstSub + 5), ch, float(l.dOfs));
    }
    CloseBlock(Block);
}

void TSetupCommThread_QirWe::WriteBaseInfo() { WriteLayer(2, 0, &TQirChannel::BaseInfo); }
void TSetupCommThread_QirWe::WriteDispInfo() { WriteLayer(4, 6, &TQirChannel::DispInfo); }

void TSetupCommThread_QirWe::WriteCalPoints()
{
    TQir& m = Model();
    OpenBlock(3);
    for (int i = 0; i < cChannels; ++i) {
        const TQirChannel& c = m.CHANNELS[i];
        if (!c.bEnabled) continue;
        const auto ch = static_cast<uint8_t>(i);
        CommandSingle(9, 12, ch, c.Cal.P1S);
        CommandSingle(9, 13, ch, c.Cal.P1I);
        CommandSingle(9, 14, ch, c.Cal.P2S);
        // The last point's sub-command switches the calibration on (16) or off (15).
        CommandSingle(9, c.Cal.bEnabled ? 16 : 15, ch, c.Cal.P2I);
    }
    CloseBlock(3);
}

void TSetupCommThread_QirWe::WriteDeviceInfo()
{
    TQir& m = Model();
    // Callers must have sent 15/0 with its guard bytes beforehand. This command and 15/6 at the
    // end then enclose the factory scaling.
    Command8(15, 7, 2, device::cGuardG1, device::cGuardG2);
    // Disabled channels are written too, which is why cJobReadFactoryScaling reads them all first.
    for (int i = 0; i < cChannels; ++i) {
        const TQirChannelInfo& l = m.CHANNELS[i].DeviceInfo;
        const auto ch = static_cast<uint8_t>(i);
        const std::string name = Padded(l.sName, 6);
        const std::string unit = Padded(l.sUnit, 6);
        Command8(15, 11, ch, l.nDispFmt, Ch(name, 0), Ch(name, 1), Ch(name, 2));
        Command8(15, 12, ch, l.nOption, Ch(name, 3), Ch(name, 4), Ch(name, 5));
        Command8(15, 13, ch, l.nDispFmt, Ch(unit, 0), Ch(unit, 1), Ch(unit, 2));
        Command8(15, 14, ch, l.nOption, Ch(unit, 3), Ch(unit, 4), Ch(unit, 5));
        CommandSingle(15, 15, ch, float(l.dGain));
        CommandSingle(15, 16, ch, float(l.dOfs));
    }
    Command8(15, 6, 2, device::cGuardG1, device::cGuardG2);
}

void TSetupCommThread_QirWe::WriteInternal()
{
    TQir& m = Model();
    Command8(15, 7, 1, device::cGuardG1, device::cGuardG2);
    Command8(15, 2, 0, Lo(m.FM_INT_CHANNEL_HW), Hi(m.FM_INT_CHANNEL_HW), Lo(m.FM_INT_CHANNEL_ACTIVE),
             Hi(m.FM_INT_CHANNEL_ACTIVE));
    const uint16_t cfg = Cfg2Word(m.FM_INT_CFG);
    Command8(15, 4, 0, Lo(cfg), Hi(cfg), Lo(m.FM_ACCU), Hi(m.FM_ACCU));
    const uint32_t sn = m.FM_SN;
    Command8(15, 5, 0, uint8_t(sn), uint8_t(sn >> 8), uint8_t(sn >> 16), uint8_t(sn >> 24));
    // The model takes on the new serial number together with the logger.
    m.SN = m.FM_SN;
    // Padded adds blanks without cutting, so a two-letter name comes back with 14 bytes. The cut
    // to 12 keeps the model text at its place, from byte 12 on.
    const std::string text = Padded(m.LOG_NAME, 12).substr(0, 12) + Padded(m.LOG_MODEL, 12).substr(0, 12);
    // Parts 6 to 11 of four bytes are bytes 24 to 47, the same range that ReadInternal fetches as
    // parts 4 to 7 of six bytes.
    for (uint8_t k = 0; k < 6; ++k)
        Command8(15, 20, uint8_t(6 + k), Ch(text, 4 * k), Ch(text, 4 * k + 1), Ch(text, 4 * k + 2),
                 Ch(text, 4 * k + 3));
    Command8(15, 6, 1, device::cGuardG1, device::cGuardG2);
}

void TSetupCommThread_QirWe::Restart()
{
    // The next read then fetches everything again. The mark is set in the working copy and so
    // reaches the real model only when the job ends without an error.
    Model().bNEW = true;
    Pause(1000);
    Command(5, 0, 2, 0, device::cGuardR1, device::cGuardR2);
}

} // namespace qirwe
