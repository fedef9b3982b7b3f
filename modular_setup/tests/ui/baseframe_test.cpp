// The frame base, the frame registry, the password dialog and the job's Qt
// dialogs, driven through real input events, offscreen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/uFrameRegistry.h"
#include "modular_setup/ui/uBaseFrame.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uFrameTexts.h"
#include "modular_setup/ui/uPasswordDlg.h"
#include "modular_setup/ui/uSetupJobDialogs.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;

// Takes the values in list order and leaves out the addresses, which the tests check separately
// where they matter.
std::vector<int> Bytes(const TDataList& l)
{
    std::vector<int> r;
    for (auto& d : l) r.push_back(d->FValue);
    return r;
}

// Typed characters that have no key of their own on the test's keyboard.
void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // The key code is 0, so the widget can go only by the text of the event. This brings in
        // characters such as the degree sign without depending on a keyboard layout.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Goes through the registry like the program does: FindFrameClass returns a creating function,
// which is called at once. The owner is null, so the unique_ptr alone deletes the frame.
std::unique_ptr<TBaseFrame> Plain(uint16_t cls, uint16_t ver, uint16_t pc)
{
    return std::unique_ptr<TBaseFrame>(
        FindFrameClass(cls, pc)(nullptr, cls, ver, pc, "", GetModuleClassName(cls), TAccessMode::Normal));
}

// A module no frame knows gets the plain page and keeps its name bytes.
TEST(BaseFrame, UnknownModulePage)
{
    // The registry is shared by all tests of the program; emptying it makes sure that the base
    // frame is chosen here.
    RegisterModuleFrames({});
    auto f = Plain(2, 0x0122, 300);
    EXPECT_EQ(f->objectName(), "TBaseFrame");
    EXPECT_EQ(f->LModName->text(), "Modul Name:"); // the language texts of the second phase
    f->GetAddresses();
    std::vector<int> addrs;
    for (auto& d : f->FModuleDataList) addrs.push_back(d->FAddr);
    EXPECT_EQ(addrs, (std::vector<int>{0, 1, 2, 3, 4}));
    f->FModuleDataList.GetItem(0)->FValue = 3;
    EXPECT_EQ(f->GetModuleName(), "????");
    EXPECT_EQ(f->EdModName->text(), "    "); // four zero bytes show as blanks
    f->ShowFrame();
    EXPECT_EQ(f->LModName->text(),
              "Unbekanntes Modul!\nBitte benützen Sie eine neuere Version\ndes QIR Setup Programms. ->");
    // The version is shown as high byte, point, low byte in decimal: 0x0122 is 1 and 34.
    EXPECT_EQ(f->LVersion->text(), "GV5  1.34  ");
    EXPECT_EQ(f->LAddr->text(), "3");
    EXPECT_TRUE(f->EdModName->isHidden());
    EXPECT_FALSE(f->BtnDefault->isEnabled());
    // The addresses collected for reading are removed first, so that the list holds only what
    // GetWriteData adds: four name bytes from address 1 on. Address 0 is read but not written.
    f->FModuleDataList.Clear();
    f->GetWriteData();
    EXPECT_EQ(Bytes(f->FModuleDataList), (std::vector<int>{32, 32, 32, 32}));
    EXPECT_EQ(f->FModuleDataList.GetItem(0)->FAddr, 1);
    EXPECT_FALSE(f->GetAutostart());
    EXPECT_FALSE(f->GetPwdStatus());
    EXPECT_FALSE(f->GetWriteCommand());
    EXPECT_TRUE(f->FReset);
    f->SetReset(false);
    EXPECT_FALSE(f->FReset);
}

