// The control panel's main window over a temporary install folder with stub
// programs: the program views and a start through them, the settings tree and
// its pages writing the settings store, the language switch, the info list and
// the manuals.
#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>

#include <QComboBox>
#include <QImage>
#include <QLabel>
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

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <iterator>
#include <thread>

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uUserDirs.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "panel/uPanelMain.h"
#include "panel/uProgramList.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uClock.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uSecurityLogbook.h"
#include "panel/uSecurityUsers.h"
#include "foundation/ui/uSingleInstance.h"
#include "panel/ui/uMainQir.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityTexts.h"
#include "foundation/ui/uStartup.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/uRegistryStore.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <clocale>

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

std::string ReadText(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns away every login dialog that comes up while it lives, and counts them.
class TLoginRefuser {
public:
    TLoginRefuser()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->inherits("TfrmLogin") || !w->isVisible()) return;
            ++Count;
            static_cast<QDialog*>(w)->reject();
        });
        FTimer.start();
    }
    int Count = 0;

private:
    QTimer FTimer;
};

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
    TfrmQir& Make(bool bValidated = false, bool bOem = false)
    {
        FWnd = std::make_unique<TfrmQir>(Options(bValidated, bOem));
        FWnd->show();
        return *FWnd;
    }
    TMainQirOptions Options(bool bValidated, bool bOem = false)
    {
        TMainQirOptions o;
        o.sExeFolder = FBin;
        o.bValidated = bValidated;
        // The other programs' lines arrive in the test's private runtime folder.
        if (bValidated) o.sAuditSocket = AuditSocketPath(o.sNoAuditSocket);
        o.bOem = bOem;
        o.Run = [this](const V& a) {
            Started.push_back(a);
            return true;
        };
        o.OpenDocument = [this](const std::string& f, std::function<void()> OnFailed) {
            Opened.push_back(f);
            if (OpenerFails) std::thread(OnFailed).detach(); // its late answer, from a thread of its own
            return OpenerStarts;
        };
        o.RunScript = [](const std::string&) { return true; };
        o.CloseOther = [](const std::string&) { return 0; };
        return o;
    }
    // The validated edition's files: an administrator "Mueller" and the audit folder.
    void ValidatedInstall(bool bAuditFolder = true)
    {
        ResetCurrentUser();
        TSecurityUsers users(UsersFileName(FBin + "qir.exe"));
        users.Open();
        ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "geheim12", 0, 1, 1)));
        if (!bAuditFolder) return;
        RegCommon.sRegValAuditDir = Dir() + "/audit/";
        fs::create_directories(RegCommon.sRegValAuditDir);
    }
    // The login dialog that comes next is answered as the administrator "Mueller".
    static void LoginAsAdministrator()
    {
        WhenModal(
            [](QWidget* w) {
                w->findChild<QLineEdit*>("edtUser")->setText("Mueller");
                auto* p = w->findChild<QLineEdit*>("edtPassword");
                p->setFocus();
                QTest::keyClicks(p, "geheim12");
                QTest::keyClick(p, Qt::Key_Return);
            },
            "TfrmLogin");
    }
    void TypeInto(const char* name, const std::string& text)
    {
        auto* e = Child<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(text));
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

    // The control panel of the build folder, started the first time on a fresh
    // settings store whose installation file gives the language.
    void MakeInstalled(int iLanguage)
    {
        SetInstallationIniFile(QIR_BIN_DIR "/qir.ini");
        bool bPrototypeChanged = false;
        ASSERT_EQ(CheckInstallation(bPrototypeChanged), 2);
        ResetSettings();
        RegCommon.iRegLanguage = iLanguage;
        ApplyInstallation(true, bPrototypeChanged, 2);
        qirmain::ApplyPanelLanguage(iLanguage);
        SetInstallationIniFile("");
        TMainQirOptions o = Options(false);
        o.sExeFolder = QIR_BIN_DIR;
        FWnd = std::make_unique<TfrmQir>(o);
        FWnd->show();
    }
    // Every item of a view with the picture it shows.
    std::vector<std::pair<std::string, QIcon>> Items(const char* list)
    {
        std::vector<std::pair<std::string, QIcon>> out;
        auto* l = Child<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) out.emplace_back(l->item(i)->text().toStdString(), l->item(i)->icon());
        return out;
    }
    // A picture for a person to look at, when QIR_SCREENSHOT_DIR names a folder.
    static void Shoot(QWidget* w, const std::string& sName)
    {
        const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().save(dir + "/" + QString::fromStdString(sName) + ".png");
    }
    void ClickTree(int iNode)
    {
        auto* tree = Child<QTreeWidget>("TreeViewSetup");
        ASSERT_LT(iNode, tree->topLevelItemCount());
        const QRect r = tree->visualItemRect(tree->topLevelItem(iNode));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }

    std::string FBin;
    std::vector<V> Started;
    V Opened;
    bool OpenerStarts = true, OpenerFails = false;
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
    EXPECT_EQ(info->topLevelItem(0)->text(1), "qir"); // the file's own name
    EXPECT_EQ(info->topLevelItem(0)->text(2), "0.00.00"); // a stub without a version marker

    // The manuals of doc/, opened from there.
    EXPECT_EQ(Texts("HelpList"), V{"Handbuch.pdf"});
    Tab(3);
    Activate("HelpList", "Handbuch.pdf");
    EXPECT_EQ(Opened, V{FBin + "doc/Handbuch.pdf"});
}

// A manual that no program can show, whether the desktop's opener cannot be
// started or ends saying so: the box says it and where the file lies, in the
// panel's language.
TEST_F(MainQir, AManualNoProgramCanShowSaysWhereTheFileLies)
{
    const std::string file = FBin + "doc/Handbuch.pdf";
    struct {
        int iLanguage;
        bool bStarts;
        const char* sSays;
    } cases[] = {{0, false, "Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden."},
                 {1, true, "No program to show PDF files was found."},
                 {2, true, "Aucun programme pour afficher les fichiers PDF n’a été trouvé."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iLanguage);
        qirmain::ApplyPanelLanguage(c.iLanguage);
        OpenerStarts = c.bStarts;
        OpenerFails = c.bStarts;
        Make();
        TBoxWatcher boxes;
        Tab(3);
        Activate("HelpList", "Handbuch.pdf");
        ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
        EXPECT_EQ(boxes.Texts[0].find(c.sSays), 0u) << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find(file), std::string::npos) << boxes.Texts[0];
        EXPECT_EQ(boxes.Texts[0].find("Acrobat"), std::string::npos);
    }
}

