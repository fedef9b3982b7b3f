/*
 * Exercises the chart model TDataBase through its public calls, without a real window. Most tests
 * build a model with AddChannels, change it through the Curve, Axis, General and Cursor calls, and
 * read the result back from the same calls or directly from the chart. The Cfg calls reach the
 * stored settings instead, and Ini_Store, Ini_Update, Ini_FileOpen and Ini_FileSave move state
 * between chart, settings and .qis file. Series and settings curves are parallel lists, so one
 * index has to mean the same channel in both. TFakeView stands in for the widget where the model
 * needs one, and DataBaseIni supplies a temporary .qis file.
 */
#include "viewer/DataBase.h"

#include "ViewerFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A model with n channels as the loader leaves them: hidden series with
// settings curves of module M<k>, channel T<k>, unit °C.
void AddChannels(TDataBase& db, int n, int points = 3)
{
    // Series and settings curve are added in the same pass, so index k names the same channel in
    // both lists. The values tell channel and point apart: point 2 of channel 1 lies at x = 20 and
    // holds 102, which later range checks rely on.
    for (int k = 0; k < n; ++k) {
        TChartSeries& s = db.Chart().AddSeries();
        s.nTag = k;
        s.bActive = false;
        for (int i = 0; i < points; ++i) s.AddPoint(i * 10.0, float(k * 100 + i));
        TQisSettingsCurve* c = db.Settings().CurveList.Add();
        c->sModulName.Value = "M" + std::to_string(k);
        c->sChannelName.Value = "T" + std::to_string(k);
        c->sUnit.Value = "°C";
    }
}

TEST(DataBase, OutOfRangeIndexesAreIgnored)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 2);
    // With two channels the valid indexes are 0 and 1, so the loop tries one below, the first one
    // past the end and one far outside.
    for (int bad : {-1, 2, 100}) {
        EXPECT_FALSE(db.Curve_IsValid(bad));
        EXPECT_EQ(db.Curve_AxisGet(bad), 0);
        EXPECT_EQ(db.Curve_WidthGet(bad), 0);
        EXPECT_EQ(db.Curve_NameGet(bad), "");
        EXPECT_EQ(db.Curve_UnitGet(bad), "");
        EXPECT_EQ(db.Cfg_Curve_NameGet(bad), "");
        // Nothing is read back after these setters; the point is that the calls return normally
        // for an index that has no curve.
        db.Curve_AxisSet(bad, 1);
        db.Curve_NameSet(bad, "x");
        db.Cfg_Curve_WidthSet(bad, 3);
    }
    // Index 3 still has a cursor format in a later test, so 4 is just past the end. The axis list
    // is shorter: 2 is already outside, and the value 1 written there further down reads back as
    // 0.
    EXPECT_EQ(db.Cursor_FormatGet(4), "");
    EXPECT_EQ(db.Cursor_AxisGet(2), 0);
    db.Cursor_WidthSet(-1, 5);
    EXPECT_EQ(db.Cfg_Cursor_FormatGet(-1), "");
    db.Cfg_Cursor_AxisSet(2, 1);
    EXPECT_EQ(db.Cfg_Cursor_AxisGet(2), 0);
}

