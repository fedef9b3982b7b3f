#pragma once
// Page "Diverses" of the QirPe set-up window without the window: which boxes
// the logger has, the values shown, and the collect that writes them into the
// image with its audit piece.
#include <array>
#include <string>

#include "device/uQirPe.h"
#include "setup/common/uSetupAudit.h"
#include "setup/common/uSetupFields.h"

namespace setup {

// The analog box shown (at most one).
enum TAnalogBox { abNone, abAnalog, abAnalog2, abAnalog3, abAnalog4, abAnalog5 };

struct TSettingsLayout {
    bool PageVisible = false;
    bool Info = false, Cal = false, Acc = false, RhT = false;
    TAnalogBox Analog = abNone;
    bool PreTime3 = false;       // box 3 with its start-up time
    int HighRange = 10;          // g of the high range: 8, 16, 10
};

struct TSettingsForm {
    TSettingsLayout Layout;
    std::array<TAnalogRow, 4> Rows;
    std::string PreTime = "0";
    bool HighG = false;
    std::string Name;
    std::string CalInfo;
    double CalDate = 0;
    bool LightT = false; // the T choice reads "Licht/lux"
    int RhItem = 0;      // 0 inaktiv, 1 RH/%
    int TItem = 0;       // 0 inaktiv, 1 T (or light), 2 T(RH)
    // RH set low, act low, set high, act high; then T likewise.
    std::array<std::string, 8> Points;
};

// Texts written to the logger and their longest form.
constexpr int cNameLength = 12, cCalInfoLength = 8;

TSettingsLayout ArrangeSettingsPage(TQirPe& Image, bool Validated);
void ShowSettings(TQirPe& Image, TSettingsForm& f);
// Rows of a box set to the factory scaling (offset 0, gain 1, "cnts", "0").
void AnalogDefaults(TSettingsForm& f);
// The user calibration of the acceleration sensor := the factory calibration.
void UseFactoryAccCalibration(TQirPe& Image);
// The page into the image and the general audit piece; the refusal text when
// a number does not read (the image stays as it was), else empty.
std::string CollectSettings(TQirPe& Image, const TSettingsForm& f, TAuditPieces& Logs);

} // namespace setup
