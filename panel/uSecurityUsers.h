#pragma once
// The users of the validated edition: the users file (a record set inside a
// TSecurityFile), the rules for names, passwords and terms of validity, the
// login check, and the current-user state the rest of the control panel reads.
//
// The users file lies beside the control panel with its name and the extension
// ".mus". Only a missing file means "no users yet". A damaged or unreadable one
// is kept: the record set starts empty, and before the first save the file is
// renamed aside (AsideName()), so nothing is silently replaced. Every change is
// saved at once; a change whose save failed is taken back, and the caller is
// told. Passwords are stored only in the hashed form of uPasswordHash.h; plain
// values of an older file are hashed when it is opened and saved at once.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/uDateTime.h"
#include "panel/uRecordSet.h"
#include "panel/uSecurityFile.h"

// ---- the current user (set by the login and the first-user dialog) ----
extern std::string CurrentUser;        // "" before the login, "new user" while the first user is made
extern bool CurrentUserIsAdmin;        // false at start
extern TDateTime CurrentUserValidTill; // 0 at start
// Back to the start state (a new program run; tests).
void ResetCurrentUser();

// The built-in administrator account and the name of the first-start state;
// neither can be given to a user of the file, in any case.
constexpr const char* cBuiltInAdminName = "QirAdmin";
constexpr const char* cNewUserName = "new user";

// Fields of the users file.
extern const char* const cFieldUSER;
extern const char* const cFieldPW;
extern const char* const cFieldVALID_TILL;
extern const char* const cFieldVALID_DAYS;
extern const char* const cFieldSTATE;
extern const char* const cFieldPRIVILEGE;
extern const char* const cFieldPW2; // PW3, PW4, PW5 follow
constexpr uint16_t cUserNameWidth = 20;
// Wide enough for the hashed form (about 90 characters).
constexpr uint16_t cPasswordWidth = 128;

// The transfer between the user administration and the user dialog.
struct TUserData {
    std::string Name;
    uint16_t State = 0;
    uint16_t Privilege = 0;
    std::string NewPW;                  // empty when none was entered
    std::string PW1, PW2, PW3, PW4, PW5; // the stored PW, PW2 .. PW5 (hashed form)
    uint16_t ValidDays = 0;
};

enum TUserDlgMode { udmUserNew, udmUserEdit, udmUserPwd, udmAdminNew, udmAdminEdit };

// ---- rules ----
constexpr std::size_t cMinNameLen = 6, cMaxNameLen = 12;
constexpr uint16_t cMaxValidDays = 999;
constexpr uint16_t cFirstUserValidDays = 60;
// A user name or a new password: 6 to 12 characters, no blank or control
// character at either end.
bool IsValidNameText(const std::string& s);
// "QirAdmin" or "new user", without regard to case.
bool IsReservedUserName(const std::string& s);
// Whether sNew matches any of the five stored passwords.
bool IsPasswordInHistory(const std::string& sNew, const TUserData& d);
// The days field: one to three digits, 0 to 999.
bool IsValidDaysText(const std::string& s, uint16_t& Days);
// The end of a term of Days days that starts at Now: midnight at the start of
// the day Days days later; 0 (never) for 0 days.
TDateTime ValidTillOf(uint16_t Days, TDateTime Now);
// Whether sPassword is the built-in administrator's: the installation setting
// [Access] AdminPassword of qir_install.ini, which holds only a salted hash.
bool IsBuiltInAdminPassword(const std::string& sPassword);

// Login results.
constexpr uint8_t cLoginOk = 1, cLoginExpired = 0, cLoginFirstStart = 2, cLoginRefused = 255;

class TSecurityUsers {
public:
    enum TFileState { fsMissing, fsLoaded, fsDamaged };

    explicit TSecurityUsers(std::string sFilename);

    const std::string& FileName() const { return FFilename; }
    // Loads the users file; plain passwords are hashed and the file saved at
    // once (MigrationSaveFailed() tells when that save failed).
    TFileState Open();
    TFileState FileState() const { return FState; }
    // The damaged file is kept under this name at the first save.
    const std::string& AsideName() const { return FAside; }
    bool MigrationSaveFailed() const { return FMigrationFailed; }

    // 1 accepted, 0 accepted but expired, 2 first start, 255 refused; sets the
    // current user.
    uint8_t IsValidLogin(const std::string& sUser, const std::string& sPassword);
    // The file holds a user of that name (with regard to case).
    bool IsValidUser(const std::string& sUser) const;
    // "" when the users file exists, else the text "Bitte OK drücken".
    std::string GetInitialName() const;

    // ---- the records ----
    std::size_t Count() const { return FSet.RecordCount(); }
    int Find(const std::string& sUser) const; // -1 when none
    std::string Name(std::size_t i) const;
    uint16_t State(std::size_t i) const;
    uint16_t Privilege(std::size_t i) const;
    TDateTime ValidTill(std::size_t i) const;
    uint16_t ValidDays(std::size_t i) const;
    // The record as the user dialog takes it (NewPW empty).
    TUserData ReadUser(std::size_t i) const;
    const TRecordSet& Records() const { return FSet; }

    // ---- changes: each is saved at once; false (and nothing changed) when the
    // save failed ----
    // A new user with d.Name, d.NewPW, d.State, d.Privilege, d.ValidDays; the term starts now.
    bool InsertUser(const TUserData& d);
    // Rule of the own password change: history shifted, the term restarted
    // with the record's own days.
    bool ChangePassword(std::size_t i, const std::string& sNewPW);
    // The administrator's edit: a new password shifts the history; a new
    // password or other days restart the term; state and privilege taken.
    bool AdminEdit(std::size_t i, const TUserData& d);
    bool DeleteUser(std::size_t i);
    // The result of the last save.
    TResSF LastSaveResult() const { return FLastSave; }

private:
    bool Save();
    bool Commit(const TRecordSet& Before);
    void ShiftHistory(std::size_t i, const std::string& sNewPW);
    bool MigratePlainPasswords();

    std::string FFilename;
    TRecordSet FSet;
    TFileState FState = fsMissing;
    std::string FAside;
    bool FMigrationFailed = false;
    TResSF FLastSave = cSF_OK;
};

// The users file's path beside the program: its path with the extension ".mus".
std::string UsersFileName(const std::string& sExeName);

// A name a new user may take: a valid text, not reserved, not in the file yet.
bool IsAvailableUserName(const TSecurityUsers& Users, const std::string& sName);
// A new password the user may set: a valid text that is none of his five stored ones.
bool IsAcceptablePassword(const std::string& sNew, const TUserData& d);