TEST(DataBase, CurvePropertiesClampAndKeepChannels)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 2);
    // Widths are forced into 1 to 10: 0 becomes 1 and 25 becomes 10. The getter's 0 for a bad
    // index therefore cannot be mistaken for a stored width.
    db.Curve_WidthSet(0, 0);
    EXPECT_EQ(db.Curve_WidthGet(0), 1);
    db.Curve_WidthSet(0, 25);
    EXPECT_EQ(db.Curve_WidthGet(0), 10);

    // An axis value outside 0 to 2 is dropped, not clamped, so 3 leaves the curve on axis 2. Axis
    // 0 means hidden, which is why the curve is no longer active after it.
    db.Curve_AxisSet(1, 2);
    db.Curve_AxisSet(1, 3); // ignored
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
    db.Curve_AxisSet(1, 0);
    EXPECT_EQ(db.Curve_AxisGet(1), 0);
    EXPECT_FALSE(db.Curve_IsActive(1));
    db.Curve_AxisSet(1, 2);
    EXPECT_TRUE(db.IsUsedAxis(2));
    EXPECT_FALSE(db.IsUsedAxis(1));

    // Colour is set before the type changes, so the checks at the end show that switching the type
    // keeps colour, axis, tag and samples.
    db.Curve_ColorSet(1, 0x123456);
    db.Curve_TypeSet(1, 1);
    EXPECT_EQ(db.Curve_TypeGet(1), 1);
    EXPECT_TRUE(db.Chart().Series[1]->bMarks);
    db.Curve_TypeSet(1, 0);
    db.Curve_TypeSet(1, 7); // ignored
    EXPECT_EQ(db.Curve_TypeGet(1), 0);
    const TChartSeries& s = *db.Chart().Series[1];
    EXPECT_EQ(s.nTag, 1);
    EXPECT_EQ(s.Count(), 3u);
    EXPECT_EQ(s.Y(2), 102.0f);
    EXPECT_EQ(db.Curve_ColorGet(1), 0x123456);
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
}

TEST(DataBase, AxesRangesAndFormats)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 2);
    // One curve per vertical axis gives each its own data range: 0 to 2 on axis 1 and 100 to 102
    // on axis 2. The x range 0 to 20 is common to both.
    db.Curve_AxisSet(0, 1);
    db.Curve_AxisSet(1, 2);
    double mn, mx;
    db.GetXMinXMax(mn, mx);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 20);
    EXPECT_EQ(db.Axis_MinGet(1), 0);
    EXPECT_EQ(db.Axis_MaxGet(2), 102);

    db.Axis_MinMaxSet(1, 5, -5); // reversed pair swapped
    EXPECT_FALSE(db.Axis_AutoGet(1));
    EXPECT_EQ(db.Axis_MinGet(1), -5);
    EXPECT_EQ(db.Axis_MaxGet(1), 5);
    // Equal ends must not leave a range of zero length; they are moved apart by at least 1e-10.
    db.Axis_MinMaxSet(1, 3, 3);
    EXPECT_GE(db.Axis_MaxGet(1) - db.Axis_MinGet(1), 1e-10);

    db.Axis_AutoSet(2, false); // keeps the range shown
    EXPECT_EQ(db.Axis_MinGet(2), 100);
    EXPECT_EQ(db.Axis_MaxGet(2), 102);

    // After the switch to X type 2 the getter returns the time format while the chart axis's own
    // sFormat is empty. Code that needs the format in force has to ask Axis_FormatGet, not the
    // axis.
    db.Axis_FormatSet(0, "0.0");
    db.Axis_XTypeSet(2);
    db.Axis_FormatSet(0, "dd hh:mm:ss");
    EXPECT_EQ(db.Axis_FormatGet(0), "dd hh:mm:ss");
    EXPECT_EQ(db.Chart().Axes[0].sFormat, "");
    EXPECT_FALSE(db.Chart().Axes[0].bRoundFirstLabel);
    db.Axis_FormatSet(7, "x"); // any other axis is the bottom axis
    EXPECT_EQ(db.Axis_FormatGet(0), "x");

    // mx still holds 20 from the first model, so the zeros show that a model without series writes
    // both results instead of leaving them alone.
    TDataBase empty(nullptr, nullptr);
    empty.GetXMinXMax(mn, mx);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 0);
}

TEST(DataBase, DeleteEmptyCurvesKeepsTagsAndSettings)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 4);
    db.Chart().Series[1]->Clear();
    db.Chart().Series[3]->Clear();
    db.DeleteEmptyCurves();
    // The tag keeps the channel number from the file while the index closes up: of channels 0 to
    // 3, 0 and 2 remain at indexes 0 and 1. The settings curve is removed with its series,
    // otherwise index 1 would still name M1.
    ASSERT_EQ(db.Curve_Count(), 2);
    ASSERT_EQ(db.Cfg_Curve_Count(), 2);
    EXPECT_EQ(db.Chart().Series[0]->nTag, 0);
    EXPECT_EQ(db.Chart().Series[1]->nTag, 2);
    EXPECT_EQ(db.Curve_SNumberGet(1), "M2");
}

