/*
 * Creates a uniquely named file in the target's folder, then either renames it over the target or
 * unlinks it. FFd drops to -1 once the descriptor is closed or handed over, and FDone is set once
 * the temporary name has been dealt with. Commit and Drop both end with FDone set, so the
 * destructor then leaves the names alone.
 */
#include "tools/mat/uTempOutput.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uStreamErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TTempOutput::TTempOutput(const std::string& sTarget) : FTarget(sTarget)
{
    struct stat st {};
    if (::stat(sTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EFCreateError("Cannot create file \"" + sTarget + "\". Not a regular file");
    std::string templ = GetFilePath(sTarget) + "." + GetFileName(sTarget) + ".XXXXXX";
    // mkostemp overwrites the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    FFd = ::mkostemp(name.data(), O_CLOEXEC);
    if (FFd < 0) throw EFCreateError("Cannot create file \"" + sTarget + "\". " + std::strerror(errno));
    FTemp = name.data();
    // mkostemp makes the file private; an output gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(FFd, 0666 & ~mask);
}

TTempOutput::~TTempOutput()
{
    if (FFd >= 0) ::close(FFd);
    if (!FDone) ::unlink(FTemp.c_str());
}

int TTempOutput::ReleaseFd()
{
    // From here on the caller closes the descriptor; the temporary name still belongs to this
    // object.
    const int fd = FFd;
    FFd = -1;
    return fd;
}

void TTempOutput::Commit()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (FDone) return;
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
        // Saved before Drop, whose unlink may overwrite errno.
        const int err = errno;
        Drop();
        throw EWriteError("Cannot rename \"" + FTemp + "\" to \"" + FTarget + "\". " + std::strerror(err));
    }
    FDone = true;
}

void TTempOutput::Drop()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FDone) ::unlink(FTemp.c_str());
    FDone = true;
}
