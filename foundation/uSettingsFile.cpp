/*
 * Reads a whole settings file into memory, up to a fixed size limit. Refused means the file is not
 * a regular one or is too large; Missing covers an absent file and also one that fails to open or
 * read. Text is empty unless the result is Ok.
 */
#include "foundation/uSettingsFile.h"

#include "foundation/uFiles1V1.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Also reports on stderr, so a refusal leaves a trace when the caller passes no Why.
TSettingsFileRead Refuse(const std::string& sFileName, const char* sWhy, std::string* Why)
{
    if (Why) *Why = sWhy;
    std::fprintf(stderr, "Settings file \"%s\" not read: %s\n", sFileName.c_str(), sWhy);
    return TSettingsFileRead::Refused;
}

} // namespace

TSettingsFileRead ReadSettingsFile(const std::string& sFileName, std::string& Text, std::string* Why)
{
    Text.clear();
    if (Why) Why->clear();
    bool bNotRegular = false;
    struct stat st;
    const int fd = OpenRegularFile(sFileName, bNotRegular, &st);
    if (fd < 0) {
        if (bNotRegular) return Refuse(sFileName, cSettingsFileNotAFile, Why);
        // A file that is there but cannot be opened (no access, no descriptor
        // left) says why; a missing one needs no reason.
        if (Why && errno != ENOENT && errno != ENOTDIR) *Why = std::strerror(errno);
        return TSettingsFileRead::Missing;
    }
    if (static_cast<unsigned long long>(st.st_size) > cMaxSettingsFileSize) {
        ::close(fd);
        return Refuse(sFileName, cSettingsFileTooLarge, Why);
    }
    // The file may grow while it is read: never more than the limit.
    Text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == Text.size()) {
            if (Text.size() > cMaxSettingsFileSize) {
                ::close(fd);
                Text.clear();
                return Refuse(sFileName, cSettingsFileTooLarge, Why);
            }
            // A full buffer grows by up to 4096 bytes, at most to one byte above the limit. If
            // that extra byte gets filled, the file is too large.
            Text.resize(std::min(Text.size() + 4096, cMaxSettingsFileSize + 1));
        }
        const ssize_t r = ::read(fd, Text.data() + got, Text.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            if (Why) *Why = std::strerror(errno);
            ::close(fd);
            Text.clear();
            return TSettingsFileRead::Missing;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    // Cuts off the part of the buffer that was not filled.
    Text.resize(got);
    return TSettingsFileRead::Ok;
}
