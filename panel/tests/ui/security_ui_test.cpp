// The login dialog, the user dialog in its five modes and the user
// administration, driven by key and mouse events.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uLanguage1V2.h"
#include "panel/uSecurityTexts.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uPasswordHash.h"
#include "panel/ui/uSecurityLogin.h"
#include "panel/ui/uSecurityUserDlg.h"
#include "panel/ui/uSecurityUsersWnd.h"

namespace {

using TLine = std::tuple<std::string, std::string, std::string, std::string>;

// Looks through the whole widget tree below w, matching both the object name and the type T, so a
// widget of another class under the same name counts as missing. The expectation then prints the
// name that was searched for.
template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Enters text by key events instead of setText, so the field's own input limits and its reactions
// to typing take part. A disabled field drops key events, so edtNewPW has to be filled before
// edtConfirm, which is enabled by typing a new password.
void Type(QWidget* w, const char* name, const QString& text)
{
    auto* e = Child<QLineEdit>(w, name);
    e->setFocus();
    e->selectAll();
    // Backspace deletes the selection, so the new text replaces the old one instead of being
    // appended.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

void Click(QWidget* w, const char* name)
{
    QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton);
}

QString Text(QWidget* w, const char* name)
{
    return Child<QLineEdit>(w, name)->text();
}

// The last input should have closed the dialog; one that stays open fails the
// test instead of keeping its modal loop running.
void ExpectClosed(QWidget* w)
{
    // A QDialog hides itself when it finishes, which makes visibility the sign that the last input
    // was accepted.
    EXPECT_FALSE(w->isVisible()) << "the dialog stayed open";
    if (w->isVisible()) static_cast<QDialog*>(w)->done(QDialog::Rejected);
}

bool Red(QWidget* w, const char* name)
{
    return IsSecurityFieldRed(w->findChild<QWidget*>(name));
}

// The expected dates rest on the fixture's clock: thirty days end on 2012-06-09 and sixty on
// 2012-07-09, so a test starts on 2012-05-10 until it moves FClock.
class SecurityWindows : public TSecurityFixture {};

} // namespace

// Without a users file the name field carries a request to press OK, and Return on an empty
// password is enough. The outcome has its own result code, and CurrentUser gets a placeholder name
// instead of a real one.
TEST_F(SecurityWindows, LoginOfTheFirstStart)
{
    TSecurityUsers users(FFile);
    users.Open();
    TfrmLogin dlg(users);
    // The callback has to be set up before Execute, because Execute runs the modal loop and
    // returns after the dialog has closed. The lambda works inside that loop; the lines after
    // Execute see the result.
    WhenModal([](QWidget* w) {
        EXPECT_EQ(Text(w, "edtUser"), "Bitte OK drücken");
        EXPECT_EQ(Text(w, "edtPassword"), "");
        EXPECT_EQ(Child<QLineEdit>(w, "edtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Child<QLineEdit>(w, "edtUser")->maxLength(), 20);
        QTest::keyClick(Child<QLineEdit>(w, "edtPassword"), Qt::Key_Return);
        ExpectClosed(w);
    });
    EXPECT_EQ(dlg.Execute(), cLoginFirstStart);
    EXPECT_EQ(CurrentUser, "new user");
}

TEST_F(SecurityWindows, FourFailedLoginsAreLoggedAndEndTheDialog)
{
    // With a stored user the dialog takes the normal path, so the refusals below come from the
    // wrong password and not from an empty list.
    AddUser("Mueller", "passwd1", 30);
    TSecurityUsers users(FFile);
    users.Open();
    TfrmLogin dlg(users);
    std::vector<TLine> lines;
    dlg.OnLogbookAddUser = [&](auto& u, auto& p, auto& sn, auto& m) { lines.emplace_back(u, p, sn, m); };
    int triesSeen = 0;
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(Text(w, "edtUser"), "") << "a users file exists";
        // The visibility check ends the loop if the dialog closes too early; triesSeen then stays
        // below 4 and shows at which try it happened.
        for (int i = 1; i <= 4 && w->isVisible(); ++i) {
            Type(w, "edtUser", "Mueller");
            Type(w, "edtPassword", "falsch" + QString::number(i));
            Click(w, "btnOK");
            ++triesSeen;
            // The fourth failure closes the dialog, so the cleared password and the red fields can
            // be checked after the first three tries only.
            if (i < 4) {
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(Text(w, "edtPassword"), "");
                EXPECT_TRUE(Red(w, "edtUser"));
                EXPECT_TRUE(Red(w, "edtPassword"));
                // One key in the password field must clear the colour of both fields. The stray
                // "x" does no harm, as Type empties the field in the next round.
                QTest::keyClicks(Child<QLineEdit>(w, "edtPassword"), "x");
                EXPECT_FALSE(Red(w, "edtUser")) << "typing clears the colour";
                EXPECT_FALSE(Red(w, "edtPassword"));
            }
        }
        EXPECT_FALSE(w->isVisible()) << "closed after the fourth failure";
        if (w->isVisible()) static_cast<QDialog*>(w)->done(0);
    });
    EXPECT_EQ(dlg.Execute(), cLoginRefused);
    EXPECT_EQ(triesSeen, 4);
    ASSERT_EQ(lines.size(), 4u);
    // The try number in the logbook counts from 1, so lines[2] must read "bad login, try: 3".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i], TLine("Mueller", "QIR", "", "bad login, try: " + std::to_string(i + 1)));
    EXPECT_EQ(CurrentUser, "");
}