// The build delivers the control panel's own template, which a fresh
// installation names: its editor opens on it (no curve formats yet). A
// template that is not there says why.
TEST_F(MainQir, TheDeliveredTemplateOpensAndAMissingOneSaysWhy)
{
    // What the installed panel's settings name without a template of their
    // own: its own path with the template extension.
    RegCommon.sRegTemplateFile = QIR_BIN_DIR "/qir.qis";
    ASSERT_TRUE(fs::is_regular_file(RegCommon.sRegTemplateFile));
    Make();
    Tab(1);
    TBoxWatcher boxes;
    int rows = -1;
    WhenModal(
        [&](QWidget* w) {
            rows = w->findChild<QTreeWidget*>()->topLevelItemCount();
            QTest::mouseClick(w->findChild<QPushButton*>("btnCancelList"), Qt::LeftButton);
        },
        "TfrmTemplate");
    QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];

    const std::string missing = FBin + "gone.qis";
    TypeInto("edtGeneralTempFile", missing);
    QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    EXPECT_NE(boxes.Texts[0].find(Format(qirmain::rsCannotOpen, {missing})), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find(std::strerror(ENOENT)), std::string::npos) << boxes.Texts[0];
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

// A language chosen while a typed folder and a tool's check mark wait on the
// page: both are taken in first, as leaving the page takes them, and stay on
// the page drawn again in the new language; the folder chooser of "..." then
// speaks it too, Qt's own buttons included.
TEST_F(MainQir, LanguageSwitchKeepsWhatWasTyped)
{
    // A German desktop, whatever the locale the test runs in: the list shows it
    // without a stored choice, so that choosing French is a change.
    SetUserLanguageIdProvider([] { return 0x0407; });
    struct TDesktopReset {
        ~TDesktopReset() { SetUserLanguageIdProvider(nullptr); }
    } desktopReset;
    RegCommon.sRegFileDir = "/stored/";
    Make();
    EXPECT_EQ(Child<QTabWidget>("PageControl")->tabText(1), "&Einstellungen");
    Tab(1);
    const std::string sTyped = Dir() + "/typed/"; // the store keeps only folders that exist
    fs::create_directories(sTyped);
    TypeInto("edtGeneralFileDir", sTyped);
    auto* tools = Child<QListWidget>("lstStandardTools");
    const auto cutter = tools->findItems("Cutter ", Qt::MatchExactly);
    ASSERT_EQ(cutter.size(), 1);
    tools->setFocus();
    tools->setCurrentItem(cutter[0]);
    QTest::keyClick(tools, Qt::Key_Space);
    ASSERT_EQ(cutter[0]->checkState(), Qt::Unchecked);
    auto* lang = Child<QComboBox>("cbxGeneralLanguage");
    lang->setFocus();
    QTest::keyClick(lang, Qt::Key_End); // French
    EXPECT_EQ(RegCommon.iRegLanguage, 2);
    EXPECT_EQ(Child<QTabWidget>("PageControl")->tabText(1), "&Paramètres");
    EXPECT_EQ(Child<QComboBox>("cbxReaderOut")->itemText(0), "Par défaut");
    EXPECT_EQ(Child<QPushButton>("btnAcceptList")->text(), "Confirmer"); // the template editor's texts too
    EXPECT_EQ(Child<QLineEdit>("edtGeneralFileDir")->text().toStdString(), sTyped);
    const auto after = tools->findItems("Cutter ", Qt::MatchExactly);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(Texts("ListTools"), V{"Format"});

    std::string sTitle, sCancel;
    WhenModal(
        [&](QWidget* w) {
            sTitle = w->windowTitle().toStdString();
            if (auto* box = w->findChild<QDialogButtonBox*>())
                if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) sCancel = b->text().toStdString();
            static_cast<QDialog*>(w)->reject();
        },
        "QFileDialog");
    QTest::mouseClick(Child<QPushButton>("btnFileDir"), Qt::LeftButton);
    EXPECT_EQ(sTitle, "Choisir un dossier");
    EXPECT_EQ(sCancel, "Annuler");

    // Stored at once, as leaving the page stores it.
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegFileDir, sTyped);
    EXPECT_EQ(RegCommon.iRegLanguage, 2);
    FWnd.reset();
    // Qt's and the C library's texts as the other tests of this program expect them.
    InstallQtTranslations(-1);
    std::setlocale(LC_MESSAGES, "");
}

