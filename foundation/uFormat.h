#pragma once
// STAND-IN: the program's global format settings, until the shared number and
// date formatter of this folder lands; that formatter's uFormat.h replaces this
// file whole (same record name and field names).
#include <string>

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '-';
    char TimeSeparator = ':';
    char ListSeparator = ',';
    std::string ShortDateFormat = "yyyy-MM-dd";
    std::string LongDateFormat = "yyyy-MM-dd";
    std::string ShortTimeFormat = "HH:mm";
    std::string LongTimeFormat = "HH:mm:ss";
};

extern TFormatSettings FormatSettings;
