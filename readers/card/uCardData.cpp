/*
 * Decodes the raw units of a card file into recordings and device settings. DecodeCardCluster
 * checks the marks of one unit and takes identity, time and page number from it; IsNextCardCluster
 * then decides whether that unit continues a known recording or not. The two ReadCardSettings
 * functions fill a model from the settings bytes of a unit, using the identity decoded before.
 * They set the enabled channels first, because the helpers for inputs and calibration look at
 * CH_EN to decide what to read. Words and longs are stored low byte first, the page number high
 * byte first.
 */
#include "readers/card/uCardData.h"

#include "device/uConvert1V0.h"
#include "device/uQirClock.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uCodePage.h"
#include "readers/uPage.h"

namespace card {

namespace {

// Read low byte first: a unit begins with the bytes 01 E0 and has 03 E0 at 1534 and 1535.
constexpr uint16_t cStartMark = 0xE001;
constexpr uint8_t cPageMark = 0x82;
constexpr uint16_t cEndMark = 0xE003;

uint32_t UnitLong(const TCardCluster& b, int o)
{
    // Each byte is widened before its shift; a plain int would run into the sign bit when the top
    // byte is moved by 24.
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
}

// For values that may be negative: the bytes 9C FF give 0xFF9C, which is -100, or -1.00 after
// division by 100.
int16_t UnitSmallint(const TCardCluster& b, int o) { return static_cast<int16_t>(UnitWord(b, o)); }

// The enabled channels: a channel needs its bit in both masks.
uint16_t ChannelMask(const TCardCluster& b) { return UnitWord(b, 78) & UnitWord(b, 80); }

// Needs CH_EN to be set already. The table holds references, so writing to an entry changes the
// model; an input that is switched off keeps its former values.
template <class TModel>
void ReadAnalogInputs(TModel& m, const TCardCluster& b)
{
    struct TInput {
        std::string& name;
        std::string& unit;
        float& ofs;
        float& gain;
    };
    const TInput in[4] = {{m.A1_NAME_USR, m.A1_UNIT_USR, m.A1_OFS_USR, m.A1_GAIN_USR},
                          {m.A2_NAME_USR, m.A2_UNIT_USR, m.A2_OFS_USR, m.A2_GAIN_USR},
                          {m.A3_NAME_USR, m.A3_UNIT_USR, m.A3_OFS_USR, m.A3_GAIN_USR},
                          {m.A4_NAME_USR, m.A4_UNIT_USR, m.A4_OFS_USR, m.A4_GAIN_USR}};
    for (int k = 0; k < 4; ++k) {
        if (!m.CH_EN[9 + k]) continue;
        // Each input has 15 bytes, the last of them not read. For k = 2 the block starts at 114:
        // name at 114, unit at 118, offset at 122 and gain at 125.
        const int o = 84 + 15 * k;
        in[k].name = UnitText(b, o, 4);
        in[k].unit = UnitText(b, o + 4, 4);
        in[k].ofs = UnitFloat3(b, o + 8);
        in[k].gain = UnitFloat3(b, o + 11);
    }
}

template <class TModel>
void ReadAcc2G(TModel& m, const TCardCluster& b)
{
    float* f[6] = {&m.X2G_OFS_USR, &m.X2G_GAIN_USR, &m.Y2G_OFS_USR, &m.Y2G_GAIN_USR, &m.Z2G_OFS_USR, &m.Z2G_GAIN_USR};
    // Offset and gain alternate for X, Y and Z, three bytes each, filling 144 to 161.
    for (int i = 0; i < 6; ++i) *f[i] = UnitFloat3(b, 144 + 3 * i);
}

template <class TModel>
void ReadCalSwitches(TModel& m, const TCardCluster& b)
{
    const uint8_t s = b[171];
    m.CAL_RH = (s & 1) && m.CH_EN[5];
    m.CAL_T = (s & 2) && m.CH_EN[7];
    // Depends on CAL_T from the line above, which already includes its channel. With s = 6,
    // channel 7 off and channel 6 on, CAL_T is false and CAL_T_RH true; with channel 7 on it is
    // the other way round.
    m.CAL_T_RH = !m.CAL_T && (s & 4) && m.CH_EN[6];
}

template <class TModel>
void ReadRhPoints(TModel& m, const TCardCluster& b)
{
    if (!m.CH_EN[5]) return;
    m.CAL_RH_SET_LO = UnitSmallint(b, 174) / 100.0f;
    m.CAL_RH_ACT_LO = UnitSmallint(b, 176) / 100.0f;
    m.CAL_RH_SET_HI = UnitSmallint(b, 178) / 100.0f;
    m.CAL_RH_ACT_HI = UnitSmallint(b, 180) / 100.0f;
}

// Divisor is the scale of the stored integers: 2150 becomes 21.5 with 100 and stays 2150 with 1.
template <class TModel>
void ReadTPoints(TModel& m, const TCardCluster& b, float Divisor)
{
    m.CAL_T_SET_LO = UnitSmallint(b, 182) / Divisor;
    m.CAL_T_ACT_LO = UnitSmallint(b, 184) / Divisor;
    m.CAL_T_SET_HI = UnitSmallint(b, 186) / Divisor;
    m.CAL_T_ACT_HI = UnitSmallint(b, 188) / Divisor;
}

template <class TModel>
void ReadNameBlock(TModel& m, const TCardCluster& b)
{
    m.NAME = UnitText(b, 162, 12);
    m.CAL_DATE = qirclock::CalDateFromBytes(b[168], b[169], b[170]);
    m.CAL_INFO = UnitText(b, 172, 8);
}

void ReadIdentity(TQir& m, const TCardClusterInfo& Info)
{
    m.ID_CLASS = Info.QIR_CLASS;
    m.ID_VER = Info.QIR_VER;
    m.ID_VER_PC = Info.QIR_VER_PC;
    m.SN = Info.QIR_SN;
}

} // namespace

// One name for the whole process, returned by reference so that callers assign to it. Assign it
// before starting a thread that reads the card, as nothing here guards it against simultaneous
// use.
std::string& CardFileName()
{
    static std::string name;
    return name;
}

uint16_t UnitWord(const TCardCluster& b, int o) { return static_cast<uint16_t>(b[o] | b[o + 1] << 8); }

float UnitFloat3(const TCardCluster& b, int o) { return BytesToSingle(b[o + 2], b[o + 1], b[o]); }

// Cuts blanks and control bytes, zero padding included, from both ends but not from the middle; a
// field of nothing else gives an empty text. The result is UTF-8 and can be longer than Len bytes.
std::string UnitText(const TCardCluster& b, int o, int Len)
{
    int first = o, last = o + Len;
    while (first < last && b[first] <= ' ') ++first;
    while (last > first && b[last - 1] <= ' ') --last;
    return Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(b.data()) + first, size_t(last - first)));
}

