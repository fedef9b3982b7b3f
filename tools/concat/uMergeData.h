#pragma once
// What the concatenation and the resampler share: channels of samples matched
// across inputs by module, channel name, unit and logger name, and the writer
// that merges them into one measurement file on the union of their times.
//
// Times are days after the output's start. Each tool has its own channel type
// (concat::TDataChannel, resample::TDataChannel), derived from TMergeChannel.
#include "datafile/uDataFile1V0.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One sample: time in days after the output's start, the raw Single pattern.
struct TData {
    double Time = 0;
    float Value = 0;
};

struct TMergeChannel {
    virtual ~TMergeChannel() = default;
    Word lmAlarm = 0, lmRecord = 0;
    float lmValue1 = 0, lmValue2 = 0;
    int nFileChannel = -1; // the channel's index in the file being read, -1 when it has none there
    std::string sModul, sSensor, sUnit, sQirPeName;
    std::vector<TData> Items; // in time order; while merging, those not yet written
    std::size_t ReadPtr = 0;  // write cursor while merging
    int Count() const { return static_cast<int>(Items.size()); }
};

// The block-11 limits of one channel.
struct TChannelLimits {
    Word Alarm = 0, Record = 0;
    float Value1 = 0, Value2 = 0;
};

class TMergeChannelsBase {
public:
    virtual ~TMergeChannelsBase() = default;
    double dStartTime = 0; // days since 2000-01-01
    std::string sQirName, sQirSN, sQirRev;

    int Count() const { return static_cast<int>(FList.size()); }
    TMergeChannel& Base(int i) { return *FList[static_cast<std::size_t>(i)]; }
    const TMergeChannel& Base(int i) const { return *FList[static_cast<std::size_t>(i)]; }

    // The output channel with equal module, name, unit and logger name that the
    // current file has not taken yet gets FileChannel; without one a new
    // channel is appended. Two equal channels of one file so stay two channels.
    // Returns the channel's index.
    int AddChannel(int FileChannel, const std::string& _sModul, const std::string& _sSensor,
                   const std::string& _sUnit, const TChannelLimits& Limits, const std::string& _sName);
    // The channel the current file's channel FileChannel feeds, or null.
    TMergeChannel* FileChannel(int FileChannel);
    // Its index, or -1.
    int FileChannelIndex(int FileChannel) const;
    // A new file: no channel is taken.
    void NewFile();
    void Clear();
    // True when any channel holds a sample.
    bool HasData() const;

protected:
    virtual std::unique_ptr<TMergeChannel> NewChannel() const = 0;
    std::vector<std::unique_ptr<TMergeChannel>> FList;
    std::vector<int> FByFileChannel; // file channel -> output channel, -1 none
};

template <class TChannel>
class TMergeChannels : public TMergeChannelsBase {
public:
    TChannel& Items(int i) { return static_cast<TChannel&>(Base(i)); }
    const TChannel& Items(int i) const { return static_cast<const TChannel&>(Base(i)); }
    TChannel& GetItem(int i) { return Items(i); }

protected:
    std::unique_ptr<TMergeChannel> NewChannel() const override { return std::make_unique<TChannel>(); }
};

// The channels as one input file declares them (module, name, unit, logger
// name, limits), in file order.
struct TFileChannel {
    std::string sModul, sSensor, sUnit, sQirPeName;
    TChannelLimits Limits;
};

struct TFileChannels {
    double dStartTime = 0;                  // block 2
    std::string sQirName, sQirSN, sQirRev;  // block 9
    std::vector<TFileChannel> Items;
    bool bLoggerNames = false;              // the file had block 13
    void Clear() { *this = TFileChannels(); }
    int Count() const { return static_cast<int>(Items.size()); }
};

// Reads a declaration block (2, 3, 6, 7, 9, 11 or 13) of an input into
// Channels; false for any other type (nothing read).
bool ReadChannelBlock(TDataFile& f, TFileChannels& Channels);

// Walks an open input: every block after OnTerminated was asked (true raises
// EQir 3); declarations into Channels; each data block to OnData with its
// running count and whether it is the file's first. Other blocks are skipped.
void ReadMergeInput(TDataFile& f, TFileChannels& Channels, const std::function<bool()>& OnTerminated,
                    const std::function<void(TDataFile& f, bool bFirst)>& OnData);
// Every channel of the file entered into the output channels (AddChannel).
void EnterFileChannels(TMergeChannelsBase& Out, const TFileChannels& File);
// The output takes the file's logger name, serial number and revision.
void TakeLogger(TMergeChannelsBase& Out, const TFileChannels& File);

struct TMergeWriter {
    // Block 1: the running program.
    std::string sProgramName;
    Word wMajor = 0, wMinor = 0;
    bool bLoggerNames = false; // block 13 is written
    // The value of a channel without a sample at a record's time.
    std::function<float(const TMergeChannel&)> EmptyValue;
    // Whether a channel that holds no sample now has none at or before Time
    // still to come, and its empty value is final. Null: all samples are there.
    std::function<bool(const TMergeChannel&, double Time)> Settled;
    // Called once, before the first record is written.
    std::function<void()> BeforeFirstRecord;
    // Looked at after each record; true ends writing with EQir 3.
    std::function<bool()> OnTerminated;
    // After each data block written, with the running count.
    std::function<void(int)> OnBlockWritten;

    // Blocks 1, 9, 2, 3, [13], 6, 7, 11, then records at the smallest next
    // sample time among the channels, each channel's sample at that time or
    // its empty value; a data block is closed once it holds more than 10000
    // bytes, and after the last record.
    void WriteHeader(TDataFile& f, const TMergeChannelsBase& Channels) const;
    // The records as far as they are settled: up to the first whose time is
    // not the smallest to come or that needs an empty value not yet final.
    // The samples written leave the channels, so samples can be added while
    // the records go out; the record order is the same as with all of them
    // there from the start.
    void WriteSettled(TDataFile& f, TMergeChannelsBase& Channels);
    // Closes the last data block.
    void EndData(TDataFile& f);
    // The records written so far.
    int64_t Records() const { return FRecords; }

private:
    bool bBlockOpen = false;
    int FBlocks = 0;
    int64_t FRecords = 0;
};

// Whether a block still holds data to read.
inline bool BlockHasData(const TDataFile& f) { return f.BlockPos() + 1 < f.BlockSize(); }
