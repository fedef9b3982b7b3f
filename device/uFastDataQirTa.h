#pragma once
// Fast data of the QirTa logger (continuous acceleration, shock events with a
// pre-trigger part, fast analog input) comes in memory as blocks: a header with
// a time stamp and the running number of its first sample, then lines of up to
// four channel values. The time of each line is not stored: TFastData rebuilds
// it from the block time stamps, the sample numbers and the nominal interval,
// marks gaps where samples are missing, and hands the timed samples to the
// per-channel buffers of the read-out. The page decoder feeds it headers and
// lines in memory order.
#include <cstdint>
#include <functional>
#include <vector>

enum TFastDataMode { mdfNEW, mdfACC, mdfSHOCK, mdfADC };
enum TTimeState { ttsEMPTY, ttsFIRST, ttsREADY };

struct TFastDataHeader {
    uint8_t ctrl = 0;   // bit 1: the block starts a new shock event
    int16_t dt = 0;
    int16_t dt2 = 0;    // block duration in thousandths of the time unit
    uint8_t rate = 0;
    uint8_t mask = 0;
    uint32_t no = 0;    // running number of the first line after the pre-trigger part
    int64_t time = 0;   // time of that line in device ticks (1/1,024,000 s)
};

struct TFastDataLine {
    bool valid[4] = {};
    int16_t ch[4] = {};
    bool pretrigger = false;
};

struct TFastDataRec {
    int16_t value[4] = {};
};

struct TFastTimeRec {
    uint16_t ctrl = 0;
    int32_t link = 0;     // its first line in the line ring
    uint16_t cntAll = 0;
    uint16_t cntPre = 0;
    uint32_t No = 0;
    int64_t time = 0;
    int16_t dt = 0, dt2 = 0;
    int64_t calc_dt = 0;
    bool dt_ok = false;
};

class TFastData {
public:
    static constexpr int cTimeRing = 1000;
    static constexpr int cDataRing = 200000;
    // A time stamp this far after the previous block ends the sequence (600 s).
    static constexpr int64_t cPauseTicks = 614400000;
    static constexpr int cMaxPending = 100;
    // Raw value of a gap marker.
    static constexpr int16_t cGapValue = 0x7FF0;

    // Where the timed samples go (channel, time, raw value). Without one they go
    // to the read buffers of the program (ReadBufferList().AddData).
    using TSampleSink = std::function<void(uint32_t Channel, int64_t Time, int16_t Value)>;
    void SetSink(TSampleSink Sink) { FSink = std::move(Sink); }

    void Start();
    // Accepted only while the mode is still mdfNEW.
    bool SetMode(TFastDataMode Mode);
    TFastDataMode GetMode() const { return FMode; }
    void SetChID(uint8_t id1, uint8_t id2, uint8_t id3, uint8_t id4);
    void SetChData(const TFastDataLine& data);
    void SetInterval(int64_t interval);
    bool NewBlock(const TFastDataHeader& header);
    // True once, when header continues the block being filled (on the next page).
    bool LinkBlock(const TFastDataHeader& header);
    void AddData(const TFastDataLine& data);
    void Finish();

    TTimeState State() const { return FTimeState; }
    int64_t LastDT() const { return FLastDT; }

private:
    static int Next(int p, int n) { return (p + 1) % n; }
    static int Prev(int p, int n) { return (p + n - 1) % n; }
    int PendingCount() const;
    void Decide();
    void Emit(bool bAll);
    void EmitAdc(TFastTimeRec& b);
    int64_t Interpolated();
    void EmitLines(TFastTimeRec& b, int64_t dt, bool bFirst);
    void AddGap(int64_t time);
    void PutLine(int line);
    void Put(uint32_t ch, int64_t time, int16_t value);

    TFastDataMode FMode = mdfNEW;
    uint8_t FChID[4] = {};
    bool FChValid[4] = {};
    std::vector<TFastTimeRec> FTime;
    int FTimeFirstPtr = 0, FTimeLastPtr = 0, FTimeNextPtr = 0;
    TTimeState FTimeState = ttsEMPTY;
    std::vector<TFastDataRec> FData;
    int FDataNewPtr = 0;
    bool FLink = false;
    uint32_t FLinkNo = 0;
    int64_t FNomDT = 0;
    int64_t FLastDT = 0;
    bool FCanCalcDT = false;
    int64_t FLastTime = -1;
    uint32_t FLastNo = 0;
    bool FFirstGAP = true;
    int64_t FTimeNextShock = 0;

    // The reference point of the interpolation.
    int64_t FRefTime = 0;
    uint32_t FRefNo = 0;
    // Lines in the ring that were not emitted yet.
    int FLinesInUse = 0;

    TSampleSink FSink;
};

// The program's one object.
TFastData& FastData();
