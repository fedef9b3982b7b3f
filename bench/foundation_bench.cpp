// Cost of the texts every data row of an export goes through.
#include <benchmark/benchmark.h>

#include "foundation/uCodePage.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

// Times number, date and code page conversions one call per pass, handing each result to
// DoNotOptimize so that the compiler cannot drop the call.
static void BM_FormatFloatFixed(benchmark::State& state)
{
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat("0.000", v));
        v += 0.001;
    }
}
BENCHMARK(BM_FormatFloatFixed);

static void BM_FormatFloatScientific(benchmark::State& state)
{
    double v = 1.2345e-3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat("0.0000E+00", v));
        // Grows tenfold in about 23,000 passes, so the exponent changes too.
        v *= 1.0001;
    }
}
BENCHMARK(BM_FormatFloatScientific);

static void BM_FloatToStr(benchmark::State& state)
{
    // A third has no finite decimal form, so the text needs many digits.
    double v = 1.0 / 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(v));
        v += 1.0;
    }
}
BENCHMARK(BM_FloatToStr);

static void BM_FormatDateTime(benchmark::State& state)
{
    double t = EncodeDate(2012, 5, 10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", t));
        // Times count in days, so this steps one second.
        t += 1.0 / 86400;
    }
}
BENCHMARK(BM_FormatDateTime);

static void BM_Cp1252ToUtf8(benchmark::State& state)
{
    std::string text;
    // Cycles through bytes 32 to 255, mixing ASCII with the upper half that becomes multi-byte
    // UTF-8.
    for (int i = 0; i < 1024; ++i) text += static_cast<char>(32 + i % 224);
    for (auto _ : state) benchmark::DoNotOptimize(Cp1252ToUtf8(text));
    // Counts input bytes, not the longer output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Cp1252ToUtf8);
