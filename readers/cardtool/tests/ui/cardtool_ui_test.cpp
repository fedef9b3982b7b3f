// The card tool's window offscreen: the chain of the drive search and the
// command, with and without the drive choice, the boxes it ends with, the
// switches "d:" and "s:", the status dialog's cancel and the text table.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "readers/cardtool/tests/CardImage.h"
#include "readers/cardtool/ui/uDebugWin.h"
#include "readers/cardtool/ui/uDriveDlg.h"
#include "readers/cardtool/ui/uLanguageText.h"
#include "readers/cardtool/ui/uMain.h"
#include "readers/cardtool/ui/uStatusDlg.h"

using namespace cardtool;
using namespace cardtest;

namespace {

// The image stands for the device and the folder for its mount point, so raw reads go to the image
// and file operations to the folder, as with a mounted card.
cardtool::TDeviceCandidate Candidate(const TCardImage& img)
{
    TDeviceCandidate c;
    c.sPath = img.Image();
    c.sRoot = img.Folder();
    c.sFsType = "vfat";
    c.bRemovable = true;
    c.DevType = 2;
    return c;
}

class CardToolWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCommandLine(std::vector<std::string>{"QirKoda_tool"});
        SwitchUnits = 0;
        AbortFlag = false;
        // An image is no block device, so the files MakeFiles builds by itself would get an
        // unknown volume and OpenRoot would refuse the folder; the tests therefore put in their
        // own.
        SetCardFilesFactory([](const TDevice& d) { return std::make_unique<TMirroredCardFiles>(d.sPath, d.sRoot); });
    }
    void TearDown() override
    {
        SetCardFilesFactory(nullptr);
        DriveList.clear();
        DeviceList.clear();
        // Some tests give a Source that captures their local images by reference. These are gone
        // by now, so it must not stay for a later search.
        DeviceList.Source = nullptr;
        CloseSectorHandle();
        SetCommandLine(std::vector<std::string>{"test"});
    }
    // The command line must be set before this call, as the window's switches follow from it. The
    // wait lets the work of the first idle pass finish before a test clicks.
    std::unique_ptr<TMainForm> Open()
    {
        auto w = std::make_unique<TMainForm>();
        QirDlg.SetMainWindow(w.get());
        w->show();
        EXPECT_TRUE(SpinUntil([&] { return w->bFirstIdleDone; }));
        return w;
    }
    // Clicks a button and gives the text of the box the chain ends with.
    std::string BoxAfter(QPushButton* b, QMessageBox::Icon* icon = nullptr)
    {
        auto text = std::make_shared<std::string>();
        auto seen = std::make_shared<bool>(false);
        // Armed before the click, because the box has to be answered while it is open; the handler
        // reads text and icon first and presses OK last.
        WhenModal(
            [text, seen, icon](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                *text = box->text().toStdString();
                if (icon) *icon = box->icon();
                *seen = true;
                box->findChild<QPushButton*>("OK")->click();
            },
            "QMessageBox");
        b->click();
        // The click only starts the chain and the result comes as a posted message, so events run
        // until the box was seen. If none comes in time, the empty text fails the caller's
        // comparison.
        SpinUntil([&] { return *seen; });
        return *text;
    }
};

// In English and French the window and its dialogs show no German row of any
// table.
TEST_F(CardToolWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        ApplyLanguageTexts(FoundationLanguageTable(), language);
        ApplyLanguageTexts(CardToolLanguageTable(), language);
        auto w = Open();
        {
            // ExpectWindowsShowNoGermanRow takes no argument, so the dialogs must exist while it
            // runs. They are children of the window but live on the stack: the inner block ends
            // them before w.reset(), which would otherwise delete them too.
            TDriveDlg drives(w.get());
            TStatusDlg status(w.get());
            TDebugWin debug(w.get());
            shown::ExpectWindowsShowNoGermanRow();
        }
        w.reset();
    }
    // The texts are global, and later tests compare with German ones such as "Abbrechen..".
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
    ApplyLanguageTexts(CardToolLanguageTable(), 0);
}

