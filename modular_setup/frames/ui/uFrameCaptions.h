#pragma once
// The captions of the plug-in module frames that the program's text table
// translates: the measurement, record, full-memory, test-ramp and channel
// captions every frame of this kind has, and the calibration rows. Every frame
// takes these texts from here (one row each in the table); a frame's own
// texts stay in its file. A frame's LoadLanguageRes sets its controls from
// these; its registration line hands the rows (FrameCaptionTexts and its own)
// to the text table.
#include <QWidget>
#include <span>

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

} // namespace modsetup
