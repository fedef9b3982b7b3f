#pragma once
// A simulated QirWe for its job thread and its reader: it serves every request
// of the jobs from a settings image in the logger's own encodings (15 channels
// with their effective, factory, base and display scaling, calibration points,
// limits, tasks, the 48-byte text area, display, acceleration, fast analog and
// user configuration) and a clock that runs with the simulated time
// (SimClock.h; 13/0 sets its offset). Configuration blocks, the internal access and the factory blocks
// open and close only with their guard pairs (device/DeviceConstants.h), and
// their writes are refused (status $20) while they are closed. The memory pages
// of the reader come from TSimReaderMemory<TSimQirWe> (SimReaderMemory.h);
// TSimQirWeLogger (SimQirWeLogger.h) records into them.
//
// Tests set the image, identity, recording state and erase behaviour through
// TSimLogger::Modify and read back what was written. A reply whose bytes are
// all 0 counts as no reply on the line: the bytes a reply leaves undefined
// carry a filler, but a triple of raw values that are all 0 is such a reply.
#include <array>
#include <cstdint>
#include <string>

#include "sim/SimCrc8Model.h"

namespace sim {

class TSimQirWe : public TSimCrc8Model {
public:
    TSimQirWe();

    uint8_t State = 0;                      // 2/0 b6
    uint16_t StartPage = 0, StopPage = 0;   // 2/3
    std::array<int16_t, 15> Values{};       // 2/2, raw values
    uint16_t Accu = 0;                      // 1/4 word at b1
    uint16_t IntCfg = 0;                    // 1/4 and 15/3 word at b3; 15/4
    uint16_t FmAccu = 0;                    // 15/3 word at b5; 15/4
    uint16_t HwMask = 0, ActiveMask = 0;    // 15/1 words at b3, b5; 15/2

    std::array<uint16_t, 8> TaskMasks{};    // 3/0 word at b5; 4/0 d3..d4
    std::array<uint8_t, 8> TaskCtrl{};      // 4/0 d1
    std::array<uint32_t, 8> Tmr{};          // 3/1 u32 at b3; 4/1
    uint8_t StartMode = 0, StopMode = 0, RecOpt = 0; // 3/2 b2..b4; 4/2 d0..d2
    // 12/3, 12/4 b2..b6 and 13/2, 13/4 d0..d4: minute, hour, day-1, month-1, year-2000.
    std::array<uint8_t, 5> StartTime{}, StopTime{};

    uint8_t VwMode = 0, VwCtrl = 0, VwView = 0, VwChannel = 0; // 3/6; 4/6
    std::array<uint8_t, 16> VwViews{};      // 3/7, 4/7
    uint8_t AccMode = 0, AccSpeed = 0;      // 3/8 b1, b2; 4/8 d1
    uint8_t AdcMode = 0, AdcFast = 0;       // 3/10 b1, b2
    uint16_t AdcRate = 0, AdcPretime = 0;   // 3/10 words at b3, b5; 4/10
    uint8_t QuendalSpeed = 0;               // 4/12 d1
    uint16_t UserCfg = 0;                   // 3/14 word at b3; 4/14 d1

    struct TLayer {
        std::string Name = "      ", Unit = "      "; // six device bytes each
        uint8_t Fmt = 0, Option = 0;
        float Gain = 1, Ofs = 0;
    };
    struct TChannel {
        uint8_t Task = 0;                   // 7/1 b2 (the factory option is Device.Option, b3)
        TLayer Info, Device, Base, Disp;    // 7/2..5, 7/6..9 (15/11..16), 8/0..5 (9/0..5), 8/6..11 (9/6..11)
        bool CalOn = false;                 // 8/12 b1 bit 7 clear; 9/16 on, 9/15 off
        float P1S = 0, P1I = 0, P2S = 0, P2I = 0; // 8/12..15, 9/12..16
        uint8_t LimitCtrl = 0;              // 8/21 b1; 9/21 d1 = 0, d2
        int16_t Limit1 = 0, Limit2 = 0;     // 8/21 words at b3, b5; 9/21 d3..d4
    };
    uint16_t ChannelMask = 0;               // 7/0 word at b1
    std::array<TChannel, 15> Channels;
    // 8/20 words at b3 and b5 (the job thread or-s them); 9/20 clears both, 9/21 sets a bit of the first.
    uint16_t LimitMask = 0, LimitMask2 = 0;

    // The logger clock: the simulated time plus this offset; 13/0 sets it.
    double ClockOffsetSec = 0;
    // 10/3 reports a page erased at this poll after its 10/6 (1 = at once); 0 never.
    int PollsUntilReady = 1;

    // Open configuration blocks (bit n = block n), internal access, factory blocks (bit n).
    uint8_t OpenBlocks = 0;
    bool InternalOpen = false;
    uint8_t OpenFactoryBlocks = 0;

    // What the logger went through.
    int Restarts = 0;         // 5/2 with the restart guard
    int ErasedPages = 0;      // 10/6 with the erase guard
    int ErasePolls = 0;       // 10/3
    int Measurements = 0;     // 6/3
    uint16_t LastMeasureMask = 0;
    int Starts = 0;           // 6/0
    bool SwitchedOff = false; // 6/4
    int FirstErasedPage = -1, LastErasedPage = -1;

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

    // The clock as 12/0 answers it: second, minute, hour, day-1, month-1, year-2000.
    std::array<uint8_t, 6> ClockNow() const;
    // The text area bytes at Pos as text (for tests: "Lager 7     " etc.).
    std::string Text(size_t Pos, size_t Len) const { return TextArea.substr(Pos, Len); }

private:
    TBytes Ack() const;
    TBytes LayerReply(const TLayer& l, int Field) const;
    bool SetLayer(TLayer& l, int Field, const TSimRequest& q) const;
    int FPolls = 0;
};

} // namespace sim
