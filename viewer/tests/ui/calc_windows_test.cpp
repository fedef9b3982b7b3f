// The statistics window, the limit window and the integral dialog in the
// viewer, and the test driver that prints what they show.
#include "foundation/tests/ui/ShownTexts.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uViewerTexts.h"
#include "viewer/ui/uCalcDlg.h"
#include "viewer/ui/uViewCalc.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

using namespace vui;

namespace {

// A model with the three channels of the fixture file loaded, all shown.
class CalcWindows : public TViewerTest {
protected:
    struct TProbe {
        int exitCode = -1;
        QJsonObject json;
        QString err;
    };
    TProbe RunProbe(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QIR_CONFIG_HOME", QString::fromStdString(Dir.File("config")));
        p.setProcessEnvironment(env);
        p.start(QIR_BIN_DIR "/qir_viewer_probe", args);
        TProbe r;
        if (!p.waitForFinished(30000)) return r;
        r.exitCode = p.exitCode();
        r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    static std::vector<std::vector<std::string>> Rows(const QJsonValue& v)
    {
        std::vector<std::vector<std::string>> r;
        for (const QJsonValue& row : v.toArray()) {
            std::vector<std::string> cells;
            for (const QJsonValue& c : row.toArray()) cells.push_back(c.toString().toStdString());
            r.push_back(cells);
        }
        return r;
    }
    // The window on the fixture file with the statistics and limit windows
    // open and filled, and the integral dialog with its result.
    static void OpenAllCalcWindows(TForm1& f, const std::string& file)
    {
        f.show();
        Open(f, file);
        f.findChild<QAction*>("menGraphFuncCalc")->trigger();
        f.findChild<QAction*>("menGraphFuncLimit")->trigger();
        ASSERT_TRUE(SpinUntil([&] { return !f.ViewLimitWindow()->Rows().empty(); }));
        TfrmCalcDlg& dlg = *f.CalcDlg();
        ASSERT_TRUE(dlg.Prepare(f.DataBase(), {}, false));
        dlg.CurveList()->setCurrentRow(1);
        dlg.show();
        dlg.Button1Click();
    }
};

} // namespace

TEST_F(CalcWindows, MenuSwitchesTheWindowsAndTheModelFollows)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    QAction* calc = f.findChild<QAction*>("menGraphFuncCalc");
    QAction* limit = f.findChild<QAction*>("menGraphFuncLimit");
    ASSERT_TRUE(calc->isEnabled());
    ASSERT_TRUE(f.findChild<QAction*>("menGraphFuncIntegral")->isEnabled());
    // the flow entry only with a flow curve, decided when the menu opens
    emit f.findChild<QMenu*>("menGraph")->aboutToShow();
    EXPECT_FALSE(f.findChild<QAction*>("menGraphFuncFlow")->isEnabled());
    f.move(0, 0); // with room beside the right edge
    QApplication::processEvents();
    calc->trigger();
    limit->trigger();
    TfrmViewCalc* vc = f.ViewCalcWindow();
    TfrmViewLimit* vl = f.ViewLimitWindow();
    ASSERT_TRUE(SpinUntil([&] { return vc->isVisible() && !vc->Rows().empty() && !vl->Rows().empty(); }));
    EXPECT_TRUE(f.DataBase().ViewCalc);
    EXPECT_TRUE(f.DataBase().ViewLimit);
    EXPECT_TRUE(f.Modified());
    // three shown curves, four rows each; two of them have limits
    EXPECT_EQ(vc->Rows().size(), 12u);
    EXPECT_EQ(vl->Rows().size(), 4u);
    EXPECT_EQ(vc->Rows()[8][0], f.DataBase().Curve_NameUnitGet(2));
    // placed beside the main window's right edge
    EXPECT_EQ(vc->x(), f.frameGeometry().right() - 20);
    EXPECT_EQ(vl->y(), f.frameGeometry().top() + 80);

    // the user closes the statistics window: the model follows in idle processing
    vc->close();
    ASSERT_TRUE(SpinUntil([&] { return !f.DataBase().ViewCalc; }));
    EXPECT_FALSE(vc->Active());
    EXPECT_TRUE(f.DataBase().ViewLimit);

    // a new file starts with both windows off, then follows its settings (none here)
    std::string other = ThreeChannelFile("other.qir");
    Open(f, other);
    EXPECT_FALSE(vl->Active());
    EXPECT_FALSE(f.DataBase().ViewLimit);
}