// Code is set ahead of each check, so a return of false leaves the number of the check that
// failed. When a mark is wrong, only Code has changed; with -6 the other fields are already
// filled.
bool DecodeCardCluster(const TCardCluster& b, TCardClusterInfo& Info)
{
    Info.Code = -1;
    if (UnitWord(b, 0) != cStartMark) return false;
    Info.Code = -3;
    if (b[474] != cPageMark) return false;
    Info.Code = -4;
    if (UnitWord(b, 1534) != cEndMark) return false;
    Info.QIR_CLASS = UnitWord(b, 68);
    Info.QIR_VER = UnitWord(b, 70);
    Info.QIR_VER_PC = UnitWord(b, 72);
    Info.QIR_SN = UnitLong(b, 74);
    // The decoder is chosen by the PC-interface version, as for the data read.
    std::unique_ptr<TPage> page = GetPageClass(Info.QIR_CLASS, Info.QIR_VER_PC)();
    // The upper 13 bits of two bytes, high byte first: 03 20 is 800, and without the lower three
    // bits page 100.
    const uint16_t no = static_cast<uint16_t>((b[475] << 8 | b[476]) >> 3);
    page->New(no, b.data() + cPageOffset, page->GetHeaderSize());
    Info.bStart = page->IsStartPage();
    Info.Time = page->GetTime(true);
    Info.StartPage = page->GetStartPageNo();
    Info.Page = no;
    Info.Code = -6;
    if (Info.Time == 0) return false;
    Info.Code = 0;
    return true;
}

// Works like the decoder: Code keeps the number of the first condition not met, from 1 for no
// recording to 9 for a page gap, and is 0 when the unit belongs to Rec. Rec itself is not moved
// on.
bool IsNextCardCluster(const TCardRecord* Rec, TCardClusterInfo& Info, bool bNoGapAllowance)
{
    Info.Code = 1;
    if (!Rec) return false;
    const TCardClusterInfo& r = Rec->Info;
    Info.Code = 2;
    if (Info.QIR_CLASS != r.QIR_CLASS) return false;
    Info.Code = 3;
    if (Info.QIR_VER != r.QIR_VER) return false;
    Info.Code = 4;
    if (Info.QIR_VER_PC != r.QIR_VER_PC) return false;
    Info.Code = 5;
    if (Info.QIR_SN != r.QIR_SN) return false;
    Info.Code = 6;
    if (Info.bStart) return false;
    Info.Code = 7;
    if (Info.StartPage != r.StartPage) return false;
    Info.Code = 8;
    // An equal time is accepted. Testing this first also keeps the time difference below from
    // being negative.
    if (Info.Time < Rec->LastTime) return false;
    Info.Code = 9;
    // After the last page the count returns to 0. Another page, say 7 after 5, still counts as a
    // continuation if the time step is at most cMaxPageGapTicks and the caller has not ruled gaps
    // out.
    if (Info.Page != (Rec->LastPage + 1) % cPageCount &&
        (bNoGapAllowance || Info.Time - Rec->LastTime > cMaxPageGapTicks))
        return false;
    Info.Code = 0;
    return true;
}

