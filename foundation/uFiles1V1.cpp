/*
 * Splits, joins and tests file names, opens files for reading, and finds or holds names for output
 * files. The string helpers share one rule: the last slash ends the folder, and a dot counts as
 * the start of the extension when it comes after that slash. MakeUniqueFileName skips names that
 * exist on disk and names held by a TFileNameReservation, which claims a name through a marked
 * side file rather than the file itself. A reservation lasts from a successful Reserve until
 * Release, destruction or a move to another object.
 */
#include "foundation/uFiles1V1.h"
#include "foundation/uOwnFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/uAtomicFile.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

namespace {
// Position of the extension's dot in the name part, npos when there is none.
size_t ExtPos(const std::string& FileName)
{
    size_t slash = FileName.find_last_of(PathDelim);
    size_t dot = FileName.find_last_of('.');
    // A dot in a folder name is no extension: "/a.b/file" has none. A leading dot does count, so
    // ".profile" is all extension and its base name is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}
} // namespace

bool CheckFileExists(const std::string& FileName)
{
    struct stat st {};
    return !FileName.empty() && stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CheckDirExists(const std::string& Dir)
{
    struct stat st {};
    return !Dir.empty() && stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenRegularFile(const std::string& FileName, bool& bNotRegular, struct stat* pStat)
{
    bNotRegular = false;
    struct stat st {};
    // Looking first keeps devices and FIFOs from being opened at all, since merely opening some of
    // them has effects.
    if (::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        bNotRegular = true;
        return -1;
    }
    // The path may change after the stat, so the open must not block on a FIFO or take a terminal
    // as the controlling one.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A socket put in the file's place refuses the open (ENXIO): it is no file either.
        const int err = errno;
        bNotRegular = ::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        errno = err;
        return -1;
    }
    // Checks the object actually opened, which a stat of the path cannot guarantee.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        bNotRegular = true;
        return -1;
    }
    // A regular file's reads never wait anyway; its users get the usual mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (pStat) *pStat = st;
    return fd;
}

std::string AddPathDelimiter(const std::string& Path)
{
    if (!Path.empty() && Path.back() == PathDelim) return Path;
    return Path + PathDelim;
}

std::string RemovePathDelimiter(const std::string& Path)
{
    if (!Path.empty() && Path.back() == PathDelim) return Path.substr(0, Path.size() - 1);
    return Path;
}

std::string GetFilePath(const std::string& FileName)
{
    size_t slash = FileName.find_last_of(PathDelim);
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

std::string GetFileName(const std::string& FileName)
{
    size_t slash = FileName.find_last_of(PathDelim);
    return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string GetFileExt(const std::string& FileName)
{
    size_t dot = ExtPos(FileName);
    return dot == std::string::npos ? std::string() : FileName.substr(dot);
}

std::string GetFileExtNoDot(const std::string& FileName)
{
    std::string ext = GetFileExt(FileName);
    return ext.empty() ? ext : ext.substr(1);
}

std::string ReplaceFileExt(const std::string& FileName, const std::string& Ext)
{
    size_t dot = ExtPos(FileName);
    return (dot == std::string::npos ? FileName : FileName.substr(0, dot)) + Ext;
}

bool CreateDirPath(const std::string& Dir)
{
    if (Dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(Dir, ec);
    // The folder's existence decides, not the error code, so a folder that somebody else created
    // in the meantime counts as success.
    return CheckDirExists(Dir);
}

bool SplitFileNameEx(TFileNameEx& F, const std::string& FileName)
{
    F.path = GetFilePath(FileName);
    std::string name = GetFileName(FileName);
    F.ext = GetFileExt(FileName);
    // Cuts the extension by length; GetFileExt took it from the end of the same name, so the
    // subtraction cannot go below zero.
    F.name = name.substr(0, name.size() - F.ext.size());
    F.cnt.clear();
    return true;
}

std::string GetFileNameEx(const TFileNameEx& F) { return AddPathDelimiter(F.path) + F.name + F.cnt + F.ext; }

bool MakeUniqueFileName(TFileNameEx& F)
{
    F.cnt.clear();
    const std::string folder = AddPathDelimiter(F.path);
    std::string suffix;
    // Each round tests the suffix made by the round before: i = 1 tries the bare name, i = 2 tries
    // "_1" and i = 100 tries "_99".
    for (int i = 1; i <= 100; ++i) {
        const std::string file = folder + F.name + suffix + F.ext;
        if (!CheckFileExists(file) && !IsFileNameReserved(file)) {
            F.name += suffix;
            return true;
        }
        suffix = "_" + std::to_string(i);
    }
    return false;
}

namespace {
constexpr const char* cReservedSuffix = ".reserved";
// What a reservation holds, so that one left by a program that ended can be
// told from a file of the same name that is not the suite's.
constexpr std::string_view cReservationMark = "QIR name reservation: the file of this name is still to come\n";
}

TFileNameReservation::TFileNameReservation(TFileNameReservation&& o) noexcept
    : FFile(std::move(o.FFile)), FSide(std::move(o.FSide)), FFd(o.FFd), FSideNote(o.FSideNote)
{
    // The descriptor now belongs to the new object; without the reset, the destructor of the old
    // one would remove the side file and close the descriptor.
    o.FFd = -1;
    o.FSideNote = -1;
}

TFileNameReservation& TFileNameReservation::operator=(TFileNameReservation&& o) noexcept
{
    if (this != &o) {
        // Must come before the members are overwritten, because Release needs the old side name
        // and descriptor to let go of them.
        Release();
        FFile = std::move(o.FFile);
        FSide = std::move(o.FSide);
        FFd = o.FFd;
        FSideNote = o.FSideNote;
        o.FFd = -1;
        o.FSideNote = -1;
    }
    return *this;
}

bool TFileNameReservation::Reserve(const std::string& sFile)
{
    // An object holds one name at most, so the earlier reservation is gone even when the new one
    // fails.
    Release();
    const std::string folder = GetFilePath(sFile);
    if (!folder.empty() && !CheckDirExists(folder)) CreateDirPath(folder);
    std::string why;
    bool busy = false;
    const std::string side = SideFileName(sFile, cReservedSuffix);
    FFd = HoldMarkedSideFile(side, cReservationMark, busy, why);
    // Without a reason of the system's, a file that is none of ours holds the place.
    FWhy = FFd < 0 ? (why.empty() ? rsAfInUse.Text() : why) : std::string();
    if (FFd < 0) return false;
    // The names are set only after the hold succeeded, so they always belong to the descriptor in
    // FFd.
    FFile = sFile;
    FSide = side;
    FSideNote = NoteOwnFile(FSide);
    return true;
}

void TFileNameReservation::Release() noexcept
{
    // A negative descriptor means nothing is held, which makes repeated calls and the destructor
    // after a move harmless.
    if (FFd < 0) return;
    // Removed while held, so a waiting reserver retries on a new file.
    ::unlink(FSide.c_str());
    ForgetOwnFile(FSideNote);
    ::close(FFd);
    FFd = -1;
    FFile.clear();
    FSide.clear();
}

bool IsFileNameReserved(const std::string& sFile)
{
    return LookAtSideFile(SideFileName(sFile, cReservedSuffix), cReservationMark) != TSideFileLook::Free;
}

bool CreateFileNameEx(const TFileNameEx& F)
{
    const std::string folder = AddPathDelimiter(F.path);
    if (!CheckDirExists(folder)) CreateDirPath(folder);
    int fd = open(GetFileNameEx(F).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::string MakeTimeFileName(const std::string& Prefix, uint32_t Number, const std::string& Text, double StartTime)
{
    // StartTime counts days from 2000-01-01: with 1.5 the name ends in "_000102_120000".
    return Prefix + std::to_string(Number) + Text + "_" + FormatDateTime("yymmdd_hhnnss", Date2000 + StartTime);
}

std::string MakeNumberedFileName(const std::string& Base, const std::string& Ext)
{
    std::string name = Base + Ext;
    // Tests existing files only, not reservations, and has no upper limit on the number.
    for (uint64_t i = 1; CheckFileExists(name); ++i) name = Base + "_" + std::to_string(i) + Ext;
    return name;
}
