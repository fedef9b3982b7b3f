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
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

} // namespace

TSampleBuffer::~TSampleBuffer() { Free(); }

TSampleBuffer::TSampleBuffer(TSampleBuffer&& o) noexcept
    : FData(std::exchange(o.FData, nullptr)), FCapacity(std::exchange(o.FCapacity, 0)),
      FMapped(std::exchange(o.FMapped, false))
{
}

TSampleBuffer& TSampleBuffer::operator=(TSampleBuffer&& o) noexcept
{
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
            std::memcpy(p, FData, FCapacity);
            std::free(FData);
        }
    }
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

// ---- series ----

TChartSeries::TChartSeries() : FTimes(std::make_shared<TTimeBase>()) {}

void TChartSeries::SetTimeBase(std::shared_ptr<TTimeBase> Times)
{
    Clear();
    FTimes = std::move(Times);
}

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
    if (FDense == n && (n == 0 || TimeIdx0 == FFirst + n)) {
        if (n == 0) FFirst = TimeIdx0;
        FDense += Count;
    } else {
        FIndex.reserve(FIndex.size() + Count);
        for (std::size_t r = 0; r < Count; ++r) AddIndex(TimeIdx0 + r);
    }
    FY.reserve(n + Count);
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
        for (std::size_t r = 0; r < Count; ++r) SetKind(n + r, pkValue);
    }
    if (n == 0 || XLo < FXMin) FXMin = XLo;
    if (n == 0 || XHi > FXMax) FXMax = XHi;
    if (lo < FYMin) FYMin = lo;
    if (hi > FYMax) FYMax = hi;
}

void TChartSeries::Add(double x, float y, TPointKind k)
{
    FTimes->T.push_back(x);
    AddAt(FTimes->T.size() - 1, x, y, k);
}

void TChartSeries::Clear()
{
    FY.clear();
    FIndex.clear();
    FKinds.clear();
    FFirst = FDense = 0;
    FXMin = FXMax = 0;
    FYMin = std::numeric_limits<double>::infinity();
    FYMax = -std::numeric_limits<double>::infinity();
}

TChartSeries& TChartState::AddSeries()
{
    auto s = std::make_unique<TChartSeries>();
    s->nColor = DefaultSeriesColor(Series.size());
    Series.push_back(std::move(s));
    return *Series.back();
}

int TChartState::AddTool(const TChartTool& Tool)
{
    Tools.push_back(Tool);
    return static_cast<int>(Tools.size());
}
