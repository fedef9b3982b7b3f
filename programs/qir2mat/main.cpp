// qir2mat: exports the chosen channels and time window of a measurement file
// into a MAT file (level 5), from the cutter's window or its command line
// (input, output, first and last second [, channel count and mask]). The exit
// code is the export's last answer code.
#include "tools/cutter/ui/uCutterProgram.h"

int main(int argc, char** argv) { return RunCutterProgram(argc, argv, cpMatlab); }
