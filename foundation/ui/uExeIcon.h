#pragma once
// The icon of a program file. A Linux program file carries no icon of its own;
// its icon is the icon file installed beside it with the program's name
// (without ".exe"): "qir_viewer.svg" for "qir_viewer" or "qir_viewer.exe", or
// else a "qir_viewer.png".
#include <QIcon>
#include <string>

// A null icon when the program file does not exist or has no readable icon file.
QIcon GetExeIcon(const std::string& FileName);
// An icon file itself (SVG or PNG); a null icon when it is missing or unreadable.
QIcon LoadIconFile(const std::string& FileName);
// The running program's icon as the icon of all its windows, when it has one.
void SetProgramWindowIcon();
