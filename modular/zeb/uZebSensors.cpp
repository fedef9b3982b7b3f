/*
 * Turns raw words of the set-up record into displayable numbers and text. The type-2 converters
 * return a value together with its number of decimals, because the raw format decides both.
 * FormatValueText takes such a pair plus a unit and builds the final text. The functions keep no
 * state, so a result depends on the arguments and, for text, on the number format FormatFloat
 * applies.
 */
#include "modular/zeb/uZebSensors.h"

#include "foundation/uFormat.h"

namespace zeb {

// The range test comes before the table access, so a count such as -1 or 4 falls back to whole
// numbers instead of reading outside the four patterns. No blank is put before the unit; a caller
// who wants one passes it in sUnit.
std::string FormatValueText(int Decimals, const std::string& sUnit, double Value)
{
    static const char* const patterns[] = {"0", "0.0", "0.00", "0.000"};
    const char* p = Decimals >= 0 && Decimals <= 3 ? patterns[Decimals] : "0";
    return "= " + FormatFloat(p, Value) + sUnit;
}

// The PC version and the flag bits select the format. Below version 288 the word is signed
// sixteenths of a degree: 400 gives 25.0. From 288 on, bit 14 marks an 11-bit linear scale from
// -10 to 60: 0x4400 holds 1024 and gives about 25.02. With bTest on, bit 13 of such a word yields
// the fixed value -11, which lies just below that scale.
TShownValue Type2Temperature(int16_t Raw, uint16_t IdVerPc, bool bTest)
{
    const uint16_t w = static_cast<uint16_t>(Raw);
    if (IdVerPc < 288) return {0.0625 * Raw, 1};
    if (w & 0x4000) {
        if (bTest && (w & 0x2000)) return {-11, 2};
        return {(w & 0x7FF) / 2047.0 * 70 - 10, 2};
    }
    // Bit 12 carries the sign of the 12-bit magnitude.
    if (Raw <= 4095) return {0.0625 * (w & 0xFFF), 1};
    // With bit 12 set, 0x1190 is magnitude 0x190 = 400 and gives -25.0; this is sign and
    // magnitude, not two's complement.
    return {-0.0625 * (w & 0xFFF), 1};
}

// Bit 0 of Intersema or a firmware version below 272 means the word is whole mbar. Otherwise it
// counts tenths: 10132 becomes 1013.2, shown with one decimal.
TShownValue Type2Pressure(int16_t Raw, uint16_t Intersema, uint16_t IdVer)
{
    if ((Intersema & 1) || IdVer < 272) return {double(Raw), 0};
    return {Raw / 10.0, 1};
}

// The combined logger's reading is scaled by fixed factors, so 2048 gives 2048 / 4096 * 3 * 2 =
// 3.0 V. The other types use the two battery words of the record, which must therefore have been
// read before.
double BatteryVoltage(const TSetupData& d)
{
    if (d.ZebType == ztCombined) return d.BAT / 4096.0 * 3 * 2;
    return AdcToVoltage(d.BAT, d.BatSoll, d.BatIst);
}

} // namespace zeb
