/*
 * Runs one job against a logger on the serial line: the logger is identified, then requests go out
 * one by one through Command8, and RxByte and its relatives pick values from the latest reply, so
 * a reply must be used up before the next request. FDevice takes the identity and layout of the
 * connected logger; CopyLayout hands them to FImage, and status, values, recording set-up and
 * limits are then read straight into FImage. Writes take their settings from FImage after checks
 * that throw an EQir code. The PC clock comes from a replaceable source under a lock.
 */
#include "device/uSetupCommThreadQirPe.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "device/uDeviceSettings.h"
#include "foundation/uCodePage.h"
#include "foundation/uExceptions1V0.h"

namespace qirpe {

// ---- dates ----

namespace {

// Guards gTimeSource, which job threads read while another thread may be replacing it.
std::mutex gTimeMutex;
std::function<double()> gTimeSource;

} // namespace

double QirPePcTime()
{
    // The source is copied under the lock and called outside it. A source may therefore take its
    // time or call SetQirPePcTimeSource without a deadlock, and replacing it does not destroy the
    // one being run.
    std::function<double()> f;
    {
        std::lock_guard<std::mutex> lock(gTimeMutex);
        f = gTimeSource;
    }
    return f ? f() : Now();
}

void SetQirPePcTimeSource(std::function<double()> Source)
{
    std::lock_guard<std::mutex> lock(gTimeMutex);
    gTimeSource = std::move(Source);
}

// ---- layout ----

void CopyLayout(const TQirPe& Src, TQirPe& Dst)
{
    // Recording settings such as TASK, REC_STARTMODE and LIMITS are left out, so those of Dst
    // survive. The job that writes a set-up relies on this when it copies between the two objects
    // in either direction.
    Dst.ID_CLASS = Src.ID_CLASS;
    Dst.ID_VER = Src.ID_VER;
    Dst.ID_VER_PC = Src.ID_VER_PC;
    Dst.SN = Src.SN;
    Dst.VALIDATE = Src.VALIDATE;
    Dst.RTC = Src.RTC;
    for (int i = 0; i < cChannels; ++i) Dst.CH_EN[i] = Src.CH_EN[i];
    Dst.INT_CFG = Src.INT_CFG;
    Dst.A1_NAME_USR = Src.A1_NAME_USR;
    Dst.A2_NAME_USR = Src.A2_NAME_USR;
    Dst.A3_NAME_USR = Src.A3_NAME_USR;
    Dst.A4_NAME_USR = Src.A4_NAME_USR;
    Dst.A1_UNIT_USR = Src.A1_UNIT_USR;
    Dst.A2_UNIT_USR = Src.A2_UNIT_USR;
    Dst.A3_UNIT_USR = Src.A3_UNIT_USR;
    Dst.A4_UNIT_USR = Src.A4_UNIT_USR;
    Dst.A1_OFS_USR = Src.A1_OFS_USR;
    Dst.A2_OFS_USR = Src.A2_OFS_USR;
    Dst.A3_OFS_USR = Src.A3_OFS_USR;
    Dst.A4_OFS_USR = Src.A4_OFS_USR;
    Dst.A1_GAIN_USR = Src.A1_GAIN_USR;
    Dst.A2_GAIN_USR = Src.A2_GAIN_USR;
    Dst.A3_GAIN_USR = Src.A3_GAIN_USR;
    Dst.A4_GAIN_USR = Src.A4_GAIN_USR;
    Dst.A1_FMT = Src.A1_FMT;
    Dst.A2_FMT = Src.A2_FMT;
    Dst.A3_FMT = Src.A3_FMT;
    Dst.A4_FMT = Src.A4_FMT;
    Dst.SMB_CFG = Src.SMB_CFG;
    // The non-const AccUsr returns a pointer to the slot and the const one the value itself, hence
    // the star on the left side only.
    for (int i = 0; i < 12; ++i) *Dst.AccUsr(i) = Src.AccUsr(i);
    Dst.CAL_RH = Src.CAL_RH;
    Dst.CAL_T = Src.CAL_T;
    Dst.CAL_T_RH = Src.CAL_T_RH;
    Dst.CAL_RH_SET_LO = Src.CAL_RH_SET_LO;
    Dst.CAL_RH_ACT_LO = Src.CAL_RH_ACT_LO;
    Dst.CAL_RH_SET_HI = Src.CAL_RH_SET_HI;
    Dst.CAL_RH_ACT_HI = Src.CAL_RH_ACT_HI;
    Dst.CAL_T_SET_LO = Src.CAL_T_SET_LO;
    Dst.CAL_T_ACT_LO = Src.CAL_T_ACT_LO;
    Dst.CAL_T_SET_HI = Src.CAL_T_SET_HI;
    Dst.CAL_T_ACT_HI = Src.CAL_T_ACT_HI;
    Dst.FASTPRESSURE = Src.FASTPRESSURE;
    Dst.INT_POFS = Src.INT_POFS;
}

// Refuses a set-up when the channels differ or when it uses a feature this logger lacks. The
// Device fields must be fresh from the logger, because the answer decides whether a set-up made on
// another logger may be written.
bool IsSameLayout(const TQirPe& Device, const TQirPe& Image)
{
    if (Device.ID_CLASS != Image.ID_CLASS) return false;
    for (int i = 0; i < cChannels; ++i)
        if (Device.CH_EN[i] != Image.CH_EN[i]) return false;
    // Start or stop mode 4 depends on the record input, so either one rules out a logger without
    // it.
    if (!Device.RecInputExists() && (Image.REC_STARTMODE == 4 || Image.REC_STOPMODE == 4)) return false;
    if (!Device.T2Exists())
        for (uint8_t t : Image.TASK)
            if (t == 7) return false;
    // The two limit modes exclude each other by logger type: an extended logger refuses mode 1 and
    // accepts 2, another one refuses 2 and accepts 1. WriteRecordSetup encodes the two modes
    // differently.
    if (Device.IsExtended() ? Image.LIMITS_MODE == 1 : Image.LIMITS_MODE == 2) return false;
    if (!Device.IsExtended() && Image.REC_STARTMODE == 4 && Image.REC_STOPMODE == 0) return false;
    if (!Device.IsT4Hz() && Image.TASK[3] == 6) return false;
    if (!Device.IsFastPressure() && Image.IsFastPressure() && Image.FASTPRESSURE) return false;
    if (Device.RTC != Image.RTC) return false;
    return true;
}

// ---- the thread ----

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
// Byte i counts from the low end: for 0x12345678, index 0 gives 0x78 and index 3 gives 0x12.
uint8_t ByteOf(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

// The text's bytes in the device code page, padded with blanks to Len and cut there.
std::string DeviceText(const std::string& Text, size_t Len)
{
    // Converting comes before cutting, so Len counts device bytes and not UTF-8 bytes. With Len 4,
    // "ab" becomes "ab" plus two blanks and "abcde" becomes "abcd"; callers index the result
    // without a length check.
    std::string b = Utf8ToCp1252(Text);
    b.resize(std::max(b.size(), Len), ' ');
    return b.substr(0, Len);
}

// Device bytes to text: trimmed of blanks (and control characters) at both ends.
std::string FromDeviceText(const std::string& Bytes)
{
    // The cast matters where char is signed: code page bytes from 0x80 up would be negative and be
    // trimmed like blanks.
    const auto notSpace = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto b = std::find_if(Bytes.begin(), Bytes.end(), notSpace);
    const auto e = std::find_if(Bytes.rbegin(), Bytes.rend(), notSpace).base();
    // If nothing but blanks is found, b stands at the end and e at the beginning, so the test also
    // keeps a reversed range from being built.
    return b < e ? Cp1252ToUtf8(std::string(b, e)) : std::string();
}

// Rounded to the nearest integer (halves to even); the low 16 bits go to the device.
uint16_t RoundWord(double v)
{
    // Converting NaN, an infinity or a value beyond the 64-bit range to an integer is undefined,
    // so these become 0. Negative values keep their two's complement: -1234 is sent as 0xFB2E.
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return 0;
    return static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(v)));
}
} // namespace

