/*
 * Checks how a settings object is filled from INI-style files and saved to them. Most values are a
 * pair of Value and Valid, where Valid tells whether the last read found the key. SaveFile and
 * SaveCalcFile write values whatever their flag says, while SaveCurveFile writes only the valid
 * ones. OpenFile fills curves that are already in the list, matched by module and channel name, so
 * tests add them first; OpenCurveFile and OpenCalcFile create the items themselves. Results are
 * checked through a second settings object, the raw text or a TWinIniFile on the same path.
 */
#include "datafile/uIniFile.h"
#include "datafile/uQisSettings1V2.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class QisSettingsTest : public TTempDirTest {
protected:
    // The three helpers share a default name, so they act on one file unless a test says
    // otherwise. They hide the base methods of the same name, and without the qualifier each would
    // call itself.
    std::string Path(const std::string& name = "t.qis") const { return TTempDirTest::Path(name); }
    std::string Write(const std::string& text, const std::string& name = "t.qis") { return TTempDirTest::Write(text, name); }
    std::string Read(const std::string& name = "t.qis") const { return TTempDirTest::Read(name); }
    // Sets the values but not their Valid flags, which matters to SaveCurveFile. The list keeps
    // ownership of the returned item, and tests hold such pointers across later Adds, so items
    // must not move when the list grows.
    static TQisSettingsCurve* AddCurve(TQisSettings& q, const std::string& modul, const std::string& channel)
    {
        TQisSettingsCurve* c = q.CurveList.Add();
        c->sModulName.Value = modul;
        c->sChannelName.Value = channel;
        return c;
    }
};

TEST_F(QisSettingsTest, CreateGivesTheDefaultsWithNothingValid)
{
    TQisSettings q;
    EXPECT_EQ(q.Title().Value, "");
    EXPECT_EQ(q.Foot().Value, "");
    EXPECT_TRUE(q.ShowQirname().Value);
    EXPECT_TRUE(q.ShowStarttime().Value);
    EXPECT_FALSE(q.DispLimits().Value || q.ViewCalc().Value || q.ViewLimit().Value);
    EXPECT_EQ(q.OnlineRate().Value, 1000);
    EXPECT_EQ(q.DispTime().Value, 0);
    for (const auto& f : q.Fonts) {
        EXPECT_EQ(f.Name.Value, "Arial");
        EXPECT_EQ(f.Size.Value, 8);
        EXPECT_EQ(f.Style.Value, 0);
        EXPECT_FALSE(f.Name.Valid || f.Size.Valid || f.Style.Valid);
    }
    // Index 0 is the bottom axis, the one whose number format starts out empty.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(q.Axes[i].bAuto.Value);
        EXPECT_FALSE(q.Axes[i].bGrid.Value);
        EXPECT_EQ(q.Axes[i].Min.Value, 0);
        EXPECT_EQ(q.Axes[i].sFormat.Value, i == 0 ? "" : "0.000");
        EXPECT_EQ(q.Axes[i].nXType.Value, 0);
    }
    for (const auto& c : q.Cursors) {
        EXPECT_EQ(c.nAxis.Value, 0);
        EXPECT_EQ(c.nWidth.Value, 0);
        EXPECT_EQ(c.sFormatX.Value, "0.000");
        EXPECT_EQ(c.sFormatY.Value, "0.000");
    }
    EXPECT_EQ(q.PrintMargins().Value.Top + q.PrintMargins().Value.Left + q.PrintMargins().Value.Right +
                  q.PrintMargins().Value.Bottom,
              0);
    EXPECT_TRUE(q.PrintLandscape().Value);
    EXPECT_FALSE(q.PrintProportional().Value);
    EXPECT_TRUE(q.LegendExt().Value);
    EXPECT_FALSE(q.Title().Valid || q.OnlineRate().Valid || q.PrintMargins().Valid || q.LegendExt().Valid);
    EXPECT_EQ(q.CurveList.Count() + q.CalcList.Count() + q.TextList.Count(), 0);
}

