/*
 * Converts the electrocardiogram module's bytes to TMUZDFields and back. DecodeMUZD derives the
 * measuring type and the filter choice from the input and display bytes, and MUZDDisplayByte
 * builds the display byte those tests recognise, so the two must change together. EncodeMUZD has
 * two separate write sequences: the debug one sends the stored bytes, the normal one replaces some
 * with fixed or derived values.
 */
#include "modular_setup/frames/uMUZDData.h"

#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
std::u32string Text(const TDataList& List, int16_t First)
{
    std::u32string s;
    for (int16_t i = 0; i < 4; ++i) s += QirToAscii(List.GetValue(static_cast<int16_t>(First + i)));
    return TrimText(s);
}

// Guarantees at least four characters, even for an empty text, so callers may index 0..3. Longer
// texts are not cut here; the writers simply stop after the fourth character.
std::u32string Padded(const std::u32string& Value)
{
    std::u32string s = TrimText(Value);
    if (s.size() < 4) s.resize(4, U' ');
    return s;
}

void AddText(TDataList& List, int16_t First, const std::u32string& Value)
{
    const std::u32string s = Padded(Value);
    for (size_t i = 0; i < 4; ++i) List.Add(static_cast<int16_t>(First + i), AsciiToQir(s[i]));
}

// Suits only the interval fields, because two zero bytes come back as 65536.
uint32_t Word(const TDataList& List, int16_t a)
{
    const uint32_t w = static_cast<uint32_t>(List.GetValue(a)) << 8 | List.GetValue(static_cast<int16_t>(a + 1));
    return w == 0 ? 65536 : w;
}

// Keeps just the low 16 bits. EncodeMUZD therefore turns 65536 and more into 0 first; otherwise
// 70000 would be stored as 4464.
void AddWord(TDataList& List, int16_t a, uint32_t w)
{
    List.Add(a, static_cast<int>((w >> 8) & 0xFF));
    List.Add(static_cast<int16_t>(a + 1), static_cast<int>(w & 0xFF));
}
} // namespace

int MUZDRecRateItem(uint32_t Divider)
{
    for (int i = 0; i < 3; ++i)
        if (cMUZDRecRates[i] == Divider) return i;
    return 0;
}

int MUZDPulseRateItem(uint32_t Interval)
{
    for (int i = 0; i < 4; ++i)
        if (cMUZDPulseRates[i] == Interval) return i;
    return 0;
}

// Pulse only gives 19 with the filter and 37 without, both signals 27 and 45. DecodeMUZD finds bit
// 3 set only in the latter pair and bit 1 only in 19 and 27. ECG only is 9 whatever the filter, so
// that choice reads back as off.
uint8_t MUZDDisplayByte(TMUZDMeasType Type, bool Filter1)
{
    if (Type == mtECGOnly) return 9;
    return static_cast<uint8_t>((Type == mtPulseOnly ? 1 : 9) + (Filter1 ? 18 : 36));
}

void MUZDAddresses(TDataList& List)
{
    for (int16_t a : {9, 16, 17, 20, 32, 35, 48, 49, 50, 51, 52, 53, 54, 55, 56}) List.Add(a);
    for (int16_t a = 128; a <= 159; ++a) List.Add(a);
}

