/*
 * Collects samples per logger and channel, stores them compactly, and replays them in time order
 * of adding for the save step. A sample goes from the list's AddData to the matching buffer, is
 * encoded into FChunk, and full chunks move to a memory or file stream as length-prefixed blocks.
 * BeginSave flushes what is left, goes back to the start and decodes one sample ahead, which
 * GetSaveValue then hands out. Adding and replaying share FChunk, so a buffer can do only one of
 * them at a time. In file mode PrepareTempDir must have succeeded before the first sample arrives.
 */
#include "device/uBufferData.h"

#include "foundation/uOwnFiles.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

class TMemoryBufferStream : public TBufferStream {
public:
    bool IsFile() const override { return false; }
    void Write(const uint8_t* p, size_t n) override { FData.insert(FData.end(), p, p + n); }
    size_t Read(uint8_t* p, size_t n) override
    {
        // At the end this becomes 0, so a short or zero result tells the caller that the data ran
        // out.
        n = std::min(n, FData.size() - FPos);
        std::memcpy(p, FData.data() + FPos, n);
        FPos += n;
        return n;
    }
    int64_t Remaining() override { return static_cast<int64_t>(FData.size() - FPos); }
    void Rewind() override { FPos = 0; }

private:
    std::vector<uint8_t> FData;
    size_t FPos = 0;
};

// One FILE serves both directions. FReading tells which way it was last positioned, because C
// stdio needs a seek or flush between writing and reading; FSize and FReadPos are kept here so
// Remaining needs no file access.
class TFileBufferStream : public TBufferStream {
public:
    // Creates the file (replacing an old one) or opens an existing one for
    // reading and appending.
    TFileBufferStream(const std::string& FileName, bool Create)
    {
        FFile = std::fopen(FileName.c_str(), Create ? "w+b" : "r+b");
        if (!FFile)
            throw std::runtime_error(std::string(Create ? "Cannot create file \"" : "Cannot open file \"") +
                                     FileName + "\". " + std::strerror(errno));
        if (!Create) {
            std::fseek(FFile, 0, SEEK_END);
            FSize = std::ftell(FFile);
            std::fseek(FFile, 0, SEEK_SET);
            // The file stands at position 0, which equals FReadPos, so a first Read needs no seek,
            // while a first Write sees the flag and seeks to the end.
            FReading = true; // the first write goes to the end
        }
    }
    ~TFileBufferStream() override { std::fclose(FFile); }
    bool IsFile() const override { return true; }
    void Write(const uint8_t* p, size_t n) override
    {
        if (FReading) {
            std::fseek(FFile, 0, SEEK_END);
            FReading = false;
        }
        // A short count means that not all bytes were taken, for instance on a full disk; FSize is
        // left unchanged then.
        if (std::fwrite(p, 1, n, FFile) != n) throw std::runtime_error("Write error on a temporary sample file");
        FSize += static_cast<int64_t>(n);
    }
    size_t Read(uint8_t* p, size_t n) override
    {
        if (!FReading) {
            std::fflush(FFile);
            std::fseek(FFile, FReadPos, SEEK_SET);
            FReading = true;
        }
        size_t got = std::fread(p, 1, n, FFile);
        FReadPos += static_cast<int64_t>(got);
        return got;
    }
    int64_t Remaining() override { return FSize - FReadPos; }
    void Rewind() override
    {
        // Only the flags change here: clearing FReading makes the next Read flush pending writes
        // and seek to FReadPos.
        FReadPos = 0;
        FReading = false;
    }

private:
    std::FILE* FFile = nullptr;
    int64_t FSize = 0;
    int64_t FReadPos = 0;
    bool FReading = false;
};

// Writes the low byte first whatever the machine's byte order: 300 as a 16-bit value gives 2C 01.
// The unsigned copy keeps the shifts well defined for negative values.
template <typename T> void PutLE(uint8_t* p, T v)
{
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <typename T> T GetLE(const uint8_t* p)
{
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
    return static_cast<T>(u);
}

} // namespace

// ---- TBufferData ----

TBufferData::TBufferData(TQir* LinkQir, uint32_t Channel) : FLinkQir(LinkQir), FChannel(Channel)
{
}

TBufferData::~TBufferData()
{
    // The stream is closed first, so the file is no longer open in this process when it is
    // removed.
    CloseFileStream();
    DeleteFileStream();
}

void TBufferData::UseMemoryStream()
{
    FExtStream = std::make_unique<TMemoryBufferStream>();
    // An empty name is what marks a memory buffer for BeginSave, MoveChunk and DeleteFileStream.
    FExtFileName.clear();
}