TEST_F(QisSettingsTest, OnlyTheTitleBecomesValid)
{
    TQisSettings q;
    // These presets differ from the defaults and are marked valid. Reading a file without their
    // keys must clear the flags yet leave the values, so OpenFile neither resets to defaults nor
    // keeps flags from an earlier read.
    q.FFoot.Value = "kept";
    q.FOnlineRate = {250, true};
    q.Axes[1].Max = {99.5, true};
    q.FPrintMargins = {{1, 2, 3, 4}, true};
    // Byte FC in the file comes back as ü in the encoding of this source, so text is converted on
    // reading.
    q.OpenFile(Write("[General]\r\nTitle='K\xFC" "hlraum'\r\n"));
    EXPECT_EQ(q.FTitle.Value, "Kühlraum");
    EXPECT_TRUE(q.FTitle.Valid);
    EXPECT_EQ(q.FFoot.Value, "kept");
    EXPECT_FALSE(q.FFoot.Valid);
    EXPECT_EQ(q.FOnlineRate.Value, 250);
    EXPECT_FALSE(q.FOnlineRate.Valid);
    EXPECT_EQ(q.Axes[1].Max.Value, 99.5);
    EXPECT_FALSE(q.Axes[1].Max.Valid);
    EXPECT_EQ(q.FPrintMargins.Value.Right, 3);
    EXPECT_FALSE(q.FPrintMargins.Valid);
}

TEST_F(QisSettingsTest, SaveWritesTheKeyTable)
{
    TQisSettings q;
    q.FTitle.Value = "  lead";
    q.Axes[0].Max.Value = 1.5;
    q.FPrintMargins.Value = {10, 20, 30, 40}; // left, top, right, bottom
    q.SaveFile(Path());
    std::string text = Read();
    // Cutting at the first font section compares [General] exactly and also proves that nothing is
    // written before it. Strings are quoted, which protects the leading blanks of the title;
    // integers and booleans are bare.
    EXPECT_EQ(text.substr(0, text.find("[Font Title]")),
              "[General]\r\nTitle='  lead'\r\nShowName=1\r\nFoot=''\r\nShowTime=1\r\nOnlineRate=1000\r\nDispTime=0\r\n"
              "DispLimits=0\r\nViewCalc=0\r\nViewLimit=0\r\n\r\n");
    EXPECT_NE(text.find("[Axis Bottom]\r\nName=''\r\nMin='0'\r\nMax='1.5'\r\nInc='0'\r\nFormat=''\r\nGrid=0\r\nAuto=1\r\nXType=0\r\n"),
              std::string::npos);
    // The blank line straight after Auto shows that this axis has no XType key, unlike the bottom
    // axis above.
    EXPECT_NE(text.find("[Axis Left]\r\nName=''\r\nMin='0'\r\nMax='0'\r\nInc='0'\r\nFormat='0.000'\r\nGrid=0\r\nAuto=1\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Cursor2]\r\nAxis=0\r\nWidth=0\r\nXFormat='0.000'\r\nYFormat='0.000'\r\n"), std::string::npos);
    // The file puts top before left, the reverse of the struct, so 20 comes ahead of 10. A mix-up
    // of the two orders would show here.
    EXPECT_NE(text.find("[Print]\r\nLandscape=1\r\nMarginTop=20\r\nMarginLeft=10\r\nMarginRight=30\r\nMarginBottom=40\r\n"
                        "Proportional=0\r\nCheckBoxes=1\r\n"),
              std::string::npos);
}

