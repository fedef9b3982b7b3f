#pragma once
// File-name operations with fixed conventions: folders carry a trailing "/",
// extensions carry their dot. TFileNameEx builds output names that do not
// overwrite existing files.
#include <cstdint>
#include <string>

#include <sys/stat.h>

constexpr char PathDelim = '/';

bool CheckFileExists(const std::string& FileName); // a file, not a folder (links followed)
bool CheckDirExists(const std::string& Dir);       // links followed
// Opens the regular file FileName for reading (close-on-exec, its reads wait
// as usual) and returns the descriptor; -1 when it cannot be opened (errno
// says why) or when the path is anything but a regular file (a FIFO, a
// socket, a device, a folder: bNotRegular). Nothing here waits: the path is
// looked at before it is opened, so no device or FIFO is ever opened, and the
// open itself does not wait, so a FIFO put in the file's place meanwhile
// cannot hold it either. pStat, where given, gets the file's status.
int OpenRegularFile(const std::string& FileName, bool& bNotRegular, struct stat* pStat = nullptr);
std::string AddPathDelimiter(const std::string& Path);    // "" gives "/"
std::string RemovePathDelimiter(const std::string& Path); // one trailing "/" removed
std::string GetFilePath(const std::string& FileName);     // folder part with "/", "" when none
std::string GetFileName(const std::string& FileName);     // name with extension
std::string GetFileExt(const std::string& FileName);      // ".qir", "" when none
std::string GetFileExtNoDot(const std::string& FileName); // "qir"
// Ext with its dot; an empty Ext removes the extension.
std::string ReplaceFileExt(const std::string& FileName, const std::string& Ext);
// Creates the folder with its missing parents; true when it exists afterwards.
bool CreateDirPath(const std::string& Dir);

struct TFileNameEx {
    std::string path; // folder, with or without trailing delimiter
    std::string name; // base name without extension
    std::string cnt;  // text between name and extension
    std::string ext;  // extension with its dot
};

bool SplitFileNameEx(TFileNameEx& F, const std::string& FileName); // always true
std::string GetFileNameEx(const TFileNameEx& F);
// Tries name, name_1 .. name_99; the first free one (no file, no live
// reservation, nothing else at its reservation's name) is kept in F.name. False when all 100 are taken (F unchanged
// but for the emptied cnt).
bool MakeUniqueFileName(TFileNameEx& F);

// Keeps a file name free for a file that is still to come (a download being
// read), without putting anything under the name itself: a hidden file
// beside it (".<name>.reserved") held with flock and marked for as long as
// the reservation lives. Whatever ends the program, no empty file is left
// under the name; a reservation whose holder is gone counts for nothing and
// is cleared by the next look at it, but only one the suite can tell for its
// own (its mark, the user's own regular file by one name, held by no one):
// anything else at that name (the user's own file, another account's, a link)
// stays exactly as it is and keeps the name taken, so the numbering passes
// it by.
class TFileNameReservation {
public:
    TFileNameReservation() = default;
    ~TFileNameReservation() { Release(); }
    TFileNameReservation(TFileNameReservation&& o) noexcept;
    TFileNameReservation& operator=(TFileNameReservation&& o) noexcept;
    TFileNameReservation(const TFileNameReservation&) = delete;
    TFileNameReservation& operator=(const TFileNameReservation&) = delete;

    // Creates the folder when missing and reserves sFile; false when the
    // folder does not allow it, someone else holds the name, or a file that
    // is not a reservation stands where it goes; Why() then says which.
    bool Reserve(const std::string& sFile);
    void Release() noexcept;
    const std::string& File() const { return FFile; }
    // Why the last Reserve failed, in the current language ("" after a success).
    const std::string& Why() const { return FWhy; }

private:
    std::string FFile, FSide, FWhy;
    int FFd = -1;
    int FSideNote = -1; // uOwnFiles: a stop removes the reservation
};
// True while a program (this one included) holds a reservation of sFile, or
// a file that is no dead reservation of the suite's stands where it goes.
bool IsFileNameReserved(const std::string& sFile);
// Creates the folder when missing and an empty file (an existing one is
// truncated). Not for keeping a name free for an output still to come: an
// empty file left under the name would outlive a failed or killed job
// (TFileNameReservation keeps the name without that).
bool CreateFileNameEx(const TFileNameEx& F);
// Prefix + Number + Text + "_" + (2000-01-01 + StartTime days) as "yymmdd_hhnnss".
std::string MakeTimeFileName(const std::string& Prefix, uint32_t Number, const std::string& Text,
                             double StartTime);
// Base + Ext, or Base + "_" + i + Ext for the first i = 1, 2, ... that is free.
std::string MakeNumberedFileName(const std::string& Base, const std::string& Ext);
