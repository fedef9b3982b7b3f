// The users file, the rules for names, passwords and terms, and the login check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

#include "foundation/tests/LanguageTableChecks.h"
#include "foundation/tests/TempDir.h"
#include "panel/uPasswordHash.h"
#include "panel/uSecurityTexts.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uSecurityUsers.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a search that finds nothing proves something only if
// the file is known to exist.
std::string ReadText(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A users file written record by record, as an older program would have
// written it (plain passwords, fields 20 characters wide).
void WriteUsersFile(const std::string& f, const std::vector<std::vector<std::string>>& users,
                    TDateTime validTill = 0, uint16_t days = 0)
{
    // The field order matters below, where values are set by index: PW is field 1, and PW2 to PW5
    // are fields 6 to 9.
    TRecordSet s({{"USER", ftString, 20}, {"PW", ftString, 20}, {"VALID_TILL", ftDateTime, 0},
                  {"VALID_DAYS", ftWord, 0}, {"STATE", ftWord, 0}, {"PRIVILEGE", ftWord, 0},
                  {"PW2", ftString, 20}, {"PW3", ftString, 20}, {"PW4", ftString, 20}, {"PW5", ftString, 20}});
    for (const auto& u : users) {
        const std::size_t r = s.Append();
        s.SetString(r, 0, u[0]);
        s.SetString(r, 1, u[1]);
        s.SetDateTime(r, 2, validTill);
        s.SetWord(r, 3, days);
        // State 1 makes the user active; with 0 each login would be refused.
        s.SetWord(r, 4, 1);
        // u holds the name, the current password and up to four older ones, so u[2] goes to field
        // 6, which is PW2, and u[5] to field 9. Entries left out stay empty. Each user needs at
        // least the first two.
        for (std::size_t k = 2; k < u.size(); ++k) s.SetString(r, static_cast<int>(4 + k), u[k]);
    }
    TSecurityFile sf;
    sf.CopyFrom(s.SaveToBytes());
    // A failing ASSERT returns from this helper only, which is why it is void; the calling test
    // would go on.
    ASSERT_EQ(sf.Save(f), cSF_OK);
}

// Adds nothing to the shared fixture and just gives these tests a suite name of their own.
class SecurityUsers : public TSecurityFixture {};

} // namespace

TEST(SecurityRules, NamesAndPasswords)
{
    // The length is 6 to 12 characters, not bytes: "äöüäö" has ten bytes in UTF-8 but five
    // characters and is refused. Blanks and tabs are refused at the ends, while a blank inside is
    // allowed.
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"abcde", false},          {"abcdef", true},          {"abcdef ", false},  {" abcdef", false},
        {"abcdef\t", false},       {"ab cdef", true},         {"abcdefghijkl", true}, {"abcdefghijklm", false},
        {"äöüäöü", true},          {"äöüäö", false},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidNameText(c.text), c.valid) << "[" << c.text << "]";
    // Reserved names are compared without regard to case, although user names are told apart by
    // it. Otherwise a user could be entered who looks like the built-in account.
    for (const char* reserved : {"QirAdmin", "qiradmin", "QIRADMIN", "new user", "New User"})
        EXPECT_TRUE(IsReservedUserName(reserved)) << reserved;
    EXPECT_FALSE(IsReservedUserName("QirAdmin2"));
}

TEST(SecurityRules, DaysAndTermOfValidity)
{
    struct Case {
        const char* text;
        bool valid;
        uint16_t days;
    } cases[] = {{"0", true, 0}, {"60", true, 60}, {"999", true, 999}, {"1000", false, 0},
                 {"", false, 0}, {"-1", false, 0}, {"1a", false, 0},   {" 5", false, 0}};
    for (const auto& c : cases) {
        // 7777 lies outside the valid range of 0 to 999, so a call that accepts the text but
        // doesn't set days is noticed. After a refused text the value is not checked, and callers
        // should not rely on it.
        uint16_t days = 7777;
        EXPECT_EQ(IsValidDaysText(c.text, days), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(days, c.days);
        }
    }
    // The time of day is dropped before the days are added: 10 May 14:00 plus 30 days gives 9 June
    // at 0:00. A term of one day set at 23:59:59 therefore ends a second later, as the next line
    // shows. Zero days give 0, which means no term.
    EXPECT_EQ(ValidTillOf(30, At(2012, 5, 10, 14, 0)), EncodeDate(2012, 6, 9));
    EXPECT_EQ(ValidTillOf(1, At(2012, 12, 31, 23, 59, 59)), EncodeDate(2013, 1, 1));
    EXPECT_EQ(ValidTillOf(0, At(2012, 5, 10, 14, 0)), 0.0);
}