TEST_F(QisSettingsTest, RoundTripOfEverySection)
{
    TQisSettings a;
    a.FTitle.Value = "  Titel mit Blanks  ";
    a.FShowQirname.Value = false;
    a.FFoot.Value = "Fuß 'quoted'";
    a.FShowStarttime.Value = false;
    a.FOnlineRate.Value = 250;
    a.FDispTime.Value = 3600;
    a.FDispLimits.Value = a.FViewCalc.Value = a.FViewLimit.Value = true;
    // All flags start out false, so the Valid checks on b further down can only pass through
    // reading, and SaveFile has to write the values regardless.
    for (int i = 0; i < 4; ++i) a.Fonts[i] = {{"Font" + std::to_string(i), false}, {9 + i, false}, {i, false}};
    for (int i = 0; i < 3; ++i) {
        a.Axes[i].sName.Value = "Achse " + std::to_string(i);
        a.Axes[i].bAuto.Value = false;
        // Gives -12.5, -25 and -37.5, which binary and 15-digit text both hold exactly, so they
        // can be compared with plain equality later.
        a.Axes[i].Min.Value = -12.5 * (i + 1);
        a.Axes[i].Max.Value = 1e-7 * (i + 1);
        a.Axes[i].Inc.Value = 1e20;
        a.Axes[i].sFormat.Value = "0.0E+00";
        a.Axes[i].bGrid.Value = true;
    }
    a.Axes[0].nXType.Value = 3;
    a.Cursors[1] = {{2, false}, {3, false}, {"hh:nn", false}, {"0.0", false}};
    a.FPrintLandscape.Value = false;
    a.FPrintProportional.Value = true;
    a.FLegendExt.Value = false;
    a.FPrintMargins.Value = {5, 6, 7, 8};
    for (int i = 0; i < 2; ++i) {
        TQisText* t = a.TextList.Add();
        t->Text.Value = "Notiz " + std::to_string(i);
        t->nPosX.Value = 10 * i;
        t->nPosY.Value = 90;
    }
    TQisSettingsCurve* c = AddCurve(a, "QirTa 1", "T");
    c->sName.Value = "Temperatur";
    c->nAxis.Value = 2;
    c->nColor.Value = 0xFF00FF;
    c->nWidth.Value = 4;
    c->nType.Value = 1;
    c->sFormat.Value = "0.0";
    a.SaveFile(Path());

    TQisSettings b;
    // OpenFile needs a curve with the same names to fill. As both module and channel match, the
    // curve title is taken over too.
    AddCurve(b, "QirTa 1", "T");
    b.OpenFile(Path());
    EXPECT_EQ(b.FTitle.Value, a.FTitle.Value);
    EXPECT_EQ(b.FFoot.Value, a.FFoot.Value);
    EXPECT_FALSE(b.FShowQirname.Value);
    EXPECT_FALSE(b.FShowStarttime.Value);
    EXPECT_EQ(b.FOnlineRate.Value, 250);
    EXPECT_EQ(b.FDispTime.Value, 3600);
    EXPECT_TRUE(b.FDispLimits.Value && b.FViewCalc.Value && b.FViewLimit.Value);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.Fonts[i].Name.Value, a.Fonts[i].Name.Value);
        EXPECT_EQ(b.Fonts[i].Size.Value, a.Fonts[i].Size.Value);
        EXPECT_EQ(b.Fonts[i].Style.Value, i);
        EXPECT_TRUE(b.Fonts[i].Name.Valid && b.Fonts[i].Size.Valid && b.Fonts[i].Style.Valid);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.Axes[i].sName.Value, a.Axes[i].sName.Value);
        EXPECT_FALSE(b.Axes[i].bAuto.Value);
        EXPECT_EQ(b.Axes[i].Min.Value, a.Axes[i].Min.Value);
        // A product such as 3 * 1e-7 may differ in its last bits from the number its 15-digit text
        // gives, so a few units in the last place are allowed.
        EXPECT_DOUBLE_EQ(b.Axes[i].Max.Value, a.Axes[i].Max.Value);
        EXPECT_EQ(b.Axes[i].Inc.Value, 1e20);
        EXPECT_TRUE(b.Axes[i].Min.Valid && b.Axes[i].Max.Valid && b.Axes[i].Inc.Valid);
        EXPECT_EQ(b.Axes[i].sFormat.Value, "0.0E+00");
        EXPECT_TRUE(b.Axes[i].bGrid.Value);
    }
    EXPECT_EQ(b.Axes[0].nXType.Value, 3);
    EXPECT_FALSE(b.Axes[1].nXType.Valid); // bottom axis only
    EXPECT_EQ(b.Cursors[1].nAxis.Value, 2);
    EXPECT_EQ(b.Cursors[1].nWidth.Value, 3);
    EXPECT_EQ(b.Cursors[1].sFormatX.Value, "hh:nn");
    EXPECT_EQ(b.Cursors[1].sFormatY.Value, "0.0");
    EXPECT_FALSE(b.FPrintLandscape.Value);
    EXPECT_TRUE(b.FPrintProportional.Value);
    EXPECT_FALSE(b.FLegendExt.Value);
    // All four margin keys were in the file, which is what the single flag for the group stands
    // for.
    EXPECT_TRUE(b.FPrintMargins.Valid);
    EXPECT_EQ(b.FPrintMargins.Value.Left, 5);
    EXPECT_EQ(b.FPrintMargins.Value.Top, 6);
    EXPECT_EQ(b.FPrintMargins.Value.Right, 7);
    EXPECT_EQ(b.FPrintMargins.Value.Bottom, 8);
    ASSERT_EQ(b.TextList.Count(), 2);
    EXPECT_EQ(b.TextList[1]->Text.Value, "Notiz 1");
    EXPECT_EQ(b.TextList[1]->nPosX.Value, 10);
    EXPECT_EQ(b.TextList[1]->nPosY.Value, 90);
    // Axis 2, width 4 and type 1 lie within the accepted ranges, so they come back unchanged;
    // CurveMatching covers values outside them.
    const TQisSettingsCurve& bc = *b.CurveList[0];
    EXPECT_EQ(bc.sName.Value, "Temperatur");
    EXPECT_EQ(bc.nAxis.Value, 2);
    EXPECT_EQ(bc.nColor.Value, 0xFF00FF);
    EXPECT_EQ(bc.nWidth.Value, 4);
    EXPECT_EQ(bc.nType.Value, 1);
    EXPECT_EQ(bc.sFormat.Value, "0.0");

    TQisSettings curves; // the same sections as a curve file
    curves.OpenCurveFile(Path());
    // The list was empty before, so this item was created from its section, names included.
    ASSERT_EQ(curves.CurveList.Count(), 1);
    EXPECT_EQ(curves.CurveList[0]->sModulName.Value, "QirTa 1");
    EXPECT_EQ(curves.CurveList[0]->sName.Value, "Temperatur");
}