TEST_F(SecurityWindows, LoginAcceptedAfterAFailureAndCancelled)
{
    AddUser("Mueller", "passwd1", 30);
    TSecurityUsers users(FFile);
    users.Open();
    std::vector<TLine> lines;
    {
        TfrmLogin dlg(users);
        dlg.OnLogbookAddUser = [&](auto& u, auto& p, auto& sn, auto& m) { lines.emplace_back(u, p, sn, m); };
        WhenModal([](QWidget* w) {
            Type(w, "edtUser", "Mueller");
            Type(w, "edtPassword", "passwd2");
            QTest::keyClick(Child<QLineEdit>(w, "edtPassword"), Qt::Key_Return);
            // Only the password is entered again. The login can succeed only if the refused try
            // left the user name in its field.
            Type(w, "edtPassword", "passwd1");
            QTest::keyClick(Child<QLineEdit>(w, "edtPassword"), Qt::Key_Return);
            ExpectClosed(w);
        });
        EXPECT_EQ(dlg.Execute(), cLoginOk);
        EXPECT_EQ(CurrentUser, "Mueller");
        // Thirty days from 10 May: 21 days reach 31 May, the other 9 lead to 9 June.
        EXPECT_EQ(CurrentUserValidTill, EncodeDate(2012, 6, 9));
    }
    // The accepted login adds no line through this callback; the one entry belongs to the wrong
    // password before it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::get<3>(lines[0]), "bad login, try: 1");
    // Key_unknown stands for the Cancel button here, Key_Escape for the key itself. Both ways out
    // must give the same result and the same logbook line, which carries the name typed so far.
    for (auto key : {Qt::Key_unknown, Qt::Key_Escape}) {
        TfrmLogin dlg(users);
        dlg.OnLogbookAddUser = [&](auto& u, auto& p, auto& sn, auto& m) { lines.emplace_back(u, p, sn, m); };
        WhenModal([key](QWidget* w) {
            Type(w, "edtUser", "Gast");
            if (key == Qt::Key_Escape) QTest::keyClick(Child<QLineEdit>(w, "edtUser"), key);
            else Click(w, "btnCancel");
        });
        EXPECT_EQ(dlg.Execute(), cLoginRefused);
        EXPECT_EQ(lines.back(), TLine("Gast", "QIR", "", "Login cancelled"));
    }
}

