#include "tools/mat/uMat2.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uWinTools1V4.h"
#include "tools/mat/uMat.h"
#include "foundation/uAtomicFile.h"

#include <memory>

std::vector<double> MatValues;
std::vector<std::string> MatTexts;

namespace {

// Bytes of the matrix element before its data: flags 16, dimensions 16, the
// small name 8 and the data tag 8. The column limit keeps the whole element
// inside the 32-bit size of its tag.
constexpr uint64_t cMatrixOverhead = 48;

struct TMatState {
    std::unique_ptr<TAtomicFile> Out;
    std::unique_ptr<TMtlFileStream> Stream; // over Out's descriptor
    uint32_t MaxRecords = 0xFFFFFFFFu;
    bool Matrix = false;
    uint32_t Columns = 0;
    uint32_t MaxColumns = 0;
    uint64_t RowBytes = 0;
    int64_t DimPos = 0;  // the second dimension of the matrix
    int64_t DataPos = 0; // the tag of its double data
} gMat;

TMtlStream& Stream()
{
    if (!gMat.Stream) throw EWriteError("No MAT file is open");
    return *gMat.Stream;
}

} // namespace

std::string MatHeaderText()
{
    const TDateTime now = Now();
    return Format("MATLAB 5.0 MAT-file, Platform: PCWIN, Created on: %s %s by %s",
                  {FormatDateTime(FormatSettings.LongTimeFormat, now), FormatDateTime(FormatSettings.ShortDateFormat, now),
                   StoredProgramName(ExeName())});
}

void MatSetMaxRecords(uint32_t N) { gMat.MaxRecords = N; }

bool MatOpen(const std::string& FileName)
{
    if (MatIsOpen()) {
        try {
            MatClosePartial();
        } catch (...) {
        }
    }
    gMat.Out = std::make_unique<TAtomicFile>(FileName);
    gMat.Stream = std::make_unique<TMtlFileStream>(gMat.Out->Fd());
    gMat.Matrix = false;
    ClearMtlTags();
    WriteMtlHeader(*gMat.Stream, MatHeaderText());
    return true;
}

bool MatIsOpen() { return gMat.Stream != nullptr; }

namespace {

// Completes the open matrix, closes the file and puts it in place; with
// bReplace also over an existing file. A write that failed at any time
// (a full disk, a size limit) puts nothing in place.
bool CloseMat(bool bReplace)
{
    if (!MatIsOpen()) return true;
    bool ok = true;
    std::string why;
    try {
        if (gMat.Matrix) MatEndMatrix();
    } catch (...) {
        ok = false;
        why = StreamErrorReason(std::current_exception());
    }
    gMat.Matrix = false;
    ClearMtlTags();
    // A write that failed at any time fails the last flush too.
    try {
        gMat.Stream->Flush();
    } catch (...) {
        ok = false;
        if (why.empty()) why = StreamErrorReason(std::current_exception());
    }
    gMat.Stream.reset();
    std::unique_ptr<TAtomicFile> out = std::move(gMat.Out);
    if (!ok) {
        out->Discard();
        throw EWriteError("Cannot write file \"" + out->Target() + "\".", why);
    }
    if (bReplace) {
        out->Commit();
        return true;
    }
    return out->CommitNew();
}

} // namespace

bool MatClose() { return CloseMat(true); }

bool MatClosePartial() { return CloseMat(false); }

void MatDiscard() noexcept
{
    gMat.Matrix = false;
    ClearMtlTags();
    gMat.Stream.reset();
    if (std::unique_ptr<TAtomicFile> out = std::move(gMat.Out)) out->Discard();
}

void MatWriteChar(const std::string& Name, const std::string& Text) { WriteMtlCharVar(Stream(), Name, Text); }

void MatWriteCell(const std::string& Name, const std::vector<std::string>& Strings, int High)
{
    const std::size_t n = High < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(High) + 1, Strings.size());
    WriteMtlCellVar(Stream(), Name, std::vector<std::string>(Strings.begin(), Strings.begin() + n));
}

void MatWriteScalar(const std::string& Name, double Value) { WriteMtlDoubleVar(Stream(), Name, 1, 1, &Value); }

void MatBeginMatrix()
{
    TMtlStream& s = Stream();
    if (MatValues.empty()) throw EMtlHeaderError("The record matrix needs at least one row");
    gMat.RowBytes = 8 * static_cast<uint64_t>(MatValues.size());
    gMat.Columns = 0;
    const uint64_t max = (cMtlMaxElementSize - cMatrixOverhead) / gMat.RowBytes;
    gMat.MaxColumns = static_cast<uint32_t>(std::min<uint64_t>(max, gMat.MaxRecords));
    PrimeMtlTag(s, miMATRIX);
    WriteMtlArrayFlags(s, mxDOUBLE_CLASS);
    gMat.DimPos = s.Position() + 12;
    WriteMtlDimensions(s, {static_cast<int32_t>(MatValues.size()), 0});
    WriteMtlArrayName(s, "QIR");
    gMat.DataPos = s.Position();
    const uint32_t tag[2] = {miDOUBLE, 0};
    s.Write(tag, 8);
    gMat.Matrix = true;
}

bool MatWriteRecord()
{
    if (!gMat.Matrix || gMat.Columns >= gMat.MaxColumns) return false;
    gMat.Stream->Write(MatValues.data(), gMat.RowBytes);
    ++gMat.Columns;
    return gMat.Columns < gMat.MaxColumns;
}

void MatEndMatrix()
{
    if (!gMat.Matrix) return;
    gMat.Matrix = false;
    TMtlStream& s = Stream();
    const int64_t p = s.Position();
    const int32_t cols = static_cast<int32_t>(gMat.Columns);
    const uint32_t bytes = static_cast<uint32_t>(gMat.Columns * gMat.RowBytes);
    s.Seek(gMat.DimPos);
    s.Write(&cols, 4);
    s.Seek(gMat.DataPos + 4);
    s.Write(&bytes, 4);
    s.Seek(p);
    CompleteMtlTag();
}

bool MatMatrixOpen() { return gMat.Matrix; }
uint32_t MatMaxColumns() { return gMat.MaxColumns; }
uint32_t MatColumns() { return gMat.Columns; }