// The references are bound here for the life of the thread, so both global objects must exist
// beforehand and outlive it. Pointing the globals elsewhere later does not redirect a running job.
TSetupCommThread_QirPeB::TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : crc8::TCommThread(hWindow, std::move(pAddReport), sPort), FImage(*QirPeImage), FDevice(*QirPeDevice)
{
}

TSetupCommThread_QirPeB::TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, TPortHandle hPort)
    : crc8::TCommThread(hWindow, std::move(pAddReport), hPort), FImage(*QirPeImage), FDevice(*QirPeDevice)
{
}

TSetupCommThread_QirPeB::TSetupCommThread_QirPeB(HWND hWindow, TAddReport pAddReport, const std::string& sPort,
                                                 TQirPe& Image, TQirPe& Device)
    : crc8::TCommThread(hWindow, std::move(pAddReport), sPort), FImage(Image), FDevice(Device)
{
}

std::string TSetupCommThread_QirPeB::RxText(uint16_t Pos, int Len) const
{
    // The raw bytes are gathered first and converted once, since trimming and the code page work
    // on the whole text.
    std::string s;
    for (int i = 0; i < Len; ++i) s += static_cast<char>(RxByte(static_cast<uint16_t>(Pos + i)));
    return FromDeviceText(s);
}

// ---- jobs ----

