/*
 * Keeps the user accounts as a record set inside a security file and decides who may log in. Open
 * loads the file and hashes passwords still stored as plain text; IsValidLogin then checks a name
 * and password and fills the three globals that describe the current user. Each change to an
 * account copies the records, edits them in memory and ends in Commit, which saves or puts the
 * copy back, so memory does not run ahead of the disk. A damaged file is renamed aside by the
 * first save after it was found.
 */
#include "panel/uSecurityUsers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "panel/uPasswordHash.h"
#include "panel/uSecurityTexts.h"

std::string CurrentUser;
bool CurrentUserIsAdmin = false;
TDateTime CurrentUserValidTill = 0;

// Needed before a new login: IsValidLogin does not write all three values on every path, so an
// earlier user's rights or expiry could otherwise remain.
void ResetCurrentUser()
{
    CurrentUser.clear();
    CurrentUserIsAdmin = false;
    CurrentUserValidTill = 0;
}

const char* const cFieldUSER = "USER";
const char* const cFieldPW = "PW";
const char* const cFieldVALID_TILL = "VALID_TILL";
const char* const cFieldVALID_DAYS = "VALID_DAYS";
const char* const cFieldSTATE = "STATE";
const char* const cFieldPRIVILEGE = "PRIVILEGE";
const char* const cFieldPW2 = "PW2";

namespace {

// Field indices in the order of the definitions below.
enum : int { iUSER, iPW, iVALID_TILL, iVALID_DAYS, iSTATE, iPRIVILEGE, iPW2, iPW3, iPW4, iPW5 };

std::vector<TFieldDef> UsersFields()
{
    return {
        {cFieldUSER, ftString, cUserNameWidth},   {cFieldPW, ftString, cPasswordWidth},
        {cFieldVALID_TILL, ftDateTime, 0},        {cFieldVALID_DAYS, ftWord, 0},
        {cFieldSTATE, ftWord, 0},                 {cFieldPRIVILEGE, ftWord, 0},
        {cFieldPW2, ftString, cPasswordWidth},    {"PW3", ftString, cPasswordWidth},
        {"PW4", ftString, cPasswordWidth},        {"PW5", ftString, cPasswordWidth},
    };
}

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "Löschen" has 8 bytes
// but counts as 7.
std::size_t CharCount(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsBlankOrControl(unsigned char c)
{
    return c <= ' ' || c == 0x7F;
}

// Changes ASCII letters only; the bytes of umlauts stay as they are.
std::string Upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

// The current password is field 1 and the four earlier ones are fields 6 to 9, so a plain index
// range would not do.
constexpr int cPasswordFields[5] = {iPW, iPW2, iPW3, iPW4, iPW5};

} // namespace

// Only the two ends are checked for blanks and control characters; blanks inside are allowed.
// front and back need a non-empty text, so cMinNameLen must stay above zero.
bool IsValidNameText(const std::string& s)
{
    const std::size_t n = CharCount(s);
    if (n < cMinNameLen || n > cMaxNameLen) return false;
    return !IsBlankOrControl(static_cast<unsigned char>(s.front())) &&
           !IsBlankOrControl(static_cast<unsigned char>(s.back()));
}

bool IsReservedUserName(const std::string& s)
{
    const std::string u = Upper(s);
    return u == Upper(cBuiltInAdminName) || u == Upper(cNewUserName);
}

bool IsPasswordInHistory(const std::string& sNew, const TUserData& d)
{
    for (const std::string* pw : {&d.PW1, &d.PW2, &d.PW3, &d.PW4, &d.PW5})
        if (PasswordMatches(*pw, sNew)) return true;
    return false;
}

bool IsValidDaysText(const std::string& s, uint16_t& Days)
{
    // Three digits at most keep the sum below 1000. "090" gives 0, 9, 90. Days is written only on
    // success.
    if (s.empty() || s.size() > 3) return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > cMaxValidDays) return false;
    Days = static_cast<uint16_t>(v);
    return true;
}

// Rounds down to the start of a day: at 45000.6 with 30 days the result is 45030.0, so a login at
// 45030.25 has expired. Zero days gives 0, which IsValidLogin does not treat as expired because it
// tests the days first.
TDateTime ValidTillOf(uint16_t Days, TDateTime Now)
{
    return Days > 0 ? std::floor(Now + Days) : 0.0;
}

bool IsBuiltInAdminPassword(const std::string& sPassword)
{
    return HashedPasswordMatches(ReadInstallSetting("Access", "AdminPassword"), sPassword);
}