TEST(PasswordHash, SaltedPbkdf2InItsTextForm)
{
    // Because of the salt, equal passwords give different texts, so stored values can't be
    // compared as strings; that has to go through PasswordMatches.
    const std::string a = HashPassword("geheim1"), b = HashPassword("geheim1");
    EXPECT_NE(a, b) << "a new salt each time";
    EXPECT_EQ(a.rfind("$pbkdf2-sha256$200000$", 0), 0u) << a;
    // A string longer than its field is cut when it is set, and a cut hash would no longer match
    // its password, so the whole text must fit in the width.
    EXPECT_LE(a.size(), cPasswordWidth);
    EXPECT_TRUE(IsHashedPassword(a));
    EXPECT_TRUE(PasswordMatches(a, "geheim1"));
    EXPECT_FALSE(PasswordMatches(a, "Geheim1"));
    // The stored text is not itself a password: whoever has read the file can't log in by typing
    // the hash.
    EXPECT_FALSE(PasswordMatches(a, a));
    // Values of an older file in the clear still compare, with regard to case;
    // an empty value matches nothing; a setting that must be hashed never
    // takes a clear value.
    EXPECT_TRUE(PasswordMatches("geheim1", "geheim1"));
    EXPECT_FALSE(PasswordMatches("geheim1", "GEHEIM1"));
    EXPECT_FALSE(PasswordMatches("", ""));
    EXPECT_FALSE(HashedPasswordMatches("geheim1", "geheim1"));
    // The bad values are a prefix with no salt or key, a hash short of its last four characters, a
    // round count too big for 32 bits, and another hash name. The numbers 22 and 15 are the
    // lengths of the prefix with and without the round count.
    for (const std::string& bad : {std::string("$pbkdf2-sha256$200000$"), a.substr(0, a.size() - 4),
                                   "$pbkdf2-sha256$99999999999$" + a.substr(22), "$pbkdf2-sha1$" + a.substr(15)})
        EXPECT_FALSE(IsHashedPassword(bad)) << bad;
}

TEST(PasswordHash, AcceptsAHashMadeByAnotherImplementation)
{
    // Python's hashlib computes the same PBKDF2 independently of this code.
    TTempDir dir;
    const std::string out = dir.Path() + "hash.txt";
    const std::string script =
        "import hashlib,base64\n"
        "s=bytes(range(16))\n"
        "k=hashlib.pbkdf2_hmac('sha256',b'Admin#2012',s,200000)\n"
        "open('" + out + "','w').write('$pbkdf2-sha256$200000$'+base64.b64encode(s).decode()+'$'+base64.b64encode(k).decode())\n";
    std::vector<std::string> args = {"python3", "-c", script};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the child is
    // started. The list has to end with a null pointer.
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) GTEST_SKIP() << "no python3";
    int status = 0;
    // The hash file is complete only when the child has ended, so it must not be read before this
    // wait.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string stored = ReadText(out);
    EXPECT_TRUE(HashedPasswordMatches(stored, "Admin#2012")) << stored;
    EXPECT_FALSE(HashedPasswordMatches(stored, "Admin#2013"));
}