TEST_F(QisSettingsTest, AssignCopiesEveryValueAndItem)
{
    // Everything a file can hold, read into a, copied into b; then a changes.
    Write("[General]\r\nTitle='Halle'\r\nShowName=0\r\nOnlineRate=5000\r\nDispTime=60\r\n"
          "[Font Legend]\r\nName='Mono'\r\nSize=11\r\n[Axis Left]\r\nAuto=0\r\nMin='-5'\r\nMax='5'\r\nGrid=1\r\n"
          "[Cursor2]\r\nAxis=2\r\n[Print]\r\nMarginTop=1\r\nMarginLeft=2\r\nMarginRight=3\r\nMarginBottom=4\r\n"
          "[Text0]\r\nText='Notiz'\r\nX=5\r\nY=6\r\n"
          "[Curve0]\r\nModulName='M'\r\nChannelName='T'\r\nTitle='Temp'\r\nColor=255\r\nWidth=3\r\n"
          "[Calc0]\r\nModulName='M'\r\nChannelName='dT'\r\nUnit='K'\r\nFormula='T1-T2'\r\n",
          "in.qis");
    TQisSettings a;
    // Without this curve OpenFile would have nothing to match [Curve0] with, and the copy would be
    // tested without a curve.
    AddCurve(a, "M", "T");
    a.OpenFile(Path("in.qis"));
    a.OpenCalcFile(Path("in.qis"));
    a.SaveFile(Path("a.qis"));
    // Goes into the file SaveFile has just written: the calc sections are added and the others
    // stay, so a.qis holds the complete state of a.
    a.SaveCalcFile(Path("a.qis"));

    TQisSettings b;
    b.Assign(a);
    // Emptying and changing a after the copy would show up in b.qis if the two objects shared
    // items or values.
    a.Clear();
    a.CurveList.Add()->sName.Value = "other";
    a.Axes[1].Min.Value = 99;
    b.SaveFile(Path("b.qis"));
    b.SaveCalcFile(Path("b.qis"));
    EXPECT_EQ(Read("b.qis"), Read("a.qis"));
    // Assigning an object to itself must not empty its lists before copying from them.
    b.Assign(b);
    EXPECT_EQ(b.CurveList.Count(), 1);
}

