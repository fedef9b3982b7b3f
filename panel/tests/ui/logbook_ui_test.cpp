// The logbook window, its filters and earlier months, and the report window of
// both reports, offscreen: the PDFs read back with pdfinfo and pdftotext.
// QIR_SCREENSHOT_DIR=<dir> also saves pictures of the windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QPrinter>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/tests/ui/PdfTools.h"
#include "foundation/tests/ui/ReportCells.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uReportWindow.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uLogbookTexts.h"
#include "panel/uPanelReports.h"
#include "panel/uSecurityTexts.h"
#include "panel/uPanelMain.h"
#include "panel/uSecurityLogbook.h"
#include "panel/ui/uLogbookHistory.h"
#include "panel/ui/uReport.h"
#include "panel/ui/uSecurityLogbookWnd.h"
#include "panel/ui/uSecurityLogin.h"
#include "panel/ui/uSecurityUsersWnd.h"

namespace {

// Drives the logbook, report, user and login windows through their real buttons and menus. The
// windows run modally, so a test first hands WhenModal a function and then makes the call that
// opens the window; that function does the checks and must close the window, or the call would not
// return. Nested windows repeat this inside the outer function. The fixture supplies a clock that
// stands at 10 May 2012, 14:00, and an audit folder of its own, which is why file names and dates
// can be compared as fixed texts. Language and active logbook are shared by the whole process and
// are put back after use.
void Shot(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w->grab().save(dir + "/" + name + ".png");
}

// Looks the action up by object name, since its text changes with the language and with the filter
// typed.
QAction* Action(QWidget* w, const char* name)
{
    auto* a = w->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Answers the filter's input box by typing (or cancels it).
void AnswerFilter(const QString& text, bool ok = true)
{
    // Has to be called before the action that opens the box, because triggering the action waits
    // until the box is closed.
    WhenModal(
        [text, ok](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Filter");
            auto* e = d->findChild<QLineEdit*>();
            // The box can hold the text of an earlier query, so it is emptied before typing.
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, text);
            QTest::keyClick(e, ok ? Qt::Key_Return : Qt::Key_Escape);
        },
        "QInputDialog");
}

// Reduces the entries to their user names, in the same order, so that one comparison checks both
// selection and order.
std::vector<std::string> Users(const std::vector<TLogEntry>& v)
{
    std::vector<std::string> u;
    for (const auto& e : v) u.push_back(e.User);
    return u;
}

// Joins the texts of the pages in page order, for tests that look for a text wherever it is
// printed.
std::vector<std::string> Texts(const std::vector<TReportPage>& pages)
{
    std::vector<std::string> t;
    for (const auto& p : pages)
        for (const auto& it : p.Items) t.push_back(it.Text);
    return t;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Adds an audit folder and the report's settings to the security fixture, whose clock, user file
// and temporary folder the tests use.
class LogbookWindows : public TSecurityFixture {
protected:
    void SetUp() override
    {
        TSecurityFixture::SetUp();
        // Ends in a slash because file names are appended to it directly.
        FAudit = FDir.Path() + "audit/";
        std::filesystem::create_directory(FAudit);
        RegCommon.sRegFileDir = FDir.Path();
        RegCommon.sRegValReportFirma = "Qir Electronics GmbH";
    }
    void TearDown() override
    {
        // A test may have made the logbook of one of its local windows the active one. That window
        // is gone by now, so the pointer is cleared before the next test.
        SetActiveLogbook(nullptr);
        TSecurityFixture::TearDown();
    }
    // Entries one second apart, oldest first.
    void Fill(TfrmSecurityLogbook& wnd, const std::vector<std::tuple<std::string, std::string, std::string>>& rows)
    {
        for (const auto& [user, program, sn] : rows) {
            // The clock moves before each entry, so no two entries of a call have the same time
            // and their order is definite.
            FClock->Advance(1000);
            ASSERT_TRUE(wnd.Add(user, program, "event of " + user, sn, Now()));
        }
    }
    std::string FAudit;
};

TEST_F(LogbookWindows, NewestFirstWithFiltersThatStartAtAllEachTime)
{
    TfrmSecurityLogbook wnd(FAudit);
    ASSERT_TRUE(wnd.Open());
    // The names differ in case and in the apostrophe, so that the filter has to ignore the first
    // and respect the second.
    Fill(wnd, {{"O'Neill", "Reader", "12"}, {"Mueller", "Setup", ""}, {"o'neill", "Setup", "13"},
               {"ONeill", "Reader", "12"}});
    // Runs while Execute below is waiting; the click on btnClose at its end lets Execute return.
    WhenModal([&](QWidget* w) {
        // The month in the file name comes from the fixture's clock, not from the computer's date.
        EXPECT_EQ(w->windowTitle(), "Audittrail [QIR-2012-05.mat]");
        EXPECT_EQ(Users(wnd.Shown()), (std::vector<std::string>{"ONeill", "o'neill", "Mueller", "O'Neill"}));
        auto* grid = w->findChild<QTableView*>("grdLogbook");
        EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), "Text");
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "ONeill");
        EXPECT_EQ(Action(w, "actUserAll")->text(), "Benutzer (alle)");
        EXPECT_TRUE(Action(w, "actUserAll")->isChecked());

        // Finds "o'neill" and "O'Neill" whatever their case, but not "ONeill". The apostrophe is
        // an ordinary character of the text here.
        AnswerFilter("o'NEILL");
        Action(w, "actUserText")->trigger();
        EXPECT_EQ(Users(wnd.Shown()), (std::vector<std::string>{"o'neill", "O'Neill"}));
        EXPECT_EQ(Action(w, "actUserText")->text(), "Benutzer ('o'NEILL')");
        EXPECT_TRUE(Action(w, "actUserText")->isChecked());
        // The filters work together: of the two entries left by the user filter, one was written
        // by "Reader".
        AnswerFilter("reader");
        Action(w, "actProgramText")->trigger();
        EXPECT_EQ(Users(wnd.Shown()), (std::vector<std::string>{"O'Neill"}));
        // Cancel keeps the text and sets the filter all the same
        AnswerFilter("ignored", false);
        // No serial number was typed before, so the text that is kept is empty and the filter asks
        // for entries with an empty serial number. The one entry left has "12", so nothing is
        // shown.
        Action(w, "actSNText")->trigger();
        EXPECT_TRUE(wnd.Filter().bSN);
        EXPECT_EQ(wnd.Shown().size(), 0u); // the empty serial number: no Reader entry has none
        // Taking back the serial number filter leaves the user and program filters in force, hence
        // one entry and not four.
        Action(w, "actSNAll")->trigger();
        EXPECT_EQ(wnd.Shown().size(), 1u);
        Shot(w, "panel_logbook_filtered");
        QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    wnd.Execute(QRect(40, 40, 760, 420));
    EXPECT_FALSE(wnd.isVisible());

    // opened again: every filter at "all", the user text kept for the next query
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(wnd.Shown().size(), 4u);
        EXPECT_TRUE(Action(w, "actProgramAll")->isChecked());
        // The program text typed before is gone, unlike the user text, which is still offered
        // although its filter is off.
        EXPECT_EQ(Action(w, "actProgramText")->text(), "Programm ('')");
        EXPECT_EQ(Action(w, "actUserText")->text(), "Benutzer ('o'NEILL')");
        static_cast<QDialog*>(w)->accept();
    });
    wnd.Execute(QRect());
}