void TBufferData::UseFileStream(const std::string& FileName)
{
    FExtStream = std::make_unique<TFileBufferStream>(FileName, true);
    // The name is stored only once the file is open. If opening throws, a new buffer keeps an
    // empty name and its destructor removes nothing.
    FExtFileName = FileName;
}

// Does no bounds check; AddData makes room for a whole sample beforehand.
void TBufferData::PutBytes(const void* p, size_t n)
{
    std::memcpy(FChunk.data() + FChunkPos, p, n);
    FChunkPos += n;
}

void TBufferData::MoveChunk()
{
    if (FChunkPos == 0) return;
    if (!FExtStream) {
        // Samples added after EndRead: the file is opened again for appending.
        if (FExtFileName.empty()) UseMemoryStream();
        else FExtStream = std::make_unique<TFileBufferStream>(FExtFileName, false);
    }
    uint8_t len[2];
    // FChunkPos is at most 8192, so it fits the 16-bit length word.
    PutLE<uint16_t>(len, static_cast<uint16_t>(FChunkPos));
    FExtStream->Write(len, 2);
    FExtStream->Write(FChunk.data(), FChunkPos);
    FChunkPos = 0;
}

// Encodes one sample relative to FReadTime, the time of the sample before it, which carries over
// from chunk to chunk and past EndRead. With times 100 and 110 the second sample stores the word
// 20; a step back to 90 would store the long form 181.
void TBufferData::AddData(int64_t time, int16_t value)
{
    if (!FFilling) {
        FChunk.assign(ChunkCapacity, 0);
        FChunkPos = 0;
        FFilling = true;
    }
    // The longest sample takes 8 + 2 = 10 bytes. Moving the chunk out before there is less room
    // keeps each sample whole within one chunk, which NextSample relies on.
    if (ChunkCapacity - FChunkPos < 10) MoveChunk();
    // This is the time of the first sample added, and ReadTime is that of the last; GetTMinTMax
    // builds its range from these two.
    if (FCnt == 0) FTMin = time;
    uint8_t b[8];
    // The subtraction is done unsigned because two far apart signed times could overflow. The
    // limit 32767 doubles to 65534, the largest even 16-bit word, so bit 0 stays clear as the mark
    // of the short form.
    if (time >= FReadTime && static_cast<uint64_t>(time) - static_cast<uint64_t>(FReadTime) <= 32767) {
        PutLE<uint16_t>(b, static_cast<uint16_t>((time - FReadTime) * 2));
        PutBytes(b, 2);
    } else {
        // The low byte is stored first, so the set bit 0 is already visible in the first word the
        // decoder reads. Doubling drops the top bit, so a time must fit in 63 bits.
        PutLE<uint64_t>(b, static_cast<uint64_t>(time) * 2 + 1);
        PutBytes(b, 8);
    }
    PutLE<int16_t>(b, value);
    PutBytes(b, 2);
    ++FCnt;
    FReadTime = time;
}

// Counts, times and the stream position survive, so samples may still be added later: AddData
// allocates a new chunk and MoveChunk reopens the file if there is one.
void TBufferData::EndRead()
{
    if (FFilling) MoveChunk();
    FChunk.clear();
    FChunk.shrink_to_fit();
    FChunkPos = 0;
    FFilling = false;
    CloseFileStream();
}

void TBufferData::BeginSave()
{
    // Must come before NextSample, which returns at once while the flag is set.
    FSaveComplete = false;
    // Samples of a read that was not ended reach the external stream first.
    if (FFilling) MoveChunk();
    FFilling = false;
    if (!FExtFileName.empty()) {
        // Closing the old stream first writes out its buffered bytes; otherwise the newly opened
        // one could measure too small a size and miss the last chunks.
        FExtStream.reset();
        FExtStream = std::make_unique<TFileBufferStream>(FExtFileName, false);
    } else if (FExtStream) {
        FExtStream->Rewind();
    }
    // An empty chunk makes NextSample load the first block. FSaveTime starts at 0, as FReadTime
    // did when the buffer was new, so the first difference decodes properly.
    FChunk.clear();
    FSavePos = 0;
    FSaveTime = 0;
    NextSample();
}

// Replaces FChunk with the next block. A missing stream, a zero length, or a length beyond the
// remaining bytes gives false, which NextSample treats as the end of the replay.
bool TBufferData::LoadChunk()
{
    if (!FExtStream || FExtStream->Remaining() < 4) return false;
    uint8_t len[2];
    if (FExtStream->Read(len, 2) != 2) return false;
    const uint16_t n = GetLE<uint16_t>(len);
    if (n == 0 || FExtStream->Remaining() < n) return false;
    FChunk.resize(n);
    if (FExtStream->Read(FChunk.data(), n) != n) return false;
    FSavePos = 0;
    return true;
}

