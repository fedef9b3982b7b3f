/*
 * Checks the set-up view without a window: the texts it shows for a logger record, the way its
 * entries become a record, and the checks made before that record is written. Most tests start
 * from Record(), set the fields that matter and compare the resulting text. CheckSetup judges what
 * GetSetupData has collected, so the two are called in that order. The expected texts are German,
 * as the user sees them.
 */
#include "modular/zeb/uZebSetupView.h"

#include <gtest/gtest.h>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "modular/zeb/uZebSensors.h"

namespace {

using namespace zeb;

// The degree sign in UTF-8. The literal is split because C is a hex digit and would otherwise be
// read as part of the escape \xB0.
const std::string cDegC = "\xC2\xB0" "C";

// Builds a record whose class and PC version fit the type: class 100 + Type, with 288 for type 2
// and 256 for the others.
TSetupData Record(uint16_t Type)
{
    TSetupData d;
    d.ZebType = Type;
    d.ID_CLASS = uint16_t(100 + Type);
    d.ID_VER_PC = Type == 2 ? 288 : 256;
    d.ID_VER = 0x0120;
    return d;
}

TEST(ZebView, FreeCapacityAndRemainingTime)
{
    struct {
        uint16_t type;
        int state;
        uint8_t ctrl, chcfg;
        uint16_t page, start, meas, rec;
        const char* text;
    } cases[] = {
        {2, 2, 0x01, 0x01, 100, 100, 1, 1, "100% (49T 11h)"}, // 8192 pages x 522 records of 1 s
        {2, 2, 0x01, 0x1F, 8000, 100, 60, 1, "3% (11T 18h)"}, // 292 pages x 58 records of 60 s
        {2, 2, 0x03, 0x1F, 8000, 100, 60, 1, "0%"},
        {2, 2, 0x09, 0x1F, 8000, 100, 60, 1, "Speicherfehler !"},
        {2, 0, 0x00, 0x1F, 8000, 100, 60, 1, "100%"},        // nothing recorded: no time
        {2, 2, 0x01, 0x00, 8000, 100, 60, 1, "3%"},          // no channel: no time
        {2, 1, 0x21, 0x01, 5, 5, 10, 1, "100% (494T 22h)"},
        {0, 2, 0x01, 0x07, 2048, 0, 10, 1, "49%"},
        {0, 2, 0x01, 0x07, 4094, 0, 10, 1, "0%"},
        {0, 2, 0x03, 0x07, 2048, 0, 10, 1, "100%"},
        {1, 2, 0x01, 0x1F, 95, 0, 1, 1, "97% (1T 2h)"},      // 4000 pages x 24 records
        {1, 2, 0x03, 0x03, 95, 0, 1, 10, "100% (28T 22h)"},  // 4096 pages x 61 records x 10
        {1, 0, 0x00, 0x1F, 95, 0, 1, 1, "97%"},
        {1, 2, 0x01, 0x00, 95, 0, 1, 1, "97%"},
    };
    for (auto& c : cases) {
        TSetupData d = Record(c.type);
        d.State = c.state;
        d.RECORD_CTRL = c.ctrl;
        d.CHCFG = c.chcfg;
        d.RECORD_PAGE = c.page;
        d.RECORD_START = c.start;
        d.MEASRATE = c.meas;
        d.RECRATE = c.rec;
        EXPECT_EQ(FreeCapacityText(d), c.text) << int(c.type) << " " << int(c.ctrl) << " " << c.page;
    }
}

TEST(ZebView, StateVersionAndRates)
{
    TSetupData d = Record(2);
    d.State = 1;
    EXPECT_EQ(StateCaption(d), "Record startet am:");
    // Without a valid start time the text is a question mark, whatever AlarmTime holds.
    EXPECT_EQ(StateText(d), "?");
    d.ValidAlarmTime = true;
    d.AlarmTime = EncodeDate(2026, 6, 15) + EncodeTime(10, 5, 0, 0);
    // The date as the start pickers show it, whatever the user's date format.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "M/d/yy";
    FormatSettings.DateSeparator = '/';
    EXPECT_EQ(StateText(d), "2026-06-15 10:05");
    EXPECT_EQ(ZebDateText(EncodeDate(2026, 12, 25)), "2026-12-25");
    FormatSettings = saved;
    d.State = 2;
    EXPECT_EQ(StateCaption(d), "Record:");
    EXPECT_EQ(StateText(d), "Record aktiv");
    d.State = 0;
    EXPECT_EQ(StateText(d), "inaktiv");
    d.ID_VER = 0x0120;
    // The version's low byte is shown in decimal: 0x20 becomes 32.
    EXPECT_EQ(VersionText(d), "C102 V1.32");

    d.MEASRATE = 46799;
    // 46799 = 12 * 3600 + 59 * 60 + 59. For version 256 below, the interval is shown in plain
    // seconds.
    EXPECT_EQ(RecRateText(d), "12h 59min 59s");
    d.ID_VER_PC = 256;
    d.MEASRATE = 30;
    EXPECT_EQ(RecRateText(d), "jede 30s");
    TSetupData h = Record(0);
    h.MEASRATE = 1;
    EXPECT_EQ(MeasRateText(h), "jede 1s");
    h.MEASRATE = 240;
    EXPECT_EQ(MeasRateText(h), "alle 240s");
    EXPECT_EQ(RecRateText(h), "jede Messung");
    TSetupData w = Record(1);
    w.MEASRATE = 5, w.RECRATE = 10, w.RecTime = 90;
    EXPECT_EQ(MeasRateText(w), "jede 5s");
    EXPECT_EQ(RecRateText(w), "alle 10.Messung");
    // RecTime is in minutes: 90 / 60 = 1.5 hours.
    EXPECT_EQ(RecDurationText(w), FormatFloat("0.00", 1.5) + "h");
}

TEST(ZebView, ChannelTextsByType)
{
    TSetupData h = Record(0);
    h.CHCFG = 0x06;
    h.CH1 = 1500, h.CH2 = 6460, h.CH3 = 368;
    auto t = ChannelTexts(h, false);
    // Bit 0 of CHCFG is clear, so CH1 is not shown although it holds a value.
    EXPECT_EQ(t[0], "?");
    EXPECT_EQ(t[1], FormatValueText(2, cDegC, 25.0));
    EXPECT_EQ(t[2], FormatValueText(2, cDegC, 23.0));

    TSetupData w = Record(1);
    w.CHCFG = 0x1E;
    w.CH2 = 512, w.CH3 = 10132, w.CH4 = -15, w.CH5 = 3;
    t = ChannelTexts(w, false);
    // For type 1 the texts start at CH2, so each index lies one lower than for type 0.
    EXPECT_EQ(t[0], "= 512");
    EXPECT_EQ(t[1], FormatValueText(1, "mbar", 1013.2));
    EXPECT_EQ(t[2], FormatValueText(1, cDegC, -1.5));
    EXPECT_EQ(t[3], "L R");

    TSetupData q = Record(2);
    q.CHCFG = 0x01;
    q.CH1 = 0x1010;
    t = ChannelTexts(q, false);
    EXPECT_EQ(t[0], FormatValueText(1, cDegC, -1.0));
    for (int i = 1; i < 9; ++i) EXPECT_EQ(t[i], "?") << i;
    q.CHCFG = 0x10;
    q.CH9 = 1;
    EXPECT_EQ(ChannelTexts(q, false)[8], "M");

    auto ch = OnlineChannels(q, false);
    // CHCFG is now 0x10, yet the first title shows its value: here the second argument decides
    // between value and question mark.
    EXPECT_EQ(OnlineTitle(ch[0], true), "T" + FormatValueText(1, "", -1.0) + " " + cDegC);
    EXPECT_EQ(OnlineTitle(ch[8], true), "Marker= 1 ");
    EXPECT_EQ(OnlineTitle(ch[3], false), "ACC X= ?");
}

TEST(ZebView, CollectAndCheckTheSetup)
{
    TRecordEntries e;
    e.CH = {true, false, true, false, true, true};
    e.Led = true;
    e.MeasRate = 20;
    e.RecRate = 60;
    e.StartDate = EncodeDate(2026, 6, 1);
    e.StartTime = EncodeTime(8, 30, 0, 0);
    TSetupData w = Record(1);
    GetSetupData(e, w);
    EXPECT_EQ(w.CHCFG, 0x2B); // Z in bits 0 and 1, the hidden sixth box in bit 5
    EXPECT_EQ(w.CFG, 2);
    EXPECT_EQ(w.MEASRATE, 20);
    EXPECT_EQ(w.RECRATE, 60);
    EXPECT_DOUBLE_EQ(w.AlarmTime, EncodeDate(2026, 6, 1) + EncodeTime(8, 30, 0, 0));
    EXPECT_EQ(CheckSetup(w, EncodeDate(2026, 5, 1)), "");
    // The same record passes a month before its start and is refused a day after it; the time to
    // compare with is passed in.
    EXPECT_EQ(CheckSetup(w, EncodeDate(2026, 6, 2)), "Abbruch, da die Startzeit schon vorbei ist !");

    TSetupData q = Record(2);
    q.ID_VER_PC = 283;
    e.IntervalValid = true;
    e.Interval = 300;
    GetSetupData(e, q);
    // Version 283 takes the interval from the Interval field, and 300 does not fit. From 284 on,
    // hours, minutes and seconds are used instead.
    EXPECT_EQ(q.MEASRATE, 1); // out of 1..255
    EXPECT_EQ(q.MODE, 0);
    q.ID_VER_PC = 284;
    e.Hours = 12, e.Minutes = 59, e.Seconds = 59;
    e.StartAt = true;
    GetSetupData(e, q);
    EXPECT_EQ(q.MEASRATE, 46799);
    EXPECT_EQ(q.MODE, 1);
    // 0x15 is 1 + 4 + 16, the first, third and fifth box; for this type the sixth adds no bit.
    EXPECT_EQ(q.CHCFG, 0x15);
    // The next full minute needs no start time in the future.
    e.StartAt = false;
    e.Hours = e.Minutes = e.Seconds = 0;
    GetSetupData(e, q);
    EXPECT_EQ(CheckSetup(q, EncodeDate(2026, 7, 1)), "Abbruch, da das Messintervall 0 s ist !");
    e.CH = {};
    // One second makes the interval valid again, which leaves the missing sensor as the reason for
    // the refusal.
    e.Seconds = 1;
    GetSetupData(e, q);
    EXPECT_EQ(CheckSetup(q, EncodeDate(2026, 7, 1)), "Abbruch, da kein aktiver Sensor !");
}

TEST(ZebView, TypeList)
{
    // The list shows the types in the order 2, 0, 1; an index of -1 stays -1.
    EXPECT_EQ(TypeOfListIndex(0), 2);
    EXPECT_EQ(TypeOfListIndex(1), 0);
    EXPECT_EQ(TypeOfListIndex(2), 1);
    EXPECT_EQ(TypeOfListIndex(-1), -1);
    EXPECT_EQ(ListIndexOfType(1), 2);
    // TypeListText takes a list index but TypeLabelText a type, so the same 1 means type 0 here
    // and type 1 below.
    EXPECT_EQ(TypeListText(1), "Mini-Qir HT (Feuchte + Temperatur)");
    EXPECT_EQ(TypeLabelText(2), "QirPe");
    EXPECT_EQ(TypeLabelText(1), "Mini-Qir WAP");
    EXPECT_EQ(InfoRowNames(1)[3], "Marker");
    EXPECT_EQ(InfoRowNames(1)[4], "");
    EXPECT_EQ(MeasRateEntries().front().Text, "jede 1s");
    EXPECT_EQ(MeasRateEntries()[1].Text, "alle 2s");
    EXPECT_EQ(MeasRateEntries().back().Value, 240);
    EXPECT_EQ(RecRateEntries(0).size(), 1u);
    EXPECT_EQ(RecRateEntries(1).back().Value, 60);
}

} // namespace
