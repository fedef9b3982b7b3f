#pragma once
// The suite's dialogs (foundation/ui/uQirDlg1V0.h) as the viewer's windows use
// them: the viewer's file filters and its three-button question.
#include <string>

class QWidget;

namespace viewerdlg {

void SetMainWindow(QWidget* w);
// Extensions of measurement and settings files for the dialogs' filters.
void SetFileExts(const std::string& sFileExt, const std::string& sTemplateExt);
// Open dialog for measurement files, starting in the folder of sInDir.
bool OpenQirFile(const std::string& sInDir, std::string& sOutFile);
// Warning box with Yes, No, Cancel (default Yes): mrYes 6, mrNo 7, mrCancel 2.
int AskYesNoCancel(const std::string& sMsg);
inline constexpr int mrYes = 6, mrNo = 7, mrCancel = 2;
void ShowWarning(const std::string& sMsg);
void ShowErrMsg(const std::string& sMsg);

} // namespace viewerdlg
