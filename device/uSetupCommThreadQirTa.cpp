/*
 * Carries out one job per run on the connected logger, as a series of commands whose replies the
 * Rx helpers pick apart. Identification comes first, then the job's checks, then the reads or
 * writes. What the connected logger reports about itself goes into the device object, and the
 * settings being edited live in the image object. CopyLayout passes identity and scaling between
 * the two, so that raw numbers are converted with the right logger's values. An Rx call belongs to
 * the command just before it, so its reply must be used up before the next command goes out.
 */
#include "device/uSetupCommThreadQirTa.h"

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "device/uDeviceSettings.h"
#include "foundation/uCodePage.h"
#include "foundation/uExceptions1V0.h"

#include <cmath>
#include <stdexcept>

using namespace qirta;

namespace {

uint8_t Lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t Hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// Strips blanks only, at both ends, so tabs and zero bytes stay. A text of nothing but blanks
// gives an empty string, and blanks inside the text are kept.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The device bytes of a text: the ANSI code page, padded with blanks to at
// least Pad characters, cut to Len.
std::string DeviceText(const std::string& s, size_t Pad, size_t Len)
{
    // The text is converted before it is measured, so Pad and Len count device bytes and the cut
    // cannot split a UTF-8 character. The result has exactly Len bytes: "AB" with Pad 4 and Len 4
    // becomes "AB" and two blanks.
    std::string b = Utf8ToCp1252(s);
    if (b.size() < Pad) b.append(Pad - b.size(), ' ');
    b.resize(Len, ' ');
    return b;
}

// Turns a value into hundredths for a signed 16-bit field: 21.5 gives 2150 and -5.25 gives -525.
int16_t Round100(float v)
{
    // The product is formed in double and checked before the cast, because casting NaN or an
    // out-of-range number to an integer is undefined. Such input yields 0: 400.0 would need 40000,
    // which does not fit.
    const double r = std::nearbyint(double(v) * 100.0);
    if (!std::isfinite(r) || r > 32767 || r < -32768) return 0;
    return static_cast<int16_t>(r);
}

} // namespace

// ---- reply helpers and request encodings ----

std::string TSetupCommThread_QirTa::RxText(uint16_t Pos, int Len) const
{
    // The raw bytes are collected first and converted as a whole, and the blanks the logger pads
    // with are trimmed last.
    std::string s;
    for (int i = 0; i < Len; ++i) s += static_cast<char>(RxByte(uint16_t(Pos + i)));
    return Trim(Cp1252ToUtf8(s));
}

void TSetupCommThread_QirTa::CommandText4(uint8_t Cmd, uint8_t Sub, uint8_t D0, const std::string& Text)
{
    // Exactly four bytes come back even for an empty text, so the four index accesses below stay
    // in range.
    const std::string b = DeviceText(Text, 4, 4);
    Command8(Cmd, Sub, D0, uint8_t(b[0]), uint8_t(b[1]), uint8_t(b[2]), uint8_t(b[3]));
}

void TSetupCommThread_QirTa::CommandWord(uint8_t Cmd, uint8_t Sub, uint8_t D0, uint16_t W1, uint16_t W2)
{
    // Both words go out low byte first: 0x1234 is sent as 0x34, 0x12.
    Command8(Cmd, Sub, D0, Lo(W1), Hi(W1), Lo(W2), Hi(W2));
}

// ---- the jobs ----

TQirTa& TSetupCommThread_QirTa::Image() const
{
    // The object belongs to the program, not to this thread. A missing one is a programming error,
    // hence logic_error and not an EQir code.
    if (!QirTaImage) throw std::logic_error("QirTaImage missing");
    return *QirTaImage;
}

TQirTa& TSetupCommThread_QirTa::Device() const
{
    if (!QirTaDevice) throw std::logic_error("QirTaDevice missing");
    return *QirTaDevice;
}

