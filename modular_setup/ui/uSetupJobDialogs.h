#pragma once
// The dialogs of the set-up job thread on the Qt side: the password dialog and
// the information boxes, modal over the main window (pending events are
// processed first).
#include <QPointer>
#include <QWidget>

#include "modular_setup/uSetupCommThread.h"

namespace modsetup {

class TQtSetupJobDialogs : public ISetupJobDialogs {
public:
    explicit TQtSetupJobDialogs(QWidget* MainForm) : FMainForm(MainForm) {}
    std::string AskPassword(const std::string& sPrompt) override;
    void ShowBox(const std::string& sText, const std::string& sCaption) override;

private:
    QPointer<QWidget> FMainForm;
};

} // namespace modsetup
