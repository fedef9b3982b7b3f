// The display-template editor and the text view, driven by key and mouse
// events: adding over a channel range, a wrong range, import, cancelling,
// letters beyond ASCII both ways, the choice lists in each language, and the
// text view's backup.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "panel/uPanelMain.h"
#include "panel/ui/uFrmEditor.h"
#include "panel/ui/uFrmTemplate.h"

namespace {

// Looks a widget up by object name through the whole tree below w. A miss is recorded as a failure
// but the null pointer still goes back, so callers that use the result at once need a name that
// exists with exactly this type or a base of it.
template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Searching for QAbstractButton lets one helper serve every button class. With no position given,
// QTest clicks the middle of the widget.
void Click(QWidget* w, const char* name) { QTest::mouseClick(Child<QAbstractButton>(w, name), Qt::LeftButton); }

// A check box stretched over its cell takes clicks only on its box and text.
void Toggle(QWidget* w, const char* name)
{
    auto* c = Child<QCheckBox>(w, name);
    c->setFocus();
    // Space flips a focused check box rather than setting it, so the caller has to know the state
    // it starts from.
    QTest::keyClick(c, Qt::Key_Space);
}

void SelectRow(QWidget* w, const char* list, int row)
{
    auto* v = Child<QTreeWidget>(w, list);
    // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so both must go together. The row has to exist, since topLevelItem returns null
    // beyond the last one.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualItemRect(v->topLevelItem(row)).center());
}

void Type(QWidget* w, const char* name, const QString& text)
{
    auto* e = Child<QWidget>(w, name);
    e->setFocus();
    // Selecting everything and deleting it makes the new text replace the old; without these two
    // keys a spin box showing 8 would get the 3 added to its digits.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    // Letters a keyboard layout gives beyond ASCII arrive as their text.
    for (const QChar c : text) {
        // The text is walked in UTF-16 units, so a character outside the basic plane would arrive
        // as two separate halves. The letters used here all fit in one unit.
        if (c.unicode() < 0x80) QTest::keyClick(e, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

std::string ReadAll(const std::string& f)
{
    // Binary mode keeps each CR LF pair as it stands in the file, which the byte comparisons below
    // rely on. A file that cannot be opened gives an empty string.
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

QString Cell(QWidget* w, const char* list, int row, int col)
{
    auto* v = Child<QTreeWidget>(w, list);
    // A row past the end gives a text no cell is expected to hold, so a missing row shows up as a
    // failed comparison and not as a null access.
    return row < v->topLevelItemCount() ? v->topLevelItem(row)->text(col) : QString("<none>");
}

// One curve with neither colour, line style nor number format. Tests depend on these gaps: the
// list shows a value the file lacks with a leading asterisk, as in "*0" for the colour, while
// Axis=1 shows without one.
const char* const cTemplate = "[General]\r\nTitle=Keep\r\n"
                              "[Curve0]\r\nModulName=M1\r\nChannelName=A\r\nTitle=Alpha\r\nAxis=1\r\n";

// ShowQisFile returns only when the dialog closes, so the steps are handed to WhenModal beforehand
// and work on the open dialog. What is checked after the return is carried out in locals.
TEST(TemplateUi, AddRangeThenAccept)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", cTemplate);
    TfrmTemplate frm;
    TBoxWatcher boxes;
    // No list has -1 rows, so the later comparison with 4 also fails if the steps never ran.
    int Rows = -1;
    QString Colour;
    WhenModal([&](QWidget* w) {
        EXPECT_FALSE(Child<QPushButton>(w, "btnModify")->isEnabled());
        Colour = Cell(w, "ListView", 0, 4); // no colour in the file
        Click(w, "btnAdd");
        Type(w, "edtModul", "M2");
        Type(w, "edtSensor", "CH");
        Type(w, "edtName", "Temp %n");
        EXPECT_FALSE(Child<QSpinBox>(w, "edtFrom")->isEnabled());
        Toggle(w, "cbRange");
        EXPECT_TRUE(Child<QSpinBox>(w, "edtFrom")->isEnabled());
        // From 8 to 7 runs backwards: accepting it must bring one message box and leave the entry
        // page, index 1, in front.
        Type(w, "edtFrom", "8");
        Type(w, "edtTo", "7");
        Click(w, "btnAcceptEntry");
        EXPECT_EQ(Child<QStackedWidget>(w, "Pages")->currentIndex(), 1); // stays for correction
        // From 3 to 5 yields three curves, with the channel number appended to the sensor name and
        // put in place of %n. Together with the curve from the file that makes four rows, and row
        // 3 reads CH5 and "Temp 5".
        Type(w, "edtFrom", "3");
        Type(w, "edtTo", "5");
        Click(w, "btnAcceptEntry");
        EXPECT_EQ(Child<QStackedWidget>(w, "Pages")->currentIndex(), 0);
        Rows = Child<QTreeWidget>(w, "ListView")->topLevelItemCount();
        EXPECT_EQ(Cell(w, "ListView", 3, 1), "CH5");
        EXPECT_EQ(Cell(w, "ListView", 3, 2), "Temp 5");
        Click(w, "btnAcceptList");
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    EXPECT_EQ(Colour, "*0");
    EXPECT_EQ(Rows, 4);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "Bereichsangaben sind falsch !");

    // A fresh settings object reads the file again, so these checks cover what was written and not
    // what the dialog still holds.
    TQisSettings back;
    back.OpenCurveFile(f);
    ASSERT_EQ(back.CurveList.Count(), 4);
    for (int i = 1; i <= 3; ++i) {
        // Curve 0 is the one from the file, so the added curves start at 1: i = 1 is CH3 and i = 3
        // is CH5.
        EXPECT_EQ(back.CurveList.GetItem(i)->sChannelName.Value, "CH" + std::to_string(i + 2));
        EXPECT_EQ(back.CurveList.GetItem(i)->sName.Value, "Temp " + std::to_string(i + 2));
        EXPECT_EQ(back.CurveList.GetItem(i)->nColor.Value, 0);
    }
    // The title stands in a section that is no curve, and rewriting the curves must leave it in
    // place.
    EXPECT_NE(ReadAll(f).find("Title=Keep"), std::string::npos);
}

TEST(TemplateUi, ModifyDeleteAndCancelWriteNothing)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", cTemplate);
    TfrmTemplate frm;
    QString Name;
    WhenModal([&](QWidget* w) {
        auto* v = Child<QTreeWidget>(w, "ListView");
        SelectRow(w, "ListView", 0);
        EXPECT_TRUE(Child<QPushButton>(w, "btnModify")->isEnabled());
        Click(w, "btnModify");
        // Modifying concerns the one selected curve, so the channel range is not offered.
        EXPECT_FALSE(Child<QWidget>(w, "grpRange")->isVisible());
        EXPECT_EQ(Child<QLineEdit>(w, "edtName")->text(), "Alpha");
        Type(w, "edtName", "100%% %n");
        EXPECT_FALSE(Child<QCheckBox>(w, "cbFormat")->isChecked()); // not in the file
        Toggle(w, "cbFormat");
        Type(w, "cmbFormat", "0.000");
        Click(w, "btnAcceptEntry");
        Name = Cell(w, "ListView", 0, 2);
        EXPECT_EQ(Cell(w, "ListView", 0, 7), "0.000");
        // A format typed by hand joins the choices of the combo box and can be picked for the next
        // curve.
        EXPECT_GE(Child<QComboBox>(w, "cmbFormat")->findText("0.000"), 0);
        EXPECT_FALSE(Child<QPushButton>(w, "btnDelete")->isEnabled()); // the list was refilled
        // Refilling the list dropped the selection, so the row has to be selected again before
        // Delete can work.
        SelectRow(w, "ListView", 0);
        Click(w, "btnDelete");
        EXPECT_EQ(v->topLevelItemCount(), 0);
        Click(w, "btnCancelList");
    });
    EXPECT_FALSE(frm.ShowQisFile(f));
    // From "100%% %n" the doubled sign becomes a single one and %n becomes nothing, as no range is
    // given; the blank before it stays.
    EXPECT_EQ(Name, "100% ");
    // Both the change and the deletion lived only in the dialog, so after Cancel the file matches
    // byte for byte.
    EXPECT_EQ(ReadAll(f), cTemplate);
}

TEST(TemplateUi, ImportMovesCheckedRows)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", cTemplate);
    const std::string g = d.Touch("other.qis", "[Curve0]\r\nModulName=X\r\nChannelName=B\r\n"
                                               "[Curve1]\r\nModulName=X\r\nChannelName=C\r\nColor=255\r\n");
    TfrmTemplate frm;
    // The file dialog is answered with the other file.
    WhenModal([&](QWidget* w) {
        Click(w, "btnImport");
    });
    WhenModal(
        [&](QWidget* dlg) {
            auto* e = dlg->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr);
            // The path is set in one go rather than typed, and Return then accepts the dialog.
            e->setText(QString::fromStdString(g));
            QTest::keyClick(e, Qt::Key_Return);
        },
        "QFileDialog");
    // Pressing Import runs the file dialog inside the editor's loop; the rest
    // goes on once the import page is up.
    auto* w = &frm;
    // The timer is queued before the dialog opens and fires once its event loop runs. It then
    // waits for page 2, the import page, since clicks made earlier would find the list page.
    QTimer::singleShot(0, [w] {
        if (!SpinUntil([w] { return w->isVisible() && w->findChild<QStackedWidget*>("Pages")->currentIndex() == 2; })) {
            ADD_FAILURE() << "the import page did not come up";
            // Closing the dialog lets ShowQisFile return, so a failed wait ends the test instead
            // of leaving it stuck in the modal loop.
            w->reject();
            return;
        }
        auto* v = w->findChild<QTreeWidget*>("ImportView");
        if (v->topLevelItemCount() == 2) v->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->findChild<QPushButton*>("btnAcceptImport"), Qt::LeftButton);
        // Two steps are needed: the first button takes the ticked curves into the list, this one
        // writes the list to the file.
        QTest::mouseClick(w->findChild<QPushButton*>("btnAcceptList"), Qt::LeftButton);
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    TQisSettings back;
    back.OpenCurveFile(f);
    // Only the second row was ticked, so curve C follows the file's own curve A and B stays out.
    ASSERT_EQ(back.CurveList.Count(), 2);
    EXPECT_EQ(back.CurveList.GetItem(1)->sChannelName.Value, "C");
    EXPECT_EQ(back.CurveList.GetItem(1)->nColor.Value, 255);
}

// The file holds Windows-1252: a name read from it shows as it was typed, and
// a typed name is stored in that code page once (also one whose UTF-8 form
// would read as other Windows-1252 letters).
TEST(TemplateUi, NamesKeepTheirLettersBothWays)
{
    TTempDir d;
    // In Windows-1252 FC is ü, F6 is ö and DF is ß. The literal is split after DF because the
    // following e would otherwise be read as a further hex digit.
    const std::string f = d.Touch("t.qis", "[Curve0]\r\nModulName=M\xFC\r\nChannelName=A\r\nTitle=Gr\xF6\xDF" "e\r\n");
    TfrmTemplate frm;
    QString Shown, Edited;
    WhenModal([&](QWidget* w) {
        Shown = Cell(w, "ListView", 0, 2);
        SelectRow(w, "ListView", 0);
        Click(w, "btnModify");
        Edited = Child<QLineEdit>(w, "edtName")->text();
        Click(w, "btnCancelEntry");
        Click(w, "btnAdd");
        Type(w, "edtModul", QString::fromUtf8("Mü"));
        Type(w, "edtSensor", "B");
        // The first two letters are the bytes C3 A4 in Windows-1252, which are also the UTF-8 form
        // of ä. Code that guessed the encoding from the bytes would merge them into one letter.
        Type(w, "edtName", QString::fromUtf8("Ã¤ Öl"));
        Click(w, "btnAcceptEntry");
        EXPECT_EQ(Cell(w, "ListView", 1, 2), QString::fromUtf8("Ã¤ Öl"));
        Click(w, "btnAcceptList");
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    EXPECT_EQ(Shown, QString::fromUtf8("Größe"));
    EXPECT_EQ(Edited, QString::fromUtf8("Größe"));
    const std::string Bytes = ReadAll(f);
    // Saving puts the values in single quotes, also for the curve that was not changed, although
    // the file had none before.
    EXPECT_NE(Bytes.find("Title='Gr\xF6\xDF" "e'\r\n"), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("Title='\xC3\xA4 \xD6l'\r\n"), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("ModulName='M\xFC'\r\n"), std::string::npos) << Bytes;
}

// The axis-side and line-style lists, in the list and on the entry page,
// follow the control panel's language.
TEST(TemplateUi, ChoiceListsInThePanelLanguage)
{
    struct TCase {
        int Language;
        // Axis and Style are cells of the list; Sides and Styles are the entries of the two combo
        // boxes joined by commas. With Axis=1 the cell shows the second side, and with no style in
        // the file it shows the first style behind an asterisk.
        const char *Axis, *Style, *Sides, *Styles;
    };
    const TCase Cases[] = {
        {0, "links", "*Linie", "inaktiv,links,rechts", "Linie,Linie+Punkt,Punkt"},
        {1, "left", "*Line", "inactive,left,right", "Line,Line+Point,Point"},
        {2, "à gauche", "*Ligne", "inactif,à gauche,à droite", "Ligne,Ligne+Point,Point"},
    };
    TTempDir d;
    const std::string f = d.Touch("t.qis", cTemplate);
    const auto Items = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l.join(",");
    };
    for (const TCase& c : Cases) {
        // The language is set before the dialog is built, and each case builds its own dialog.
        qirmain::ApplyPanelLanguage(c.Language);
        TfrmTemplate frm;
        QString Axis, Style, Sides, Styles;
        WhenModal([&](QWidget* w) {
            Axis = Cell(w, "ListView", 0, 3);
            Style = Cell(w, "ListView", 0, 6);
            Click(w, "btnAdd");
            Sides = Items(Child<QComboBox>(w, "cmbAxis"));
            Styles = Items(Child<QComboBox>(w, "cmbType"));
            Click(w, "btnCancelEntry");
            Click(w, "btnCancelList");
        });
        frm.ShowQisFile(f);
        EXPECT_EQ(Axis, QString::fromUtf8(c.Axis)) << c.Language;
        EXPECT_EQ(Style, QString::fromUtf8(c.Style)) << c.Language;
        EXPECT_EQ(Sides, QString::fromUtf8(c.Sides)) << c.Language;
        EXPECT_EQ(Styles, QString::fromUtf8(c.Styles)) << c.Language;
    }
    // The language outlives this test, and others compare German texts, such as the message for a
    // wrong range.
    qirmain::ApplyPanelLanguage(0);
}

// Pictures of the list and entry pages in each language; only with
// QIR_SCREENSHOT_DIR set.
TEST(TemplateUi, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    TTempDir d;
    const std::string f = d.Touch("t.qis", "[Curve0]\r\nModulName=M1\r\nChannelName=CH1\r\nTitle=Gr\xF6\xDF" "e\r\n"
                                           "Axis=2\r\nColor=255\r\nWidth=2\r\nType=1\r\nFormat=0.0\r\n"
                                           "[Curve1]\r\nModulName=M1\r\nChannelName=CH2\r\nTitle=Feuchte\r\nAxis=1\r\n");
    // Indexed by the language number, so the order must match 0 German, 1 English, 2 French.
    const char* const Names[] = {"de", "en", "fr"};
    for (int lang : {0, 1, 2}) {
        qirmain::ApplyPanelLanguage(lang);
        TfrmTemplate frm;
        WhenModal([&](QWidget* w) {
            // Pending layout and paint events are handled first so that the picture shows the
            // finished page.
            QApplication::processEvents();
            // The folder must exist already, since saving a picture creates none.
            w->grab().save(dir + QString("/template_list_%1.png").arg(Names[lang]));
            SelectRow(w, "ListView", 0);
            Click(w, "btnModify");
            QApplication::processEvents();
            w->grab().save(dir + QString("/template_entry_%1.png").arg(Names[lang]));
            Click(w, "btnCancelEntry");
            Click(w, "btnAdd");
            QApplication::processEvents();
            w->grab().save(dir + QString("/template_add_%1.png").arg(Names[lang]));
            Click(w, "btnCancelEntry");
            Click(w, "btnCancelList");
        });
        frm.ShowQisFile(f);
    }
    qirmain::ApplyPanelLanguage(0);
}

TEST(TemplateUi, TextViewSavesWithBackup)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", "[A]\r\nx=1\r\n");
    TfrmEditor frm;
    WhenModal([&](QWidget* w) {
        auto* m = Child<QPlainTextEdit>(w, "Memo");
        // The memo holds plain line feeds although the file has CR LF; saving turns them back.
        EXPECT_EQ(m->toPlainText(), "[A]\nx=1\n");
        m->setFocus();
        // The cursor goes to the end first, so that y=2 lands on the empty last line and not
        // before [A].
        QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(m, "y=2");
        Click(w, "btnSave");
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\ny=2");
    // The backup holds the content from before the save, under the same base name.
    EXPECT_EQ(ReadAll(d.Path() + "t.BAK"), "[A]\r\nx=1\r\n");

    WhenModal([&](QWidget* w) {
        QTest::keyClicks(Child<QPlainTextEdit>(w, "Memo"), "lost");
        Click(w, "btnClose");
    });
    // Close drops the typed text and reports false, so the file still has the content of the first
    // save.
    EXPECT_FALSE(frm.ShowQisFile(f));
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\ny=2");
}

} // namespace
