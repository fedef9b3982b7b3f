#pragma once
// The password dialog of the set-up job: a prompt, a masked entry of at most
// five printable characters (32..125, the bytes the module stores them as)
// and OK / Cancel.
#include <QDialog>

#include "foundation/uResString.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace modsetup {

extern TResString rsPwdCaption, rsPwdPrompt, rsPwdOK, rsPwdCancel;

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* Owner);
    void LoadLanguageRes();

    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace modsetup