// Takes all n bytes or none, so a failed call leaves FSavePos where it was.
bool TBufferData::TakeBytes(void* p, size_t n)
{
    if (static_cast<int64_t>(FChunk.size()) - FSavePos < static_cast<int64_t>(n)) return false;
    std::memcpy(p, FChunk.data() + FSavePos, n);
    FSavePos += static_cast<int64_t>(n);
    return true;
}

// Decodes the sample after the current one into FSaveTime and FSaveValue, or sets FSaveComplete
// when there is none.
void TBufferData::NextSample()
{
    if (FSaveComplete) return;
    // The shortest sample is 4 bytes, so with fewer left the chunk is used up.
    if (static_cast<int64_t>(FChunk.size()) - FSavePos < 4 && !LoadChunk()) {
        FSaveComplete = true;
        return;
    }
    uint8_t b[8];
    bool ok = TakeBytes(b, 2);
    const uint16_t w = GetLE<uint16_t>(b);
    if (ok && (w & 1)) {
        // The word just read is the low part of the 64-bit time, so the position goes back to read
        // all 8 bytes together.
        FSavePos -= 2;
        ok = TakeBytes(b, 8);
        // Arithmetic shift: the exact inverse of time * 2 + 1.
        if (ok) FSaveTime = GetLE<int64_t>(b) >> 1;
    } else if (ok) {
        // The difference is added to the previous sample's time: after 100, the word 20 gives 110.
        FSaveTime += w >> 1;
    }
    if (ok) ok = TakeBytes(b, 2);
    if (!ok) {
        // A damaged chunk ends the replay of this buffer.
        FSaveComplete = true;
        return;
    }
    FSaveValue = GetLE<int16_t>(b);
}

// Samples with equal times come out one per call, in the order they were added, so a caller
// repeats the call to get them all.
bool TBufferData::GetSaveValue(int64_t time, int16_t& value)
{
    if (FSaveComplete || time != FSaveTime) return false;
    value = FSaveValue;
    NextSample();
    return true;
}

void TBufferData::CloseFileStream()
{
    // A memory stream stays, since it holds the only copy of its samples; a file can be opened
    // again by name.
    if (FExtStream && FExtStream->IsFile()) FExtStream.reset();
}

void TBufferData::DeleteFileStream()
{
    if (FExtFileName.empty()) return;
    std::error_code ec;
    fs::remove(FExtFileName, ec);
}

// ---- TBufferDataList ----

void TBufferDataList::AddData(uint32_t channel, int64_t time, int16_t value)
{
    TBufferData* buf = nullptr;
    // Successive samples often share a channel, so the last buffer is tried before the linear
    // search.
    if (FLast && FLast->LinkQir() == ActiveQir && FLast->Channel() == channel) buf = FLast;
    for (size_t i = 0; !buf && i < FItems.size(); ++i)
        if (FItems[i]->LinkQir() == ActiveQir && FItems[i]->Channel() == channel) buf = FItems[i];
    if (!buf) {
        // The unique_ptr frees the new buffer if opening its file throws; the list takes ownership
        // only after that.
        auto created = std::make_unique<TBufferData>(ActiveQir, channel);
        if (UseFileStream) {
            if (GetTempDir().empty())
                throw std::runtime_error("Cannot create file \"" + TempFileName(Count()) + "\". No temporary folder");
            created->UseFileStream(TempFileName(Count()));
        } else {
            created->UseMemoryStream();
        }
        buf = created.release();
        FItems.push_back(buf);
    }
    FLast = buf;
    buf->AddData(time, value);
}

void TBufferDataList::EndRead()
{
    for (auto* b : FItems) b->EndRead();
}

void TBufferDataList::BeginSave()
{
    for (auto* b : FItems) b->BeginSave();
    SortNow();
}

void TBufferDataList::SortNow()
{
    // Buffers without a logger sort as serial number 0, and the stable sort keeps the order of
    // equal ones. Each buffer remembers its own file name, so a new position in the list does no
    // harm.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TBufferData* a, const TBufferData* b) {
        const uint32_t sa = a->LinkQir() ? a->LinkQir()->SN : 0;
        const uint32_t sb = b->LinkQir() ? b->LinkQir()->SN : 0;
        if (sa != sb) return sa < sb;
        return a->Channel() < b->Channel();
    });
}

void TBufferDataList::EndSave()
{
    for (auto* b : FItems) b->EndSave();
}

int64_t TBufferDataList::GetAllCnts() const
{
    int64_t sum = 0;
    for (auto* b : FItems) sum += b->Cnt();
    // A result of 1 for an empty read-out lets a caller divide by it.
    return sum == 0 ? 1 : sum;
}

