/*
 * Turns a set-up record into the texts and layouts a window shows, and turns collected entries
 * back into a record. The functions keep no state between calls and touch no widget; where the
 * logger types differ, they branch on ZebType. CHCFG links both directions: GetSetupData writes
 * the channel bits that ChannelTexts and RemainingTimeText read back. ZebType and ID_VER_PC have
 * to be filled in before GetSetupData runs, and CheckSetup judges the record GetSetupData has
 * completed.
 */
#include "modular/zeb/uZebSetupView.h"

#include <bit>

#include "foundation/uFormat.h"
#include "foundation/uDateTime.h"
#include "modular/zeb/uZebSensors.h"
#include "modular/zeb/uZebSetupTexts.h"

namespace zeb {

namespace {

// The literal is split because a hex escape takes in the hex digits that follow it: joined, the C
// would become part of the escape. The two bytes are the degree sign in UTF-8.
const char* const cDegC = "\xC2\xB0" "C";

std::string Str(long long v) { return std::to_string(v); }

std::string ReplaceCommas(std::string s)
{
    for (char& c : s)
        if (c == ',') c = ' ';
    return s;
}

bool Bit(uint8_t v, int n) { return (v >> n) & 1; }

} // namespace

int TypeOfListIndex(int Index)
{
    switch (Index) {
    case 0: return ztCombined;
    case 1: return ztHumidity;
    case 2: return ztAccPressure;
    default: return -1;
    }
}

int ListIndexOfType(int Type)
{
    for (int i = 0; i < 3; ++i)
        if (TypeOfListIndex(i) == Type) return i;
    return -1;
}

static const std::string& TypeEntry(int Type)
{
    static const std::string none;
    switch (Type) {
    case ztCombined: return rsZebType2;
    case ztHumidity: return rsZebType0;
    case ztAccPressure: return rsZebType1;
    default: return none;
    }
}

std::string TypeListText(int Index) { return ReplaceCommas(TypeEntry(TypeOfListIndex(Index))); }

std::string TypeLabelText(int Type)
{
    const std::string& s = TypeEntry(Type);
    return s.substr(0, s.find(','));
}

// Names left out of the braces are empty strings, so ztAccPressure fills rows 0 to 3 and leaves
// the other five hidden. The order has to match the row numbers ChannelTexts writes to.
std::array<std::string, 9> InfoRowNames(int Type)
{
    switch (Type) {
    case ztHumidity: return {"RH", "T (RH)", "T"};
    case ztAccPressure: return {"Z", "P", "T", "Marker"};
    case ztCombined: return {"T", "RH", "T(RH)", "ACC X", "ACC Y", "ACC Z", "p", "T(p)", "Marker"};
    default: return {};
    }
}

std::array<std::string, 6> RecordBoxNames(int Type)
{
    switch (Type) {
    case ztHumidity: return {"RH", "T (RH)", "T"};
    case ztAccPressure: return {"Z", "P", "T", "Marker"};
    case ztCombined: return {"T", "RH, T", "ACC", "p, T", "Marker"};
    default: return {};
    }
}

std::vector<TRateEntry> MeasRateEntries()
{
    // "jede " and "alle " end in their blank
    std::vector<TRateEntry> r{{rsZebEvery.Text() + "1s", 1}};
    for (int s : {2, 5, 10, 20, 30, 60, 240}) r.push_back({rsZebAll.Text() + Str(s) + "s", s});
    return r;
}

std::vector<TRateEntry> RecRateEntries(int Type)
{
    // The value is a factor on the measuring rate, not a time: 10 with a rate of 5 s means one
    // record in 50 s, as RemainingTimeText multiplies the two.
    std::vector<TRateEntry> r{{rsZebEveryMeasurement, 1}};
    if (Type == ztAccPressure) {
        r.push_back({rsZebEvery10th, 10});
        r.push_back({rsZebEvery60th, 60});
    }
    return r;
}

std::string ZebDateText(double DateTime) { return FormatDateTime("yyyy\"-\"mm\"-\"dd", DateTime); }

std::string StateCaption(const TSetupData& d) { return d.State == 1 ? rsZebStateWaiting : rsZebStateRecord; }

std::string StateText(const TSetupData& d)
{
    if (d.State == 1) return d.ValidAlarmTime ? ZebDateText(d.AlarmTime) + FormatDateTime(" hh:nn", d.AlarmTime) : "?";
    return d.State == 2 ? rsZebRecordActive : rsZebInactive;
}

// The high byte of ID_VER goes before the dot, the low byte after it: 284 is 1 * 256 + 28 and
// gives V1.28.
std::string VersionText(const TSetupData& d)
{
    return "C" + Str(d.ID_CLASS) + " V" + Str(d.ID_VER / 256) + "." + Str(d.ID_VER % 256);
}

std::string RemainingTimeText(const TSetupData& d, int Pages)
{
    if (d.State != 1 && d.State != 2) return {};
    long long perPage = 0;
    if (d.ZebType == ztAccPressure) {
        const int n = std::popcount(unsigned(d.CHCFG & 0x1F));
        if (n > 0) perPage = 122 / n;
    } else if (d.ZebType == ztCombined) {
        // A bit weighs as much as the number of channels it carries in OnlineChannels; bit 2
        // stands for the three ACC axes. All five bits give 9, and 522 / 9 = 58 records per page.
        const int w = Bit(d.CHCFG, 0) * 1 + Bit(d.CHCFG, 1) * 2 + Bit(d.CHCFG, 2) * 3 + Bit(d.CHCFG, 3) * 2 +
                      Bit(d.CHCFG, 4) * 1;
        if (w > 0) perPage = 522 / w;
    }
    // No channel recorded: no count of records per page.
    if (perPage == 0) return {};
    // The cast makes the whole product 64 bits wide. With a rate of 10 s, RECRATE 1, 8192 pages
    // and 58 records per page, s is 4751360, shown as 54 days and 23 hours; the rest of the hour
    // is dropped.
    const long long s = (long long)d.MEASRATE * d.RECRATE * Pages * perPage;
    return " (" + Str(s / 86400) + rsZebDays.Text() + Str((s / 3600) % 24) + "h)";
}

std::string FreeCapacityText(const TSetupData& d)
{
    const uint8_t rc = d.RECORD_CTRL;
    if (Bit(rc, 3)) return rsZebMemoryError;
    if (d.ZebType == ztCombined) {
        if (!Bit(rc, 0) || Bit(rc, 5)) return "100%" + RemainingTimeText(d, 8192);
        if (Bit(rc, 1)) return "0%";
        // The pages form a ring of 8192, and free is the way from RECORD_PAGE forward to
        // RECORD_START. Page 8000 and start 100 give 100 - 8000 + 8192 = 292 pages, or 3%; equal
        // values count as the whole ring.
        const int f = d.RECORD_PAGE < d.RECORD_START ? d.RECORD_START - d.RECORD_PAGE
                                                     : d.RECORD_START - d.RECORD_PAGE + 8192;
        if (f == 0) return "0%";
        return Str(f * 100 / 8192) + "%" + RemainingTimeText(d, f);
    }
    std::string s;
    // For these types bit 1 means 100%, while for ztCombined it means 0%. Otherwise page 0 shows
    // 99% and page 2048 shows 49%.
    if (Bit(rc, 1)) s = "100%";
    else if (d.RECORD_PAGE == 4094) s = "0%";
    else s = Str(99 - (d.RECORD_PAGE * 100 / 4096)) + "%";
    if (d.ZebType == ztAccPressure) s += RemainingTimeText(d, Bit(rc, 1) ? 4096 : 4095 - int(d.RECORD_PAGE));
    return s;
}

std::string DiffTimeText(const TSetupData& d) { return d.ValidDiffTime ? Str(d.DiffTime) + "s" : "?"; }

std::string YesNo(bool b) { return b ? rsZebYes : rsZebNo; }

std::string MeasRateText(const TSetupData& d)
{
    if (d.MEASRATE == 1) return rsZebEvery.Text() + "1s";
    return (d.ZebType == ztHumidity ? rsZebAll.Text() : rsZebEvery.Text()) + Str(d.MEASRATE) + "s";
}

std::string RecRateText(const TSetupData& d)
{
    if (d.ZebType == ztCombined) {
        // From 284 on the interval is split up: 5400 reads 1h 30min 0s. GetSetupData and the
        // window's layout switch at the same number, so the three have to change together.
        if (d.ID_VER_PC >= 284)
            return Str(d.MEASRATE / 3600) + "h " + Str((d.MEASRATE / 60) % 60) + "min " + Str(d.MEASRATE % 60) + "s";
        return rsZebEvery.Text() + Str(d.MEASRATE) + "s";
    }
    if (d.ZebType == ztAccPressure && d.RECRATE != 1) return rsZebAll.Text() + Str(d.RECRATE) + rsZebNthMeasurement.Text();
    return rsZebEveryMeasurement;
}

std::string RecDurationText(const TSetupData& d) { return FormatFloat("0.00", d.RecTime / 60.0) + "h"; }

std::string BatteryText(const TSetupData& d) { return FormatValueText(2, "V", BatteryVoltage(d)); }

// Values are worked out for all nine channels, recorded or not; the caller tests Bit against
// CHCFG. The order is fixed: the online chart takes the index as line and colour, ChannelTexts
// takes it as the info row.
std::array<TOnlineChannel, 9> OnlineChannels(const TSetupData& d, bool bTest)
{
    const TShownValue t = Type2Temperature(d.CH1, d.ID_VER_PC, bTest);
    const TShownValue p = Type2Pressure(d.CH7, d.Intersema, d.ID_VER);
    return {{{"T", 0, t.Value, t.Decimals, cDegC},
             {"RH", 1, d.CH2 / 100.0, 2, "%rH"},
             {"T(RH)", 1, d.CH3 / 100.0, 2, cDegC},
             {"ACC X", 2, d.CH4 * 0.004, 3, "g"},
             {"ACC Y", 2, d.CH5 * 0.004, 3, "g"},
             {"ACC Z", 2, d.CH6 * 0.004, 3, "g"},
             {"p", 3, p.Value, p.Decimals, "mbar"},
             {"T(p)", 3, d.CH8 / 10.0, 1, cDegC},
             {"Marker", 4, double(d.CH9), 0, ""}}};
}

std::string OnlineTitle(const TOnlineChannel& c, bool bValid)
{
    if (!bValid) return std::string(c.Name) + "= ?";
    return std::string(c.Name) + FormatValueText(c.Decimals, "", c.Value) + " " + c.Unit;
}

std::array<std::string, 9> ChannelTexts(const TSetupData& d, bool bTest)
{
    std::array<std::string, 9> r;
    auto put = [&](int row, int bit, const std::string& text) { r[row] = Bit(d.CHCFG, bit) ? text : "?"; };
    switch (d.ZebType) {
    case ztHumidity:
        // ShtHumidity needs CH2 as well, so it is used only when bit 1 says CH2 is recorded; else
        // CH1 counts as hundredths.
        put(0, 0, FormatValueText(2, "%", Bit(d.CHCFG, 1) ? ShtHumidity(d.CH1, d.CH2) : d.CH1 / 100.0));
        put(1, 1, FormatValueText(2, cDegC, ShtTemperature(d.CH2)));
        put(2, 2, FormatValueText(2, cDegC, TempFromSixteenths(d.CH3)));
        break;
    case ztAccPressure: {
        static const char* const marks[] = {"", "L", "R", "L R"};
        put(0, 1, FormatValueText(0, "", d.CH2));
        put(1, 2, FormatValueText(1, "mbar", d.CH3 / 10.0));
        put(2, 3, FormatValueText(1, cDegC, d.CH4 / 10.0));
        put(3, 4, marks[d.CH5 & 3]);
        break;
    }
    case ztCombined: {
        const auto ch = OnlineChannels(d, bTest);
        for (int i = 0; i < 8; ++i) put(i, ch[i].Bit, FormatValueText(ch[i].Decimals, ch[i].Unit, ch[i].Value));
        put(8, 4, (d.CH9 & 1) ? "M" : "-");
        break;
    }
    default:
        break;
    }
    return r;
}

void GetSetupData(const TRecordEntries& e, TSetupData& d)
{
    auto b = [&](int i) { return e.CH[i] ? 1 : 0; };
    d.RECRATE = 1;
    d.AlarmTime = CombineDateTime(e.StartDate, e.StartTime);
    switch (d.ZebType) {
    case ztHumidity:
        d.CHCFG = uint8_t(b(0) | b(1) << 1 | b(2) << 2);
        d.CFG = e.Led ? 2 : 0;
        d.MEASRATE = uint16_t(e.MeasRate);
        break;
    case ztAccPressure:
        // The first box sets bits 0 and 1 at once, the others one bit each from bit 2 up: the
        // first and third box give 3 | 8 = 11. ChannelTexts tests bit 1 for the first row.
        d.CHCFG = uint8_t(b(0) * 3 | b(1) << 2 | b(2) << 3 | b(3) << 4 | b(4) << 5);
        d.CFG = e.Led ? 2 : 0;
        d.MEASRATE = uint16_t(e.MeasRate);
        d.RECRATE = uint16_t(e.RecRate);
        break;
    case ztCombined:
        d.CHCFG = uint8_t(b(0) | b(1) << 1 | b(2) << 2 | b(3) << 3 | b(4) << 4);
        d.CFG = e.Led ? 2 : 0;
        if (d.ID_VER_PC < 284)
            d.MEASRATE = uint16_t(e.IntervalValid && e.Interval >= 1 && e.Interval <= 255 ? e.Interval : 1);
        else
            d.MEASRATE = uint16_t(e.Hours * 3600 + e.Minutes * 60 + e.Seconds);
        d.MODE = e.StartAt ? 1 : 0;
        break;
    default:
        break;
    }
}

std::string CheckSetup(const TSetupData& d, double Now)
{
    if (d.CHCFG == 0) return rsZebNoSensor;
    // Types other than ztCombined start at AlarmTime in any case; ztCombined does so only with
    // MODE 1, so without it an old picker time does not matter. A start equal to Now passes.
    if ((d.ZebType != ztCombined || d.MODE == 1) && Now > d.AlarmTime) return rsZebStartPassed;
    // Reached when hours, minutes and seconds are all 0; below 284 GetSetupData stores at least 1.
    if (d.ZebType == ztCombined && d.MEASRATE == 0) return rsZebNoInterval;
    return {};
}

} // namespace zeb
