#pragma once
// Per-channel sample buffers of a memory read-out. Samples are kept in a compact
// delta-time encoding, chunk by chunk, in memory or in one temporary file per
// buffer, and replayed in time order for saving.
//
// Encoding (little endian), in the order the samples are added:
//   short: Word (time - previous time) * 2, then SmallInt value, when the
//          difference is 0..32767;
//   long:  Int64 time * 2 + 1, then SmallInt value, for every other difference.
// The previous time of a new buffer counts as 0. The external stream is a
// sequence of [Word n][n bytes of samples] chunks.
#include "device/uQir.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uFiles1V1.h"

// Where a buffer keeps its finished chunks.
class TBufferStream {
public:
    virtual ~TBufferStream() = default;
    virtual bool IsFile() const = 0;
    // Appends at the end.
    virtual void Write(const uint8_t* p, size_t n) = 0;
    // Reads from the read position; returns the number of bytes read.
    virtual size_t Read(uint8_t* p, size_t n) = 0;
    // Bytes between the read position and the end.
    virtual int64_t Remaining() = 0;
    virtual void Rewind() = 0;
};

class TBufferData {
public:
    static constexpr size_t ChunkCapacity = 8192;

    // The list creates buffers with a requested size of 1000 bytes, which the
    // chunk rounds up to its allocation unit of 8192.
    TBufferData(TQir* LinkQir, uint32_t Channel);
    ~TBufferData();
    TBufferData(const TBufferData&) = delete;
    TBufferData& operator=(const TBufferData&) = delete;

    // The external stream: memory, or a new temporary file (created, replacing an
    // old one). Raises std::runtime_error when the file cannot be created.
    void UseMemoryStream();
    void UseFileStream(const std::string& FileName);

    void AddData(int64_t time, int16_t value);
    // Moves the current chunk out, frees its memory and closes the temporary file.
    void EndRead();

    void BeginSave();
    // Time of the next sample to replay, -1 when replay is complete.
    int64_t GetSaveTime() const { return FSaveComplete ? -1 : FSaveTime; }
    // The next sample's value when `time` is its time (and advance); otherwise
    // false and nothing moves.
    bool GetSaveValue(int64_t time, int16_t& value);
    void EndSave() { CloseFileStream(); }
    void CloseFileStream();
    void DeleteFileStream();

    TQir* LinkQir() const { return FLinkQir; }
    uint32_t Channel() const { return FChannel; }
    int64_t Cnt() const { return FCnt; }
    int64_t TMin() const { return FTMin; }
    int64_t ReadTime() const { return FReadTime; }
    const std::string& ExtFileName() const { return FExtFileName; }

    float CutterValue = 0; // scratch value of the save thread

private:
    void MoveChunk();
    void PutBytes(const void* p, size_t n);
    bool LoadChunk();
    bool TakeBytes(void* p, size_t n);
    void NextSample();

    TQir* FLinkQir;
    uint32_t FChannel;
    std::unique_ptr<TBufferStream> FExtStream;
    std::string FExtFileName;
    std::vector<uint8_t> FChunk; // the chunk being filled or replayed
    size_t FChunkPos = 0;        // write position while samples are added
    bool FFilling = false;       // the chunk holds samples being added
    bool FSaveComplete = true;
    int64_t FSaveTime = 0;
    int16_t FSaveValue = 0;
    int64_t FSavePos = 0;        // replay position in the chunk
    int64_t FReadTime = 0;
    int64_t FCnt = 0;
    int64_t FTMin = 0;
};

struct TMultipleQir {
    bool bActive = false; // several loggers are read into one file
    double StartTime = 0;
};

class TBufferDataList {
public:
    // The read list owns its buffers; the save list holds the same ones without.
    explicit TBufferDataList(bool OwnsObjects = true) : FOwnsObjects(OwnsObjects) {}
    ~TBufferDataList() { ClearAll(); }
    TBufferDataList(const TBufferDataList&) = delete;
    TBufferDataList& operator=(const TBufferDataList&) = delete;

    TQir* ActiveQir = nullptr;     // the logger whose samples are being added
    bool UseFileStream = false;    // new buffers keep their chunks in temporary files
    TFileNameEx FileNameEx;        // output file name of the save thread
    TMultipleQir MultipleQir;

    // Appends to the buffer of (ActiveQir, channel), creating it when missing; in
    // file mode its chunks go to "F<index>.qit" in the temporary folder.
    void AddData(uint32_t channel, int64_t time, int16_t value);
    void EndRead();
    void BeginSave(); // every buffer's BeginSave, then SortNow
    void SortNow();   // by the logger's serial number, then by channel
    void EndSave();
    int64_t GetAllCnts() const; // sum of all counts, 1 when that is 0
    bool GetTMinTMax(int64_t& min, int64_t& max) const;
    void ClearAll();  // frees the buffers when the list owns them
    void Clear() { ClearAll(); }
    void CopyFrom(const TBufferDataList& from); // the properties, no buffers
    // Drops the buffers of one logger (a reader forgets a logger that failed);
    // frees them when the list owns them.
    void RemoveQir(const TQir* Qir);

    void Add(TBufferData* Buffer); // the save list takes the read list's buffers
    int Count() const { return static_cast<int>(FItems.size()); }
    TBufferData* GetItem(int Index) const;

private:
    bool FOwnsObjects;
    std::vector<TBufferData*> FItems;
    TBufferData* FLast = nullptr; // the buffer the last sample went to
};

// The lists of a reader: the read list owns the buffers, the save list does not.
TBufferDataList& ReadBufferList();
TBufferDataList& SaveBufferList();

// The temporary folder: <documents>/QIR/temp/<program file name>/<process id>/,
// so two running copies of a reader never share their sample files. Creates it
// and the test file F0.qit; false (and an empty folder) when that fails.
bool PrepareTempDir();
const std::string& GetTempDir();
// The file of buffer Index in the temporary folder: "F<Index>.qit".
std::string TempFileName(int Index);
// The folder that takes the place of the user's documents folder (tests put it
// below a temporary folder); empty restores the documents folder.
void SetTempDirBase(const std::string& Base);
// Removes the test file and the process's folder when nothing else is left in
// it; runs at program end as well.
void ReleaseTempDir();
// The user's documents folder: UserDocumentsDir() of foundation/uUserDirs.h.
std::string GetDocumentsDir();
