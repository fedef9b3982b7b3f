// qir_cutter: copies the chosen channels and time window of a measurement file
// into a new one, from its window or from the command line (input, output,
// first and last second [, channel count and mask [, "csv"]]); with "csv" the
// cut part goes through a temporary file to the CSV converter. The exit code
// is the cut's last answer code.
#include "tools/cutter/ui/uCutterProgram.h"

int main(int argc, char** argv) { return RunCutterProgram(argc, argv, cpCutter); }
