#pragma once
// What the reader windows of every family decide alike, as plain logic: when
// two recordings of multiple-logger mode started together, and the programs
// started on the files a read-out saved.
#include <string>
#include <vector>

// Multiple-logger mode: recordings whose start times lie less than this apart
// belong together.
constexpr double cSameStartSec = 300.0;

// Start times in days since 2000-01-01. The difference is taken in seconds,
// and anything within a microsecond below 300 s counts as 300 s: whole seconds
// are no exact day fractions in a double, so a difference of exactly 300 s
// comes out a hair below it about as often as not.
bool StartedTogether(double StartDaysA, double StartDaysB);

// A program to start after saving: its file name and its arguments.
struct TAfterSaveProgram {
    std::string sProgram;
    std::vector<std::string> Params;
    bool operator==(const TAfterSaveProgram&) const = default;
};