// The validated edition's own windows live as long as the panel: after a
// language change on the settings page the user administration and the audit
// trail open in the new language, their buttons, menus and column heads, and
// every head of the user list shows its text whole.
TEST_F(MainQir, ValidatedWindowsOpenInTheNewLanguage)
{
    ValidatedInstall();
    RegCommon.iRegLanguage = 1;
    qirmain::ApplyPanelLanguage(1);
    LoginAsAdministrator();
    Make(true);
    ASSERT_EQ(FWnd->StartState(), TfrmQir::ssNormal);
    struct TCase {
        int key; // on the language list: Home German, End French; 0 as started
        const char *users, *first, *close, *print, *preview, *validTill, *file, *current, *history, *audit;
    };
    const TCase cases[] = {
        {0, "User administration", "First", "&Close", "Print", "Preview..", "Password valid till", "File", "actual",
         "History", "Audit trail"},
        {Qt::Key_Home, "Benutzer - Administration", "Erster", "&Schließen", "Drucken", "Vorschau..",
         "Passwort gültig bis", "Datei", "aktuell", "frühere", "Audittrail"},
        {Qt::Key_End, "Gestion utilisateur", "Premier", "&Fermer", "Imprimer", "Aperçu avant impression..",
         "Mot de passe valide jusqu’au", "Fichier", "actuel", "Historique", "Piste de contrôle"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.users);
        if (c.key) {
            Tab(1);
            auto* lang = Child<QComboBox>("cbxGeneralLanguage");
            lang->setFocus();
            QTest::keyClick(lang, Qt::Key(c.key));
        }
        Tab(3);
        bool bUsers = false, bAudit = false;
        WhenModal(
            [&](QWidget* w) {
                bUsers = true;
                EXPECT_EQ(w->windowTitle().toStdString(), c.users);
                V buttons;
                for (const char* n : {"btnFirst", "btnPrior", "btnNext", "btnLast", "btnInsert", "btnDelete",
                                      "btnEdit", "btnClose"})
                    buttons.push_back(w->findChild<QPushButton*>(n)->text().toStdString());
                EXPECT_EQ(buttons, (V{c.first, rsNavPrior.Text(), rsNavNext.Text(), rsNavLast.Text(),
                                      rsNavInsert.Text(), rsNavDelete.Text(), rsNavEdit.Text(), c.close}));
                QMenu* print = w->findChild<QMenuBar*>()->actions().at(0)->menu();
                EXPECT_EQ(print->title().toStdString(), c.print);
                EXPECT_EQ(print->actions().at(0)->text().toStdString(), rsPrintSetup.Text());
                EXPECT_EQ(print->actions().at(1)->text().toStdString(), c.preview);
                auto* grid = w->findChild<QTableView*>("grdUsers");
                QHeaderView* h = grid->horizontalHeader();
                EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString().toStdString(), c.validTill);
                for (int col = 0; col < h->count(); ++col)
                    EXPECT_GE(h->sectionSize(col), h->sectionSizeHint(col))
                        << grid->model()->headerData(col, Qt::Horizontal).toString().toStdString();
                Shoot(w, std::string("users_after_switch_") + c.first);
                QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
            },
            "TfrmSecurityUsers");
        QTest::mouseClick(Child<QPushButton>("btnSecurityUsers"), Qt::LeftButton);
        WhenModal(
            [&](QWidget* w) {
                bAudit = true;
                EXPECT_EQ(w->windowTitle().toStdString().rfind(std::string(c.audit) + " [", 0), 0u)
                    << w->windowTitle().toStdString();
                auto* file = w->findChild<QMenu*>("mnuFile");
                EXPECT_EQ(file->title().toStdString(), c.file);
                EXPECT_EQ(w->findChild<QAction*>("actCurrent")->text().toStdString(), c.current);
                EXPECT_EQ(w->findChild<QAction*>("actHistory")->text().toStdString(), c.history);
                EXPECT_EQ(w->findChild<QMenu*>("mnuPrint")->title().toStdString(), c.print);
                EXPECT_EQ(w->findChild<QAction*>("actPrintSetup")->text().toStdString(), rsLogPrintSetup.Text());
                EXPECT_EQ(w->findChild<QAction*>("actPreview")->text().toStdString(), rsLogPreview.Text());
                EXPECT_EQ(w->findChild<QAction*>("actUserAll")->text().toStdString(),
                          rsLogColUser.Text() + " (" + rsLogAll.Text() + ")");
                EXPECT_EQ(w->findChild<QPushButton*>("btnClose")->text().toStdString(), c.close);
                Shoot(w, std::string("audit_after_switch_") + c.first);
                QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
            },
            "TfrmSecurityLogbook");
        QTest::mouseClick(Child<QPushButton>("btnSecurityLogbook"), Qt::LeftButton);
        EXPECT_TRUE(bUsers && bAudit);
    }
    FWnd.reset();
    ResetCurrentUser();
    InstallQtTranslations(-1);
    std::setlocale(LC_MESSAGES, "");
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

// The picture of an icon, for comparing two icons.
QImage Picture(const QIcon& icon, int size = 32) { return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32); }

std::string SquareSvg(const char* colour)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><rect width=\"64\" "
                       "height=\"64\" fill=\"") + colour + "\"/></svg>\n";
}

// The loader's entries show the fixed pictures of their kind, the other
// programs the icon file installed beside them, the manuals their own.
TEST_F(MainQir, EveryEntryShowsItsPicture)
{
    for (const char* n : {"panel_format", "panel_reader", "panel_setup", "panel_online", "panel_manual"})
        fs::copy_file(std::string(QIR_BIN_DIR "/") + n + ".svg", FBin + n + ".svg");
    std::ofstream(FBin + "qir_viewer.svg") << SquareSvg("#00ff00");
    std::ofstream(FBin + "qir_cutter.svg") << SquareSvg("#0000ff");
    std::ofstream(FBin + "qir.svg") << SquareSvg("#ff0000");
    Make();
    const auto Fixed = [&](const char* n) { return Picture(QIcon(QString::fromStdString(FBin + n + ".svg"))); };
    const auto prog = Items("ListProg");
    ASSERT_EQ(prog.size(), 4u);
    EXPECT_EQ(Picture(prog[0].second).pixelColor(16, 16), QColor(Qt::green)) << prog[0].first;
    EXPECT_EQ(Picture(prog[1].second), Fixed("panel_setup")) << prog[1].first;
    EXPECT_EQ(Picture(prog[2].second), Fixed("panel_reader")) << prog[2].first;
    EXPECT_EQ(Picture(prog[3].second), Fixed("panel_online")) << prog[3].first;
    EXPECT_NE(Fixed("panel_setup"), Fixed("panel_reader"));
    const auto tools = Items("ListTools");
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(Picture(tools[0].second), Fixed("panel_format")) << tools[0].first;
    EXPECT_EQ(Picture(tools[1].second).pixelColor(16, 16), QColor(Qt::blue)) << tools[1].first;
    const auto manuals = Items("HelpList");
    ASSERT_EQ(manuals.size(), 1u);
    EXPECT_EQ(Picture(manuals[0].second), Fixed("panel_manual"));
    // the settings tree and the info page show the same pictures
    auto* tree = Child<QTreeWidget>("TreeViewSetup");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(Picture(tree->topLevelItem(0)->icon(0)).pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(Picture(tree->topLevelItem(1)->icon(0)), Fixed("panel_reader"));
    auto* info = Child<QTreeWidget>("ListViewInfo");
    ASSERT_GE(info->topLevelItemCount(), 1);
    EXPECT_EQ(Picture(info->topLevelItem(0)->icon(0)).pixelColor(16, 16), QColor(Qt::red));
}

// The control panel as the build installs it, on a fresh settings store in
// English: the standard tools that were built are listed, every entry shows a
// picture, and the info page the version of each program file.
TEST_F(MainQir, TheInstalledBuildOnAFreshStore)
{
    MakeInstalled(1);
    EXPECT_LE(FWnd->frameGeometry().width(), 1366);
    EXPECT_LE(FWnd->frameGeometry().height(), 728);

    V tools;
    for (const char* view : {"ListProg", "ListApp", "ListTools"})
        for (const auto& [title, icon] : Items(view)) {
            EXPECT_FALSE(icon.isNull()) << view << " " << title;
            if (std::string(view) == "ListTools") tools.push_back(title);
        }
    for (const char* t : {"Format", "Csv ", "Cutter ", "Matlab ", "Calc ", "Concat ", "Resample "})
        EXPECT_NE(std::find(tools.begin(), tools.end(), t), tools.end()) << t;

    // at least the programs the tests have built: the panel, the loader, the
    // viewer and the six tools (the validated build makes no more)
    auto* info = Child<QTreeWidget>("ListViewInfo");
    EXPECT_GE(info->topLevelItemCount(), 9);
    for (int i = 0; i < info->topLevelItemCount(); ++i) {
        const auto* row = info->topLevelItem(i);
        EXPECT_EQ(row->text(2).toStdString(), InstallationVersionText()) << row->text(1).toStdString();
        EXPECT_FALSE(row->icon(0).isNull()) << row->text(1).toStdString();
        EXPECT_FALSE(row->text(1).endsWith(".exe")) << row->text(1).toStdString();
    }
    // the build's installation file and the tool list taken from it name the files
    std::ifstream in(QIR_BIN_DIR "/qir.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("\nqir2csv=1\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find(".exe"), std::string::npos) << ini;
    V stored;
    TQirRegistry reg;
    reg.OpenKeyRead(cRegStandardTools);
    reg.GetValueNames(stored);
    reg.CloseKey();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "qir2csv"), stored.end());
    for (const auto& n : stored) EXPECT_EQ(n.find(".exe"), std::string::npos) << n;
    EXPECT_NE(InstallationVersionText(), "0.00.00");
    // a tool starts from the install folder
    Activate("ListTools", "Csv ");
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], V{QIR_BIN_DIR "/qir2csv"});
}

