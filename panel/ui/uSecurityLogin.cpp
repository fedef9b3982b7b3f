/*
 * Asks for user name and password in a modal dialog and returns the result of the check. Execute
 * resets the try count and FResult, and btnOKClick passes the fields to IsValidLogin. The dialog
 * ends on a result other than cLoginRefused, on a cancel, or after cMaxTries refusals; failed
 * tries and cancels go to the logbook callback if one is set.
 */
#include "panel/ui/uSecurityLogin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "panel/uSecurityTexts.h"
#include "panel/uSecurityUsers.h"
#include "panel/ui/uSecurityUserDlg.h"

namespace {
constexpr int cFieldLimit = 20;
}

TfrmLogin::TfrmLogin(TSecurityUsers& Users, QWidget* parent) : QDialog(parent), FUsers(Users)
{
    setObjectName("frmLogin");
    setWindowTitle(QString::fromStdString(rsLoginCaption));
    lblUser = new QLabel(QString::fromStdString(rsLoginUser), this);
    edtUser = new QLineEdit(this);
    edtUser->setObjectName("edtUser");
    edtUser->setMaxLength(cFieldLimit);
    lblPassword = new QLabel(QString::fromStdString(rsPassword), this);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setMaxLength(cFieldLimit);
    edtPassword->setEchoMode(QLineEdit::Password);

    auto* g = new QGridLayout;
    g->addWidget(lblUser, 0, 0);
    g->addWidget(edtUser, 0, 1);
    g->addWidget(lblPassword, 1, 0);
    g->addWidget(edtPassword, 1, 1);
    auto* b = MakeOkCancelRow(this, btnOK, btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(b);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::reject);
    connect(edtUser, &QLineEdit::textEdited, this, &TfrmLogin::FieldsEdited);
    connect(edtPassword, &QLineEdit::textEdited, this, &TfrmLogin::FieldsEdited);
}

uint8_t TfrmLogin::Execute()
{
    FTry = 0;
    FResult = cLoginRefused;
    edtUser->setText(QString::fromStdString(FUsers.GetInitialName()));
    edtPassword->clear();
    // setText and clear do not emit textEdited, so marks left by an earlier run are removed by
    // hand.
    FieldsEdited();
    (edtUser->text().isEmpty() ? edtUser : edtPassword)->setFocus();
    exec();
    return FResult;
}

void TfrmLogin::Log(const std::string& sMsg)
{
    // Logs the name as typed, which need not belong to a known user.
    if (OnLogbookAddUser) OnLogbookAddUser(edtUser->text().toStdString(), "QIR", "", sMsg);
}

void TfrmLogin::btnOKClick()
{
    const uint8_t r = FUsers.IsValidLogin(edtUser->text().toStdString(), edtPassword->text().toStdString());
    if (r != cLoginRefused) {
        FResult = r;
        accept();
        return;
    }
    // Clearing does not emit textEdited either, so the marks set next stay until the user types.
    edtPassword->clear();
    SetSecurityFieldColor(edtUser, false);
    SetSecurityFieldColor(edtPassword, false);
    ++FTry;
    Log("bad login, try: " + std::to_string(FTry));
    if (FTry >= cMaxTries) {
        FResult = cLoginRefused;
        // The base call, because the own reject would also log a cancel.
        QDialog::reject();
    }
}

// Escape and closing the window come through here too, so they are logged like the Cancel button.
void TfrmLogin::reject()
{
    Log("Login cancelled");
    FResult = cLoginRefused;
    QDialog::reject();
}

void TfrmLogin::FieldsEdited()
{
    SetSecurityFieldColor(edtUser, true);
    SetSecurityFieldColor(edtPassword, true);
}
