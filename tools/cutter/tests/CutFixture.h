#pragma once
// Measurement files for the cutter tests and a reader of what a cut wrote.
#include "datafile/uDataFile1V0.h"
#include "tools/qir2csv/tests/QirFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A file that deflates badly, for outputs larger than a file size limit:
// three channels of pseudo-random values in Blocks data blocks of 1000
// records, one a second.
inline void WriteNoisyFile(const std::string& sFile, int Blocks)
{
    TQirFixture q(sFile);
    q.Start(ExampleStart()).Strings(btModule, {"M1", "M2", "M3"}).Strings(btChannel, {"A", "B", "C"});
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / 65536.0f;
    };
    for (int b = 0; b < Blocks; ++b) {
        std::vector<TQirFixture::TRecord> records;
        for (int i = 0; i < 1000; ++i) records.push_back({double(b * 1000 + i), {next(), next(), next()}});
        q.Data(records);
    }
}

// A reader's file of three channels with every block the cutter meets: the
// per-channel blocks, those it drops (9, 10, 12, 15, 20) and two data blocks.
// Records (seconds: values): 0: 1 2 3; 10: 4 NoValue 6; 20: 7 8 GapValue;
// 30: NoValue 9 NoValue | 40: 10 11 12; 50: GapValue NoValue NoValue.
inline void WriteThreeChannels(const std::string& sFile, bool bCreator = true)
{
    TQirFixture q(sFile);
    if (bCreator) q.Creator("qirta_reader.exe", 2, 3);
    q.Start(ExampleStart())
        .Strings(btModule, {"M1", "M2", "M3"})
        .Block(btSerialNo, [](TDataFile& f) { for (int32_t v : {101, 102, 103}) f.WriteLongint(v); })
        .Block(btClassVersion, [](TDataFile& f) {
            for (Word v : {1, 2, 3}) {
                f.WriteWord(v);
                f.WriteWord(0x0100 + v);
            }
        })
        .Strings(btChannel, {"A", "B", "C"})
        .Strings(btUnit, {"°C", "%rH", "V"})
        .Strings(btLogger, {"Logger", "4711", "1"})
        .Doubles(btTimeDelay, {0, 0, 0})
        .Block(btLimits, [](TDataFile& f) {
            for (int i = 1; i <= 3; ++i) {
                f.WriteWord(Word(i));
                f.WriteWord(Word(10 + i));
                f.WriteSingle(float(i));
                f.WriteSingle(float(-i));
            }
        })
        .Strings(btLoggerName, {"L1", "L2", "L3"})
        .Doubles(btClockDiff, {1, 2, 3})
        .Strings(btCreatorText, {"old.exe", "1.00.00"})
        .Data({{0, {1, 2, 3}}, {10, {4, NoValue, 6}}, {20, {7, 8, GapValue}}, {30, {NoValue, 9, NoValue}}})
        .Data({{40, {10, 11, 12}}, {50, {GapValue, NoValue, NoValue}}});
}

struct TCutLook {
    std::vector<int> Blocks; // types after the header
    std::map<int, std::vector<std::string>> Texts; // per type, every entry as text
    struct TRecord {
        double Seconds;
        std::vector<uint32_t> Bits;
    };
    std::vector<TRecord> Records;
    int DataBlocks = 0;
    double Start = 0; // block 2
};

inline TCutLook LookAt(const std::string& sFile)
{
    TCutLook l;
    auto f = TDataFile::CreateLoad(sFile);
    if (!f->IsLoadOk()) return l;
    std::size_t channels = 0;
    auto more = [&] { return f->BlockPos() + 1 < f->BlockSize(); };
    for (;;) {
        // An empty block ends reading in the container: look at the stream's
        // block type list only up to there.
        if (!f->ReadBlock()) break;
        const int type = f->BlockType();
        l.Blocks.push_back(type);
        std::vector<std::string>& t = l.Texts[type];
        switch (type) {
        case btCreator:
        {
            t.push_back(f->ReadString());
            const Word major = f->ReadWord();
            t.push_back(std::to_string(major) + "." + std::to_string(f->ReadWord()));
            break;
        }
        case btStart: l.Start = f->ReadDouble(); break;
        case btSerialNo:
            while (more()) t.push_back(std::to_string(f->ReadLongint()));
            break;
        case btClassVersion:
            while (more()) {
                const Word c = f->ReadWord();
                t.push_back(std::to_string(c) + "/" + std::to_string(f->ReadWord()));
            }
            break;
        case btLimits:
            while (more()) {
                const Word a = f->ReadWord();
                const Word r = f->ReadWord();
                const float l1 = f->ReadSingle();
                const float l2 = f->ReadSingle();
                t.push_back(std::to_string(a) + "/" + std::to_string(r) + "/" + std::to_string(int(l1)) + "/" +
                            std::to_string(int(l2)));
            }
            break;
        case btData:
            ++l.DataBlocks;
            while (more()) {
                TCutLook::TRecord r{f->ReadDouble() * 86400.0, {}};
                for (std::size_t i = 0; i < channels; ++i) r.Bits.push_back(SampleBits(f->ReadSingle()));
                l.Records.push_back(r);
            }
            break;
        default:
            while (more()) t.push_back(f->ReadString());
            if (type == btModule) channels = t.size();
            break;
        }
    }
    return l;
}

inline uint32_t Bits(float v) { return SampleBits(v); }
