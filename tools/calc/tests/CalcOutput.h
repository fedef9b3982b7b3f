/*
 * Loads a file through TDataFile and sorts its blocks by type into plain strings, numbers and
 * vectors, which tests can compare directly.
 */
#pragma once
// A measurement file the calculation wrote, read back block by block.
#include "datafile/uDataFile1V0.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct TCalcOutput {
    std::vector<Word> Types; // after the header
    std::string sCreator;
    std::vector<std::string> Logger, Modules, Channels, Units;
    double Start = 0;
    std::vector<std::pair<double, std::vector<float>>> Records; // seconds

    static TCalcOutput Read(const std::string& sFile)
    {
        TCalcOutput o;
        auto f = TDataFile::CreateLoad(sFile);
        EXPECT_TRUE(f->IsLoadOk());
        // A string block carries no count, so strings are read until the block is used up; an
        // empty block gives an empty list.
        auto strings = [&] {
            std::vector<std::string> v;
            while (f->BlockPos() < f->BlockSize()) v.push_back(f->ReadString());
            return v;
        };
        while (f->ReadBlock()) {
            // Noted before the switch, so block types it skips still show up, in file order.
            o.Types.push_back(f->BlockType());
            switch (f->BlockType()) {
            case btCreator: o.sCreator = f->ReadString(); break;
            case btLogger: o.Logger = strings(); break;
            case btStart: o.Start = f->ReadDouble(); break;
            case btModule: o.Modules = strings(); break;
            case btChannel: o.Channels = strings(); break;
            case btUnit: o.Units = strings(); break;
            case btData:
                while (f->BlockPos() < f->BlockSize()) {
                    std::pair<double, std::vector<float>> r;
                    // Stamps are stored in days: 0.5 becomes 43200 s.
                    r.first = f->ReadDouble() * 86400.0;
                    // The module names give the values per record, so their block must precede the
                    // data; two modules make 8 + 2 * 4 = 16 bytes.
                    for (std::size_t k = 0; k < o.Modules.size(); ++k) r.second.push_back(f->ReadSingle());
                    o.Records.push_back(r);
                }
                break;
            default: break;
            }
        }
        return o;
    }
};