void TSetupCommThread_QirPeB::ExecuteCmd()
{
    // Comes before every job, because the class and version it stores decide which requests the
    // later steps send.
    Identify();
    switch (FiCmd) {
    case cJobReadAll:
        ReadAll(true);
        break;
    case cJobWriteSetup:
        if (IsRecording()) throw EQir(7);
        ReadSerialNo();
        // With an equal serial number the layout already in FImage is taken for this logger, which
        // saves reading it again. Otherwise it is read, and the set-up must pass IsSameLayout or
        // nothing is written.
        if (IsSameLogger()) {
            CopyLayout(FImage, FDevice);
        } else {
            // Everything the layout test looks at comes from this logger: its
            // channels, its internal configuration and its clock type.
            ReadChannelEnables();
            ReadInternalConfig();
            Command8(1, 2);
            FDevice.RTC = RxByte(4);
            if (!IsSameLayout(FDevice, FImage)) throw EQir(43);
        }
        WriteRecordSetup();
        // The PC time is taken anew here, since sending the set-up has used up some of it.
        CheckLateStart(FImage, QirPePcTime());
        // Both branches above have filled the layout in FDevice, so it is not read again. ReadAll
        // still copies it to FImage, which thereby takes over the serial number of a different
        // logger that fits.
        ReadAll(false);
        break;
    case cJobStopAndRead:
        StopRecording();
        ReadAll(true);
        break;
    case cJobValues:
        CheckSameLogger();
        ReadValues(true);
        break;
    case cJobWriteConfig:
        CheckChangeAllowed();
        WriteConfig();
        // Reading back replaces the edited values in FImage with those the logger reports.
        ReadAll(true);
        break;
    case cJobFormat:
        CheckChangeAllowed();
        EraseMemoryPages();
        break;
    case cJobAccCalStep:
        CheckChangeAllowed();
        AccCalibrationStep();
        break;
    case cJobCheckSerial:
        CheckSameLogger();
        break;
    case cJobWriteFactory:
        CheckChangeAllowed();
        WriteFactoryData();
        break;
    case cJobOnlineFirst:
        ReadSerialNo();
        // Another logger is no error in this job: it is read completely, and FImage takes its
        // serial number, so that later cJobValues jobs pass their serial check.
        if (!IsSameLogger()) ReadAll(true);
        ReadValues(true);
        break;
    case cJobMeasureAnalog:
        CheckChangeAllowed();
        MeasureAnalogInputs();
        break;
    default:
        // Job codes not listed here go to the base class, with the logger already identified.
        crc8::TCommThread::ExecuteCmd();
    }
}

void TSetupCommThread_QirPeB::Identify()
{
    ReadIdentity(FDevice.ID_CLASS, FDevice.ID_VER, FDevice.ID_VER_PC);
    if (!FDevice.IsKnownVersion(FDevice.ID_CLASS, FDevice.ID_VER_PC)) throw EQir(30);
}

void TSetupCommThread_QirPeB::ReadSerialNo()
{
    Command8(1, 3);
    FDevice.SN = RxLong(1);
    FDevice.VALIDATE = RxByte(6);
}

void TSetupCommThread_QirPeB::CheckSameLogger()
{
    // FDevice.SN is refreshed from the line before the comparison, so a logger exchanged since the
    // last job is noticed.
    ReadSerialNo();
    if (!IsSameLogger()) throw EQir(42);
}

void TSetupCommThread_QirPeB::CheckChangeAllowed()
{
    // The serial number is checked first: a different logger gives code 42 even while it is
    // recording.
    CheckSameLogger();
    if (IsRecording()) throw EQir(7);
}

