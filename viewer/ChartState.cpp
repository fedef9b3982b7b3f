/*
 * Keeps chart samples in growable arrays and finds the extremes of a range without reading every
 * sample in it. New samples arrive through AddAt or AddRun, which record the time entry, append
 * value and kind, widen the running X and Y ranges and let the summary enter blocks that have
 * become complete. ValueRange goes through the summary, reading single samples only where whole
 * blocks do not cover the range. The summary holds no samples itself, so it must be given the same
 * value and kind arrays each time and be cleared together with them.
 */
#include "viewer/ChartState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

TColor DefaultSeriesColor(std::size_t Index)
{
    // Sixteen colours that stay apart on a white chart, repeated after the last.
    static constexpr TColor cPalette[] = {
        0x0000FF, 0x008000, 0xFF0000, 0x00A5FF, 0x800080, 0x808000, 0x000080, 0x008080,
        0xFF00FF, 0x00C000, 0x800000, 0x4080FF, 0x404040, 0xC08000, 0x0080C0, 0x808080,
    };
    return cPalette[Index % (sizeof(cPalette) / sizeof(cPalette[0]))];
}

// ---- sample buffers ----

namespace {

// Below this a buffer lives on the heap; above it in pages of its own.
constexpr std::size_t cMapFrom = 256 * 1024;

std::size_t PageRound(std::size_t n)
{
    // With 4096-byte pages, 262145 bytes become 266240, which is 65 pages.
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

} // namespace

TSampleBuffer::~TSampleBuffer() { Free(); }

// The source is left null and unmapped, so its destructor releases nothing and the block keeps a
// single owner.
TSampleBuffer::TSampleBuffer(TSampleBuffer&& o) noexcept
    : FData(std::exchange(o.FData, nullptr)), FCapacity(std::exchange(o.FCapacity, 0)),
      FMapped(std::exchange(o.FMapped, false))
{
}

TSampleBuffer& TSampleBuffer::operator=(TSampleBuffer&& o) noexcept
{
    // Without this test a self-move would free the block it is meant to keep.
    if (this != &o) {
        Free();
        FData = std::exchange(o.FData, nullptr);
        FCapacity = std::exchange(o.FCapacity, 0);
        FMapped = std::exchange(o.FMapped, false);
    }
    return *this;
}

void TSampleBuffer::Reserve(std::size_t Bytes)
{
    if (Bytes <= FCapacity) return;
    // A mapped buffer never gets here: its capacity is at least cMapFrom, so a smaller request has
    // already returned above. realloc therefore only sees heap blocks or null.
    if (Bytes < cMapFrom) {
        void* p = std::realloc(FData, Bytes);
        if (!p) throw std::bad_alloc();
        FData = p;
        FCapacity = Bytes;
        return;
    }
    std::size_t cap = PageRound(Bytes);
    void* p;
    if (FMapped) {
        p = mremap(FData, FCapacity, cap, MREMAP_MAYMOVE);
    } else {
        p = mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED && FData) {
            // The buffer does not know how many elements are in use, so the whole old capacity is
            // copied.
            std::memcpy(p, FData, FCapacity);
            std::free(FData);
        }
    }
    // The members change only after this check, so a refused request leaves the old block and its
    // contents in place.
    if (p == MAP_FAILED) throw std::bad_alloc();
    FData = p;
    FCapacity = cap;
    FMapped = true;
}

void TSampleBuffer::Free()
{
    if (FMapped) munmap(FData, FCapacity);
    else std::free(FData);
    FData = nullptr;
    FCapacity = 0;
    FMapped = false;
}

// ---- summary ----

