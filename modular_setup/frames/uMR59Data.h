#pragma once
// The one-channel modules (temperature, class 9; heart rate, class 10): the
// record settings at 9, 16-20, 32 and the channel block at 128-143.
#include "modular_setup/frames/uFrameRules.h"

namespace modsetup {

// 1/s, every 10 s, 30 s, 60 s.
extern const TRateItem cOneChannelRates[4];

struct TOneChannelFields {
    TRecordSettings Record;
    TChannelLimits Channel;
};

// The addresses after the frame base's 0..4: 9, 16, 17, 20, 32, 128..143.
void OneChannelAddresses(TDataList& List);
TOneChannelFields DecodeOneChannel(const TDataList& List);
// The checks before writing, in their order: the divider, then in internal
// mode the minimum and the maximum. The first invalid field's name, if any.
std::optional<std::string> CheckOneChannel(const TOneChannelFields& F, bool Internal);
// After the name bytes: 9, 16-19, 20, 32, 128-131 and in internal mode
// 132-135, 137, 138-139, 142-143. The texts in F become the padded ones.
void EncodeOneChannel(TOneChannelFields& F, bool Internal, TDataList& List);

// What Defaults sets (the module name is the frame base's).
TOneChannelFields R59Defaults();
TOneChannelFields JWDefaults();

} // namespace modsetup
