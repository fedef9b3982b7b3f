#pragma once
// Operating-system services around the programs' main work: command-line
// switches, starting other programs of the suite, version texts, serial-port list.
#include <string>
#include <vector>

// The program's command line. The start routine sets it from main(); ParamStr(0)
// is the program path, parameters are 1..ParamCount().
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::vector<std::string>& args); // args[0] = program path
int ParamCount();
std::string ParamStr(int index);
// Absolute path of the running executable (from /proc/self/exe, else ParamStr(0)).
std::string ExeName();

// The value of a switch such as "p:" (letter, colon, value in one parameter):
// the first parameter longer than Prefix that begins with it, ignoring ASCII
// case, gives the rest (at most 1000 characters); otherwise Default.
std::string GetParamValue(const std::string& Prefix, const std::string& Default);
