#pragma once
// The page decoders of the Zeb loggers (classes 100 to 102). After the
// header: the battery word (bytes 12-13), then rows of one word per recorded
// data channel in channel order, every row starting with the lowest channel.
// $FFFF ends the data, $82FE stands for -1; the values are converted to
// physical ones as the rows are decoded.
#include "modular/uPage.h"

namespace modular {

// Class 100, humidity and temperature: header channels 0-5, battery channel 8.
class T_Zeb_HT_Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Class 101: header channels 0-4 unconverted, battery channel 5, rows 4
// intervals apart.
class T_Zeb_WAP_Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    int64_t GetInterval() override;
    void ReadData(TDataChannels& DataChannels) override;
};

// Class 102 before firmware 1.28: channels 0-8 by header groups, battery
// channel 9, rows 4 intervals apart.
class T_S_Page : public TPage {
public:
    using TPage::TPage;
    int64_t GetChannelMask() override;
    int64_t GetInterval() override;
    void ReadData(TDataChannels& DataChannels) override;

protected:
    // With FlaggedTemperature, channel 0 is the flagged temperature word of
    // firmware 1.32.
    void ReadGroups(TDataChannels& DataChannels, bool FlaggedTemperature);
};

// Class 102, firmware 1.28 to 1.31: the measure word in seconds (1 .. 46799),
// no divider.
class T_QirPe_Page : public T_S_Page {
public:
    using T_S_Page::T_S_Page;
    int64_t GetInterval() override;
};

// Class 102 from firmware 1.32: channel 0 is a flagged temperature word in
// 0.01 deg C. Bit 14 set: (w and $7FF) x 70 / 2047 - 10 deg C (-11 deg C in
// the test mode, setting "Test" = 1, when bit 13 is set too); bit 14 clear:
// (w and $FFF) / 16 deg C, negative with bit 12.
class T_QirPe_2_Page : public T_QirPe_Page {
public:
    using T_QirPe_Page::T_QirPe_Page;
    void ReadData(TDataChannels& DataChannels) override;
};

// The flagged temperature word of T_QirPe_2_Page in 0.01 deg C.
double FlaggedTemperature(int16_t Raw);

} // namespace modular