void TSetupCommThread_QirTa::ExecuteCmd()
{
    // Fills the device object's class and version, which the layout comparison in the recording
    // job relies on.
    Identify();
    switch (FiCmd) {
    case cJobReadAll:
        ReadAll(true);
        break;
    case cJobWriteRecordSetup:
        if (IsRecording()) throw EQir(7);
        ReadSerialNo();
        // For the logger the image came from, its layout is already known and is copied over
        // without any traffic. Otherwise the layout is read and must match. Either way the device
        // object is complete before WriteRecordSetup, which converts the limits with it.
        if (IsSameLogger()) {
            CopyLayout(Image(), Device());
        } else {
            ReadChannelEnables();
            // The layout compares the clock kind, so take the connected logger's
            // (nothing else reads it into the device object).
            Command8(1, 2);
            Device().RTC = RxByte(4);
            if (!IsSameLayout()) throw EQir(43);
            // Read only after the layout has matched, so an unsuitable logger is turned away
            // before these longer reads.
            ReadInternalConfig();
        }
        WriteRecordSetup();
        CheckLateStart(Image(), NowDateTime());
        // The layout is already in the device object, so it is not read again. It is copied into
        // the image, which from then on belongs to the connected logger, serial number included.
        ReadAll(false);
        break;
    case cJobStopAndRead:
        // There is no serial number check here: the full read that follows makes the image that of
        // whichever logger is connected.
        StopRecording();
        ReadAll(true);
        break;
    case cJobCurrentValues:
        ReadSerialNo();
        if (!IsSameLogger()) throw EQir(42);
        ReadValues(true, true);
        break;
    case cJobWriteConfig:
        CheckSameLoggerNotRecording();
        WriteConfig();
        ReadAll(true);
        break;
    case cJobFormat:
        CheckSameLoggerNotRecording();
        EraseMemoryPages();
        break;
    case cJobAccCalibration:
        CheckSameLoggerNotRecording();
        AccCalibrationStep();
        break;
    case cJobCheckSerialNo:
        ReadSerialNo();
        if (!IsSameLogger()) throw EQir(42);
        break;
    case cJobWriteFactory:
        CheckSameLoggerNotRecording();
        WriteFactoryData();
        break;
    case cJobOnlineFirstRead:
        ReadSerialNo();
        // A different logger is not an error in this job. The image is filled from it first, so
        // the values below are read into a matching layout.
        if (!IsSameLogger()) ReadAll(true);
        ReadValues(true, false);
        break;
    case cJobMeasureAnalog:
        CheckSameLoggerNotRecording();
        MeasureAnalogInputs();
        break;
    default:
        crc8::TCommThread::ExecuteCmd(); // unknown job: EQir 4
    }
}

void TSetupCommThread_QirTa::Identify()
{
    TQirTa& dev = Device();
    ReadIdentity(dev.ID_CLASS, dev.ID_VER, dev.ID_VER_PC);
    if (!dev.IsKnownVersion(dev.ID_CLASS, dev.ID_VER_PC)) throw EQir(30);
}

void TSetupCommThread_QirTa::ReadSerialNo()
{
    Command8(1, 3);
    Device().SN = RxLong(1);
    Device().VALIDATE = RxByte(6);
}

bool TSetupCommThread_QirTa::IsSameLogger() const
{
    // Compares with the number last put into the device object, so ReadSerialNo must have run in
    // this job, or the answer concerns an earlier logger.
    return Device().SN == Image().SN;
}

void TSetupCommThread_QirTa::CheckSameLoggerNotRecording()
{
    ReadSerialNo();
    // The serial number is tested before the recording state, so a wrong logger gives EQir 42 even
    // while it records.
    if (!IsSameLogger()) throw EQir(42);
    if (IsRecording()) throw EQir(7);
}

void TSetupCommThread_QirTa::ReadChannelEnables()
{
    TQirTa& dev = Device();
    // One request names five channels and the reply answers them in order from byte 2 on. A 255
    // marks a channel the logger does not have enabled. Channel 7, for instance, is the third of
    // the second request and so is found in byte 4.
    Command8(7, 1, 0, 1, 2, 3, 4);
    for (int k = 0; k < 5; ++k) dev.CH_EN[k] = RxByte(uint16_t(k + 2)) != 255;
    Command8(7, 1, 5, 6, 7, 8, 9);
    for (int k = 0; k < 5; ++k) dev.CH_EN[5 + k] = RxByte(uint16_t(k + 2)) != 255;
    // Only the first three answers of this request are used. Channel 13 is set off, and 16 and 17
    // on, whatever the logger replies.
    Command8(7, 1, 10, 11, 12, 13, 17);
    for (int k = 0; k < 3; ++k) dev.CH_EN[10 + k] = RxByte(uint16_t(k + 2)) != 255;
    dev.CH_EN[13] = false;
    dev.CH_EN[16] = true;
    dev.CH_EN[17] = true;
}