TEST(BaseFrame, NameKeysAndDefaults)
{
    auto f = Plain(9, 0x0100, 256);
    // Shown before the clicks and keys, since a hidden widget does not take them as a user's input
    // would arrive.
    f->show();
    QTest::mouseClick(f->BtnDefault, Qt::LeftButton);
    EXPECT_EQ(f->EdModName->text(), "R59");
    f->EdModName->clear();
    // A grave accent is typed as a blank, the tilde dropped, the degree sign kept.
    QTest::keyClicks(f->EdModName, "A`~");
    TypeText(f->EdModName, QString::fromUtf8("\u00B0\u00E4"));
    EXPECT_EQ(f->EdModName->text(), QString::fromUtf8("A \u00B0"));
    QTest::keyClick(f->EdModName, Qt::Key_Backspace);
    EXPECT_EQ(f->EdModName->text(), "A ");
    // Home and Delete remove the "A" and leave the blank; the new "A" goes in before it, so the
    // text is the same again but the caret stands at 1.
    QTest::keyClick(f->EdModName, Qt::Key_Home);
    QTest::keyClick(f->EdModName, Qt::Key_Delete);
    QTest::keyClicks(f->EdModName, "A");
    EXPECT_EQ(f->EdModName->text(), "A ");
    // Entering the edit puts the caret at its start.
    EXPECT_EQ(f->EdModName->cursorPosition(), 1);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f->EdModName, &in);
    // Pending events run before the check, so the caret may also be moved after the focus event
    // itself has been handled.
    QApplication::processEvents();
    EXPECT_EQ(f->EdModName->cursorPosition(), 0);
    f->GetWriteData();
    // The name is filled with blanks to four bytes: "A " gives 65 and three times 32.
    EXPECT_EQ(Bytes(f->FModuleDataList), (std::vector<int>{65, 32, 32, 32}));
    f->EdModName->setText(QString::fromUtf8(" \u00B0C"));
    f->FModuleDataList.Clear();
    f->GetWriteData();
    // The leading blank is trimmed, the degree sign goes out as byte 16, and a blank fills the
    // fourth place. GetWriteData also puts the trimmed and filled name back into the edit, which
    // the next check shows.
    EXPECT_EQ(Bytes(f->FModuleDataList), (std::vector<int>{16, 'C', 32, 32}));
    EXPECT_EQ(f->EdModName->text(), QString::fromUtf8("\u00B0C  "));
    // Full, the edit refuses a key the filter replaces as well as one it passes.
    f->EdModName->setText("ABCD");
    f->EdModName->setFocus();
    f->EdModName->end(false);
    QTest::keyClicks(f->EdModName, "`E");
    EXPECT_EQ(f->EdModName->text(), "ABCD");
}

// A frame of a layout: its own controls and texts come with the second phase.
class TTestFrame : public TBaseFrame {
public:
    TTestFrame(QWidget* Owner, uint16_t C, uint16_t V, uint16_t PC, const std::string& PW, const std::string& Name,
               TAccessMode Code)
        : TBaseFrame(Owner, C, V, PC, PW, Name, Code)
    {
        setObjectName("TTestFrame");
        LblWebLink->hide();
        // Extra exists only once this constructor has run. The base constructor could not reach
        // the override below anyway, as virtual calls in it stay in the base, so the texts must be
        // loaded after construction.
        Extra = new QLabel(Body);
    }
    void LoadLanguageRes() override
    {
        TBaseFrame::LoadLanguageRes();
        Extra->setText("own caption");
        // Counted so that the registry test can show that creating a frame loads the texts exactly
        // once.
        ++Loads;
    }
    void GetAddresses() override
    {
        TBaseFrame::GetAddresses();
        FModuleDataList.Add(10);
    }
    QLabel* Extra;
    int Loads = 0;
};
// Adds nothing of its own; it is a second type, so that CreateFrame gives a second function and
// the lookups can be told apart.
class TOtherFrame : public TTestFrame {
public:
    using TTestFrame::TTestFrame;
};

TEST(FrameRegistry, FirstMatchOfTheRegisteredFrames)
{
    RegisterModuleFrames({{"TMPress", CreateFrame<TTestFrame>}, {"TMQel2_3", CreateFrame<TOtherFrame>}});
    EXPECT_EQ(FrameClassList().Count(), 5); // four PC versions of TMPress, one of TMQel2_3
    // The lookup is compared by the address of the creating function, without building a frame.
    EXPECT_EQ(FindFrameClass(2, 290), &CreateFrame<TTestFrame>);
    EXPECT_EQ(FindFrameClass(2, 256), &CreateFrame<TTestFrame>);
    EXPECT_EQ(FindFrameClass(2, 300), &CreateFrame<TBaseFrame>);
    EXPECT_EQ(FindFrameClass(8, 280), &CreateFrame<TOtherFrame>);
    EXPECT_EQ(FindFrameClass(8, 276), &CreateFrame<TBaseFrame>); // not built
    std::unique_ptr<TBaseFrame> f(FindFrameClass(2, 290)(nullptr, 2, 0x0122, 290, "pw", "GV5", TAccessMode::Intern));
    // The cast proves that the frame has the registered type and is not a plain base frame.
    auto* t = dynamic_cast<TTestFrame*>(f.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Loads, 1);
    EXPECT_EQ(t->Extra->text(), "own caption");
    EXPECT_EQ(t->FModulePW, "pw");
    EXPECT_EQ(t->FOldPW, "pw");
    EXPECT_EQ(t->FCustomerCode, TAccessMode::Intern);
    t->GetAddresses();
    // Five addresses from the base frame and the one added by TTestFrame.
    EXPECT_EQ(t->FModuleDataList.Count(), 6);
    // The registry outlives the test, so it is emptied again for those that follow.
    RegisterModuleFrames({});
    EXPECT_EQ(FindFrameClass(2, 290), &CreateFrame<TBaseFrame>);
}

