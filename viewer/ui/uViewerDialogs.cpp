/*
 * Passes the viewer's dialog calls on to the shared QirDlg object, so that the viewer's windows
 * get by without the suite's dialog header.
 */
#include "viewer/ui/uViewerDialogs.h"

#include "foundation/ui/uQirDlg1V0.h"

// The header repeats the button codes as plain numbers; should the suite's codes change, the build
// stops here.
static_assert(viewerdlg::mrYes == ::mrYes && viewerdlg::mrNo == ::mrNo && viewerdlg::mrCancel == ::mrCancel);

namespace viewerdlg {

void SetMainWindow(QWidget* w) { QirDlg.SetMainWindow(w); }
void SetFileExts(const std::string& sFileExt, const std::string& sTemplateExt)
{
    // An empty extension keeps the one set before.
    if (!sFileExt.empty()) QirDlg.sFileExt = sFileExt;
    if (!sTemplateExt.empty()) QirDlg.sTemplateExt = sTemplateExt;
}
bool OpenQirFile(const std::string& sInDir, std::string& sOutFile) { return QirDlg.OpenQirFile(sInDir, sOutFile); }
int AskYesNoCancel(const std::string& sMsg) { return QirDlg.ShowMsgBox(sMsg, mtWarning, mbYesNoCancel, mbYes); }
void ShowWarning(const std::string& sMsg) { QirDlg.ShowMsg(sMsg, mtWarning); }
void ShowErrMsg(const std::string& sMsg) { QirDlg.ShowErrMsg(sMsg); }

} // namespace viewerdlg