// On the programs page of the installed build every group has its heading in
// the panel's language, and every program its title, none its file name.
struct TProgramsPageCase {
    int iLanguage;
    const char *sMain, *sApps, *sTools;
};
class ProgramsPage : public MainQir, public ::testing::WithParamInterface<TProgramsPageCase> {};

TEST_P(ProgramsPage, NamesEveryGroupAndProgramInItsLanguage)
{
    const TProgramsPageCase& c = GetParam();
    MakeInstalled(c.iLanguage);
    ASSERT_TRUE(FWnd);
    Tab(0);
    QApplication::processEvents();
    EXPECT_EQ(Child<QLabel>("lblMain")->text().toStdString(), c.sMain);
    EXPECT_EQ(Child<QLabel>("lblApps")->text().toStdString(), c.sApps);
    EXPECT_EQ(Child<QLabel>("lblTools")->text().toStdString(), c.sTools);
    // The applications' heading is there exactly when their view is.
    const bool apps = !Texts("ListApp").empty();
    EXPECT_EQ(Child<QLabel>("lblApps")->isVisible(), apps);
    EXPECT_EQ(Child<QListWidget>("ListApp")->isVisible(), apps);
    for (const char* view : {"ListProg", "ListApp", "ListTools"})
        for (const std::string& title : Texts(view)) {
            EXPECT_FALSE(fs::exists(std::string(QIR_BIN_DIR "/") + title)) << view << " lists a file: " << title;
            EXPECT_FALSE(title.empty()) << view;
        }
    const V tools = Texts("ListTools");
    if (fs::exists(QIR_BIN_DIR "/qir_dtime")) {
        EXPECT_NE(std::find(tools.begin(), tools.end(), "DTime "), tools.end());
    }
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        FWnd->grab().save(QString("%1/panel_programs_%2.png").arg(dir).arg(c.iLanguage));
}

INSTANTIATE_TEST_SUITE_P(MainQir, ProgramsPage,
                         ::testing::Values(TProgramsPageCase{0, "Hauptprogramme", "Applikationen", "Hilfsprogramme"},
                                           TProgramsPageCase{1, "Main programs", "Applications", "Tools"},
                                           TProgramsPageCase{2, "Programmes principaux", "Applications", "Outils"}));

// The manuals the build makes lie in doc/ beside the programs: the panel on a
// fresh store lists every one, those of its language first, and opens them
// from there (a French name with accents too).
class BuiltManuals : public MainQir, public ::testing::WithParamInterface<std::tuple<int, const char*, const char*>> {};

TEST_P(BuiltManuals, InTheChosenLanguageFirst)
{
    // Their pictures show the normal edition's windows: only its build makes them.
    if (IsValidatedBuild) GTEST_SKIP() << "the manuals are made by the normal edition's build";
    const auto& [iLanguage, sTag, sOne] = GetParam();
    MakeInstalled(iLanguage);
    ASSERT_TRUE(FWnd);
    const V manuals = Texts("HelpList");
    ASSERT_EQ(manuals.size(), 21u);
    const std::string tag = sTag;
    for (size_t i = 0; i < manuals.size(); ++i) {
        const bool bTagged = manuals[i].size() > tag.size() &&
                             manuals[i].compare(manuals[i].size() - tag.size(), tag.size(), tag) == 0;
        EXPECT_EQ(bTagged, i < 7) << manuals[i];
    }
    // each name is shown whole, wrapped into its cell below the icon
    auto* list = Child<QListWidget>("HelpList");
    const QSize cell = list->gridSize() - QSize(8, list->iconSize().height() + 8);
    for (const std::string& m : manuals) {
        const QRect need = list->fontMetrics().boundingRect(QRect(QPoint(), cell), Qt::AlignHCenter | Qt::TextWordWrap,
                                                            QString::fromStdString(m));
        EXPECT_LE(need.width(), cell.width()) << m;
        EXPECT_LE(need.height(), cell.height()) << m;
    }
    Tab(3);
    Activate("HelpList", QString::fromUtf8(sOne));
    EXPECT_EQ(Opened, V{std::string(QIR_BIN_DIR "/doc/") + sOne});
}

INSTANTIATE_TEST_SUITE_P(
    MainQir, BuiltManuals,
    ::testing::Values(std::tuple{0, " (DE).pdf", "Bedienfeld und Loader (DE).pdf"},
                      std::tuple{1, " (EN).pdf", "Control panel and loader (EN).pdf"},
                      std::tuple{2, " (FR).pdf", "QirXa et r\u00e9glage des chocs (FR).pdf"}));