TEST(PasswordDlg, MaskedPrintableFiveCharacters)
{
    TPasswordDlg dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Paßwort-Dialog"));
    EXPECT_EQ(dlg.Label1->text(), "Bitte Passwort (max. 5 Zeichen) eingeben :");
    EXPECT_EQ(dlg.OKBtn->text(), "&OK");
    EXPECT_EQ(dlg.CancelBtn->text(), "&Abbrechen");
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dlg.Password, "a~b");
    TypeText(dlg.Password, QString::fromUtf8("\u00E4"));
    QTest::keyClicks(dlg.Password, "c}de");
    // The tilde and the umlaut are dropped, the brace is kept. That makes "abc}d" five characters,
    // so the last "e" finds no room.
    EXPECT_EQ(dlg.Password->text(), "abc}d");

    // The language is a global setting read when a dialog or frame is built. Both are therefore
    // created before it is set back to 0, and keep their English texts afterwards.
    language1v1::ApplyLanguage(FrameBaseTexts(), 1);
    TPasswordDlg english(nullptr);
    auto f = Plain(6, 0x0100, 256);
    language1v1::ApplyLanguage(FrameBaseTexts(), 0);
    EXPECT_EQ(english.windowTitle(), "Password dialog");
    EXPECT_EQ(english.CancelBtn->text(), "&Cancel");
    EXPECT_EQ(f->BtnDefault->text(), "Default values");
    EXPECT_EQ(f->LModName->text(), "Module name:");
}

class JobDialogs : public ::testing::Test {
protected:
    void SetUp() override { SetMainThread(std::this_thread::get_id()); }
    // Declared before dialogs, which holds its address, and so destroyed after it.
    QWidget main;
    TQtSetupJobDialogs dialogs{&main};
};

TEST_F(JobDialogs, PasswordEntryWhicheverButtonClosedIt)
{
    for (const char* button : {"OKBtn", "CancelBtn"}) {
        std::string prompt;
        // The handler has to be set before AskPassword, which returns only when the dialog has
        // been closed.
        WhenModal([&](QWidget* w) {
            auto* d = qobject_cast<TPasswordDlg*>(w);
            ASSERT_NE(d, nullptr);
            prompt = d->Label1->text().toStdString();
            QTest::keyClicks(d->Password, "xy");
            QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        // Cancel returns the typed text too, so the job has only the text to decide on and not the
        // button.
        EXPECT_EQ(dialogs.AskPassword("geben Sie das neue Passwort ein"), "xy") << button;
        EXPECT_EQ(prompt, "geben Sie das neue Passwort ein");
    }
    WhenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Keine Eingabe");
        EXPECT_EQ(box->text(), "Es wird kein neues Passwort geschrieben!");
        QTest::keyClick(box, Qt::Key_Return);
    });
    dialogs.ShowBox("Es wird kein neues Passwort geschrieben!", "Keine Eingabe");
}

// Job 5 with the real dialog: the thread waits while the user types.
TEST_F(JobDialogs, DetectForWriteAsksThroughTheDialog)
{
    // Lets the Qt event loop run the calls the job thread hands over. Nothing here calls
    // CheckSynchronize, so without it the dialog would not open.
    InstallQtSynchronize();
    commtest::TFakeClockScope clock;
    auto k = sim::MakeQirKa();
    sim::TSimLogger logger(sim::TFamily::Crc16, k, 115200);
    TQueueWindow win;
    TModuleVersionList detected;
    auto* t = new TSetupCommThread(win.Handle(), nullptr, logger.PortName());
    t->Dialogs = std::make_shared<TQtSetupJobDialogs>(&main);
    t->Parameters(&detected, true);
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TPasswordDlg*>(w);
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->Password, "pw1");
        QTest::keyClick(d->Password, Qt::Key_Return);
    });
    t->Start(cJobDetectForWrite);
    TMessage m;
    bool ended = false;
    ASSERT_TRUE(SpinUntil([&] {
        // Does not wait in the queue, so that control goes back to the event loop that has to run
        // the dialog. Testing ended first keeps m at the job's last message.
        while (!ended && win.Queue().Wait(m, 0))
            ended = m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR);
        return ended;
    }, 30000));
    EXPECT_EQ(m.wParam, tmDONE);
    ASSERT_EQ(detected.Count(), 4);
    // The three typed characters are filled to five, and the "w" tells that the password is to be
    // written.
    EXPECT_EQ(detected.GetItem(0)->FModulePW, "pw1  w");
}

} // namespace
