#pragma once
// The flow module's parameter map (the frame TMDRUV, class 16): the analog
// input module's four calibrated channels (uMEKU6Data.h) and the channel
// mask at 78 (bit c set: channel c + 1 is active). The mask is written
// between the calibration and the channel blocks.
#include <array>

#include "modular_setup/frames/uMEKU6Data.h"

namespace modsetup {

struct TMDRUVFields : TMEKU6Fields {
    std::array<bool, cMEKU6Channels> Active{true, true, true, true};
};

// After the frame base's 0..4: 9, 16, 17, 20, 32, 48..71, 78, 128..191.
void MDRUVAddresses(TDataList& List);
// EAddressNotFound when the list lacks one of the addresses.
TMDRUVFields DecodeMDRUV(const TDataList& List);
// After the name bytes: 9, 16-19, 20, 32, the calibration Sens1 Zero1 ...,
// 78 (bits 0-3 from the channels' switches, the others 0), the four blocks
// with name, unit, decimal point and limits in every mode.
void EncodeMDRUV(const TMDRUVFields& F, bool Internal, TDataList& List);
uint8_t ChannelMaskByte(const std::array<bool, cMEKU6Channels>& Active);
// The analog input module's defaults with every channel active.
TMDRUVFields MDRUVDefaults(uint8_t Flags);

} // namespace modsetup
