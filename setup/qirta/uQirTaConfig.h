#pragma once
// Pages "Diverses" and "Intern" of the QirTa set-up window without the
// window: which groups the logger has, the values shown, and the collects that
// write them into the image (the first with its audit piece, the second with
// its check of the sensor groups).
#include <array>
#include <cstdint>
#include <string>

#include "device/uQirTa.h"
#include "setup/common/uSetupAudit.h"
#include "setup/common/uSetupFields.h"

namespace qirtapages {

using qirta::TQirTa;

// ---- page 2 "Diverses" ----

struct TQirTaSettingsLayout {
    bool Info = true, Cal = true, RhT = true;
    bool Analog4 = false; // four analog inputs
    bool Analog5 = false; // the light input
    bool Acc = false;     // acceleration user calibration
};
TQirTaSettingsLayout LayoutSettingsPage(const TQirTa& Image);
// The range radio's caption: "16" + "g" when the 2 g caption holds a "g", else "G".
std::string Rbn10gCaption(const std::string& Rbn2gCaption);

// One row of an analog group as the QirPe window has it.
using TQirTaAnalogRow = setup::TAnalogRow;

struct TQirTaSettingsForm {
    TQirTaSettingsLayout Layout;
    std::array<TQirTaAnalogRow, 4> Rows; // four-input group, A1..A4
    std::string PreTime = "0";
    TQirTaAnalogRow Light;               // light group (name unused)
    bool Rbn10g = false;
    std::string Name, CalInfo;
    double CalDate = 0;
    bool CalEn = false; // "Werte ändern"
    int RhItem = 0;     // 0 "inaktiv", 1 "RH/%"
    int TItem = 0;      // 0 "inaktiv", 1 "T/°C", 2 "T(RH)/°C"
    // RH: set 1, actual 1, set 2, actual 2; then T likewise.
    std::array<std::string, 8> Points;
};

constexpr int cNameLength = 12, cCalInfoLength = 8;
// The number formats of an analog input, by index.
extern const char* const cAnalogFormats[6];

void ShowSettingsPage(TQirTa& Image, TQirTaSettingsForm& f);
void ShowAdjustment(TQirTa& Image, TQirTaSettingsForm& f);
// Writes the page into the image and adds the general audit piece; always true.
bool CollectSettingsPage(TQirTa& Image, const TQirTaSettingsForm& f, setup::TAuditPieces& Logs);
void CollectAdjustment(TQirTa& Image, const TQirTaSettingsForm& f);
// The factory scaling of the enabled four-input rows and a start-up time of 1.
void AnalogDefaults4(TQirTaSettingsForm& f);
void AnalogDefaultLight(TQirTaSettingsForm& f);
// The user acceleration calibration := the internal one.
void CopyInternToUserCal(TQirTa& Image);
// The start-up time as stored: 0..60000.
uint16_t ClampPreTime(long long Seconds);

// ---- page 4 "Intern" ----

// The sensor groups of both check lists, in item order.
constexpr std::array<uint16_t, 4> cSensorGroups = {0x0003, 0x001C, 0x0060, 0x0080};
constexpr uint16_t cLightSFHBit = 0x0100;

struct TQirTaInternForm {
    std::string SN;
    std::array<bool, 4> List1{}; // available (CH_MASK)
    std::array<bool, 4> List2{}; // built in (CH_MASK2)
    int AdcItem = 0;             // 0 none, 1 light, 2 four inputs, 3 light SFH
    bool Bar14 = false;          // rbn14, else rbnBaro
    bool TC = false, Neg = false, SD = false, ExtShock = false;
    std::string Accu;
};

void ShowInternPage(const TQirTa& Image, TQirTaInternForm& f);
// Writes the page into the image: the refusal text, or empty. A refusal
// leaves the image as it was.
std::string CollectInternPage(TQirTa& Image, const TQirTaInternForm& f);

} // namespace qirtapages
