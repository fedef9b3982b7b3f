#pragma once
// The dialog that creates a user or changes his data and password, in five
// modes: the first user, a user's own data, a forced password change, and the
// administrator's new and edit. Input errors show only as red fields; the
// dialog closes on OK only when every check of its mode passed.
#include <QDialog>
#include <functional>
#include <string>

#include "panel/uSecurityUsers.h"

class QComboBox;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSecurityUserDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSecurityUserDlg(QWidget* parent = nullptr);

    // Whether a new user may take a name (not reserved, not in the file yet);
    // without it only the text and the reserved names are checked.
    std::function<bool(const std::string&)> IsNameAvailable;

    // True when OK was pressed and every check passed; UserData then holds the
    // results of the mode.
    bool Execute(TUserDlgMode Mode, TUserData& UserData);

    bool PwdChanged() const { return FPwdChanged; }

private:
    void btnOKClick();
    void edtNewPWEdited();
    void SetFieldColor(QWidget* w, bool bOk);

    TUserDlgMode FMode = udmUserNew;
    bool FPwdChanged = false;
    std::string FPW1, FPW2, FPW3, FPW4, FPW5;

    QGroupBox* gbxUser;
    QGroupBox* gbxPassword;
    QLabel *lblName, *lblState, *lblPrivilege, *lblDays, *lblNewPW, *lblConfirm;
    QLineEdit* edtName;
    QComboBox* cbxState;
    QComboBox* cbxPrivilege;
    QLineEdit* edtDays;
    QLineEdit* edtNewPW;
    QLineEdit* edtConfirm;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The colour of a field: the window's normal one, or red for an input error.
void SetSecurityFieldColor(QWidget* w, bool bOk);
bool IsSecurityFieldRed(const QWidget* w);
// The dialogs' button row: OK (the default button) and Cancel on the right.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& btnOK, QPushButton*& btnCancel);