TEST_F(CardToolWindow, OneDriveRunsTheCommandAtOnce)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    img.PreparedCard(4);
    // Check reads qir.cfg through the folder but follows qir.dat by its clusters on the image.
    // Clear opens qir.dat in the folder, finds none there and fails, which the second half of the
    // test uses.
    img.ShowInFolder("qir.cfg");
    DeviceList.Source = [&] { return std::vector<TDeviceCandidate>{Candidate(img)}; };
    auto w = Open();
    QMessageBox::Icon icon{};
    EXPECT_EQ(BoxAfter(w->btnCheck, &icon), rsCheckDone.Text());
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_FALSE(w->DriveDlg->isVisible());
    EXPECT_TRUE(SpinUntil([&] { return !w->StatusDlg->isVisible(); }));
    // A failing command shows its text in an error box and the window stays usable.
    EXPECT_EQ(BoxAfter(w->btnDelete, &icon), rsQirDatNotCleared.Text());
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(w->btnCheck->isEnabled());
}

// Passes only if the chosen row reaches the worker: row 0 holds no qir.dat and would end with
// rsQirDatNotFound, row 1 is the prepared card.
TEST_F(CardToolWindow, SeveralDrivesAskWhichOne)
{
    TCardImage empty, card;
    empty.Format(12, 4000, 4, 2, "LEER");
    card.Format(12, 4000, 4, 2, "KARTE");
    card.PreparedCard(4);
    card.ShowInFolder("qir.cfg");
    DeviceList.Source = [&] { return std::vector<TDeviceCandidate>{Candidate(empty), Candidate(card)}; };
    auto w = Open();
    auto lines = std::make_shared<QStringList>();
    WhenModal(
        [lines](QWidget* d) {
            auto* dlg = static_cast<TDriveDlg*>(d);
            for (int i = 0; i < dlg->ListBox1->count(); ++i) *lines << dlg->ListBox1->item(i)->text();
            dlg->ListBox1->setCurrentRow(1);
            dlg->btnOK->click();
        },
        "cardtool::TDriveDlg");
    EXPECT_EQ(BoxAfter(w->btnCheck), rsCheckDone.Text());
    ASSERT_EQ(lines->size(), 2);
    // The name fills twelve columns before the bracket: LEER has eight blanks after it, KARTE
    // seven.
    EXPECT_TRUE(lines->at(0).startsWith("LEER        [drive " + QString::fromStdString(empty.Folder()) + "   ("));
    EXPECT_TRUE(lines->at(1).startsWith("KARTE       [drive "));
    EXPECT_EQ(SelectedDrive.load(), 1);
}

TEST_F(CardToolWindow, CancellingTheDriveChoiceEndsTheChainSilently)
{
    TCardImage a, b;
    a.Format(12, 4000, 4);
    b.Format(12, 4000, 4);
    DeviceList.Source = [&] { return std::vector<TDeviceCandidate>{Candidate(a), Candidate(b)}; };
    auto w = Open();
    auto done = std::make_shared<bool>(false);
    WhenModal(
        [done](QWidget* d) {
            static_cast<TDriveDlg*>(d)->btnCancel->click();
            *done = true;
        },
        "cardtool::TDriveDlg");
    // Create is used because it would leave a trace, a qir.cfg in the folder, if the chain went on
    // after the cancel.
    w->btnCreate->click();
    ASSERT_TRUE(SpinUntil([&] { return *done; }));
    // Nothing further runs: no box, no file.
    SpinUntil([] { return QApplication::activeModalWidget() != nullptr; }, 300);
    EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(a.Folder() + "/qir.cfg"));
}

TEST_F(CardToolWindow, NoCardDriveGivesTheBox)
{
    // A search without devices ends with tmDONE and an empty DriveList; turning that into an error
    // box is the window's part.
    DeviceList.Source = [] { return std::vector<TDeviceCandidate>{}; };
    auto w = Open();
    EXPECT_EQ(BoxAfter(w->btnCreate), rsNoDriveFound.Text());
}

TEST_F(CardToolWindow, ErrorTextsOfAnyLengthArriveWhole)
{
    auto w = Open();
    const std::string sLong(300, 'x');
    auto text = std::make_shared<std::string>();
    WhenModal(
        [text](QWidget* d) {
            *text = static_cast<QMessageBox*>(d)->text().toStdString();
            static_cast<QMessageBox*>(d)->findChild<QPushButton*>("OK")->click();
        },
        "QMessageBox");
    // Posts what TCmdThread::Execute posts for a failed command, without running a worker, so only
    // the way from message to box is tested.
    PostMessage(w->Handle(), WM_COMM_THREAD, tmERROR, 0, sLong);
    ASSERT_TRUE(SpinUntil([&] { return !text->empty(); }));
    EXPECT_EQ(*text, sLong);
}

