/*
 * Translates between the settings held in a logger image and the choices a user makes in the
 * wizard, and describes the same image as a tree of captions and values. Reading fills a plain
 * structure of list indexes and flags, the dialog changes it, and writing puts it back into the
 * image, after which the start and stop times can be checked. No state is kept between calls:
 * everything lives in the image or the structure passed in. The item lists and the code tables are
 * matched by position, so an entry must be added or moved in both.
 */
#include "setup/shock/uShockWizard.h"

#include <algorithm>
#include <cmath>

#include "device/uQirID.h"
#include "foundation/uFormat.h"
#include "setup/shock/uShockTexts.h"

namespace shock {

using namespace qirta;

namespace {

// Seconds in the same order as ChannelsRateItems(): index 3 is 900 and stands beside "00:15
// hh:mm". The largest, 43200, still fits the 16 bits of REC_STD_RATE.
constexpr int cChannelsRates[9] = {60, 300, 600, 900, 1800, 3600, 7200, 21600, 43200};
constexpr uint8_t cFastRates[5] = {5, 4, 3, 2, 1}; // "100 Hz" .. "1600 Hz"
// Times are counted in days, so a minute is 1/1440.
constexpr double cOneMinute = 1.0 / (24 * 60);
constexpr double cMaxSpanDays = 28;
constexpr uint8_t cLimitOutside = 4; // "<L1 or >L2"

// Joins the names of those listed channels that are present and whose bit is set in Mask; the
// default mask lets all sixteen bits through. With channels 5 and 6 asked for and 6 absent, the
// result is the name of 5 without a comma. If none qualifies the string is empty.
std::string Join(TQirTa& Qir, std::initializer_list<int> Channels, uint16_t Mask = 0xFFFF)
{
    std::string s;
    for (int ch : Channels) {
        if (!Qir.CH_EN[ch] || !(Mask & (1u << ch))) continue;
        if (!s.empty()) s += ", ";
        s += Qir.GetChName(static_cast<uint8_t>(ch));
    }
    return s;
}

bool HasLight(const TQirTa& Qir) { return Qir.INT_CFG.Contains(cINT_LIGHT); }

} // namespace

std::vector<std::string> LevelItems()
{
    std::vector<std::string> items{"1.5 g"};
    // Runs from "3 g" at i = 1 to "15 g" at i = 13, so index + 2 is the level for the whole list,
    // with 1.5 g taking the place of level 2.
    for (int i = 1; i < 14; ++i) items.push_back(std::to_string(i + 2) + " g");
    return items;
}

std::vector<std::string> RateItems() { return {"100 Hz", "200 Hz", "400 Hz", "800 Hz", "1600 Hz"}; }

std::vector<std::string> ChannelsRateItems()
{
    return {"00:01 hh:mm", "00:05 hh:mm", "00:10 hh:mm", "00:15 hh:mm", "00:30 hh:mm",
            "01:00 hh:mm", "02:00 hh:mm", "06:00 hh:mm", "12:00 hh:mm"};
}

// The lowest threshold needs its own branch: 24 >> 4 would give 1, which lies below the first
// level and would make the list index negative.
int LevelCodeToLevel(int Code) { return Code >= 32 ? Code >> 4 : 2; }

int LevelToLevelCode(int Level)
{
    Level = std::clamp(Level, 2, 15);
    // The clamp keeps the result at 240 or less, so it fits the byte it is stored in. Level 3
    // gives 48 and reads back as 3. Codes between the steps do not survive a round trip: 40 reads
    // as level 2 and is written as 24.
    return Level == 2 ? 24 : Level * 16;
}

int GetChannelsRate(int Index) { return Index >= 0 && Index < 9 ? cChannelsRates[Index] : 60; }

int SetChannelsRate(int Seconds)
{
    // The search can start at 1 because a miss returns 0, which is also the index of 60 seconds.
    for (int i = 1; i < 9; ++i)
        if (cChannelsRates[i] == Seconds) return i;
    return 0;
}

bool RingMemoryOf(const TQirTa& Qir) { return (Qir.REC_OPT & cRecOptStopWhenFull) == 0; }

TWizardChoices QirToWizard(TQirTa& Qir)
{
    TWizardChoices w;
    // With bit 0 of STATE set the stored threshold is not used and index 2, "4 g", is proposed.
    // Otherwise a LIMIT_ON of 24 gives 2 - 2 = 0 and one of 240 gives 15 - 2 = 13, the last item.
    w.LevelIndex = (Qir.STATE & 1) ? 2 : LevelCodeToLevel(Qir.LIMIT_ON) - 2;
    // 1600 Hz is the starting value; the loop below looks just for the four slower codes. A logger
    // that is not in shock mode, or has a code outside the table, therefore stays at index 4.
    w.RateIndex = 4;
    if (Qir.REC_FAST == cFAST_SHOCK)
        for (int i = 0; i < 4; ++i)
            if (Qir.REC_FAST_RATE == cFastRates[i]) w.RateIndex = i;

    // One set bit is enough to tick a group, but a ticked group is written with all its bits. A
    // mask of 0x0001 ticks the 0x0003 item, and WizardToQir then stores 0x0003.
    auto add = [&](const std::string& text, uint16_t bits) {
        w.Channels.push_back({text, bits, (Qir.REC_STD_MASK & bits) != 0});
    };
    // The first channel of a pair decides whether the group is offered; its text names just the
    // members that are present.
    if (Qir.CH_EN[0]) add(Join(Qir, {0, 1}), 0x0003);
    if (Qir.CH_EN[5]) add(Join(Qir, {5, 6}), 0x0060);
    if (Qir.CH_EN[7]) add(Qir.GetChName(7), 0x0080);
    if (Qir.CH_EN[8]) add(Qir.GetChName(8), 0x0100);
    // With a light sensor channel 9 stands alone. Without one the present channels of 9 to 12
    // share one item: with 9 and 11 present the bits are 0x0200 + 0x0800 = 0x0A00.
    if (HasLight(Qir)) {
        if (Qir.CH_EN[9]) add(Qir.GetChName(9), 0x0200);
    } else {
        uint16_t bits = 0;
        for (int ch = 9; ch <= 12; ++ch)
            if (Qir.CH_EN[ch]) bits |= static_cast<uint16_t>(1u << ch);
        if (bits) add(Join(Qir, {9, 10, 11, 12}), bits);
    }
    w.ChannelsRateIndex = SetChannelsRate(Qir.REC_STD_RATE);

    // Both halves get the full time stamp; the date picker uses its whole part and the time picker
    // its fraction.
    w.StartDate = w.StartTime = Qir.REC_STARTTIME;
    w.StopDate = w.StopTime = Qir.REC_STOPTIME;
    // Modes other than 2 and 3, among them the control input start (4), have no choice in the
    // wizard and appear as an immediate start.
    w.StartChoice = Qir.REC_STARTMODE == 2 ? scAtTime : Qir.REC_STARTMODE == 3 ? scPushButton : scImmediately;
    w.StopAtTime = Qir.REC_STOPMODE == 2;
    w.Marker = Qir.OPTIONS.Contains(cOPT_MARKER);
    w.AckAlarm = Qir.OPTIONS.Contains(cOPT_ACKALARM);
    w.Led = Qir.OPTIONS.Contains(cOPT_RECLED);
    w.RingMemory = RingMemoryOf(Qir);
    return w;
}

void WizardToQir(const TWizardChoices& W, TQirTa& Qir)
{
    // Clears the flags of all limits first, so that a limit set earlier on another channel does
    // not stay active beside the three axes set below.
    for (TLimitRec& l : Qir.LIMITS) l.RL = l.AL = 0;
    Qir.LIMIT_ON = static_cast<uint8_t>(LevelToLevelCode(W.LevelIndex + 2));
    Qir.LIMIT_OFF = Qir.LIMIT_ON;
    Qir.REC_FAST_RATE = cFastRates[std::clamp(W.RateIndex, 0, 4)];
    Qir.REC_FAST = cFAST_SHOCK;
    Qir.REC_FAST_MASK = 7;
    for (int axis = 2; axis <= 4; ++axis) {
        TLimitRec& l = Qir.LIMITS[axis];
        l.RL = l.AL = cLimitOutside;
        // The code counts sixteenths of a g, and 0.0625 is 1/16: code 48 gives the band -3.0 to
        // +3.0, code 24 gives -1.5 to +1.5.
        l.VALUE2 = static_cast<float>(Qir.LIMIT_ON * 0.0625);
        l.VALUE1 = -l.VALUE2;
    }
    // Built from zero, so bits of channels that are not in the list or not ticked are dropped from
    // the image.
    uint16_t mask = 0;
    for (const TChannelItem& c : W.Channels)
        if (c.Checked) mask |= c.Bits;
    Qir.REC_STD_MASK = mask;
    Qir.REC_STD_RATE = static_cast<uint16_t>(GetChannelsRate(W.ChannelsRateIndex));

    // Both modes are reset before the choice is applied; otherwise a stop mode read from the
    // logger would survive a change to immediate start. The stored times are left alone unless a
    // timed start is chosen.
    Qir.REC_STARTMODE = 0;
    Qir.REC_STOPMODE = 0;
    // Takes the day from one value and the time of day from the other: 45000.75 and 12.5 give
    // 45000.5.
    auto dateAndTime = [](double date, double time) { return std::floor(date) + (time - std::floor(time)); };
    switch (W.StartChoice) {
    case scImmediately: Qir.REC_STARTMODE = 1; break;
    case scAtTime:
        Qir.REC_STARTMODE = 2;
        Qir.REC_STARTTIME = dateAndTime(W.StartDate, W.StartTime);
        if (W.StopAtTime) {
            Qir.REC_STOPMODE = 2;
            Qir.REC_STOPTIME = dateAndTime(W.StopDate, W.StopTime);
        }
        break;
    case scPushButton:
        Qir.REC_STARTMODE = 3;
        if (!W.OnlyStart) Qir.REC_STOPMODE = 3;
        break;
    default: break;
    }
    // Options and REC_OPT are replaced as a whole, so option bits the wizard does not show are
    // cleared as well.
    Qir.OPTIONS = {};
    if (W.Marker) Qir.OPTIONS.Include(cOPT_MARKER);
    if (W.AckAlarm) Qir.OPTIONS.Include(cOPT_ACKALARM);
    if (W.Led) Qir.OPTIONS.Include(cOPT_RECLED);
    Qir.REC_OPT = W.RingMemory ? 0 : cRecOptStopWhenFull;
}

bool HasAccelerationSensor(const TQirTa& Qir) { return Qir.CH_EN[2] || Qir.CH_EN[3] || Qir.CH_EN[4]; }

bool CheckStartStopTimes(const TQirTa& Qir, double Now, std::string& Message)
{
    const bool extended = Qir.IsExtendedRTC();
    // A timed start must lie at least one minute ahead of Now. The 28-day limit counts from Now
    // and applies just to loggers without the extended clock. Message is written on failure and
    // left untouched on success.
    if (Qir.REC_STARTMODE == 2 &&
        (Qir.REC_STARTTIME < Now + cOneMinute || (!extended && Qir.REC_STARTTIME > Now + cMaxSpanDays))) {
        Message = rsStartInvalid;
        return false;
    }
    // Compares with REC_STARTTIME whatever the start mode is. WizardToQir sets stop mode 2 only
    // together with a timed start, so both times are then fresh. Equal times are refused.
    if (Qir.REC_STOPMODE == 2 &&
        (Qir.REC_STARTTIME >= Qir.REC_STOPTIME || (!extended && Qir.REC_STOPTIME > Now + cMaxSpanDays))) {
        Message = rsStopInvalid;
        return false;
    }
    return true;
}

// Builds the top-level nodes in display order. A node with a variable set of children is filled
// first and then copied into the tree, so children added after that push would be lost.
std::vector<TTreeNode> ConfigurationTree(TQirTa& Qir)
{
    std::vector<TTreeNode> tree;
    auto yesNo = [](bool b) { return (b ? rsTreeYes : rsTreeNo).Text(); };

    tree.push_back({rsTreeDevice, "",
                    {{rsTreeType, Qir.GetName(), {}},
                     {rsTreeIdent, VersionToStr(Qir.ID_VER) + " [" + std::to_string(Qir.ID_CLASS) + "]", {}},
                     {rsTreeSN, std::to_string(Qir.SN), {}},
                     {rsTreeName, Qir.NAME, {}}}});

    // Inactive is the answer unless bit 0 of STATE is clear and REC_CTRL says otherwise. Bit 1,
    // recording, is tested before bit 0, waiting for the start, so it wins when both are set. A
    // waiting logger with a start mode outside 2 to 4 shows "?".
    std::string state = rsTreeInactive;
    const std::string starts = rsTreeRecStarts.Text() + " ";
    if (!(Qir.STATE & 1)) {
        if (Qir.REC_CTRL & 2) state = rsTreeRecActive;
        else if (Qir.REC_CTRL & 1) {
            switch (Qir.REC_STARTMODE) {
            case 2: state = starts + rsTreeOnDate.Text() + FormatDateTime(" ddddd hh:nn", Qir.REC_STARTTIME); break;
            case 3: state = starts + rsTreeByButton.Text(); break;
            case 4: state = starts + rsTreeByInput.Text(); break;
            default: state = "?";
            }
        }
    }
    tree.push_back({rsTreeRecState, state, {}});

    TTreeNode values{rsTreeValues, "", {}};
    for (int ch = 0; ch < cChannels; ++ch) {
        if (!Qir.CH_EN[ch]) continue;
        const std::string name = Qir.GetChName(static_cast<uint8_t>(ch));
        // Channels without a name, and the one named "FSC", get no row even when present.
        if (name.empty() || name == "FSC") continue;
        const float v = Qir.GetChValue(static_cast<uint8_t>(ch));
        values.Children.push_back({name, Qir.IsValidValue(static_cast<uint8_t>(ch), v)
                                             ? Qir.GetValueStr(static_cast<uint8_t>(ch), v) + " " +
                                                   Qir.GetChUnit(static_cast<uint8_t>(ch))
                                             : "?",
                                   {}});
    }
    tree.push_back(values);

    TTreeNode sh{rsTreeShock, "", {}};
    if (Qir.REC_FAST == cFAST_SHOCK) {
        const std::string unit = Qir.GetChUnit(2);
        // The 1.5 g code is tested first because the shift would drop its fraction: 24 >> 4 is 1,
        // while 48 >> 4 is the exact 3.
        sh.Children.push_back({rsTreeLevel,
                               (Qir.LIMIT_ON == 24 ? std::string("1.5") : std::to_string(Qir.LIMIT_ON >> 4)) + " " + unit,
                               {}});
        // Indexed by the rate code itself, so it runs from fast to slow, the reverse of
        // RateItems(). Codes 6 and 7 can be shown although the wizard does not offer them; the
        // range test keeps larger codes out of the array.
        const char* rates[] = {"?", "1600 Hz", "800 Hz", "400 Hz", "200 Hz", "100 Hz", "50 Hz", "25 Hz"};
        sh.Children.push_back({rsTreeRate, Qir.REC_FAST_RATE < 8 ? rates[Qir.REC_FAST_RATE] : "?", {}});
        if (Qir.INT_CFG.Contains(cINT_EXT_SHOCK)) sh.Children.push_back({rsTreeControl, rsTreeExtSwitch, {}});
    } else {
        sh.Children.push_back({rsTreeInactive, "", {}});
    }
    tree.push_back(sh);

    TTreeNode extra{rsTreeExtra, "", {}};
    const uint16_t m = Qir.REC_STD_MASK;
    if (m == 0) {
        extra.Children.push_back({rsTreeNone, "", {}});
    } else {
        // the names of the present channels whose bits are set
        if (m & 0x0003) extra.Children.push_back({rsTreePressure, Join(Qir, {0, 1}, m), {}});
        if (m & 0x0060) extra.Children.push_back({rsTreeHumidity, Join(Qir, {5, 6}, m), {}});
        if (m & 0x0080) extra.Children.push_back({rsTreeTemperature, Join(Qir, {7}, m), {}});
        // 0x1E00 is bits 9 to 12; the mask handed to Join leaves out those of the four channels
        // that are not recorded.
        if (m & 0x1E00) extra.Children.push_back({rsTreeAnalog, Join(Qir, {9, 10, 11, 12}, m), {}});
        // Seconds divided by 86400 give the fraction of a day that the formatter expects: 900
        // becomes 00:15:00.
        extra.Children.push_back({rsTreeRate, FormatDateTime("hh:nn:ss", Qir.REC_STD_RATE / 86400.0), {}});
    }
    tree.push_back(extra);

    TTreeNode ctrl{rsTreeRecControl, "", {}};
    // A stop row is added just where the stop mode matches the kind of start, time with time and
    // push-button with push-button.
    switch (Qir.REC_STARTMODE) {
    case 0: ctrl.Children.push_back({rsTreeInactive, "", {}}); break;
    case 1: ctrl.Children.push_back({rsTreeStartNow, "", {}}); break;
    case 2:
        ctrl.Children.push_back({rsTreeStartAt, FormatDateTime("ddddd hh:nn:ss", Qir.REC_STARTTIME), {}});
        if (Qir.REC_STOPMODE == 2)
            ctrl.Children.push_back({rsTreeStopAt, FormatDateTime("ddddd hh:nn:ss", Qir.REC_STOPTIME), {}});
        break;
    case 3:
        ctrl.Children.push_back({rsTreeStartButton, "", {}});
        if (Qir.REC_STOPMODE == 3) ctrl.Children.push_back({rsTreeStopButton, "", {}});
        break;
    default: ctrl.Children.push_back({"?", "", {}});
    }
    tree.push_back(ctrl);

    tree.push_back({rsTreeOptions, "",
                    {{rsTreeMarker, yesNo(Qir.OPTIONS.Contains(cOPT_MARKER)), {}},
                     {rsTreeAckAlarm, yesNo(Qir.OPTIONS.Contains(cOPT_ACKALARM)), {}},
                     {rsTreeLed, yesNo(Qir.OPTIONS.Contains(cOPT_RECLED)), {}},
                     {rsTreeRing, yesNo(RingMemoryOf(Qir)), {}}}});
    return tree;
}

std::string JobDoneText(int Job)
{
    // Job numbers without a text of their own, such as 2 or 5, end with a plain "OK".
    switch (Job) {
    case 1: return rsDoneRead;
    case 3: return rsDoneWrite;
    case 4: return rsDoneStop;
    case 6: return rsDoneConfig;
    default: return "OK";
    }
}

} // namespace shock
