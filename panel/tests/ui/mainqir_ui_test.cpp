// The control panel's main window over a temporary install folder with stub
// programs: the program views and a start through them, the settings tree and
// its pages writing the settings store, the language switch, the info list and
// the manuals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "foundation/tests/TempSettings.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "panel/uPanelMain.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uClock.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uSecurityLogbook.h"
#include "panel/uSecurityUsers.h"
#include "foundation/ui/uSingleInstance.h"
#include "panel/ui/uMainQir.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

class MainQir : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        FBin = Dir() + "/bin/";
        fs::create_directories(FBin + "doc");
        for (const char* n : {"qir", "Loader", "qir_viewer", "qir_cutter"}) std::ofstream(FBin + n) << "#!/bin/sh\n";
        std::ofstream(FBin + "doc/Handbuch.pdf") << "%PDF";
        std::ofstream(FBin + "own.pdf") << "%PDF";
        TQirRegistry reg;
        reg.OpenKeyWrite(cRegStandardTools);
        reg.WriteB("qir_cutter.exe", true);
        reg.CloseKey();
        qirmain::ApplyPanelLanguage(0);
    }
    void TearDown() override
    {
        FWnd.reset();
        qirmain::ApplyPanelLanguage(0);
        TTempSettings::TearDown();
    }
    TfrmQir& Make(bool bValidated = false)
    {
        TMainQirOptions o;
        o.sExeFolder = FBin;
        o.bValidated = bValidated;
        o.Run = [this](const V& a) {
            Started.push_back(a);
            return true;
        };
        o.OpenDocument = [this](const std::string& f) {
            Opened.push_back(f);
            return true;
        };
        o.RunScript = [](const std::string&) { return true; };
        o.CloseOther = [](const std::string&) { return 0; };
        FWnd = std::make_unique<TfrmQir>(o);
        FWnd->show();
        return *FWnd;
    }
    // The validated edition's files: an administrator "Mueller" and the audit folder.
    void ValidatedInstall()
    {
        ResetCurrentUser();
        TSecurityUsers users(UsersFileName(FBin + "qir.exe"));
        users.Open();
        ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "geheim12", 0, 1, 1)));
        RegCommon.sRegValAuditDir = Dir() + "/audit/";
        fs::create_directories(RegCommon.sRegValAuditDir);
    }
    template <class T>
    T* Child(const char* name)
    {
        T* c = FWnd->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    V Texts(const char* list)
    {
        V out;
        auto* l = Child<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    void Activate(const char* list, const QString& text)
    {
        auto* l = Child<QListWidget>(list);
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        l->setFocus();
        l->setCurrentItem(found[0]);
        QTest::keyClick(l, Qt::Key_Return);
    }
    void Tab(int i)
    {
        auto* p = Child<QTabWidget>("PageControl");
        // The tab bar takes the click, as a user would do it.
        QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(i).center());
        ASSERT_EQ(p->currentIndex(), i);
    }

    std::string FBin;
    std::vector<V> Started;
    V Opened;
    std::unique_ptr<TfrmQir> FWnd;
};

TEST_F(MainQir, ProgramViewsStartInfoAndManuals)
{
    Make();
    EXPECT_EQ(Texts("ListProg"), (V{"Viewer ", "Setup", "Reader", "Online"}));
    EXPECT_EQ(Texts("ListTools"), (V{"Format", "Cutter "}));
    Activate("ListProg", "Viewer ");
    Activate("ListProg", "Reader");
    Activate("ListTools", "Cutter ");
    EXPECT_EQ(Started, (std::vector<V>{{FBin + "qir_viewer"}, {FBin + "Loader", "r:s", "a:0"}, {FBin + "qir_cutter"}}));

    auto* info = Child<QTreeWidget>("ListViewInfo");
    ASSERT_GE(info->topLevelItemCount(), 1);
    EXPECT_EQ(info->topLevelItem(0)->text(0), "QIR ");
    EXPECT_EQ(info->topLevelItem(0)->text(1), "qir.exe");
    EXPECT_EQ(info->topLevelItem(0)->text(2), "0.00.00"); // a stub without a version marker

    // The manuals of doc/, opened from there.
    EXPECT_EQ(Texts("HelpList"), V{"Handbuch.pdf"});
    Tab(3);
    Activate("HelpList", "Handbuch.pdf");
    EXPECT_EQ(Opened, V{FBin + "doc/Handbuch.pdf"});
}

