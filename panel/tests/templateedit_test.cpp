// The display-template editor's rules: name expansion, the list cells with
// "*" for unset values, adding over a channel range, import and what
// accepting writes back into the template file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/tests/LanguageTableChecks.h"
#include "foundation/tests/TempDir.h"
#include "panel/uTemplateEdit.h"

namespace {

using namespace templ;

// Checks the template editor's logic without a window, going from the typed entry to the saved
// file. ExpandCurveName and AcceptEntry turn an input record into entries of a TQisSettings curve
// list, CurveRowTexts shows one entry as cells, MoveImported shifts entries between two lists, and
// SaveTemplate and SaveWithBackup write to disk. Each settings value carries a Valid flag next to
// its Value, and many checks are about that flag. The tests share no state: settings are local and
// files lie in a temporary folder, so their order does not matter.
TEST(TemplateEdit, NameExpansion)
{
    struct Case {
        const char* sName;
        // Without a number "%n" expands to nothing and the text around it stays, so "100%% %n"
        // ends in a blank.
        std::optional<int> Number;
        const char* sWant;
    } cases[] = {
        {"Temp %n", 3, "Temp 3"},
        {"T%n", 5, "T5"},
        {"100%% %n", std::nullopt, "100% "},
        {"%n-%n", 7, "7-%n"},      // only the first is replaced
        {"%n%%", 1, "1%%"},        // after it everything is copied as is
        {"50%x", 2, "50%x"},       // a "%" before anything else stays
        {"end%", 2, "end%"},
        {"%%n", 4, "%n"},
        {"", 9, ""},
    };
    // The input name is printed on failure because the rows of the table have no other label.
    for (const auto& c : cases) EXPECT_EQ(ExpandCurveName(c.sName, c.Number), c.sWant) << c.sName;
}

TEST(TemplateEdit, ChannelRange)
{
    struct Case {
        int iFrom, iTo;
        std::vector<std::string> Sensors, Names;
        // A range whose end lies before its start, 8 to 7, is refused, while 7 to 7 is valid and
        // gives one entry.
        bool bError;
    } cases[] = {
        {3, 5, {"CH3", "CH4", "CH5"}, {"Temp 3", "Temp 4", "Temp 5"}, false},
        {7, 7, {"CH7"}, {"Temp 7"}, false},
        {8, 7, {}, {}, true},
    };
    for (const auto& c : cases) {
        TQisSettings s;
        // An entry that is already there shows that new ones are appended behind it and that a
        // refused range leaves the list as it was.
        s.CurveList.Add()->sName = {"old", true};
        auto In = NewEntryInput();
        In.sModulName = "M1";
        In.sChannelName = "CH";
        In.sName = "Temp %n";
        In.bRange = true;
        In.iFrom = c.iFrom;
        In.iTo = c.iTo;
        // Index -1 adds; an index from 0 on changes that entry.
        const auto Err = AcceptEntry(s, -1, In);
        EXPECT_EQ(Err.has_value(), c.bError);
        if (Err) {
            EXPECT_EQ(*Err, "Bereichsangaben sind falsch !");
        }
        // Fatal on purpose, as the loop below reads items by index. For 3 to 5 the count is 1 + 3
        // = 4, for the refused range it stays 1.
        ASSERT_EQ(s.CurveList.Count(), 1 + static_cast<int>(c.Sensors.size()));
        for (size_t i = 0; i < c.Sensors.size(); ++i) {
            // Item 0 is the old entry, so result i stands at 1 + i: for 3 to 5, i = 2 is item 3
            // with "CH5" and "Temp 5".
            const auto* e = s.CurveList.GetItem(1 + static_cast<int>(i));
            EXPECT_EQ(e->sChannelName.Value, c.Sensors[i]);
            EXPECT_EQ(e->sName.Value, c.Names[i]);
            EXPECT_EQ(e->sModulName.Value, "M1");
        }
    }
}

TEST(TemplateEdit, ChangeAndAddWithoutRange)
{
    TQisSettings s;
    auto In = NewEntryInput();
    EXPECT_EQ(In.sFormat, "0");
    In.sModulName = "M";
    In.sChannelName = "S";
    // No range is set, so there is no number for "%n" and the stored name is "100% ".
    In.sName = "100%% %n";
    In.sFormat = "0.000"; // typed, not in the list
    In.bColor = false;
    In.iWidth = 42;       // clamped
    ASSERT_FALSE(AcceptEntry(s, -1, In));
    ASSERT_EQ(s.CurveList.Count(), 1);
    const auto* e = s.CurveList.GetItem(0);
    EXPECT_EQ(e->sName.Value, "100% ");
    EXPECT_EQ(e->sChannelName.Value, "S");
    EXPECT_EQ(e->sFormat.Value, "0.000");
    EXPECT_EQ(e->nWidth.Value, 10);
    // Switching the colour off clears its Valid flag.
    EXPECT_FALSE(e->nColor.Valid);

    // Turns the stored entry back into an input record, so fields that are not touched, such as
    // the channel "S", must survive the change.
    auto Again = EntryInputOf(*e);
    Again.sName = "T%n";
    Again.bRange = true; // ignored while changing
    Again.iFrom = 9;
    Again.iTo = 1;
    // The limits 9 to 1 would be refused when adding; here they must neither raise an error nor
    // add entries.
    ASSERT_FALSE(AcceptEntry(s, 0, Again));
    ASSERT_EQ(s.CurveList.Count(), 1);
    EXPECT_EQ(s.CurveList.GetItem(0)->sName.Value, "T");
    EXPECT_EQ(s.CurveList.GetItem(0)->sChannelName.Value, "S");
}

TEST(TemplateEdit, ListCells)
{
    TQisSettingsCurve c;
    c.sModulName = {"M", true};
    c.sChannelName = {"S", true};
    c.sName = {"Temp", true};
    c.nAxis = {2, true};
    // The cell shows the number in decimal, 0x0000FF as 255, with the "*" in front because Valid
    // is false.
    c.nColor = {0x0000FF, false}; // red, not set
    c.nWidth = {0, true};         // shown as the first width
    c.nType = {7, false};         // outside the list: the first style
    c.sFormat = {"#.#", true};
    // The star depends on Valid alone: the width 0 is replaced by "1" but is set, so it has none,
    // while the type 7 is replaced and unset and becomes "*Linie".
    EXPECT_EQ(CurveRowTexts(c),
              (std::vector<std::string>{"M", "S", "Temp", "rechts", "*255", "1", "*Linie", "#.#"}));
}

TEST(TemplateEdit, ImportMovesCheckedInOrder)
{
    TQisSettings Import, s;
    for (const char* n : {"a", "b", "c", "d"}) Import.CurveList.Add()->sName = {n, true};
    // The flags go with the entries by position, so "b" is the one left unchecked.
    MoveImported(Import, {true, false, true, true}, s);
    ASSERT_EQ(s.CurveList.Count(), 3);
    EXPECT_EQ(s.CurveList.GetItem(0)->sName.Value, "a");
    EXPECT_EQ(s.CurveList.GetItem(1)->sName.Value, "c");
    EXPECT_EQ(s.CurveList.GetItem(2)->sName.Value, "d");
    // The checked entries are moved, not copied: the source keeps just the unchecked one.
    ASSERT_EQ(Import.CurveList.Count(), 1);
    EXPECT_EQ(Import.CurveList.GetItem(0)->sName.Value, "b");
}

TEST(TemplateEdit, SaveWritesOnlyCurveSections)
{
    TTempDir d;
    // The sections before and after the curve must come through the save unchanged in content.
    const std::string f = d.Touch("t.qis", "[General]\nTitle=Keep me\n[Curve0]\nModulName=Old\nChannelName=X\n"
                                           "[Axis Left]\nName=Left\n");
    TQisSettings s;
    s.OpenCurveFile(f);
    ASSERT_EQ(s.CurveList.Count(), 1);
    auto* c = s.CurveList.GetItem(0);
    c->sModulName = {"New", false}; // made valid on save
    c->sChannelName = {"CH1", false};
    c->nColor = {255, false}; // not set: not written

    SaveTemplate(s, f);
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string t = ss.str();
    EXPECT_NE(t.find("Keep me"), std::string::npos);
    EXPECT_NE(t.find("Left"), std::string::npos);
    // The raw text is searched, so a stale curve section left beside the new one would be noticed.
    EXPECT_EQ(t.find("Old"), std::string::npos);
    EXPECT_NE(t.find("New"), std::string::npos);
    EXPECT_NE(t.find("CH1"), std::string::npos);
    // The search covers the whole file, so no other text of this test may contain the digits 255.
    EXPECT_EQ(t.find("255"), std::string::npos);

    // Fresh settings read the file again, which shows that the flags come from the file and not
    // from memory.
    TQisSettings back;
    back.OpenCurveFile(f);
    ASSERT_EQ(back.CurveList.Count(), 1);
    EXPECT_TRUE(back.CurveList.GetItem(0)->sModulName.Valid);
    EXPECT_FALSE(back.CurveList.GetItem(0)->nColor.Valid);
}

// Reads in binary mode so that the comparison sees the bytes as they were written, line ends
// included.
std::string ReadAll(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TemplateEdit, TextSaveKeepsBackup)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", "old\n");
    // The extension is replaced, not extended: "t.qis" gives "t.BAK". The folder's path already
    // ends in a separator.
    EXPECT_EQ(BackupNameOf(f), d.Path() + "t.BAK");
    SaveWithBackup(f, "new\n");
    EXPECT_EQ(ReadAll(f), "new\n");
    EXPECT_EQ(ReadAll(d.Path() + "t.BAK"), "old\n");
    SaveWithBackup(f, "newer\n"); // the backup is the version before
    EXPECT_EQ(ReadAll(d.Path() + "t.BAK"), "new\n");

    // The file does not exist yet, so the save must succeed without making a backup.
    const std::string g = d.Path() + "fresh.qis"; // nothing to keep
    SaveWithBackup(g, "x");
    EXPECT_EQ(ReadAll(g), "x");
    EXPECT_FALSE(std::filesystem::exists(d.Path() + "fresh.BAK"));
}

TEST(TemplateEdit, LanguageTable) { ExpectCompleteLanguageTable(TemplateLanguageTable()); }

} // namespace