TEST(DataBase, LimitLinesFollowTheirCurve)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 2);
    for (int k = 0; k < 2; ++k) {
        TQisSettingsCurve* c = db.Settings().CurveList.GetItem(k);
        c->LAlarm.Value = 4;
        // Each curve gets two lines, so tools 0 and 1 belong to curve 0 and tools 2 and 3 to curve
        // 1. The value AddTool returns is the curve's link to its line, and 0 means no line.
        TChartTool t;
        c->LTool1 = db.Chart().AddTool(t);
        c->LTool2 = db.Chart().AddTool(t);
    }
    // Curve 0 is shown and coloured before the limits are switched on; its lines then carry the
    // curve's axis and colour. Curve 1 stays on axis 0.
    db.Curve_AxisSet(0, 2);
    db.Curve_ColorSet(0, 0x00FF00);
    db.Curve_SetAllLimitLines(true);
    const auto& tools = db.Chart().Tools;
    EXPECT_TRUE(tools[0].bActive);
    EXPECT_EQ(tools[0].nColor, 0x00FF00);
    EXPECT_EQ(tools[1].nVertAxis, 2);
    // The hidden curve's lines stay hidden with limits on.
    EXPECT_FALSE(tools[2].bActive);
    EXPECT_FALSE(tools[3].bActive);
    db.Curve_SetAllLimitLines(false);
    EXPECT_FALSE(tools[0].bActive);

    // The note is added behind the four lines and ends up as tool 0, so clearing goes by kind and
    // leaves texts alone. The links are reset as well, or a curve would point at a tool that is
    // gone.
    db.AddTextTool("note", 5, 5);
    db.ClearLimitLines();
    ASSERT_EQ(db.Chart().Tools.size(), 1u);
    EXPECT_EQ(db.Chart().Tools[0].Kind, tkText);
    EXPECT_EQ(db.Settings().CurveList.GetItem(0)->LTool1, 0);
}