TEST_F(CalcWindows, FlowEntryWithAFlowCurve)
{
    std::string file = Dir.File("flow.qir");
    vfix::TQirWriter w(file);
    w.Creator("qirta_reader.exe").Start(8000.0);
    w.Channels({"DRUV"}, {"H-F"}, {"_l/m"});
    w.Data({{0, {60.0f}}, {120 / 86400.0, {60.0f}}});
    w.Close();
    TForm1 f;
    f.show();
    Open(f, file);
    emit f.findChild<QMenu*>("menGraph")->aboutToShow();
    EXPECT_TRUE(f.findChild<QAction*>("menGraphFuncFlow")->isEnabled());
    ASSERT_TRUE(f.CalcDlg()->Prepare(f.DataBase(), {}, true));
    f.CalcDlg()->Button1Click();
    EXPECT_EQ(f.CalcDlg()->ResultText().toStdString(), "1.20000E+02 l");
}

TEST_F(CalcWindows, ReCalcOnlyAfterAChange)
{
    TDataBase db(nullptr, nullptr);
    for (int k = 0; k < 2; ++k) {
        TChartSeries& s = db.Chart().AddSeries();
        s.nTag = k;
        for (int i = 0; i < 4; ++i) s.AddPoint(i * 10.0, float(i + 1));
        db.Settings().CurveList.Add()->sChannelName.Value = "T" + std::to_string(k);
        s.sTitle = "T" + std::to_string(k);
        db.Curve_AxisSet(k, 1);
    }
    db.Axis_MinMaxSet(0, 0, 30);
    TfrmViewCalc w;
    w.DataBase = &db;
    w.Clear();
    w.ReCalc();
    w.ReCalc();
    EXPECT_EQ(w.Cnt1, 2);
    EXPECT_EQ(w.Cnt2, 1);
    ASSERT_EQ(w.Rows().size(), 8u);
    EXPECT_EQ(w.Rows()[3], (std::vector<std::string>{"", "STDEF=", "1.29099E+00"}));

    // hiding a curve drops its rows
    db.Curve_AxisSet(0, 0);
    w.ReCalc();
    EXPECT_EQ(w.Cnt2, 2);
    ASSERT_EQ(w.Rows().size(), 4u);
    EXPECT_EQ(w.Rows()[0][0], "T1");

    // zoomed to one point: no spread
    db.Axis_MinMaxSet(0, 11, 20);
    w.ReCalc();
    ASSERT_EQ(w.Rows().size(), 4u);
    EXPECT_EQ(w.Rows()[3][2], "");

    // a curve without limits, or with them switched off, gives no limit rows
    TfrmViewLimit l;
    l.DataBase = &db;
    db.Axis_MinMaxSet(0, 0, 30);
    l.ReCalc();
    EXPECT_TRUE(l.Rows().empty());
    db.Settings().CurveList.GetItem(1)->LAlarm.Value = 2;
    db.Settings().CurveList.GetItem(1)->LValue1.Value = 2.5;
    l.ReCalc();
    EXPECT_EQ(l.Rows(), (TCalcRows{{"T1", "Out of limits time=", "0+00:00:10"},
                                   {"", "Within limits time=", "0+00:00:20"}}));
}

TEST_F(CalcWindows, IntegralDialogListAndResult)
{
    TDataBase db(nullptr, nullptr);
    TChartSeries& s = db.Chart().AddSeries();
    for (int i = 0; i <= 12; ++i) s.AddPoint(i * 10.0, 60);
    TQisSettingsCurve* c = db.Settings().CurveList.Add();
    c->sModulName.Value = "DRUV";
    c->sChannelName.Value = "H-F";
    c->sUnit.Value = "_l/m";
    s.sTitle = "Flow";
    db.Curve_AxisSet(0, 0);
    TfrmCalcDlg dlg;
    // nothing shown: nothing offered
    EXPECT_FALSE(dlg.Prepare(db, {}, false));
    EXPECT_FALSE(dlg.Execute(db, {}, true));
    db.Curve_AxisSet(0, 1);
    db.Axis_MinMaxSet(0, 0, 120);
    ASSERT_TRUE(dlg.Prepare(db, {}, true));
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Berechnung des Durchflusses");
    EXPECT_EQ(dlg.RangeText(false).toStdString(), "0    (Zeitachse X)");
    EXPECT_EQ(dlg.CurveList()->count(), 1);
    EXPECT_EQ(dlg.ResultText().toStdString(), "");
    dlg.Button1Click();
    EXPECT_EQ(dlg.ResultText().toStdString(), "1.20000E+02 l");
    ASSERT_TRUE(dlg.Prepare(db, {}, false));
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Numerische Integration");
    EXPECT_EQ(dlg.ResultText().toStdString(), "");
    dlg.Button1Click();
    EXPECT_EQ(dlg.ResultText().toStdString(), "7.20000E+03 _l/m * s");
}

