#pragma once
// Recordings in the ring memory of a simulated Zeb logger, for the Zeb
// reader: pages of the class's size (class 100 and 101: 4096 pages of 256
// bytes, class 102: 8192 of 1056), each with its 12-byte header (the
// channel-mask byte of the class, the start page, the 40-bit time stamp of its
// first row, the record divider and the interval word), the battery word and
// whole rows of big-endian words, one per data channel in channel order,
// closed by $FFFF (a value of -1 is written as $82FE). The newest page is kept
// at the class's page address ($02EC, $2402).
//
// The logger lives in time (SimClock.h): a set-up switched on (4/1) waits for
// its start alarm (minute, hour and day of the logger clock: it fires when the
// clock shows them, so a start whose minute is running begins at once), then
// writes a row every measuring interval x record rate, page after page, into
// its memory as the logger does, whenever it is asked something. Its pages
// begin after the newest page (at page 0 in an empty memory). A class-102
// logger goes round its ring over older recordings and stops writing when it
// would reach its own start page (memory full, bit 1 of the record state);
// classes 100 and 101 fill their memory up to its last page, and the
// recording ends there. Stop (4/2) and Sleep (5/4) end it; the erase requests
// of a format empty their pages. A model nobody switched on stays as it is.
//
// The page read (9/0: d0/d1 page, d2/d3 amount) answers the status byte and
// Amount bytes of the page; the calibration request (5/0) sets the
// oscillator bit (status byte 5 bit 4, set from the start unless a test
// clears Ctrl) after CalibrationSteps requests.
// The speed switch (5/1) moves the logger to 115200 baud; a request it hears
// at 9600 baud while at 115200 goes unanswered and brings it back to 9600,
// as the logger falls back when the reader has left it.
// With PaceAtLineRate every answer leaves as late as its bytes would arrive
// on a serial line at the logger's speed (10 bits a byte), for the benchmark.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sim/SimZeb.h"

namespace sim {

struct TSimZebRecording {
    uint8_t MaskByte = 0x01;   // header byte 1 (class 102: the channel groups)
    int64_t StartUnits = 0;    // time of the first row in 1/1024 s since 2000-01-01
    uint8_t Divider = 1;       // header byte 9 (0: 256)
    uint16_t Interval = 1024;  // header word 10 (0: 65536)
    int16_t Battery = 0x0A00;  // the page's battery word
    std::vector<std::vector<int16_t>> Rows; // one word per data channel, in channel order
};

class TSimZebMemory : public TSimZeb {
public:
    explicit TSimZebMemory(uint16_t Class = 102);

    uint16_t PageSize() const { return IdClass == 102 ? 1056 : 256; }
    uint16_t EndPage() const { return IdClass == 102 ? 8191 : 4095; }
    // Writes the recording from real page FirstPage on; its last page becomes
    // the newest. Returns the last page.
    uint16_t Write(uint16_t FirstPage, const TSimZebRecording& Rec);
    void SetNewestPage(uint16_t Page);

    std::map<uint16_t, TBytes> Pages;
    int CalibrationSteps = 1; // 0: the oscillator never calibrates
    int Calibrations = 0;
    int PageReads = 0;        // reads of more than a header
    bool PaceAtLineRate = false;
    // Called after each read of more than a header, with the count so far, on
    // the simulator's thread while the reader waits for the reply.
    std::function<void(int PageReads)> OnPageRead;

    // The recording the logger made since the last set-up switched it on, row
    // by row as it wrote them (the battery word of its first page); empty
    // before.
    TSimZebRecording Recorded;

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;
    bool AnySpeed(const TSimRequest&) const override { return true; }

private:
    // The recording switched on by a set-up.
    struct TRun {
        bool On = false;        // switched on (4/1) and not ended
        bool Writing = false;   // its start has come, rows are written
        bool Full = false;      // no page left (class 102 keeps the recording on)
        int64_t StartUnits = -1; // when the start alarm fires; -1: never
        int64_t StepUnits = 0;  // between two rows
        int64_t NextUnits = 0;  // the next row's time
        uint16_t StartPage = 0, Page = 0;
        size_t Pos = 0;         // the next row's byte in Page; 0: no page written yet
        std::vector<int> Channels; // of a row, in channel order
        TBytes* PageBytes = nullptr; // Page in Pages
    };
    int64_t ClockUnits() const; // the logger clock in 1/1024 s since 2000-01-01
    double SimDaysAt(int64_t Units) const;
    int64_t AlarmUnits(int64_t Now) const;
    void SwitchOn();
    void CatchUp();
    bool WriteRow(int64_t Units);
    void EndRun();
    void Erase(uint16_t Block);
    TRun FRun;
};

// Several loggers taking turns on one port: Active answers (a logger
// exchanged between two reads).
class TSimZebSwitch : public TSimModel {
public:
    std::vector<std::shared_ptr<TSimZebMemory>> Loggers;
    size_t Active = 0;
    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override
    {
        return Loggers.at(Active)->Answer(Req, Line);
    }
    bool AnySpeed(const TSimRequest& Req) const override { return Loggers.at(Active)->AnySpeed(Req); }
};

// The data words a row of a class's pages holds for header byte MaskByte.
int ZebRowWords(uint16_t Class, uint8_t MaskByte);
// Rows of one page.
int ZebRowsPerPage(uint16_t Class, uint8_t MaskByte);
// A logger of the class with two recordings (the older over several pages,
// the newer an hour later), as qir_simlogger serves it for the reader.
std::shared_ptr<TSimZebMemory> MakeZebWithRecordings(uint16_t Class, uint32_t Sn = 4711);
// Those recordings, oldest first.
std::vector<TSimZebRecording> DemoZebRecordings(uint16_t Class);

} // namespace sim