TEST(DataBase, ExtendedViewLegendTitle)
{
    // The module and logger lines appear only when the channels agree on them. Blanks around a
    // logger name are trimmed and an empty name gives no line. Different loggers, or a channel
    // without one beside a named one, leave just the last line.
    struct {
        std::vector<std::pair<std::string, std::string>> ch; // module, logger
        TViewExt want;
        std::vector<std::string> title;
    } cases[] = {
        {{{"M1", "Halle"}, {"M1", "Halle"}}, tvxSAME_NAME, {"M1", "Halle", "(Originaldaten)"}},
        {{{"M1", " Halle "}}, tvxSAME_NAME, {"M1", "Halle", "(Originaldaten)"}},
        {{{"M1", ""}, {"M1", ""}}, tvxSAME_NAME, {"M1", "(Originaldaten)"}},
        {{{"M1", "A"}, {"M1", "B"}}, tvxDIFF_NAME, {"(Originaldaten)"}},
        {{{"M1", "A"}, {"M2", ""}}, tvxNO_NAME, {"(Originaldaten)"}},
    };
    for (const auto& c : cases) {
        TDataBase db(nullptr, nullptr);
        AddChannels(db, int(c.ch.size()));
        for (std::size_t k = 0; k < c.ch.size(); ++k) {
            db.Settings().CurveList.GetItem(int(k))->sModulName.Value = c.ch[k].first;
            db.Settings().CurveList.GetItem(int(k))->sLoggername.Value = c.ch[k].second;
        }
        // CheckExtView refines a view that is already marked as extended. The plain model at the
        // end of this test never gets the mark, so it stays at tvxNONE with a hidden title.
        db.ViewExt = tvxDIFF_NAME;
        db.CheckExtView();
        EXPECT_EQ(db.ViewExt, c.want);
        EXPECT_TRUE(db.Chart().Legend.Title.bVisible);
        EXPECT_EQ(db.Chart().Legend.Title.Lines, c.title);
        db.General_ShowQirnameSet(true); // the logger line stays hidden
        EXPECT_FALSE(db.General_ShowQirnameGet());
    }
    // The validated edition vouches only for the validated reader's files; the
    // report's data line says the same.
    for (const bool bValidated : {false, true}) {
        TDataBase db(nullptr, nullptr);
        AddChannels(db, 1);
        db.Settings().CurveList.GetItem(0)->sModulName.Value = "M1";
        db.ViewExt = tvxDIFF_NAME;
        db.ValidateSW = bValidated;
        // With true, ValidateSW decides whether the original data line appears. The cases above
        // call it without an argument and get the line without setting ValidateSW.
        db.CheckExtView(true);
        const std::vector<std::string> want =
            bValidated ? std::vector<std::string>{"M1", "(Originaldaten)"} : std::vector<std::string>{"M1"};
        EXPECT_EQ(db.Chart().Legend.Title.Lines, want);
        EXPECT_EQ(db.IsOriginalData(true), bValidated);
        EXPECT_TRUE(db.IsOriginalData(false));
    }
    TDataBase plain(nullptr, nullptr);
    AddChannels(plain, 2);
    plain.CheckExtView();
    EXPECT_EQ(plain.ViewExt, tvxNONE);
    EXPECT_FALSE(plain.Chart().Legend.Title.bVisible);
}

TEST(DataBase, FlowCurvesAreExact)
{
    TDataBase db(nullptr, nullptr);
    AddChannels(db, 3);
    auto set = [&](int k, const char* m, const char* ch, const char* u) {
        TQisSettingsCurve* c = db.Settings().CurveList.GetItem(k);
        c->sModulName.Value = m;
        c->sChannelName.Value = ch;
        c->sUnit.Value = u;
        // A curve counts as a flow curve only while it is shown, so each one is put on axis 1
        // first.
        db.Curve_AxisSet(k, 1);
    };
    set(0, "DRUV", "H-F", "_l/m");
    set(1, "DRUV", "l-f", "_l/m");
    set(2, "DRUV", "L-F", "_l/m");
    // Names are compared with their case, so "l-f" is no flow channel. Hiding curve 0 leaves "L-F"
    // to keep ExistsFlowModul true; once that is hidden too, only "l-f" is shown and the answer
    // turns false.
    EXPECT_TRUE(db.IsFlowCurve(0));
    EXPECT_FALSE(db.IsFlowCurve(1));
    db.Curve_AxisSet(0, 0);
    EXPECT_FALSE(db.IsFlowCurve(0));
    EXPECT_TRUE(db.ExistsFlowModul());
    db.Curve_AxisSet(2, 0);
    EXPECT_FALSE(db.ExistsFlowModul());
}

TEST(DataBase, FontsAndRepaintCallbacks)
{
    std::vector<int> actions;
    // The recorded list must end up as exactly 2 for Repaint(false) and 1 for Repaint(true), so
    // the font calls before them must not trigger the callback.
    TDataBase db(nullptr, [&](int a) { actions.push_back(a); });
    TQisSettingsFont f;
    f.Name.Value = "Courier";
    f.Size.Value = 12;
    f.Style.Value = 3;
    db.General_FontSet(1, f);
    EXPECT_EQ(db.Chart().Axes[2].LabelFont.Name, "Courier");
    EXPECT_TRUE(db.Chart().SubFoot.Font.Italic);
    EXPECT_EQ(db.Chart().Axes[0].nLabelSize, 32); // twice 16 px
    EXPECT_EQ(db.General_FontGet(1).Style.Value, 3);
    f.Style.Value = 9; // not a style index: normal
    db.General_FontSet(0, f);
    EXPECT_EQ(db.General_FontGet(0).Style.Value, 0);
    db.ViewExt = tvxDIFF_NAME;
    db.General_FontSet(2, f);
    EXPECT_EQ(db.Chart().Legend.nVertSpacing, 16);

    db.Repaint(false);
    db.Repaint(true);
    EXPECT_EQ(actions, (std::vector<int>{2, 1}));
}

