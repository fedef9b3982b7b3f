#pragma once
// Page "Intern" of the QirPe set-up window without the window: the factory
// data of the logger (serial number, fitted and enabled sensors, sensor
// variants, battery capacity, options) shown from the image and checked and
// written into it.
#include <array>
#include <string>

#include "device/uQirPe.h"

namespace setup {

struct TInternForm {
    std::string SN;
    bool TwoMasks = false;                 // "Hardware Sensoren" shown
    int List1Count = 7;                    // items of "verfügbare Sensoren"
    std::array<bool, 10> List1{};          // CheckListBox1
    std::array<bool, 11> List2{};          // CheckListBox2 (two masks only)
    bool Bar14 = false, TC = false, Neg = false;
    int TSensor = 0;                       // 0 TSIC, 1 DS620
    bool SmbPeak = false, SmbPeakEnabled = false;
    int AnalogMode = 0;                    // 0 "2x (Standard)", 1 "4x (ohne ACC)"
    bool AnalogModeEnabled = false;
    int LightA1 = 0;                       // 0 aus, 1 analog, 2 SFH
    bool LightA1Enabled = false;
    bool ExtRef = false, ExtRefEnabled = false;
    std::string Accu;
    bool AccuEnabled = false;
    int ExtT = -1;                         // -1: no selection (disabled)
    bool G1 = false, SD = false, POfsOption = false, Max31855 = false;
    std::string POfs;
    bool POfsVisible = false;
};

// The sensor list texts of the image's kind of logger.
std::vector<std::string> InternListItems(const TQirPe& Image, bool Hardware);
void ShowInternSettings(const TQirPe& Image, TInternForm& f);
// Checks the page and writes it into Image: the refusal text, or empty. A
// refusal leaves the image as it was.
std::string CollectInternSettings(TQirPe& Image, const TInternForm& f);

} // namespace setup