// Each request names five channels and reply bytes 2 to 6 answer them in that order; 255 means the
// channel is not there. Channel 7, for example, is the third of the second request and is found in
// byte 4.
void TSetupCommThread_QirPeB::ReadChannelEnables()
{
    Command8(7, 1, 0, 1, 2, 3, 4);
    for (int k = 0; k < 5; ++k) FDevice.CH_EN[k] = RxByte(static_cast<uint16_t>(k + 2)) != 255;
    Command8(7, 1, 5, 6, 7, 8, 9);
    for (int k = 0; k < 5; ++k) FDevice.CH_EN[5 + k] = RxByte(static_cast<uint16_t>(k + 2)) != 255;
    Command8(7, 1, 10, 11, 12, 13, 14);
    FDevice.CH_EN[10] = RxByte(2) != 255;
    FDevice.CH_EN[11] = RxByte(3) != 255;
    FDevice.CH_EN[12] = RxByte(4) != 255;
    // Channel 13 is held off whatever its reply byte says.
    FDevice.CH_EN[13] = false;
    FDevice.CH_EN[14] = RxByte(6) != 255;
}

// Needs the identity and CH_EN to be read beforehand, as they choose the requests sent here.
void TSetupCommThread_QirPeB::ReadInternalConfig()
{
    TQirPe& d = FDevice;
    Command8(8, 6);
    d.INT_CFG = T_INT_CFG::FromBits(RxWord(3) & 0x7FFF);
    // Cleared for all four inputs because the loop below skips disabled channels and reads no
    // format from loggers without the analog extension.
    for (int n = 1; n <= 4; ++n) d.AnalogInput(n).Fmt = 0;
    for (int n = 1; n <= 4; ++n) {
        // Analog inputs 1 to 4 are channels 9 to 12.
        const uint8_t c = static_cast<uint8_t>(8 + n);
        if (!d.CH_EN[c]) continue;
        auto a = d.AnalogInput(n);
        if (d.IsAnalogExtended()) {
            Command8(8, 1, c);
            a.Fmt = RxByte(1);
            a.Name = RxText(3, 4);
        }
        Command8(8, 3, c);
        a.Unit = RxText(3, 4);
        Command8(8, 4, c);
        a.Ofs = RxFloat(1);
        a.Gain = RxFloat(4);
    }
    if (d.CH_EN[2]) {
        Command8(8, 7, 0);
        d.SMB_CFG.Clear();
        if (RxByte(3) & 1) d.SMB_CFG.Include(cSMB_HIGH_G);
        // The same bit stands for a different option depending on the acceleration sensor;
        // WriteRecordSetup sends it back as the value 2.
        if (RxByte(3) & 2) d.SMB_CFG.Include(d.IsAcc() == cACC_SMB365 ? cSMB_FAST : cSMB_PEAK);
        for (int i = 0; i < 6; ++i) {
            // One reply carries two three-byte floats, so the indexes go 2, 4 up to 12 and cover
            // the twelve values at 2 to 13. WriteConfig writes the same places one float at a
            // time.
            Command8(8, 7, static_cast<uint8_t>(2 + 2 * i));
            *d.AccUsr(2 * i) = RxFloat(1);
            *d.AccUsr(2 * i + 1) = RxFloat(4);
        }
    }
    d.CAL_RH = d.CAL_T = d.CAL_T_RH = false;
    if (d.IsExtended()) {
        Command8(3, 5, 2);
        // This is byte 15 of the 24-byte block that ReadStatus puts together and WriteConfig
        // writes. A flag counts only if its channel is enabled.
        const uint8_t flags = RxByte(4);
        d.CAL_RH = (flags & 1) && d.CH_EN[5];
        d.CAL_T = (flags & 2) && d.CH_EN[7];
        // CAL_T wins over CAL_T_RH, since both keep their points in the same place, number 7.
        if (!d.CAL_T) d.CAL_T_RH = (flags & 4) && d.CH_EN[6];
    }
    if (d.CAL_RH) {
        Command8(8, 12, 5);
        // Points are signed hundredths: 1234 becomes 12.34.
        d.CAL_RH_SET_LO = static_cast<float>(RxSmallint(3) / 100.0);
        d.CAL_RH_ACT_LO = static_cast<float>(RxSmallint(5) / 100.0);
        Command8(8, 13, 5);
        d.CAL_RH_SET_HI = static_cast<float>(RxSmallint(3) / 100.0);
        d.CAL_RH_ACT_HI = static_cast<float>(RxSmallint(5) / 100.0);
    }
    if (d.CAL_T || d.CAL_T_RH) {
        const TT_MODE m = d.GetTMode();
        // In these temperature modes the points of CAL_T are stored unscaled. WriteConfig makes
        // the same choice, and the two must stay in step or values change by a factor of 100 on a
        // round trip.
        const bool asIs = d.CAL_T && (m == cT_LIGHT || m == cT_THERMO1 || m == cT_THERMO4);
        const double div = asIs ? 1.0 : 100.0;
        Command8(8, 12, 7);
        d.CAL_T_SET_LO = static_cast<float>(RxSmallint(3) / div);
        d.CAL_T_ACT_LO = static_cast<float>(RxSmallint(5) / div);
        Command8(8, 13, 7);
        d.CAL_T_SET_HI = static_cast<float>(RxSmallint(3) / div);
        d.CAL_T_ACT_HI = static_cast<float>(RxSmallint(5) / div);
    }
    if (d.IsExtended()) d.CheckCalMode();
}