TEST(DataBase, TitleAndFootAsCommaText)
{
    TDataBase db(nullptr, nullptr);
    // Commas separate lines, and quotes hold a part with blanks together. Reading back quotes only
    // the part that needs it, and an empty text gives no lines rather than one empty line.
    db.General_TitleSet("\"Messung Halle 3\",Juni");
    EXPECT_EQ(db.Chart().Title.Lines, (std::vector<std::string>{"Messung Halle 3", "Juni"}));
    EXPECT_EQ(db.General_TitleGet(), "\"Messung Halle 3\",Juni");
    db.General_FootSet("");
    EXPECT_TRUE(db.Chart().Foot.Lines.empty());
}

// What the model asks of the chart widget, recorded.
class TFakeView : public IChartView {
public:
    // Holds a reference to the caller's pointer, because the model takes the view in its
    // constructor and so does not exist yet when the view is made.
    explicit TFakeView(TDataBase*& db) : FDb(db) {}
    void SetPainting(bool bOn) override { Calls.push_back(bOn ? "paint on" : "paint off"); }
    void InsertText(const std::string& sText, int X, int Y) override
    {
        Calls.push_back("text " + sText);
        // The view has to hand the text back to the model; the tool count after opening a settings
        // file depends on this call.
        FDb->AddTextTool(sText, X, Y);
    }
    int FontHeightPx(const TChartFont& Font) override { return Font.Size * 2; }
    bool ShownRange(int Axis, double& Min, double& Max) override
    {
        // False means the view has no range to offer for this axis, and the model then answers
        // from the data.
        if (Axis != 1) return false;
        Min = -10;
        Max = 10;
        return true;
    }
    std::vector<std::string> Calls;

private:
    TDataBase*& FDb;
};

TEST(DataBase, ChartViewServesPaintingTextsFontsAndRanges)
{
    TDataBase* pdb = nullptr;
    TFakeView view(pdb);
    TDataBase db(&view, nullptr);
    // Must be set before anything can reach InsertText, which goes through this pointer.
    pdb = &db;
    AddChannels(db, 1);
    db.Curve_AxisSet(0, 1);
    db.Repaint(false);
    db.Repaint(true);
    EXPECT_EQ(db.Axis_MinGet(1), -10); // the rounded range the chart shows
    EXPECT_EQ(db.Axis_MaxGet(0), 20);  // the bottom axis from the data
    TQisSettingsFont f = db.Cfg_General_FontGet(1);
    f.Size.Value = 10;
    db.General_FontSet(1, f);
    // The label size is twice the font height: the view reports 20 px for size 10, hence 40.
    // Without a view, size 12 counted as 16 px.
    EXPECT_EQ(db.Chart().Axes[0].nLabelSize, 40);

    vfix::TTempDir dir;
    std::string qis = dir.File("t.qis");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Ini_FileOpen reads it.
    std::ofstream(qis) << "[Text0]\nText='A'\nX=1\nY=2\n[Text1]\nText='B'\nX=3\nY=4\n";
    db.Ini_FileOpen(qis);
    // The single off and on pair comes from the two Repaint calls; opening the settings adds only
    // the texts, in the order of their sections.
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"paint off", "paint on", "text A", "text B"}));
    ASSERT_EQ(db.Chart().Tools.size(), 2u);
    EXPECT_EQ(db.Chart().Tools[1].nLeft, 3);
}

// ---- the settings binding ----