TEST_F(QisSettingsTest, CurveMatching)
{
    // Any section whose name starts with "Curve" counts, whatever follows, so [Curve-x] and
    // [Curve-y] take part. The prefix is case-sensitive although key look-ups are not. [Curve-x]
    // has no module name and can therefore match by channel only.
    std::string path = Write("[Curve0]\r\nModulName='M1'\r\nChannelName='C1'\r\nTitle='first'\r\nAxis=1\r\nWidth=3\r\n"
                             "[Curve1]\r\nModulName='M1'\r\nChannelName='C1'\r\nTitle='second'\r\nAxis=2\r\n"
                             "[Curve2]\r\nModulName='Other'\r\nChannelName='C2'\r\nTitle='by channel'\r\nAxis=2\r\nColor=7\r\n"
                             "[curve3]\r\nModulName='M3'\r\nChannelName='C3'\r\nTitle='lower-case section'\r\n"
                             "[Curve-x]\r\nChannelName='C4'\r\nAxis=5\r\nWidth=0\r\nType=-1\r\n"
                             "[Curve-y]\r\nModulName='M5'\r\nChannelName='C5'\r\nWidth=25\r\nType=3\r\nAxis=-4\r\n");
    TQisSettings q;
    auto* exact = AddCurve(q, "M1", "C1");
    auto* byChannel = AddCurve(q, "M2", "C2");
    byChannel->sName.Value = "own title";
    // Channel C1 is in the file twice, but a curve with an empty module name is left out of
    // matching, even by channel.
    auto* noModule = AddCurve(q, "", "C1");
    auto* lower = AddCurve(q, "M3", "C3");
    auto* limits1 = AddCurve(q, "M4", "C4");
    auto* limits2 = AddCurve(q, "M5", "C5");
    q.OpenFile(path);
    EXPECT_EQ(exact->sName.Value, "first"); // the first of two equal sections wins
    EXPECT_EQ(exact->nAxis.Value, 1);
    EXPECT_EQ(exact->nWidth.Value, 3);
    EXPECT_EQ(byChannel->sName.Value, "own title"); // a channel-only match keeps the title
    EXPECT_FALSE(byChannel->sName.Valid);
    EXPECT_EQ(byChannel->nAxis.Value, 2);
    EXPECT_EQ(byChannel->nColor.Value, 7);
    EXPECT_FALSE(noModule->nAxis.Valid || noModule->sName.Valid); // never matched
    EXPECT_FALSE(lower->sName.Valid); // "curve3" is no curve section
    // Axis is limited to 0..2 and width to 1..10: 5 becomes 2 and 0 becomes 1 here, -4 becomes 0
    // and 25 becomes 10 below. Type is not moved to the nearest limit: both -1 and 3 end as 0.
    EXPECT_EQ(limits1->nAxis.Value, 2);
    EXPECT_EQ(limits1->nWidth.Value, 1);
    EXPECT_EQ(limits1->nType.Value, 0);
    EXPECT_EQ(limits2->nAxis.Value, 0);
    EXPECT_EQ(limits2->nWidth.Value, 10);
    EXPECT_EQ(limits2->nType.Value, 0);
}