void TSetupCommThread_QirPeB::ReadAll(bool WithLayout)
{
    if (WithLayout) {
        ReadSerialNo();
        ReadChannelEnables();
        ReadInternalConfig();
    }
    // Must precede the reads below: they write to FImage and ask its layout which requests this
    // logger understands.
    CopyLayout(FDevice, FImage);
    ReadStatus();
    ReadValues(false);
    ReadRecordSetup();
    ReadLimits();
}

void TSetupCommThread_QirPeB::ReadStatus()
{
    TQirPe& m = FImage;
    Command8(2, 0);
    m.STATE = RxByte(6);
    // The time source itself is passed here, not a time already taken.
    ReadRecordState(m, QirPePcTime);

    if (SettingInternalMode()) {
        Command8(8, 0);
        m.CH_MASK = RxWord(3);
        m.CH_MASK2 = m.Is2ChannelMasks() ? RxWord(5) : 0;
    }
    if (m.CH_EN[2])
        for (int i = 0; i < 6; ++i) {
            // The internal calibration follows the user values, at indexes 14 to 25, again two
            // floats per reply.
            Command8(8, 7, static_cast<uint8_t>(14 + 2 * i));
            *m.AccInt(2 * i) = RxFloat(1);
            *m.AccInt(2 * i + 1) = RxFloat(4);
        }
    if (m.IsExtended()) {
        // Four replies of six bytes form one block: name in 0 to 11, calibration date in 12 to 14,
        // flags in 15, info text in 16 to 23. It is assembled first because the texts run across
        // reply boundaries.
        uint8_t block[24];
        for (int k = 0; k < 4; ++k) {
            Command8(3, 5, static_cast<uint8_t>(k));
            for (int i = 0; i < 6; ++i) block[6 * k + i] = RxByte(static_cast<uint16_t>(1 + i));
        }
        auto text = [&](int from, int len) {
            return FromDeviceText(std::string(reinterpret_cast<const char*>(block) + from, static_cast<size_t>(len)));
        };
        m.NAME = text(0, 12);
        m.CAL_DATE = qirclock::CalDateFromBytes(block[12], block[13], block[14]);
        m.CAL_INFO = text(16, 8);
    }
    switch (m.IsAnalogPreTimeMode()) {
    case cAPRE_8:
        Command8(8, 14);
        m.AIN_PRETIME = RxByte(2);
        break;
    case cAPRE_16:
        Command8(8, 14);
        m.AIN_PRETIME = RxWord(2);
        break;
    default:
        break;
    }
    // Preset so that a logger without this value does not keep the one of a logger read earlier;
    // INT_POFS gets -1 for the same reason.
    m.ACCU = 0;
    if (m.IsAccuCapacity()) {
        Command8(3, 6);
        m.ACCU = RxWord(3);
    }
    m.INT_POFS = -1;
    if (m.POfsExists()) {
        Command8(8, 20);
        m.INT_POFS = RxSmallint(3);
    }
}

void TSetupCommThread_QirPeB::ReadValues(bool NoWait)
{
    Command8(6, 3, 0, 0xFF);
    // Gives the logger a second between the request and the reading. Jobs that poll current values
    // pass NoWait and read at once.
    if (!NoWait) Pause(1000);
    // Five requests of three channels cover channels 0 to 14; the signed words start at reply
    // bytes 1, 3 and 5.
    for (int i = 0; i < 5; ++i) {
        const uint8_t c = static_cast<uint8_t>(3 * i);
        Command8(2, 2, c, static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c + 2));
        FImage.CH[c] = RxSmallint(1);
        FImage.CH[c + 1] = RxSmallint(3);
        FImage.CH[c + 2] = RxSmallint(5);
    }
}