bool TSetupCommThread_QirTa::IsSameLayout() const
{
    // A set-up may go to another logger only if the class, the enabled channels and the clock kind
    // agree. The two tests on the image's modes reject a start or stop mode 4, or a peak
    // recording, that the connected logger has no means for.
    const TQirTa& dev = Device();
    const TQirTa& img = Image();
    if (dev.ID_CLASS != img.ID_CLASS) return false;
    for (int i = 0; i < cChannels; ++i)
        if (dev.CH_EN[i] != img.CH_EN[i]) return false;
    if (!dev.RecInputExists() && (img.REC_STARTMODE == 4 || img.REC_STOPMODE == 4)) return false;
    if (dev.RTC != img.RTC) return false;
    if (!dev.IsPeakACC() && img.REC_FAST == cPEAK_ACC) return false;
    return true;
}

void TSetupCommThread_QirTa::ReadInternalConfig()
{
    TQirTa& dev = Device();
    Command8(8, 6);
    dev.INT_CFG = IntCfgFromDevice(RxByte(3));
    for (int n = 1; n <= 4; ++n) {
        // Analog inputs 1 to 4 are channels 9 to 12.
        const uint8_t c = uint8_t(8 + n);
        auto a = dev.AnalogInput(n);
        // Cleared before the enable test, so an input that is switched off ends up with format 0
        // and not with one from an earlier read.
        a.Fmt = 0;
        if (!dev.CH_EN[c]) continue;
        Command8(8, 1, c);
        a.Fmt = RxByte(1);
        a.Name = RxText(3, 4);
        Command8(8, 3, c);
        a.Unit = RxText(3, 4);
        Command8(8, 4, c);
        a.Ofs = RxFloat(1);
        a.Gain = RxFloat(4);
    }
    if (dev.CH_EN[2]) {
        ReadAccPairs(2, {&dev.X2G_OFS_USR, &dev.X2G_GAIN_USR, &dev.Y2G_OFS_USR, &dev.Y2G_GAIN_USR,
                         &dev.Z2G_OFS_USR, &dev.Z2G_GAIN_USR});
    }
    dev.CAL_RH = dev.CAL_T = dev.CAL_T_RH = false;
    Command8(3, 5, 2);
    // This is byte 15 of the 24-byte block that WriteConfig sends: part 2 of the six-byte reads
    // covers bytes 12 to 17, and its fourth byte is number 15.
    const uint8_t flags = RxByte(4);
    if ((flags & 1) && dev.CH_EN[5]) dev.CAL_RH = true;
    // Bit 1 wins over bit 2, so at most one of the two temperature flags is set. With flags 5 and
    // channels 5 and 6 enabled, CAL_RH and CAL_T_RH are set.
    if ((flags & 2) && dev.CH_EN[7]) dev.CAL_T = true;
    else if ((flags & 4) && dev.CH_EN[6]) dev.CAL_T_RH = true;
    if (dev.CAL_RH) {
        Command8(8, 12, 5);
        dev.CAL_RH_SET_LO = RxSmallint(3) / 100.0f;
        dev.CAL_RH_ACT_LO = RxSmallint(5) / 100.0f;
        Command8(8, 13, 5);
        dev.CAL_RH_SET_HI = RxSmallint(3) / 100.0f;
        dev.CAL_RH_ACT_HI = RxSmallint(5) / 100.0f;
    }
    if (dev.CAL_T || dev.CAL_T_RH) {
        // Both temperature variants keep their points under channel 7, and WriteConfig writes them
        // there too. They are signed hundredths, so a raw 2150 is 21.5.
        Command8(8, 12, 7);
        dev.CAL_T_SET_LO = RxSmallint(3) / 100.0f;
        dev.CAL_T_ACT_LO = RxSmallint(5) / 100.0f;
        Command8(8, 13, 7);
        dev.CAL_T_SET_HI = RxSmallint(3) / 100.0f;
        dev.CAL_T_ACT_HI = RxSmallint(5) / 100.0f;
    }
    dev.CheckCalMode();
}