TEST_F(SecurityUsers, ExpiryOfATermOfThirtyDays)
{
    TSecurityUsers users(FFile);
    EXPECT_EQ(users.Open(), TSecurityUsers::fsMissing);
    ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "passwd1", 30)));
    ASSERT_TRUE(users.InsertUser(NewUser("Forever", "passwd2", 0)));
    // The fixture's clock stands at 10 May 2012, 14:00, so 30 days end on 9 June at 0:00 and 8
    // June is the last usable day.
    EXPECT_EQ(users.ValidTill(0), EncodeDate(2012, 6, 9));
    EXPECT_EQ(users.ValidTill(1), 0.0);

    // Expiry is reported only to someone who gives the right password; a wrong one on the same
    // date is just refused. The name counts with its case, so "mueller" is another, unknown user.
    struct Case {
        TDateTime now;
        const char* user;
        const char* pw;
        uint8_t result;
    } cases[] = {
        {At(2012, 6, 8, 23, 59), "Mueller", "passwd1", cLoginOk},
        {At(2012, 6, 9, 0, 0, 1), "Mueller", "passwd1", cLoginExpired},
        {At(2012, 6, 9, 0, 0, 1), "Mueller", "passwd9", cLoginRefused},
        {At(2012, 6, 9, 0, 0, 1), "mueller", "passwd1", cLoginRefused},
        {At(2030, 1, 1, 0, 0), "Forever", "passwd2", cLoginOk},
    };
    // The logins run on a second object that reads the file, so the terms must have survived
    // saving and loading.
    TSecurityUsers reread(FFile);
    ASSERT_EQ(reread.Open(), TSecurityUsers::fsLoaded);
    for (const auto& c : cases) {
        FClock->SetDateTime(c.now);
        // Without the reset, the user set by an earlier case would still be there and could hide a
        // wrong result in the next one.
        ResetCurrentUser();
        EXPECT_EQ(reread.IsValidLogin(c.user, c.pw), c.result) << c.user << " " << c.now;
        // An expired login sets the current user just as a good one does; only a refused one
        // leaves it empty.
        if (c.result != cLoginRefused) {
            EXPECT_EQ(CurrentUser, c.user);
            EXPECT_FALSE(CurrentUserIsAdmin);
            EXPECT_EQ(CurrentUserValidTill, reread.ValidTill(reread.Find(c.user)));
        } else {
            EXPECT_EQ(CurrentUser, "");
        }
    }
}

TEST_F(SecurityUsers, NoDaysNeverExpiresWhateverValidTillHolds)
{
    // The stored date is years before the fixture's clock, but VALID_DAYS is 0 and that decides.
    // The date is still passed on in CurrentUserValidTill, so code that uses that value must not
    // take it alone as a sign of expiry.
    WriteUsersFile(FFile, {{"Schmidt", "passwd1"}}, EncodeDate(2001, 1, 1), 0);
    TSecurityUsers users(FFile);
    users.Open();
    EXPECT_EQ(users.IsValidLogin("Schmidt", "passwd1"), cLoginOk);
    EXPECT_EQ(CurrentUserValidTill, EncodeDate(2001, 1, 1));
}

TEST_F(SecurityUsers, InactiveUnknownAndEmptyNamesAreRefusedAlike)
{
    TSecurityUsers users(FFile);
    users.Open();
    ASSERT_TRUE(users.InsertUser(NewUser("Inaktiv", "passwd1", 0, 0)));
    ASSERT_TRUE(users.InsertUser(NewUser("Chefin", "passwd1", 0, 7, 3))); // non-zero counts as set
    EXPECT_EQ(users.GetInitialName(), "");
    // An inactive user, an unknown one and an empty name give the same result, so the caller can't
    // tell which names exist.
    EXPECT_EQ(users.IsValidLogin("Inaktiv", "passwd1"), cLoginRefused);
    EXPECT_EQ(users.IsValidLogin("Niemand", "passwd1"), cLoginRefused);
    EXPECT_EQ(users.IsValidLogin("", "passwd1"), cLoginRefused);
    // The initial name works as a login only while there is no users file; otherwise anyone could
    // get in with it.
    EXPECT_EQ(users.IsValidLogin(rsInitialName.Text(), ""), cLoginRefused) << "a file exists";
    EXPECT_EQ(CurrentUser, "");
    EXPECT_EQ(users.IsValidLogin("Chefin", "passwd1"), cLoginOk);
    EXPECT_TRUE(CurrentUserIsAdmin);
}

TEST_F(SecurityUsers, FirstStartWithoutAFile)
{
    TSecurityUsers users(FFile);
    EXPECT_EQ(users.Open(), TSecurityUsers::fsMissing);
    EXPECT_EQ(users.GetInitialName(), "Bitte OK drücken");
    EXPECT_EQ(users.IsValidLogin("", ""), cLoginRefused);
    // The name alone decides here and the password is ignored. An empty name is not taken for the
    // initial one.
    EXPECT_EQ(users.IsValidLogin("Bitte OK drücken", "egal"), cLoginFirstStart);
    EXPECT_EQ(CurrentUser, "new user");
    EXPECT_FALSE(CurrentUserIsAdmin);
    // The first-start login writes nothing, so a program left at this point starts the same way
    // next time. The file comes with the first saved user.
    EXPECT_FALSE(fs::exists(FFile));
}