TEST_F(LogbookWindows, EarlierMonthIsShownAndTheCurrentOneAgain)
{
    {
        // Kept in a block of its own so that the April logbook is closed before its file is copied
        // and the window opens.
        TSecurityLogbook april(FAudit);
        ASSERT_TRUE(april.Open(At(2012, 4, 3, 9, 0)));
        april.Add("Schmidt", "Reader", "April", "7", At(2012, 4, 3, 9, 0));
    }
    // With this copy the folder has four months to tell apart: a damaged February, a March with a
    // capital extension, April, and May, which the window opens as the current one.
    std::filesystem::copy_file(FAudit + "QIR-2012-04.mat", FAudit + "QIR-2012-03.MAT");
    std::ofstream(FAudit + "QIR-2012-02.mat") << "damaged";
    TfrmSecurityLogbook wnd(FAudit);
    ASSERT_TRUE(wnd.Open());
    Fill(wnd, {{"Mueller", "QIR", ""}});
    // Prepares the answer to the list of earlier months; it must be called before each trigger of
    // actHistory.
    auto choose = [](const char* name) {
        WhenModal(
            [name](QWidget* d) {
                auto* list = d->findChild<QListWidget*>("lbxFiles");
                // February is counted although it cannot be loaded, so a file's content does not
                // decide whether it is listed.
                ASSERT_EQ(list->count(), 2); // without the current month and the capital extension
                EXPECT_EQ(list->item(0)->text(), "QIR-2012-02.mat");
                // value(0) gives a null pointer when no row matches, which the next check catches.
                auto* item = list->findItems(name, Qt::MatchExactly).value(0);
                ASSERT_NE(item, nullptr);
                const QRect r = list->visualItemRect(item);
                // Clicks go to the viewport because the rectangle of the row is given in its
                // coordinates.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
            },
            "TfrmLogbookHistory");
    };
    WhenModal([&](QWidget* w) {
        // After a file that fails to load, title and mode must still be those of the current
        // month.
        choose("QIR-2012-02.mat"); // does not load: nothing changes
        Action(w, "actHistory")->trigger();
        EXPECT_FALSE(wnd.ShowingHistory());
        EXPECT_EQ(w->windowTitle(), "Audittrail [QIR-2012-05.mat]");

        // The same window now takes a good file: title, entries and the checked menu item change
        // together.
        choose("QIR-2012-04.mat");
        Action(w, "actHistory")->trigger();
        EXPECT_TRUE(wnd.ShowingHistory());
        EXPECT_EQ(w->windowTitle(), "Audittrail [QIR-2012-04.mat]");
        EXPECT_EQ(Users(wnd.Shown()), (std::vector<std::string>{"Schmidt"}));
        EXPECT_TRUE(Action(w, "actHistory")->isChecked());

        // Goes back to the May file without reopening the window; its entry must still be there.
        Action(w, "actCurrent")->trigger();
        EXPECT_EQ(Users(wnd.Shown()), (std::vector<std::string>{"Mueller"}));
        EXPECT_EQ(w->windowTitle(), "Audittrail [QIR-2012-05.mat]");
        static_cast<QDialog*>(w)->accept();
    });
    wnd.Execute(QRect());
}

