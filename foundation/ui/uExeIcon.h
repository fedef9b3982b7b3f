#pragma once
// The icon of a program file. A Linux program file carries no icon of its own;
// its icon is the PNG file beside it with the program's name (without ".exe")
// and the extension ".png": "qir_viewer.png" for "qir_viewer" or "qir_viewer.exe".
#include <QIcon>
#include <string>

// A null icon when the program file does not exist or has no readable icon file.
QIcon GetExeIcon(const std::string& FileName);
