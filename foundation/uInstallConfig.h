#pragma once
// The installation settings file "qir_install.ini" beside the executables: the
// access codes of the hidden modes and other codes the installation sets. The
// codes are compared here and never handed out for display or logging; without
// the file (or without a code in it) those modes are not available.
#include <string>

// The file read; default: qir_install.ini in the folder of the executable.
// Tests may point elsewhere; empty restores the default. Read again after a change.
void SetInstallConfigFile(const std::string& sFileName);
std::string InstallConfigFile();

// Whether iValue is the internal-mode access code ([Access] InternCode).
bool IsInternAccessCode(int iValue);
// Whether sValue equals the text of [sSection] sName (false when that is empty
// or missing), for the other codes of the installation.
bool InstallCodeMatches(const std::string& sSection, const std::string& sName, const std::string& sValue);
// A stored setting that is not a secret (for example a salted hash), "" when missing.
std::string ReadInstallSetting(const std::string& sSection, const std::string& sName);
