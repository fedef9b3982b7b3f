#pragma once
// MAT-file level 5 (little endian, uncompressed) at the element level: tags,
// the small element form, array flags, dimensions, names, double and character
// data, and whole variables of three kinds (character row, double array, column
// cell of character rows). Elements whose size is not known in advance are
// opened with PrimeMtlTag and closed with CompleteMtlTag, which seeks back and
// patches the size.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Data types of the elements written here.
enum : uint32_t {
    miINT8 = 1,
    miUINT16 = 4,
    miINT32 = 5,
    miUINT32 = 6,
    miDOUBLE = 9,
    miMATRIX = 14,
};

// Array classes of the variables written here.
enum : uint8_t {
    mxCELL_CLASS = 1,
    mxCHAR_CLASS = 4,
    mxDOUBLE_CLASS = 6,
};

using TMtlIntegerVector = std::vector<int32_t>;

class EMtlHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A seekable output with 64-bit positions; a failed write raises EWriteError.
class TMtlStream {
public:
    virtual ~TMtlStream() = default;
    virtual void Write(const void* Data, std::size_t Bytes) = 0;
    virtual int64_t Position() = 0;
    virtual void Seek(int64_t Pos) = 0;
};

// Over a file descriptor that the caller opened and closes, from its start,
// through a buffer of its own (positioned writes: the descriptor's offset is
// left alone; a seek back into the buffer, as for a size patched, stays in
// it). Flush writes the buffer out; what is still in it when the stream goes
// is lost. After a failed write every later one fails too.
class TMtlFileStream final : public TMtlStream {
public:
    explicit TMtlFileStream(int fd) : FFd(fd), FBuf(cBufferBytes) {}
    // Records go in by the million: the common case stays inline.
    void Write(const void* Data, std::size_t Bytes) override
    {
        if (Bytes > FBuf.size() - FCur) return WriteLarge(Data, Bytes);
        std::memcpy(FBuf.data() + FCur, Data, Bytes);
        FCur += Bytes;
        if (FCur > FEnd) FEnd = FCur;
    }
    int64_t Position() override { return FPos + static_cast<int64_t>(FCur); }
    void Seek(int64_t Pos) override;
    void Flush();

private:
    static constexpr std::size_t cBufferBytes = 1 << 20;
    void WriteLarge(const void* Data, std::size_t Bytes);
    void WriteAt(const void* Data, std::size_t Bytes, int64_t Pos);
    int FFd;
    std::vector<char> FBuf; // the file's bytes from FPos on, FEnd of them
    std::size_t FCur = 0, FEnd = 0;
    int64_t FPos = 0;
    bool FFailed = false;
    std::string FFailReason; // the system's words for the first failed write
};

// In memory (tests, small exports).
class TMtlMemoryStream : public TMtlStream {
public:
    void Write(const void* Data, std::size_t Bytes) override;
    int64_t Position() override { return FPos; }
    void Seek(int64_t Pos) override;
    std::string Bytes;

private:
    int64_t FPos = 0;
};

// One open element: where its tag is and what it holds.
struct TTagState {
    int64_t FilPos = 0;
    uint32_t DatTyp = 0;
    TMtlStream* TrgtStream = nullptr;
};

// Largest size a tag can state.
inline constexpr uint64_t cMtlMaxElementSize = 0xFFFFFFFFu;

// Writes a tag with size 0 and remembers it as the innermost open element.
void PrimeMtlTag(TMtlStream& Stream, uint32_t Type);
// Patches the innermost open element's size (from the end of its tag to the
// current position) and drops it; EMtlHeaderError when none is open or the
// size does not fit a tag.
void CompleteMtlTag();
// Number of open elements; ClearMtlTags forgets them (after a failed write).
std::size_t MtlOpenTags();
void ClearMtlTags();

// The 128-byte file header: Text cut or blank-padded to 124 bytes, version
// 0x0100, "IM".
void WriteMtlHeader(TMtlStream& Stream, const std::string& Text);
// Zero bytes up to the next multiple of 8 after a data part of Bytes bytes.
void WriteMtlPadding(TMtlStream& Stream, uint64_t Bytes);
// A whole element: tag, data, padding. Small form (tag and data in 8 bytes)
// when bSmall is allowed and the data has at most 4 bytes.
void WriteMtlElement(TMtlStream& Stream, uint32_t Type, const void* Data, std::size_t Bytes, bool bSmall);
void WriteMtlArrayFlags(TMtlStream& Stream, uint8_t Class);
void WriteMtlDimensions(TMtlStream& Stream, const TMtlIntegerVector& Dims);
// The name's bytes as they are (ASCII names).
void WriteMtlArrayName(TMtlStream& Stream, const std::string& Name);
void WriteMtlDoubleData(TMtlStream& Stream, const double* Values, std::size_t Count);
// Ansi holds single-byte characters; each becomes one 16-bit unit.
void WriteMtlCharData(TMtlStream& Stream, const std::string& Ansi);

// Variables. Texts are UTF-8 and stored in the Windows-1252 code page.
void WriteMtlCharVar(TMtlStream& Stream, const std::string& Name, const std::string& Text);
// Values in column order, Rows x Cols of them.
void WriteMtlDoubleVar(TMtlStream& Stream, const std::string& Name, int32_t Rows, int32_t Cols, const double* Values);
// A column cell (n x 1) of character rows with empty names.
void WriteMtlCellVar(TMtlStream& Stream, const std::string& Name, const std::vector<std::string>& Texts);
