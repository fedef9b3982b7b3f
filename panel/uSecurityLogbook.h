#pragma once
// The audit logbook of the validated edition: one file per month in the audit
// folder ("QIR-YYYY-MM.mat", a record set inside a TSecurityFile), an entry per
// event with a time mark, the user, the program, the text and the logger's
// serial number.
//
// Only a missing month file starts a new month. A month file that exists but
// cannot be read, that another user owns or that is a link, and an audit
// folder that others may write in or that is not this user's, make Open fail
// (nothing is written over them); a damaged month file (CRC wrong, too short,
// not a logbook packet) is renamed aside and kept, and the new month starts
// with an entry that names it. Time marks are unique and
// increase strictly, also across runs: they go on after the newest mark of the
// loaded file when the clock was set back. Every entry is saved at once; a
// failed save keeps the entry in memory, is reported once (OnSaveFailed) and
// is retried with the next entry; Unsaved() tells how many wait.
//
// Open holds the audit folder it checked (an open descriptor) and reaches the
// month file only through it, never through a link, so that a link in the
// folder's path that is pointed elsewhere later changes nothing. A save
// appends the new entries to the month file in place (the records after the
// last, the record count, the CRC updated from the old one), so its cost does
// not grow with the month; the whole file is written anew (into a temporary
// file renamed over it) only for a new month or when the file is not the one
// the logbook last wrote. A save cut short between its two writes leaves a
// file whose record count is off: it is read as the entries it holds.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/uDateTime.h"
#include "foundation/uQirValidateSW.h"
#include "panel/uRecordSet.h"
#include "panel/uSecurityFile.h"

// Fields of a logbook file.
extern const char* const cFieldTIMEMARK;
extern const char* const cFieldLogUSER;
extern const char* const cFieldPROGRAM;
extern const char* const cFieldMSG;
extern const char* const cFieldSN;
constexpr uint16_t cLogUserWidth = 20, cLogProgramWidth = 20, cLogMsgWidth = 500, cLogSNWidth = 20;
std::vector<TFieldDef> LogbookFields();

// The program name of the control panel's own entries.
constexpr const char* cLogbookProgram = "QIR";

// The month file of Date: sDir (ending with a path delimiter) + "QIR-YYYY-MM.mat".
std::string LogbookFileName(const std::string& sDir, TDateTime Date);
// The month file named by "YYYY-MM"; false when the text is not a month.
bool LogbookFileNameOf(const std::string& sDir, const std::string& sMonth, std::string& sFile);

// Splits an audit line "program;serial number;text". Without the two
// separators (no ";", a leading ";", fewer than two characters after the
// first, no second ";") the program and serial number are empty and the whole
// line is the text.
void ParseLogLine(const std::string& sLine, std::string& sProgram, std::string& sSN, std::string& sMsg);

// The time mark of a new entry: Now, or one millisecond after Last when Now is
// not later than Last.
TDateTime NextTimemark(TDateTime Last, TDateTime Now);

struct TLogEntry {
    TDateTime Timemark = 0;
    std::string User, Program, Msg, SN;
};

// The logbook window's three filters: each set one compares its field with its
// text without regard to case, and all set ones must match. A flag without a
// text matches only empty fields.
struct TLogFilter {
    bool bUser = false, bProgram = false, bSN = false;
    std::string sUser, sProgram, sSN;
    bool Matches(const TLogEntry& e) const;
    bool Any() const { return bUser || bProgram || bSN; }
};

// Equality of two UTF-8 texts without regard to case (ASCII and Latin-1 letters).
bool SameTextCI(const std::string& a, const std::string& b);

// The records of a logbook packet as entries, in the packet's order.
std::vector<TLogEntry> LogEntriesOf(const TRecordSet& Set);
// The entries that pass the filter, oldest first (bDescending: newest first).
std::vector<TLogEntry> FilteredEntries(const std::vector<TLogEntry>& All, const TLogFilter& Filter,
                                       bool bDescending);

// Reads a month file for viewing. cSF_OK with the entries, or the container's
// result; a file whose content is no logbook packet gives cSF_UNKNOWN.
TResSF LoadLogbookFile(const std::string& sFile, std::vector<TLogEntry>& Entries);
// The same from an open descriptor of the file.
TResSF LoadLogbookFd(int Fd, std::vector<TLogEntry>& Entries);

// The earlier months of the folder: its regular files whose name ends exactly
// in ".mat", without the current month's file, sorted by name (names only).
std::vector<std::string> EarlierLogbookFiles(const std::string& sDir, const std::string& sActiveFile);
// The same in the folder open as DirFd, without the file named sActiveName.
std::vector<std::string> EarlierLogbookFilesIn(int DirFd, const std::string& sActiveName);