void TSetupCommThread_QirTa::CopyLayout(const TQirTa& src, TQirTa& dst)
{
    // The serial number is copied as well, so IsSameLogger holds after a copy in either direction.
    // Fields that are not listed keep the target's value. A new field that the conversions depend
    // on must be added here, since limits are written with the device object's scaling and read
    // back with the image's.
    dst.ID_CLASS = src.ID_CLASS;
    dst.ID_VER = src.ID_VER;
    dst.ID_VER_PC = src.ID_VER_PC;
    dst.SN = src.SN;
    dst.VALIDATE = src.VALIDATE;
    dst.RTC = src.RTC;
    for (int i = 0; i < cChannels; ++i) dst.CH_EN[i] = src.CH_EN[i];
    dst.INT_CFG = src.INT_CFG;
    dst.A1_NAME_USR = src.A1_NAME_USR;
    dst.A2_NAME_USR = src.A2_NAME_USR;
    dst.A3_NAME_USR = src.A3_NAME_USR;
    dst.A4_NAME_USR = src.A4_NAME_USR;
    dst.A1_UNIT_USR = src.A1_UNIT_USR;
    dst.A2_UNIT_USR = src.A2_UNIT_USR;
    dst.A3_UNIT_USR = src.A3_UNIT_USR;
    dst.A4_UNIT_USR = src.A4_UNIT_USR;
    dst.A1_OFS_USR = src.A1_OFS_USR;
    dst.A2_OFS_USR = src.A2_OFS_USR;
    dst.A3_OFS_USR = src.A3_OFS_USR;
    dst.A4_OFS_USR = src.A4_OFS_USR;
    dst.A1_GAIN_USR = src.A1_GAIN_USR;
    dst.A2_GAIN_USR = src.A2_GAIN_USR;
    dst.A3_GAIN_USR = src.A3_GAIN_USR;
    dst.A4_GAIN_USR = src.A4_GAIN_USR;
    dst.A1_FMT = src.A1_FMT;
    dst.A2_FMT = src.A2_FMT;
    dst.A3_FMT = src.A3_FMT;
    dst.A4_FMT = src.A4_FMT;
    dst.X2G_OFS_USR = src.X2G_OFS_USR;
    dst.X2G_GAIN_USR = src.X2G_GAIN_USR;
    dst.Y2G_OFS_USR = src.Y2G_OFS_USR;
    dst.Y2G_GAIN_USR = src.Y2G_GAIN_USR;
    dst.Z2G_OFS_USR = src.Z2G_OFS_USR;
    dst.Z2G_GAIN_USR = src.Z2G_GAIN_USR;
    dst.CAL_RH = src.CAL_RH;
    dst.CAL_T = src.CAL_T;
    dst.CAL_T_RH = src.CAL_T_RH;
    dst.CAL_RH_SET_LO = src.CAL_RH_SET_LO;
    dst.CAL_RH_ACT_LO = src.CAL_RH_ACT_LO;
    dst.CAL_RH_SET_HI = src.CAL_RH_SET_HI;
    dst.CAL_RH_ACT_HI = src.CAL_RH_ACT_HI;
    dst.CAL_T_SET_LO = src.CAL_T_SET_LO;
    dst.CAL_T_ACT_LO = src.CAL_T_ACT_LO;
    dst.CAL_T_SET_HI = src.CAL_T_SET_HI;
    dst.CAL_T_ACT_HI = src.CAL_T_ACT_HI;
}

// Offset and gain of X, Y and Z: cmd 8 sub 7 with d0 = FirstD0, +2, +4.
void TSetupCommThread_QirTa::ReadAccPairs(uint8_t FirstD0, std::array<float*, 6> Values)
{
    for (int i = 0; i < 3; ++i) {
        Command8(8, 7, uint8_t(FirstD0 + 2 * i));
        *Values[size_t(2 * i)] = RxFloat(1);
        *Values[size_t(2 * i + 1)] = RxFloat(4);
    }
}

void TSetupCommThread_QirTa::ReadAll(bool WithLayout)
{
    if (WithLayout) {
        ReadSerialNo();
        ReadChannelEnables();
        ReadInternalConfig();
    }
    // Must come before the reads below: they look at the image's enabled channels and INT_CFG to
    // decide what to ask for, and convert limits with its scaling.
    CopyLayout(Device(), Image());
    ReadStatus();
    ReadValues(false, false);
    ReadRecordSetup();
    ReadLimits();
}