TEST_F(QisSettingsTest, SaveFileKeepsOtherSections)
{
    std::string path = Write("[Mine]\r\nKey=keep\r\n"
                             "[Curve0]\r\nModulName='a'\r\n[Curve1]\r\nModulName='b'\r\n[Curve7]\r\nModulName='c'\r\n"
                             "[Calc0]\r\nModulName='calc'\r\nFormula='A+B'\r\n[Text5]\r\nText='old'\r\n");
    TQisSettings q;
    AddCurve(q, "only", "one");
    // Old curve and text sections are all removed before the new ones are written, not just those
    // with a matching number. Otherwise [Curve7] and [Text5] would survive and be read back as
    // items that q never had.
    q.SaveFile(path);
    TWinIniFile ini(path);
    std::vector<std::string> curveSections;
    for (const std::string& s : ini.ReadSections())
        if (s.rfind("Curve", 0) == 0 || s.rfind("Text", 0) == 0) curveSections.push_back(s);
    EXPECT_EQ(curveSections, (std::vector<std::string>{"Curve0"}));
    EXPECT_EQ(ini.ReadString("Curve0", "ModulName", ""), "only");
    EXPECT_EQ(ini.ReadString("Mine", "Key", ""), "keep");
    EXPECT_EQ(ini.ReadString("Calc0", "Formula", ""), "A+B");

    TQisSettings calc;
    // Formula is in the section and becomes valid; Unit is not and stays invalid, though the save
    // below writes it all the same.
    calc.OpenCalcFile(path);
    ASSERT_EQ(calc.CalcList.Count(), 1);
    EXPECT_EQ(calc.CalcList[0]->sModulName.Value, "calc");
    EXPECT_EQ(calc.CalcList[0]->sFormula.Value, "A+B");
    EXPECT_TRUE(calc.CalcList[0]->sFormula.Valid);
    EXPECT_FALSE(calc.CalcList[0]->sUnit.Valid);
    calc.CalcList.Add()->sFormula.Value = "sqrt(C)";
    calc.SaveCalcFile(path); // all values, Curve and other sections untouched
    TWinIniFile after(path);
    EXPECT_EQ(after.ReadString("Calc1", "Formula", ""), "sqrt(C)");
    EXPECT_TRUE(after.ValueExists("Calc1", "Unit"));
    EXPECT_EQ(after.ReadString("Curve0", "ModulName", ""), "only");
    // This key came from q.SaveFile above; saving the calc list must leave it as it is.
    EXPECT_EQ(after.ReadString("General", "OnlineRate", ""), "1000");
}

TEST_F(QisSettingsTest, SaveCurveFileWritesValidValuesOnly)
{
    std::string path = Write("[General]\r\nTitle='stays'\r\n[Curve0]\r\nModulName='x'\r\n[Curve1]\r\nModulName='y'\r\n");
    TQisSettings q;
    TQisSettingsCurve* c = AddCurve(q, "M", "C");
    // Only the module name is marked, so the channel name set by AddCurve must be missing from the
    // saved section.
    c->sModulName.Valid = true;
    c->nWidth = {5, true};
    c->nColor.Value = 99; // not Valid: not written
    q.SaveCurveFile(path);
    // FWriteAll must be off once the save is done, as a save that left it on would make later
    // curve saves write invalid values too.
    EXPECT_FALSE(q.FWriteAll);
    TWinIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("Curve0"), (std::vector<std::string>{"ModulName", "Width"}));
    // The old [Curve1] goes because the list holds one curve; sections of other kinds stay.
    EXPECT_FALSE(ini.SectionExists("Curve1"));
    EXPECT_EQ(ini.ReadString("General", "Title", ""), "stays");
}

