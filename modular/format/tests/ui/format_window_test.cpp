// The format program's window against the simulated QirKa on a pty: its
// questions answered through mouse and key events, each erase method, the
// hidden single-module entry, Stop and the close during a job.
#include "foundation/tests/ui/ShownTexts.h"
#include "modular/format/ui/uFormatMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "sim/SimLogger.h"
#include "sim/SimQirKa.h"

namespace {

using modformat::TForm1;

constexpr TColor clLime = 0x00FF00;
constexpr TColor clRed = 0x0000FF;

// Answers the next message box by a mouse click on its button "Yes" or "No"
// and keeps its text.
void AnswerBox(const char* Button, std::vector<std::string>& Texts)
{
    WhenModal(
        [Button, &Texts](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            Texts.push_back(box->text().toStdString());
            auto* b = box->findChild<QPushButton*>(Button);
            if (b) QTest::mouseClick(b, Qt::LeftButton);
            else box->reject();
        },
        "QMessageBox");
}

// Types Text into the module entry and presses Enter (or Escape with no text).
void AnswerInput(const std::string& Text, std::string& Caption)
{
    WhenModal(
        [Text, &Caption](QWidget* w) {
            Caption = w->windowTitle().toStdString();
            auto* edit = w->findChild<QLineEdit*>();
            if (!edit) return;
            if (Text.empty()) {
                QTest::keyClick(edit, Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(edit, QString::fromStdString(Text));
            QTest::keyClick(edit, Qt::Key_Return);
        },
        "QInputDialog");
}

// While it lives, answers every message box with a click on "No" and counts
// them (a box that should not come up does not hang the test).
class TNoToEveryBox {
public:
    TNoToEveryBox()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            ++Count;
            if (auto* b = box->findChild<QPushButton*>("No")) QTest::mouseClick(b, Qt::LeftButton);
            else box->reject();
        });
        FTimer.start();
    }
    int Count = 0;

private:
    QTimer FTimer;
};

class FormatWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateUserFolders(FTemp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        NewLogger();
    }
    void TearDown() override
    {
        w.reset();
        logger.reset();
        SetCommandLine(std::vector<std::string>{"qirka_format"});
    }

    // A logger of two small modules with recorded pages; the window is told
    // its port with "p:".
    void NewLogger(uint16_t Firmware = 0x0212)
    {
        w.reset();
        logger.reset();
        model = sim::MakeQirKa();
        model->IdVersion = Firmware;
        model->ErasePolls = 1;
        for (auto& m : model->Modules) {
            m.EndPage = 11;
            m.Pages[0] = m.Pages[5] = m.Pages[11] = sim::TBytes(1056, 0x42);
        }
        for (int a = 250; a <= 254; ++a) model->Params[a] = 'x';
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
        SetCommandLine(std::vector<std::string>{"qirka_format", "p:" + logger->PortName()});
    }
    TForm1& Open()
    {
        w = std::make_unique<TForm1>();
        w->show();
        return *w;
    }
    template <class T = QPushButton>
    T* Find(const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Click(const char* name, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(Find(name), Qt::LeftButton, keys);
    }
    bool WaitJobEnd() { return SpinUntil([&] { return !w->JobRunning() && !w->ThreadAlive(); }, 60000); }
    template <class F>
    auto Sim(F&& f)
    {
        return logger->Modify([&] { return f(*model); });
    }
    bool Formatted(int Module)
    {
        return Sim([&](sim::TSimQirKa& k) {
            const auto& m = k.Modules[size_t(Module - 1)];
            for (uint16_t p = 0; p <= m.EndPage; ++p)
                if (k.Page(m, p) != sim::TBytes(1056, 0xFF)) return false;
            return m.Releases == 1 && !m.External;
        });
    }
    bool PasswordCleared()
    {
        return Sim([](sim::TSimQirKa& k) {
            for (int a = 250; a <= 254; ++a)
                if (k.Params[size_t(a)] != 0) return false;
            return true;
        });
    }
    int Requests(int Cmd) { return logger->CountRequests(Cmd); }
    bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }

    commtest::TFakeClockScope clock;
    TTempDir FTemp;
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TForm1> w;
    std::vector<std::string> boxes;
};