class DataBaseIni : public ::testing::Test {
protected:
    void WriteQis(const std::string& text)
    {
        std::ofstream(FQis) << text;
    }
    // Must stay declared before FQis, whose initializer uses it; members are initialized in
    // declaration order.
    vfix::TTempDir FDir;
    std::string FQis = FDir.File("a.qis");
};

TEST_F(DataBaseIni, NewFileDefaultsAndOriginalNames)
{
    TDataBase db(nullptr, nullptr);
    db.SetFilename("x.qir");
    AddChannels(db, 2);
    db.Ini_CreateOriginalNames();
    // The generated name ends in a comma so that the unit can follow it directly.
    EXPECT_EQ(db.Curve_NameGet(1), "M1, T1,");
    EXPECT_EQ(db.Curve_NameUnitGet(1), "M1, T1, °C");
    db.Curve_AxisSet(0, 1);
    // Cfg getters see a change made on the chart only after it has been stored. Ini_Update then
    // shows the bottom axis and those vertical axes that carry a curve, here axis 1 but not axis
    // 2.
    db.Ini_Store(-1);
    db.Ini_Update();
    EXPECT_TRUE(db.Chart().Axes[0].bVisible);
    EXPECT_TRUE(db.Chart().Axes[1].bVisible);
    EXPECT_FALSE(db.Chart().Axes[2].bVisible);
    EXPECT_EQ(db.Cfg_Curve_NameGet(1), "M1, T1,");
    EXPECT_EQ(db.Cfg_Curve_AxisGet(0), 1);
    EXPECT_EQ(db.Cursor_FormatGet(3), "0.000");

    // An empty file name returns the model to its empty state: the channels go and the bottom axis
    // is hidden.
    db.SetFilename("");
    EXPECT_EQ(db.Curve_Count(), 0);
    EXPECT_FALSE(db.Cfg_General_ShowStarttimeGet());
    EXPECT_FALSE(db.Chart().Axes[0].bVisible);
}

TEST_F(DataBaseIni, StoreSectionsAreSeparate)
{
    TDataBase db(nullptr, nullptr);
    db.SetFilename("x.qir");
    AddChannels(db, 1);
    db.Curve_AxisSet(0, 1);
    db.Ini_Store(-1);
    db.Cfg_Cursor_WidthSet(0, 7);

    db.Axis_NameSet(1, "Temperatur");
    db.Axis_NameSet(0, "Zeit");
    db.Curve_NameSet(0, "changed");
    db.General_TitleSet("T");
    db.Print_ProportionalSet(false);
    db.Cursor_WidthSet(0, 2);
    // Section 3 takes over the name of axis 1 and the print setting, but not the bottom axis name,
    // the curve name or the title. Storing with -1 later brings in the title too.
    db.Ini_Store(3);
    EXPECT_EQ(db.Cfg_Axis_NameGet(1), "Temperatur");
    EXPECT_EQ(db.Cfg_Axis_NameGet(0), "");
    EXPECT_EQ(db.Cfg_Curve_NameGet(0), "");
    EXPECT_EQ(db.Cfg_General_TitleGet(), "");
    EXPECT_FALSE(db.Cfg_Print_ProportionalGet());
    db.Ini_Store(-1);
    EXPECT_EQ(db.Cfg_Cursor_WidthGet(0), 7); // never from the chart
    EXPECT_EQ(db.Cfg_General_TitleGet(), "T");
}

TEST_F(DataBaseIni, EmptyFixedRangeScalesItself)
{
    // Both axes ask for a fixed range. The left one, 10 to 10, has no extent and falls back to
    // automatic scaling, while -1 to 4 is kept.
    WriteQis("[Axis Left]\nAuto=0\nMin='10'\nMax='10'\n[Axis Right]\nAuto=0\nMin='-1'\nMax='4'\n");
    TDataBase db(nullptr, nullptr);
    db.SetFilename("x.qir");
    AddChannels(db, 1);
    db.Ini_FileOpen(FQis);
    EXPECT_TRUE(db.Axis_AutoGet(1));
    EXPECT_FALSE(db.Axis_AutoGet(2));
    EXPECT_EQ(db.Axis_MinGet(2), -1);
    EXPECT_EQ(db.Axis_MaxGet(2), 4);
}

