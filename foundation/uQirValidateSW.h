#pragma once
// The validated edition: a build in which the device programs run only when the
// control panel starts them (switch "v:+"), settings live under their own root
// and the programs report to the audit logbook. Chosen at build time with the
// CMake option QIR_VALIDATED_EDITION; every program of this suite is built as the
// normal edition.
#include <functional>
#include <string>

#include "foundation/uResString.h"

#ifndef QIR_VALIDATED_EDITION
#define QIR_VALIDATED_EDITION 0
#endif
inline constexpr bool IsValidatedBuild = QIR_VALIDATED_EDITION != 0;

extern TResString rsNoStartPermission; // "Sie haben keine Berechtigung zum Start dieses Programms !"
extern TResString rsLeaveValidated;    // "Sie verlassen den validierten Bereich !" (file tools)

// The exit code the start gate ends the program with, 0 to let it start: 1 when
// a normal build gets "v:" with "+", 2 when a validated build does not.
int ValidatedStartExitCode(bool bValidated, const std::string& sSwitchValue);

// The platform's plain message box; the windows layer installs one, without it
// the text goes to standard error.
void SetPlainMessageBox(std::function<void(const std::string&)> Show);
void ShowPlainMessage(const std::string& sText);

// The start gate: reads "v:", and when the program may not run shows the refusal
// in the plain message box and ends the program with the gate's exit code.
void CheckValidatedStart();
void CheckValidatedStart(bool bValidated);

// ">" + Text in the validated edition when the internal mode is on, else Text.
std::string ValidatedCaption(const std::string& Text);
std::string ValidatedCaption(bool bValidated, const std::string& Text);