TEST_F(SecurityWindows, UserDialogModes)
{
    // The fields ending in On say whether an input is enabled, the others what it shows. State and
    // priv are combo box indexes: state 0 is "inaktiv" and priv 1 is "Administrator".
    struct Case {
        TUserDlgMode mode;
        bool nameOn;
        QString name;
        bool stateOn;
        int state;
        bool privOn;
        int priv;
        bool daysOn;
        QString days;
    } cases[] = {
        {udmUserNew, true, "", false, 1, false, 0, false, "60"},
        {udmAdminNew, true, "", true, 1, true, 0, true, "0"},
        {udmAdminEdit, false, "Mueller", true, 1, true, 1, true, "30"},
        {udmUserEdit, false, "Mueller", false, 1, false, 0, false, "30"},
        {udmUserPwd, false, "Mueller", false, 1, false, 0, false, "30"},
    };
    for (const auto& c : cases) {
        // Each mode gets the same administrator record, so differences come from the mode alone.
        // The two modes for new users ignore the record and show an empty name with 60 or 0 days;
        // udmUserEdit and udmUserPwd show privilege 0 although the record holds 1.
        TUserData d;
        d.Name = "Mueller";
        d.State = 1;
        d.Privilege = 1;
        d.ValidDays = 30;
        TfrmSecurityUserDlg dlg;
        WhenModal([&c](QWidget* w) {
            auto* name = Child<QLineEdit>(w, "edtName");
            EXPECT_EQ(name->isEnabled(), c.nameOn) << c.mode;
            EXPECT_EQ(name->text(), c.name) << c.mode;
            EXPECT_EQ(Child<QComboBox>(w, "cbxState")->isEnabled(), c.stateOn) << c.mode;
            EXPECT_EQ(Child<QComboBox>(w, "cbxState")->currentIndex(), c.state) << c.mode;
            EXPECT_EQ(Child<QComboBox>(w, "cbxPrivilege")->isEnabled(), c.privOn) << c.mode;
            EXPECT_EQ(Child<QComboBox>(w, "cbxPrivilege")->currentIndex(), c.priv) << c.mode;
            EXPECT_EQ(Child<QLineEdit>(w, "edtDays")->isEnabled(), c.daysOn) << c.mode;
            EXPECT_EQ(Text(w, "edtDays"), c.days) << c.mode;
            // The confirmation is locked in each mode at the start, because no new password has
            // been typed yet.
            EXPECT_FALSE(Child<QLineEdit>(w, "edtConfirm")->isEnabled()) << c.mode;
            EXPECT_EQ(Child<QComboBox>(w, "cbxState")->itemText(0), "inaktiv");
            EXPECT_EQ(Child<QComboBox>(w, "cbxPrivilege")->itemText(1), "Administrator");
            Click(w, "btnCancel");
        });
        EXPECT_FALSE(dlg.Execute(c.mode, d)) << c.mode;
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(SecurityWindows, UserDialogChecksEveryFieldBeforeItCloses)
{
    TfrmSecurityUserDlg dlg;
    // Takes the place of a lookup in the users list: besides the text rules and the reserved
    // names, "Vorhanden" acts as a name that is already in use.
    dlg.IsNameAvailable = [](const std::string& s) { return IsValidNameText(s) && !IsReservedUserName(s) && s != "Vorhanden"; };
    // Gathers the two refused OK clicks that are checked through it. Once the dialog has closed
    // too early the value stays false, and it is examined after Execute.
    bool stillOpen = true;
    WhenModal([&](QWidget* w) {
        Type(w, "edtName", "abcde");          // five characters
        Type(w, "edtNewPW", "pass ");         // a trailing blank
        Type(w, "edtConfirm", "pass ");
        Type(w, "edtDays", "9x9");            // letters are not taken
        EXPECT_EQ(Text(w, "edtDays"), "99");
        // The fourth digit is dropped, and the remaining 123 is left in the field until the end,
        // where it comes back as ValidDays.
        Type(w, "edtDays", "1234");
        EXPECT_EQ(Text(w, "edtDays"), "123") << "three digits at most";
        Click(w, "btnOK");
        stillOpen = stillOpen && w->isVisible();
        // Name and password turn red after the same click, so the check does not stop at the first
        // bad field.
        EXPECT_TRUE(Red(w, "edtName"));
        EXPECT_TRUE(Red(w, "edtNewPW"));
        // A refused password empties both password fields and locks the confirmation again, so the
        // next attempt has to start with edtNewPW.
        EXPECT_EQ(Text(w, "edtNewPW"), "");
        EXPECT_EQ(Text(w, "edtConfirm"), "");
        EXPECT_FALSE(Child<QLineEdit>(w, "edtConfirm")->isEnabled());

        for (const char* taken : {"QIRADMIN", "Vorhanden"}) {
            Type(w, "edtName", taken);
            Click(w, "btnOK");
            EXPECT_TRUE(Red(w, "edtName")) << taken;
        }
        Type(w, "edtName", "abcdef");
        Type(w, "edtNewPW", "passwd1");
        EXPECT_TRUE(Child<QLineEdit>(w, "edtConfirm")->isEnabled());
        // A confirmation that differs marks and clears edtConfirm alone. The new password is kept,
        // which is why the next attempt types only the confirmation.
        Type(w, "edtConfirm", "passwd2");
        Click(w, "btnOK");
        stillOpen = stillOpen && w->isVisible();
        EXPECT_FALSE(Red(w, "edtName"));
        EXPECT_FALSE(Red(w, "edtNewPW"));
        EXPECT_TRUE(Red(w, "edtConfirm"));
        EXPECT_EQ(Text(w, "edtConfirm"), "");
        Type(w, "edtConfirm", "passwd1");
        // Moves the selection from index 0 to 1, the administrator, which is the value expected in
        // d.Privilege.
        QTest::keyClick(Child<QComboBox>(w, "cbxPrivilege"), Qt::Key_Down);
        Click(w, "btnOK");
        ExpectClosed(w);
    });
    // Starts out empty; the dialog writes the accepted input into it. State was not touched by the
    // test, so the 1 expected below is the preset of udmAdminNew.
    TUserData d;
    ASSERT_TRUE(dlg.Execute(udmAdminNew, d));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(d.Name, "abcdef");
    EXPECT_EQ(d.NewPW, "passwd1");
    EXPECT_EQ(d.State, 1);
    EXPECT_EQ(d.Privilege, 1);
    EXPECT_EQ(d.ValidDays, 123);
}

TEST_F(SecurityWindows, EditWithoutAPasswordAndTheHistoryCheck)
{
    TUserData stored;
    stored.Name = "Mueller";
    stored.State = 1;
    stored.ValidDays = 30;
    // The current password is stored as a hash; the dialog compares a newly typed password with it
    // to refuse a repetition.
    stored.PW1 = HashPassword("passwd5");
    {
        TfrmSecurityUserDlg dlg;
        WhenModal([](QWidget* w) {
            // OK without any typing is valid when editing. The empty NewPW and PwdChanged() then
            // tell the caller that the old password stays.
            Click(w, "btnOK");
            ExpectClosed(w);
        });
        // Execute writes into its argument, so both parts work on a copy and start from the same
        // stored record.
        TUserData d = stored;
        ASSERT_TRUE(dlg.Execute(udmAdminEdit, d));
        EXPECT_EQ(d.NewPW, "");
        EXPECT_FALSE(dlg.PwdChanged());
    }
    TfrmSecurityUserDlg dlg;
    WhenModal([](QWidget* w) {
        Type(w, "edtNewPW", "passwd5"); // typing makes a password required
        Type(w, "edtConfirm", "passwd5");
        Click(w, "btnOK");
        EXPECT_TRUE(w->isVisible()) << "the current password again";
        EXPECT_TRUE(Red(w, "edtNewPW"));
        Type(w, "edtNewPW", "passwd6");
        Type(w, "edtConfirm", "passwd6");
        Click(w, "btnOK");
        ExpectClosed(w);
    });
    TUserData d = stored;
    ASSERT_TRUE(dlg.Execute(udmUserEdit, d));
    EXPECT_EQ(d.NewPW, "passwd6");
}

// The dialog leaves state, privilege and term to the program: the new user is active, has no
// administrator rights, and is logged in at once without passing the login dialog.
TEST_F(SecurityWindows, FirstUserIsARestrictedUserForSixtyDays)
{
    TfrmSecurityUsers wnd(FFile);
    wnd.Open();
    WhenModal([](QWidget* w) {
        Type(w, "edtName", "Erster1");
        Type(w, "edtNewPW", "passwd1");
        Type(w, "edtConfirm", "passwd1");
        Click(w, "btnOK");
        ExpectClosed(w);
    });
    ASSERT_TRUE(wnd.ShowFirstUserDlg(QRect(100, 100, 600, 400)));
    EXPECT_EQ(CurrentUser, "Erster1");
    EXPECT_FALSE(CurrentUserIsAdmin);
    // Sixty days from 10 May: 21 to the end of May, 30 for June and 9 more give 9 July.
    EXPECT_EQ(CurrentUserValidTill, EncodeDate(2012, 7, 9));
    // A second list read from the same file shows that the user was really saved and does not just
    // exist in the window's memory.
    TSecurityUsers reread(FFile);
    ASSERT_EQ(reread.Open(), TSecurityUsers::fsLoaded);
    ASSERT_EQ(reread.Count(), 1u);
    EXPECT_EQ(reread.ValidDays(0), 60);
    EXPECT_EQ(reread.State(0), 1);
    EXPECT_EQ(reread.Privilege(0), 0);
}

TEST_F(SecurityWindows, AFailedSaveIsShownNotReportedAsDone)
{
    // The folder does not exist, so the users file cannot be written there.
    TfrmSecurityUsers wnd(FDir.Path() + "no/folder/qir.mus");
    wnd.Open();
    TBoxWatcher boxes;
    // The class name passed at the end ties the callback to the user dialog, since the message box
    // about the failed save is a modal window as well. The dialog itself closes normally; saving
    // comes after it.
    WhenModal([](QWidget* w) {
        Type(w, "edtName", "Erster1");
        Type(w, "edtNewPW", "passwd1");
        Type(w, "edtConfirm", "passwd1");
        Click(w, "btnOK");
        ExpectClosed(w);
    }, "TfrmSecurityUserDlg");
    EXPECT_FALSE(wnd.ShowFirstUserDlg(QRect()));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("konnte nicht gespeichert werden"), std::string::npos);
    // A user who could not be stored must not be logged in either.
    EXPECT_EQ(CurrentUser, "");
}

TEST_F(SecurityWindows, ADamagedFileIsReportedAtOpen)
{
    // Plain text that is no users file. Open still returns true, and the message box names a path
    // that begins with the file name and ".damaged-"; only this beginning is compared, not what
    // follows it.
    std::ofstream(FFile) << "kaputt";
    TfrmSecurityUsers wnd(FFile);
    TBoxWatcher boxes;
    EXPECT_TRUE(wnd.Open());
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(FFile + ".damaged-"), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(wnd.GetInitialName(), "");
}

TEST_F(SecurityWindows, ForcedPasswordChangeStartsANewTerm)
{
    AddUser("Mueller", "passwd1", 30);
    // The password ran out on 9 June. Eleven days later the right password yields cLoginExpired,
    // which differs from the refusal of a wrong one.
    FClock->SetDateTime(At(2012, 6, 20, 8, 0));
    TfrmSecurityUsers wnd(FFile);
    wnd.Open();
    ASSERT_EQ(wnd.IsValidLogin("Mueller", "passwd1"), cLoginExpired);
    WhenModal([](QWidget* w) {
        EXPECT_EQ(Text(w, "edtName"), "Mueller");
        Type(w, "edtNewPW", "passwd2");
        Type(w, "edtConfirm", "passwd2");
        Click(w, "btnOK");
        ExpectClosed(w);
    });
    ASSERT_TRUE(wnd.ShowActiveUserDlg(QRect(), true));
    // The new term counts from the day of the change: 20 June plus 30 days is 20 July. Counted
    // from the old end, 9 June, it would be 9 July.
    EXPECT_EQ(CurrentUserValidTill, EncodeDate(2012, 7, 20));
    EXPECT_EQ(wnd.IsValidLogin("Mueller", "passwd2"), cLoginOk);
    EXPECT_EQ(wnd.IsValidLogin("Mueller", "passwd1"), cLoginRefused);
}

TEST_F(SecurityWindows, AdministrationGridInsertAndDelete)
{
    AddUser("Mueller", "passwd1", 30);
    TfrmSecurityUsers wnd(FFile);
    wnd.Open();
    EXPECT_EQ(wnd.Execute(QRect()), QDialog::Rejected) << "not for a restricted user";

    // The rights are set by hand instead of through a login. The stored record remains restricted,
    // which is why the grid shows "eingeschränkt" for the same user.
    CurrentUser = "Mueller";
    CurrentUserIsAdmin = true;
    WhenModal([&](QWidget* w) {
        auto* grid = Child<QTableView>(w, "grdUsers");
        auto* model = grid->model();
        ASSERT_EQ(model->rowCount(), 1);
        QStringList row;
        for (int c = 0; c < 5; ++c) row << model->index(0, c).data().toString();
        EXPECT_EQ(row, QStringList({"Mueller", "aktiv", "eingeschränkt", "2012-06-09", "30"}));
        EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Passwort gültig bis");
        EXPECT_EQ(grid->columnWidth(0), 150);
        EXPECT_FALSE(Child<QPushButton>(w, "btnEdit")->isHidden());
        EXPECT_TRUE(Child<QPushButton>(w, "btnDelete")->isHidden()) << "the logged-in user's own row";

        // Must be registered before the click on btnInsert, because that click opens the user
        // dialog and does not return until it is closed.
        WhenModal([](QWidget* d) {
            Type(d, "edtName", "Schmidt");
            Type(d, "edtNewPW", "passwd2");
            Type(d, "edtConfirm", "passwd2");
            // Zero days means no end date; the grid then shows "--" in the column for the
            // validity.
            Type(d, "edtDays", "0");
            // Moves the state from index 1 to 0, so the new user is stored as "inaktiv".
            QTest::keyClick(Child<QComboBox>(d, "cbxState"), Qt::Key_Up);
            Click(d, "btnOK");
            ExpectClosed(d);
        }, "TfrmSecurityUserDlg");
        Click(w, "btnInsert");
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->index(1, 0).data().toString(), "Schmidt");
        EXPECT_EQ(model->index(1, 1).data().toString(), "inaktiv");
        EXPECT_EQ(model->index(1, 3).data().toString(), "--");
        // The delete button follows the selected row: it is visible here because the inserted row
        // became the current one, and it hides again on the first row, the logged-in user's own.
        EXPECT_FALSE(Child<QPushButton>(w, "btnDelete")->isHidden()) << "another user's row";
        Click(w, "btnFirst");
        EXPECT_TRUE(Child<QPushButton>(w, "btnDelete")->isHidden());
        // Returns to the row of "Schmidt", since the button needed next is hidden on the first
        // one.
        Click(w, "btnLast");
        Click(w, "btnDelete");
        EXPECT_EQ(model->rowCount(), 1);
        Click(w, "btnClose");
    });
    wnd.Execute(QRect(50, 50, 700, 400));
    TSecurityUsers reread(FFile);
    reread.Open();
    EXPECT_EQ(reread.Count(), 1u);

    // An edit that only confirms keeps the term.
    WhenModal([](QWidget* w) {
        WhenModal([](QWidget* d) {
            Click(d, "btnOK");
            ExpectClosed(d);
        }, "TfrmSecurityUserDlg");
        Click(w, "btnEdit");
        Click(w, "btnClose");
    });
    // Ten days pass before the edit. A term started anew would end on 19 June, so the unchanged 9
    // June proves that confirming alone does not extend it.
    FClock->SetDateTime(At(2012, 5, 20, 9, 0));
    wnd.Execute(QRect());
    reread.Open();
    EXPECT_EQ(reread.ValidTill(0), EncodeDate(2012, 6, 9));
}

