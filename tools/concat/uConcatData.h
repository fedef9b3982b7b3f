#pragma once
// The concatenation's channels: every channel's samples of all inputs must
// follow each other in time.
#include "tools/concat/uMergeData.h"

namespace concat {

// The channels' samples are not kept: each channel knows its last sample, so
// that the inputs can be checked to follow each other in time.
struct TDataChannel : TMergeChannel {
    bool bAny = false;   // a sample was taken
    double EndTime = -1; // time of the last sample (meaningful once there is one)
};

class TDataChannels : public TMergeChannels<TDataChannel> {
public:
    // A sample of the current file's channel FileChannel (ignored when no
    // output channel has it). False when the channel already had a sample at
    // or after Time: the inputs overlap.
    bool AddData(int FileChannel, double Time);
    // The same for output channel Channel.
    bool TakeSample(int Channel, double Time);
};

} // namespace concat
