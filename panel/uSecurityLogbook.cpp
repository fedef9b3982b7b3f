#include "panel/uSecurityLogbook.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uUserDirs.h"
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

// A folder as the audit trail needs it, from its status; bAccess: this user
// may create and replace files in it.
TAuditFolderState FolderStateOf(const struct stat& st, bool bAccess)
{
    if (!S_ISDIR(st.st_mode)) return afNotFolder;
    // Whoever owns the folder or may write in it can put a forged month there
    // or take the real one away.
    if (st.st_uid != ::geteuid()) return afNotOwn;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return afOpenToOthers;
    return bAccess ? afReady : afNoAccess;
}

// Whether a folder or link on the way to the audit folder is safe from other
// accounts: owned by this user or root.
bool OwnOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// A folder in which others may write can have its entries renamed or replaced
// by them, unless it is sticky (then only an entry's owner may).
bool OthersMayReplaceIn(const struct stat& st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
}

// The components of a path, "" and "." left out.
std::vector<std::string> PathParts(const std::string& s)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= s.size()) {
        const std::size_t j = std::min(s.find('/', i), s.size());
        if (j > i && s.compare(i, j - i, ".") != 0) parts.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The folder sDir opened (read-only) by following its way from "/" one entry
// at a time, links resolved as the system resolves them. Every folder and
// link on the way must be this user's or root's, and no folder on it may be
// open to others' writing unless it is sticky: otherwise another account
// could later point the way somewhere else and move the trail. The folder
// itself is not judged here (FolderStateOf does). -1 with State (and the
// entry and its owner for the way's own states) when it cannot be had.
int OpenAuditFolderWay(const std::string& sDir, TAuditFolderState& State, std::string& sEntry, uid_t& Owner)
{
    State = afReady;
    sEntry.clear();
    Owner = 0;
    std::string path = sDir;
    if (path.empty()) {
        State = afMissing;
        return -1;
    }
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            State = afNoAccess;
            return -1;
        }
        path = std::string(cwd) + "/" + path;
    }
    // The folders walked, from "/", with the path they were reached by.
    struct TStep {
        int Fd;
        std::string Path;
    };
    std::vector<TStep> way;
    const auto closeAll = [&] {
        for (const TStep& s : way) ::close(s.Fd);
        way.clear();
    };
    const auto toRoot = [&] {
        closeAll();
        const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) way.push_back({fd, ""});
        return fd >= 0;
    };
    const auto fail = [&](TAuditFolderState s) {
        closeAll();
        State = s;
        return -1;
    };
    if (!toRoot()) return fail(afNoAccess);
    std::vector<std::string> rest = PathParts(path);
    std::reverse(rest.begin(), rest.end()); // taken from the back
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.back();
        rest.pop_back();
        if (name == "..") {
            if (way.size() > 1) {
                ::close(way.back().Fd);
                way.pop_back();
            }
            continue;
        }
        const TStep& here = way.back();
        const std::string at = here.Path + "/" + name;
        struct stat folder {}, st {};
        if (::fstat(here.Fd, &folder) != 0) return fail(afNoAccess);
        if (OthersMayReplaceIn(folder)) {
            sEntry = here.Path.empty() ? "/" : here.Path;
            return fail(afWayOpenToOthers);
        }
        if (::fstatat(here.Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(errno == ENOENT ? afMissing : errno == ENOTDIR ? afNotFolder : afNoAccess);
        // The folder itself may be anyone's here; its own check names its owner.
        const bool bLast = rest.empty() && S_ISDIR(st.st_mode);
        if (!bLast && !OwnOrRoot(st)) {
            sEntry = at;
            Owner = st.st_uid;
            return fail(afWayNotOwn);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40) return fail(afNoAccess);
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
            const ssize_t n = ::readlinkat(here.Fd, name.c_str(), target.data(), target.size());
            if (n <= 0) return fail(afNoAccess);
            target.resize(static_cast<std::size_t>(n));
            std::vector<std::string> parts = PathParts(target);
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) rest.push_back(*it);
            if (target[0] == '/' && !toRoot()) return fail(afNoAccess);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return fail(afNotFolder);
        const int fd = ::openat(here.Fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        // What was judged is what is held.
        if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            if (fd >= 0) ::close(fd);
            return fail(afNoAccess);
        }
        way.push_back({fd, at});
    }
    const int fd = ::openat(way.back().Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = errno;
    closeAll();
    if (fd < 0) State = err == ENOENT ? afMissing : afNoAccess;
    return fd;
}