TEST_F(FormatWindow, OpensIdleOnThePortFromTheCommandLine)
{
    Open();
    EXPECT_EQ(Find<QComboBox>("cbxPort")->currentText().toStdString(), logger->PortName());
    EXPECT_TRUE(w->windowTitle().startsWith("QirKa Format V"));
    EXPECT_EQ(w->AppTitle(), "QirKa Format ");
    EXPECT_TRUE(Shown("btnStart"));
    EXPECT_FALSE(Shown("btnStop"));
    EXPECT_EQ(Find("btnExit")->text(), "Be&enden");
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "Serieller Port");
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo1")->toPlainText().startsWith("ACHTUNG\nEs werden alle Daten"));
    EXPECT_EQ(w->MeterPosition(), 0);
    EXPECT_EQ(w->StatusText(), "");
    EXPECT_EQ(Requests(0), 0) << "nothing is sent before Start";
}

// Each erase method (firmware 2.11, 2.12, 2.15) through the window: every page
// of both modules erased, the password cleared and recording stopped.
TEST_F(FormatWindow, FormatsWithEachMethod)
{
    for (uint16_t version : {523, 524, 527}) {
        SCOPED_TRACE(version);
        NewLogger(version);
        boxes.clear();
        Open();
        AnswerBox("Yes", boxes);
        Click("btnStart");
        ASSERT_TRUE(WaitJobEnd());
        EXPECT_EQ(boxes, (std::vector<std::string>{"Möchten Sie wirklich alle im QIR gespeicherten Daten löschen ?"}));
        EXPECT_EQ(w->StatusText(), "Formatierung erfolgreich beendet.");
        EXPECT_EQ(w->MeterPosition(), 100);
        EXPECT_EQ(w->MeterColor(), clLime);
        EXPECT_EQ(w->AppTitle(), "QirKa Format ");
        EXPECT_TRUE(Shown("btnStart"));
        EXPECT_TRUE(Find("btnStart")->isEnabled());
        EXPECT_FALSE(Shown("btnStop"));
        EXPECT_TRUE(Formatted(1));
        EXPECT_TRUE(Formatted(2));
        EXPECT_TRUE(PasswordCleared());
        EXPECT_EQ(Sim([](sim::TSimQirKa& k) { return k.Resets; }), (std::vector<uint8_t>{0, 0}));
        const int programs = Sim([](sim::TSimQirKa& k) { return k.Programs; });
        EXPECT_EQ(programs, version == 523 ? 24 : 0);
    }
}

TEST_F(FormatWindow, NoToTheStartQuestionSendsNothing)
{
    Open();
    AnswerBox("No", boxes);
    Click("btnStart");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(w->JobRunning());
    EXPECT_TRUE(Shown("btnStart"));
    QTest::qWait(50);
    EXPECT_EQ(Requests(0), 0);
}

