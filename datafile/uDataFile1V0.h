#pragma once
// Measurement files (.qir): one zlib stream holding typed blocks back to back,
// each a Word type, a Word payload length and the payload (little endian).
//
// Writer: CreateSave (writes the header block); per block NewBlock, typed
// writes, WriteBlock; Commit (or Close), on success only, finishes the stream
// and only then puts the file under its name. Without it (an exception, a
// cancel, Discard, destruction) the file is discarded: a failed job never
// replaces a good file. A job whose partial output is kept calls CommitNew, which puts it
// in place only where no file stood. A stream that cannot be finished (a
// write error) or a killed program leaves no file, and an old one unchanged.
// Reader: CreateLoad; IsLoadOk (stop when false); ReadBlock until false,
// dispatching on BlockType; repeating blocks are read while BlockPos < BlockSize.
//
// Strings are UTF-8 in the program and Windows-1252 in the file.
#include "datafile/uSampleValues.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uResString.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

using Word = uint16_t;

// Block types. "Per channel" blocks hold one entry per channel in the order
// of the module names (btModule).
enum : Word {
    btHeader = 0,       // String "TAVORINDO", Word 1, Word 0
    btCreator = 1,      // String program file name, Word major, Word minor version
    btStart = 2,        // Double start time, days since 2000-01-01 (local time)
    btModule = 3,       // per channel String module name; defines the channels
    btSerialNo = 4,     // per channel Longint serial number
    btClassVersion = 5, // per channel Word device class, Word device version
    btChannel = 6,      // per channel String channel name
    btUnit = 7,         // per channel String unit text
    btData = 8,         // records: Double days after the start, one Single per channel
    btLogger = 9,       // String logger name [, String serial number, String revision]
    btTimeDelay = 10,   // per channel Double time delay in seconds (markers beyond +-1000)
    btLimits = 11,      // per channel Word alarm mode, Word record mode, Single L1, Single L2
    btCalibration = 12, // per channel Word valid, String info, Double date, Single X0, Y0, X1, Y1
    btLoggerName = 13,  // per channel String logger name
    btValidated = 14,   // Longint x4, String: validated-edition marker
    btClockDiff = 15,   // per channel Double clock difference in seconds
    btRecordList = 17,  // record list of the older family (read only)
    btRecordListEx = 18, // extended record list of the older family (read only)
    btDeviceId = 19,    // Word class, Word version, Word PC version, Word type (read only)
    btCreatorText = 20, // String program file name, String version text
    btDeviceOptions = 21, // Longint serial number, Word options (read only)
    btPageState = 22,   // page state of the older family (read only)
};

// A data block is closed right after the record that takes its payload past this.
inline constexpr std::size_t cDataBlockLimit = 10000;
// Largest payload that the Word length of a block can state.
inline constexpr std::size_t cMaxBlockSize = 65535;
// Record times beyond this many days after the start are implausible.
inline constexpr double cMaxDataTime = 36500.0;
// Most channels one file can hold: a record (a Double and one Single per
// channel) must fit in one block.
inline constexpr std::size_t cMaxChannels = (cMaxBlockSize - 8) / 4;

extern TResString rsQirFileDefect; // "QIR file is defect !"

// Internal mode (the settings' internal-mode access code is set): also accepts
// the "QUELMARON" header and reports implausible record times. The program sets
// it once at start from its settings.
void SetDataFileInternalMode(bool bInternal);
bool DataFileInternalMode();

class TAtomicFile;

// An allocator that leaves new bytes as they are: a block's buffer is grown
// before it is filled (inflated into, or copied to), so zeroing it first
// would be wasted.
template <class T>
struct TUninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUninitAllocator<U>;
    };
    TUninitAllocator() = default;
    template <class U>
    TUninitAllocator(const TUninitAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... TArgs>
    void construct(U* p, TArgs&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
    }
};

