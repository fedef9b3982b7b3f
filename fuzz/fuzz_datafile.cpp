// Measurement-file reader on arbitrary bytes. The first byte picks the mode:
// bit 0 clear: the rest is the file as it is (zlib stream); set: the rest is
// the decompressed block stream, compressed here, so the block decoding sees
// well-formed zlib, and bit 2 puts a valid header block before it. Bit 1
// switches internal mode. Every block read is also
// passed through CopyBlock into a second file that must read back the same.
#include "datafile/uDataFile1V0.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string TempPath(const char* tag)
{
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    return dir + "/fuzz_datafile_" + std::to_string(getpid()) + tag;
}

void WriteFile(const std::string& path, const uint8_t* p, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (n) fwrite(p, 1, n, f);
    fclose(f);
}

// Reads the typed fields of a block as the suite's readers do.
void Decode(TDataFile& f, int& channels)
{
    try {
        switch (f.BlockType()) {
        case btCreator: f.ReadString(); f.ReadWord(); f.ReadWord(); break;
        case btStart: f.ReadDouble(); break;
        case btModule:
            channels = 0;
            while (f.BlockPos() < f.BlockSize()) f.ReadString(), ++channels;
            break;
        case btData:
            while (f.BlockPos() < f.BlockSize()) {
                if (!IsValidDataTime(1, f.ReadDouble(), [](const std::string&) {})) break;
                for (int c = 0; c < channels; ++c) f.ReadSingle();
            }
            break;
        case btCalibration:
            while (f.BlockPos() < f.BlockSize()) {
                f.ReadWord(); f.ReadString(); f.ReadDouble();
                for (int i = 0; i < 4; ++i) f.ReadSingle();
            }
            break;
        case btRecordList: f.ReadExtended(); f.ReadSmallint(); f.ReadLongint(); break;
        default:
            while (f.BlockPos() < f.BlockSize()) f.ReadString();
        }
    } catch (const EReadError&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string in = TempPath(".qir"), copy = TempPath("_copy.qir");
    if (size == 0) return 0;
    SetDataFileInternalMode(data[0] & 2);
    if (data[0] & 1) {
        static const uint8_t header[] = {0, 0, 15, 0, 9, 0, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0};
        std::vector<uint8_t> raw;
        if (data[0] & 4) raw.assign(header, header + sizeof header);
        raw.insert(raw.end(), data + 1, data + size);
        std::vector<uint8_t> z(compressBound(raw.size()));
        uLongf n = z.size();
        if (compress2(z.data(), &n, raw.data(), raw.size(), 1) != Z_OK) abort();
        WriteFile(in, z.data(), n);
    } else {
        WriteFile(in, data + 1, size - 1);
    }

    std::vector<std::pair<Word, std::vector<uint8_t>>> blocks;
    {
        auto f = TDataFile::CreateLoad(in);
        auto out = TDataFile::CreateSave(copy);
        if (!f->IsLoadOk()) return 0;
        int channels = 0, count = 0;
        while (f->ReadBlock() && ++count < 100000) {
            out->CopyBlock(*f);
            out->WriteBlock();
            blocks.emplace_back(f->BlockType(), std::vector<uint8_t>(f->BlockSize()));
            Decode(*f, channels);
        }
        out->Commit();
    }
    auto back = TDataFile::CreateLoad(copy);
    if (!back->IsLoadOk()) abort();
    for (const auto& b : blocks) {
        if (!back->ReadBlock() || back->BlockType() != b.first || back->BlockSize() != b.second.size()) abort();
    }
    if (back->ReadBlock()) abort();
    return 0;
}
