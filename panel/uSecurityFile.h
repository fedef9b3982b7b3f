#pragma once
// The control panel's checksummed data file: an in-memory byte stream saved
// with a trailing CRC-16 and taken back on loading only when the CRC matches.
// It holds the users file and the monthly logbook files; it knows nothing of
// what the bytes mean.
//
// File layout (little-endian, no header):
//     offset 0, n bytes   the content, exactly as the caller wrote it
//     offset n, 2 bytes   CRC-16/MODBUS of the n content bytes, low byte first
// ("abc" is stored as 61 62 63 49 57). The CRC notices damage, not a deliberate
// change: anyone can compute it again.
//
// Save goes through TAtomicFile, so a failed or killed save leaves the old file.
// A read-only target (no write permission bit, or no write access for this
// user) is not replaced: as for a file marked read-only on Windows, the save
// fails, even for root. The file is private: it is written with the mode
// cSecurityFileMode (0600), also over a file that had other permissions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TResSF {
    cSF_OK = 0,       // saved, or loaded with a matching CRC
    cSF_UNKNOWN = 1,  // the CRC does not match: not one of ours, or damaged
    cSF_ERR_OPEN = 2, // the file could not be read (missing, no access, not a file)
    cSF_ERR_SIZE = 3, // the file holds no more than the two CRC bytes
    cSF_ERR_SAVE = 4, // the file could not be written
};

// The password hashes and the audit trail are for the account that runs the
// control panel only.
constexpr int cSecurityFileMode = 0600;

class TSecurityFile {
public:
    // ---- the byte stream ----
    std::size_t Size() const { return FData.size(); }
    std::size_t Position() const { return FPos; }
    // Clamped to the size.
    void SetPosition(std::size_t Pos) { FPos = Pos < FData.size() ? Pos : FData.size(); }
    // Writes at the position (growing the stream), moves the position on.
    void Write(const void* Buffer, std::size_t Count);
    // Reads up to Count bytes from the position; returns the number read.
    std::size_t Read(void* Buffer, std::size_t Count);
    // Replaces the whole content; the position goes to 0.
    void CopyFrom(const std::vector<uint8_t>& Bytes);
    void Clear();
    const std::vector<uint8_t>& Bytes() const { return FData; }

    // Writes the whole content and its CRC over sFilename: cSF_OK or cSF_ERR_SAVE.
    TResSF Save(const std::string& sFilename);
    // Reads sFilename; on cSF_OK the stream holds the content at position 0,
    // otherwise it is empty. Never cSF_ERR_SAVE. No exception leaves either call.
    TResSF Load(const std::string& sFilename);
    // The same for the bytes of a file already read (ReadWholeFile):
    // cSF_OK, cSF_UNKNOWN or cSF_ERR_SIZE.
    TResSF Take(std::vector<uint8_t> FileBytes);

    // The CRC of the last Save or Load.
    uint16_t Crc() const { return FCrc; }

private:
    std::vector<uint8_t> FData;
    std::size_t FPos = 0;
    uint16_t FCrc = 0;
};

// CRC-16/MODBUS of a byte range (start $FFFF, reflected polynomial $A001).
uint16_t SecurityCrc(const uint8_t* Data, std::size_t Len);
// The CRC of a range continued over more bytes after it.
uint16_t SecurityCrcMore(uint16_t Crc, const uint8_t* Data, std::size_t Len);
// The CRC of Len bytes whose CRC was Crc, after Count of them at Offset
// changed from Old to New; without reading the others (the CRC is linear in
// the bytes), in a time that grows with the logarithm of Len only.
uint16_t SecurityCrcChanged(uint16_t Crc, std::size_t Len, std::size_t Offset, const uint8_t* Old, const uint8_t* New,
                            std::size_t Count);

// A regular file's bytes from fd (open, not blocking): false when it is not
// one or cannot be read.
bool ReadWholeFile(int Fd, std::vector<uint8_t>& Bytes);
