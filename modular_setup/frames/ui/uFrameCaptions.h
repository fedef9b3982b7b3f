#pragma once
// The captions of the plug-in module frames that the program's text table
// translates: the measurement, record, full-memory, test-ramp and channel
// captions every frame of this kind has, and the calibration rows. Every frame
// takes these texts from here (one row each in the table); a frame's own
// texts stay in its file. A frame's LoadLanguageRes sets its controls from
// these; its registration line hands the rows (FrameCaptionTexts and its own)
// to the text table.
#include <QWidget>
#include <deque>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "foundation/uLanguage1V1.h"

namespace modsetup {

extern TResString rsCapMeasurement, rsCapMeasRate, rsCapRecord, rsCapRecActive, rsCapSaveAfter, rsCapMeasurements,
    rsCapMem, rsCapMemSize, rsCapFull, rsCapOverwrite, rsCapStop, rsCapChannels, rsCapChannel0, rsCapName, rsCapUnit, rsCapMin,
    rsCapMax, rsCapDP, rsCapTest, rsCapRamp, rsCapCalibration, rsCapZero, rsCapSens;

std::span<const language1v1::TLanguageRes> FrameCaptionTexts();

// A row's text in the language the table applied.
QString ResText(const TResString& Res);

// A label's or a button's text, a group's title, from the table.
void SetCaption(QWidget* Control, const TResString& Text);

// A frame's own design texts: the German its controls are made with, and the
// English of each, one handle per text for the program's table.
class TDesignTexts {
public:
    TDesignTexts(std::initializer_list<std::pair<const char*, const char*>> GermanEnglish);
    std::span<const language1v1::TLanguageRes> Rows() const { return FRows; }

private:
    std::deque<TResString> FHandles; // stable addresses for the rows
    std::vector<language1v1::TLanguageRes> FRows;
};

// Every text of Root and its controls that is the German of one of Rows
// (label, button, group title, tab, list item, column head, tool tip) becomes
// that row's text in the language the table applied. The frames are made with
// their German design texts; this puts them into the chosen language.
// The design texts several frames make their controls with beyond the
// captions above: memory-size and rate list items, tool tips, axis titles.
std::span<const language1v1::TLanguageRes> SharedDesignTexts();

void TranslateDesignTexts(QWidget* Root, std::span<const language1v1::TLanguageRes> Rows);

} // namespace modsetup