bool WriteAllAt(int Fd, const uint8_t* p, std::size_t n, off_t Pos)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(Fd, p, n, Pos);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
        Pos += w;
    }
    return true;
}

void PutCount(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A file the user marked read-only stays as it is, as a read-only target
// does for TSecurityFile (also for root).
bool IsOwnWritable(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR);
}

// The records of a month file read from Fd. A file whose CRC fits only once
// its record count is set to the whole records it holds is a save that ended
// between its two writes (the records, then the count): it holds every entry
// that save wrote, or every one before it.
TResSF ReadLogbook(int Fd, TRecordSet& Set, std::vector<uint8_t>* pContent = nullptr)
{
    std::vector<uint8_t> raw;
    if (!ReadWholeFile(Fd, raw)) return cSF_ERR_OPEN;
    TSecurityFile file;
    TResSF r = file.Take(raw);
    std::vector<uint8_t> content;
    if (r == cSF_OK) {
        content = file.Bytes();
    } else if (r == cSF_UNKNOWN) {
        content.assign(raw.begin(), raw.end() - 2);
        const uint16_t stored = static_cast<uint16_t>(raw[raw.size() - 2] | (raw[raw.size() - 1] << 8));
        std::size_t at = 0;
        uint32_t stated = 0, held = 0;
        if (!TRecordSet::CountRecords(content.data(), content.size(), at, stated, held) || held == stated)
            return cSF_UNKNOWN;
        PutCount(content.data() + at, held);
        if (SecurityCrc(content.data(), content.size()) != stored) return cSF_UNKNOWN;
        r = cSF_OK;
    } else {
        return r;
    }
    std::string sError;
    if (!Set.LoadFromBytes(content.data(), content.size(), sError)) return cSF_UNKNOWN;
    if (pContent) *pContent = std::move(content);
    return cSF_OK;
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

TResSF LoadLogbookFd(int Fd, std::vector<TLogEntry>& Entries)
{
    TRecordSet set(LogbookFields());
    const TResSF r = ReadLogbook(Fd, set);
    if (r == cSF_OK) Entries = LogEntriesOf(set);
    return r;
}

TResSF LoadLogbookFile(const std::string& sFile, std::vector<TLogEntry>& Entries)
{
    // Non-blocking, so that a FIFO under the name does not hang the panel.
    const int fd = ::open(sFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cSF_ERR_OPEN;
    const TResSF r = LoadLogbookFd(fd, Entries);
    ::close(fd);
    return r;
}

std::vector<std::string> EarlierLogbookFilesIn(int DirFd, const std::string& sActiveName)
{
    std::vector<std::string> names;
    const int fd = ::openat(DirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".mat") != 0 || name == sActiveName) continue;
        if (::fstatat(DirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EarlierLogbookFiles(const std::string& sDir, const std::string& sActiveFile)
{
    const int fd = ::open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<std::string> names = EarlierLogbookFilesIn(fd, GetFileName(sActiveFile));
    ::close(fd);
    return names;
}

TAuditFolderState PrepareAuditFolder(const std::string& sDir, bool bCreate)
{
    const std::string dir = WithoutDelimiter(sDir);
    if (dir.empty()) return afMissing;
    TAuditFolderState state = afReady;
    std::string entry;
    uid_t owner = 0;
    int fd = OpenAuditFolderWay(dir, state, entry, owner);
    if (fd < 0 && bCreate && state == afMissing) {
        // Made only where its way is safe too. The mode given to mkdir passes
        // the umask: chmod makes it exact.
        const std::string parent = GetFilePath(dir);
        const int pfd = OpenAuditFolderWay(parent.empty() ? "/" : parent, state, entry, owner);
        if (pfd < 0) return state == afWayNotOwn || state == afWayOpenToOthers ? state : afNotCreated;
        // The folder that would hold it is on its way as well.
        struct stat held {};
        if (::fstat(pfd, &held) != 0 || !OwnOrRoot(held) || OthersMayReplaceIn(held)) {
            ::close(pfd);
            return OwnOrRoot(held) ? afWayOpenToOthers : afWayNotOwn;
        }
        const std::string name = GetFileName(dir);
        const bool made = ::mkdirat(pfd, name.c_str(), 0700) == 0 && ::fchmodat(pfd, name.c_str(), 0700, 0) == 0;
        ::close(pfd);
        if (!made) return afNotCreated;
        fd = OpenAuditFolderWay(dir, state, entry, owner);
    }
    if (fd < 0) return state;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    const bool access = ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    ::close(fd);
    return known ? FolderStateOf(st, access) : afNoAccess;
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
    case afWayNotOwn:
    case afWayOpenToOthers: {
        TAuditFolderState found = afReady;
        std::string entry;
        uid_t owner = 0;
        const int fd = OpenAuditFolderWay(WithoutDelimiter(sDir), found, entry, owner);
        if (fd >= 0) ::close(fd);
        if (entry.empty()) entry = "?";
        return State == afWayNotOwn ? Format(rsAuditDirWayNotOwn, {entry, AccountName(owner)})
                                    : Format(rsAuditDirWayOpenToOthers, {entry});
    }
    case afNotOwn: {
        struct stat st {};
        const std::string dir = WithoutDelimiter(sDir);
        return Format(rsAuditDirNotOwn, {::stat(dir.c_str(), &st) == 0 ? AccountName(st.st_uid) : std::string("?")});
    }
    }
    return {};
}

// ---- TSecurityLogbook ----

TSecurityLogbook::TSecurityLogbook(std::string sDir) : FDir(WithDelimiter(std::move(sDir))), FSet(LogbookFields()) {}

TSecurityLogbook::~TSecurityLogbook()
{
    if (FDirFd >= 0) ::close(FDirFd);
}

TSecurityLogbook::THold::THold(TSecurityLogbook* Logbook) : FLogbook(Logbook)
{
    if (FLogbook) ++FLogbook->FHolds;
}

TSecurityLogbook::THold::~THold()
{
    if (FLogbook && --FLogbook->FHolds == 0 && FLogbook->Unsaved() > 0) FLogbook->Save();
}

bool TSecurityLogbook::Open(TDateTime Today)
{
    FOpen = false;
    FSet.Clear();
    FAside.clear();
    FLastTime = 0;
    FSaveFailing = false;
    FSaved = 0;
    FDisk = {};
    FFileIsLink = false;
    if (FDirFd >= 0) ::close(FDirFd);
    // The folder is reached by a way no other account can change, and checked
    // as it is held: what a link in its path points to later is no concern of
    // this logbook.
    std::string entry;
    uid_t owner = 0;
    FDirFd = OpenAuditFolderWay(WithoutDelimiter(FDir), FFolderState, entry, owner);
    struct stat st {};
    if (FDirFd < 0 || ::fstat(FDirFd, &st) != 0) {
        if (FDirFd >= 0) FFolderState = afNoAccess;
        FOpenResult = FFolderState == afWayNotOwn || FFolderState == afWayOpenToOthers ? orUnsafe : orNoFolder;
        return false;
    }
    FFolderState = FolderStateOf(st, ::faccessat(FDirFd, ".", W_OK | X_OK, AT_EACCESS) == 0);
    if (FFolderState == afOpenToOthers || FFolderState == afNotOwn) {
        FOpenResult = orUnsafe;
        return false;
    }
    FFilename = LogbookFileName(FDir, Today);
    FName = GetFileName(FFilename);
    // Non-blocking, so that a FIFO under the name does not hang the panel.
    const int fd = ::openat(FDirFd, FName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            FOpenResult = orOpened; // a new month
            FOpen = true;
            return true;
        }
        // A link would make the save write where it points.
        FFileIsLink = errno == ELOOP;
        FOpenResult = FFileIsLink ? orNotOwn : orUnreadable;
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        FOpenResult = orUnreadable;
        return false;
    }
    // Lines of someone else's are no part of this user's audit trail.
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        FFileOwner = st.st_uid;
        FOpenResult = orNotOwn;
        return false;
    }
    std::vector<uint8_t> content;
    const TResSF r = ReadLogbook(fd, FSet, &content);
    ::close(fd);
    if (r == cSF_ERR_OPEN) {
        FOpenResult = orUnreadable;
        return false;
    }
    if (r == cSF_OK) {
        for (std::size_t i = 0; i < FSet.RecordCount(); ++i)
            FLastTime = std::max(FLastTime, FSet.AsDateTime(i, iTIMEMARK));
        FSaved = FSet.RecordCount();
        // Appended to only as it is: written in this logbook's layout with
        // exactly these records (not cut short, no fields of another version).
        const std::vector<uint8_t> ours = FSet.SaveToBytes();
        if (ours == content) {
            FDisk = {true, st.st_dev, st.st_ino, content.size() + 2, SecurityCrc(ours.data(), ours.size()),
                     static_cast<uint32_t>(FSet.RecordCount())};
        }
        FOpenResult = orOpened;
        FOpen = true;
        return true;
    }
    // Damaged: kept under a name of its own, never written over.
    FSet.Clear();
    if (!KeepAside()) {
        FOpenResult = orNotKept;
        return false;
    }
    FOpenResult = orOpened;
    FOpen = true;
    Add(CurrentUser, cLogbookProgram, "damaged logbook file kept as " + GetFileName(FAside), "", Now());
    return true;
}

bool TSecurityLogbook::KeepAside()
{
    const std::string base = FName + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", Now());
    std::string name = base;
    struct stat st {};
    for (uint64_t i = 1; ::fstatat(FDirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++i)
        name = base + "_" + std::to_string(i);
    if (::renameat(FDirFd, FName.c_str(), FDirFd, name.c_str()) != 0) return false;
    FAside = FDir + name;
    return true;
}

std::string TSecurityLogbook::OpenFailure() const
{
    switch (FOpen ? orOpened : FOpenResult) {
    case orOpened: break;
    case orNoFolder:
    case orUnsafe: return AuditFolderReason(FFolderState, FDir);
    case orUnreadable: return Format(rsAuditFileUnreadable, {GetFileName(FFilename)});
    case orNotKept: return Format(rsAuditFileNotKept, {GetFileName(FFilename)});
    case orNotOwn:
        if (FFileIsLink) return Format(rsAuditFileLink, {GetFileName(FFilename)});
        return Format(rsAuditFileNotOwn, {GetFileName(FFilename), AccountName(FFileOwner)});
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
    return FHolds > 0 || Save();
}

bool TSecurityLogbook::Save()
{
    if (!FOpen) return false;
    const bool ok = FDisk.Known ? Append() : WriteWhole();
    if (ok) FSaved = FSet.RecordCount();
    if (!ok && !FSaveFailing && OnSaveFailed) OnSaveFailed(FFilename);
    FSaveFailing = !ok;
    return ok;
}

bool TSecurityLogbook::Append()
{
    const int fd = ::openat(FDirFd, FName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && WriteWhole(); // taken away: written anew, whole
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !IsOwnWritable(st)) {
        ::close(fd);
        return false;
    }
    if (st.st_dev != FDisk.Dev || st.st_ino != FDisk.Ino || static_cast<std::size_t>(st.st_size) != FDisk.Size) {
        // Not the file this logbook wrote last: replaced by the whole month.
        ::close(fd);
        return WriteWhole();
    }
    const std::size_t content = FDisk.Size - 2, countAt = FSet.CountOffset();
    const uint32_t count = static_cast<uint32_t>(FSet.RecordCount());
    std::vector<uint8_t> tail;
    for (std::size_t r = FDisk.Count; r < count; ++r) FSet.AppendRecordBytes(r, tail);
    uint8_t oldCount[4], newCount[4];
    PutCount(oldCount, FDisk.Count);
    PutCount(newCount, count);
    uint16_t crc = SecurityCrcChanged(FDisk.Crc, content, countAt, oldCount, newCount, 4);
    crc = SecurityCrcMore(crc, tail.data(), tail.size());
    tail.push_back(static_cast<uint8_t>(crc & 0xFF));
    tail.push_back(static_cast<uint8_t>(crc >> 8));
    // First the records with the new CRC over the old one, then the count: a
    // stop between the two leaves a file that reads as all its records.
    if (!WriteAllAt(fd, tail.data(), tail.size(), static_cast<off_t>(content))) {
        const uint8_t oldCrc[2] = {static_cast<uint8_t>(FDisk.Crc & 0xFF), static_cast<uint8_t>(FDisk.Crc >> 8)};
        if (::ftruncate(fd, static_cast<off_t>(FDisk.Size)) != 0 ||
            !WriteAllAt(fd, oldCrc, 2, static_cast<off_t>(content)))
            FDisk.Known = false; // what is on disk now is unsure: the next save writes it whole
        ::close(fd);
        return false;
    }
    const bool ok = WriteAllAt(fd, newCount, 4, static_cast<off_t>(countAt)) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (!ok) {
        FDisk.Known = false;
        return false;
    }
    FDisk.Size = content + tail.size();
    FDisk.Crc = crc;
    FDisk.Count = count;
    return true;
}

bool TSecurityLogbook::WriteWhole()
{
    struct stat st {};
    if (::fstatat(FDirFd, FName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !IsOwnWritable(st)) return false;
    std::vector<uint8_t> data = FSet.SaveToBytes();
    const uint16_t crc = SecurityCrc(data.data(), data.size());
    data.push_back(static_cast<uint8_t>(crc & 0xFF));
    data.push_back(static_cast<uint8_t>(crc >> 8));
    // Into a file of its own beside the month, renamed over it when complete.
    std::string tmp;
    int fd = -1;
    for (int i = 0; fd < 0 && i < 100; ++i) {
        tmp = "." + FName + "." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp";
        fd = ::openat(FDirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, cSecurityFileMode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, cSecurityFileMode) == 0 && WriteAllAt(fd, data.data(), data.size(), 0) &&
              ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::renameat(FDirFd, tmp.c_str(), FDirFd, FName.c_str()) != 0) {
        ::unlinkat(FDirFd, tmp.c_str(), 0);
        return false;
    }
    (void)::fsync(FDirFd);
    FDisk = {true, st.st_dev, st.st_ino, data.size(), crc, static_cast<uint32_t>(FSet.RecordCount())};
    return true;
}

std::vector<std::string> TSecurityLogbook::EarlierFiles() const
{
    return FDirFd >= 0 ? EarlierLogbookFilesIn(FDirFd, FName) : std::vector<std::string>();
}

TResSF TSecurityLogbook::LoadEarlier(const std::string& sName, std::vector<TLogEntry>& Entries) const
{
    if (FDirFd < 0 || sName.empty() || sName.find('/') != std::string::npos) return cSF_ERR_OPEN;
    const int fd = ::openat(FDirFd, sName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cSF_ERR_OPEN;
    const TResSF r = LoadLogbookFd(fd, Entries);
    ::close(fd);
    return r;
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