// The audit folder as the validated edition needs it: a folder of this user
// (its owner) in which this user may create and replace files and nobody else
// may write, so that no other account can put a month file there or take one
// away; and its way from "/" holds no folder or link of another account
// (root's count as safe) and no folder others may write in that is not
// sticky (afWayNotOwn, afWayOpenToOthers), so that no one can later point
// the way at another folder. bCreate (the installation's default folder
// before anything was set up): a missing folder is made, open to this user
// only (0700). An existing folder keeps its permissions.
enum TAuditFolderState {
    afReady,
    afMissing,
    afNotFolder,
    afNoAccess,
    afNotCreated,
    afOpenToOthers,
    afNotOwn,
    afWayNotOwn,
    afWayOpenToOthers
};
TAuditFolderState PrepareAuditFolder(const std::string& sDir, bool bCreate);
// The sentence that says why and what to change, in the current language;
// empty for afReady.
std::string AuditFolderReason(TAuditFolderState State, const std::string& sDir);

class TSecurityLogbook {
public:
    enum TOpenResult {
        orOpened,     // the month file was loaded, or it is a new month
        orNoFolder,   // the audit folder does not exist
        orUnreadable, // the month file exists but cannot be read
        orNotKept,    // the damaged month file could not be renamed aside
        orUnsafe,     // others may write in the audit folder, or it is not this user's
        orNotOwn,     // the month file is another user's, or a link
    };

    // sDir: the audit folder; a path delimiter is added when it lacks one.
    explicit TSecurityLogbook(std::string sDir);
    ~TSecurityLogbook();
    TSecurityLogbook(const TSecurityLogbook&) = delete;
    TSecurityLogbook& operator=(const TSecurityLogbook&) = delete;

    // While one lives, Add keeps its entries in memory; when the last one
    // ends they are saved together (a burst of audit lines costs one write).
    class THold {
    public:
        explicit THold(TSecurityLogbook* Logbook);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TSecurityLogbook* FLogbook;
    };

    // Opens the month of Today. False (and the logbook unusable) on any result
    // but orOpened; LastOpenResult() tells which.
    bool Open(TDateTime Today);
    TOpenResult LastOpenResult() const { return FOpenResult; }
    bool IsOpen() const { return FOpen; }
    const std::string& Dir() const { return FDir; }
    const std::string& FileName() const { return FFilename; }
    // The name the damaged month file was kept under (empty when none).
    const std::string& AsideName() const { return FAside; }
    // Why the last Open failed, in the current language; empty when it did not.
    std::string OpenFailure() const;

    // Appends an entry (its time mark from NextTimemark) and saves the month
    // (under a THold: when the hold ends). False when the logbook is not open
    // or the save failed; the entry stays in memory either way and goes to
    // disk with the next successful save.
    bool Add(const std::string& sUser, const std::string& sProgram, const std::string& sMsg,
             const std::string& sSN, TDateTime Timemark);
    TDateTime LastTime() const { return FLastTime; }
    // The entries added since the last successful save (lost if the program
    // ends now).
    std::size_t Unsaved() const { return FSet.RecordCount() - FSaved; }

    std::size_t Count() const { return FSet.RecordCount(); }
    std::vector<TLogEntry> Entries() const { return LogEntriesOf(FSet); }
    const TRecordSet& Records() const { return FSet; }

    // The earlier months (as EarlierLogbookFiles) and one of them read (as
    // LoadLogbookFile, never through a link), in the folder Open checked.
    std::vector<std::string> EarlierFiles() const;
    TResSF LoadEarlier(const std::string& sName, std::vector<TLogEntry>& Entries) const;

    // Called with the file name when a save fails after the last one had not
    // (once per run of failures).
    std::function<void(const std::string& sFile)> OnSaveFailed;
    bool SaveFailing() const { return FSaveFailing; }

private:
    bool Save();
    // The month file as it is on disk, when it holds the first Count records
    // of FSet in FSet's layout and nothing else.
    struct TOnDisk {
        bool Known = false;
        dev_t Dev = 0;
        ino_t Ino = 0;
        std::size_t Size = 0;
        uint16_t Crc = 0; // of the content, the file without its last two bytes
        uint32_t Count = 0;
    };
    bool Append();
    bool WriteWhole();
    bool KeepAside();

    std::string FDir, FFilename, FName, FAside;
    int FDirFd = -1;
    TRecordSet FSet;
    TOnDisk FDisk;
    TDateTime FLastTime = 0;
    TOpenResult FOpenResult = orNoFolder;
    TAuditFolderState FFolderState = afMissing;
    bool FFileIsLink = false;
    uid_t FFileOwner = 0;
    std::size_t FSaved = 0;
    int FHolds = 0;
    bool FOpen = false;
    bool FSaveFailing = false;
};

// The control panel's logbook for LogbookAdd and LogbookAddUser; entries are
// written only when bWrite (the validated edition). Null ends it.
void SetActiveLogbook(TSecurityLogbook* Logbook, bool bWrite = IsValidatedBuild);
TSecurityLogbook* ActiveLogbook();
// An entry of the current user (CurrentUser), time mark now.
void LogbookAdd(const std::string& sProgram, const std::string& sSN, const std::string& sMsg);
// The same with an explicit user name (the login, before anybody is logged in).
void LogbookAddUser(const std::string& sUser, const std::string& sProgram, const std::string& sSN,
                    const std::string& sMsg);
// An audit line as the log server receives it: ParseLogLine, then LogbookAdd.
void LogbookAddLine(const std::string& sLine);