// The settings page names its two tool lists, shows the language in use
// before one is chosen (and does not store it as a choice), and the French
// reader page shows its note and options whole.
TEST_F(MainQir, SettingsPageHeadingsLanguageAndWholeTexts)
{
    SetUserLanguageIdProvider([] { return 0x0409; }); // an English desktop
    RegCommon.iRegLanguage = -1;
    qirmain::ApplyPanelLanguage(-1);
    Make();
    Tab(1);
    EXPECT_EQ(Child<QLabel>("lblStandardTools")->text(), "Standard tools");
    EXPECT_EQ(Child<QLabel>("lblUserTools")->text(), "user defined tools");
    EXPECT_TRUE(Child<QLabel>("lblStandardTools")->isVisible());
    EXPECT_EQ(Child<QComboBox>("cbxGeneralLanguage")->currentText(), "English");
    Tab(0);
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.iRegLanguage, -1);
    FWnd.reset();
    SetUserLanguageIdProvider(nullptr);

    for (int lang : {0, 2}) {
        RegCommon.iRegLanguage = lang;
        qirmain::ApplyPanelLanguage(lang);
        Make();
        Tab(1);
        EXPECT_EQ(Child<QComboBox>("cbxGeneralLanguage")->currentIndex(), lang);
        EXPECT_EQ(Child<QLabel>("lblStandardTools")->text(), lang == 0 ? "Standard-Hilfsprogramme" : "Outils standard");
        EXPECT_EQ(Child<QLabel>("lblUserTools")->text(), lang == 0 ? "Anwender-Hilfsprogramme" : "Outils utilisateur");
        ClickTree(1);
        ASSERT_EQ(Child<QStackedWidget>("Notebook")->currentIndex(), 2);
        QApplication::processEvents();
        auto* page = Child<QStackedWidget>("Notebook")->currentWidget();
        for (QLabel* l : page->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty()) continue;
            const int need = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
            EXPECT_LE(need, l->height()) << lang << " " << l->text().toStdString();
            if (!l->wordWrap()) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << lang << " " << l->text().toStdString();
            }
            const QPoint corner = l->mapTo(page, QPoint(l->width(), l->height()));
            EXPECT_LE(corner.x(), page->width()) << l->text().toStdString();
            EXPECT_LE(corner.y(), page->height()) << l->text().toStdString();
        }
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            EXPECT_LE(b->sizeHint().width(), b->width()) << lang << " " << b->text().toStdString();
        EXPECT_NE(Child<QLabel>("lblFileMode1")->text().toStdString().find(lang == 0 ? "Selektierte" : "Lecture"),
                  std::string::npos);
        // the option's text takes a click for its button
        QTest::mouseClick(Child<QLabel>("lblFileMode1"), Qt::LeftButton);
        EXPECT_TRUE(Child<QRadioButton>("rbFileMode1")->isChecked());
        FWnd.reset();
    }
}

// The about panel: the maker's name line, and the contact links the
// installation sets.
TEST_F(MainQir, InfoPageAboutPanel)
{
    std::ofstream(FBin + "qir_install.ini") << "[About]\nWeb=https://qir.example/\nMail=service@qir.example\n";
    SetInstallConfigFile(FBin + "qir_install.ini");
    Make();
    Tab(2);
    EXPECT_TRUE(Child<QLabel>("lblMaker")->isVisible());
    EXPECT_EQ(Child<QLabel>("lblMaker")->text(), "Qir Electronics GmbH");
    EXPECT_TRUE(Child<QLabel>("lblWeb")->isVisible());
    EXPECT_NE(Child<QLabel>("lblWeb")->text().toStdString().find("href=\"https://qir.example/\""), std::string::npos);
    EXPECT_NE(Child<QLabel>("lblMail")->text().toStdString().find("mailto:service@qir.example"), std::string::npos);
    EXPECT_EQ(Child<QLabel>("lblOem")->text(), "");
    FWnd.reset();
    SetInstallConfigFile(FBin + "missing.ini");
    Make();
    Tab(2);
    EXPECT_FALSE(Child<QLabel>("lblWeb")->isVisible());
    EXPECT_FALSE(Child<QLabel>("lblMail")->isVisible());
    SetInstallConfigFile("");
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

// Entries of the exit that cannot be saved are not dropped without a word:
// one box says how many are lost, instead of the promise to save them with
// the next entry.
TEST_F(MainQir, ValidatedExitSaysWhichEntriesAreLost)
{
    ValidatedInstall();
    LoginAsAdministrator();
    Make(true);
    ASSERT_EQ(FWnd->StartState(), TfrmQir::ssNormal);
    const std::string sMonth = ActiveLogbook()->FileName();
    ASSERT_EQ(::chmod(sMonth.c_str(), 0444), 0); // not replaced, also for root
    {
        TBoxWatcher boxes;
        FWnd->close();
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_NE(boxes.Texts[0].find(sMonth), std::string::npos) << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find("Verlorene Einträge: 2."), std::string::npos) << boxes.Texts[0];
    }
    ::chmod(sMonth.c_str(), 0600);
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

// The first start of the validated edition makes the installation's audit
// folder, open to this account only, and its month file private.
TEST_F(MainQir, ValidatedFirstStartMakesAPrivateAuditFolder)
{
    ValidatedInstall(false);
    ASSERT_TRUE(RegCommon.sRegValAuditDir.empty());
    const mode_t old = ::umask(022);
    LoginAsAdministrator();
    int iExit = -1;
    FWnd.reset(StartControlPanel(Options(true), iExit));
    ::umask(old);
    ASSERT_NE(FWnd, nullptr);
    EXPECT_EQ(iExit, 0);
    const std::string sAudit = FBin + "audit/";
    EXPECT_EQ(RegCommon.sRegValAuditDir, sAudit);
    struct stat st {};
    ASSERT_EQ(::stat(sAudit.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_NE(ActiveLogbook(), nullptr);
    ASSERT_EQ(::stat(ActiveLogbook()->FileName().c_str(), &st), 0) << "the login is logged";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    FWnd.reset();
    ResetCurrentUser();
}

// An audit folder that cannot take the logbook stops the validated start
// before the login: a box names the folder and why, and the program ends
// with a code that says it failed. The stored folder stays as it was.
TEST_F(MainQir, ValidatedStartWithAnUnusableAuditFolderSaysWhyAndFails)
{
    struct TCase {
        const char* Name;
        int Language;
        std::function<std::string()> Prepare; // the folder set, empty: the default
        std::string Expected; // a part of the box text
    };
    const std::string sGone = Dir() + "/gone/";
    const std::string sFile = Dir() + "/plain";
    const std::string sHeld = Dir() + "/held/";
    const std::string sShared = Dir() + "/shared/";
    const std::string sMonth = LogbookFileName(sHeld, Clock().NowDateTime());
    const TCase Cases[] = {
        {"missing", 0, [&] { return sGone; },
         Format("Das Audit-Trail-Verzeichnis [%s] kann nicht verwendet werden. Es existiert nicht.", {sGone})},
        {"missing, English", 1, [&] { return sGone; },
         Format("The audit trail directory [%s] cannot be used. It does not exist.", {sGone})},
        {"a file", 0,
         [&] {
             std::ofstream(sFile) << "x";
             return sFile;
         },
         "Es ist kein Verzeichnis."},
        {"default in the way", 2,
         [&] {
             std::ofstream(FBin + "audit") << "x";
             return std::string();
         },
         Format("[%saudit/] ne peut pas être utilisé. Ce n’est pas un répertoire.", {FBin})},
        {"open to all", 1,
         [&] {
             fs::create_directories(sShared);
             fs::permissions(sShared, fs::perms::all | fs::perms::sticky_bit);
             return sShared;
         },
         Format("Other users may write in it. It must be writable by you alone (chmod 700 %sshared).", {Dir() + "/"})},
        {"month unreadable", 1,
         [&] {
             fs::create_directories(sMonth);
             return sHeld;
         },
         Format("Its file [%s] cannot be read.", {GetFileName(sMonth)})},
    };
    ValidatedInstall(false);
    for (const TCase& c : Cases) {
        qirmain::ApplyPanelLanguage(c.Language);
        RegCommon.sRegValAuditDir = c.Prepare();
        const std::string sStored = RegCommon.sRegValAuditDir;
        TLoginRefuser logins;
        TBoxWatcher boxes;
        int iExit = -1;
        TfrmQir* w = StartControlPanel(Options(true), iExit);
        EXPECT_EQ(w, nullptr) << c.Name;
        delete w;
        EXPECT_EQ(iExit, cExitAuditTrailUnusable) << c.Name;
        ASSERT_EQ(boxes.Texts.size(), 1u) << c.Name;
        EXPECT_NE(boxes.Texts[0].find(c.Expected), std::string::npos) << c.Name << ": " << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find("ValAuditDir"), std::string::npos) << c.Name << ": what to do";
        EXPECT_EQ(logins.Count, 0) << c.Name;
        EXPECT_EQ(ActiveLogbook(), nullptr) << c.Name;
        if (!sStored.empty()) {
            EXPECT_EQ(RegCommon.sRegValAuditDir, sStored) << c.Name;
        }
    }
    EXPECT_FALSE(fs::exists(sGone)) << "a folder set by hand is never made";
    qirmain::ApplyPanelLanguage(0);
    ResetCurrentUser();
}

// Without the socket the other programs log through (no private runtime
// folder, or its name taken by something else) the validated panel does not
// start either: the box says why, before the login, with the exit code of an
// unusable audit trail; what stood in the way stays.
TEST_F(MainQir, ValidatedStartWithoutTheLogSocketSaysWhyAndFails)
{
    const std::string squatted = Dir() + "/qir-squatted", taken = Dir() + "/run/qir.DdeLogTopic";
    ::mkdir(squatted.c_str(), 0755);
    ::chmod(squatted.c_str(), 0755);
    qirmain::ApplyPanelLanguage(1);
    std::string sNoFolder;
    ASSERT_EQ(PrivateRuntimeDirOf("", squatted, sNoFolder), "");
    struct TCase {
        const char* Name;
        std::function<void(TMainQirOptions&)> Prepare;
        std::string Says;
    };
    const TCase Cases[] = {
        {"no private runtime folder",
         [&](TMainQirOptions& o) {
             o.sAuditSocket.clear();
             o.sNoAuditSocket = sNoFolder;
         },
         "[" + squatted + "] is not a folder that only you can enter."},
        {"its name taken", [&](TMainQirOptions&) { std::ofstream(taken) << "keep"; },
         "Something other than a socket stands at [" + taken + "]; it is left as it is."},
    };
    ValidatedInstall();
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TMainQirOptions o = Options(true);
        c.Prepare(o);
        TLoginRefuser logins;
        TBoxWatcher boxes;
        int iExit = -1;
        TfrmQir* w = StartControlPanel(o, iExit);
        EXPECT_EQ(w, nullptr);
        delete w;
        EXPECT_EQ(iExit, cExitAuditTrailUnusable);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0].rfind("The programs cannot write to the audit trail: ", 0), 0u) << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find(c.Says), std::string::npos) << boxes.Texts[0];
        EXPECT_NE(boxes.Texts[0].find("QIR does not start without its audit trail."), std::string::npos);
        EXPECT_EQ(logins.Count, 0);
        EXPECT_EQ(ActiveLogbook(), nullptr);
    }
    EXPECT_EQ(ReadText(taken), "keep");
    qirmain::ApplyPanelLanguage(0);
    ResetCurrentUser();
}