void TSetupCommThread_QirTa::ReadStatus()
{
    TQirTa& img = Image();
    Command8(2, 0);
    // The extended state is two bytes, high byte first: 1 and 2 give 258. Other loggers deliver
    // just the low byte.
    img.STATE = img.IsExtendedState() ? uint16_t(RxByte(5) * 256 + RxByte(6)) : RxByte(6);
    if (img.INT_CFG.Contains(cINT_SDCARD)) {
        Command8(2, 4);
        img.SDCARD = RxByte(1);
    }
    // The time is passed as a function, so it is taken when it is called for and not beforehand.
    ReadRecordState(img, [] { return NowDateTime(); });

    if (SettingInternalMode()) {
        Command8(8, 0);
        img.CH_MASK = RxWord(3);
        img.CH_MASK2 = RxWord(5);
    }
    if (img.CH_EN[2]) {
        ReadAccPairs(14, {&img.X2G_OFS_INT, &img.X2G_GAIN_INT, &img.Y2G_OFS_INT, &img.Y2G_GAIN_INT,
                          &img.Z2G_OFS_INT, &img.Z2G_GAIN_INT});
    }
    // The 24-byte name and calibration block.
    std::string block;
    // Four replies of six bytes make up the block: name in 0 to 11, date in 12 to 14, calibration
    // flags in 15, info text in 16 to 23. WriteConfig builds the same order.
    for (uint8_t k = 0; k < 4; ++k) {
        Command8(3, 5, k);
        for (uint16_t i = 1; i <= 6; ++i) block += static_cast<char>(RxByte(i));
    }
    img.NAME = Trim(Cp1252ToUtf8(block.substr(0, 12)));
    img.CAL_DATE = qirclock::CalDateFromBytes(uint8_t(block[12]), uint8_t(block[13]), uint8_t(block[14]));
    img.CAL_INFO = Trim(Cp1252ToUtf8(block.substr(16, 8)));

    Command8(8, 14);
    img.AIN_PRETIME = RxWord(2);
    Command8(3, 6);
    img.ACCU = RxWord(3);
}

void TSetupCommThread_QirTa::ReadValues(bool NoWait, bool WithCtrl)
{
    TQirTa& img = Image();
    // Triggers a measurement. Without NoWait the logger gets a second to finish it before the
    // values are fetched.
    Command8(6, 3, 0, 0xFF);
    if (!NoWait) Pause(1000);
    if (WithCtrl) {
        Command8(2, 1);
        img.REC_CTRL = RxByte(1);
    }
    // Six replies of three values cover channels 0 to 17; the last request asks for 15, 16 and 17.
    for (int i = 0; i < 6; ++i) {
        Command8(2, 2, uint8_t(3 * i), uint8_t(3 * i + 1), uint8_t(3 * i + 2));
        img.CH[3 * i] = RxSmallint(1);
        img.CH[3 * i + 1] = RxSmallint(3);
        img.CH[3 * i + 2] = RxSmallint(5);
    }
}

void TSetupCommThread_QirTa::ReadRecordSetup()
{
    TQirTa& img = Image();
    Command8(3, 0);
    img.REC_STD_MASK = RxWord(3);
    img.REC_STD_RATE = RxWord(5);
    Command8(3, 1);
    img.REC_FAST = FastModeFromDevice(RxByte(2));
    // The two limit numbers are taken over only when the device's mode byte is 1; otherwise the
    // image keeps the ones it had.
    if (RxByte(2) == 1) {
        img.LIMIT_ON = RxByte(5);
        img.LIMIT_OFF = RxByte(6);
    }
    img.REC_FAST_MASK = RxByte(3);
    img.REC_FAST_RATE = RxByte(4);
    Command8(3, 3);
    img.OPTIONS = TSET_OPTIONS::FromBits(RxByte(2) & 7);
    Command8(3, 2);
    img.REC_STARTMODE = RxByte(2);
    img.REC_STOPMODE = RxByte(3);
    img.REC_OPT = RxByte(4);
    ReadProgrammedTimes(img, NowDateTime());
}

