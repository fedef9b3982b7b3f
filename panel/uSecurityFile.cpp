#include "panel/uSecurityFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/uRS232c1V2.h"
#include "foundation/uAtomicFile.h"

uint16_t SecurityCrc(const uint8_t* Data, std::size_t Len)
{
    return UpdateCRC16(0xFFFF, Data, Len);
}

void TSecurityFile::Write(const void* Buffer, std::size_t Count)
{
    if (Count == 0) return;
    if (FPos + Count > FData.size()) FData.resize(FPos + Count);
    std::memcpy(FData.data() + FPos, Buffer, Count);
    FPos += Count;
}

std::size_t TSecurityFile::Read(void* Buffer, std::size_t Count)
{
    std::size_t n = std::min(Count, FData.size() - FPos);
    if (n) std::memcpy(Buffer, FData.data() + FPos, n);
    FPos += n;
    return n;
}

void TSecurityFile::CopyFrom(const std::vector<uint8_t>& Bytes)
{
    FData = Bytes;
    FPos = 0;
}

void TSecurityFile::Clear()
{
    FData.clear();
    FPos = 0;
}

TResSF TSecurityFile::Save(const std::string& sFilename)
{
    FCrc = SecurityCrc(FData.data(), FData.size());
    std::vector<uint8_t> out(FData);
    out.push_back(static_cast<uint8_t>(FCrc & 0xFF));
    out.push_back(static_cast<uint8_t>(FCrc >> 8));
    if (sFilename.empty() || IsWriteProtected(sFilename)) return cSF_ERR_SAVE;
    try {
        // Users and logbook files are for this account only.
        TAtomicFile file(sFilename, cSecurityFileMode);
        file.Write(out.data(), out.size());
        file.Commit();
    } catch (...) {
        return cSF_ERR_SAVE;
    }
    return cSF_OK;
}

TResSF TSecurityFile::Load(const std::string& sFilename)
{
    Clear();
    std::vector<uint8_t> tmp;
    // Non-blocking open, so that a FIFO under the name does not hang the panel.
    int fd = ::open(sFilename.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cSF_ERR_OPEN;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return cSF_ERR_OPEN;
    }
    try {
        tmp.reserve(static_cast<std::size_t>(st.st_size));
        uint8_t buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                return cSF_ERR_OPEN;
            }
            if (n == 0) break;
            tmp.insert(tmp.end(), buf, buf + n);
        }
    } catch (...) {
        ::close(fd);
        return cSF_ERR_OPEN;
    }
    ::close(fd);
    if (tmp.size() <= 2) return cSF_ERR_SIZE;
    const std::size_t n = tmp.size() - 2;
    FCrc = SecurityCrc(tmp.data(), n);
    const uint16_t stored = static_cast<uint16_t>(tmp[n] | (tmp[n + 1] << 8));
    if (stored != FCrc) return cSF_UNKNOWN;
    tmp.resize(n);
    FData = std::move(tmp);
    FPos = 0;
    return cSF_OK;
}
