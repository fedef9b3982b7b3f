#pragma once
// Names of the suite's program files as the control panel and the loader use
// them. The tables name the programs as the Windows suite does, with ".exe";
// the file in the suite's folder is found by ProgramFilePath (foundation),
// which takes a name with ".exe" for the file without it, and lists, settings
// and the installation file keep the file's own name (LinuxProgramName).
#include <string>
#include <vector>

#include "foundation/uWinTools1V4.h"

// The loader's file name: one spelling for listing it and for starting it.
std::string LoaderExe(bool bOem);

// A file name without any folder: not empty, no "/" or "\", no control
// character, not "." or "..". Names from settings and ini files become paths in
// the suite's folder only when they pass.
bool IsPlainFileName(const std::string& Name);


// Folder (with or without a trailing "/") followed by Name.
std::string JoinFolder(const std::string& sFolder, const std::string& Name);

// Starts Args (a program path and its parameters) with RunProcessEx, shown
// normally, without waiting; false when it cannot be started.
bool RunDetached(const std::vector<std::string>& Args);