void TSetupCommThread_QirTa::ReadLimits()
{
    TQirTa& img = Image();
    Command8(8, 9);
    // A channel marked in either word has its limit read. Channels in neither were reset to zero
    // above, so nothing of an earlier logger remains.
    const uint32_t mask = RxWord(3) | RxWord(5);
    for (int i = 0; i < cChannels; ++i) {
        TLimitRec& l = img.LIMITS[i];
        l.RL = l.AL = 0;
        l.VALUE1 = l.VALUE2 = 0;
        if (!(mask & (1u << i))) continue;
        Command8(8, 10, uint8_t(i));
        DecodeLimitCode(RxByte(1), l.AL, l.RL);
        l.VALUE1 = img.GetLimitValue(uint8_t(i), RxSmallint(3));
        l.VALUE2 = img.GetLimitValue(uint8_t(i), RxSmallint(5));
    }
}

void TSetupCommThread_QirTa::WriteRecordSetup()
{
    TQirTa& img = Image();
    TQirTa& dev = Device();
    CommandWord(4, 0, 0, img.REC_STD_MASK, img.REC_STD_RATE);
    Command8(4, 1, uint8_t(img.REC_FAST), img.REC_FAST_MASK, img.REC_FAST_RATE, img.LIMIT_ON, img.LIMIT_OFF);
    Command8(4, 3, 0, 0, uint8_t(img.OPTIONS.Bits() & 7));
    // The start and stop conditions go out with the other settings, while StartRecording comes at
    // the very end, once the limits are in place.
    WriteStartStop(img, NowDateTime());
    Command8(9, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF); // all limits off
    for (int i = 0; i < cChannels; ++i) {
        TLimitRec& l = img.LIMITS[i];
        if (!img.CH_EN[i] || (l.RL == 0 && l.AL == 0)) continue;
        // A fast analog channel takes its second limit as its first.
        if (img.REC_FAST == cFAST_ADC && i >= 9 && i <= 12) l.VALUE1 = l.VALUE2;
        // Converted with the device object, because the raw number must suit the logger that will
        // compare it. With another logger of the same layout, the scaling may differ from the one
        // the image was read with.
        const uint16_t r1 = uint16_t(dev.GetInvLimitValue(uint8_t(i), l.VALUE1));
        const uint16_t r2 = uint16_t(dev.GetInvLimitValue(uint8_t(i), l.VALUE2));
        Command8(9, 10, uint8_t(i), EncodeLimitCode(l.AL, l.RL), 0, Lo(r1), Hi(r1));
        Command8(9, 11, uint8_t(i), 0, 0, Lo(r2), Hi(r2));
    }
    StartRecording();
}

