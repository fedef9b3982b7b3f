#include "panel/uSecurityLogbook.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityUsers.h"

const char* const cFieldTIMEMARK = "Timemark";
const char* const cFieldLogUSER = "User";
const char* const cFieldPROGRAM = "Program";
const char* const cFieldMSG = "Msg";
const char* const cFieldSN = "SN";

namespace {

enum : int { iTIMEMARK, iUSER, iPROGRAM, iMSG, iSN };

constexpr double cOneMs = 1.0 / MSecsPerDay;

std::string WithDelimiter(std::string s)
{
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// The code point of the UTF-8 character at s[i] with its length; bytes that
// start no valid two-byte character stand for themselves.
char32_t FoldedAt(const std::string& s, std::size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
        char32_t u = (char32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        i += 2;
        // Latin-1 small letters à..þ (not ÷) to their capitals.
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7) u -= 0x20;
        return u;
    }
    ++i;
    return 0x110000 + c; // outside Unicode: compared as the byte itself
}

// The login name of Uid, or its number when it has none.
std::string UserName(uid_t Uid)
{
    const passwd* pw = ::getpwuid(Uid);
    return pw && pw->pw_name ? std::string(pw->pw_name) : std::to_string(Uid);
}

std::string WithoutDelimiter(std::string s)
{
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string MonthFile(const std::string& sDir, int Year, int Month)
{
    char name[32];
    std::snprintf(name, sizeof name, "QIR-%04d-%02d.mat", Year, Month);
    return WithDelimiter(sDir) + name;
}

} // namespace

std::vector<TFieldDef> LogbookFields()
{
    return {{cFieldTIMEMARK, ftDateTime, 0},
            {cFieldLogUSER, ftString, cLogUserWidth},
            {cFieldPROGRAM, ftString, cLogProgramWidth},
            {cFieldMSG, ftString, cLogMsgWidth},
            {cFieldSN, ftString, cLogSNWidth}};
}

std::string LogbookFileName(const std::string& sDir, TDateTime Date)
{
    int y, m, d;
    DecodeDate(Date, y, m, d);
    return MonthFile(sDir, y, m);
}

bool LogbookFileNameOf(const std::string& sDir, const std::string& sMonth, std::string& sFile)
{
    if (sMonth.size() != 7 || sMonth[4] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (sMonth[i] < '0' || sMonth[i] > '9') return false;
    const int y = std::stoi(sMonth.substr(0, 4)), m = std::stoi(sMonth.substr(5, 2));
    if (y < 1 || m < 1 || m > 12) return false;
    sFile = MonthFile(sDir, y, m);
    return true;
}

void ParseLogLine(const std::string& sLine, std::string& sProgram, std::string& sSN, std::string& sMsg)
{
    const std::size_t a = sLine.find(';');
    if (a != std::string::npos && a > 0 && sLine.size() - a - 1 >= 2) {
        const std::string r = sLine.substr(a + 1);
        const std::size_t d = r.find(';');
        if (d != std::string::npos) {
            sProgram = sLine.substr(0, a);
            sSN = r.substr(0, d);
            sMsg = r.substr(d + 1);
            return;
        }
    }
    sProgram.clear();
    sSN.clear();
    sMsg = sLine;
}

TDateTime NextTimemark(TDateTime Last, TDateTime Now)
{
    return Now > Last ? Now : Last + cOneMs;
}

bool SameTextCI(const std::string& a, const std::string& b)
{
    std::size_t i = 0, k = 0;
    while (i < a.size() && k < b.size())
        if (FoldedAt(a, i) != FoldedAt(b, k)) return false;
    return i == a.size() && k == b.size();
}

bool TLogFilter::Matches(const TLogEntry& e) const
{
    return (!bUser || SameTextCI(e.User, sUser)) && (!bProgram || SameTextCI(e.Program, sProgram)) &&
           (!bSN || SameTextCI(e.SN, sSN));
}

std::vector<TLogEntry> LogEntriesOf(const TRecordSet& Set)
{
    std::vector<TLogEntry> v;
    v.reserve(Set.RecordCount());
    for (std::size_t i = 0; i < Set.RecordCount(); ++i)
        v.push_back({Set.AsDateTime(i, iTIMEMARK), Set.AsString(i, iUSER), Set.AsString(i, iPROGRAM),
                     Set.AsString(i, iMSG), Set.AsString(i, iSN)});
    return v;
}

std::vector<TLogEntry> FilteredEntries(const std::vector<TLogEntry>& All, const TLogFilter& Filter,
                                       bool bDescending)
{
    std::vector<TLogEntry> v;
    for (const TLogEntry& e : All)
        if (Filter.Matches(e)) v.push_back(e);
    std::stable_sort(v.begin(), v.end(), [bDescending](const TLogEntry& x, const TLogEntry& y) {
        return bDescending ? x.Timemark > y.Timemark : x.Timemark < y.Timemark;
    });
    return v;
}

TResSF LoadLogbookFile(const std::string& sFile, std::vector<TLogEntry>& Entries)
{
    TSecurityFile file;
    const TResSF r = file.Load(sFile);
    if (r != cSF_OK) return r;
    TRecordSet set(LogbookFields());
    std::string sError;
    if (!set.LoadFromBytes(file.Bytes().data(), file.Size(), sError)) return cSF_UNKNOWN;
    Entries = LogEntriesOf(set);
    return cSF_OK;
}

std::vector<std::string> EarlierLogbookFiles(const std::string& sDir, const std::string& sActiveFile)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const std::string active = GetFileName(sActiveFile);
    for (fs::directory_iterator it(sDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".mat") != 0 || name == active) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TAuditFolderState PrepareAuditFolder(const std::string& sDir, bool bCreate)
{
    const std::string dir = WithoutDelimiter(sDir);
    if (dir.empty()) return afMissing;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        // ENOTDIR: a file stands where a folder of the path should be.
        if (errno != ENOENT && errno != ENOTDIR) return afNoAccess;
        if (!bCreate) return afMissing;
        // The mode given to mkdir passes the umask: chmod makes it exact.
        if (::mkdir(dir.c_str(), 0700) != 0 || ::chmod(dir.c_str(), 0700) != 0) return afNotCreated;
        return afReady;
    }
    if (!S_ISDIR(st.st_mode)) return afNotFolder;
    // Whoever owns the folder or may write in it can put a forged month there
    // or take the real one away.
    if (st.st_uid != ::geteuid()) return afNotOwn;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return afOpenToOthers;
    return ::access(dir.c_str(), W_OK | X_OK) == 0 ? afReady : afNoAccess;
}

std::string AuditFolderReason(TAuditFolderState State, const std::string& sDir)
{
    switch (State) {
    case afReady: break;
    case afMissing: return rsAuditDirMissing;
    case afNotFolder: return rsAuditDirNotFolder;
    case afNoAccess: return rsAuditDirNoAccess;
    case afNotCreated: return rsAuditDirNotCreated;
    case afOpenToOthers: return Format(rsAuditDirOpenToOthers, {WithoutDelimiter(sDir)});
    case afNotOwn: {
        struct stat st {};
        const std::string dir = WithoutDelimiter(sDir);
        return Format(rsAuditDirNotOwn, {::stat(dir.c_str(), &st) == 0 ? UserName(st.st_uid) : std::string("?")});
    }
    }
    return {};
}

// ---- TSecurityLogbook ----

TSecurityLogbook::TSecurityLogbook(std::string sDir) : FDir(WithDelimiter(std::move(sDir))), FSet(LogbookFields()) {}

bool TSecurityLogbook::Open(TDateTime Today)
{
    FOpen = false;
    FSet.Clear();
    FAside.clear();
    FLastTime = 0;
    FSaveFailing = false;
    FSaved = 0;
    struct stat st {};
    if (FDir.empty() || ::stat(FDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        FOpenResult = orNoFolder;
        return false;
    }
    const TAuditFolderState folder = PrepareAuditFolder(FDir, false);
    if (folder == afOpenToOthers || folder == afNotOwn) {
        FOpenResult = orUnsafe;
        return false;
    }
    FFilename = LogbookFileName(FDir, Today);
    if (::lstat(FFilename.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            FOpenResult = orUnreadable;
            return false;
        }
        FOpenResult = orOpened; // a new month
        FOpen = true;
        return true;
    }
    // Lines of someone else's are no part of this user's audit trail, and a
    // link would make the save write where it points.
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) {
        FOpenResult = orNotOwn;
        return false;
    }
    TSecurityFile file;
    const TResSF r = file.Load(FFilename);
    if (r == cSF_ERR_OPEN) {
        FOpenResult = orUnreadable;
        return false;
    }
    std::string sError;
    if (r == cSF_OK && FSet.LoadFromBytes(file.Bytes().data(), file.Size(), sError)) {
        for (std::size_t i = 0; i < FSet.RecordCount(); ++i)
            FLastTime = std::max(FLastTime, FSet.AsDateTime(i, iTIMEMARK));
        FSaved = FSet.RecordCount();
        FOpenResult = orOpened;
        FOpen = true;
        return true;
    }
    // Damaged: kept under a name of its own, never written over.
    FSet.Clear();
    FAside = MakeNumberedFileName(FFilename + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", Now()), "");
    if (std::rename(FFilename.c_str(), FAside.c_str()) != 0) {
        FAside.clear();
        FOpenResult = orNotKept;
        return false;
    }
    FOpenResult = orOpened;
    FOpen = true;
    Add(CurrentUser, cLogbookProgram, "damaged logbook file kept as " + GetFileName(FAside), "", Now());
    return true;
}

std::string TSecurityLogbook::OpenFailure() const
{
    switch (FOpen ? orOpened : FOpenResult) {
    case orOpened: break;
    case orNoFolder:
    case orUnsafe: return AuditFolderReason(PrepareAuditFolder(FDir, false), FDir);
    case orUnreadable: return Format(rsAuditFileUnreadable, {GetFileName(FFilename)});
    case orNotKept: return Format(rsAuditFileNotKept, {GetFileName(FFilename)});
    case orNotOwn: {
        struct stat st {};
        if (::lstat(FFilename.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return Format(rsAuditFileLink, {GetFileName(FFilename)});
        return Format(rsAuditFileNotOwn, {GetFileName(FFilename), UserName(st.st_uid)});
    }
    }
    return {};
}

bool TSecurityLogbook::Add(const std::string& sUser, const std::string& sProgram, const std::string& sMsg,
                           const std::string& sSN, TDateTime Timemark)
{
    if (!FOpen) return false;
    FLastTime = NextTimemark(FLastTime, Timemark);
    const std::size_t i = FSet.Append();
    FSet.SetDateTime(i, iTIMEMARK, FLastTime);
    FSet.SetString(i, iUSER, sUser);
    FSet.SetString(i, iPROGRAM, sProgram);
    FSet.SetString(i, iMSG, sMsg);
    FSet.SetString(i, iSN, sSN);
    return Save();
}

bool TSecurityLogbook::Save()
{
    TSecurityFile file;
    file.CopyFrom(FSet.SaveToBytes());
    const bool ok = file.Save(FFilename) == cSF_OK;
    if (ok) FSaved = FSet.RecordCount();
    if (!ok && !FSaveFailing && OnSaveFailed) OnSaveFailed(FFilename);
    FSaveFailing = !ok;
    return ok;
}

// ---- the control panel's logbook ----

namespace {
TSecurityLogbook* gLogbook = nullptr;
bool gWrite = false;
} // namespace

void SetActiveLogbook(TSecurityLogbook* Logbook, bool bWrite)
{
    gLogbook = Logbook;
    gWrite = bWrite;
}

TSecurityLogbook* ActiveLogbook()
{
    return gLogbook;
}

void LogbookAddUser(const std::string& sUser, const std::string& sProgram, const std::string& sSN,
                    const std::string& sMsg)
{
    if (gLogbook && gWrite) gLogbook->Add(sUser, sProgram, sMsg, sSN, Now());
}

void LogbookAdd(const std::string& sProgram, const std::string& sSN, const std::string& sMsg)
{
    LogbookAddUser(CurrentUser, sProgram, sSN, sMsg);
}

void LogbookAddLine(const std::string& sLine)
{
    std::string program, sn, msg;
    ParseLogLine(sLine, program, sn, msg);
    LogbookAdd(program, sn, msg);
}