// Stop: No lets the job go on; Yes shows Start at once, but Start stays
// disabled until the job has ended, so a click meanwhile starts nothing.
TEST_F(FormatWindow, StopEndsTheJobAndNoSecondJobStarts)
{
    Sim([](sim::TSimQirKa& k) { k.ErasePolls = 1 << 30; }); // the first erase never finishes
    Open();
    AnswerBox("Yes", boxes);
    Click("btnStart");
    ASSERT_TRUE(SpinUntil([&] {
        return Sim([](sim::TSimQirKa& k) { return !k.Erases.empty(); }) && !w->StatusText().empty();
    }));
    EXPECT_TRUE(Shown("btnStop"));
    EXPECT_FALSE(Shown("btnStart"));
    EXPECT_EQ(w->StatusText(), "Formatiere Modul 1 ..");

    AnswerBox("No", boxes);
    Click("btnStop");
    EXPECT_TRUE(w->JobRunning());
    EXPECT_TRUE(Shown("btnStop"));

    AnswerBox("Yes", boxes);
    Click("btnStop");
    EXPECT_EQ(boxes.back(), "Die Formatierung ist noch nicht beendet !\nMöchten Sie trotzdem abbrechen ?");
    EXPECT_TRUE(Shown("btnStart"));
    EXPECT_FALSE(Shown("btnStop"));
    EXPECT_FALSE(Find("btnStart")->isEnabled());
    EXPECT_EQ(w->MeterColor(), clRed);
    EXPECT_EQ(w->StatusText(), "Formatierung abgebrochen.");
    TNoToEveryBox unexpected;
    Click("btnStart"); // the old job has not ended yet

    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(unexpected.Count, 0) << "no start question";
    EXPECT_TRUE(Find("btnStart")->isEnabled());
    EXPECT_EQ(w->StatusText(), "Formatierung abgebrochen.");
    EXPECT_EQ(w->MeterColor(), clRed);
    QTest::qWait(50);
    EXPECT_EQ(Requests(0), 1) << "one greeting: no second job";
    EXPECT_FALSE(PasswordCleared());
    EXPECT_TRUE(Sim([](sim::TSimQirKa& k) { return k.Resets.empty(); }));
}

// Shift+Ctrl+Alt on Start asks for one module; no start question follows.
TEST_F(FormatWindow, HiddenSingleModuleEntry)
{
    const Qt::KeyboardModifiers keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    Open();
    std::string caption;
    AnswerInput("2", caption);
    Click("btnStart", keys);
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(caption, "ACHTUNG: Interne Funktion !");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->StatusText(), "Formatierung erfolgreich beendet.");
    EXPECT_TRUE(Formatted(2));
    EXPECT_FALSE(Formatted(1));

    // Not a number: an error box and no job.
    AnswerInput("zwei", caption);
    AnswerBox("OK", boxes);
    Click("btnStart", keys);
    EXPECT_EQ(boxes, (std::vector<std::string>{"fehlerhafte Adress-Angabe"}));
    EXPECT_FALSE(w->JobRunning());

    // Cancelled: nothing.
    AnswerInput("", caption);
    Click("btnStart", keys);
    EXPECT_FALSE(w->JobRunning());
    EXPECT_EQ(boxes.size(), 1u);

    // Module 5 of 2: the job refuses it before any erase.
    const size_t erases = Sim([](sim::TSimQirKa& k) { return k.Erases.size(); });
    AnswerInput("5", caption);
    Click("btnStart", keys);
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(w->StatusText(), "Formatierung abgebrochen.");
    EXPECT_EQ(w->MeterColor(), clRed);
    EXPECT_EQ(Sim([](sim::TSimQirKa& k) { return k.Erases.size(); }), erases);

    // 0 is the normal format, with its question.
    AnswerInput("0", caption);
    AnswerBox("No", boxes);
    Click("btnStart", keys);
    EXPECT_EQ(boxes.back(), "Möchten Sie wirklich alle im QIR gespeicherten Daten löschen ?");
    EXPECT_FALSE(w->JobRunning());
}

// A close during a job asks first: No keeps the job, Yes stops it and the
// window goes two seconds later.
TEST_F(FormatWindow, CloseDuringAJob)
{
    Sim([](sim::TSimQirKa& k) { k.ErasePolls = 1 << 30; });
    Open();
    AnswerBox("Yes", boxes);
    Click("btnStart");
    ASSERT_TRUE(SpinUntil([&] { return Sim([](sim::TSimQirKa& k) { return !k.Erases.empty(); }); }));

    AnswerBox("No", boxes);
    Click("btnExit");
    EXPECT_EQ(boxes.back(), "Die Formatierung ist noch nicht beendet !\nMöchten Sie trotzdem das Programm beenden ?");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->JobRunning());
    EXPECT_TRUE(Find("btnExit")->isEnabled());

    AnswerBox("Yes", boxes);
    Click("btnExit");
    EXPECT_TRUE(w->isVisible()) << "the close waits for the job";
    EXPECT_FALSE(Find("btnExit")->isEnabled());
    EXPECT_TRUE(Find<QTimer>("Timer1")->isActive());
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_TRUE(SpinUntil([&] { return !w->isVisible(); }));
    EXPECT_FALSE(PasswordCleared());
}