class TDataFile {
public:
    // Opens an existing file read-only, held shared with other readers; EFOpenError
    // when it is missing or being written. Call IsLoadOk next.
    static std::unique_ptr<TDataFile> CreateLoad(const std::string& sFileName);
    // Reader: gives up its hold and goes on reading the file it opened (a file
    // replaced meanwhile stays the old one for it). For a job whose output may
    // be one of the inputs it reads.
    void ReleaseHold();
    // Starts a new file in a temporary file beside sFileName and writes the
    // header block; an existing file is replaced only at Commit. EFCreateError
    // when it cannot be created: the folder is missing or closed, the name is
    // not a regular file, the file is being loaded or another writer of the
    // same name is at work.
    static std::unique_ptr<TDataFile> CreateSave(const std::string& sFileName);

    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;
    // Discard: a writer that was not committed leaves the target as it was.
    ~TDataFile();
    // Reader: closes the file. Writer: discards the file unless it was
    // committed. Further calls do nothing.
    void Discard() noexcept;
    // Reader: closes the file. Writer: Commit, for a file finished with success.
    void Close();
    // Writer, on success: finishes the compressed stream (writes its trailer,
    // flushes it to the disk and renames it over the target) and closes the
    // file; EWriteError on a write error, and then the target is unchanged.
    // A block not passed to WriteBlock is lost. Further calls do nothing.
    void Commit();
    // Writer of a failed or cancelled job that keeps its partial output:
    // finishes the stream like Commit, but puts it in place only when no file
    // stands under the name (else discards it). True when it was put in place.
    bool CommitNew();

    Word BlockType() const { return FBlockType; }
    std::size_t BlockSize() const { return FBuf.size(); }
    std::size_t GetBlockSize() const { return FBuf.size(); }
    std::size_t BlockPos() const { return FPos; }

    // Writer: empties the buffer and sets the type of the next block.
    void NewBlock(Word wsType);
    // Writer: appends type, length and payload (also an empty one) to the stream
    // and empties the buffer; the type stays. A payload above 65535 bytes
    // raises EWriteError and writes nothing.
    void WriteBlock();
    // Reader: from now on the blocks are inflated on a thread of their own, a
    // few ahead of the one the caller works on; ReadBlock hands them over in
    // order. Only ReadBlock and the reads of the current block may be used
    // then; IsStreamCut is meaningful once ReadBlock gave false.
    void ReadAhead();
    // Writer: from now on the stream is deflated in pieces of 1 MB on a few
    // threads of their own, each piece primed with the 32 KB before it and
    // written in order, while the caller makes the next blocks. The stream
    // holds the same bytes at the same level, compressed into other bytes than
    // a writer without it gives. For a job whose output is large.
    void DeflateAhead();
    // Reader: the next block into the buffer. False at the end of the stream,
    // for an empty block and when the stream is damaged (quietly, after the last
    // whole block); a block cut short keeps the bytes that were there. After
    // an empty block the reading has ended: further calls give false too.
    bool ReadBlock();
    // Makes the current block a copy (type and whole payload) of the other
    // file's current block, however much of it was read; then call WriteBlock.
    void CopyBlock(const TDataFile& DataFile);
    // Reader: reads the first block and checks the header.
    bool IsLoadOk();
    // Reader, once ReadBlock gave false: true when the stream stopped before
    // its trailer (a file cut short, such as one whose writer was stopped, or
    // damaged data), or when the empty block that ended the reading is
    // followed by blocks with data (filler, zeros, in the middle of a file:
    // what comes after it is never read). The blocks read are then all there
    // is, and the caller says so (QirFileBreaksOffText). False for a whole
    // file, also one whose empty blocks end it (a cut that kept no channel),
    // and while the end was not reached.
    bool IsStreamCut() const { return (FEnd && !FComplete) || FDataAfterEmpty; }
    // Reader: the blocks read whole so far, the header block among them.
    std::size_t WholeBlocks() const { return FWholeBlocks; }
    // Reader: the reading has broken off: ReadBlock gave false on a stream
    // that IsStreamCut, or the current block is the one the break cut short
    // (a read past what it holds fails; that failure is the break's).
    bool BrokeOff() const { return FBlockCut || (FReadEnded && IsStreamCut()); }
    // Reader: the file's bytes inflated so far and the bytes they gave, for a
    // caller that estimates the whole stream to reserve its arrays.
    uint64_t StreamBytesIn() const { return FZ.total_in; }
    uint64_t StreamBytesOut() const { return FZ.total_out - (FStaged.size() - FStagedPos); }