TEST_F(MainQir, SettingsTreeAndPagesWriteTheStore)
{
    Make();
    Tab(1);
    auto* tree = Child<QTreeWidget>("TreeViewSetup");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "QIR ");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Reader");
    EXPECT_EQ(Child<QStackedWidget>("Notebook")->currentIndex(), 1);

    auto* dir = Child<QLineEdit>("edtGeneralFileDir");
    dir->setFocus();
    dir->selectAll();
    const std::string sData = Dir() + "/data/"; // the store keeps only folders that exist
    fs::create_directories(sData);
    QTest::keyClicks(dir, QString::fromStdString(sData));
    auto* search = Child<QComboBox>("cbxGeneralSearch");
    search->setFocus();
    search->setCurrentIndex(0);
    QTest::keyClick(search, Qt::Key_Down); // to the second mode
    auto* cutter = Child<QListWidget>("lstStandardTools");
    ASSERT_GE(cutter->count(), 1);

    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(Child<QStackedWidget>("Notebook")->currentIndex(), 2);
    QTest::mouseClick(Child<QRadioButton>("rbFileMode2"), Qt::LeftButton);
    auto* out = Child<QComboBox>("cbxReaderOut");
    out->setFocus();
    out->setCurrentIndex(0);
    QTest::keyClick(out, Qt::Key_Down);
    EXPECT_EQ(Child<QPlainTextEdit>("memReaderOut")->toPlainText().toStdString(), qirmain::OutputModeText(1));

    Tab(0); // leaving the settings tab stores them
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegFileDir, sData);
    EXPECT_EQ(RegCommon.iRegPortSearch, 1);
    EXPECT_EQ(RegReader.FileMode, 2);
    EXPECT_EQ(RegReader.OutputMode, 1);
}

TEST_F(MainQir, LanguageSwitchDropsUnsavedEdits)
{
    RegCommon.sRegFileDir = "/stored/";
    Make();
    EXPECT_EQ(Child<QTabWidget>("PageControl")->tabText(1), "&Einstellungen");
    Tab(1);
    auto* dir = Child<QLineEdit>("edtGeneralFileDir");
    dir->setFocus();
    dir->selectAll();
    QTest::keyClicks(dir, "/unsaved/");
    auto* lang = Child<QComboBox>("cbxGeneralLanguage");
    lang->setFocus();
    lang->setCurrentIndex(0);
    QTest::keyClick(lang, Qt::Key_Down); // English
    EXPECT_EQ(RegCommon.iRegLanguage, 1);
    EXPECT_EQ(Child<QTabWidget>("PageControl")->tabText(1), "&Settings");
    EXPECT_EQ(Child<QComboBox>("cbxReaderOut")->itemText(0), "Default");
    EXPECT_EQ(dir->text(), "/stored/");
    EXPECT_EQ(Child<QPushButton>("btnAcceptList")->text(), "Accept"); // the template editor's texts too
}

TEST_F(MainQir, WithoutDocTheOwnFolderAndClosingOnSettingsStores)
{
    fs::remove_all(FBin + "doc");
    Make();
    EXPECT_EQ(Texts("HelpList"), V{"own.pdf"});
    Tab(1);
    auto* firma = Child<QLineEdit>("edtGeneralAuditFirma");
    firma->setFocus();
    firma->selectAll();
    QTest::keyClicks(firma, "Lab 7");
    FWnd->close();
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegValReportFirma, "Lab 7");
}

// The validated edition asks for a login before the window is shown, logs it
// under the user's name, shows only the general settings node and the
// validation page, and logs the exit.
TEST_F(MainQir, ValidatedEditionAsksForALoginAndLogsIt)
{
    ValidatedInstall();
    bool bAsked = false;
    WhenModal(
        [&](QWidget* w) {
            bAsked = true;
            auto* u = w->findChild<QLineEdit*>("edtUser");
            auto* p = w->findChild<QLineEdit*>("edtPassword");
            ASSERT_TRUE(u && p);
            u->setFocus();
            u->selectAll();
            QTest::keyClicks(u, "Mueller");
            p->setFocus();
            QTest::keyClicks(p, "geheim12");
            QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        },
        "TfrmLogin");
    Make(true);
    EXPECT_TRUE(bAsked);
    ASSERT_EQ(FWnd->StartState(), TfrmQir::ssNormal);
    ASSERT_NE(ActiveLogbook(), nullptr);
    auto Has = [](const std::string& sMsg) {
        for (const auto& e : ActiveLogbook()->Entries())
            if (e.Msg == sMsg && e.User == "Mueller" && e.Program == "QIR") return true;
        return false;
    };
    EXPECT_TRUE(Has("login"));
    auto* p = Child<QTabWidget>("PageControl");
    ASSERT_EQ(p->count(), 5);
    EXPECT_EQ(p->tabText(3), "&Validierung");
    EXPECT_EQ(Child<QTreeWidget>("TreeViewSetup")->topLevelItemCount(), 1);
    const std::string sLogFile = ActiveLogbook()->FileName();
    FWnd->close();
    // The audit folder is kept in the settings for the next start.
    const std::string sAudit = RegCommon.sRegValAuditDir;
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegValAuditDir, sAudit);
    TSecurityLogbook back(RegCommon.sRegValAuditDir);
    ASSERT_TRUE(back.Open(Clock().NowDateTime()));
    bool bLogout = false;
    for (const auto& e : back.Entries()) bLogout |= e.Msg == "logout" && e.User == "Mueller";
    EXPECT_TRUE(bLogout) << sLogFile;
    FWnd.reset();
    ResetCurrentUser();
}

