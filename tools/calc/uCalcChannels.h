#pragma once
// The curves of the calculated-channel tool: the input curves read from a
// measurement file and the output curves computed from them, each a list of
// points in time order, with the reading positions of the merge that steps
// through the common time stamps of several curves.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/calc/uCalcExpress.h"

// One point of a curve: days after the start time of the file, and its value.
struct TCalc {
    TCalc() = default;
    TCalc(double _Time, float _Value) : Time(_Time), Value(_Value) {}
    double Time = 0;
    float Value = 0;
};

class TCalcChannel {
public:
    std::vector<TCalc> Points; // in time order
    int Count() const { return static_cast<int>(Points.size()); }
    void Clear() { Points.clear(); }

    // Reading position of the merge: index of the current point, its time and value.
    int ReadPtr = 0;
    double ReadTime = 0;
    float ReadValue = 0;
    bool bUsed = false;     // takes part in the current merge
    std::string sCalcName;  // the curve letter of an input curve
    std::string sModul, sSensor, sUnit;
    std::string sFormel;    // the formula of an output curve

    // The value at time t: the current point's value when its time is t, else
    // the straight line from the previous point to the current one; 0 when
    // there is no previous point (the curve starts after t).
    double Calculate(double time) const;
    // The current point's value when the curve is used and the point lies at t,
    // else the no-value marker.
    float GetValue(double time) const;

    // Index of the point at t, else of the first point after t, by bisection;
    // -1 when t lies after the last point.
    int Search(double time) const;
    void SetReadPtr(int Index);
};

class TCalcChannels {
public:
    std::vector<TCalcChannel> Items;
    int Count() const { return static_cast<int>(Items.size()); }
    TCalcChannel& operator[](int Index) { return Items.at(static_cast<std::size_t>(Index)); }
    const TCalcChannel& operator[](int Index) const { return Items.at(static_cast<std::size_t>(Index)); }
    TCalcChannel& Add() { return Items.emplace_back(); }
    void Clear() { Items.clear(); }

    std::string sFilename;                 // the input, respectively the output file
    std::string sQirName, sQirSN, sQirRev; // logger of block 9 (output list)

    // Appends a point to the curve at Pos; a position outside the list is ignored.
    void AddData(int Pos, double Time, float Value);

    // Merge of the used curves. InitPointers: false when no curve is used or a
    // used curve holds no point; else every used curve starts at the earliest
    // first point of them all.
    bool InitPointers();
    // The smallest reading time of the used curves (0 when none is used).
    double GetTime() const;
    // Every used curve at t moves to its next point; a curve without one stops
    // being used. bFalseIfAllEmpty false: false as soon as a curve runs out,
    // else true when a curve moved. bFalseIfAllEmpty true: true while any curve
    // is still used, so no later point of another curve is left behind.
    bool Next(double time, bool bFalseIfAllEmpty);
    // Curves without points are not used, the others are used from their first point.
    bool ClearPointers();
    bool AnyUsed() const;
};

// The curve letter of the input curve at position i: "A" to "Z", then "A0", "A1", ...
std::string CalcName(int i);

// Kinds of calculation errors.
enum : int {
    ceInput = 0,    // the input cannot be opened or is not a measurement file
    ceOutput = 1,   // the output cannot be created
    ceFormula = 2,  // a formula does not parse
    ceVariable = 3, // a formula names a letter that is no input curve
    ceMerge = 5,    // the merge cannot start
    ceResources = 6, // the system ran short of memory or threads (the reason says which)
    ceDamaged = 7,   // the input breaks off: sReason is the whole statement
};

// The last calculation error, read by the window after an error message.
struct TCalcErrors {
    int nType = 0;
    int nChannel = -1; // 0-based output curve, -1 when none
    int Math = 0;      // evaluation errors of the last calculation
    std::string sReason; // why a file failed, in the system's words (empty when not known)
    bool bSameFile = false; // ceOutput: the output is the input file
    int nInput = -1;   // ceMerge: the input curve that holds no point, -1 when none
    // The first evaluation that failed: its output curve (0-based), its time
    // (seconds after the input's start) and why (an overflow also for a
    // result beyond a stored value); none when not known (a formula with
    // togglesign is not evaluated twice).
    int nFirstChannel = -1;
    double dFirstSeconds = 0;
    std::optional<TCalcMathKind> FirstWhy;
};
extern TCalcErrors CalcErrors;