    void WriteLongint(int32_t ilData);
    void WriteSmallint(int16_t isData);
    void WriteWord(Word wsData);
    void WriteSingle(float dData);
    void WriteDouble(double dData);
    void WriteExtended(double dData); // stored as an x87 80-bit value
    // Word byte count, then the text in Windows-1252; cut to 65535 bytes.
    void WriteString(const std::string& sData);
    // The bytes WriteString puts into a block for sData.
    static std::size_t StringSize(const std::string& sData);

    // Reads at BlockPos; EReadError beyond the end of the payload.
    int32_t ReadLongint() { return Get<int32_t>(); }
    int16_t ReadSmallint() { return Get<int16_t>(); }
    Word ReadWord() { return Get<Word>(); }
    float ReadSingle() { return Get<float>(); }
    double ReadDouble() { return Get<double>(); }
    double ReadExtended();
    // A string stored with length 0 reads back as " ".
    std::string ReadString();

    // Reads n bytes at BlockPos in one step: their place in the block, valid
    // until the next block is read; EReadError beyond the end of the payload.
    const uint8_t* ReadBytes(std::size_t n)
    {
        if (n > FBuf.size() - FPos) ReadPastEnd();
        const uint8_t* p = FBuf.data() + FPos;
        FPos += n;
        return p;
    }
    // Appends n bytes as they are (values already in the file's byte order).
    void WriteBytes(const void* p, std::size_t n)
    {
        const std::size_t at = FBuf.size();
        if (n > FBuf.capacity() - at) return Append(p, n);
        FBuf.resize(at + n); // within the room: no allocation, no fill
        std::memcpy(FBuf.data() + at, p, n);
        FPos = FBuf.size();
    }

    // Writer of data blocks (type 8): appends one record (time and one Single
    // per channel) and, once the payload is past 10000 bytes, writes the block
    // and opens the next one. Call NewBlock(btData) before the first record and
    // write the last block when BlockSize() > 0.
    void WriteRecord(double Time, const float* Values, std::size_t Count);

private:
    using TBlockBuffer = std::vector<uint8_t, TUninitAllocator<uint8_t>>;
    TDataFile(int fd, bool bWriter);
    void Append(const void* p, std::size_t n);
    void Take(void* p, std::size_t n);
    [[noreturn]] void ReadPastEnd();
    // Readers walk millions of values: the typed reads stay inline.
    template <typename T>
    T Get()
    {
        static_assert(std::endian::native == std::endian::little, "the file is little endian");
        if (sizeof(T) > FBuf.size() - FPos) ReadPastEnd();
        T v;
        std::memcpy(&v, FBuf.data() + FPos, sizeof(T));
        FPos += sizeof(T);
        return v;
    }
    // The next block of the stream: its type, payload and the read position
    // (at the end of a payload cut short); false as ReadBlock.
    bool ReadBlockInto(Word& Type, TBlockBuffer& Buf, std::size_t& Pos, bool& Cut);
    // After an empty block: whether the stream goes on with a block that
    // holds data (FDataAfterEmpty), looked at past further empty blocks.
    void LookPastEmptyBlocks();
    struct TReadAhead;
    std::unique_ptr<TReadAhead> FAhead;
    std::size_t ZRead(uint8_t* p, std::size_t n);
    // Inflates into Cap bytes at Dst until some came or the stream ended.
    std::size_t Inflate(uint8_t* Dst, std::size_t Cap);
    void ZWrite(const uint8_t* p, std::size_t n);
    void FlushOut();
    // The compressed bytes into the file; a failure is kept.
    void WriteOut(const uint8_t* p, std::size_t n);
    struct TDeflateAhead;
    std::unique_ptr<TDeflateAhead> FDeflater;
    // Writes the pieces the threads have done, in order (all of them when bWait).
    void WriteDeflatedPieces(bool bWait);
    bool Finish(bool bReplace);

