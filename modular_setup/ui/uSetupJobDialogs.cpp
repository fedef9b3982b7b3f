#include "modular_setup/ui/uSetupJobDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "modular_setup/ui/uPasswordDlg.h"

namespace modsetup {

namespace {
// Pending events first; then the dialog runs modal over the main form, which
// takes no input until it closes (a disabled parent would disable the dialog
// too).
void BeforeDialog() { QApplication::processEvents(); }
} // namespace

std::string TQtSetupJobDialogs::AskPassword(const std::string& sPrompt)
{
    BeforeDialog();
    TPasswordDlg dlg(FMainForm);
    dlg.Label1->setText(QString::fromStdString(sPrompt));
    dlg.exec();
    std::string entry = dlg.Password->text().toStdString();
    dlg.Password->clear();
    return entry;
}

void TQtSetupJobDialogs::ShowBox(const std::string& sText, const std::string& sCaption)
{
    BeforeDialog();
    QMessageBox box(QMessageBox::Information, QString::fromStdString(sCaption), QString::fromStdString(sText),
                    QMessageBox::Ok, FMainForm);
    box.exec();
}

} // namespace modsetup
