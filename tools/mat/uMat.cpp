/*
 * Writes MAT level-5 elements and variables to a stream that is either a buffered file or a
 * growing byte string. A variable opens a matrix tag with size 0, writes its flags, dimensions,
 * name and data, and then seeks back to fill in the real size. Open tags sit on one global stack,
 * so elements can nest but must be completed innermost first, while their streams still exist.
 * Numbers go out in host byte order, which has to be little-endian to match the header's mark.
 */
#include "tools/mat/uMat.h"

#include "foundation/uCodePage.h"
#include "foundation/uStreamErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The open elements, innermost last. One export at a time per program.
std::vector<TTagState> gTags;

void WriteU32(TMtlStream& s, uint32_t v) { s.Write(&v, 4); }

void WriteTag(TMtlStream& s, uint32_t Type, uint32_t Bytes)
{
    WriteU32(s, Type);
    WriteU32(s, Bytes);
}

// ASCII is the same in both encodings, so only a text with a byte from 0x80 up is converted.
std::string Ansi(const std::string& Text)
{
    for (unsigned char c : Text)
        if (c >= 0x80) return Utf8ToCp1252(Text);
    return Text;
}

} // namespace

// ---- streams ----

void TMtlFileStream::WriteAt(const void* Data, std::size_t Bytes, int64_t Pos)
{
    // A hole in the file stays a failure, for the reason the first write gave.
    if (FFailed) throw EWriteError("Cannot write the MAT file.", FFailReason);
    const char* p = static_cast<const char*>(Data);
    // pwrite may take only part of the data, so the loop goes on with the rest. An interrupted
    // call is repeated, and a result of 0 is reported as a full disk instead of looping forever.
    while (Bytes > 0) {
        const ssize_t w = ::pwrite(FFd, p, Bytes, static_cast<off_t>(Pos));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            FFailed = true;
            FFailReason = std::strerror(w < 0 ? errno : ENOSPC);
            throw EWriteError("Cannot write the MAT file.", FFailReason);
        }
        p += w;
        Bytes -= static_cast<std::size_t>(w);
        Pos += w;
    }
}

void TMtlFileStream::Flush()
{
    // After a seek back FCur lies before FEnd. All FEnd bytes are written, but FPos moves by FCur
    // only, which keeps the logical position: with FPos 0, FEnd 10 and FCur 5 it stays 5.
    WriteAt(FBuf.data(), FEnd, FPos);
    FPos += static_cast<int64_t>(FCur);
    FCur = FEnd = 0;
}

void TMtlFileStream::WriteLarge(const void* Data, std::size_t Bytes)
{
    Flush();
    // The buffer is empty after the flush; data that would fill it or more goes straight to the
    // file.
    if (Bytes < FBuf.size()) {
        std::memcpy(FBuf.data(), Data, Bytes);
        FCur = FEnd = Bytes;
        return;
    }
    WriteAt(Data, Bytes, FPos);
    FPos += static_cast<int64_t>(Bytes);
}

void TMtlFileStream::Seek(int64_t Pos)
{
    if (Pos < 0) throw EWriteError();
    // The upper bound is included, so returning to the end of the buffered bytes needs no flush.
    if (Pos >= FPos && Pos <= FPos + static_cast<int64_t>(FEnd)) {
        FCur = static_cast<std::size_t>(Pos - FPos);
        return;
    }
    // The buffered bytes belong to the old position and must be written before FPos changes.
    Flush();
    FPos = Pos;
}

void TMtlMemoryStream::Write(const void* Data, std::size_t n)
{
    const std::size_t end = static_cast<std::size_t>(FPos) + n;
    // Writing beyond the end fills the gap with zeros; writing inside overwrites and keeps the
    // length.
    if (Bytes.size() < end) Bytes.resize(end);
    if (n) std::memcpy(Bytes.data() + FPos, Data, n);
    FPos = static_cast<int64_t>(end);
}

void TMtlMemoryStream::Seek(int64_t Pos)
{
    if (Pos < 0) throw EWriteError();
    FPos = Pos;
}

// ---- open elements ----

void PrimeMtlTag(TMtlStream& Stream, uint32_t Type)
{
    TTagState t;
    t.FilPos = Stream.Position();
    t.DatTyp = Type;
    t.TrgtStream = &Stream;
    WriteTag(Stream, Type, 0);
    // Pushed after the tag is written, so a failing write leaves no entry behind.
    gTags.push_back(t);
}

void CompleteMtlTag()
{
    if (gTags.empty()) throw EMtlHeaderError("PrimeMtlTag must be called before CompleteMtlTag");
    const TTagState t = gTags.back();
    TMtlStream& s = *t.TrgtStream;
    const int64_t p = s.Position();
    // The 8 bytes of the tag itself do not count: a tag at 128 with the position at 184 gives 48.
    const uint64_t size = static_cast<uint64_t>(p - t.FilPos - 8);
    if (size > cMtlMaxElementSize) throw EMtlHeaderError("MAT element too large");
    s.Seek(t.FilPos);
    WriteTag(s, t.DatTyp, static_cast<uint32_t>(size));
    // Returns to the end of the data; otherwise the next element would overwrite this one's
    // contents.
    s.Seek(p);
    // Popped last, so an exception above leaves the entry until ClearMtlTags drops it.
    gTags.pop_back();
}