TEST_F(SecurityUsers, BuiltInAdministratorFromTheInstallationsHash)
{
    TSecurityUsers none(FFile);
    none.Open();
    EXPECT_EQ(none.IsValidLogin("QirAdmin", "Admin#2012"), cLoginRefused) << "no setting";
    SetAdminSetting("Admin#2012");
    // The setting is looked up at each login: the same object, opened once, follows both changes
    // made to it here. A clear value is refused, unlike a clear password in an older users file.
    EXPECT_EQ(none.IsValidLogin("QirAdmin", "Admin#2012"), cLoginRefused) << "a setting in the clear is not taken";

    SetAdminSetting(HashPassword("Admin#2012"));
    CurrentUserValidTill = 0;
    EXPECT_EQ(none.IsValidLogin("QirAdmin", "Admin#2012"), cLoginOk) << "without a users file";
    EXPECT_EQ(CurrentUser, "QirAdmin");
    EXPECT_TRUE(CurrentUserIsAdmin);
    EXPECT_EQ(CurrentUserValidTill, 0.0);
    EXPECT_EQ(none.IsValidLogin("QirAdmin", "admin#2012"), cLoginRefused);

    // This insert creates the users file. The built-in account must go on working beside it and
    // still has no term, although Mueller's record has one.
    ASSERT_TRUE(none.InsertUser(NewUser("Mueller", "passwd1", 30)));
    ResetCurrentUser();
    EXPECT_EQ(none.IsValidLogin("QirAdmin", "Admin#2012"), cLoginOk) << "with users";
    EXPECT_EQ(CurrentUserValidTill, 0.0);
    // The account is not in the file, and its names cannot be taken.
    EXPECT_FALSE(none.IsValidUser("QirAdmin"));
    EXPECT_FALSE(IsAvailableUserName(none, "QIRADMIN"));
    EXPECT_FALSE(IsAvailableUserName(none, "NEW USER"));
    EXPECT_FALSE(IsAvailableUserName(none, "Mueller"));
    EXPECT_TRUE(IsAvailableUserName(none, "mueller")) << "names are told apart by case";
}

TEST_F(SecurityUsers, TheSixthLastPasswordIsAcceptedAgain)
{
    TSecurityUsers users(FFile);
    users.Open();
    ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "passwd0", 30)));
    // Each change moves the passwords one place down. After five of them PW1 to PW5 hold passwd5
    // to passwd1, and passwd0 has dropped out, which is why it is accepted again.
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(users.ChangePassword(0, "passwd" + std::to_string(i)));
    const TUserData d = users.ReadUser(0);
    EXPECT_TRUE(PasswordMatches(d.PW1, "passwd5"));
    EXPECT_TRUE(PasswordMatches(d.PW5, "passwd1"));
    EXPECT_FALSE(IsAcceptablePassword("passwd5", d)) << "the current one";
    EXPECT_FALSE(IsAcceptablePassword("passwd1", d)) << "the fifth-last";
    EXPECT_TRUE(IsAcceptablePassword("passwd0", d)) << "the sixth-last";
    // Fails the general rule for length and end blanks, without any match in the history.
    EXPECT_FALSE(IsAcceptablePassword("pass ", d));
}