void TSetupCommThread_QirPeB::ReadRecordSetup()
{
    TQirPe& m = FImage;
    if (m.MarkerExists()) {
        Command8(8, 8);
        m.MARKER_CFG = RxByte(2);
        m.MARKER_OPT = RxByte(3);
    }
    // The tasks come first because the FASTADC step below tests TASK[5].
    ReadRecordTasks(m);
    ReadProgrammedTimes(m, QirPePcTime());

    m.FASTADC = 0;
    if (m.FastADCExists() && m.TASK[5] == 0) {
        Command8(3, 3);
        // The rate is fetched only when bit 0x80 is set; otherwise FASTADC stays 0.
        if (RxWord(5) & 0x80) {
            Command8(3, 4, 7);
            m.FASTADC = RxWord(3);
        }
    }
    m.FASTPRESSURE = false;
    if (m.IsFastPressure()) {
        Command8(8, 15);
        m.FASTPRESSURE = RxByte(1) & 1;
    }
}

void TSetupCommThread_QirPeB::ReadLimits()
{
    TQirPe& m = FImage;
    if (!m.LimitExists()) return;
    Command8(8, 9);
    // A channel named in either word has a limit to fetch. A mask of 0x0005 costs requests for
    // channels 0 and 2 only; the others are just cleared.
    const uint16_t mask = RxWord(3) | RxWord(5);
    for (int i = 0; i < cChannels; ++i) {
        TLimitRec& l = m.LIMITS[i];
        l.RL = l.AL = 0;
        l.VALUE1 = l.VALUE2 = 0;
        if (!(mask & (1u << i))) continue;
        const uint8_t ch = static_cast<uint8_t>(i);
        Command8(8, 10, ch);
        if (m.IsExtended()) {
            DecodeLimitCode(RxByte(1), l.AL, l.RL);
            l.VALUE1 = m.GetLimitValue(ch, RxSmallint(3));
            l.VALUE2 = m.GetLimitValue(ch, RxSmallint(5));
        } else {
            const uint8_t c = RxByte(3);
            // Two bits per limit: 1 gives 1, 3 gives 2, anything else 0. For c = 0x0D the low pair
            // is 1, so RL is 1, and the next pair is 3, so AL is 2. VALUE2 stays 0 in this form.
            l.RL = (c & 3) == 1 ? 1 : (c & 3) == 3 ? 2 : 0;
            l.AL = ((c >> 2) & 3) == 1 ? 1 : ((c >> 2) & 3) == 3 ? 2 : 0;
            l.VALUE1 = m.GetLimitValue(ch, RxSmallint(5));
        }
    }
}

// The values come from FImage, while the tests for marker, fast ADC and limits ask FDevice, the
// logger that really is connected.
void TSetupCommThread_QirPeB::WriteRecordSetup()
{
    TQirPe& m = FImage;
    if (FDevice.MarkerExists()) Command8(9, 8, m.MARKER_CFG, m.MARKER_OPT);
    WriteStartStop(m, QirPePcTime());
    if (FDevice.FastADCExists()) {
        if (m.FASTADC > 0) {
            Command8(4, 4, 7, Lo(m.FASTADC), Hi(m.FASTADC));
            Command8(4, 3, 1, 0, 0, 0x80);
        } else {
            Command8(4, 3, 0, 0, 0, 0x80);
        }
    } else if (m.FASTADC > 0 && m.TASK[5] == 0) {
        // A logger without the fast ADC gets task code 5 instead, unless a task is already chosen.
        // This changes FImage and has to happen before WriteRecordTasks sends the tasks.
        m.TASK[5] = 5;
    }
    WriteRecordTasks(m);
    switch (m.IsAcc()) {
    case cACC_SMB365:
        // For this sensor the option is sent only when TASK[1] is in use; the sensors below get
        // theirs regardless.
        if (m.TASK[1] != 0) Command8(9, 7, 0, 1, m.SMB_CFG.Contains(cSMB_FAST) ? 2 : 0);
        break;
    case cACC_SMB380:
    case cACC_ADXL345:
        Command8(9, 7, 0, 1, m.SMB_CFG.Contains(cSMB_PEAK) ? 2 : 0);
        break;
    }
    if (m.IsFastPressure()) Command8(9, 15, m.FASTPRESSURE ? 1 : 0);
    if (FDevice.LimitExists()) {
        Command8(9, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF);
        if (m.LIMITS_MODE == 1 || m.LIMITS_MODE == 2)
            for (int i = 0; i < cChannels; ++i) {
                const TLimitRec& l = m.LIMITS[i];
                if (!m.CH_EN[i] || (l.RL == 0 && l.AL == 0)) continue;
                const uint8_t ch = static_cast<uint8_t>(i);
                // FDevice converts the limit to the raw number of the connected logger, the
                // reverse of GetLimitValue in ReadLimits.
                const uint16_t r1 = static_cast<uint16_t>(FDevice.GetInvLimitValue(ch, l.VALUE1));
                if (m.LIMITS_MODE == 1) {
                    // Mirrors the decoding in ReadLimits: RL 1 and AL 2 give 1 | 0x0C = 0x0D.
                    const uint8_t code = static_cast<uint8_t>((l.RL == 1 ? 1 : l.RL == 2 ? 3 : 0) |
                                                              (l.AL == 1 ? 4 : l.AL == 2 ? 0x0C : 0));
                    Command8(9, 10, ch, code, 0, Lo(r1), Hi(r1));
                } else {
                    Command8(9, 10, ch, EncodeLimitCode(l.AL, l.RL), 0, Lo(r1), Hi(r1));
                    // A request has room for one limit word after the code, so the second value
                    // travels in a request of its own.
                    const uint16_t r2 = static_cast<uint16_t>(FDevice.GetInvLimitValue(ch, l.VALUE2));
                    Command8(9, 11, ch, 0, 0, Lo(r2), Hi(r2));
                }
            }
    }
    // Has to stay last, so that recording begins with the complete set-up in the logger.
    StartRecording();
}

