/*
 * Runs one dialog for several ways of entering a user and hands the result back in a TUserData
 * record. Execute fills the fields, enables those its mode allows and waits in exec. Meanwhile
 * btnOKClick checks the input and calls accept only when it passes; Execute then copies the fields
 * into the record. FMode, FPwdChanged and FPW1 to FPW5 carry the state from Execute to the
 * handlers, so they must be set before exec. Saving the record is left to the caller.
 */
#include "panel/ui/uSecurityUserDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "panel/uSecurityTexts.h"

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

} // namespace

// The buttons belong to parent, but the row has no owner until the caller adds it to a layout.
// Both references are set only on return, so connect their signals after this call.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& btnOK, QPushButton*& btnCancel)
{
    btnOK = new QPushButton(Q(rsMsgDlgOK), parent);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Q(rsMsgDlgCancel), parent);
    btnCancel->setObjectName("btnCancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    return row;
}

void SetSecurityFieldColor(QWidget* w, bool bOk)
{
    QPalette p = w->palette();
    // The normal colour is taken from the application, not from w, because w may still be red from
    // an earlier error.
    p.setColor(QPalette::Base, bOk ? QApplication::palette().color(QPalette::Base) : QColor(Qt::red));
    w->setPalette(p);
}

bool IsSecurityFieldRed(const QWidget* w)
{
    // The palette is the only place where the error state is kept, so this must test the same red
    // that SetSecurityFieldColor sets.
    return w->palette().color(QPalette::Base) == QColor(Qt::red);
}

TfrmSecurityUserDlg::TfrmSecurityUserDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSecurityUserDlg");
    setWindowTitle(Q(rsUsersCaption));

    gbxUser = new QGroupBox(Q(rsFieldUser), this);
    gbxUser->setObjectName("gbxUser");
    lblName = new QLabel(Q(rsDlgName), gbxUser);
    edtName = new QLineEdit(gbxUser);
    edtName->setObjectName("edtName");
    edtName->setMaxLength(static_cast<int>(cMaxNameLen));
    lblState = new QLabel(Q(rsFieldState), gbxUser);
    cbxState = new QComboBox(gbxUser);
    cbxState->setObjectName("cbxState");
    // The order is part of the data: Execute stores the index as State, 0 for inactive and 1 for
    // active.
    cbxState->addItems({Q(rsStateInactive), Q(rsStateActive)});
    lblPrivilege = new QLabel(Q(rsFieldPrivilege), gbxUser);
    cbxPrivilege = new QComboBox(gbxUser);
    cbxPrivilege->setObjectName("cbxPrivilege");
    // Here too the index is the stored value: 0 restricted, 1 administrator.
    cbxPrivilege->addItems({Q(rsPrivRestricted), Q(rsPrivAdmin)});
    lblDays = new QLabel(Q(rsDlgDays), gbxUser);
    edtDays = new QLineEdit(gbxUser);
    edtDays->setObjectName("edtDays");
    edtDays->setMaxLength(3);
    // Lets through digits only, but also an empty field; in the administrator's modes
    // IsValidDaysText judges the text on OK.
    edtDays->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), edtDays));
    auto* gu = new QGridLayout(gbxUser);
    gu->addWidget(lblName, 0, 0);
    gu->addWidget(edtName, 0, 1);
    gu->addWidget(lblState, 1, 0);
    gu->addWidget(cbxState, 1, 1);
    gu->addWidget(lblPrivilege, 2, 0);
    gu->addWidget(cbxPrivilege, 2, 1);
    gu->addWidget(lblDays, 3, 0);
    gu->addWidget(edtDays, 3, 1);

    gbxPassword = new QGroupBox(Q(rsPassword), this);
    gbxPassword->setObjectName("gbxPassword");
    lblNewPW = new QLabel(Q(rsDlgNewPassword), gbxPassword);
    edtNewPW = new QLineEdit(gbxPassword);
    edtNewPW->setObjectName("edtNewPW");
    edtNewPW->setMaxLength(static_cast<int>(cMaxNameLen));
    edtNewPW->setEchoMode(QLineEdit::Password);
    lblConfirm = new QLabel(Q(rsDlgConfirm), gbxPassword);
    edtConfirm = new QLineEdit(gbxPassword);
    edtConfirm->setObjectName("edtConfirm");
    edtConfirm->setMaxLength(static_cast<int>(cMaxNameLen));
    edtConfirm->setEchoMode(QLineEdit::Password);
    auto* gp = new QGridLayout(gbxPassword);
    gp->addWidget(lblNewPW, 0, 0);
    gp->addWidget(edtNewPW, 0, 1);
    gp->addWidget(lblConfirm, 1, 0);
    gp->addWidget(edtConfirm, 1, 1);

    auto* buttons = MakeOkCancelRow(this, btnOK, btnCancel);

    auto* v = new QVBoxLayout(this);
    v->addWidget(gbxUser);
    v->addWidget(gbxPassword);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSecurityUserDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing, not for clear or setText, so the resets in Execute
    // and btnOKClick do not count as a password change.
    connect(edtNewPW, &QLineEdit::textEdited, this, &TfrmSecurityUserDlg::edtNewPWEdited);
}

