/*
 * Decodes Zeb logger pages into physical values. Each ReadData picks the data mask and passes
 * ReadZebRows a function that converts one complete row; ReadZebRows does the shared work of
 * reading the battery word, splitting the rows and keeping time through the page's own
 * GetInterval. GetChannelMask adds the battery channel so that a data channel is created for it,
 * but the mask given to ReadZebRows must leave it out, since the rows hold no battery word.
 */
#include "modular/uPageZeb.h"

#include "foundation/uQirReg1V0.h"
#include "modular/uSensors.h"

#include <algorithm>
#include <array>

namespace modular {

namespace {

using TRow = std::array<int16_t, 32>;

bool Recorded(int64_t D, int Channel) { return uint64_t(D) >> Channel & 1u; }

// The battery word at the page time, then the rows of the data mask D: Emit
// gets each complete row (indexed by channel) and its time.
template <class TBattery, class TEmit>
void ReadZebRows(TPage& Page, TDataChannels& DataChannels, int64_t D, int BatteryChannel, TBattery Battery,
                 TEmit Emit)
{
    const int64_t interval = Page.GetInterval();
    if (D == 0 || interval == 0) return;
    const int n = CountBits64(D);
    int64_t time = Page.GetTime();
    if (Page.Size() >= 14) {
        const int16_t b = int16_t(Page.Word(12));
        if (IsValidRawValue(b)) DataChannels.AddData(BatteryChannel, Battery(b), time);
    }
    TRow raw{};
    for (TPageCursor c(Page, 14); c.Fits(2 * size_t(n));) {
        for (int k = 0; k < n; ++k) {
            const uint16_t w = c.Word();
            // Both marks are compared as unsigned words: $FFFF as a signed value is -1, which is
            // why a real -1 needs the substitute $82FE. Returning here drops a row that has been
            // read only in part, because Emit runs after its last word.
            if (w == 0xFFFF) return;
            const int ch = IndexOfBit64(k, D);
            if (ch < int(raw.size())) raw[size_t(ch)] = w == 0x82FE ? int16_t(-1) : int16_t(w);
        }
        Emit(raw, time);
        time += interval;
    }
}

double ZebBattery(int16_t Raw) { return AdcToVoltage(Raw, 0, 0); }

} // namespace

// ---- class 100 ----

int64_t T_Zeb_HT_Page::GetChannelMask() { return Byte(1) | 0x100; }

void T_Zeb_HT_Page::ReadData(TDataChannels& DataChannels)
{
    const int64_t d = Byte(1);
    // Data channels end at 5; a header with bit 6 or 7 set yields nothing, not even the battery
    // sample.
    if (d > 0x3F) return;
    ReadZebRows(*this, DataChannels, d, 8, ZebBattery, [&](const TRow& r, int64_t t) {
        // The humidity conversion needs the temperature word of the same row, so one invalid word
        // of the two suppresses the humidity sample. Without a temperature channel the word counts
        // hundredths: 4523 gives 45.23.
        if (Recorded(d, 0) && Recorded(d, 1)) {
            if (IsValidRawValue(r[0]) && IsValidRawValue(r[1])) DataChannels.AddData(0, ShtHumidity(r[0], r[1]), t);
        } else if (Recorded(d, 0) && IsValidRawValue(r[0])) {
            DataChannels.AddData(0, r[0] / 100.0, t);
        }
        if (Recorded(d, 1) && IsValidRawValue(r[1])) DataChannels.AddData(1, ShtTemperature(r[1]), t);
        if (Recorded(d, 2) && IsValidRawValue(r[2])) DataChannels.AddData(2, TempFromSixteenths(r[2]), t);
    });
}

// ---- class 101 ----

int64_t T_Zeb_WAP_Page::GetChannelMask() { return Byte(1) | 0x20; }
int64_t T_Zeb_WAP_Page::GetInterval() { return 4 * HeaderInterval(); }

void T_Zeb_WAP_Page::ReadData(TDataChannels& DataChannels)
{
    const int64_t d = Byte(1) & 0x1F;
    ReadZebRows(*this, DataChannels, d, 5, ZebBattery, [&](const TRow& r, int64_t t) {
        for (int ch = 0; ch <= 4; ++ch)
            if (Recorded(d, ch)) DataChannels.AddData(ch, r[size_t(ch)], t);
    });
}

// ---- class 102 ----

int64_t T_S_Page::GetChannelMask()
{
    const uint8_t h = Byte(1);
    // One header bit can switch on several channels: header 0x05 gives 0x200 + 0x001 + 0x038 =
    // 0x239, so a row has four words, channels 0, 3, 4 and 5.
    int64_t mask = 0x200; // the battery
    if (h & 0x01) mask |= 0x001;
    if (h & 0x02) mask |= 0x006;
    if (h & 0x04) mask |= 0x038;
    if (h & 0x08) mask |= 0x0C0;
    if (h & 0x10) mask |= 0x100;
    return mask;
}

int64_t T_S_Page::GetInterval() { return 4 * HeaderInterval(); }

void T_S_Page::ReadData(TDataChannels& DataChannels) { ReadGroups(DataChannels, false); }

void T_S_Page::ReadGroups(TDataChannels& DataChannels, bool FlaggedTemp)
{
    const int64_t d = GetChannelMask() & 0x1FF;
    const auto battery = [](int16_t Raw) { return Raw / 4096.0 * 3 * 2; };
    ReadZebRows(*this, DataChannels, d, 9, battery, [&](const TRow& r, int64_t t) {
        for (int ch = 0; ch <= 8; ++ch) {
            if (!Recorded(d, ch)) continue;
            const double raw = r[size_t(ch)];
            double v = raw;
            if (ch == 0) v = FlaggedTemp ? FlaggedTemperature(r[0]) : raw * 0.625;
            else if (ch >= 3 && ch <= 5) v = raw * 4;
            DataChannels.AddData(ch, v, t);
        }
    });
}

int64_t T_QirPe_Page::GetInterval()
{
    int64_t w = Word(10);
    if (w == 0) w = 1;
    // A zero word counts as one second, and a second is 1024 * 1000 ticks: 60 gives 61440000. The
    // factor 4 of T_S_Page does not apply.
    return std::min<int64_t>(w, 46799) * 1024 * 1000;
}

void T_QirPe_2_Page::ReadData(TDataChannels& DataChannels) { ReadGroups(DataChannels, true); }

double FlaggedTemperature(int16_t Raw)
{
    const uint16_t w = uint16_t(Raw);
    if (w & 0x4000) {
        if (RegCommon.iRegTest == 1 && (w & 0x2000)) return -1100;
        // The 11-bit value spans -10 to 60 deg C: 0x4000 gives -1000 and 0x47FF gives 6000.
        return ((w & 0x7FF) * 70.0 / 2047 - 10) * 100;
    }
    // 1/16 deg C in the 0.01 deg C of the other branch, so that both give
    // the temperature the set-up shows for the word.
    const double v = (w & 0xFFF) * 6.25;
    // Bit 12 is a sign beside a plain magnitude, not two's complement: 0x0190 gives 400 * 6.25 =
    // 2500 and 0x1190 gives -2500.
    return w & 0x1000 ? -v : v;
}

} // namespace modular
