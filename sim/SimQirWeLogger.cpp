// GCC 12 takes the reply vectors of the reader memory (one status byte, then
// the page inserted behind it) for an out-of-bounds copy; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "sim/SimQirWeLogger.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "device/uQirClock.h"
#include "foundation/uDateTime.h"
#include "sim/SimClock.h"

namespace sim {

namespace {

// The channels of each bit of a task mask (a sensor group): p and T(p), the
// three acceleration axes, RH and T(RH), light, the battery, the four analog
// inputs, -, T; the LED (bit 15) records nothing.
constexpr uint16_t cGroupChannels[8] = {0x0003, 0x001C, 0x0060, 0x0200, 0x4000, 0x3C00, 0x0000, 0x0180};

constexpr int cBlockPages = 8; // an erase clears a block of pages

} // namespace

int64_t TSimQirWeLogger::LoggerCount() const
{
    const double days = SimNow() + ClockOffsetSec / 86400.0 - Date2000;
    return static_cast<int64_t>(std::floor(days * 86400.0 * 512.0));
}

int64_t TSimQirWeLogger::TimeCount(const std::array<uint8_t, 5>& T)
{
    double t = 0;
    if (!qirclock::TryEncode(T[4] + 2000, T[3] + 1, T[2] + 1, T[1], T[0], 0, t)) return -1;
    return SimUnitsOf(t, 1) * 512; // whole seconds
}

double TSimQirWeLogger::SimDaysAt(int64_t Count) const
{
    return SimDaysOfUnits(Count, 512) - ClockOffsetSec / 86400.0;
}

uint16_t TSimQirWeLogger::TaskChannels(int Task) const
{
    if (Tmr[size_t(Task)] == 0) return 0;
    uint16_t ch = 0;
    for (int b = 0; b < 8; ++b)
        if (TaskMasks[size_t(Task)] >> b & 1) ch = uint16_t(ch | cGroupChannels[b]);
    return uint16_t(ch & ChannelMask);
}

std::optional<TBytes> TSimQirWeLogger::Answer(const TSimRequest& q, TSimLine& Line)
{
    CatchUp();
    auto r = TSimQirWeMemory::Answer(q, Line);
    const bool good = r && !r->empty() && (*r)[0] == GoodStatus;
    if (!good) return r;
    switch (q.Cmd() * 256 + q.Sub()) {
    case 0x0600: Arm(); break;
    case 0x0601: // a stop the logger was told to ignore leaves the recording running
        if (RecCtrl == 0) {
            if (FRecording) Finish(0);
            FArmed = false;
        }
        break;
    case 0x0A06: Ring->Erase((q.D(1) | q.D(2) << 8) * cBlockPages, cBlockPages); break;
    case 0x0A02: Emptied(); break;
    default: break;
    }
    return r;
}

void TSimQirWeLogger::Arm()
{
    if (FRecording) { // a running recording goes on
        RecCtrl = 3;
        return;
    }
    FArmed = true;
    FStop = StopMode == 2 ? TimeCount(StopTime) : -1;
    if (StartMode == 1) Begin(LoggerCount());
    else RecCtrl = 1;
}

void TSimQirWeLogger::PressButton()
{
    CatchUp();
    if (FArmed && !FRecording && StartMode == 3) Begin(LoggerCount());
    else if (FRecording && StopMode == 3) Finish(0);
}

void TSimQirWeLogger::Begin(int64_t Start)
{
    FRecording = true;
    FWrapped = false;
    FFirstPage = Ring->Next(LastPage);
    FPageNo = FFirstPage;
    StartPage = FFirstPage;
    StopPage = LastPage; // the page before the first: the memory is full when it is written
    FNext.fill(Start);
    NewPage(Start, true);
    RecCtrl = 3;
    ShowLivePage();
}

void TSimQirWeLogger::CatchUp()
{
    if (!FArmed) return;
    const int64_t now = LoggerCount();
    if (!FRecording) {
        if (StartMode != 2) return;
        const int64_t start = TimeCount(StartTime);
        if (start < 0 || now < start) return;
        Begin(start);
    }
    std::array<uint16_t, 8> channels{};
    for (int k = 0; k < 8; ++k) channels[size_t(k)] = TaskChannels(k);
    for (;;) {
        int64_t t = INT64_MAX;
        for (int k = 0; k < 8; ++k)
            if (channels[size_t(k)]) t = std::min(t, FNext[size_t(k)]);
        if (FStop >= 0 && t >= FStop) {
            if (now >= FStop) Finish(0);
            break;
        }
        if (t == INT64_MAX || t > now) break;
        uint16_t due = 0;
        for (int k = 0; k < 8; ++k)
            if (channels[size_t(k)] && FNext[size_t(k)] == t) {
                due = uint16_t(due | channels[size_t(k)]);
                FNext[size_t(k)] += Tmr[size_t(k)];
            }
        for (int ch = 0; ch < 15; ++ch)
            if (due >> ch & 1 && !Sample(ch, t)) return; // the memory is full
    }
    if (FRecording) ShowLivePage();
}

bool TSimQirWeLogger::Sample(int Ch, int64_t T)
{
    // A step the 11-bit delta (or its form in whole seconds) cannot take
    // needs a time packet before the sample.
    auto fits = [](int64_t dt) { return dt <= 1023 || (dt % 512 == 0 && dt / 512 <= 1023); };
    if (FPage.Free() < (fits(T - FPageT) ? 4 : 8)) {
        if (!FlushPage()) return false;
        NewPage(T, false);
    }
    int64_t dt = T - FPageT;
    if (!fits(dt)) {
        const int64_t j = dt >> 8;
        FPage.PeJump(static_cast<int32_t>(j));
        dt -= j << 8;
    }
    const int16_t raw = RawAt ? RawAt(Ch, SimDaysAt(T)) : Values[size_t(Ch)];
    FPage.PeSample(static_cast<uint8_t>(Ch), static_cast<int32_t>(dt), raw);
    FPageT = T;
    if (KeepSamples) Recorded.push_back({uint32_t(Ch), raw, T * 2000});
    return true;
}

void TSimQirWeLogger::NewPage(int64_t T, bool bStart)
{
    FPage = TPageEncoder(Ring->PageSize());
    FPage.Header(bStart ? TPageEncoder::cStart | TPageEncoder::cLimits : 0, uint64_t(T), FFirstPage);
    if (bStart) {
        // The limits in force, one packet per channel that has one; channel
        // 15 fills the other packets.
        const uint16_t mask = LimitMask | LimitMask2;
        int n = 0;
        for (int ch = 0; ch < 15; ++ch)
            if (mask >> ch & 1) {
                const TChannel& c = Channels[size_t(ch)];
                FPage.PeLimit(uint8_t(ch), uint8_t(c.LimitCtrl >> 3 & 7), uint8_t(c.LimitCtrl & 7), c.Limit1, c.Limit2);
                ++n;
            }
        for (; n < 15; ++n) FPage.PeLimit(15, 0, 0, 0, 0);
    }
    FPage.PeSkip();
    FPageT = T;
}

bool TSimQirWeLogger::FlushPage()
{
    Ring->Put(FPageNo, FPage);
    LastPage = FPageNo;
    FPageNo = Ring->Next(FPageNo);
    if (FPageNo == FFirstPage) {
        if (RecOpt & 1) { // stop when full
            FRecording = false; // its last page is stored already
            Finish(0x40);
            return false;
        }
        FWrapped = true; // the ring goes on over its oldest pages
    }
    if (FWrapped) StopPage = FPageNo; // no page left free
    return true;
}

void TSimQirWeLogger::Finish(uint8_t Ctrl)
{
    if (FRecording) {
        Ring->Put(FPageNo, FPage);
        LastPage = FPageNo;
    }
    FRecording = FArmed = false;
    RecCtrl = Ctrl;
    LivePage.clear();
    PageWords = 0;
}

void TSimQirWeLogger::ShowLivePage()
{
    LivePage.assign(FPage.Bytes().begin(), FPage.Bytes().begin() + FPage.Pos());
    PageWords = static_cast<uint16_t>(FPage.Pos() / 2);
}

void TSimQirWeLogger::Emptied()
{
    LastPage = Ring->EndPage();
    StartPage = 0;
    StopPage = Ring->EndPage();
}

std::shared_ptr<TSimQirWeLogger> MakeRecordingQirWe(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans)
{
    auto m = std::make_shared<TSimQirWeLogger>();
    static_cast<TSimQirWeMemory&>(*m) = *MakeQirWeWithRecordings(Serial, Plans);
    const uint8_t* newest = m->Ring->Page(m->LastPage);
    if (newest[0] == 0xFF) m->Emptied(); // an erased memory
    else {
        m->StartPage = uint16_t(newest[6] | newest[7] << 8);
        m->StopPage = m->StartPage == 0 ? m->Ring->EndPage() : uint16_t(m->StartPage - 1);
    }
    return m;
}

} // namespace sim