// Many curve sections, written over an old file of as many and read back:
// each look-up finds its own section. (How the time grows with the count is
// bench/settings_bench's.)
TEST_F(QisSettingsTest, ManyCurveSectionsAreWrittenOverAnOldFileAndReadBack)
{
    const int n = 10000;
    TQisSettings q;
    for (int i = 0; i < n; ++i) AddCurve(q, "M" + std::to_string(i), "C" + std::to_string(i))->sFormat.Value = "0.0";
    q.SaveFile(Path());
    q.SaveFile(Path()); // replaces the curve sections it finds
    TQisSettings back;
    back.OpenCurveFile(Path());
    // A larger count would mean that sections of the first save had survived the second.
    ASSERT_EQ(back.CurveList.Count(), n);
    EXPECT_EQ(back.CurveList.GetItem(n - 1)->sChannelName.Value, "C" + std::to_string(n - 1));
    TQisSettings match;
    AddCurve(match, "M7", "C7");
    // No module in the file is called "other", so this curve has to be found by its channel alone,
    // in the last section. The first one matches on both names.
    AddCurve(match, "other", "C" + std::to_string(n - 1));
    match.OpenFile(Path());
    EXPECT_EQ(match.CurveList.GetItem(0)->sFormat.Value, "0.0");
    EXPECT_EQ(match.CurveList.GetItem(1)->sFormat.Value, "0.0");
}

TEST_F(QisSettingsTest, ValueFormsAndTheMarginsRule)
{
    TQisSettings q;
    // Presets unlike the defaults make a kept value distinguishable from one that was reset.
    q.Axes[0].Min.Value = 3;
    q.Axes[0].Max.Value = 4;
    q.Axes[0].Inc.Value = 5;
    q.FOnlineRate.Value = 700;
    q.OpenFile(Write("[General]\r\nOnlineRate=fast\r\nShowName=2\r\nShowTime=0\r\n"
                     "[Axis Bottom]\r\nMin=''\r\nMax='1.5x'\r\nInc='  2.5E-3'\r\n"
                     "[Print]\r\nMarginTop=1\r\nMarginLeft=2\r\nMarginRight=3\r\n"
                     "[Text0]\r\nText='t'\r\n"));
    EXPECT_EQ(q.FOnlineRate.Value, 700); // not a number: the value stays, the key exists
    EXPECT_TRUE(q.FOnlineRate.Valid);
    // ShowName=2 counts as true, as does any integer but 0.
    EXPECT_TRUE(q.FShowQirname.Value);
    EXPECT_FALSE(q.FShowStarttime.Value);
    EXPECT_EQ(q.Axes[0].Min.Value, 3);
    // An empty or malformed number leaves the value alone and counts as missing. That differs from
    // the integer OnlineRate above, where the key's presence is enough to set Valid.
    EXPECT_FALSE(q.Axes[0].Min.Valid);
    EXPECT_EQ(q.Axes[0].Max.Value, 4);
    EXPECT_FALSE(q.Axes[0].Max.Valid);
    // Blanks before the number inside the quotes are accepted.
    EXPECT_EQ(q.Axes[0].Inc.Value, 2.5e-3);
    EXPECT_TRUE(q.Axes[0].Inc.Valid);
    EXPECT_FALSE(q.FPrintMargins.Valid); // three of four keys
    // Margins that were found are stored even though the group as a whole is not valid, so a
    // caller has to check the flag before using them.
    EXPECT_EQ(q.FPrintMargins.Value.Right, 3);
    ASSERT_EQ(q.TextList.Count(), 1);
    EXPECT_EQ(q.TextList[0]->nPosX.Value, 1); // default position
    EXPECT_EQ(q.TextList[0]->nPosY.Value, 1);
    EXPECT_FALSE(q.TextList[0]->nPosX.Valid);
}