std::size_t MtlOpenTags() { return gTags.size(); }

void ClearMtlTags() { gTags.clear(); }

// ---- elements ----

void WriteMtlHeader(TMtlStream& Stream, const std::string& Text)
{
    std::string h = Text.substr(0, 124);
    h.resize(124, ' ');
    Stream.Write(h.data(), h.size());
    const uint16_t version = 0x0100;
    Stream.Write(&version, 2);
    Stream.Write("IM", 2);
}

void WriteMtlPadding(TMtlStream& Stream, uint64_t Bytes)
{
    static const char zeros[8] = {};
    if (Bytes % 8 != 0) Stream.Write(zeros, 8 - Bytes % 8);
}

void WriteMtlElement(TMtlStream& Stream, uint32_t Type, const void* Data, std::size_t Bytes, bool bSmall)
{
    // Up to 4 bytes share the 8-byte block with their tag, the count in the upper half: 3 bytes of
    // type 1 give 0x00030001. No further padding is needed.
    if (bSmall && Bytes <= 4) {
        char d[4] = {};
        if (Bytes) std::memcpy(d, Data, Bytes);
        WriteU32(Stream, static_cast<uint32_t>(Bytes) << 16 | Type);
        Stream.Write(d, 4);
        return;
    }
    if (Bytes > cMtlMaxElementSize) throw EMtlHeaderError("MAT element too large");
    // The size in the tag leaves out the padding that follows the data.
    WriteTag(Stream, Type, static_cast<uint32_t>(Bytes));
    Stream.Write(Data, Bytes);
    WriteMtlPadding(Stream, Bytes);
}

void WriteMtlArrayFlags(TMtlStream& Stream, uint8_t Class)
{
    uint8_t flags[8] = {Class};
    WriteMtlElement(Stream, miUINT32, flags, 8, false);
}

void WriteMtlDimensions(TMtlStream& Stream, const TMtlIntegerVector& Dims)
{
    WriteMtlElement(Stream, miINT32, Dims.data(), Dims.size() * 4, false);
}

void WriteMtlArrayName(TMtlStream& Stream, const std::string& Name)
{
    WriteMtlElement(Stream, miINT8, Name.data(), Name.size(), true);
}

void WriteMtlDoubleData(TMtlStream& Stream, const double* Values, std::size_t Count)
{
    WriteMtlElement(Stream, miDOUBLE, Values, Count * 8, false);
}

void WriteMtlCharData(TMtlStream& Stream, const std::string& Ansi)
{
    std::vector<uint16_t> units(Ansi.begin(), Ansi.end());
    // Where char is signed, the constructor above turns 0xB0 into 0xFFB0; this loop stores 0x00B0
    // instead.
    for (std::size_t i = 0; i < Ansi.size(); ++i) units[i] = static_cast<unsigned char>(Ansi[i]);
    WriteMtlElement(Stream, miUINT16, units.data(), units.size() * 2, true);
}

// ---- variables ----

namespace {

// Expects text already converted by Ansi, because the column count is its byte count.
void CharMatrix(TMtlStream& Stream, const std::string& Name, const std::string& AnsiText)
{
    PrimeMtlTag(Stream, miMATRIX);
    WriteMtlArrayFlags(Stream, mxCHAR_CLASS);
    WriteMtlDimensions(Stream, {1, static_cast<int32_t>(AnsiText.size())});
    WriteMtlArrayName(Stream, Name);
    WriteMtlCharData(Stream, AnsiText);
    CompleteMtlTag();
}

} // namespace

void WriteMtlCharVar(TMtlStream& Stream, const std::string& Name, const std::string& Text)
{
    CharMatrix(Stream, Name, Ansi(Text));
}

void WriteMtlDoubleVar(TMtlStream& Stream, const std::string& Name, int32_t Rows, int32_t Cols, const double* Values)
{
    PrimeMtlTag(Stream, miMATRIX);
    WriteMtlArrayFlags(Stream, mxDOUBLE_CLASS);
    WriteMtlDimensions(Stream, {Rows, Cols});
    WriteMtlArrayName(Stream, Name);
    // Both factors are widened before multiplying, so the count cannot overflow 32 bits. Values
    // must hold that many numbers, column by column.
    WriteMtlDoubleData(Stream, Values, static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Cols));
    CompleteMtlTag();
}

void WriteMtlCellVar(TMtlStream& Stream, const std::string& Name, const std::vector<std::string>& Texts)
{
    PrimeMtlTag(Stream, miMATRIX);
    WriteMtlArrayFlags(Stream, mxCELL_CLASS);
    WriteMtlDimensions(Stream, {static_cast<int32_t>(Texts.size()), 1});
    WriteMtlArrayName(Stream, Name);
    // Each text becomes an unnamed matrix whose tag is opened and completed on top of the cell's
    // own.
    for (const std::string& t : Texts) CharMatrix(Stream, "", Ansi(t));
    CompleteMtlTag();
}