TEST_F(SecurityWindows, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    // Pending events are handled first so that colours and layout are up to date in the picture.
    // The target folder must exist, as saving an image does not create it.
    auto shoot = [&](QWidget* w, const char* name) {
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    };
    AddUser("Mueller", "passwd1", 30);
    AddUser("Schmidt", "passwd2", 0);
    TfrmSecurityUsers wnd(FFile);
    wnd.Open();
    // Works on the list that the administration window has already loaded, so login and window see
    // the same users.
    TfrmLogin login(wnd.Users());
    WhenModal([&](QWidget* w) {
        Type(w, "edtUser", "Mueller");
        Type(w, "edtPassword", "falsch");
        Click(w, "btnOK");
        shoot(w, "security_login_failed");
        Click(w, "btnCancel");
    });
    login.Execute();
    CurrentUser = "Mueller";
    CurrentUserIsAdmin = true;
    WhenModal([&](QWidget* w) {
        shoot(w, "security_users");
        WhenModal([&](QWidget* d) {
            // A new password without a confirmation is refused, which keeps the dialog open with
            // its marked fields for the picture.
            Type(d, "edtNewPW", "neu");
            Click(d, "btnOK");
            shoot(d, "security_user_edit_refused");
            Click(d, "btnCancel");
        }, "TfrmSecurityUserDlg");
        Click(w, "btnEdit");
        Click(w, "btnClose");
    });
    wnd.Execute(QRect(50, 50, 700, 360));
}