// At its end the panel first takes every line the programs have sent (none
// was polled yet here), then writes its own last lines.
TEST_F(MainQir, ValidatedExitSavesEveryLineSentBeforeItsOwn)
{
    ValidatedInstall();
    LoginAsAdministrator();
    Make(true);
    ASSERT_EQ(FWnd->StartState(), TfrmQir::ssNormal);
    TAuditLink link(AuditSocketPath());
    ASSERT_TRUE(link.Open("Reader"));
    for (int i = 0; i < 100; ++i) link.SendSN(i, "Read data");
    link.Close();
    FWnd->close();
    TSecurityLogbook back(RegCommon.sRegValAuditDir);
    ASSERT_TRUE(back.Open(Clock().NowDateTime()));
    std::vector<std::string> msgs;
    for (const auto& e : back.Entries()) msgs.push_back(e.Program + ";" + e.SN + ";" + e.Msg);
    ASSERT_EQ(msgs.size(), 1u + 102u + 2u) << "login, the reader's lines, the backup line and logout";
    EXPECT_EQ(msgs[1], "Reader;;Open");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(msgs[2 + i], "Reader;" + std::to_string(i) + ";Read data");
    EXPECT_EQ(msgs[102], "Reader;;Close");
    EXPECT_EQ(msgs.back(), "QIR;;logout");
    FWnd.reset();
    ResetCurrentUser();
}

// In the settings, a folder that does not exist is refused with a message and
// the one in use stays; an existing one is taken, with its delimiter.
TEST_F(MainQir, ValidatedSettingsRefuseAnAuditFolderThatDoesNotExist)
{
    ValidatedInstall();
    const std::string sInUse = RegCommon.sRegValAuditDir;
    LoginAsAdministrator();
    Make(true);
    ASSERT_EQ(FWnd->StartState(), TfrmQir::ssNormal);
    Tab(1);
    ASSERT_TRUE(Child<QLineEdit>("edtGeneralAuditDir")->isVisible());
    const std::string sGone = Dir() + "/nowhere";
    TypeInto("edtGeneralAuditDir", sGone);
    {
        TBoxWatcher boxes;
        Tab(0);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0], Format("Das Audit-Trail-Verzeichnis [%s] kann nicht verwendet werden. Es existiert "
                                         "nicht.\n\nEs bleibt das Verzeichnis [%s].",
                                         {sGone, sInUse}));
    }
    EXPECT_EQ(Child<QLineEdit>("edtGeneralAuditDir")->text().toStdString(), sInUse);
    EXPECT_EQ(RegCommon.sRegValAuditDir, sInUse);
    EXPECT_FALSE(fs::exists(sGone));

    const std::string sOther = Dir() + "/other";
    fs::create_directories(sOther);
    Tab(1);
    TypeInto("edtGeneralAuditDir", sOther);
    {
        TBoxWatcher boxes;
        Tab(0);
        EXPECT_TRUE(boxes.Texts.empty());
    }
    EXPECT_EQ(RegCommon.sRegValAuditDir, sOther + "/");
    SetDefaultSettings();
    ReadSettings("qir.exe");
    EXPECT_EQ(RegCommon.sRegValAuditDir, sOther + "/");
    FWnd.reset();
    ResetCurrentUser();
}

