/*
 * Assembles the data of the one-channel modules from the shared record and channel helpers, with
 * one channel block based at 128. Reading, checking and encoding are common to both modules; only
 * the default channels differ.
 */
#include "modular_setup/frames/uMR59Data.h"

#include "modular_setup/uModuleText.h"

namespace modsetup {

// The values count 1/1024 s, so 10 s is 10 * 1024 = 10240.
const TRateItem cOneChannelRates[4] = {
    {"      1/s", 1024}, {"alle 10s", 10240}, {"alle 30s", 30720}, {"alle 60s", 61440}};

void OneChannelAddresses(TDataList& L)
{
    AddRecordAddresses(L);
    AddRange(L, 128, 143);
}

TOneChannelFields DecodeOneChannel(const TDataList& L)
{
    return {ReadRecordSettings(L), ReadChannel(L, 128)};
}

std::optional<std::string> CheckOneChannel(const TOneChannelFields& F, bool Internal)
{
    // Outside internal mode the limits are not written, so a bad one must not block the write.
    if (!Internal) return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)}});
    return FirstInvalid({{"RecRate", ValidDivider(F.Record.Divider)},
                         {"Min", ValidLimit(F.Channel.Min, F.Channel.DP)},
                         {"Max", ValidLimit(F.Channel.Max, F.Channel.DP)}});
}

void EncodeOneChannel(TOneChannelFields& F, bool Internal, TDataList& L)
{
    AddRecordSettings(L, F.Record, Internal);
    AddChannel(L, 128, F.Channel, Internal);
}

TOneChannelFields R59Defaults()
{
    TOneChannelFields f;
    f.Channel = {U"T", std::u32string(1, cDegreeSign) + U"C", 2, 0, 50};
    return f;
}

TOneChannelFields JWDefaults()
{
    TOneChannelFields f;
    f.Channel = {U"HR", U"Bpm", 0, 0, 256};
    return f;
}

} // namespace modsetup
