// Writing and reading a measurement file of 1 million records x 8 channels
// through TDataFile, against bare zlib (level 1 deflate, inflate) on the very
// same decompressed bytes; both writers start from the values in memory and
// put the file on the disk, both readers leave the bytes untouched. Prints the
// two ratios at the end. Run: build/bench/datafile_bench
#include "bench/PythonCompare.h"
#include "datafile/uDataFile1V0.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int cRecords = 1000000, cChannels = 8;

std::string TempPath(const char* tag)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/qir_bench_" + std::to_string(getpid()) + tag;
}

float Sample(int r, int c)
{
    return float(20 + 5 * std::sin(r * 0.001 + c) + 0.01 * ((r * 7 + c * 13) % 17));
}

// The values in memory, made once: both sides of the write start from data
// that is there, so making it is no part of the times.
const std::vector<float>& Samples()
{
    static const std::vector<float> v = [] {
        std::vector<float> s(std::size_t(cRecords) * cChannels);
        for (int r = 0; r < cRecords; ++r)
            for (int c = 0; c < cChannels; ++c) s[std::size_t(r) * cChannels + std::size_t(c)] = Sample(r, c);
        return s;
    }();
    return v;
}

void WriteWithDataFile(const std::string& path)
{
    const float* v = Samples().data();
    auto f = TDataFile::CreateSave(path);
    f->NewBlock(btData);
    for (int r = 0; r < cRecords; ++r) f->WriteRecord(r / 86400.0, v + std::size_t(r) * cChannels, cChannels);
    if (f->BlockSize() > 0) f->WriteBlock();
    f->Commit();
}

// The decompressed stream of that file, for the bare zlib runs.
const std::vector<uint8_t>& RawStream()
{
    static std::vector<uint8_t> raw = [] {
        std::string path = TempPath("_raw.qir");
        WriteWithDataFile(path);
        FILE* in = fopen(path.c_str(), "rb");
        std::vector<uint8_t> z, out;
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0) z.insert(z.end(), buf, buf + n);
        fclose(in);
        unlink(path.c_str());
        z_stream s{};
        inflateInit(&s);
        s.next_in = z.data();
        s.avail_in = uInt(z.size());
        int rc;
        do {
            s.next_out = buf;
            s.avail_out = sizeof buf;
            rc = inflate(&s, Z_NO_FLUSH);
            out.insert(out.end(), buf, buf + (sizeof buf - s.avail_out));
        } while (rc == Z_OK);
        inflateEnd(&s);
        return out;
    }();
    return raw;
}

void BM_DataFileWrite(benchmark::State& state)
{
    std::string path = TempPath("_w.qir");
    Samples();
    for (auto _ : state) WriteWithDataFile(path);
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RawStream().size()));
}

void BM_ZlibDeflate(benchmark::State& state)
{
    const auto& raw = RawStream();
    std::string path = TempPath("_z.qir");
    std::vector<uint8_t> out(65536);
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "wb");
        z_stream s{};
        deflateInit(&s, 1);
        s.next_in = const_cast<Bytef*>(raw.data());
        s.avail_in = uInt(raw.size());
        int rc;
        do {
            s.next_out = out.data();
            s.avail_out = uInt(out.size());
            rc = deflate(&s, Z_FINISH);
            fwrite(out.data(), 1, out.size() - s.avail_out, f);
        } while (rc == Z_OK);
        deflateEnd(&s);
        // On the disk, as TDataFile's Commit puts its file.
        fflush(f);
        fsync(fileno(f));
        fclose(f);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}

void BM_DataFileRead(benchmark::State& state)
{
    std::string path = TempPath("_r.qir");
    WriteWithDataFile(path);
    for (auto _ : state) {
        auto f = TDataFile::CreateLoad(path);
        if (!f->IsLoadOk()) state.SkipWithError("not a measurement file");
        // Each block's records in one step, as the tools take them; the bare
        // inflate below does nothing with its bytes either.
        uint64_t total = 0;
        while (f->ReadBlock()) {
            const uint8_t* p = f->ReadBytes(f->BlockSize());
            benchmark::DoNotOptimize(p);
            total += f->BlockSize();
        }
        benchmark::DoNotOptimize(total);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RawStream().size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    std::string path = TempPath("_i.qir");
    WriteWithDataFile(path);
    std::vector<uint8_t> in(65536), out(65536);
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        z_stream s{};
        inflateInit(&s);
        int rc = Z_OK;
        uint64_t total = 0;
        while (rc == Z_OK) {
            if (s.avail_in == 0) {
                s.avail_in = uInt(fread(in.data(), 1, in.size(), f));
                s.next_in = in.data();
                if (s.avail_in == 0) break;
            }
            s.next_out = out.data();
            s.avail_out = uInt(out.size());
            rc = inflate(&s, Z_NO_FLUSH);
            total += out.size() - s.avail_out;
        }
        inflateEnd(&s);
        fclose(f);
        benchmark::DoNotOptimize(total);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RawStream().size()));
}
} // namespace

BENCHMARK(BM_DataFileWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataFileRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* Ours, const char* Zlib) {
        const double o = reporter.Seconds[std::string(Ours) + "/iterations:3"];
        const double z = reporter.Seconds[std::string(Zlib) + "/iterations:3"];
        if (o > 0 && z > 0) std::printf("%-18s %.2f x %s (goal 1.10)\n", Ours, o / z, Zlib);
    };
    ratio("BM_DataFileWrite", "BM_ZlibDeflate");
    ratio("BM_DataFileRead", "BM_ZlibInflate");
    return 0;
}

