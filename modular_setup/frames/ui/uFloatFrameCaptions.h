#pragma once
// Captions of the record groups and channel rows that the analog/digital
// (PC 1.4) and four-channel analog frames take from the program's text
// table, and the small helpers both frames share: red or white lists and a
// hint shown only while a field is invalid.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "foundation/uResString.h"

class QWidget;
class TValidateEdit;

namespace modsetup {

class TRecordControls;

extern TResString rsFfMeas, rsFfMeasRate, rsFfRecord, rsFfRecActive, rsFfSaveAfter, rsFfMeasurements, rsFfMem,
    rsFfMemSize, rsFfFull, rsFfRecordFull, rsFfOverwrite, rsFfStop, rsFfName, rsFfUnit, rsFfMin, rsFfMax, rsFfDP;

// The record groups' captions from the table.
void LoadRecordCaptions(TRecordControls& Rec);
std::span<const language1v1::TLanguageRes> RecordCaptionTexts();

// A line edit cuts a text set into it at its length, so the fields are as
// long as the longest text a read value shows: a limit word scaled by its
// decimal point ("-3199.9"), the shortest text of a single
// ("-1.17549435E-38"). What is read then goes back unchanged.
constexpr int cShownLimitLen = 7;
constexpr int cShownCalibLen = 15;

// A list or field coloured as valid (white) or not (red).
void ShowVerdict(QWidget* Control, bool Valid);
// Checks the field; its hint is Hint while it is invalid and none otherwise.
bool CheckWithHint(TValidateEdit* Edit, const std::string& Hint);

} // namespace modsetup