// Buffers without samples are skipped, as their zero times would distort the range. With no
// samples at all it returns false and leaves min and max untouched.
bool TBufferDataList::GetTMinTMax(int64_t& min, int64_t& max) const
{
    bool any = false;
    int64_t lo = 0, hi = 0;
    for (auto* b : FItems) {
        if (b->Cnt() == 0) continue;
        if (!any || b->TMin() < lo) lo = b->TMin();
        if (!any || b->ReadTime() > hi) hi = b->ReadTime();
        any = true;
    }
    if (any) {
        min = lo;
        max = hi;
    }
    return any;
}

// When the read list frees its buffers, the save list's pointers to them become invalid, so that
// list must not use them afterwards.
void TBufferDataList::ClearAll()
{
    if (FOwnsObjects)
        for (auto* b : FItems) delete b;
    FItems.clear();
    FLast = nullptr;
}

void TBufferDataList::RemoveQir(const TQir* Qir)
{
    // A partition keeps the dropped pointers intact behind the kept ones, so they can still be
    // deleted; std::remove_if would leave unspecified values there.
    auto keep = std::stable_partition(FItems.begin(), FItems.end(),
                                      [Qir](const TBufferData* b) { return b->LinkQir() != Qir; });
    if (FOwnsObjects)
        for (auto it = keep; it != FItems.end(); ++it) delete *it;
    FItems.erase(keep, FItems.end());
    // The last buffer may be among those just freed, so the shortcut is dropped and the next
    // sample searches again.
    FLast = nullptr;
}

void TBufferDataList::CopyFrom(const TBufferDataList& from)
{
    ActiveQir = from.ActiveQir;
    UseFileStream = from.UseFileStream;
    FileNameEx = from.FileNameEx;
    MultipleQir = from.MultipleQir;
}

void TBufferDataList::Add(TBufferData* Buffer)
{
    FItems.push_back(Buffer);
}

TBufferData* TBufferDataList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)];
}

namespace {
// Declared ahead because ReadBufferList needs TempState before its definition below.
struct TTempDirState;
TTempDirState& TempState();
} // namespace

TBufferDataList& ReadBufferList()
{
    // The folder's state is made first, so it goes last at program end, after
    // the buffers have deleted their files: then the folder can go too.
    TempState();
    static TBufferDataList list(true);
    return list;
}

TBufferDataList& SaveBufferList()
{
    // This list owns nothing, so its destruction touches no buffer and may happen before or after
    // that of the read list.
    static TBufferDataList list(false);
    return list;
}

// ---- temporary folder ----

namespace {

struct TTempDirState {
    std::string Base;   // replaces the documents folder when set
    std::string Dir;    // with a trailing delimiter; empty when not prepared
    int Note = -1;      // uOwnFiles: a stop removes the folder
    ~TTempDirState();
};

TTempDirState& TempState()
{
    static TTempDirState state;
    return state;
}

// Errors land in ec and are ignored, so this can run in a destructor. The folders above the
// process folder stay.
void RemoveProcessDir(const std::string& Dir)
{
    std::error_code ec;
    fs::remove(fs::path(Dir) / "F0.qit", ec);
    fs::remove(fs::path(Dir), ec); // only when empty
}

TTempDirState::~TTempDirState()
{
    if (!Dir.empty()) RemoveProcessDir(Dir);
    ForgetOwnFile(Note);
}

} // namespace

std::string GetDocumentsDir() { return UserDocumentsDir(); }

void SetTempDirBase(const std::string& Base)
{
    TempState().Base = Base;
}

const std::string& GetTempDir()
{
    return TempState().Dir;
}

std::string TempFileName(int Index)
{
    return GetTempDir() + "F" + std::to_string(Index) + ".qit";
}

bool PrepareTempDir()
{
    auto& st = TempState();
    const std::string base = st.Base.empty() ? GetDocumentsDir() : st.Base;
    const fs::path dir = fs::path(base) / "QIR" / "temp" / fs::path(ExeName()).filename() /
                         std::to_string(static_cast<long>(getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Checked separately because create_directories also returns false when the folder already
    // exists.
    if (!fs::is_directory(dir, ec)) {
        st.Dir.clear();
        return false;
    }
    st.Dir = dir.string() + "/";
    if (st.Note < 0) st.Note = NoteOwnFolder(st.Dir);
    // Creating an empty file proves that the folder is writable before any samples arrive. The
    // buffer with index 0 uses the same name and replaces it.
    std::FILE* f = std::fopen(TempFileName(0).c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void ReleaseTempDir()
{
    auto& st = TempState();
    if (!st.Dir.empty()) RemoveProcessDir(st.Dir);
    ForgetOwnFile(st.Note);
    // With the name cleared, the destructor has no folder left to remove at program end, and
    // file-mode buffers are refused until the folder is prepared again.
    st.Dir.clear();
}
