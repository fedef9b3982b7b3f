/*
 * Fills the number patterns of the export's columns from a display-settings template.
 * ReadFormatTemplate finds and opens the template once, and LoadFormats can then be called with it
 * for each channel list without opening the file again.
 */
#include "tools/qir2csv/uFormat.h"

#include "foundation/uFiles1V1.h"

#include <memory>

// Curves is built from Ini, so Ini must stay declared before it.
TFormatTemplate::TFormatTemplate(const std::string& sFileName) : Ini(sFileName), Curves(Ini)
{
    TQisSettings Settings;
    Settings.OpenFile(Ini);
    nXType = Settings.Axes[0].nXType.Value;
    sFormat = Settings.Axes[0].sFormat.Value;
}

std::unique_ptr<TFormatTemplate> ReadFormatTemplate(const std::string& sInpFile, const std::string& sTemplateExt,
                                                    const std::string& sTemplateFile)
{
    std::string sTemplate = ReplaceFileExt(sInpFile, sTemplateExt);
    if (!CheckFileExists(sTemplate)) {
        sTemplate = sTemplateFile;
        if (sTemplate.empty() || !CheckFileExists(sTemplate)) return nullptr;
    }
    return std::make_unique<TFormatTemplate>(sTemplate);
}

void LoadFormats(const TFormatTemplate* Template, TFormatList& List)
{
    // Without this check an empty list would raise std::out_of_range at GetItem(0) below.
    if (List.Count() == 0 || !Template) return;
    TQisSettings Settings;
    for (int i = 1; i < List.Count(); ++i) {
        auto Curve = std::make_unique<TQisSettingsCurve>();
        Curve->sModulName.Value = List.GetItem(i)->sModulName;
        Curve->sChannelName.Value = List.GetItem(i)->sChannelName;
        Settings.CurveList.Add(std::move(Curve));
    }
    // The curves carry only names up to here; this call looks up their formats.
    Settings.ReadCurves(Template->Ini, Template->Curves);
    // Item 0 is the time column and has no curve, so item i belongs to curve i - 1: three items
    // give curves 0 and 1.
    for (int i = 1; i < List.Count(); ++i) List.GetItem(i)->sFormat = Settings.CurveList.GetItem(i - 1)->sFormat.Value;
    List.GetItem(0)->nXType = Template->nXType;
    List.GetItem(0)->sFormat = Template->sFormat;
}

void LoadFormats(const std::string& sInpFile, TFormatList& List, const std::string& sTemplateExt,
                 const std::string& sTemplateFile)
{
    if (List.Count() == 0) return;
    const auto Template = ReadFormatTemplate(sInpFile, sTemplateExt, sTemplateFile);
    LoadFormats(Template.get(), List);
}