TEST_F(SecurityUsers, ChangesAndTheirTerms)
{
    TSecurityUsers users(FFile);
    users.Open();
    ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "passwd0", 30)));
    FClock->SetDateTime(At(2012, 5, 20, 9, 0));

    // An edit that changes nothing keeps the term; other days restart it today.
    TUserData d = users.ReadUser(0);
    // The clock has moved on ten days, so a restarted term would end on 19 June; the unchanged 9
    // June shows it was kept.
    ASSERT_TRUE(users.AdminEdit(0, d));
    EXPECT_EQ(users.ValidTill(0), EncodeDate(2012, 6, 9));
    // The new term counts from the day of the edit, not from the old end: 20 May plus 10 days is
    // 30 May.
    d.ValidDays = 10;
    d.State = 0;
    d.Privilege = 1;
    ASSERT_TRUE(users.AdminEdit(0, d));
    EXPECT_EQ(users.ValidTill(0), EncodeDate(2012, 5, 30));
    EXPECT_EQ(users.ValidDays(0), 10);
    EXPECT_EQ(users.State(0), 0);
    EXPECT_EQ(users.Privilege(0), 1);

    // A new password from the administrator shifts the history and restarts the term.
    FClock->SetDateTime(At(2012, 5, 25, 9, 0));
    d = users.ReadUser(0);
    // NewPW takes the password in the clear, and AdminEdit hashes it. Left empty, as in the edits
    // above, it means no change of password. The term restarts on 25 May and ends on 4 June.
    d.NewPW = "passwd1";
    ASSERT_TRUE(users.AdminEdit(0, d));
    EXPECT_EQ(users.ValidTill(0), EncodeDate(2012, 6, 4));
    EXPECT_TRUE(PasswordMatches(users.ReadUser(0).PW2, "passwd0"));

    // The own change keeps the record's days.
    FClock->SetDateTime(At(2012, 6, 1, 9, 0));
    // ChangePassword also restarts the term from today, 1 June plus 10 days, using the days the
    // administrator set.
    ASSERT_TRUE(users.ChangePassword(0, "passwd2"));
    EXPECT_EQ(users.ValidDays(0), 10);
    EXPECT_EQ(users.ValidTill(0), EncodeDate(2012, 6, 11));

    ASSERT_TRUE(users.InsertUser(NewUser("Schmidt", "passwd9", 0)));
    // Deleting closes the gap, so Schmidt moves from index 1 to 0. An index kept from before a
    // delete may then mean another user.
    ASSERT_TRUE(users.DeleteUser(0));
    TSecurityUsers reread(FFile);
    reread.Open();
    ASSERT_EQ(reread.Count(), 1u);
    EXPECT_EQ(reread.Name(0), "Schmidt");
}

TEST_F(SecurityUsers, PasswordsAreNeverStoredInTheClear)
{
    WriteUsersFile(FFile, {{"Alt-User", "plainpw1", "plainpw2", "", "plainpw4"}});
    // Shows that clear text can be found in the file at all; without this the search after Open
    // would prove nothing.
    ASSERT_NE(ReadText(FFile).find("plainpw1"), std::string::npos);
    TSecurityUsers users(FFile);
    ASSERT_EQ(users.Open(), TSecurityUsers::fsLoaded);
    EXPECT_FALSE(users.MigrationSaveFailed());
    const std::string onDisk = ReadText(FFile);
    // The common start "plainpw" covers the current password and both history entries, so one left
    // unhashed would be found.
    EXPECT_EQ(onDisk.find("plainpw"), std::string::npos) << "hashed and saved at open";
    const TUserData d = users.ReadUser(0);
    EXPECT_TRUE(IsHashedPassword(d.PW1));
    EXPECT_EQ(d.PW3, "") << "an empty history entry stays empty";
    // History entries from the clear file still block reuse after they have been hashed.
    EXPECT_FALSE(IsAcceptablePassword("plainpw4", d));
    EXPECT_EQ(users.IsValidLogin("Alt-User", "plainpw1"), cLoginOk);

    ASSERT_TRUE(users.ChangePassword(0, "newpass1"));
    EXPECT_EQ(ReadText(FFile).find("newpass1"), std::string::npos);
}