TEST_F(LogbookWindows, PreviewPrintsTheShownEntriesOldestFirst)
{
    TfrmSecurityLogbook wnd(FAudit);
    ASSERT_TRUE(wnd.Open());
    Fill(wnd, {{"Mueller", "Reader", "1"}, {"Schmidt", "Reader", "2"}, {"Mueller", "Setup", "3"},
               {"Mueller", "Reader", "4"}});
    std::vector<std::string> texts;
    WhenModal([&](QWidget* w) {
        // Leaves out the third entry, written by "Setup", so the report can show that it takes the
        // filtered entries.
        AnswerFilter("Reader");
        Action(w, "actProgramText")->trigger();
        // Prepared inside the outer function because the report opens on top of the logbook window
        // while that one is still running.
        WhenModal(
            [&](QWidget* r) {
                auto* rep = qobject_cast<panel::TfrmReport*>(r);
                ASSERT_NE(rep, nullptr);
                EXPECT_EQ(rep->ReportNo(), cReportLogbook);
                // The texts are copied out here, as the report window may no longer exist once the
                // preview has returned.
                texts = Texts(rep->Pages());
                Shot(r, "panel_logbook_report");
                QTest::mouseClick(r->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            },
            "panel::TfrmReport");
        Action(w, "actPreview")->trigger();
        static_cast<QDialog*>(w)->accept();
    });
    wnd.Execute(QRect(40, 40, 760, 420));
    std::vector<std::string> sns;
    // Picks the serial numbers out of the page texts: they are single digits from 1 to 4, while a
    // page number such as "1/1" is longer.
    for (const auto& t : texts)
        if (t.size() == 1 && t[0] >= '1' && t[0] <= '4') sns.push_back(t);
    // Serial number 3 is missing because of the filter. The order is that of writing, the reverse
    // of the list in the window.
    EXPECT_EQ(sns, (std::vector<std::string>{"1", "2", "4"}));
    // The title is English even in the German report, whose column heads are German.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Audit trail"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Datum"), texts.end());
}

// The report window comes up in the control panel's language: chosen with the
// mouse from the logbook window's print menu.
TEST_F(LogbookWindows, ReportWindowFollowsThePanelLanguage)
{
    // One row for each language: its number, the texts expected in the report window and the name
    // of the picture.
    struct TCase {
        int Language;
        const char *Caption, *Print, *Setup, *Pdf, *Cancel, *Shot;
    };
    const TCase Cases[] = {
        {0, "Report", "Drucken", "Einstellungen", "PDF erstellen", "Abbrechen", "panel_report_de"},
        {1, "Report", "Print", "Setup", "Save to PDF", "Cancel", "panel_report_en"},
        {2, "Rapport imprimé", "Imprimer", "Installation", "Enregistrer en PDF", "Annuler", "panel_report_fr"},
    };
    for (const TCase& c : Cases) {
        // Set before the windows are built, so that they come up in this language.
        qirmain::ApplyPanelLanguage(c.Language);
        TfrmSecurityLogbook wnd(FAudit);
        ASSERT_TRUE(wnd.Open());
        Fill(wnd, {{"Mueller", "Reader", "1"}});
        QStringList Seen;
        WhenModal([&](QWidget* w) {
            WhenModal(
                [&](QWidget* r) {
                    // Collects the caption first and then the buttons in the order of the table,
                    // so one comparison below covers them together.
                    Seen << r->windowTitle();
                    for (const char* b : {"btnPrint", "btnSetup", "btnPDF", "btnCancel"})
                        Seen << r->findChild<QPushButton*>(b)->text();
                    Shot(r, c.Shot);
                    QTest::mouseClick(r->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
                },
                "panel::TfrmReport");
            auto* bar = w->findChild<QMenuBar*>();
            QMenu* print = nullptr;
            // The menu is recognised by the action it contains, because its title differs from
            // language to language.
            for (QAction* a : bar->actions())
                if (a->menu() && a->menu()->actions().contains(Action(w, "actPreview"))) print = a->menu();
            ASSERT_NE(print, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(print->menuAction()).center());
            // The menu has to be on the screen before the next click, which aims at a position
            // inside it.
            ASSERT_TRUE(SpinUntil([&] { return print->isVisible(); }));
            QTest::mouseClick(print, Qt::LeftButton, {}, print->actionGeometry(Action(w, "actPreview")).center());
            static_cast<QDialog*>(w)->accept();
        });
        wnd.Execute(QRect(40, 40, 760, 420));
        EXPECT_EQ(Seen, (QStringList{QString::fromUtf8(c.Caption), c.Print, c.Setup, c.Pdf, c.Cancel})) << c.Language;
        SetActiveLogbook(nullptr);
    }
    // The texts are shared by the process, so German is put back for the tests that follow.
    qirmain::ApplyPanelLanguage(0);
}

TEST_F(LogbookWindows, LogbookReportAsPdfOnSeveralPages)
{
    // Comes first because the checks need the PDF read back as text.
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    std::vector<TLogEntry> entries;
    const int n = 150;
    // Times count in days, so i / 86400.0 is i seconds: entry 149 has the time 14:02:29 and the
    // serial number 1149.
    for (int i = 0; i < n; ++i)
        entries.push_back({At(2012, 5, 10, 14, 0) + i / 86400.0, "Mueller", "Reader", "entry " + std::to_string(i),
                           std::to_string(1000 + i)});
    entries[3].Msg = std::string(480, 'w'); // a long text wraps in a higher row
    panel::TfrmReport r(nullptr);
    r.Prepare(cReportLogbook, entries);
    // The layout comes from the program's own printer, so the number of rows is calculated for its
    // page height instead of being fixed.
    const TReportLayout L = ReportLayoutFor(ProgramPrinter());
    // page header 18 mm, titles 6 mm, footer 8 mm, rows 5 mm; the long text takes more
    const int perPage = static_cast<int>((L.PageH - 32) / 5);
    const int pages = static_cast<int>(r.Pages().size());
    // Rounds up to whole pages: with 46 rows, (150 + 45) / 46 = 4. Fewer pages would mean that
    // rows were lost or squeezed.
    EXPECT_GE(pages, (n + perPage - 1) / perPage);
    // Allows eight rows more for the wrapped text; with 46 rows that is (158 + 45) / 46 = 4 pages
    // again.
    EXPECT_LE(pages, (n + 8 + perPage - 1) / perPage);
    const std::string pdf = FDir.Path() + "logbook.pdf";
    std::string err;
    ASSERT_TRUE(r.SavePdf(pdf, err)) << err;
    EXPECT_EQ(PdfPages(pdf), pages);
    const std::string text = PdfText(pdf);
    // The first and the last entry, together with the number of the last page, show that the file
    // runs through to its end.
    for (const std::string& want : {std::string("Audit trail"), std::string("Qir Electronics GmbH"),
                                    std::string("2012-05-10 14:00:00"), std::string("entry 0"),
                                    std::string("entry 149"), std::string("Benutzer"), std::string("Programm"),
                                    ReportPageText(pages, pages), std::string("1149")})
        EXPECT_TRUE(Has(text, want)) << want;
    // "entry 0" matches the first entry alone, since no other number starts with 0.
    EXPECT_LT(text.find("entry 0"), text.find("entry 149")); // oldest first
    // Saving covers every page but leaves the window on the first one.
    EXPECT_EQ(r.findChild<QStatusBar*>("StatusBar1")->currentMessage(), QString("1/%1").arg(pages));
}

TEST_F(LogbookWindows, UserListReportFromTheAdministrationShowsOneOfOne)
{
    // The third argument explains two of the texts expected below: with 30 the report shows
    // 2012-06-09, which is 30 days after the clock's 2012-05-10, and with 0 it shows "--".
    AddUser("Mueller", "passwd1", 30);
    AddUser("Schmidt", "passwd2", 0);
    TfrmSecurityUsers wnd(FFile);
    wnd.Open();
    // The administration is used here as an administrator who is logged in, without going through
    // the login window.
    CurrentUser = "Mueller";
    CurrentUserIsAdmin = true;
    const std::string pdf = FDir.Path() + "users.pdf";
    // Set inside the report's function. Without it the test could pass over a report window that
    // never opened.
    bool shown = false;
    WhenModal([&](QWidget* w) {
        WhenModal(
            [&](QWidget* r) {
                shown = true;
                auto* rep = qobject_cast<panel::TfrmReport*>(r);
                ASSERT_NE(rep, nullptr);
                EXPECT_EQ(rep->ReportNo(), cReportUsers);
                EXPECT_EQ(r->findChild<QStatusBar*>("StatusBar1")->currentMessage(), "1/1");
                // The page buttons stay enabled even though there is just one page to show.
                for (const char* b : {"btnFirst", "btnPrev", "btnNext", "btnLast"})
                    EXPECT_FALSE(r->findChild<QPushButton*>(b)->isEnabled()) << b;
                EXPECT_TRUE(r->findChild<QPushButton*>("btnSetup")->isVisible());
                EXPECT_EQ(r->findChild<QPushButton*>("btnPDF")->text(), "PDF erstellen");
                Shot(r, "panel_users_report");
                // Must be prepared before the click on btnPDF, which opens the file dialog.
                WhenModal(
                    [&](QWidget* d) {
                        auto* fd = qobject_cast<QFileDialog*>(d);
                        ASSERT_NE(fd, nullptr);
                        EXPECT_EQ(fd->windowTitle(), "PDF-Datei erstellen");
                        // fileNameEdit is the object name inside Qt's own file dialog, so the test
                        // needs that dialog and not one of the desktop.
                        fd->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(pdf));
                        static_cast<QDialog*>(fd)->accept();
                    },
                    "QFileDialog");
                QTest::mouseClick(r->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
                // After saving, the report closes itself, so this function needs no click on
                // btnCancel.
                EXPECT_FALSE(r->isVisible());
            },
            "panel::TfrmReport");
        Action(w, "actPreview")->trigger();
        static_cast<QDialog*>(w)->accept();
    });
    wnd.Execute(QRect(40, 40, 700, 360));
    EXPECT_TRUE(shown);
    // Stands before the skip, so that the writing of the file is checked even where the PDF cannot
    // be read back.
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_EQ(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf);
    for (const char* want : {"User administration", "Mueller", "Schmidt", "aktiv", "eingeschränkt", "Status",
                             "Privileg", "2012-06-09", "--", "1/1", "Qir Electronics GmbH"})
        EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
    // PBKDF2 derives a stored value from a password; nothing that carries this mark may be printed
    // with the user list.
    EXPECT_FALSE(Has(text, "pbkdf2"));
}

// A column head longer than its column takes a second line, in every
// language, and no cell cuts its text.
TEST_F(LogbookWindows, UserListCellsShowTheirTextsWholeInEachLanguage)
{
    AddUser("Mueller", "passwd1", 30);
    AddUser("Schmidt", "passwd2", 0);
    TSecurityUsers users(FFile);
    users.Open();
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        ApplyLanguage(SecurityLanguageTable(), language);
        // The pages are built without a window and with the default layout, so the result does not
        // depend on a printer.
        const auto pages = BuildUsersReport(users, PanelReportParams(cReportUsers, Now(), "F"), TReportLayout{});
        ASSERT_EQ(pages.size(), 1u);
        const auto cut = reportcells::CutCells(pages);
        // Google Test evaluates the part after << on failure only, so front() is not called on an
        // empty list.
        EXPECT_TRUE(cut.empty()) << cut.front();
    }
    ApplyLanguage(SecurityLanguageTable(), 0);
}

TEST_F(LogbookWindows, ColumnTitlesFollowTheLanguageButNotTheTitle)
{
    // The parameters take their texts when they are built, so the language has to be set first.
    // The English set keeps its texts after the switch to German.
    ApplyLanguage(LogbookLanguageTable(), 1);
    const auto en = PanelReportParams(cReportLogbook, Now(), "F");
    ApplyLanguage(LogbookLanguageTable(), 0);
    const auto de = PanelReportParams(cReportLogbook, Now(), "F");
    EXPECT_EQ(en.at("lTIMEMARK"), "Date");
    EXPECT_EQ(de.at("lTIMEMARK"), "Datum");
    EXPECT_EQ(en.at("HTITLE"), "Audit trail");
    EXPECT_EQ(de.at("HTITLE"), "Audit trail");
    // The date comes from the fixture's clock, which has not been moved in this test.
    EXPECT_EQ(de.at("HDATE"), "2012-05-10 14:00:00");
}

TEST_F(LogbookWindows, LoginAndFailedSavesReachTheLogbook)
{
    TfrmSecurityLogbook logbook(FAudit);
    ASSERT_TRUE(logbook.Open());
    // From here on the login window writes into this logbook, although it is never handed to it.
    SetActiveLogbook(&logbook.Logbook(), true);
    TSecurityUsers users(FFile);
    users.Open();
    TfrmLogin login(users); // writes to the logbook without being told
    WhenModal([](QWidget* w) {
        auto* user = w->findChild<QLineEdit*>("edtUser");
        user->selectAll();
        QTest::keyClicks(user, "Mueller");
        QTest::keyClicks(w->findChild<QLineEdit*>("edtPassword"), "falsch1");
        // The refused try leaves the window open, so Cancel is needed to end it. That gives the
        // two entries checked below.
        QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    login.Execute();
    // Entries come in the order they were written here, oldest first, unlike Shown() of the
    // window.
    const auto e = logbook.Logbook().Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].User + "|" + e[0].Program + "|" + e[0].Msg, "Mueller|QIR|bad login, try: 1");
    EXPECT_EQ(e[1].Msg, "Login cancelled");

    // a failed save: one error box for a run of failures
    TBoxWatcher boxes;
    const std::string month = logbook.Logbook().FileName();
    // Without write permission on the month's file the next two entries cannot be saved.
    chmod(month.c_str(), 0444);
    EXPECT_FALSE(logbook.Add("Mueller", "QIR", "one", "", Now()));
    EXPECT_FALSE(logbook.Add("Mueller", "QIR", "two", "", Now()));
    // The box does not have to be there when Add returns, so the test lets events run until it
    // appears.
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }));
    chmod(month.c_str(), 0644);
    EXPECT_TRUE(logbook.Add("Mueller", "QIR", "three", "", Now()));
    // Counted after the third entry: two failures in a row gave one box, and the successful save
    // added none.
    EXPECT_EQ(boxes.Texts.size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts[0], "QIR-2012-05.mat")) << boxes.Texts[0];
}

} // namespace