// The stored port of a fresh installation ("COM1") is no port here: the box
// shows the first port the system has. A stored port the system has stays
// chosen, in either form of its name.
TEST_F(FormatWindow, PortBoxPreselection)
{
    SetCommandLine(std::vector<std::string>{"qirka_format"});
    SetExtraSerialPorts(logger->PortName() + " ttyZZ9");
    const std::pair<std::string, std::string> cases[] = {
        {"COM1", logger->PortName()}, // "/dev/pts/.." sorts first
        {"/dev/ttyZZ9", "ttyZZ9"},
        {"ttyZZ9", "ttyZZ9"},
    };
    for (const auto& [stored, shown] : cases) {
        RegCommon.sRegPort = stored;
        Open();
        auto* box = Find<QComboBox>("cbxPort");
        EXPECT_EQ(box->currentText().toStdString(), shown) << stored;
        EXPECT_EQ(box->findText("COM1"), -1);
        EXPECT_NE(box->findText(QString::fromStdString(logger->PortName())), -1);
        if (stored == "COM1") screenfit::SaveShot(*w, "format_port_box");
        w.reset();
    }
    SetExtraSerialPorts("");
}

// A port that cannot be opened: the error box names it, then the job ends as
// any failed one.
TEST_F(FormatWindow, APortThatCannotBeOpenedIsNamed)
{
    const std::string missing = FTemp.Path() + "no-such-port";
    SetCommandLine(std::vector<std::string>{"qirka_format", "p:" + missing});
    const std::pair<int, std::string> cases[] = {
        {0, "Kann seriellen Port nicht öffnen !\n\r" + missing},
        {1, "Cannot open serial port !\n\r" + missing},
    };
    for (const auto& [language, text] : cases) {
        language1v1::ApplyProgramLanguage(modformat::FormatLanguageTable(), language);
        boxes.clear();
        Open();
        AnswerBox("Yes", boxes);
        Click("btnStart");
        WhenModal(
            [&, language = language](QWidget* box) {
                screenfit::SaveShot(*box, "format_port_error_" + std::to_string(language));
                boxes.push_back(static_cast<QMessageBox*>(box)->text().toStdString());
                static_cast<QMessageBox*>(box)->accept();
            },
            "QMessageBox");
        ASSERT_TRUE(WaitJobEnd());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], text);
        EXPECT_EQ(w->StatusText(), language == 0 ? "Formatierung abgebrochen." : "Formatting cancelled.");
        EXPECT_EQ(w->MeterColor(), clRed);
        w.reset();
    }
    language1v1::ApplyProgramLanguage(modformat::FormatLanguageTable(), 0);
}

TEST_F(FormatWindow, EnglishTexts)
{
    language1v1::ApplyProgramLanguage(modformat::FormatLanguageTable(), 1);
    Open();
    shown::ExpectWindowsShowNoGermanRow();
    EXPECT_EQ(Find("btnExit")->text(), "E&xit");
    EXPECT_EQ(Find("btnStop")->text(), "&Cancel");
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "Serial port");
    EXPECT_TRUE(w->windowTitle().startsWith("QirKa Format V"));
    AnswerBox("Yes", boxes);
    Click("btnStart");
    ASSERT_TRUE(WaitJobEnd());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you sure you want to delete all data saved in the QIR? "}));
    EXPECT_EQ(w->StatusText(), "Formatting successfully completed.");
    shown::ExpectWindowsShowNoGermanRow();
    language1v1::ApplyProgramLanguage(modformat::FormatLanguageTable(), 0);
}

} // namespace
