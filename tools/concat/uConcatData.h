#pragma once
// The concatenation's samples: every channel keeps all its samples of all
// inputs, which must follow each other in time.
#include "tools/concat/uMergeData.h"

namespace concat {

struct TDataChannel : TMergeChannel {
    double EndTime = -1; // time of the last sample (meaningful once there is one)
};

class TDataChannels : public TMergeChannels<TDataChannel> {
public:
    // Appends a sample of the current file's channel FileChannel (ignored when
    // no output channel has it). False when the channel already holds a sample
    // at or after Time: the inputs overlap.
    bool AddData(int FileChannel, double Time, float Value);
    // Moves every sample by Days (and the last times with them).
    void ShiftTimes(double Days);
    // The earliest sample time of all channels; false without any sample.
    bool FirstTime(double& Time) const;
};

} // namespace concat