// Returns false and changes nothing if Model is null or of another type. Info must come from a
// decoded unit, since the identity is taken from it.
bool ReadCardSettingsQirPe(const TCardClusterInfo& Info, const TCardCluster& b, TQir* Model)
{
    auto* p = dynamic_cast<TQirPe*>(Model);
    if (!p) return false;
    TQirPe& m = *p;
    ReadIdentity(m, Info);
    const uint16_t mask = ChannelMask(b);
    for (int i = 0; i < qirpe::cChannels; ++i) m.CH_EN[i] = i != 13 && (mask >> i & 1);
    const uint16_t cfg = UnitWord(b, 82);
    m.INT_CFG.Clear();
    // Bit i of the word stands for the option with the enum value i, so the order of TINT_CFG is
    // part of the file format.
    for (int i = 0; i <= int(qirpe::cINT_LIGHT_SFH); ++i)
        if (cfg >> i & 1) m.INT_CFG.Include(static_cast<qirpe::TINT_CFG>(i));
    ReadAnalogInputs(m, b);
    if (m.CH_EN[2]) {
        ReadAcc2G(m, b);
        float* f[6] = {&m.X10G_OFS_USR, &m.X10G_GAIN_USR, &m.Y10G_OFS_USR,
                       &m.Y10G_GAIN_USR, &m.Z10G_OFS_USR, &m.Z10G_GAIN_USR};
        for (int i = 0; i < 6; ++i) *f[i] = UnitFloat3(b, 192 + 3 * i);
        m.SMB_CFG.Clear();
        if (b[190] & 1) m.SMB_CFG.Include(qirpe::cSMB_HIGH_G);
        // The second bit has two meanings, chosen by the acceleration sensor: cSMB_PEAK for the
        // SMB380 and ADXL345, cSMB_FAST for the others.
        if (b[190] & 2) {
            const qirpe::TACC_MODE acc = m.IsAcc();
            m.SMB_CFG.Include(acc == qirpe::cACC_SMB380 || acc == qirpe::cACC_ADXL345 ? qirpe::cSMB_PEAK
                                                                                     : qirpe::cSMB_FAST);
        }
    }
    // Cleared first because a model that is not extended skips the switches and would otherwise
    // keep those of an earlier read.
    m.CAL_RH = m.CAL_T = m.CAL_T_RH = false;
    const bool extended = m.IsExtended();
    if (extended) ReadCalSwitches(m, b);
    ReadRhPoints(m, b);
    if (extended) {
        // Channels 7 and 6 share the same calibration bytes, and channel 7 has precedence. In the
        // light and thermo modes the points are whole numbers, so 250 stays 250 instead of
        // becoming 2.5.
        if (m.CH_EN[7]) {
            const qirpe::TT_MODE t = m.GetTMode();
            const bool raw = t == qirpe::cT_LIGHT || t == qirpe::cT_THERMO1 || t == qirpe::cT_THERMO4;
            ReadTPoints(m, b, raw ? 1.0f : 100.0f);
        } else if (m.CH_EN[6]) {
            ReadTPoints(m, b, 100.0f);
        }
        m.CheckCalMode();
        ReadNameBlock(m, b);
    }
    return true;
}

bool ReadCardSettingsQirTa(const TCardClusterInfo& Info, const TCardCluster& b, TQir* Model)
{
    auto* p = dynamic_cast<TQirTa*>(Model);
    if (!p) return false;
    TQirTa& m = *p;
    ReadIdentity(m, Info);
    const uint16_t mask = ChannelMask(b);
    for (int i = 0; i < 8; ++i) m.CH_EN[i] = mask >> i & 1;
    // Bits 8 and 14 of the mask belong to channels 16 and 17: a mask of 0x4181 enables 0, 7, 16
    // and 17.
    m.CH_EN[16] = mask >> 8 & 1;
    for (int i = 9; i <= 12; ++i) m.CH_EN[i] = mask >> i & 1;
    m.CH_EN[13] = false;
    m.CH_EN[17] = mask >> 14 & 1;
    const uint8_t cfg = b[82];
    m.INT_CFG.Clear();
    // Here the options sit at chosen bits and are named one by one, unlike the direct bit-to-enum
    // loop for the QirPe.
    m.INT_CFG.Set(qirta::cINT_MS_14BAR, cfg & 1);
    m.INT_CFG.Set(qirta::cINT_MS_TC, cfg & 2);
    m.INT_CFG.Set(qirta::cINT_MS_NEG, cfg & 4);
    m.INT_CFG.Set(qirta::cINT_LIGHT, cfg & 0x40);
    ReadAnalogInputs(m, b);
    if (m.CH_EN[2]) ReadAcc2G(m, b);
    m.CAL_RH = m.CAL_T = m.CAL_T_RH = false;
    ReadCalSwitches(m, b);
    ReadRhPoints(m, b);
    if (m.CH_EN[7]) ReadTPoints(m, b, 100.0f);
    m.CheckCalMode();
    ReadNameBlock(m, b);
    return true;
}

} // namespace card
