#pragma once
// The start of the cutter and of the Matlab export, which share their window:
// settings, language, the forms, the loop; then the CSV route when the cutter
// took it. Returns the exit code.
#include "tools/cutter/ui/uMain.h"

int RunCutterProgram(int argc, char** argv, TCutterProgram Program);
