// The display-template editor and the text view, driven by key and mouse
// events: adding over a channel range, a wrong range, import, cancelling, and
// the text view's backup.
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
#include "panel/ui/uFrmEditor.h"
#include "panel/ui/uFrmTemplate.h"

namespace {

template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void Click(QWidget* w, const char* name) { QTest::mouseClick(Child<QAbstractButton>(w, name), Qt::LeftButton); }

// A check box stretched over its cell takes clicks only on its box and text.
void Toggle(QWidget* w, const char* name)
{
    auto* c = Child<QCheckBox>(w, name);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Space);
}

void SelectRow(QWidget* w, const char* list, int row)
{
    auto* v = Child<QTreeWidget>(w, list);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualItemRect(v->topLevelItem(row)).center());
}

void Type(QWidget* w, const char* name, const QString& text)
{
    auto* e = Child<QWidget>(w, name);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

std::string ReadAll(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

QString Cell(QWidget* w, const char* list, int row, int col)
{
    auto* v = Child<QTreeWidget>(w, list);
    return row < v->topLevelItemCount() ? v->topLevelItem(row)->text(col) : QString("<none>");
}

const char* const cTemplate = "[General]\r\nTitle=Keep\r\n"
                              "[Curve0]\r\nModulName=M1\r\nChannelName=A\r\nTitle=Alpha\r\nAxis=1\r\n";

TEST(TemplateUi, AddRangeThenAccept)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", cTemplate);
    TfrmTemplate frm;
    TBoxWatcher boxes;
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
        Type(w, "edtFrom", "8");
        Type(w, "edtTo", "7");
        Click(w, "btnAcceptEntry");
        EXPECT_EQ(Child<QStackedWidget>(w, "Pages")->currentIndex(), 1); // stays for correction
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

    TQisSettings back;
    back.OpenCurveFile(f);
    ASSERT_EQ(back.CurveList.Count(), 4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.CurveList.GetItem(i)->sChannelName.Value, "CH" + std::to_string(i + 2));
        EXPECT_EQ(back.CurveList.GetItem(i)->sName.Value, "Temp " + std::to_string(i + 2));
        EXPECT_EQ(back.CurveList.GetItem(i)->nColor.Value, 0);
    }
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
        EXPECT_FALSE(Child<QWidget>(w, "grpRange")->isVisible());
        EXPECT_EQ(Child<QLineEdit>(w, "edtName")->text(), "Alpha");
        Type(w, "edtName", "100%% %n");
        EXPECT_FALSE(Child<QCheckBox>(w, "cbFormat")->isChecked()); // not in the file
        Toggle(w, "cbFormat");
        Type(w, "cmbFormat", "0.000");
        Click(w, "btnAcceptEntry");
        Name = Cell(w, "ListView", 0, 2);
        EXPECT_EQ(Cell(w, "ListView", 0, 7), "0.000");
        EXPECT_GE(Child<QComboBox>(w, "cmbFormat")->findText("0.000"), 0);
        EXPECT_FALSE(Child<QPushButton>(w, "btnDelete")->isEnabled()); // the list was refilled
        SelectRow(w, "ListView", 0);
        Click(w, "btnDelete");
        EXPECT_EQ(v->topLevelItemCount(), 0);
        Click(w, "btnCancelList");
    });
    EXPECT_FALSE(frm.ShowQisFile(f));
    EXPECT_EQ(Name, "100% ");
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
            e->setText(QString::fromStdString(g));
            QTest::keyClick(e, Qt::Key_Return);
        },
        "QFileDialog");
    // Pressing Import runs the file dialog inside the editor's loop; the rest
    // goes on once the import page is up.
    auto* w = &frm;
    QTimer::singleShot(0, [w] {
        if (!SpinUntil([w] { return w->isVisible() && w->findChild<QStackedWidget*>("Pages")->currentIndex() == 2; })) {
            ADD_FAILURE() << "the import page did not come up";
            w->reject();
            return;
        }
        auto* v = w->findChild<QTreeWidget*>("ImportView");
        if (v->topLevelItemCount() == 2) v->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->findChild<QPushButton*>("btnAcceptImport"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("btnAcceptList"), Qt::LeftButton);
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    TQisSettings back;
    back.OpenCurveFile(f);
    ASSERT_EQ(back.CurveList.Count(), 2);
    EXPECT_EQ(back.CurveList.GetItem(1)->sChannelName.Value, "C");
    EXPECT_EQ(back.CurveList.GetItem(1)->nColor.Value, 255);
}

TEST(TemplateUi, TextViewSavesWithBackup)
{
    TTempDir d;
    const std::string f = d.Touch("t.qis", "[A]\r\nx=1\r\n");
    TfrmEditor frm;
    WhenModal([&](QWidget* w) {
        auto* m = Child<QPlainTextEdit>(w, "Memo");
        EXPECT_EQ(m->toPlainText(), "[A]\nx=1\n");
        m->setFocus();
        QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(m, "y=2");
        Click(w, "btnSave");
    });
    EXPECT_TRUE(frm.ShowQisFile(f));
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\ny=2");
    EXPECT_EQ(ReadAll(d.Path() + "t.BAK"), "[A]\r\nx=1\r\n");

    WhenModal([&](QWidget* w) {
        QTest::keyClicks(Child<QPlainTextEdit>(w, "Memo"), "lost");
        Click(w, "btnClose");
    });
    EXPECT_FALSE(frm.ShowQisFile(f));
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\ny=2");
}

} // namespace