bool IsAvailableUserName(const TSecurityUsers& Users, const std::string& sName)
{
    return IsValidNameText(sName) && !IsReservedUserName(sName) && !Users.IsValidUser(sName);
}

bool IsAcceptablePassword(const std::string& sNew, const TUserData& d)
{
    return IsValidNameText(sNew) && !IsPasswordInHistory(sNew, d);
}

std::string UsersFileName(const std::string& sExeName)
{
    return ReplaceFileExt(sExeName, ".mus");
}

// ---- TSecurityUsers ----

TSecurityUsers::TSecurityUsers(std::string sFilename) : FFilename(std::move(sFilename)), FSet(UsersFields()) {}

TSecurityUsers::TFileState TSecurityUsers::Open()
{
    FSet.Clear();
    FAside.clear();
    FMigrationFailed = false;
    struct stat st {};
    // Only ENOENT counts as missing. lstat does not follow links, so a link without a target is
    // not taken for a missing file.
    if (::lstat(FFilename.c_str(), &st) != 0 && errno == ENOENT) {
        FState = fsMissing;
        return FState;
    }
    TSecurityFile file;
    std::string sError;
    if (file.Load(FFilename) == cSF_OK && FSet.LoadFromBytes(file.Bytes().data(), file.Size(), sError)) {
        FState = fsLoaded;
        // If this save fails, the hashes stay in memory and the next successful save writes them.
        if (MigratePlainPasswords() && !Save()) FMigrationFailed = true;
        return FState;
    }
    FSet.Clear();
    FState = fsDamaged;
    // The name is fixed now, so that it can be shown to the user before Save does the rename.
    FAside = MakeNumberedFileName(FFilename + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", Now()), "");
    return FState;
}

bool TSecurityUsers::MigratePlainPasswords()
{
    bool changed = false;
    for (std::size_t i = 0; i < FSet.RecordCount(); ++i) {
        for (int f : cPasswordFields) {
            const std::string v = FSet.AsString(i, f);
            if (!v.empty() && !IsHashedPassword(v)) {
                FSet.SetString(i, f, HashPassword(v));
                changed = true;
            }
        }
    }
    return changed;
}

bool TSecurityUsers::Save()
{
    if (FState == fsDamaged) {
        // The damaged file goes aside first; it is never written over.
        if (std::rename(FFilename.c_str(), FAside.c_str()) != 0 && errno != ENOENT) {
            FLastSave = cSF_ERR_SAVE;
            return false;
        }
        // Set before the write: if that fails, the next Save must not rename again, as the damaged
        // file is already out of the way.
        FState = fsLoaded;
    }
    TSecurityFile file;
    file.CopyFrom(FSet.SaveToBytes());
    FLastSave = file.Save(FFilename);
    if (FLastSave == cSF_OK && FState == fsMissing) FState = fsLoaded;
    return FLastSave == cSF_OK;
}

// Before must be copied ahead of the first edit; a failed save then undoes the whole change.
bool TSecurityUsers::Commit(const TRecordSet& Before)
{
    if (Save()) return true;
    FSet = Before;
    return false;
}

uint8_t TSecurityUsers::IsValidLogin(const std::string& sUser, const std::string& sPassword)
{
    // GetInitialName is empty once the file exists, so without the first test an empty user name
    // would match it.
    if (!sUser.empty() && sUser == GetInitialName()) {
        CurrentUser = cNewUserName;
        return cLoginFirstStart;
    }
    // Needs no record, so this login also works when the users file is missing or damaged.
    if (sUser == cBuiltInAdminName && IsBuiltInAdminPassword(sPassword)) {
        CurrentUser = cBuiltInAdminName;
        CurrentUserIsAdmin = true;
        return cLoginOk;
    }
    for (std::size_t i = 0; i < FSet.RecordCount(); ++i) {
        if (FSet.AsString(i, iUSER) != sUser || !PasswordMatches(FSet.AsString(i, iPW), sPassword)) continue;
        if (FSet.AsWord(i, iSTATE) == 0) return cLoginRefused;
        CurrentUserValidTill = FSet.AsDateTime(i, iVALID_TILL);
        const uint8_t result =
            FSet.AsWord(i, iVALID_DAYS) > 0 && Now() > CurrentUserValidTill ? cLoginExpired : cLoginOk;
        // Also set for an expired password, so the caller must go by the result and not by
        // CurrentUser.
        CurrentUser = sUser;
        CurrentUserIsAdmin = FSet.AsWord(i, iPRIVILEGE) > 0;
        return result;
    }
    return cLoginRefused;
}

bool TSecurityUsers::IsValidUser(const std::string& sUser) const
{
    return Find(sUser) >= 0;
}

std::string TSecurityUsers::GetInitialName() const
{
    struct stat st {};
    if (::lstat(FFilename.c_str(), &st) == 0) return {};
    return rsInitialName.Text();
}

// Compares exactly, including case; -1 when there is no such user.
int TSecurityUsers::Find(const std::string& sUser) const
{
    for (std::size_t i = 0; i < FSet.RecordCount(); ++i)
        if (FSet.AsString(i, iUSER) == sUser) return static_cast<int>(i);
    return -1;
}

// These readers do not check the index; the caller keeps it below Count().
std::string TSecurityUsers::Name(std::size_t i) const { return FSet.AsString(i, iUSER); }
uint16_t TSecurityUsers::State(std::size_t i) const { return FSet.AsWord(i, iSTATE); }
uint16_t TSecurityUsers::Privilege(std::size_t i) const { return FSet.AsWord(i, iPRIVILEGE); }
TDateTime TSecurityUsers::ValidTill(std::size_t i) const { return FSet.AsDateTime(i, iVALID_TILL); }
uint16_t TSecurityUsers::ValidDays(std::size_t i) const { return FSet.AsWord(i, iVALID_DAYS); }

// NewPW stays empty, which AdminEdit reads as "keep the password". PW1 to PW5 carry the stored
// values, as IsPasswordInHistory expects.
TUserData TSecurityUsers::ReadUser(std::size_t i) const
{
    TUserData d;
    d.Name = Name(i);
    d.State = State(i);
    d.Privilege = Privilege(i);
    d.PW1 = FSet.AsString(i, iPW);
    d.PW2 = FSet.AsString(i, iPW2);
    d.PW3 = FSet.AsString(i, iPW3);
    d.PW4 = FSet.AsString(i, iPW4);
    d.PW5 = FSet.AsString(i, iPW5);
    d.ValidDays = ValidDays(i);
    return d;
}

// Moves from the oldest slot up, or one value would fill them all. A, B, C, D, E with the new N
// become N, A, B, C, D; E is dropped.
void TSecurityUsers::ShiftHistory(std::size_t i, const std::string& sNewPW)
{
    FSet.SetString(i, iPW5, FSet.AsString(i, iPW4));
    FSet.SetString(i, iPW4, FSet.AsString(i, iPW3));
    FSet.SetString(i, iPW3, FSet.AsString(i, iPW2));
    FSet.SetString(i, iPW2, FSet.AsString(i, iPW));
    FSet.SetString(i, iPW, HashPassword(sNewPW));
}

// Does not check the name or password itself; IsAvailableUserName and IsAcceptablePassword are
// there for the caller.
bool TSecurityUsers::InsertUser(const TUserData& d)
{
    const TRecordSet before = FSet;
    const std::size_t i = FSet.Append();
    FSet.SetString(i, iUSER, d.Name);
    FSet.SetString(i, iPW, HashPassword(d.NewPW));
    FSet.SetDateTime(i, iVALID_TILL, ValidTillOf(d.ValidDays, Now()));
    FSet.SetWord(i, iVALID_DAYS, d.ValidDays);
    FSet.SetWord(i, iSTATE, d.State);
    FSet.SetWord(i, iPRIVILEGE, d.Privilege);
    return Commit(before);
}

bool TSecurityUsers::ChangePassword(std::size_t i, const std::string& sNewPW)
{
    if (i >= Count()) return false;
    const TRecordSet before = FSet;
    ShiftHistory(i, sNewPW);
    FSet.SetDateTime(i, iVALID_TILL, ValidTillOf(ValidDays(i), Now()));
    return Commit(before);
}

bool TSecurityUsers::AdminEdit(std::size_t i, const TUserData& d)
{
    if (i >= Count()) return false;
    const TRecordSet before = FSet;
    if (!d.NewPW.empty()) ShiftHistory(i, d.NewPW);
    // The term restarts only with a new password or a different number of days; changing just the
    // state or privilege does not extend it.
    if (!d.NewPW.empty() || d.ValidDays != ValidDays(i)) {
        FSet.SetWord(i, iVALID_DAYS, d.ValidDays);
        FSet.SetDateTime(i, iVALID_TILL, ValidTillOf(d.ValidDays, Now()));
    }
    FSet.SetWord(i, iSTATE, d.State);
    FSet.SetWord(i, iPRIVILEGE, d.Privilege);
    return Commit(before);
}

bool TSecurityUsers::DeleteUser(std::size_t i)
{
    if (i >= Count()) return false;
    const TRecordSet before = FSet;
    FSet.Delete(i);
    return Commit(before);
}
