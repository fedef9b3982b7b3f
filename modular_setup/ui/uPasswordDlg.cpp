/*
 * Builds a modal password prompt and sets its texts through LoadResText. The constructor creates
 * the widgets, ties the buttons to accept and reject, and loads the texts last, since that needs
 * every widget to exist. The entry stays in Password, where the caller reads it after exec.
 */
#include "modular_setup/ui/uPasswordDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"

namespace modsetup {

TResString rsPwdCaption("Paßwort-Dialog");
TResString rsPwdPrompt("Bitte Passwort (max. 5 Zeichen) eingeben :");
TResString rsPwdOK("&OK");
TResString rsPwdCancel("&Abbrechen");

TPasswordDlg::TPasswordDlg(QWidget* Owner) : QDialog(Owner)
{
    setObjectName("PasswordDlg");
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Password = new QLineEdit(this);
    Password->setObjectName("Password");
    // Cuts a longer paste before the validator sees it: "abcdefg" enters as "abcde".
    Password->setMaxLength(5);
    Password->setEchoMode(QLineEdit::Password);
    // The characters are written to the module as their codes: printable ones only.
    Password->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7D]{0,5}"), Password));
    Password->setAttribute(Qt::WA_InputMethodEnabled, false);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");
    // Created without a parent; addLayout below gives it to the outer layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addWidget(Password);
    all->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
}

// Overwrites Label1, so a caller with its own prompt, such as AskPassword, must set it after this
// has run.
void TPasswordDlg::LoadLanguageRes()
{
    CancelBtn->setText(QString::fromStdString(LoadResText(rsPwdCancel)));
    OKBtn->setText(QString::fromStdString(LoadResText(rsPwdOK)));
    Label1->setText(QString::fromStdString(LoadResText(rsPwdPrompt)));
    setWindowTitle(QString::fromStdString(LoadResText(rsPwdCaption)));
}

} // namespace modsetup
