#pragma once
// The texts of the QirWe set-up pages and channel dialogs; a language table
// may replace them at start (QirWePagesTexts lists every handle).
#include <vector>

#include "foundation/uResString.h"

namespace qirwe {

// Page "Diverses"
extern TResString rsCfgHint, rsCfgRead, rsCfgWrite, rsCfgGeneral, rsCfgChannels, rsCfgInfo, rsCfgLoggerName,
    rsCfgCal, rsCfgCalDate, rsCfgAnalog, rsCfgPreTime, rsCfgPower, rsCfgPowerDown, rsCfgPowerOff, rsColChannel,
    rsColName, rsColUnit, rsColFormat, rsColChanged, rsColCal, rsCfgBase, rsCfgAdjust, rsCfgShow, rsYes, rsNo,
    rsNotChangeable;
// Page "Anzeige"
extern TResString rsDispHint, rsDispRead, rsDispWrite, rsDispStartup, rsDispGroups, rsDispAfterReset,
    rsDispGroupView, rsDispChannelView, rsDispGroup, rsDispLine, rsDispValue, rsDispL1, rsDispL2;
// Page "Speicher formatieren"
extern TResString rsFormatNote, rsFormatButton, rsFormatQuestion;
// Page "Intern"
extern TResString rsIntGeneral, rsIntSN, rsIntAvailable, rsIntHardware, rsIntIntersema, rsIntBarometer,
    rsInt14Bar, rsIntTC, rsIntNeg, rsIntAccu, rsIntName, rsIntUserName, rsIntDefault, rsIntHint, rsIntRead,
    rsIntWrite, rsIntNoSensor, rsIntBadSN;
// Job status texts
extern TResString rsStatusRead, rsStatusWrite, rsStatusFormat;
// Channel dialogs
extern TResString rsFmtBaseCaption, rsFmtDispCaption, rsFmtBaseBox, rsFmtDispBox, rsFmtName, rsFmtUnit,
    rsFmtFormat, rsFmtUser, rsFmtGain, rsFmtOfs, rsFmtUseUser, rsOK, rsCancel, rsCalcCaption, rsPointP1,
    rsPointP2, rsSetValue, rsActualValue, rsCalcFailed, rsCalCaption, rsCalGeneral, rsCalMeasureBtn, rsCalUse,
    rsDemoRefused;

std::vector<TResString*> QirWePagesTexts();

} // namespace qirwe