// A cancelled login ends the panel without its exit work: no settings
// written, nothing logged.
TEST_F(MainQir, ValidatedEditionCancelledLoginSkipsTheExitWork)
{
    ValidatedInstall();
    RegCommon.sRegValReportFirma = "not to be written";
    WhenModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); },
              "TfrmLogin");
    Make(true);
    EXPECT_EQ(FWnd->StartState(), TfrmQir::ssLoginRefused);
    FWnd.reset();
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_NE(RegCommon.sRegValReportFirma, "not to be written");
    TSecurityLogbook back(Dir() + "/audit/");
    ASSERT_TRUE(back.Open(Clock().NowDateTime()));
    for (const auto& e : back.Entries()) EXPECT_NE(e.Msg, "logout");
    ResetCurrentUser();
}

// Pictures of every page (and of the template editor's pages) for looking
// at; only with QIR_SCREENSHOT_DIR set.
TEST_F(MainQir, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    auto shoot = [&](QWidget* w, const QString& name) {
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    };
    std::ofstream(FBin + "t.qis") << "[Curve0]\r\nModulName=M1\r\nChannelName=CH1\r\nTitle=Temp 1\r\nAxis=1\r\n"
                                     "Color=255\r\nWidth=2\r\n";
    RegCommon.sRegTemplateFile = FBin + "t.qis";
    Make();
    auto* p = Child<QTabWidget>("PageControl");
    for (int i = 0; i < p->count(); ++i) {
        Tab(i);
        if (i == 1) {
            auto* tree = Child<QTreeWidget>("TreeViewSetup");
            shoot(FWnd.get(), "qir_settings_general");
            tree->setCurrentItem(tree->topLevelItem(1));
            shoot(FWnd.get(), "qir_settings_reader");
            continue;
        }
        shoot(FWnd.get(), QString("qir_page%1").arg(i));
    }
    Tab(1);
    WhenModal([&](QWidget* w) {
        shoot(w, "template_list");
        QTest::mouseClick(w->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
        shoot(w, "template_entry");
        QTest::mouseClick(w->findChild<QPushButton*>("btnCancelEntry"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("btnCancelList"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton);

    // The validated edition, logged in as an administrator.
    FWnd.reset();
    ValidatedInstall();
    WhenModal(
        [&](QWidget* w) {
            shoot(w, "qir_validated_login");
            w->findChild<QLineEdit*>("edtUser")->setText("Mueller");
            w->findChild<QLineEdit*>("edtPassword")->setText("geheim12");
            QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        },
        "TfrmLogin");
    Make(true);
    Tab(1);
    shoot(FWnd.get(), "qir_validated_settings");
    Tab(3);
    shoot(FWnd.get(), "qir_validated_validation");
    FWnd.reset();
    ResetCurrentUser();
}

// This process holds "QIR " as the first control panel would; the built
// program started a second time asks it to come to the front and ends.
TEST_F(MainQir, SecondStartOfQirRaisesTheFirst)
{
    CheckSingleInstance("QIR ");
    ASSERT_NE(InstanceEndpoint(), nullptr);
    int raised = 0;
    QObject::connect(InstanceEndpoint(), &TInstanceEndpoint::RaiseRequested, [&] { ++raised; });
    QWidget first;
    first.setWindowTitle("QIR V1.00.00");
    SetInstanceMainWindow(&first);
    first.showMinimized();

    fs::copy_file(QIR_BIN_DIR "/qir", FBin + "qir", fs::copy_options::overwrite_existing);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env); // the private settings and runtime folders of this test
    second.start(QString::fromStdString(FBin + "qir"), {});
    ASSERT_TRUE(SpinUntil([&] { return second.state() == QProcess::NotRunning && raised == 1; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(first.isMinimized());
    SetInstanceMainWindow(nullptr);
}

} // namespace