// The OEM edition puts its own name in a report title that still names the
// maker; any other title stays, and the normal edition keeps the maker's.
TEST_F(MainQir, OemEditionRenamesTheMakersReportTitle)
{
    struct TCase {
        bool bOem;
        const char *Stored, *Shown;
    };
    const TCase Cases[] = {{true, "Qir Electronics GmbH", "QUENDAL JOV-FYN"},
                           {true, "Lab 7", "Lab 7"},
                           {false, "Qir Electronics GmbH", "Qir Electronics GmbH"}};
    std::ofstream(FBin + "JovFyn") << "#!/bin/sh\n"; // the OEM edition's own entry
    for (const TCase& c : Cases) {
        RegCommon.sRegValReportFirma = c.Stored;
        Make(false, c.bOem);
        Tab(1);
        EXPECT_EQ(Child<QLineEdit>("edtGeneralAuditFirma")->text().toStdString(), c.Shown) << c.Stored;
        FWnd->close();
        SetDefaultSettings();
        ReadSettings("qir.exe");
        EXPECT_EQ(RegCommon.sRegValReportFirma, c.Shown) << c.Stored;
        FWnd.reset();
    }
}

// The built validated program on a fresh installation: it makes its audit
// folder (0700) and goes on to the first user's dialog, where it is ended.
TEST_F(MainQir, ValidatedProgramMakesItsAuditFolderAtTheFirstStart)
{
    if (!IsValidatedBuild) GTEST_SKIP() << "a build of the validated edition runs this";
    fs::copy_file(QIR_BIN_DIR "/qir", FBin + "qir", fs::copy_options::overwrite_existing);
    QProcess qir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    qir.setProcessEnvironment(env);
    qir.start(QString::fromStdString(FBin + "qir"), {});
    const std::string sAudit = FBin + "audit";
    const bool bMade = SpinUntil([&] { return fs::is_directory(sAudit) || qir.state() == QProcess::NotRunning; }, 30000);
    EXPECT_TRUE(bMade);
    EXPECT_EQ(qir.state(), QProcess::Running) << "it waits for the first user";
    qir.kill();
    qir.waitForFinished();
    struct stat st {};
    ASSERT_EQ(::stat(sAudit.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Where nothing can be seen (the panel started on the offscreen platform) the
// refusal of an unusable audit folder is its text on standard error, and the
// start ends with the same code as after the box.
TEST_F(MainQir, ValidatedStartWhereNothingIsSeenSaysWhyOnStandardError)
{
    ValidatedInstall(false);
    qirmain::ApplyPanelLanguage(1);
    std::ofstream(FBin + "audit") << "x"; // the default folder's name is taken
    TLoginRefuser logins;
    TBoxWatcher boxes;
    QirDlg.bNoDisplay = true;
    testing::internal::CaptureStderr();
    int iExit = -1;
    TfrmQir* w = StartControlPanel(Options(true), iExit);
    const std::string sErr = testing::internal::GetCapturedStderr();
    QirDlg.bNoDisplay = false;
    EXPECT_EQ(w, nullptr);
    delete w;
    EXPECT_EQ(iExit, cExitAuditTrailUnusable);
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(logins.Count, 0);
    EXPECT_NE(sErr.find(Format("The audit trail directory [%saudit/] cannot be used.", {FBin})), std::string::npos)
        << sErr;
    EXPECT_NE(sErr.find("ValAuditDir"), std::string::npos) << sErr;
    ResetCurrentUser();
}

// The built programs on the offscreen platform: each refusal of a start that
// would show a box with a display prints its text on standard error and ends
// with the box's exit code, soon, instead of waiting for a click no one can
// give. The validated edition's panel and its programs without the panel are
// tried in a build of that edition.
TEST_F(MainQir, BuiltProgramsWhereNothingIsSeenPrintTheirRefusalAndEnd)
{
    {
        TRegistryStore store(RegRoot());
        store.Load();
        store.SetInteger("", "Language", 1);
        ASSERT_TRUE(store.Flush());
    }
    for (const char* n : {"qir", "Loader", "qir_viewer"})
        fs::copy_file(std::string(QIR_BIN_DIR "/") + n, FBin + n, fs::copy_options::overwrite_existing);
    struct TCase {
        const char* Name;
        V Args;
        bool bValidatedOnly;
        int Code;
        std::string Says; // a part of standard error
    };
    std::ofstream(FBin + "audit") << "x"; // the panel's default audit folder cannot be made
    const TCase Cases[] = {
        // The start gate: "v:+" for a build of the other edition, or missing in the validated one.
        {"gate", {FBin + "Loader", IsValidatedBuild ? "r:s" : "v:+"}, false, IsValidatedBuild ? 2 : 1,
         "You are not authorized to start this program !\n"},
        {"audit folder", {FBin + "qir"}, true, cExitAuditTrailUnusable,
         "[" + FBin + "audit/]"},
        // No panel answers: the one beside it ends at once, its audit folder unusable.
        {"no audit trail", {FBin + "qir_viewer"}, true, cNoAuditTrailExitCode,
         "What this program does cannot be written to the audit trail."},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        if (c.bValidatedOnly && !IsValidatedBuild) continue;
        const std::string sErr = Dir() + "/stderr.txt";
        const pid_t pid = SpawnQuiet(c.Args, {"QT_QPA_PLATFORM=offscreen"}, "/dev/null", sErr);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitExit(pid, 30000), c.Code);
        EXPECT_NE(ReadText(sErr).find(c.Says), std::string::npos) << ReadText(sErr);
    }
}

// Pictures of the boxes of an unusable audit folder, in each language; only
// with QIR_SCREENSHOT_DIR set.
TEST_F(MainQir, AuditFolderBoxScreenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    const auto shoot = [&](QWidget* w, const QString& name) {
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    };
    ValidatedInstall(false);
    for (int lang : {0, 1, 2}) {
        qirmain::ApplyPanelLanguage(lang);
        RegCommon.sRegValAuditDir = "/srv/qir/audit/";
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_unusable_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        int iExit = -1;
        delete StartControlPanel(Options(true), iExit);
        // A folder every user may write in.
        RegCommon.sRegValAuditDir = Dir() + "/shared/";
        fs::create_directories(RegCommon.sRegValAuditDir);
        fs::permissions(RegCommon.sRegValAuditDir, fs::perms::all | fs::perms::sticky_bit);
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_open_to_all_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        delete StartControlPanel(Options(true), iExit);
        // A folder of one's own on a way others may change.
        const std::string open = Dir() + "/open";
        RegCommon.sRegValAuditDir = open + "/audit/";
        fs::create_directories(RegCommon.sRegValAuditDir);
        fs::permissions(open, fs::perms::all);
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_way_open_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        delete StartControlPanel(Options(true), iExit);
        // No private runtime folder for the other programs' lines.
        RegCommon.sRegValAuditDir = Dir() + "/audit/";
        fs::create_directories(RegCommon.sRegValAuditDir);
        TMainQirOptions o = Options(true);
        o.sAuditSocket.clear();
        const std::string squatted = Dir() + "/qir-1000";
        fs::create_directories(squatted);
        fs::permissions(squatted, fs::perms::all);
        PrivateRuntimeDirOf("/run/user/1000", squatted, o.sNoAuditSocket);
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_no_socket_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        delete StartControlPanel(o, iExit);

        // The settings refuse a folder that does not exist.
        RegCommon.sRegValAuditDir = Dir() + "/audit/";
        fs::create_directories(RegCommon.sRegValAuditDir);
        LoginAsAdministrator();
        Make(true);
        Tab(1);
        shoot(FWnd.get(), QString("qir_validated_settings_%1").arg(lang));
        TypeInto("edtGeneralAuditDir", "/srv/qir/nowhere/");
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_refused_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        Tab(0);
        // Entries lost at the end.
        const std::string sMonth = ActiveLogbook()->FileName();
        ::chmod(sMonth.c_str(), 0444);
        WhenModal([&](QWidget* w) {
            shoot(w, QString("qir_audit_lost_%1").arg(lang));
            QTest::keyClick(w, Qt::Key_Return);
        });
        FWnd->close();
        ::chmod(sMonth.c_str(), 0600);
        FWnd.reset();
        ResetCurrentUser();
    }
    qirmain::ApplyPanelLanguage(0);
    ResetCurrentUser();
}

// Pictures of every page (and of the template editor's pages) for looking
// at; only with QIR_SCREENSHOT_DIR set.
// Every page of the control panel and every page of its settings tree on a
// laptop screen, in each language, in the normal and the validated edition.
TEST_F(MainQir, EveryPageFitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    std::ofstream(FBin + "t.qis") << "[Curve0]\r\nModulName=M1\r\nChannelName=CH1\r\nTitle=Temp 1\r\nAxis=1\r\n"
                                     "Color=255\r\nWidth=2\r\n";
    RegCommon.sRegTemplateFile = FBin + "t.qis";
    ValidatedInstall();
    for (bool validated : {false, true}) {
        for (int lang : {0, 1, 2}) {
            SCOPED_TRACE(std::string(validated ? "validated " : "") + std::to_string(lang));
            qirmain::ApplyPanelLanguage(lang);
            if (validated)
                WhenModal(
                    [&](QWidget* w) {
                        screenfit::ExpectFits(*w, "login");
                        w->findChild<QLineEdit*>("edtUser")->setText("Mueller");
                        w->findChild<QLineEdit*>("edtPassword")->setText("geheim12");
                        QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
                    },
                    "TfrmLogin");
            Make(validated);
            auto* pages = Child<QTabWidget>("PageControl");
            auto* tree = Child<QTreeWidget>("TreeViewSetup");
            for (int i = 0; i < pages->count(); ++i) {
                Tab(i);
                const std::string page = pages->tabText(i).toStdString();
                if (pages->currentWidget() != tree->window() && tree->isVisible()) {
                    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                        tree->setCurrentItem(*it);
                        screenfit::ExpectFits(*FWnd, page + " / " + (*it)->text(0).toStdString());
                    }
                } else {
                    screenfit::ExpectFits(*FWnd, page);
                }
                if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
                    FWnd->grab().save(QString::fromStdString(std::string(dir) + "/qir_panel_" +
                                                             (validated ? "v" : "") + std::to_string(lang) + "_" +
                                                             std::to_string(i) + ".png"));
            }
            // The template editor's list and entry pages, over the panel.
            Tab(1);
            WhenModal([&](QWidget* w) {
                screenfit::ExpectFits(*w, "template list");
                screenfit::ExpectOver(*w, *FWnd);
                QTest::mouseClick(w->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
                screenfit::ExpectFits(*w, "template entry");
                QTest::mouseClick(w->findChild<QPushButton*>("btnCancelEntry"), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QPushButton*>("btnCancelList"), Qt::LeftButton);
            });
            QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton);
            FWnd.reset();
            ResetCurrentUser();
        }
    }
}

// Switched to French in the window, the panel grows to the longer texts and
// stays on the screen.
TEST_F(MainQir, ALanguageSwitchKeepsTheWindowFittingTheScreen)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    Make();
    Tab(1);
    auto* lang = Child<QComboBox>("cbxGeneralLanguage");
    lang->setFocus();
    lang->setCurrentIndex(0);
    QTest::keyClick(lang, Qt::Key_End); // the last language: French
    ASSERT_EQ(RegCommon.iRegLanguage, 2);
    auto* tree = Child<QTreeWidget>("TreeViewSetup");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->setCurrentItem(*it);
        screenfit::ExpectFits(*FWnd, "French / " + (*it)->text(0).toStdString());
    }
}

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

// Pictures of the installed build's pages in each language, for looking at;
// only with QIR_SCREENSHOT_DIR set.
TEST_F(MainQir, ScreenshotsOfTheInstalledBuild)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    for (int lang : {0, 1, 2}) {
        MakeInstalled(lang);
        auto* p = Child<QTabWidget>("PageControl");
        const QString suffix = QString("_%1.png").arg(QString("def")[lang]);
        for (int i = 0; i < p->count(); ++i) {
            Tab(i);
            QApplication::processEvents();
            FWnd->grab().save(dir + QString("/qir_installed_page%1").arg(i) + suffix);
            if (i == 1) {
                ClickTree(1);
                QApplication::processEvents();
                FWnd->grab().save(dir + "/qir_installed_reader" + suffix);
            }
        }
        FWnd.reset();
        TTempSettings::TearDown();
        TTempSettings::SetUp();
    }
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
