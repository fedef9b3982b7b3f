#pragma once
// Text conversions between the rules' std::string and the controls' QString,
// shared by the files of the QirPe set-up window.
#include <QString>
#include <string>

namespace setupui {
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
} // namespace setupui
