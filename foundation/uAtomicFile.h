#pragma once
// Writing an output file so that no one ever sees it half written.
//
// The bytes go into a temporary file beside the target (".<name>.tmp", created
// exclusively, never through a link); Commit flushes it to the disk and renames
// it over the target. Without Commit (an error, a cancel, an exception) the
// destructor removes the temporary file and the target stays as it was; a
// killed program leaves at most the hidden temporary file with its lock, which
// the next writer in the same folder removes (any target: only pairs whose
// lock no live writer holds and holds the mark the writer puts into it, both
// files the user's own, so a ".notes.tmp" beside a ".notes.lock" of another
// program stays).
//
// One writer per target: the writer holds a lock on a sidecar file
// (".<name>.lock") from construction to Commit or Discard, so a second writer
// of the same target, in this or another program, is refused with
// EFCreateError instead of mixing its rows with the first one's; a live
// holder of another account is named in the refusal. A writer deletes or
// reuses only side files it can tell are its user's writer's (its mark, the
// user's own plain files): where the usual names hold anything else (the
// user's own unmarked files, another account's, a link, a FIFO), it takes
// the next pair of ".<name>~1.lock" and ".<name>~1.tmp", ~2, ..., which every
// writer of the target walks alike, and leaves the others' files as they
// are. An existing target is held with an exclusive flock as well, from
// construction to Commit or Discard: a target that a reader holds (a
// measurement file being loaded takes a shared flock) is refused, named with
// the reader's account where that is another one, and no reader opens it
// while it is being replaced.
//
// An existing target that is not a regular file (a device, a FIFO, a folder,
// a socket) is refused, never replaced, and so is one the user may not write
// (IsWriteProtected): renaming over it would get round its protection; and
// one of another account in a folder with the sticky bit, which only its
// owner may replace there, is refused with the owner's name. A target that
// is a symbolic link to a regular file is replaced by the new file; the file
// it pointed to is left.
//
//     TAtomicFile out(sFileName);      // EFCreateError: cannot be created / busy
//     out.Write(data, size);           // EWriteError: disk full, I/O error
//     out.Commit();                    // EWriteError; the target is new only now
//     (or out.CommitNew() for the partial output of a job that failed)
#include "foundation/uStreamErrors.h"

#include <cstddef>
#include <string>
#include <string_view>

// An existing file the user may not write: one without any write permission
// bit (the read-only mark, which holds for root as well, who could write
// anything) or one this user has no write access to. False when there is none.
bool IsWriteProtected(const std::string& sFile);

// The hidden file beside sTarget, ".<name><suffix>" in the same folder (a long
// name shortened with its hash), as the writers and the name reservations use.
std::string SideFileName(const std::string& sTarget, const char* sSuffix);
// A hidden side file held with flock for as long as its holder needs it (the
// name reservations), marked with sMark, a line that says what it is for,
// the way a writer marks its lock: sPath new (never through a link), or one
// left by a holder that ended without removing it (this user's own regular
// file by one name, holding exactly sMark, held by no one). Its descriptor,
// held; -1 when a live holder has it (bBusy, the reason in sWhy), when
// anything else stands there (the user's own unmarked file, another
// account's, a link, a FIFO: left as it is, sWhy empty), or when the folder
// takes no file (the reason in sWhy). The holder removes the file before it
// lets go.
int HoldMarkedSideFile(const std::string& sPath, std::string_view sMark, bool& bBusy, std::string& sWhy);
// What stands at sPath for the side files marked sMark: nothing (one left by
// a holder that ended, as HoldMarkedSideFile would take over, is removed by
// the look and counts as nothing), one a live holder has, or anything else,
// which stays as it is.
enum class TSideFileLook { Free, Held, Foreign };
TSideFileLook LookAtSideFile(const std::string& sPath, std::string_view sMark);

// A hidden file for an intermediate result that a program writes, hands to
// another program and removes (the cutter's CSV route): ".<name>~XXXXXX.tmp"
// beside sBeside, new and private (0600), with a lock like a writer's that is
// held and marked as long as the object lives. A program that is killed
// leaves a pair that the next writer in the folder removes as a dead
// writer's. EFCreateError (naming sBeside) when the folder takes no file.
class THiddenTempFile {
public:
    explicit THiddenTempFile(const std::string& sBeside);
    ~THiddenTempFile();
    THiddenTempFile(const THiddenTempFile&) = delete;
    THiddenTempFile& operator=(const THiddenTempFile&) = delete;
    const std::string& Name() const { return FName; }
    // Removes the file and its lock; further calls do nothing.
    void Remove() noexcept;

private:
    std::string FName, FLock;
    int FLockFd = -1;
    int FNameNote = -1, FLockNote = -1; // uOwnFiles
};

class TAtomicFile {
public:
    // Takes the target's lock and creates the temporary file. EFCreateError
    // (the message names the target and the reason) when the target is not a
    // regular file, is write-protected, is being loaded or written by someone
    // else, or the folder does not allow the files (the system's reason: a
    // full disk, a read-only file system). iFixedMode (permission bits, for
    // private files): the file gets exactly these, made so from the first byte
    // on and also when it replaces a file with other permissions; -1: a new
    // file gets 0666 less the umask, and so does one that replaces another
    // account's file; one that replaces the user's own keeps its permissions.
    explicit TAtomicFile(const std::string& sTarget, int iFixedMode = -1);
    // Discards the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // The temporary file's descriptor, for callers that write by themselves
    // (-1 after Commit or Discard).
    int Fd() const { return FFd; }
    const std::string& Target() const { return FTarget; }
    // The hidden temporary file (".<name>.tmp", or the pair's name taken in its stead).
    const std::string& TempName() const { return FTemp; }
    bool Committed() const { return FCommitted; }

    // Writes all n bytes (retrying short writes); EWriteError with the reason.
    void Write(const void* p, std::size_t n);
    // fsync, close, rename over the target, fsync of the folder. EWriteError
    // when any step fails; the temporary file is then removed and the target is
    // unchanged. Further calls do nothing.
    void Commit();
    // For the partial output of a failed or cancelled job: commits only when
    // no file stands under the target, so such an output never replaces one;
    // otherwise discards. True when the file was put in place; EWriteError
    // as Commit.
    bool CommitNew();
    // Removes the temporary file and releases the lock; the target is unchanged.
    void Discard() noexcept;
    // For an output that another program wrote for this writer into sFile,
    // a file of this user's own beside the target (the cutter's CSV route,
    // whose converter writes a hidden file while the cutter holds the
    // output's name): sFile takes the place of this writer's temporary file,
    // gets its mode and is committed as Commit does. EWriteError as Commit
    // (the target stays as it was).
    void CommitFile(const std::string& sFile);

private:
    bool Finish(bool bReplace);
    // The temporary file, closed, renamed to the target (as Commit or
    // CommitNew); the lock released.
    bool Install(bool bReplace);
    void Release() noexcept;
    // The failure of a write of the target, for the reason sWhy.
    EWriteError WriteError(const std::string& sWhy) const;
    // Discards, then throws WriteError(sWhy): the target stays as it was.
    [[noreturn]] void Fail(const std::string& sWhy);

    std::string FTarget, FTemp, FLock;
    int FFd = -1;
    int FLockFd = -1;
    int FHeldFd = -1; // the existing target, held exclusively while it is replaced
    int FTempNote = -1, FLockNote = -1; // uOwnFiles: what a stop removes
    bool FCommitted = false;
};