TEST_F(QisSettingsTest, DamagedFilesGiveTheDefaults)
{
    // A fixed seed makes each run produce the same junk, so a failure can be repeated.
    std::mt19937 rnd(7);
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 0 to 2999, so an empty file is possible as well.
        std::string junk(size_t(rnd() % 3000), '\0');
        // About one character in four is taken from the INI syntax, so that the junk forms
        // sections and keys instead of one meaningless line. The index stays below 6 and so never
        // picks the literal's closing zero.
        for (char& ch : junk) ch = char(rnd() % 4 == 0 ? "[]='\r\n"[rnd() % 6] : char(rnd()));
        TQisSettings q;
        AddCurve(q, "M", "C");
        q.OpenFile(Write(junk));
        q.OpenCurveFile(Path());
        q.OpenCalcFile(Path());
        // whatever the junk holds, a value without its key keeps the default
        if (!q.FOnlineRate.Valid) {
            EXPECT_EQ(q.FOnlineRate.Value, 1000);
        }
        if (!q.Axes[1].sFormat.Valid) {
            EXPECT_EQ(q.Axes[1].sFormat.Value, "0.000");
        }
    }
    TQisSettings q;
    // A file that does not exist reads like an empty one: no exception, defaults kept, nothing
    // valid.
    q.OpenFile(Path("missing.qis"));
    EXPECT_EQ(q.FOnlineRate.Value, 1000);
    EXPECT_FALSE(q.FOnlineRate.Valid);
}

TEST_F(QisSettingsTest, ListsOwnTheirItems)
{
    TQisSettings q;
    AddCurve(q, "a", "1");
    AddCurve(q, "b", "2");
    // Deleting outside the list is silently ignored, in contrast to GetItem below, which throws.
    q.DeleteCurve(5);
    q.DeleteCurve(-1);
    EXPECT_EQ(q.CurveList.Count(), 2);
    q.DeleteCurve(0);
    ASSERT_EQ(q.CurveList.Count(), 1);
    // The remaining curve has moved down to index 0.
    EXPECT_EQ(q.CurveList[0]->sModulName.Value, "b");
    // The list takes over the new item and drops the old one, so a pointer to the replaced curve
    // must not be used any more.
    q.CurveList.SetItem(0, std::make_unique<TQisSettingsCurve>());
    EXPECT_EQ(q.CurveList[0]->sModulName.Value, "");
    EXPECT_THROW(q.CurveList.GetItem(1), std::out_of_range);
    q.TextList.Add();
    q.CalcList.Add();
    q.Clear();
    EXPECT_EQ(q.CurveList.Count() + q.TextList.Count() + q.CalcList.Count(), 0);
}

TEST(QisSettingsCurve, IsAlarm)
{
    TQisSettingsCurve c;
    c.LValue1.Value = 0;
    c.LValue2.Value = 10;
    // With limits 0 and 10, mode 1 alarms below the first limit, mode 2 above it, mode 3 between
    // the two and mode 4 outside them. A value equal to a limit raises no alarm: in mode 4 both 0
    // and 10 are quiet while -1 and 11 are not. Modes 0 and 5 give no alarm at all.
    const struct {
        int mode;
        double v;
        bool alarm;
    } cases[] = {{1, -1, true}, {1, 0, false}, {2, 0.5, true}, {2, 0, false}, {3, 5, true},  {3, 0, false},
                 {3, 10, false}, {3, 11, false}, {4, -1, true}, {4, 11, true}, {4, 0, false}, {4, 10, false},
                 {0, -100, false}, {5, -100, false}};
    for (const auto& k : cases) {
        c.LAlarm.Value = k.mode;
        EXPECT_EQ(c.IsAlarm(k.v), k.alarm) << k.mode << " " << k.v;
    }
    for (int mode = 0; mode <= 5; ++mode) {
        c.LAlarm.Value = mode;
        EXPECT_EQ(c.IsAlarmLine1(), mode >= 1 && mode <= 4);
        // Modes 1 and 2 compare with the first limit alone, so the second line belongs only to
        // modes 3 and 4.
        EXPECT_EQ(c.IsAlarmLine2(), mode >= 3 && mode <= 4);
    }
}

} // namespace