TMUZDFields DecodeMUZD(const TDataList& List)
{
    TMUZDFields f;
    f.Flags = List.GetValue(9);
    f.Ramp = (f.Flags & 0x80) != 0;
    f.MeasRate = Word(List, 16);
    f.RecRate = List.GetValue(20);
    f.PulseRate = Word(List, 55);
    const uint8_t rec = List.GetValue(32);
    f.RecActive = (rec & 1) != 0;
    f.Overwrite = (rec & 2) != 0;
    const uint8_t mem = List.GetValue(35);
    // A size outside the three items becomes 0, and the next write stores that 0.
    f.MemSize = mem > 2 ? 0 : mem;
    f.Inputs = List.GetValue(48);
    f.Display = List.GetValue(49);
    // The test for 9 has to come first: 9 has bit 3 set and would otherwise count as ECG and
    // pulse.
    if ((f.Inputs & 1) == 0 || f.Display == 9)
        f.MeasType = mtECGOnly;
    else
        f.MeasType = (f.Display & 8) != 0 ? mtECGAndPulse : mtPulseOnly;
    f.Filter1 = (f.Display & 2) != 0;
    f.SensSlider = List.GetValue(50) & 31;
    // The byte runs against the slider: byte 10 shows as position 21, and encoding turns 21 back
    // into 10. The upper three bits are dropped.
    f.ZeroSlider = 31 - (List.GetValue(51) & 31);
    f.Sens1 = List.GetValue(52) & 31;
    f.Zero1 = List.GetValue(53) & 31;
    f.Filter = List.GetValue(54);
    f.ECG1Name = Text(List, 128);
    f.ECG1Unit = Text(List, 132);
    f.ECG2Name = Text(List, 136);
    f.ECG2Unit = Text(List, 140);
    f.HRAVGName = Text(List, 144);
    f.HRUnit = Text(List, 148);
    f.HRName = Text(List, 152);
    return f;
}

bool ValidMUZDMeasRate(int64_t v) { return v >= 1 && v <= 65536; }
bool ValidMUZDByte(int64_t v) { return v >= 0 && v <= 255; }

void EncodeMUZD(const TMUZDFields& F, bool Debug, TDataList& List)
{
    const int rec = (F.RecActive ? 1 : 0) | (F.Overwrite ? 2 : 0);
    const int recRate = F.RecRate < 256 ? static_cast<int>(F.RecRate) : 0;
    const uint32_t pulse = F.PulseRate >= 65536 ? 0 : F.PulseRate;
    const std::u32string hrUnit = Padded(F.HRUnit);
    // Only this form sends byte 9, and with it the ramp bit, as well as bytes 52 to 54 and the
    // names and unit of the second ECG channel.
    if (Debug) {
        List.Add(9, (F.Flags & 0x7F) | (F.Ramp ? 0x80 : 0));
        AddWord(List, 16, F.MeasRate >= 65536 ? 0 : F.MeasRate);
        List.Add(32, rec);
        List.Add(20, recRate);
        AddWord(List, 55, pulse);
        List.Add(35, F.MemSize);
        List.Add(54, F.Filter);
        List.Add(48, F.Inputs);
        List.Add(50, F.SensSlider & 31);
        List.Add(51, (31 - F.ZeroSlider) & 31);
        List.Add(52, F.Sens1 & 31);
        List.Add(53, F.Zero1 & 31);
        List.Add(49, F.Display);
        AddText(List, 128, F.ECG1Name);
        AddText(List, 132, F.ECG1Unit);
        AddText(List, 136, F.ECG2Name);
        AddText(List, 140, F.ECG2Unit);
        AddText(List, 144, F.HRAVGName);
        AddText(List, 152, F.HRName);
        // The heart rate unit is stored twice, at 148 and 156, and both copies must match;
        // DecodeMUZD reads only the first.
        for (int16_t i = 0; i < 4; ++i) {
            List.Add(static_cast<int16_t>(148 + i), AsciiToQir(hrUnit[size_t(i)]));
            List.Add(static_cast<int16_t>(156 + i), AsciiToQir(hrUnit[size_t(i)]));
        }
        return;
    }
    // MeasRate, Inputs and Display are ignored from here on: interval and inputs are fixed at 5,
    // and byte 49 follows from the type and filter. Inputs 5 has bit 0 set, without which
    // DecodeMUZD would report ECG only for every type.
    AddWord(List, 16, 5);
    List.Add(49, MUZDDisplayByte(F.MeasType, F.Filter1));
    List.Add(48, 5);
    List.Add(32, rec);
    List.Add(20, recRate);
    AddWord(List, 55, pulse);
    List.Add(35, F.MemSize);
    List.Add(50, F.SensSlider & 31);
    List.Add(51, (31 - F.ZeroSlider) & 31);
    AddText(List, 128, F.ECG1Name);
    AddText(List, 132, F.ECG1Unit);
    AddText(List, 144, F.HRAVGName);
    AddText(List, 152, F.HRName);
    AddText(List, 148, hrUnit);
    AddText(List, 156, hrUnit);
}

} // namespace modsetup