void TfrmSecurityUserDlg::SetFieldColor(QWidget* w, bool bOk)
{
    SetSecurityFieldColor(w, bOk);
}

// UserData is written only after OK, so a cancel leaves the caller's record as it was.
bool TfrmSecurityUserDlg::Execute(TUserDlgMode Mode, TUserData& UserData)
{
    FMode = Mode;
    edtNewPW->clear();
    edtConfirm->clear();
    edtConfirm->setEnabled(false);
    // The same dialog object can be run again, so red marks of the last run are taken away first.
    for (QWidget* w : std::initializer_list<QWidget*>{edtName, edtDays, edtNewPW, edtConfirm}) SetFieldColor(w, true);
    FPwdChanged = false;

    const bool bNew = Mode == udmUserNew || Mode == udmAdminNew;
    const bool bAdmin = Mode == udmAdminNew || Mode == udmAdminEdit;
    edtName->setEnabled(bNew);
    edtName->setText(bNew ? QString() : Q(UserData.Name));
    cbxState->setEnabled(bAdmin);
    cbxPrivilege->setEnabled(bAdmin);
    edtDays->setEnabled(bAdmin);
    if (bNew) {
        cbxState->setCurrentIndex(1);
        cbxPrivilege->setCurrentIndex(0);
        edtDays->setText(Mode == udmUserNew ? QString::number(cFirstUserValidDays) : "0");
        FPW1 = FPW2 = FPW3 = FPW4 = FPW5 = std::string();
        // A new user must get a password, so the check runs even when nothing was typed.
        FPwdChanged = true;
    } else {
        cbxState->setCurrentIndex(UserData.State ? 1 : 0);
        cbxPrivilege->setCurrentIndex(Mode == udmAdminEdit && UserData.Privilege ? 1 : 0);
        edtDays->setText(QString::number(UserData.ValidDays));
        FPW1 = UserData.PW1;
        FPW2 = UserData.PW2;
        FPW3 = UserData.PW3;
        FPW4 = UserData.PW4;
        FPW5 = UserData.PW5;
        // In a forced change the password is checked from the start; in the other edit modes only
        // once the user types one.
        FPwdChanged = Mode == udmUserPwd;
    }
    (bNew ? edtName : edtNewPW)->setFocus();

    if (exec() != QDialog::Accepted) return false;
    // An empty NewPW tells the caller that the password stays.
    UserData.NewPW = FPwdChanged ? S(edtNewPW->text()) : std::string();
    if (bNew) UserData.Name = S(edtName->text());
    // In a user's own two modes State, Privilege and ValidDays keep the values they came with.
    if (Mode == udmUserNew || bAdmin) {
        UserData.State = static_cast<uint16_t>(cbxState->currentIndex());
        UserData.Privilege = static_cast<uint16_t>(cbxPrivilege->currentIndex());
        uint16_t days = 0;
        // The result is not needed here: btnOKClick has checked the administrator's text, and for
        // the first user the field is disabled and holds cFirstUserValidDays.
        IsValidDaysText(S(edtDays->text()), days);
        UserData.ValidDays = days;
    }
    return true;
}

void TfrmSecurityUserDlg::edtNewPWEdited()
{
    // An enabled confirm field means this edit was already noted. A rejected password disables it,
    // so the next typing passes here again.
    if (edtConfirm->isEnabled()) return;
    FPwdChanged = true;
    edtConfirm->setEnabled(true);
}

// No check ends the method early, so one press of OK marks a wrong name, wrong days and a wrong
// password together.
void TfrmSecurityUserDlg::btnOKClick()
{
    bool bOk = true;
    if (FMode == udmUserNew || FMode == udmAdminNew) {
        const std::string name = S(edtName->text());
        const bool valid = IsNameAvailable ? IsNameAvailable(name) : IsValidNameText(name) && !IsReservedUserName(name);
        SetFieldColor(edtName, valid);
        bOk = bOk && valid;
    }
    if (FMode == udmAdminNew || FMode == udmAdminEdit) {
        uint16_t days = 0;
        const bool valid = IsValidDaysText(S(edtDays->text()), days);
        SetFieldColor(edtDays, valid);
        bOk = bOk && valid;
    }
    if (FPwdChanged) {
        // IsAcceptablePassword takes the stored passwords in a record, so one is filled with just
        // these five; for a new user they are empty.
        TUserData history;
        history.PW1 = FPW1;
        history.PW2 = FPW2;
        history.PW3 = FPW3;
        history.PW4 = FPW4;
        history.PW5 = FPW5;
        if (!IsAcceptablePassword(S(edtNewPW->text()), history)) {
            // A rejected password is typed afresh, and the confirm field stays closed until then.
            edtNewPW->clear();
            edtConfirm->clear();
            edtConfirm->setEnabled(false);
            SetFieldColor(edtNewPW, false);
            bOk = false;
        } else if (edtConfirm->text() != edtNewPW->text()) {
            // The password itself was accepted and stays; only the confirmation has to be typed
            // again.
            SetFieldColor(edtNewPW, true);
            edtConfirm->clear();
            SetFieldColor(edtConfirm, false);
            bOk = false;
        } else {
            SetFieldColor(edtNewPW, true);
            SetFieldColor(edtConfirm, true);
        }
    }
    if (bOk) accept();
}