TEST_F(SecurityUsers, ADamagedFileIsKeptAsideNotReplaced)
{
    WriteUsersFile(FFile, {{"Mueller", "passwd1"}});
    std::string bytes = ReadText(FFile);
    // Byte 10 is the S of the field name USER, and the flip turns it into a small s. Field names
    // match without regard to case, so the packet itself would still read; only the CRC shows the
    // damage.
    bytes[10] ^= 0x20;
    std::ofstream(FFile, std::ios::binary) << bytes;

    TSecurityUsers users(FFile);
    EXPECT_EQ(users.Open(), TSecurityUsers::fsDamaged);
    EXPECT_EQ(users.Count(), 0u);
    EXPECT_EQ(users.GetInitialName(), "") << "no first start over a damaged file";
    EXPECT_EQ(users.IsValidLogin("Mueller", "passwd1"), cLoginRefused);
    // The name is fixed at Open from the clock, 10 May 2012 14:00:00, but the file is moved only
    // when something is saved.
    EXPECT_EQ(users.AsideName(), FFile + ".damaged-20120510-140000");
    EXPECT_EQ(ReadText(FFile), bytes) << "opening leaves it";

    // The first save keeps the damaged file under the aside name before the new one takes its
    // place, so its bytes can still be examined.
    ASSERT_TRUE(users.InsertUser(NewUser("Schmidt", "passwd2", 0)));
    EXPECT_EQ(ReadText(users.AsideName()), bytes);
    TSecurityUsers reread(FFile);
    EXPECT_EQ(reread.Open(), TSecurityUsers::fsLoaded);
    EXPECT_EQ(reread.Count(), 1u);

    // A file of ours whose packet is not a users record set counts as damaged too.
    TSecurityFile sf;
    // The 16 bytes are saved with a correct CRC, so Load succeeds and the record set's own check
    // has to refuse them.
    sf.Write("not a record set", 16);
    ASSERT_EQ(sf.Save(FFile), cSF_OK);
    EXPECT_EQ(reread.Open(), TSecurityUsers::fsDamaged);
    // The clock hasn't moved, so the time alone would give the same name again; a name already in
    // use must be avoided.
    EXPECT_NE(reread.AsideName(), users.AsideName()) << "the first one kept is not overwritten";
}

TEST_F(SecurityUsers, AFailedSaveChangesNothing)
{
    TSecurityUsers users(FFile);
    users.Open();
    ASSERT_TRUE(users.InsertUser(NewUser("Mueller", "passwd1", 30)));
    const std::string before = ReadText(FFile);
    // A read-only file makes Save fail even for root, so the test needs no exception for that
    // account.
    ASSERT_EQ(::chmod(FFile.c_str(), 0444), 0);
    EXPECT_FALSE(users.InsertUser(NewUser("Schmidt", "passwd2", 0)));
    EXPECT_EQ(users.LastSaveResult(), cSF_ERR_SAVE);
    // The record added in memory has to be taken back when the save fails, or the list would show
    // a user who is gone after the next start. The password change and the delete below follow the
    // same rule.
    EXPECT_EQ(users.Count(), 1u);
    EXPECT_FALSE(users.ChangePassword(0, "passwd3"));
    EXPECT_EQ(users.IsValidLogin("Mueller", "passwd1"), cLoginOk) << "the old password still holds";
    EXPECT_FALSE(users.DeleteUser(0));
    EXPECT_EQ(users.Count(), 1u);
    EXPECT_EQ(ReadText(FFile), before);
}

TEST(SecurityUsersFile, BesideTheProgramWithItsName)
{
    // With no extension ".mus" is added; an existing one such as ".exe" is replaced. The folder
    // stays as it is.
    EXPECT_EQ(UsersFileName("/opt/qir/bin/qir"), "/opt/qir/bin/qir.mus");
    EXPECT_EQ(UsersFileName("C:/QIR/qir.exe"), "C:/QIR/qir.mus");
}

TEST_F(SecurityUsers, TextsInThreeLanguagesAndTheInitialNameFollowsThem)
{
    ExpectCompleteLanguageTable(SecurityLanguageTable());
    TSecurityUsers users(FFile);
    users.Open();
    ApplyLanguageTexts(SecurityLanguageTable(), 1);
    EXPECT_EQ(users.GetInitialName(), "Please press OK");
    // The initial name is compared with the text of the language now in use, although the object
    // was opened before the switch. The German text therefore no longer counts.
    EXPECT_EQ(users.IsValidLogin("Bitte OK drücken", ""), cLoginRefused);
    EXPECT_EQ(users.IsValidLogin("Please press OK", ""), cLoginFirstStart);
    ApplyLanguageTexts(SecurityLanguageTable(), 2);
    EXPECT_EQ(rsPrivRestricted.Text(), "limité");
    // The texts are shared by the whole program, so language 0 is restored for the tests that run
    // after this one.
    ApplyLanguageTexts(SecurityLanguageTable(), 0);
    EXPECT_EQ(users.GetInitialName(), "Bitte OK drücken");
}