void TSetupCommThread_QirTa::WriteConfig()
{
    TQirTa& img = Image();
    // Sent ahead of the configuration writes, with 5/8 after the last of them. New writes belong
    // between the two.
    Command8(5, 6);
    for (int n = 1; n <= 4; ++n) {
        const uint8_t c = uint8_t(8 + n);
        if (!img.CH_EN[c]) continue;
        auto a = img.AnalogInput(n);
        CommandText4(9, 1, c, a.Name);
        Command8(9, 2, c, a.Fmt);
        CommandText4(9, 3, c, a.Unit);
        CommandFloat(9, 4, c, a.Ofs);
        CommandFloat(9, 5, c, a.Gain);
    }
    if (img.CH_EN[2]) {
        const float usr[6] = {img.X2G_OFS_USR, img.X2G_GAIN_USR, img.Y2G_OFS_USR,
                              img.Y2G_GAIN_USR, img.Z2G_OFS_USR, img.Z2G_GAIN_USR};
        // Writes address each number singly, 2 to 7, while ReadAccPairs fetches two per request.
        // The gain of Y is written as 5 and read as the second value of 4.
        for (int i = 0; i < 6; ++i) CommandFloat(9, 7, uint8_t(2 + i), usr[i]);
    }
    // The 24-byte name and calibration block in six parts of four bytes.
    std::string block = DeviceText(img.NAME, 13, 12);
    // The name fills bytes 0 to 11, so the date starts at 12, where ReadStatus looks for it. The
    // flag byte and the info text follow directly, and a change in any length would shift them.
    for (uint8_t b : qirclock::CalDateBytes(img.CAL_DATE)) block += char(b);
    block += char((img.CAL_RH ? 1 : 0) + (img.CAL_T ? 2 : img.CAL_T_RH ? 4 : 0));
    block += DeviceText(img.CAL_INFO, 9, 8);
    for (int k = 0; k < 6; ++k)
        Command8(4, 5, uint8_t(k), uint8_t(block[4 * k]), uint8_t(block[4 * k + 1]), uint8_t(block[4 * k + 2]),
                 uint8_t(block[4 * k + 3]));
    // Negative values travel as two's complement: -5.25 becomes -525 and is sent as 0xFDF3, which
    // RxSmallint reads back as signed.
    auto points = [&](uint8_t ch, float setLo, float actLo, float setHi, float actHi) {
        CommandWord(9, 12, ch, uint16_t(Round100(setLo)), uint16_t(Round100(actLo)));
        CommandWord(9, 13, ch, uint16_t(Round100(setHi)), uint16_t(Round100(actHi)));
    };
    if (img.CAL_RH) points(5, img.CAL_RH_SET_LO, img.CAL_RH_ACT_LO, img.CAL_RH_SET_HI, img.CAL_RH_ACT_HI);
    if (img.CAL_T || img.CAL_T_RH) points(7, img.CAL_T_SET_LO, img.CAL_T_ACT_LO, img.CAL_T_SET_HI, img.CAL_T_ACT_HI);
    Command8(9, 14, Lo(img.AIN_PRETIME), Hi(img.AIN_PRETIME));
    Command8(5, 8);
    if (img.IsSDCard()) {
        Pause(1000);
        Restart();
    }
}

void TSetupCommThread_QirTa::WriteFactoryData()
{
    TQirTa& img = Image();
    Command8(5, 7, 0, device::cGuardG1, device::cGuardG2);
    CommandWord(5, 11, 0, img.ID_TYPE);
    Command8(5, 10, img.VALIDATE, uint8_t(img.SN_NEW), uint8_t(img.SN_NEW >> 8), uint8_t(img.SN_NEW >> 16),
             uint8_t(img.SN_NEW >> 24));
    // The image follows the new number, or the next job would take the same logger for another one
    // and stop with EQir 42.
    img.SN = img.SN_NEW;
    CommandWord(9, 0, 0, img.CH_MASK, img.CH_MASK2);
    Command8(9, 6, 0, IntCfgToDevice(img.INT_CFG));
    const float fac[6] = {img.X2G_OFS_INT, img.X2G_GAIN_INT, img.Y2G_OFS_INT,
                          img.Y2G_GAIN_INT, img.Z2G_OFS_INT, img.Z2G_GAIN_INT};
    // The factory values are numbered 14 to 19, twelve above the user values that WriteConfig
    // sends, and in the same order.
    for (int i = 0; i < 6; ++i) CommandFloat(9, 7, uint8_t(14 + i), fac[i]);
    CommandWord(4, 6, 0, img.ACCU);
    Command8(5, 9, 0, device::cGuardG1, device::cGuardG2);
    Pause(1000);
    Restart();
}

void TSetupCommThread_QirTa::AccCalibrationStep()
{
    TQirTa& img = Image();
    // Triggers with mask 2 only and waits a second, so the three values read next are from this
    // measurement. The raw values are left in the image and nothing is computed from them here.
    Command8(6, 3, 0, 2);
    Pause(1000);
    Command8(2, 2, 2, 3, 4);
    img.CH[2] = RxSmallint(1);
    img.CH[3] = RxSmallint(3);
    img.CH[4] = RxSmallint(5);
}

void TSetupCommThread_QirTa::MeasureAnalogInputs()
{
    TQirTa& img = Image();
    Command8(6, 3, 0, 0x20);
    Pause(1000);
    Command8(2, 2, 9, 10);
    img.CH[9] = RxSmallint(1);
    img.CH[10] = RxSmallint(3);
    // Channel 11 stands for the pair 11 and 12. If it is off, both keep their previous values.
    if (img.CH_EN[11]) {
        Command8(2, 2, 11, 12);
        img.CH[11] = RxSmallint(1);
        img.CH[12] = RxSmallint(3);
    }
}