TEST_F(DataBaseIni, TemplateWithFewerCurvesAndAnnotations)
{
    // Curves are matched by module and channel name, not by section number: Curve0 names M1 and T1
    // and therefore lands on curve 1.
    WriteQis("[Curve0]\nModulName='M1'\nChannelName='T1'\nTitle='Aussen'\nAxis=2\nWidth=4\n"
             "[Text0]\nText='neu'\nX=10\nY=20\n");
    TDataBase db(nullptr, nullptr);
    db.SetFilename("x.qir");
    AddChannels(db, 3);
    db.Ini_CreateOriginalNames();
    db.Curve_AxisSet(0, 1);
    db.Ini_Store(-1);
    db.AddTextTool("alt", 1, 1);
    db.Ini_FileOpen(FQis);
    EXPECT_EQ(db.Curve_NameGet(1), "Aussen");
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
    EXPECT_EQ(db.Curve_WidthGet(1), 4);
    EXPECT_EQ(db.Curve_NameGet(2), "M2, T2,"); // not in the template: defaults
    // Curve 0 has no section in the template either, yet it keeps the axis it was stored with;
    // curve 2 was hidden and stays hidden.
    EXPECT_EQ(db.Curve_AxisGet(0), 1);
    EXPECT_EQ(db.Curve_AxisGet(2), 0);
    ASSERT_EQ(db.Chart().Tools.size(), 1u); // replaced, not added
    EXPECT_EQ(db.Chart().Tools[0].sText, "neu");
    EXPECT_EQ(db.Chart().Tools[0].nTop, 20);
    EXPECT_TRUE(db.Chart().Axes[2].bVisible);
}

TEST_F(DataBaseIni, SaveAndReopenKeepsTheLook)
{
    std::string qis = FDir.File("b.qis");
    {
        TDataBase db(nullptr, nullptr);
        db.SetFilename("x.qir");
        AddChannels(db, 2);
        db.Ini_CreateOriginalNames();
        db.Curve_AxisSet(1, 2);
        db.Curve_ColorSet(1, 0x0000AA);
        db.Curve_FormatSet(1, "0.0");
        db.General_TitleSet("Kessel,\"Linie 2\"");
        db.Axis_XTypeSet(1);
        db.Axis_FormatSet(0, "4");
        db.Axis_MinMaxSet(0, 0, 60);
        db.Cursor_FormatSet(2, "0.0");
        db.AddTextTool("Spitze", 40, 30);
        db.Ini_FileSave(qis);
    }
    TDataBase db(nullptr, nullptr);
    db.SetFilename("x.qir");
    AddChannels(db, 2);
    db.Ini_FileOpen(qis);
    EXPECT_EQ(db.Curve_NameGet(1), "M1, T1,");
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
    EXPECT_EQ(db.Curve_ColorGet(1), 0x0000AA);
    EXPECT_EQ(db.Curve_FormatGet(1), "0.0");
    EXPECT_EQ(db.Chart().Title.Lines, (std::vector<std::string>{"Kessel", "Linie 2"}));
    EXPECT_EQ(db.XType(), 1);
    EXPECT_EQ(db.Axis_FormatGet(0), "4");
    EXPECT_EQ(db.Axis_MaxGet(0), 60);
    EXPECT_EQ(db.Cursor_FormatGet(2), "0.0");
    ASSERT_EQ(db.Chart().Tools.size(), 1u);
    EXPECT_EQ(db.Chart().Tools[0].nLeft, 40);
    // The x value counts seconds: 3725 = 1 * 3600 + 2 * 60 + 5, shown as 1:02:05 with the X type
    // and format that were read back.
    EXPECT_EQ(db.GetXValueStr(0, 3725), "1:02:05");
}

} // namespace
