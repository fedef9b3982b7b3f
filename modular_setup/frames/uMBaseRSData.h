#pragma once
// The interface module's registers (the frame TMBaseRS of class 1) as plain
// data: the battery figures it holds, their checks and the write list.
//
//   128-147 capacities for full charge and 4..1 bars (x 225000, 32 bits
//   each), 148-155 charge and trickle current (x 1000), 156-171
//   self-discharge and the consumptions without record, with record and while
//   communicating (uA), 172-175 recharge and switch-off voltage (register
//   words, see RegisterToMV), 8 kept as read; written only: 9 and the reset
//   item -1 (0 none, 1 reset taking over the new parameters, 2 without).
//   Multi-byte values are big-endian.
#include <array>
#include <cstdint>

#include "modular_setup/uSetupData.h"

namespace modsetup {

constexpr int16_t cMBaseRSReset = -1;

// The entries in the order of their checks.
enum TMBaseRSEntry {
    rsCap100, rsCap80, rsCap60, rsCap40, rsCap20,
    rsChargeFast, rsChargeTrickle,
    rsDischargeOff, rsDischargeOn, rsDischargeRec, rsDischargeFast,
    rsRecharge, rsLowBat,
    rsEntryCount
};

// The values as the frame shows them: mAh, mA, uA, mV.
using TMBaseRSValues = std::array<uint64_t, rsEntryCount>;

// The defaults of the Defaults button.
TMBaseRSValues MBaseRSDefaults();

// The registers after the frame base's 0..4, in the order the read fills them.
void MBaseRSAddresses(TDataList& List);

// The shown values; LowBatStart := register 8. EAddressNotFound when one is
// missing.
TMBaseRSValues DecodeMBaseRS(const TDataList& List, uint8_t& LowBatStart);

// Register word -> millivolts: round((w - 5) / 169 * 1000) as an unsigned
// 16-bit number (a word below 5 wraps to a large number); the reverse
// round(mV * 169 / 1000 + 5) as 16 bits. Halves go to the even neighbour.
uint16_t RegisterToMV(uint16_t Word);
uint16_t MVToRegister(uint64_t MilliVolts);

// Whether entry E holds a value the module can take, given the others:
// capacities at most 19088 and falling from full charge to 1 bar, currents at
// most 4294967 with trickle below fast, consumptions rising from
// self-discharge to communication and at most 4294967295 (32 bits), voltages
// at most 6000 (checked in internal mode only).
bool MBaseRSValid(TMBaseRSEntry E, const TMBaseRSValues& V);

// The entry that is shown and focused when a write is refused: the last
// invalid one in check order (the voltages only in internal mode), or
// rsEntryCount when every entry is valid.
TMBaseRSEntry MBaseRSRefusedEntry(const TMBaseRSValues& V, bool Internal);

// Appends the write list after the frame base's name bytes: register 9 (0 for
// PC version 530 and up with register 8 read as 90, else 1), 128..171, the
// voltages (internal mode), and the reset item: 0 without Reset, else 1 when
// the new parameters are to be taken over, 2 when not.
void EncodeMBaseRS(const TMBaseRSValues& V, uint16_t PCVersion, uint8_t LowBatStart, bool Internal, bool Reset,
                   bool TakeOver, TDataList& List);

} // namespace modsetup
