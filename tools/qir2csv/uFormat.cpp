#include "tools/qir2csv/uFormat.h"

#include "foundation/uFiles1V1.h"

#include <memory>

void LoadFormats(const std::string& sInpFile, TFormatList& List, const std::string& sTemplateExt,
                 const std::string& sTemplateFile)
{
    if (List.Count() == 0) return;
    std::string sTemplate = ReplaceFileExt(sInpFile, sTemplateExt);
    if (!CheckFileExists(sTemplate)) {
        sTemplate = sTemplateFile;
        if (sTemplate.empty() || !CheckFileExists(sTemplate)) return;
    }
    TQisSettings Settings;
    for (int i = 1; i < List.Count(); ++i) {
        auto Curve = std::make_unique<TQisSettingsCurve>();
        Curve->sModulName.Value = List.GetItem(i)->sModulName;
        Curve->sChannelName.Value = List.GetItem(i)->sChannelName;
        Settings.CurveList.Add(std::move(Curve));
    }
    Settings.OpenFile(sTemplate);
    for (int i = 1; i < List.Count(); ++i) List.GetItem(i)->sFormat = Settings.CurveList.GetItem(i - 1)->sFormat.Value;
    List.GetItem(0)->nXType = Settings.Axes[0].nXType.Value;
    List.GetItem(0)->sFormat = Settings.Axes[0].sFormat.Value;
}