TEST_F(CalcWindows, ProbePrintsTheRowsOfAllThreeWindows)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TProbe r = RunProbe({QString::fromStdString(file), "0", "99"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto st = Rows(r.json["statistics_window_rows"]);
    ASSERT_EQ(st.size(), 12u);
    // T3: 0.0, 0.1 .. 9.9 V
    EXPECT_EQ(st[9][1], "Maximum=");
    EXPECT_EQ(st[8][0], "M1, T3, V");
    const auto lt = Rows(r.json["limit_window_rows"]);
    ASSERT_EQ(lt.size(), 4u);
    EXPECT_EQ(lt[0][1], "Ausserhalb der Limite=");
    const QJsonArray in = r.json["integral"].toArray();
    ASSERT_EQ(in.size(), 3);
    EXPECT_EQ(in[2].toObject()["tag"].toInt(), 2);
    // the integral of t / 10 over 0 .. 99 s (single-precision values)
    EXPECT_EQ(in[2].toObject()["text"].toString().toStdString(), "4.90050E+02 V * s");
    // the table window's first 50 rows: [seconds, [T1, T2, T3]], T2's gap at 40 s is null
    const QJsonArray tab = r.json["table_rows"].toArray();
    ASSERT_EQ(tab.size(), 50);
    for (int i : {0, 39, 40, 49}) {
        const QJsonArray row = tab[i].toArray();
        ASSERT_EQ(row.size(), 2) << i;
        EXPECT_NEAR(row[0].toDouble(), i, 1e-6) << i;
        const QJsonArray v = row[1].toArray();
        ASSERT_EQ(v.size(), 3) << i;
        EXPECT_DOUBLE_EQ(v[0].toDouble(), 5 + i % 30) << i;
        if (i == 40) { EXPECT_TRUE(v[1].isNull()); }
        else EXPECT_DOUBLE_EQ(v[1].toDouble(), 20 + i % 10) << i;
        // the Single's own digits: 3.9, not 3.9000000953674316
        EXPECT_DOUBLE_EQ(v[2].toDouble(), i / 10.0) << i;
    }

    // one channel, English texts
    r = RunProbe({QString::fromStdString(file), "0", "99", "--shown", "2", "--lang", "en"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(r.json["statistics_window_rows"]).size(), 4u);
    EXPECT_EQ(Rows(r.json["statistics_window_rows"])[3][1], "STDEF=");
    EXPECT_TRUE(Rows(r.json["limit_window_rows"]).empty());
    EXPECT_EQ(r.json["integral"].toArray().size(), 1);
    // only the shown curve's values, from the first time at or after XMIN
    r = RunProbe({QString::fromStdString(file), "30.5", "99", "--shown", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray one = r.json["table_rows"].toArray();
    ASSERT_EQ(one.size(), 50);
    EXPECT_NEAR(one[0].toArray()[0].toDouble(), 31, 1e-6);
    EXPECT_EQ(one[0].toArray()[1].toArray(), QJsonArray{3.1});

    // French texts, a range after the last sample: nothing to show
    r = RunProbe({QString::fromStdString(file), "200", "300", "--lang", "fr"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Rows(r.json["statistics_window_rows"]).empty());
    // the table window stops at the last time: one row, 99 s
    ASSERT_EQ(r.json["table_rows"].toArray().size(), 1);
    EXPECT_NEAR(r.json["table_rows"].toArray()[0].toArray()[0].toDouble(), 99, 1e-6);
    EXPECT_EQ(r.json["integral"].toArray()[0].toObject()["text"].toString().toStdString(), "0.00000E+00 °C * s");

    EXPECT_EQ(RunProbe({QString::fromStdString(Dir.File("none.qir")), "0", "1"}).exitCode, 1);
    for (const QStringList& bad : {QStringList{"x"}, QStringList{"f", "a", "1"},
                                   QStringList{"f", "0", "1", "--lang", "it"}, QStringList{"f", "0", "1", "--shown", "a"}})
        EXPECT_EQ(RunProbe(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// The statistics and limit times of a window count the points it shows, not
// the first one after its right edge that the line runs on to: curve A of the
// tools' sample holds 1, 4, 7 at 0, 10, 20 s and 10 at 40 s.
TEST_F(CalcWindows, ProbeCountsOnlyThePointsInsideTheWindow)
{
    const std::string file = Dir.File("sample.qir");
    QProcess job;
    job.start(QIR_BIN_DIR "/qir_tooljob", {"sample", QString::fromStdString(file)});
    ASSERT_TRUE(job.waitForFinished(30000));
    ASSERT_EQ(job.exitCode(), 0);
    const TProbe r = RunProbe({QString::fromStdString(file), "0", "25", "--shown", "0", "--lang", "en"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto st = Rows(r.json["statistics_window_rows"]);
    ASSERT_EQ(st.size(), 4u);
    EXPECT_EQ(st[0][2], "1");
    EXPECT_EQ(st[1][2], "7");
    EXPECT_EQ(st[2][2], "4");
    const auto lt = Rows(r.json["limit_window_rows"]);
    ASSERT_EQ(lt.size(), 2u);
    EXPECT_EQ(lt[1], (std::vector<std::string>{"", "Within limits time=", "0+00:00:20"}));
    // the integral, cut at the edge with the line's value there, stays
    EXPECT_EQ(r.json["integral"].toArray()[0].toObject()["text"].toString().toStdString(), "1.16875E+02 °C * s");
}

// Pictures for looking, not asserting:
//   QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/viewer/viewer_ui_tests --gtest_filter=CalcWindows.Screenshots
TEST_F(CalcWindows, Screenshots)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    auto save = [dir](QWidget& w, const char* name) {
        QApplication::processEvents();
        w.grab().save(QString(dir) + "/" + name);
    };
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    OpenAllCalcWindows(f, file);
    if (HasFatalFailure()) return;
    save(*f.ViewCalcWindow(), "viewer_statistics.png");
    save(*f.ViewLimitWindow(), "viewer_limits.png");
    save(*f.CalcDlg(), "viewer_integral.png");
    f.CalcDlg()->hide();
}

// In English and French the statistics, limit and integral windows show no
// German row of any table.
TEST_F(CalcWindows, EnglishAndFrenchWindowsShowNoGermanRow)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    shown::InEnglishAndFrench(ViewerLanguageTable(), [&](int) {
        TForm1 f;
        OpenAllCalcWindows(f, file);
        if (HasFatalFailure()) return;
        shown::ExpectWindowsShowNoGermanRow();
        f.CalcDlg()->hide();
    });
}

// The statistics and limit windows leave the screen on every way off the
// graph: the preview, the report, the table and the configuration view.
TEST_F(CalcWindows, HiddenOnTheWayToThePreviewAndTheReport)
{
    std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    TForm1 f;
    f.show();
    Open(f, file);
    TfrmViewCalc* vc = f.ViewCalcWindow();
    TfrmViewLimit* vl = f.ViewLimitWindow();
    auto shown = [&] {
        f.findChild<QAction*>("menViewGraph")->trigger();
        f.resize(f.width() + 1, f.height()); // busy: idle processing shows them
        return SpinUntil([&] { return vc->isVisible() && vl->isVisible(); });
    };
    f.findChild<QAction*>("menGraphFuncCalc")->trigger();
    f.findChild<QAction*>("menGraphFuncLimit")->trigger();
    ASSERT_TRUE(shown());

    f.findChild<QAction*>("menFilePrintPreview")->trigger();
    ASSERT_EQ(f.WorkPage(), 2);
    EXPECT_FALSE(vc->isVisible());
    EXPECT_FALSE(vl->isVisible());
    f.findChild<QAction*>("menBack")->trigger();
    ASSERT_TRUE(shown());

    bool hiddenDuringReport = false;
    WhenModal(
        [&](QWidget* w) {
            hiddenDuringReport = !vc->isVisible() && !vl->isVisible();
            w->findChild<QPushButton*>("btnCancel")->click();
        },
        "TfrmReport");
    f.findChild<QAction*>("menFilePrintReport")->trigger();
    EXPECT_TRUE(hiddenDuringReport);
    ASSERT_TRUE(shown());

    for (const char* view : {"menViewTable", "menViewCfg"}) {
        f.findChild<QAction*>(view)->trigger();
        EXPECT_FALSE(vc->isVisible()) << view;
        EXPECT_FALSE(vl->isVisible()) << view;
        ASSERT_TRUE(shown());
    }
}