// The login, the user administration and its user dialog on a laptop screen
// in each language, the administration over the panel's place.
TEST_F(SecurityWindows, FitTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    AddUser("Mueller", "passwd1", 30);
    AddUser("Schmidt", "passwd2", 0);
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        // The texts are switched before the windows are built, so that their captions and sizes
        // come from the language under test.
        ApplyLanguageTexts(SecurityLanguageTable(), lang);
        TfrmSecurityUsers wnd(FFile);
        wnd.Open();
        TfrmLogin login(wnd.Users());
        WhenModal([&](QWidget* w) {
            screenfit::ExpectFits(*w, "login");
            Click(w, "btnCancel");
        });
        login.Execute();
        CurrentUser = "Mueller";
        CurrentUserIsAdmin = true;
        WhenModal([&](QWidget* w) {
            screenfit::ExpectFits(*w, "users");
            WhenModal([&](QWidget* d) {
                screenfit::ExpectFits(*d, "user dialog");
                // Besides fitting the screen, the user dialog has to lie over the administration
                // window it was opened from.
                screenfit::ExpectOver(*d, *w);
                Click(d, "btnCancel");
            }, "TfrmSecurityUserDlg");
            Click(w, "btnEdit");
            Click(w, "btnClose");
        });
        wnd.Execute(QRect(20, 40, 720, 560));
        // Clears the user set by hand above, so the next language begins with nobody logged in.
        ResetCurrentUser();
    }
    // The language texts outlive this test. Without the switch back, later tests that compare
    // German captions would meet those of language 2.
    ApplyLanguageTexts(SecurityLanguageTable(), 0);
}
