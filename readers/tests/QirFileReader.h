/*
 * Turns a saved file into one plain TQirFile that tests can compare field by field. ReadQirFile
 * walks the blocks in file order, notes each type and appends list contents to the matching
 * vector, so repeated blocks of a list type add up. Data rows depend on the module names read
 * before them, as their count gives the row width.
 */
#pragma once
// Reads back what a reader's save thread wrote, block by block, with TDataFile.
#include "datafile/uDataFile1V0.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace readertest {

struct TQirFile {
    struct TLimit {
        Word al = 0, rl = 0;
        float l1 = 0, l2 = 0;
    };
    struct TCal {
        Word valid = 0;
        std::string info;
        double date = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Bit patterns allow exact comparison, even of a NaN, which is unequal to itself as a float.
    // bits[i] belongs to modules[i].
    struct TRow {
        double t = 0;
        std::vector<uint32_t> bits; // the Singles as bit patterns
        // at() throws std::out_of_range for a column the row lacks.
        float Value(size_t i) const { return std::bit_cast<float>(bits.at(i)); }
    };
    std::vector<Word> types;
    std::string creator;
    Word major = 0, minor = 0;
    double start = 0;
    std::vector<std::string> modules, loggerNames, channels, units;
    std::vector<int32_t> serials;
    std::vector<std::string> logger; // block 9: name, serial number, revision
    std::vector<std::pair<Word, Word>> classVersion;
    std::vector<double> clockDiff;
    std::vector<double> timeDelay; // block 10
    std::vector<TLimit> limits;
    std::vector<TCal> cals;
    std::vector<TRow> rows;
    int dataBlocks = 0;
    size_t maxDataBlock = 0;
};

inline TQirFile ReadQirFile(const std::string& name)
{
    TQirFile f;
    auto d = TDataFile::CreateLoad(name);
    // A file that cannot be loaded gives the default result; its empty types list tells it from a
    // loaded file, which has at least btHeader.
    if (!d->IsLoadOk()) return f;
    f.types.push_back(btHeader);
    while (d->ReadBlock()) {
        const Word t = d->BlockType();
        f.types.push_back(t);
        // This is asked before each entry, not each field, so a list block must hold whole
        // entries.
        auto more = [&] { return d->BlockPos() < d->BlockSize(); };
        switch (t) {
        case btCreator:
            f.creator = d->ReadString();
            f.major = d->ReadWord();
            f.minor = d->ReadWord();
            break;
        case btStart: f.start = d->ReadDouble(); break;
        case btModule: while (more()) f.modules.push_back(d->ReadString()); break;
        case btLoggerName: while (more()) f.loggerNames.push_back(d->ReadString()); break;
        case btSerialNo: while (more()) f.serials.push_back(d->ReadLongint()); break;
        case btLogger: while (more()) f.logger.push_back(d->ReadString()); break;
        case btChannel: while (more()) f.channels.push_back(d->ReadString()); break;
        case btUnit: while (more()) f.units.push_back(d->ReadString()); break;
        case btClassVersion:
            while (more()) {
                Word c = d->ReadWord();
                f.classVersion.push_back({c, d->ReadWord()});
            }
            break;
        case btClockDiff: while (more()) f.clockDiff.push_back(d->ReadDouble()); break;
        case btTimeDelay: while (more()) f.timeDelay.push_back(d->ReadDouble()); break;
        case btLimits:
            while (more()) {
                TQirFile::TLimit l;
                l.al = d->ReadWord();
                l.rl = d->ReadWord();
                l.l1 = d->ReadSingle();
                l.l2 = d->ReadSingle();
                f.limits.push_back(l);
            }
            break;
        case btCalibration:
            while (more()) {
                TQirFile::TCal c;
                c.valid = d->ReadWord();
                c.info = d->ReadString();
                c.date = d->ReadDouble();
                c.x0 = d->ReadSingle();
                c.y0 = d->ReadSingle();
                c.x1 = d->ReadSingle();
                c.y1 = d->ReadSingle();
                f.cals.push_back(c);
            }
            break;
        case btData:
            // Both figures are taken before decoding, so blocks whose rows are not decoded count
            // too.
            ++f.dataBlocks;
            f.maxDataBlock = std::max(f.maxDataBlock, d->BlockSize());
            // Without module names the rows cannot be taken apart.
            while (!f.modules.empty() && more()) {
                TQirFile::TRow r;
                // A row is one Double and one Single per module: with 3 modules 8 + 3 x 4 = 20
                // bytes, so a block of 100 bytes gives 5 rows.
                r.t = d->ReadDouble();
                for (size_t i = 0; i < f.modules.size(); ++i) r.bits.push_back(SampleBits(d->ReadSingle()));
                f.rows.push_back(r);
            }
            break;
        // Other types leave just their entry in types; the next ReadBlock goes on past their
        // contents.
        default: break;
        }
    }
    return f;
}

} // namespace readertest