void TSetupCommThread_QirPeB::WriteConfig()
{
    TQirPe& m = FImage;
    // The writes of the configuration stand between this request and Command8(5, 8) at the end; a
    // new one belongs inside the pair.
    Command8(5, 6);
    for (int n = 1; n <= 4; ++n) {
        const uint8_t c = static_cast<uint8_t>(8 + n);
        if (!m.CH_EN[c]) continue;
        auto a = m.AnalogInput(n);
        if (m.IsAnalogExtended()) {
            const std::string name = DeviceText(a.Name, 4);
            Command8(9, 1, c, uint8_t(name[0]), uint8_t(name[1]), uint8_t(name[2]), uint8_t(name[3]));
            Command8(9, 2, c, a.Fmt);
        }
        const std::string unit = DeviceText(a.Unit, 4);
        Command8(9, 3, c, uint8_t(unit[0]), uint8_t(unit[1]), uint8_t(unit[2]), uint8_t(unit[3]));
        SendFloat(9, 4, c, a.Ofs);
        SendFloat(9, 5, c, a.Gain);
    }
    if (m.CH_EN[2]) {
        // The range goes out under selector 0, while WriteRecordSetup sends the fast or peak
        // option under selector 1, so the two options are set separately.
        Command8(9, 7, 0, 0, m.SMB_CFG.Contains(cSMB_HIGH_G) ? 1 : 0);
        for (int i = 0; i < 12; ++i) SendFloat(9, 7, static_cast<uint8_t>(2 + i), *m.AccUsr(i));
    }
    if (m.IsExtended()) {
        // Builds the block in the order ReadStatus takes it apart. It is written in six pieces of
        // four bytes but read in four pieces of six.
        std::string block = DeviceText(m.NAME, 12);
        for (uint8_t b : qirclock::CalDateBytes(m.CAL_DATE)) block += static_cast<char>(b);
        // CAL_RH with CAL_T gives 3, CAL_RH with CAL_T_RH gives 5; as in reading, CAL_T takes
        // precedence.
        block += static_cast<char>((m.CAL_RH ? 1 : 0) + (m.CAL_T ? 2 : m.CAL_T_RH ? 4 : 0));
        block += DeviceText(m.CAL_INFO, 8);
        for (int k = 0; k < 6; ++k) {
            const auto* b = reinterpret_cast<const uint8_t*>(block.data()) + 4 * k;
            Command8(4, 5, static_cast<uint8_t>(k), b[0], b[1], b[2], b[3]);
        }
        auto points = [&](uint8_t which, double scale, float SetLo, float ActLo, float SetHi, float ActHi) {
            // With scale 100 a point of 23.45 becomes 2345, or 0x0929, and goes out as 0x29, 0x09.
            const uint16_t sl = RoundWord(SetLo * scale), al = RoundWord(ActLo * scale);
            const uint16_t sh = RoundWord(SetHi * scale), ah = RoundWord(ActHi * scale);
            Command8(9, 12, which, Lo(sl), Hi(sl), Lo(al), Hi(al));
            Command8(9, 13, which, Lo(sh), Hi(sh), Lo(ah), Hi(ah));
        };
        if (m.CAL_RH) points(5, 100, m.CAL_RH_SET_LO, m.CAL_RH_ACT_LO, m.CAL_RH_SET_HI, m.CAL_RH_ACT_HI);
        if (m.CAL_T) {
            const TT_MODE t = m.GetTMode();
            const double scale = (t == cT_LIGHT || t == cT_THERMO1 || t == cT_THERMO4) ? 1 : 100;
            points(7, scale, m.CAL_T_SET_LO, m.CAL_T_ACT_LO, m.CAL_T_SET_HI, m.CAL_T_ACT_HI);
        } else if (m.CAL_T_RH) {
            points(7, 100, m.CAL_T_SET_LO, m.CAL_T_ACT_LO, m.CAL_T_SET_HI, m.CAL_T_ACT_HI);
        }
    }
    switch (m.IsAnalogPreTimeMode()) {
    case cAPRE_8: Command8(9, 14, Lo(m.AIN_PRETIME)); break;
    case cAPRE_16: Command8(9, 14, Lo(m.AIN_PRETIME), Hi(m.AIN_PRETIME)); break;
    default: break;
    }
    Command8(5, 8);
}

