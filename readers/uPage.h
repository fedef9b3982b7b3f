#pragma once
// Memory pages of the small loggers (QirPe, QirSu, QirTa). A page is 1056
// bytes: an 8-byte header (record-start flag, time stamp, start page of its
// record), then packets whose layout depends on model and firmware.
//
// Header (multi-byte fields little endian):
//   byte 0   bits 7-6 overflow count (valid below 3), bit 5 start page,
//            bit 0 (QirPe 3.06 on) limit packets follow
//   byte 1   page time bits 32-39
//   2..5     page time bits 0-31
//   6..7     real page number of the first page of the record
//
// Times are Int64 device ticks of 1/1,024,000 s. A page object is a view: it
// does not own the bytes. Bytes outside the page read as $FF (erased memory),
// so a short buffer never gives a valid header and no decoder reads past it.
#include <cstdint>
#include <functional>
#include <memory>

class TBufferDataList;
class TFastData;
class TQir;

class TPage {
public:
    static constexpr uint16_t cHeaderSize = 8;

    TPage();
    virtual ~TPage() = default;
    TPage(const TPage&) = delete;
    TPage& operator=(const TPage&) = delete;

    // Where the decoded data goes. Defaults: the program's read buffer list,
    // its active model (looked up at each use) and its fast-data assembler.
    TBufferDataList* Buffers = nullptr;
    TQir* Model = nullptr;
    TFastData* Fast = nullptr;

    // Takes a page: the record search passes the 8 header bytes, the page loop
    // the whole page.
    void New(uint16_t No, const uint8_t* pBytes, uint16_t Amount);
    uint8_t ReadByte();

    uint8_t GetOvfCnt();
    bool IsStartPage();
    virtual uint16_t GetStartPageNo();
    // bPageTime: the header time; otherwise a time packet at the position (one
    // byte of bits 32-39, four of bits 0-31). In ticks.
    virtual int64_t GetTime(bool bPageTime);
    virtual bool IsValid();
    virtual void ReadData() {}
    virtual void BeginRead() {}
    virtual void FinishRead() {}
    virtual uint16_t GetHeaderSize() { return cHeaderSize; }

    uint16_t Size() const { return FSize; }
    uint16_t Position() const { return FPosition; }
    void SetPosition(uint16_t Pos) { FPosition = Pos; }
    uint16_t No() const { return FNo; }
    uint32_t PageTime() const { return FPageTime; }
    // Bytes from the position to the end of the page.
    int Remaining() const { return FPosition < FSize ? FSize - FPosition : 0; }

protected:
    uint8_t ByteAt(int Index) const;
    uint16_t ReadWord();       // little endian
    int16_t ReadSmallint();    // little endian
    int64_t ReadRawTime();     // bits 32-39, then 0-31; sets FPageTime
    virtual int64_t TicksPerRaw() const { return 1000; }

    TBufferDataList& Out();
    TQir* ActiveModel();
    TFastData& FastOut();
    void Store(uint32_t Channel, int16_t Value, int64_t Time);

    uint16_t FSize = 0;
    uint16_t FPosition = 0;
    const uint8_t* FMemory = nullptr;
    uint16_t FNo = 0;
    uint32_t FPageTime = 0;
};

// A page class, as its constructor.
using TPageClass = std::unique_ptr<TPage> (*)();

// The page class for a device class and firmware version (major in the high byte).
TPageClass GetPageClass(uint16_t IdClass, uint16_t Version);

// The limits of the active model: the QirPe and QirTa models keep them in their
// settings; other models take none.
void ModelSetLimit(TQir* Model, uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2);
void ModelClearLimits(TQir* Model);
