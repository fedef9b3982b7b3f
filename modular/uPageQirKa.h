#pragma once
// The page decoders of the QirKa modules (the Zeb reader carries those of
// the module classes it shares). Sample words are big-endian signed 16-bit;
// "filtered" decoders skip values outside +-32000 but keep their place; the
// word $7FFF ends the data.
#include "modular/uPage.h"

namespace modular {

// Pressure modules (classes 2, 12), group pages: header channel k stands for
// the sub-channels 2k and 2k + 1, stored side by side as a pair of words.
class TPresGroupPage : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    void ReadData(TDataChannels& DataChannels) override;

protected:
    // Pairs from byte 12; each full row advances the time by RowIntervals x the interval.
    void ReadPairs(TDataChannels& DataChannels, int RowIntervals, bool Filter);
};

// As TPresGroupPage, rows 2 intervals apart (firmware from 1.12).
class TPresGroup2Page : public TPresGroupPage {
public:
    using TPresGroupPage::TPresGroupPage;
    void ReadData(TDataChannels& DataChannels) override;
};

// Pressure, extended header: bytes 12-27 hold one word per header channel j,
// the odd sub-channel 2j + 1 at the page time; from byte 28 the even
// sub-channels in rows.
class TPresExtPage : public TPresGroupPage {
public:
    using TPresGroupPage::TPresGroupPage;
    void ReadData(TDataChannels& DataChannels) override;
};

// Humidity (class 8), group pages: the pressure group layout, filtered.
class T_QEL2_GroupPage : public TPresGroupPage {
public:
    using TPresGroupPage::TPresGroupPage;
    void ReadData(TDataChannels& DataChannels) override;
};

// Humidity, standard pages: header channel k is sub-channel 2k; the generic
// rows on that mask (the first-channel field taken as it is).
class T_QEL2_StdPage : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
};

// Humidity from firmware 1.20: each header channel k occupies bits 8k..8k+7,
// the header's ext and group flags choosing which of them are stored.
class T_QEL2_A_Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    void ReadData(TDataChannels& DataChannels) override;

private:
    uint8_t Pattern() const;
};

// Class 4: the interval divided by byte 12 (when not 0), the first row byte
// 13 intervals after the page time, rows from byte 20.
class TOmtkPage : public TPage {
public:
    using TPage::TPage;
    int64_t GetInterval() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Temperature (class 9): byte 12 channels (clamped to the reader's mask
// width), first channel byte 13, sensor numbers in bytes 14-37, rows from
// byte 38, filtered.
class TR59Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    std::string GetChannelNameExt(int Index) override;
    uint8_t GetFirstChannel() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Class 11: header bit 0 is channel 0, header bit 1 the eight digital inputs
// 1 to 8, stored as the bits of one word.
class T_VVV_StdPage : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Valve switching test (class 13). Byte 12 the mode, byte 13 a start count.
// Mode 1: rows at a fixed interval (bytes 14-15, in ticks) from byte 18, the
// event word 32003 switching channel 4 to 1 until the row's end. Other
// modes: records of 8 bytes from byte 14 (a time step, then three words);
// a record that the page end cuts short is dropped.
class T_LAPK_ExtPage : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    int64_t GetInterval() override;
    int64_t GetTime() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Electrocardiogram (class 14): whole rows from the mask's first channel;
// with extended header the word of bytes 12-13 replaces the divider and the
// rows start at byte 14.
class T_UZD2_Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetInterval() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Analog and digital inputs (class 15): byte 12 the analog channels 0-7,
// byte 13 bits 0-5 the digital channels 8-13 and bit 6 DVIEW; a row is the
// analog words and one word of digital bits.
class T_K7W4_ExtPage : public TPage {
public:
    using TPage::TPage;
    bool DVIEW = false; // digital traces drawn two units apart
    int64_t GetChannelMask() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Flow (class 16), extended header: the generic rows from byte 14.
class T_DRUV_ExtPage : public TPage {
public:
    using TPage::TPage;
    void ReadData(TDataChannels& DataChannels) override;
};

} // namespace modular
