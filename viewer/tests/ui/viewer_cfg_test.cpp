// The configuration view and the file commands of the viewer window offscreen:
// edits reach the chart, the settings file and the next opening; invalid
// numbers refuse; templates; the visible time window through the real cutter.
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "viewer/FileThread.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uSettingsFile.h"
#include "viewer/tests/ui/ViewerUiFixtures.h"
#include "viewer/ui/uViewerCfg.h"
#include "viewer/ui/uViewerCfgCurves.h"
#include "viewer/ui/uViewerTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include <sys/stat.h>

using namespace vui;

namespace {

// The lookup goes by type and name together, so a wrong type gives null just as a wrong name does.
// The failure is recorded but the test goes on, and a caller that uses the result directly then
// works on a null pointer.
template <typename T>
T* Find(QWidget& w, const char* name)
{
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The next file dialog takes Name (a full path) and is confirmed; Proposal
// gets the name it proposed.
void ChooseFile(const std::string& Name, std::string* Proposal = nullptr)
{
    // Arms a handler for a dialog that comes up later, so this has to run before the command that
    // opens it: that command blocks until its dialog is closed. Name is copied into the handler,
    // but Proposal is a bare pointer and its string must live until the dialog has been handled.
    WhenModal(
        [Name, Proposal](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            // Read before selectFile puts Name into the same entry. Without an entry of that name
            // Proposal keeps its old value, so a caller can start it with a marker to tell "not
            // read" from "empty".
            if (Proposal && edit) *Proposal = edit->text().toStdString();
            d->selectFile(QString::fromStdString(Name));
            // QFileDialog declares accept as protected; through QDialog it is public, and the
            // virtual call still runs the file dialog's own checks, such as the overwrite
            // question.
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
}

// The next box is the save dialog's overwrite question: Yes.
void ConfirmOverwrite(std::function<void()> Then)
{
    // Then runs after the click but before the question's event loop has returned, so it can arm a
    // handler for a further box before the command gets to open one.
    WhenModal(
        [Then](QWidget* w) {
            auto* b = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(b, nullptr);
            b->button(QMessageBox::Yes)->click();
            Then();
        },
        "QMessageBox");
}

// The cutter's folder serves as the tool folder for CheckTools, so the text export test also needs
// the converter next to the cutter.
std::string BinDir() { return GetFilePath(QIR_CUTTER_EXE); }

} // namespace

class ViewerCfg : public TViewerTest {
protected:
    void SetUp() override
    {
        TViewerTest::SetUp();
        // the cutter and the converter started by the window
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // Opens the configuration view on one of its tabs. State 2 is this view, state 0 the chart. A
    // failed ASSERT leaves just this helper and not the calling test, which then goes on in the
    // wrong view.
    void EnterCfg(TForm1& f, int Tab)
    {
        Act(f, "menViewCfg")->trigger();
        ASSERT_EQ(f.ViewState(), 2);
        f.CfgView()->setCurrentIndex(Tab);
        // A tab change can be refused when an entry is invalid, and setCurrentIndex reports
        // nothing, so the index is read back.
        ASSERT_EQ(f.CfgView()->currentIndex(), Tab);
    }

    // Records a second apart; the last two channels hold no value.
    std::string FiveChannelFile(const std::string& name)
    {
        std::string path = Dir.File(name);
        vfix::TQirWriter w(path);
        w.Creator("qirta_reader.exe").Start(8000.0);
        w.Channels({"M1", "M1", "M1", "M1", "M1"}, {"A", "B", "C", "D", "E"}, {"V", "V", "V", "V", "V"});
        std::vector<vfix::TRec> recs;
        // Times are in days, so i / 86400 is i seconds. Each value tells its channel and its
        // second: 220 is channel C at second 20, 112 is channel B at second 12. The save and
        // export tests rely on this.
        for (int i = 0; i < 100; ++i)
            recs.push_back({i / 86400.0, {float(i), float(100 + i), float(200 + i), NoValue, NoValue}});
        w.Data(recs);
        w.Close();
        return path;
    }

    // Channels with logger names: the extended view.
    std::string LoggerFile(const std::string& name)
    {
        std::string path = Dir.File(name);
        vfix::TQirWriter w(path);
        w.Creator("qirta_reader.exe").Start(8000.0);
        w.Channels({"SN1", "SN2"}, {"T1", "T2"}, {"°C", "°C"});
        w.Strings(btLoggerName, {"Halle", "Keller"});
        w.Data({{0.0, {1, 2}}, {1 / 86400.0, {3, 4}}});
        w.Close();
        return path;
    }
};

// The first window edits, applies and saves, and it is gone before the second one opens the file.
// What the second window shows can thus come only from the stored settings and not from memory.
TEST_F(ViewerCfg, ChangeShowsInTheChartIsSavedAndComesBack)
{
    const std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    {
        TForm1 f;
        f.show();
        Open(f, file);
        TDataBase& db = f.DataBase();
        EnterCfg(f, cfgCurves);
        EXPECT_TRUE(f.Modified()) << "entering counts as a change";
        TCfgCurveModel* m = f.CfgView()->CurveTable()->Model();
        ASSERT_EQ(m->rowCount(), 3);
        // T2 to the right axis in green-blue, width 4, points
        ASSERT_TRUE(m->setData(m->index(1, ccAxis), 2, Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(1, ccColor), 0x00AA5500u, Qt::EditRole));
        // The cell takes the index of a choice counted from 0, so 3 means width 4. Axis and style
        // are different: their index is the stored value itself.
        ASSERT_TRUE(m->setData(m->index(1, ccWidth), 3, Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(1, ccStyle), 2, Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(1, ccFormat), "0.000", Qt::EditRole));
        // the chart does not change before the view is left
        EXPECT_EQ(db.Curve_AxisGet(1), 1);
        f.CfgView()->setCurrentIndex(cfgAxisLeft);
        Find<QLineEdit>(f, "edtCfgAxisLeftName")->setText("Temperatur");
        Find<QCheckBox>(f, "chkCfgAxisLeftAuto")->setChecked(false);
        Find<QLineEdit>(f, "edtCfgAxisLeftMin")->setText("-5");
        Find<QLineEdit>(f, "edtCfgAxisLeftMax")->setText("45.5");
        f.CfgView()->setCurrentIndex(cfgGeneral);
        Find<QPlainTextEdit>(f, "memCfgTitle")->setPlainText("Halle 3\nWoche 12");
        // Leaving the view stores the open tab and applies everything; the checks below read the
        // chart's set and then the drawn axis itself.
        Act(f, "menViewGraph")->trigger();
        ASSERT_EQ(f.ViewState(), 0);
        EXPECT_EQ(db.Curve_AxisGet(1), 2);
        EXPECT_EQ(db.Curve_ColorGet(1), 0x00AA5500);
        EXPECT_EQ(db.Curve_WidthGet(1), 4);
        EXPECT_EQ(db.Curve_TypeGet(1), 2);
        EXPECT_EQ(db.Curve_FormatGet(1), "0.000");
        EXPECT_EQ(db.Axis_NameGet(1), "Temperatur");
        EXPECT_FALSE(db.Axis_AutoGet(1));
        EXPECT_DOUBLE_EQ(db.Axis_MinGet(1), -5);
        EXPECT_DOUBLE_EQ(db.Axis_MaxGet(1), 45.5);
        EXPECT_EQ(f.Chart()->yAxis->label().toStdString(), "Temperatur");
        EXPECT_DOUBLE_EQ(f.Chart()->yAxis->range().upper, 45.5);
        EXPECT_EQ(db.Chart().Title.Lines, (std::vector<std::string>{"Halle 3", "Woche 12"}));
        Act(f, "menFileSave")->trigger();
        EXPECT_FALSE(f.Modified());
    }
    const std::string qis = ReadText(ReplaceFileExt(file, ".qis"));
    // The title lines are stored as one value: each line in double quotes, separated by commas,
    // the whole in single quotes.
    EXPECT_NE(qis.find("Title='\"Halle 3\",\"Woche 12\"'"), std::string::npos) << qis;
    TForm1 g;
    g.show();
    Open(g, file);
    TDataBase& db = g.DataBase();
    EXPECT_EQ(db.Curve_AxisGet(1), 2);
    EXPECT_EQ(db.Curve_ColorGet(1), 0x00AA5500);
    EXPECT_EQ(db.Axis_NameGet(1), "Temperatur");
    EXPECT_DOUBLE_EQ(db.Axis_MaxGet(1), 45.5);
    EXPECT_EQ(db.Chart().Title.Lines, (std::vector<std::string>{"Halle 3", "Woche 12"}));
    // and the view shows the stored values
    EnterCfg(g, cfgAxisLeft);
    EXPECT_EQ(Find<QLineEdit>(g, "edtCfgAxisLeftName")->text().toStdString(), "Temperatur");
    EXPECT_FALSE(Find<QCheckBox>(g, "chkCfgAxisLeftAuto")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(g, "edtCfgAxisLeftMin")->isEnabled());
}

// Walks through every way out of a tab with an invalid entry, then shows that the same view can be
// left once the entry is valid or no longer needed.
TEST_F(ViewerCfg, InvalidNumbersRefuseAndKeepWhatWasStoredBefore)
{
    const std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    f.activateWindow();
    // The focus is checked further down, so the window is made active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Open(f, file);
    TDataBase& db = f.DataBase();
    EnterCfg(f, cfgAxisLeft);
    Find<QCheckBox>(f, "chkCfgAxisLeftAuto")->setChecked(false);
    Find<QLineEdit>(f, "edtCfgAxisLeftMin")->setText("5");
    auto* max = Find<TValidateEdit>(f, "edtCfgAxisLeftMax");
    // "1e" begins an exponent but has no digits after it, so it can be an intermediate state of
    // typing and still is no number.
    max->setText("1e");
    // neither another tab, nor another view, nor a saving command
    f.CfgView()->setCurrentIndex(cfgGeneral);
    // The refusal shows only in the index, which has to be back on the tab with the invalid entry.
    EXPECT_EQ(f.CfgView()->currentIndex(), cfgAxisLeft);
    Act(f, "menViewGraph")->trigger();
    EXPECT_EQ(f.ViewState(), 2);
    // Choosing the other view would move the check mark in the menu, so a refusal has to leave it
    // on the view that stays open.
    EXPECT_TRUE(Act(f, "menViewCfg")->isChecked());
    Act(f, "menFileSave")->trigger();
    EXPECT_FALSE(std::filesystem::exists(ReplaceFileExt(file, ".qis")));
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.focusWidget(), max);
    // the minimum before it is stored, the chart is untouched
    EXPECT_DOUBLE_EQ(db.Cfg_Axis_MinGet(1), 5);
    EXPECT_FALSE(db.Cfg_Axis_AutoGet(1));
    EXPECT_TRUE(db.Axis_AutoGet(1));

    // garbage in a range the time axis does not use is not looked at
    max->setText("40");
    f.CfgView()->setCurrentIndex(cfgAxisBottom);
    ASSERT_EQ(f.CfgView()->currentIndex(), cfgAxisBottom);
    Find<QCheckBox>(f, "chkCfgAxisBottomAuto")->setChecked(true);
    Find<QLineEdit>(f, "edtCfgAxisBottomMin")->setText("xyz");
    const double minBefore = db.Cfg_Axis_MinGet(0);
    Act(f, "menViewGraph")->trigger();
    EXPECT_EQ(f.ViewState(), 0);
    // With the automatic range on, "xyz" is neither an error nor stored, so the minimum from
    // before stays.
    EXPECT_DOUBLE_EQ(db.Cfg_Axis_MinGet(0), minBefore);
    EXPECT_DOUBLE_EQ(db.Axis_MaxGet(1), 40);
}

TEST_F(ViewerCfg, CurveTableCells)
{
    // widths outside 1..10 show clamped; plain files have read-only names
    const std::string file = ThreeChannelFile();
    // The widths lie just outside both ends of the range, so 0 shows as 1 and 11 as 10. The third
    // curve gets no section and therefore shows as inactive.
    WriteText(ReplaceFileExt(file, ".qis"),
              "[Curve0]\r\nModulName=M1\r\nChannelName=T1\r\nAxis=1\r\nWidth=0\r\n"
              "[Curve1]\r\nModulName=M1\r\nChannelName=T2\r\nAxis=7\r\nWidth=11\r\n");
    TForm1 f;
    f.show();
    Open(f, file);
    EnterCfg(f, cfgCurves);
    TCfgCurveTable* t = f.CfgView()->CurveTable();
    TCfgCurveModel* m = t->Model();
    // Reads the text a user sees, not the stored number. The lambda, the table and the model are
    // used again after other files are opened, so the test also relies on the view keeping the
    // same objects for each file.
    auto cell = [&](int r, int c) { return m->data(m->index(r, c), Qt::DisplayRole).toString().toStdString(); };
    EXPECT_EQ(cell(0, ccNumber), "1");
    EXPECT_EQ(cell(0, ccWidth), "1");
    EXPECT_EQ(cell(1, ccWidth), "10");
    EXPECT_EQ(cell(0, ccAxis), "links");
    EXPECT_EQ(cell(2, ccAxis), "inaktiv");
    EXPECT_EQ(cell(0, ccStyle), "Linie");
    EXPECT_EQ(m->headerData(ccWidth, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Strichstärke");
    EXPECT_FALSE(m->flags(m->index(0, ccName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, ccAxis)) & Qt::ItemIsEditable);
    EXPECT_TRUE(t->isColumnHidden(ccSerial));
    EXPECT_EQ(t->columnWidth(ccName), 185);
    // Enter starts editing the focused cell; the choice ends in the settings
    t->setFocus();
    t->setCurrentIndex(m->index(1, ccStyle));
    QTest::keyClick(t, Qt::Key_Return);
    ASSERT_TRUE(t->Editing());
    auto* box = t->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    // Changing the tab has to end the open cell editor and take over its choice; without that the
    // choice just made in the box would be lost.
    f.CfgView()->setCurrentIndex(cfgGeneral);
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(f.DataBase().Cfg_Curve_TypeGet(1), 1);
    EXPECT_EQ(cell(1, ccStyle), "Line+Punkt");

    // a file whose curves name their loggers: serial numbers and editable names
    const std::string loggers = LoggerFile("loggers.qir");
    Act(f, "menViewGraph")->trigger();
    Open(f, loggers);
    EnterCfg(f, cfgCurves);
    // The serial number column appears and the name column gives up space for it, going from 185
    // to 100.
    EXPECT_FALSE(t->isColumnHidden(ccSerial));
    EXPECT_EQ(t->columnWidth(ccName), 100);
    EXPECT_EQ(cell(1, ccSerial), "SN2");
    EXPECT_TRUE(m->flags(m->index(0, ccName)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Find<QCheckBox>(f, "chkCfgShowQirName")->isEnabled());

    // undo while a name is edited: the edit goes, the name comes from the chart
    const std::string chartName = f.DataBase().Curve_NameGet(0);
    t->setCurrentIndex(m->index(0, ccName));
    t->edit(m->index(0, ccName));
    auto* edit = t->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("verworfen");
    // Now two kinds of edits are pending: text in an open editor in the first row and a name
    // already handed to the model in the second. The command has to drop both.
    ASSERT_TRUE(m->setData(m->index(1, ccName), "auch verworfen", Qt::EditRole));
    Act(f, "menCfgRedo")->trigger();
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(f.DataBase().Cfg_Curve_NameGet(0), chartName);
    EXPECT_EQ(f.DataBase().Cfg_Curve_NameGet(1), f.DataBase().Curve_NameGet(1));

    // a file without curves: only the heading row
    const std::string empty = Dir.File("empty.qir");
    {
        vfix::TQirWriter w(empty);
        w.Creator("qirta_reader.exe").Start(8000.0);
        w.Channels({"M1"}, {"T1"}, {"°C"});
        w.Close();
    }
    Act(f, "menViewGraph")->trigger();
    Open(f, empty);
    EnterCfg(f, cfgCurves);
    // The model is still the one that held the previous file's curves, so this also shows that its
    // old rows are gone.
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_TRUE(t->horizontalHeader()->isVisible());
}

// Follows the time axis tab through both types: which controls each one shows, what is stored on
// leaving the tab, and how the pickers turn a choice into seconds.
TEST_F(ViewerCfg, TimeAxisControlsFollowTheType)
{
    const std::string file = ThreeChannelFile();
    // Type 1 uses the list of relative formats, and 9 lies beyond its end. The automatic range is
    // off, so the limits and their pickers are in use.
    WriteText(ReplaceFileExt(file, ".qis"), "[Axis Bottom]\r\nXType=1\r\nFormat=9\r\nAuto=0\r\n");
    TForm1 f;
    f.show();
    Open(f, file);
    EnterCfg(f, cfgAxisBottom);
    auto* rel = Find<QComboBox>(f, "cbxCfgAxisBottomRelFormat");
    EXPECT_TRUE(rel->isVisible());
    EXPECT_EQ(rel->currentIndex(), 0) << "a stored style beyond the list shows the first";
    EXPECT_FALSE(Find<QComboBox>(f, "cbxCfgAxisBottomFormat")->isVisible());
    EXPECT_TRUE(Find<QPushButton>(f, "abtCfgAxisBottomMin")->isVisible());
    EXPECT_TRUE(Find<QPushButton>(f, "btnCfgAxisBottomHelp")->isEnabled());
    rel->setCurrentIndex(4);
    auto* type = Find<QComboBox>(f, "cbxCfgAxisBottomType");
    // the seconds type: only the number formats, no pickers
    type->setCurrentIndex(0);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it
    // itself to make the controls follow.
    emit type->activated(0);
    EXPECT_TRUE(Find<QComboBox>(f, "cbxCfgAxisBottomFormat")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(f, "abtCfgAxisBottomMin")->isVisible());
    type->setCurrentIndex(1);
    emit type->activated(1);
    f.CfgView()->setCurrentIndex(cfgCursors);
    EXPECT_EQ(f.DataBase().Cfg_Axis_XTypeGet(), 1);
    // The position chosen in the relative list is stored as text. It was set before the detour
    // through the seconds type and has survived it.
    EXPECT_EQ(f.DataBase().Cfg_Axis_FormatGet(0), "4");
    // the cursors' X formats only for the seconds type
    EXPECT_FALSE(Find<QComboBox>(f, "cbxCfgCursor1FormatX")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(f, "cbxCfgCursor1FormatY")->isEnabled());
    // the pickers write seconds into their entries
    f.CfgView()->setCurrentIndex(cfgAxisBottom);
    Find<QCheckBox>(f, "chkCfgAxisBottomAuto")->setChecked(false);
    WhenModal([](QWidget* w) {
        // The third interval in the list is five minutes, which arrives in the entry as 300
        // seconds.
        w->findChild<QComboBox*>("cbxInterval")->setCurrentIndex(2);
        w->findChild<QPushButton*>("btnOK")->click();
    });
    Find<QPushButton>(f, "abtCfgAxisBottomInc")->click();
    EXPECT_EQ(Find<QLineEdit>(f, "edtCfgAxisBottomInc")->text().toStdString(), "300");
    WhenModal([](QWidget* w) {
        // The entry reads days+hours:minutes:seconds, so this is one and a half hours: 3600 + 1800
        // = 5400 seconds.
        w->findChild<QLineEdit*>("medDateTime")->setText("000+01:30:00.000");
        w->findChild<QPushButton*>("btnOK")->click();
    });
    Find<QPushButton>(f, "abtCfgAxisBottomMax")->click();
    EXPECT_EQ(Find<QLineEdit>(f, "edtCfgAxisBottomMax")->text().toStdString(), "5400");
    // the hint of the time axis
    std::string text;
    // Armed before the click, since the hint is modal and the click returns only after it is
    // closed.
    TakeBox(text);
    Find<QPushButton>(f, "btnCfgAxisBottomHelp")->click();
    EXPECT_EQ(text, "Hinweis:\nDie Beschriftung der Zeitachse erfolgt von rechts !\n"
                    "Geben Sie daher einen Endwert ein, welcher auf dem gewünschten Intervall liegt.");
}

TEST_F(ViewerCfg, TemplateAppliesToAnotherFileWithTheSameChannels)
{
    const std::string a = ThreeChannelFile("a.qir");
    const std::string b = ThreeChannelFile("b.qir");
    const std::string tmpl = Dir.File("look.qis");
    TForm1 f;
    f.show();
    Open(f, a);
    TDataBase& db = f.DataBase();
    db.Curve_AxisSet(2, 2);
    db.Curve_ColorSet(2, 0x000080FF);
    db.Axis_NameSet(2, "Spannung");
    // The values above were set directly in the database, past the window, so the window has to be
    // told of the change.
    f.SetModified(true);
    // only the hint while the settings are modified
    std::string text;
    TakeBox(text);
    Act(f, "menFileTemplateSave")->trigger();
    EXPECT_EQ(text, "Bitte zuerst die Datei speichern !");
    EXPECT_FALSE(std::filesystem::exists(tmpl));
    Act(f, "menFileSave")->trigger();
    ChooseFile(tmpl);
    Act(f, "menFileTemplateSave")->trigger();
    ASSERT_TRUE(std::filesystem::exists(tmpl));
    EXPECT_EQ(f.TemplateFile(), tmpl);

    Open(f, b);
    // The second file has no settings of its own, so its third curve starts inactive. This proves
    // that the axis 2 seen below comes from the template and not from the first file.
    EXPECT_EQ(db.Curve_AxisGet(2), 0);
    // An annotation that the template does not contain, to show that applying one replaces the
    // annotations instead of adding to them.
    f.InsertText("weg damit", 10, 10);
    ChooseFile(tmpl);
    Act(f, "menFileTemplateUse")->trigger();
    EXPECT_EQ(db.Curve_AxisGet(2), 2);
    EXPECT_EQ(db.Curve_ColorGet(2), 0x000080FF);
    EXPECT_EQ(db.Axis_NameGet(2), "Spannung");
    EXPECT_TRUE(f.Chart()->yAxis2->visible());
    EXPECT_TRUE(f.Modified());
    for (const auto& t : db.Chart().Tools) EXPECT_NE(t.sText, "weg damit") << "annotations are replaced";
}

// A template that is not read (too large, not a regular file) says why in a
// box and changes nothing: the settings shown stay, Save stays off.
TEST_F(ViewerCfg, ATemplateThatIsNotReadSaysWhyAndChangesNothing)
{
    const std::string file = ThreeChannelFile();
    const std::string large = Dir.File("large.qis"), fifo = Dir.File("fifo.qis");
    WriteText(large, "[General]\n");
    // One byte over the limit, the smallest size that has to be refused. The file is extended
    // without writing its contents.
    std::filesystem::resize_file(large, cMaxSettingsFileSize + 1);
    // No one opens this FIFO for writing, so an ordinary blocking open for reading would hang
    // here; the refusal has to come before such a wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    const int axis = db.Curve_AxisGet(0);
    struct TCase {
        std::string sFile, sReason;
    };
    for (const TCase& c : {TCase{large, "Sie ist größer als 16 MiB."}, TCase{fifo, rsAfNotRegular.Text()}}) {
        // The second case runs in the same window, so this also checks that the first refusal left
        // no trace.
        ASSERT_FALSE(f.Modified());
        std::string text;
        ChooseFile(c.sFile);
        // Both handlers are armed before the command, because the file dialog and the box follow
        // each other inside a single trigger.
        TakeBox(text);
        Act(f, "menFileTemplateUse")->trigger();
        EXPECT_EQ(text, "Die Vorlage [" + c.sFile + "] kann nicht gelesen werden !\n" + c.sReason);
        EXPECT_FALSE(f.Modified()) << c.sFile;
        EXPECT_FALSE(Act(f, "menFileSave")->isEnabled()) << c.sFile;
        EXPECT_EQ(db.Curve_AxisGet(0), axis);
    }
}

TEST_F(ViewerCfg, MissingToolsDisableTheTimeWindowCommands)
{
    const std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    struct TCase {
        bool cutter, csv;
        bool saveAs, exportText;
    };
    // Both commands need the cutter and the text export needs the converter as well. A missing
    // cutter therefore disables both, a missing converter just the export.
    for (const TCase& c : {TCase{false, true, false, false}, TCase{true, false, true, false},
                           TCase{true, true, true, true}}) {
        const std::string dir = Dir.File(std::to_string(c.cutter) + std::to_string(c.csv)) + "/";
        std::filesystem::create_directories(dir);
        // An empty file is enough, because the check is about the tool being there and the test
        // does not start it. The folders are named after the case, such as "10/" for the cutter
        // alone.
        if (c.cutter) WriteText(dir + "qir_cutter", "");
        if (c.csv) WriteText(dir + "qir2csv", "");
        f.CheckTools(dir);
        QMenu* file = f.findChild<QMenu*>("menFile");
        // The menu is not opened in the test, so its signal is emitted by hand to let the window
        // update the commands. The pointer named file hides the string of that name above.
        emit file->aboutToShow();
        EXPECT_EQ(Act(f, "menFileSaveAs")->isEnabled(), c.saveAs) << dir;
        EXPECT_EQ(Act(f, "menFileExportText")->isEnabled(), c.exportText) << dir;
    }
}

TEST_F(ViewerCfg, SaveAsWritesTheVisibleRecordsOfTheShownChannelsThroughTheCutter)
{
    const std::string file = FiveChannelFile("five.qir");
    // A and C shown, B hidden; D and E are removed as empty
    WriteText(ReplaceFileExt(file, ".qis"),
              "[Curve0]\r\nModulName=M1\r\nChannelName=A\r\nAxis=1\r\n"
              "[Curve1]\r\nModulName=M1\r\nChannelName=B\r\nAxis=0\r\n"
              "[Curve2]\r\nModulName=M1\r\nChannelName=C\r\nAxis=2\r\n");
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    // Five channels were written, but the two without a value are dropped on loading.
    ASSERT_EQ(db.Curve_Count(), 3);
    f.CheckTools(BinDir());
    // The records lie on whole seconds, so the window from 20 to 60.5 ends with second 60: 60 - 20
    // + 1 = 41 records.
    db.Axis_MinMaxSet(0, 20, 60.5); // the zoomed window
    const std::string out = Dir.File("cut/part.qir");
    std::filesystem::create_directories(Dir.File("cut"));

    // the loaded file is neither proposed nor accepted
    std::string proposal = "?", text;
    ChooseFile(file, &proposal);
    // The chosen file exists, so the dialog asks about overwriting first. The window's own message
    // comes after that and is armed from within the answer, so three dialogs are handled in a row.
    ConfirmOverwrite([&text] { TakeBox(text); });
    Act(f, "menFileSaveAs")->trigger();
    EXPECT_EQ(proposal, "");
    EXPECT_EQ(text, "Eingabe- und Ausgabedatei müssen verschieden sein !");

    f.SetModified(true);
    ChooseFile(out);
    Act(f, "menFileSaveAs")->trigger();
    EXPECT_FALSE(f.Modified());
    // The settings file is there as soon as the command returns, while the data file is written by
    // the cutter as a separate process and has to be waited for.
    EXPECT_TRUE(std::filesystem::exists(ReplaceFileExt(out, ".qis")));
    ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(out); }, 30000));

    TDataBase cut(nullptr, nullptr);
    FileLoadStart(cut, out);
    // Loads in the test's own thread, with a callback that does not cancel; FileLoadStart has to
    // prepare the database first.
    TFileThread::Load(cut, nullptr, [] { return false; });
    ASSERT_EQ(cut.Settings().CurveList.Count(), 2);
    EXPECT_EQ(cut.Settings().CurveList.GetItem(0)->sChannelName.Value, "A");
    EXPECT_EQ(cut.Settings().CurveList.GetItem(1)->sChannelName.Value, "C");
    const TChartSeries& s0 = *cut.Chart().Series[0];
    const TChartSeries& s1 = *cut.Chart().Series[1];
    ASSERT_EQ(s0.Count(), 41u); // 20 .. 60 s
    ASSERT_EQ(s1.Count(), 41u);
    for (std::size_t i = 0; i < s0.Count(); ++i) {
        EXPECT_NEAR(s0.X(i), 20.0 + i, 1e-6);
        EXPECT_EQ(s0.Y(i), float(20 + i));
        // C is the third channel of the source but the second of the cut file, since the hidden B
        // was left out. Its first value is 200 + 20 = 220.
        EXPECT_EQ(s1.Y(i), float(220 + i));
    }
}

TEST_F(ViewerCfg, TextExportOfTheShownChannels)
{
    const std::string file = FiveChannelFile("five.qir");
    WriteText(ReplaceFileExt(file, ".qis"),
              "[Curve0]\r\nModulName=M1\r\nChannelName=A\r\nAxis=0\r\n"
              "[Curve1]\r\nModulName=M1\r\nChannelName=B\r\nAxis=1\r\n");
    TForm1 f;
    f.show();
    Open(f, file);
    f.CheckTools(BinDir());
    // Three records of B fall into this window: 110, 111 and 112. The neighbours 109 and 113 must
    // not appear in the text.
    f.DataBase().Axis_MinMaxSet(0, 10, 12);
    const std::string out = Dir.File("five.csv");
    const std::string settings = ReadText(ReplaceFileExt(file, ".qis"));
    f.SetModified(true);
    std::string proposal;
    ChooseFile(out, &proposal);
    Act(f, "menFileExportText")->trigger();
    EXPECT_EQ(proposal, "five.csv");
    // no settings file is written, the modified state stays
    EXPECT_EQ(ReadText(ReplaceFileExt(file, ".qis")), settings);
    EXPECT_TRUE(f.Modified());
    // The file can exist before it is complete, so the wait is for 112, the last value expected,
    // and not just for the name.
    ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(out) && ReadText(out).find("112") != std::string::npos; },
                          30000));
    const std::string csv = ReadText(out);
    EXPECT_NE(csv.find("B"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("113"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("109"), std::string::npos) << csv;
}

// Closing with the configuration view open: "Yes" keeps its edits in the
// settings file, an invalid entry keeps the window.
TEST_F(ViewerCfg, CloseWithTheViewOpenKeepsItsEdits)
{
    const std::string file = ThreeChannelFile();
    const std::string qis = ReplaceFileExt(file, ".qis");
    TForm1 f;
    f.show();
    Open(f, file);
    EnterCfg(f, cfgCurves);
    TCfgCurveModel* m = f.CfgView()->CurveTable()->Model();
    ASSERT_TRUE(m->setData(m->index(0, ccColor), 0x00123456u, Qt::EditRole));
    f.CfgView()->setCurrentIndex(cfgAxisRight);
    Find<QCheckBox>(f, "chkCfgAxisRightAuto")->setChecked(false);
    Find<QLineEdit>(f, "edtCfgAxisRightMax")->setText("x");
    // An armed handler answers one question, so it is armed anew before each close.
    auto yes = [] {
        WhenModal(
            [](QWidget* w) {
                auto* b = w->findChild<QPushButton*>("Yes");
                ASSERT_NE(b, nullptr);
                b->click();
            },
            "QMessageBox");
    };
    yes();
    // The answer was to save, but the invalid maximum cannot be stored, so the close is refused
    // and no settings file is written, not even with the valid colour.
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(std::filesystem::exists(qis));
    Find<QLineEdit>(f, "edtCfgAxisRightMax")->setText("12");
    yes();
    EXPECT_TRUE(f.close());
    const std::string text = ReadText(qis);
    // Colours are stored as decimal numbers: 0x00123456 is 1193046.
    EXPECT_NE(text.find("Color=1193046"), std::string::npos) << text;
}

// Leaving the view by the preview, the report or "Zurück" from there stores
// and applies its edits, and an invalid entry refuses them all.
TEST_F(ViewerCfg, PreviewAndReportLeaveTheViewWithItsEditsOrAreRefused)
{
    const std::string file = ThreeChannelFile();
    TForm1 f;
    f.show();
    Open(f, file);
    TDataBase& db = f.DataBase();
    // Types key by key as a user does; selecting first makes the new text replace the old one
    // instead of being added to it.
    auto type = [&](const char* name, const char* text) {
        auto* e = Find<QLineEdit>(f, name);
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    EnterCfg(f, cfgAxisLeft);
    type("edtCfgAxisLeftName", "Druck");
    Act(f, "menFilePrintPreview")->trigger();
    ASSERT_EQ(f.WorkPage(), 2);
    EXPECT_EQ(db.Axis_NameGet(1), "Druck");
    EXPECT_EQ(f.Chart()->yAxis->label().toStdString(), "Druck");
    Act(f, "menBack")->trigger();
    EXPECT_EQ(f.WorkPage(), 0);
    // Going back from the preview leads to the chart and not to the configuration view it was
    // opened from, as that view was already left with its edits applied.
    EXPECT_EQ(f.ViewState(), 0);

    // an invalid maximum: neither the preview nor the report
    EnterCfg(f, cfgAxisLeft);
    Find<QCheckBox>(f, "chkCfgAxisLeftAuto")->setChecked(false);
    type("edtCfgAxisLeftMin", "0");
    type("edtCfgAxisLeftMax", "1e");
    Act(f, "menFilePrintPreview")->trigger();
    EXPECT_EQ(f.WorkPage(), 0);
    EXPECT_EQ(f.ViewState(), 2);
    // The one report that comes up is closed.
    bool reported = false;
    // Armed once for two commands: the refused report leaves the handler waiting, and the valid
    // one further down uses it. That is why reported must be false first and true later without
    // being armed again.
    WhenModal(
        [&](QWidget* w) {
            reported = true;
            w->findChild<QPushButton*>("btnCancel")->click();
        },
        "TfrmReport");
    Act(f, "menFilePrintReport")->trigger();
    EXPECT_FALSE(reported);
    EXPECT_EQ(f.ViewState(), 2);
    // The valid minimum and the switched-off automatic range were entered too, yet none of it has
    // reached the chart.
    EXPECT_TRUE(db.Axis_AutoGet(1));

    // valid again: the report shows the edits
    type("edtCfgAxisLeftMax", "40");
    Act(f, "menFilePrintReport")->trigger();
    EXPECT_TRUE(reported);
    EXPECT_FALSE(db.Axis_AutoGet(1));
    EXPECT_DOUBLE_EQ(db.Axis_MaxGet(1), 40);
}

// In English and French: the window with a file, its configuration view with
// every tab, and its report window show no German row of any table.
TEST_F(ViewerCfg, EnglishAndFrenchWindowsShowNoGermanRow)
{
    const std::string file = ThreeChannelFile();
    ShowAllSettings(file);
    shown::InEnglishAndFrench(ViewerLanguageTable(), [&](int language) {
        // The window is made inside the callback, so its texts are built in the language being
        // tested.
        TForm1 f;
        f.show();
        Open(f, file);
        shown::ExpectWindowsShowNoGermanRow();
        EnterCfg(f, cfgCurves);
        for (int tab = 0; tab < f.CfgView()->count(); ++tab) {
            f.CfgView()->setCurrentIndex(tab);
            // Lets pending events of the newly shown tab run before its texts are collected.
            QApplication::processEvents();
            // Pictures of each tab are saved only when this variable names a folder; the checks do
            // not depend on them.
            if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
                f.grab().save(QString("%1/viewer_cfg_%2_%3.png").arg(dir).arg(language).arg(tab));
            shown::ExpectWindowsShowNoGermanRow();
        }
        Act(f, "menViewGraph")->trigger();
        bool reported = false;
        WhenModal(
            [&](QWidget* w) {
                reported = true;
                shown::ExpectNoGermanRow(shown::Walk({w}), shown::SuiteGermanRows());
                w->findChild<QPushButton*>("btnCancel")->click();
            },
            "TfrmReport");
        Act(f, "menFilePrintReport")->trigger();
        // Without this the test would pass even if no report came up, because its texts are
        // checked inside the handler.
        EXPECT_TRUE(reported);
        // Entering the view counted as a change, so the mark is cleared before the window goes.
        f.SetModified(false);
    });
}