TEST_F(CardToolWindow, SwitchesOfTheCommandLine)
{
    // ParseSwitchUnits takes only values above 100, so 101 is kept, while 100 and abc give 0.
    // SwitchUnits is not reset between the cases, so the second one also shows that 0 replaces the
    // 101 before it.
    struct {
        std::vector<std::string> args;
        bool debug;
        int64_t units;
    } cases[] = {
        {{"QirKoda_tool", "d:y", "s:101"}, true, 101},
        {{"QirKoda_tool", "d:Y", "s:100"}, false, 0},
        {{"QirKoda_tool", "s:abc"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        SetCommandLine(c.args);
        auto w = Open();
        EXPECT_EQ(w->DebugWin->isVisible(), c.debug);
        EXPECT_EQ(SwitchUnits.load(), c.units);
        if (c.debug) {
            EXPECT_TRUE(SpinUntil([&] { return w->DebugWin->Memo1->toPlainText().contains("SwitchUnits : 101"); }));
            EXPECT_EQ(w->DebugWin->height(), 200);
        }
        EXPECT_EQ(w->width(), 487);
    }
}

TEST_F(CardToolWindow, StatusCancelAsksTheWorkerToStop)
{
    TStatusDlg dlg;
    dlg.Execute(true, 10, 10);
    // wParam picks the part as in PostStatus: 0 is the first line and 2 the position; 3 further
    // down ends the dialog.
    PostMessage(dlg.Handle(), WM_STATUS, 0, 0, "Prüfe qir.dat ..");
    PostMessage(dlg.Handle(), WM_STATUS, 2, 20000);
    // Posted messages arrive in order, so once the position is there the first line is too.
    ASSERT_TRUE(SpinUntil([&] { return dlg.Label2->text() == "Position : 20000"; }));
    EXPECT_EQ(dlg.Label1->text(), "Prüfe qir.dat ..");
    dlg.btnCancel->click();
    // Cancel only raises the flag; the worker stops at its next CheckAbort, and until its end is
    // reported the dialog says that it is stopping.
    EXPECT_TRUE(AbortFlag.load());
    EXPECT_EQ(dlg.Label1->text(), "Abbrechen..");
    EXPECT_TRUE(dlg.Label2->text().isEmpty());
    PostMessage(dlg.Handle(), WM_STATUS, 3, 0);
    EXPECT_TRUE(SpinUntil([&] { return !dlg.isVisible(); }));
}

// While its command runs the status dialog stays: Escape and closing it do
// nothing; the command's end hides it.
TEST_F(CardToolWindow, StatusDialogStaysWhileItsCommandRuns)
{
    TStatusDlg dlg;
    dlg.Execute(true, 10, 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    dlg.Stop();
    EXPECT_FALSE(dlg.isVisible());
}

namespace {
// Card files whose first look at the card waits until the test lets it go.
class TGatedFiles : public TMirroredCardFiles {
public:
    TGatedFiles(const std::string& sImage, const std::string& sFolder, std::shared_ptr<std::atomic<int>> Gate)
        : TMirroredCardFiles(sImage, sFolder), FGate(std::move(Gate))
    {
    }
    // The gate is 0 while untouched, 1 while the worker waits and 2 once the test lets it go. The
    // exchange succeeds for the first caller only, so later calls pass straight through.
    bool Exists(const std::string& sName) override
    {
        int free = 0;
        if (FGate->compare_exchange_strong(free, 1))
            while (FGate->load() == 1) std::this_thread::yield();
        return TMirroredCardFiles::Exists(sName);
    }

private:
    std::shared_ptr<std::atomic<int>> FGate;
};
} // namespace

// Closing the main window while a command runs asks it to stop and waits for
// its end; the buttons start no second command meanwhile.
TEST_F(CardToolWindow, ClosingWaitsForTheRunningCommand)
{
    TCardImage img;
    img.Format(16, 16000, 4);
    const TDeviceCandidate c = Candidate(img);
    DeviceList.Source = [c] { return std::vector<TDeviceCandidate>{c}; };
    auto gate = std::make_shared<std::atomic<int>>(0);
    SetCardFilesFactory([gate](const TDevice& d) { return std::make_unique<TGatedFiles>(d.sPath, d.sRoot, gate); });
    // The search runs on this thread and fills DriveList, so StartCommand can begin with create
    // straight away.
    ASSERT_EQ(TCmdThread(0, cmdFIND).RunCommand().Code, tmDONE);
    SelectedDrive = 0;
    SwitchUnits = 200;
    auto w = Open();
    w->StartCommand(cmdCREATE, -1);
    // Now the worker stands in the first Exists of CmdCreate, past LockCard, so the steps below
    // surely meet a running command.
    ASSERT_TRUE(SpinUntil([&] { return gate->load() == 1; }));
    QTest::keyClick(w->StatusDlg, Qt::Key_Escape);
    EXPECT_TRUE(w->StatusDlg->isVisible());
    w->btnCheck->click(); // no second command under the first
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(AbortFlag.load());
    // Let go, the worker ends at a later CheckAbort or error; only then does the refused close
    // take effect.
    gate->store(2);
    EXPECT_TRUE(SpinUntil([&] { return !w->isVisible(); }));
    EXPECT_FALSE(w->CommandRunning());
    EXPECT_FALSE(w->StatusDlg->isVisible());
}

// Pictures for looking, not asserting: QIR_SCREENSHOT_DIR=<dir> xvfb-run -a ...
TEST_F(CardToolWindow, Screenshots)
{
    const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "QIR_SCREENSHOT_DIR not set";
    TCardImage img;
    img.Format(12, 4000, 4);
    DeviceList.Source = [&] { return std::vector<TDeviceCandidate>{Candidate(img), Candidate(img)}; };
    SetCommandLine(std::vector<std::string>{"QirKoda_tool", "d:y"});
    auto w = Open();
    // A condition that is never true just runs events for 200 ms, so that the windows get painted
    // before they are grabbed.
    SpinUntil([] { return false; }, 200);
    w->grab().save(QString(dir) + "/cardtool_main.png");
    w->DebugWin->grab().save(QString(dir) + "/cardtool_debug.png");
    w->StatusDlg->Execute(true, 0, 0);
    PostMessage(w->StatusDlg->Handle(), WM_STATUS, 0, 0, rsCheckQirDat);
    PostMessage(w->StatusDlg->Handle(), WM_STATUS, 2, 10000);
    SpinUntil([] { return false; }, 200);
    w->StatusDlg->grab().save(QString(dir) + "/cardtool_status.png");
    w->StatusDlg->Stop();
    WhenModal(
        [dir](QWidget* d) {
            SpinUntil([] { return false; }, 200);
            d->grab().save(QString(dir) + "/cardtool_drives.png");
            static_cast<TDriveDlg*>(d)->btnCancel->click();
        },
        "cardtool::TDriveDlg");
    ASSERT_EQ(TCmdThread(0, cmdFIND).RunCommand().Code, tmDONE);
    w->DriveDlg->Execute(0, 0, 400, 300);
}

TEST(CardToolTexts, TableOfSixtySixRowsInThreeLanguages)
{
    const auto table = CardToolLanguageTable();
    EXPECT_EQ(table.size(), 66u);
    // English goes first, so the German texts checked afterwards prove the switch back and not
    // just the initial texts.
    ApplyLanguageTexts(table, 1);
    EXPECT_EQ(rsNoDriveFound.Text(), "No drive found!");
    EXPECT_EQ(rsQirDatSegmented.Text(), "The file qir.dat is segmented!");
    EXPECT_EQ(rsNoSpace.Text(), "Available memory capacity on the drive is not enough!");
    ApplyLanguageTexts(table, 0);
    EXPECT_EQ(rsNoDriveFound.Text(), "Es konnte kein Laufwerk gefunden werden !");
    for (const auto& r : table) {
        if (r.PTR) {
            EXPECT_EQ(r.PTR->Text(), r.DEU);
        }
    }
    for (const auto& r : table) {
        if (r.PTR) r.PTR->Reset();
    }
}

} // namespace