    int FFd; // the reader's file, or the writer's temporary file
    bool FWriter;
    std::unique_ptr<TAtomicFile> FOutFile;
    bool FWriteFailed = false;
    std::string FWriteFailReason; // the system's words for the first failed write
    bool FZInit = false;
    bool FEnd = false; // reader: end of stream, damaged data or a read error
    bool FComplete = false; // reader: the stream's trailer was read and checked
    bool FStopped = false;  // reader: an empty block ended the reading
    bool FDataAfterEmpty = false; // reader: a block with data follows that empty block
    std::size_t FWholeBlocks = 0; // handed out by ReadBlock
    bool FBlockCut = false;  // reader: the current block was cut short by the break
    bool FReadEnded = false; // reader: ReadBlock gave false
    z_stream FZ{};
    std::vector<uint8_t> FIn, FOut; // FIn: the reader's compressed bytes; FOut: the writer's
    // Reader: inflated bytes not yet taken, from FStagedPos on.
    TBlockBuffer FStaged;
    std::size_t FStagedPos = 0;

    Word FBlockType = 0;
    TBlockBuffer FBuf; // BufStream: the current block's payload
    std::size_t FPos = 0;
};

// The output of a job: runs Write and commits Out. When Write throws (a
// failure, a cancel), the partial output is kept only where no file stood
// under its name (CommitNew), and the exception goes on; a job that ran short
// of memory or threads keeps nothing.
void WriteJobOutput(TDataFile& Out, const std::function<void()>& Write);

// What a reader says of a file whose reading broke off (IsStreamCut): the
// whole statement with the file's name, and the reason form that follows a
// program's own text for an input it cannot read. Both name the last block
// read whole, counted as the tools count the blocks they read (the header
// not counted).
std::string QirFileBreaksOffText(const std::string& sFile, const TDataFile& f);
std::string QirFileBreaksOffReason(const TDataFile& f);
// The whole statement for a reader that counts the blocks read whole itself
// (the viewer, which also stops at a data block that holds no whole records).
std::string QirFileBreaksOffText(const std::string& sFile, std::size_t LastWholeBlock);
// Why a reader's job failed is the break of f: a read past the end of the
// block that the break cut short.
bool FailedAtBreak(const TDataFile& f, std::exception_ptr Why);

// Block 1 of a file a program of the suite writes: the program file as the
// Windows suite stores it (name with ".exe", no folder) and its version.
void WriteCreatorBlock(TDataFile& Out, const std::string& ProgramFile);

// Plausibility of a record time (days after the start): not NaN and within
// 0..36500. In internal mode an implausible time is also reported through
// OnDefect ("QIR file is defect !", with " [BlockNo]" when BlockNo >= 0); the
// caller posts or synchronises it to its window, so a worker never shows a box.
// The report of an implausible time; false.
bool ReportImplausibleDataTime(int BlockNo, const std::function<void(const std::string&)>& OnDefect);
inline bool IsValidDataTime(int BlockNo, double Time,
                            const std::function<void(const std::string&)>& OnDefect = nullptr)
{
    // Asked once per record: the plausible case stays inline.
    if (Time >= 0 && Time <= cMaxDataTime) return true; // false for a NaN too
    return ReportImplausibleDataTime(BlockNo, OnDefect);
}

// The x87 80-bit extended form of a double and back (little endian, 10 bytes).
void DoubleToExtended(double d, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);
