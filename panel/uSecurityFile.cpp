/*
 * Keeps a byte stream in memory and moves it to and from disk with a two-byte CRC trailer. Save
 * appends the CRC to a copy of the stream and hands that to TAtomicFile; Load reads the file
 * through ReadWholeFile and passes the bytes to Take, which checks the trailer and strips it. The
 * free CRC functions build on UpdateCRC16 and also let a caller derive a new CRC for an edited or
 * extended range without rereading it.
 */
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

uint16_t SecurityCrcMore(uint16_t Crc, const uint8_t* Data, std::size_t Len)
{
    return UpdateCRC16(Crc, Data, Len);
}

namespace {

// A linear map of the 16-bit CRC register: column i is the image of bit i.
struct TCrcMap {
    uint16_t Col[16];
    uint16_t operator()(uint16_t v) const
    {
        uint16_t r = 0;
        for (int i = 0; i < 16; ++i)
            if (v & (1u << i)) r ^= Col[i];
        return r;
    }
    TCrcMap Then(const TCrcMap& After) const
    {
        TCrcMap m{};
        for (int i = 0; i < 16; ++i) m.Col[i] = After(Col[i]);
        return m;
    }
};

// What n zero bytes do to the register.
uint16_t AfterZeros(uint16_t Reg, std::size_t n)
{
    TCrcMap step{};
    const uint8_t zero = 0;
    // A zero byte acts linearly on the register, so its effect on the 16 single-bit values
    // describes it for every value.
    for (int i = 0; i < 16; ++i) step.Col[i] = UpdateCRC16(static_cast<uint16_t>(1u << i), &zero, 1);
    while (n > 0) {
        if (n & 1) Reg = step(Reg);
        // Squaring doubles the zeros the map stands for: 1, 2, 4 and so on. For n = 5 (binary 101)
        // the 1-byte and 4-byte maps are applied.
        step = step.Then(step);
        n >>= 1;
    }
    return Reg;
}

} // namespace

uint16_t SecurityCrcChanged(uint16_t Crc, std::size_t Len, std::size_t Offset, const uint8_t* Old, const uint8_t* New,
                            std::size_t Count)
{
    // Two contents of one length differ in their CRC by the CRC, from a zero
    // register, of their difference: zeros before the change leave it zero.
    std::vector<uint8_t> diff(Count);
    for (std::size_t i = 0; i < Count; ++i) diff[i] = Old[i] ^ New[i];
    const uint16_t d = UpdateCRC16(0, diff.data(), Count);
    // The bytes after the change count as zeros in the difference: Len 100, Offset 10, Count 4
    // leaves 86. Offset + Count must not exceed Len, or the unsigned subtraction wraps.
    return static_cast<uint16_t>(Crc ^ AfterZeros(d, Len - Offset - Count));
}

bool ReadWholeFile(int Fd, std::vector<uint8_t>& Bytes)
{
    Bytes.clear();
    struct stat st {};
    if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    try {
        Bytes.reserve(static_cast<std::size_t>(st.st_size));
        uint8_t buf[65536];
        for (;;) {
            const ssize_t n = ::read(Fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            Bytes.insert(Bytes.end(), buf, buf + n);
        }
    } catch (...) {
        return false;
    }
}

void TSecurityFile::Write(const void* Buffer, std::size_t Count)
{
    if (Count == 0) return;
    // Overwrites in place and grows only past the end: size 10, position 8, Count 5 gives size 13.
    if (FPos + Count > FData.size()) FData.resize(FPos + Count);
    std::memcpy(FData.data() + FPos, Buffer, Count);
    FPos += Count;
}

std::size_t TSecurityFile::Read(void* Buffer, std::size_t Count)
{
    // FPos never passes the size, so the subtraction cannot wrap; at the end n is 0.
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
    // Non-blocking open, so that a FIFO under the name does not hang the panel.
    const int fd = ::open(sFilename.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cSF_ERR_OPEN;
    std::vector<uint8_t> bytes;
    const bool ok = ReadWholeFile(fd, bytes);
    ::close(fd);
    return ok ? Take(std::move(bytes)) : cSF_ERR_OPEN;
}

TResSF TSecurityFile::Take(std::vector<uint8_t> tmp)
{
    Clear();
    // An empty stream saves as two bytes, so loading it back gives cSF_ERR_SIZE.
    if (tmp.size() <= 2) return cSF_ERR_SIZE;
    const std::size_t n = tmp.size() - 2;
    FCrc = SecurityCrc(tmp.data(), n);
    const uint16_t stored = static_cast<uint16_t>(tmp[n] | (tmp[n + 1] << 8));
    // On a mismatch the stream stays empty, while FCrc keeps the computed value, not the stored
    // one.
    if (stored != FCrc) return cSF_UNKNOWN;
    tmp.resize(n);
    FData = std::move(tmp);
    FPos = 0;
    return cSF_OK;
}