namespace {

// Runs the PDF button of a report window on file (cancelled when empty).
void PdfButton(panel::TfrmReport& r, const std::string& file)
{
    // Prepared before the click, which does not return until the file dialog is closed.
    WhenModal(
        [file](QWidget* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr);
            if (file.empty()) {
                // Escape cancels the dialog; the return keeps the code below from accepting an
                // empty name.
                QTest::keyClick(fd, Qt::Key_Escape);
                return;
            }
            fd->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            static_cast<QDialog*>(fd)->accept();
        },
        "QFileDialog");
    // The window is shown anew for each call, since the button closes it whether a file was
    // written or not.
    r.show();
    QTest::mouseClick(r.findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
}

} // namespace

TEST_F(LogbookWindows, PdfNotChosenOrNotWritableWritesNothingAndCloses)
{
    panel::TfrmReport r(nullptr);
    r.Prepare(cReportLogbook, {{Now(), "Mueller", "QIR", "login", ""}});
    TBoxWatcher boxes;
    // Cancelling is no failure: the window closes and no box appears.
    PdfButton(r, "");
    EXPECT_FALSE(r.isVisible());
    EXPECT_TRUE(boxes.Texts.empty());

    // another program writes the same file: the failure is shown, no file appears
    const std::string pdf = FDir.Path() + "held.pdf";
    // Takes the lock file that belongs to "held.pdf", a hidden file beside it with ".lock" at the
    // end.
    const int lock = ::open((FDir.Path() + ".held.pdf.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // A flock belongs to the open file, not to the process, so a lock held here also stops a
    // second open of the same file within this test.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    PdfButton(r, pdf);
    EXPECT_FALSE(r.isVisible());
    // The box from this call is the first of the test, which confirms again that the cancelled one
    // showed none.
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_TRUE(Has(boxes.Texts[0], "held.pdf")) << boxes.Texts[0];
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ::close(lock);
}

// The logbook window over the panel's place and its list of earlier months on
// a laptop screen, in each language.
TEST_F(LogbookWindows, FitTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    {
        // Gives the list of earlier months a row to show; the block closes the file before the
        // window opens.
        TSecurityLogbook april(FAudit);
        ASSERT_TRUE(april.Open(At(2012, 4, 3, 9, 0)));
        april.Add("Schmidt", "Reader", "April", "7", At(2012, 4, 3, 9, 0));
    }
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguageTexts(LogbookLanguageTable(), lang);
        TfrmSecurityLogbook wnd(FAudit);
        ASSERT_TRUE(wnd.Open());
        Fill(wnd, {{"Mueller", "Reader", "12"}, {"O'Neill", "Setup", ""}});
        // Counts the two functions below. A window that never opened would otherwise leave its
        // checks out without a failure.
        int looked = 0;
        WhenModal([&](QWidget* w) {
            ++looked;
            screenfit::ExpectFits(*w, "logbook");
            WhenModal(
                [&](QWidget* d) {
                    screenfit::ExpectFits(*d, "earlier months");
                    // The list must also lie over the logbook window it was opened from, not just
                    // somewhere on the screen.
                    screenfit::ExpectOver(*d, *w);
                    ++looked;
                    // Leaves the list without choosing a month, so that the trigger of actHistory
                    // returns.
                    static_cast<QDialog*>(d)->reject();
                },
                "TfrmLogbookHistory");
            Action(w, "actHistory")->trigger();
            static_cast<QDialog*>(w)->reject();
        });
        wnd.Execute(QRect(20, 40, 720, 560));
        EXPECT_EQ(looked, 2);
    }
    // Puts German back, as the following tests compare German texts.
    ApplyLanguageTexts(LogbookLanguageTable(), 0);
}
