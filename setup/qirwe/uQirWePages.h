#pragma once
// Pages 2 to 5 of the QirWe set-up window and its channel dialogs without the
// window: what each page shows of the model and how it is copied back. The
// windows copy their controls into these records and back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/uQirWe.h"

namespace qirwe {

// ---- page 2 "Diverses", sub-page "Allgemeines" ----
struct TSettingsForm {
    std::string Name;        // 12 characters
    std::string CalInfo;     // 8 characters
    double CalDate = 0;
    bool AnalogVisible = false; // box "Analog-Eingänge" (ADC_MODE not 0)
    std::string PreTime;     // "Vorlaufzeit/s", at most 4 digits
    bool PowerDown = false;  // "Energiesparmodus"
};
void FillSettings(const TQir& Qir, TSettingsForm& f);
// Always succeeds; the start-up time is limited to 0..60000.
void CollectSettings(TQir& Qir, const TSettingsForm& f);
// A start-up time text as the logger stores it: 0..60000 (not a number: 0).
uint16_t PreTimeValue(const std::string& s);

// ---- page 2, sub-page "Kanäle" ----
// A channel info is in use while bit 7 of its format is clear.
inline bool InfoInUse(const TQirChannelInfo& i) { return (i.nDispFmt & 0x80) == 0; }
// The channels of the list: enabled, with a factory option below 3.
std::vector<int> ChannelListChannels(const TQir& Qir);
struct TChannelRowText {
    std::string Caption, Name, Unit, Format, Changed, Adjust;
};
TChannelRowText ChannelRowText(const TQir& Qir, int Ch);
// The factory option allows the user's adjustment.
bool ChannelAdjustable(const TQir& Qir, int Ch);

// ---- page 3 "Anzeige" ----
constexpr uint8_t cDispEmptyLine = 0xFE;
enum TDispKind { dkValue, dkL1, dkL2 }; // "Messwert", "L1-Wert", "L2-Wert"
// A display line's choice: Channel -1 is the " " item (the empty line).
struct TDispLine {
    int Channel = -1;
    TDispKind Kind = dkValue;
    bool operator==(const TDispLine&) const = default;
};
// The code as the combos show it: $FE the empty line with "Messwert"; else
// the channel of the low 4 bits (-1 when it is not among Channels) and the
// kind of bit 7 (L1) or bit 6 (L2).
TDispLine DecodeDispLine(uint8_t Code, const std::vector<int>& Channels);
uint8_t EncodeDispLine(const TDispLine& Line);
// The enabled channels, the items of every channel combo.
std::vector<int> DisplayChannels(const TQir& Qir);
struct TDisplayForm {
    bool GroupView = true;   // "Gruppenanzeige" (else "Kanalanzeige")
    int Group = 0;           // item of "1".."4"
    int StartChannel = -1;   // channel of the start-up combo, -1 none
    std::array<TDispLine, 16> Lines{}; // 4 (g - 1) + (l - 1)
};
void ShowDisplaySettings(const TQir& Qir, TDisplayForm& f);
void CollectDisplaySettings(TQir& Qir, const TDisplayForm& f);

// ---- page 5 "Intern" ----
constexpr int cInternalItems = 6;
// The sensor items of both lists and their channel masks; item 3 differs in
// the OEM edition.
std::string InternalItemText(int Item, bool bOem);
uint16_t InternalItemMask(int Item, bool bOem);
struct TInternalForm {
    std::string SN;
    std::array<bool, cInternalItems> Available{}, Hardware{};
    bool Bar14 = false;      // "14 bar" (else "Barometer")
    bool TC = false, Neg = false;
    std::string Accu;
    bool AccuEnabled = true;
    std::string LogName, LogModel; // 11 characters each
    bool UserName = false;
    bool Default = false;
};
void FillInternal(const TQir& Qir, TInternalForm& f, bool bOem);
// The refusal text, or empty; a refusal leaves the model as it was.
std::string CollectInternal(TQir& Qir, const TInternalForm& f, bool bOem);

// ---- channel dialogs ----
// The display formats of the format combos: "0", "0.0" .. "0.0000".
std::vector<std::string> FormatList();
// A text in the six positions of the name and unit edits: cut to six, filled
// with blanks.
std::string SixPositions(const std::string& s);

struct TChannelFormatData {
    int mode = 0;            // 0 base quantity, 1 display quantity
    int channel = 0;
    bool bUserName = false;  // "Anwenderangaben verwenden"
    std::string sBaseName, sBaseUnit;
    uint8_t nBaseFmt = 0;
    std::string sUserName, sUserUnit;
    double dGain = 0, dOfs = 0;
    uint8_t nUserFmt = 0;
};
// The data of the base (mode 0) or display (mode 1) editor of a channel, and
// the result put back into the model's layer.
TChannelFormatData ChannelFormatData(const TQir& Qir, int Ch, int Mode);
void ApplyChannelFormat(TQir& Qir, const TChannelFormatData& d);
// The "°F" preset button: OEM edition, base quantity, channels 1, 6, 7, 8.
bool FahrenheitAvailable(bool bOem, int Mode, int Ch);

struct TChannelCalcData {
    std::string sOutName, sOutUnit, sInName, sInUnit;
    double dGain = 0, dOfs = 0;
};
// The line through (I1, S1) and (I2, S2): false when I1 = I2.
bool CalcChannelLine(double S1, double I1, double S2, double I2, double& Gain, double& Ofs);
// A number edit of the assistant: text that is no number counts as 0.
double NumberOrZero(const std::string& s);

struct TChannelCalData {
    std::string sPort;
    int nChannel = 0;
};
// The quantity the calibration points are in: the factory one, or the base
// one put over it when that is in use.
struct TCalQuantity {
    std::string Name, Unit;
    double Gain = 1, Ofs = 0;
    uint8_t Fmt = 0;
};
TCalQuantity CalQuantity(const TQir& Qir, int Ch);
// The text of a measured raw value in that quantity.
std::string MeasuredText(const TCalQuantity& q, int16_t Raw);

} // namespace qirwe