namespace {

// Widens Lo and Hi by the values among samples From .. To-1; written so that a
// NaN never becomes an end.
void WidenBySamples(const float* Y, const uint8_t* Kinds, std::size_t From, std::size_t To, float& Lo, float& Hi)
{
    float lo = Lo, hi = Hi;
    if (!Kinds) {
        // eight lanes side by side, which the compiler turns into vector steps
        std::size_t i = From;
        if (To - From >= 16) {
            float l[8], h[8];
            for (int k = 0; k < 8; ++k) l[k] = lo, h[k] = hi;
            for (; i + 8 <= To; i += 8)
                for (int k = 0; k < 8; ++k) {
                    // Comparisons with a NaN are false, so the lane keeps its old end.
                    const float v = Y[i + k];
                    l[k] = v < l[k] ? v : l[k];
                    h[k] = v > h[k] ? v : h[k];
                }
            for (int k = 0; k < 8; ++k) {
                lo = l[k] < lo ? l[k] : lo;
                hi = h[k] > hi ? h[k] : hi;
            }
        }
        for (; i < To; ++i) {
            const float v = Y[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    } else {
        for (std::size_t i = From; i < To; ++i) {
            // Four kinds share a byte, lowest bits first: sample 6 is in byte 1, bits 4 and 5.
            if (((Kinds[i >> 2] >> ((i & 3) * 2)) & 3) == pkGap) continue;
            const float v = Y[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    }
    Lo = lo;
    Hi = hi;
}

void WidenByEntries(const float* Pairs, std::size_t From, std::size_t To, float& Lo, float& Hi)
{
    for (std::size_t e = From; e < To; ++e) {
        Lo = std::min(Lo, Pairs[2 * e]);
        Hi = std::max(Hi, Pairs[2 * e + 1]);
    }
}

} // namespace

// Appends one entry to a level and, when that completes a group of cFan, enters the group's
// extremes one level up. Sample 2048 completes entry 16 of level 0 and so creates the first entry
// of level 1. Levels appear in order, so adding one is always enough. The recursive call can move
// FLevels, so the reference a must not be used after it.
void TSeriesSummary::Push(std::size_t Level, float Lo, float Hi)
{
    if (FLevels.size() <= Level) FLevels.emplace_back();
    TSampleArray<float>& a = FLevels[Level];
    a.push_back(Lo);
    a.push_back(Hi);
    const std::size_t n = a.size() / 2;
    if (n % cFan != 0) return;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    WidenByEntries(a.data(), n - cFan, n, lo, hi);
    Push(Level + 1, lo, hi);
}

// Resumes after the last entered block, so repeated calls add nothing twice. Entries are not
// recomputed, so values and kinds of a block must be final before it is entered.
void TSeriesSummary::Extend(const float* Y, const uint8_t* Kinds, std::size_t Count)
{
    for (std::size_t b = Entered(); b + cBlock <= Count; b += cBlock) {
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        WidenBySamples(Y, Kinds, b, b + cBlock, lo, hi);
        Push(0, lo, hi);
    }
}

void TSeriesSummary::Span(const float* Y, const uint8_t* Kinds, std::size_t Layer, std::size_t From, std::size_t To,
                          float& Lo, float& Hi) const
{
    auto read = [&](std::size_t a, std::size_t b) {
        if (a >= b) return;
        if (Layer == 0) WidenBySamples(Y, Kinds, a, b, Lo, Hi);
        else WidenByEntries(FLevels[Layer - 1].data(), a, b, Lo, Hi);
    };
    // the part of the range whole entries of the next layer cover
    const std::size_t r = Layer == 0 ? cBlock : cFan;
    const std::size_t above = Layer < FLevels.size() ? FLevels[Layer].size() / 2 : 0;
    // Rounds the start up and the end down to whole entries. For samples 100 to 4999, a is 1 and b
    // is 39: samples 100 to 127 and 4992 to 4999 are read directly, and entries 1 to 38 go to the
    // next layer.
    const std::size_t a = (From + r - 1) / r, b = std::min(To / r, above);
    if (a >= b) {
        read(From, To);
        return;
    }
    read(From, a * r);
    Span(Y, Kinds, Layer + 1, a, b, Lo, Hi);
    read(b * r, To);
}

void TSeriesSummary::Widen(const float* Y, const uint8_t* Kinds, std::size_t From, std::size_t To, float& Lo,
                           float& Hi) const
{
    if (From < To) Span(Y, Kinds, 0, From, To, Lo, Hi);
}

std::size_t TSeriesSummary::Bytes() const
{
    std::size_t n = 0;
    for (const auto& l : FLevels) n += l.Bytes();
    return n;
}

// ---- series ----

TChartSeries::TChartSeries() : FTimes(std::make_shared<TTimeBase>()) {}

// Clears first because the stored indexes refer to the old base. Times must not be null, as X()
// dereferences it.
void TChartSeries::SetTimeBase(std::shared_ptr<TTimeBase> Times)
{
    Clear();
    FTimes = std::move(Times);
}

// With times 0, 1, 2, 3 and x = 1.5, the bounds go from 0..4 to 0..2 to 2..2, giving 2.
std::size_t TChartSeries::LowerBound(double x) const
{
    std::size_t lo = 0, hi = Count();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (X(mid) < x) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

bool TChartSeries::ValueRange(std::size_t From, std::size_t To, float& Lo, float& Hi) const
{
    Lo = std::numeric_limits<float>::infinity();
    Hi = -Lo;
    FSummary.Widen(Values(), Kinds(), From, std::min(To, Count()), Lo, Hi);
    // The ends start crossed and stay so if no value was met.
    return Lo <= Hi;
}

void TChartSeries::Reserve(std::size_t n)
{
    FY.reserve(Count() + n);
    if (!FIndex.empty()) FIndex.reserve(FIndex.size() + n);
    if (!FKinds.empty()) FKinds.reserve((Count() + n + 3) / 4);
}

void TChartSeries::SetKind(std::size_t i, TPointKind k)
{
    if (FKinds.empty() && k == pkValue) return;
    // the kinds are kept from the first point that is not a plain value on
    while (FKinds.size() <= (i >> 2)) FKinds.push_back(0);
    // Clears the sample's two bits before setting them, leaving its three neighbours untouched.
    FKinds[i >> 2] = static_cast<uint8_t>((FKinds[i >> 2] & ~(3u << ((i & 3) * 2))) | (unsigned(k) << ((i & 3) * 2)));
}

void TChartSeries::AddIndex(std::size_t TimeIdx)
{
    if (TimeIdx > UINT32_MAX) throw std::length_error("too many records");
    FIndex.push_back(static_cast<uint32_t>(TimeIdx));
}

void TChartSeries::AddRun(std::size_t TimeIdx0, const float* Values, std::size_t Stride, std::size_t Count,
                          double XLo, double XHi)
{
    if (Count == 0) return;
    const std::size_t n = FY.size();
    // The run stays dense only while no sample has been indexed and the entries follow on. With
    // FFirst 5 and 100 samples, entry 105 extends it; entry 110 starts the index, and all later
    // samples are indexed too.
    if (FDense == n && (n == 0 || TimeIdx0 == FFirst + n)) {
        if (n == 0) FFirst = TimeIdx0;
        FDense += Count;
    } else {
        FIndex.reserve(FIndex.size() + Count);
        for (std::size_t r = 0; r < Count; ++r) AddIndex(TimeIdx0 + r);
    }
    FY.reserve(n + Count);
    // Taken after the reserve, which may move the block.
    float* y = FY.data() + n;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo; // a NaN never becomes an end
    for (std::size_t r = 0; r < Count; ++r) {
        const float v = Values[r * Stride];
        y[r] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    FY.resize(n + Count);
    if (!FKinds.empty()) {
        // plain values are kind 0: the bits of samples not written yet are 0,
        // so the kinds only grow by zero bytes
        const std::size_t bytes = (n + Count + 3) / 4, had = FKinds.size();
        if (bytes > had) {
            FKinds.reserve(bytes);
            std::memset(FKinds.data() + had, 0, bytes - had);
            FKinds.resize(bytes);
        }
    }
    // FXMin and FXMax start at 0 rather than at infinities, so the first samples must set them
    // unconditionally.
    if (n == 0 || XLo < FXMin) FXMin = XLo;
    if (n == 0 || XHi > FXMax) FXMax = XHi;
    if (lo < FYMin) FYMin = lo;
    if (hi > FYMax) FYMax = hi;
    // Comes last because it reads the new values and kinds up to the new size.
    FSummary.Extend(FY.data(), Kinds(), FY.size());
}

void TChartSeries::Add(double x, float y, TPointKind k)
{
    FTimes->T.push_back(x);
    AddAt(FTimes->T.size() - 1, x, y, k);
}

void TChartSeries::Clear()
{
    // The time base is left alone, since other series may index it.
    FY.clear();
    FIndex.clear();
    FKinds.clear();
    FSummary.Clear();
    ++FGeneration;
    FFirst = FDense = 0;
    FXMin = FXMax = 0;
    FYMin = std::numeric_limits<double>::infinity();
    FYMax = -std::numeric_limits<double>::infinity();
}

TChartSeries& TChartState::AddSeries()
{
    auto s = std::make_unique<TChartSeries>();
    // The colour is chosen before the series is added, so the first one takes palette entry 0.
    s->nColor = DefaultSeriesColor(Series.size());
    Series.push_back(std::move(s));
    return *Series.back();
}

int TChartState::AddTool(const TChartTool& Tool)
{
    Tools.push_back(Tool);
    return static_cast<int>(Tools.size());
}
