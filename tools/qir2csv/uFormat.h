#pragma once
// Column formats of a CSV export: one entry per column, item 0 for the time
// column, items 1..n for the channels in the order of the file's module names.
// The number patterns come from the display-settings template of the input file.
#include "datafile/uQisSettings1V2.h"
#include "foundation/uIniFile.h"

#include <memory>

#include <string>

class TFormat {
public:
    explicit TFormat(const std::string& sMName = {}) : sModulName(sMName) {}
    std::string sModulName;   // empty for item 0
    std::string sChannelName;
    int nXType = 0;           // item 0 only: 0 seconds, 1 relative days and time, 2 absolute
    std::string sFormat;      // number pattern; empty gives the general form
};

// Owns its items; GetItem raises std::out_of_range for an index it does not hold.
class TFormatList : public TQisOwnList<TFormat> {};

// The template is the input's name with sTemplateExt, else sTemplateFile; when
// neither exists nothing changes. Items 1.. take the format of the curve with
// their module and channel name (else the first with their channel name),
// item 0 the bottom axis's format and time type.
void LoadFormats(const std::string& sInpFile, TFormatList& List, const std::string& sTemplateExt,
                 const std::string& sTemplateFile);
// The template of an input as above, read once per conversion with what every
// channel block needs of it; none when neither file exists.
struct TFormatTemplate {
    explicit TFormatTemplate(const std::string& sFileName);
    TWinIniFile Ini;
    TQisCurveIndex Curves;
    int nXType = 0;      // of the bottom axis
    std::string sFormat; // of the bottom axis
};
std::unique_ptr<TFormatTemplate> ReadFormatTemplate(const std::string& sInpFile, const std::string& sTemplateExt,
                                                    const std::string& sTemplateFile);
// LoadFormats from a template already read; none changes nothing.
void LoadFormats(const TFormatTemplate* Template, TFormatList& List);