void TSetupCommThread_QirPeB::WriteFactoryData()
{
    TQirPe& m = FImage;
    Command8(5, 7, 0, device::cGuardG1, device::cGuardG2);
    Command8(5, 11, 0, Lo(m.ID_TYPE), Hi(m.ID_TYPE));
    Command8(5, 10, m.VALIDATE, ByteOf(m.SN_NEW, 0), ByteOf(m.SN_NEW, 1), ByteOf(m.SN_NEW, 2),
             ByteOf(m.SN_NEW, 3));
    // FImage follows the new number at once, so that the same-logger check of the next job
    // compares with what the logger now reports.
    m.SN = m.SN_NEW;
    const uint16_t mask2 = m.Is2ChannelMasks() ? m.CH_MASK2 : 0;
    Command8(9, 0, 0, Lo(m.CH_MASK), Hi(m.CH_MASK), Lo(mask2), Hi(mask2));
    const uint16_t cfg = static_cast<uint16_t>(m.INT_CFG.Bits());
    Command8(9, 6, 0, Lo(cfg), Hi(cfg));
    // Indexes 14 to 25 hold the internal values; the user calibration at 2 to 13 is left to
    // WriteConfig.
    for (int i = 0; i < 12; ++i) SendFloat(9, 7, static_cast<uint8_t>(14 + i), *m.AccInt(i));
    if (m.IsAccuCapacity()) Command8(4, 6, 0, Lo(m.ACCU), Hi(m.ACCU));
    if (m.POfsExists()) {
        // The signed offset is sent as its two's complement, so -1 becomes 0xFFFF.
        const uint16_t p = static_cast<uint16_t>(m.INT_POFS);
        Command8(9, 20, 0, Lo(p), Hi(p));
    }
    Command8(5, 9, 0, device::cGuardG1, device::cGuardG2);
    // The restart waits a second after the closing request. Nothing is read back in this job, so
    // FImage keeps the values that were sent.
    Pause(1000);
    Restart();
}

void TSetupCommThread_QirPeB::AccCalibrationStep()
{
    TQirPe& m = FImage;
    auto readRange = [&] {
        Command8(8, 7, 0);
        m.SMB_CFG.Set(cSMB_HIGH_G, RxByte(3) & 1);
    };
    readRange();
    const bool high = m.SMB_CFG.Contains(cSMB_HIGH_G);
    // Steps up to 6 are measured in the low range and later ones in the high range. The logger is
    // switched only when it stands in the wrong one.
    if (high && m.SMB_CAL_STEP <= 6) {
        Command8(9, 7, 0, 0, 0);
        // The range is read again after switching, so SMB_CFG shows what the logger reports and
        // not what was asked for.
        readRange();
    } else if (!high && m.SMB_CAL_STEP > 6) {
        Command8(9, 7, 0, 0, 1);
        readRange();
    }
    Command8(6, 3, 0, 2);
    Pause(1000);
    Command8(2, 2, 2, 3, 4);
    m.CH[2] = RxSmallint(1);
    m.CH[3] = RxSmallint(3);
    m.CH[4] = RxSmallint(5);
}

void TSetupCommThread_QirPeB::MeasureAnalogInputs()
{
    TQirPe& m = FImage;
    Command8(6, 3, 0, 0x20);
    Pause(1000);
    Command8(2, 2, 9, 10);
    m.CH[9] = RxSmallint(1);
    m.CH[10] = RxSmallint(3);
    // Channel 11 decides for the pair 11 and 12. When it is disabled, both keep their earlier
    // readings in CH.
    if (m.CH_EN[11]) {
        Command8(2, 2, 11, 12);
        m.CH[11] = RxSmallint(1);
        m.CH[12] = RxSmallint(3);
    }
}

} // namespace qirpe
