/*
 * Asks for a time in seconds and hands it back only once the entry is valid. The constructor
 * builds the window a single time; Execute() then clears what the last call left, and keeps the
 * mode and the start time for the pick button. OK closes the dialog only on a valid entry, so the
 * value can be read without another test after exec().
 */
#include "viewer/ui/uGoToDlg.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "viewer/ui/uViewerTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }
} // namespace

TfrmGoToDlg::TfrmGoToDlg(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmGoToDlg");
    setWindowTitle(Q(rsGoToCaption));
    auto* v = new QVBoxLayout(this);
    lblTime = new QLabel(Q(rsGoToLabel));
    lblTime->setObjectName("lblTime");
    v->addWidget(lblTime);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    edtTime = new TValidateEdit;
    edtTime->setObjectName("edtTime");
    edtTime->SetMode(vmFloat);
    edtTime->setMinimumWidth(180);
    btnPick = new QToolButton;
    btnPick->setObjectName("btnPick");
    btnPick->setText("...");
    row->addWidget(edtTime, 1);
    row->addWidget(btnPick);
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(Q(rsMsgDlgOK));
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(Q(rsMsgDlgCancel));
    btnCancel->setObjectName("btnCancel");
    // Enter confirms, as in every dialog of the suite; Escape cancels.
    btnOK->setDefault(true);
    // An auto-default button becomes the default while it has the focus; without this, Enter on
    // Cancel would cancel.
    btnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGoToDlg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPick, &QToolButton::clicked, this, &TfrmGoToDlg::btnPickClick);
    KeepTitleSeen(this);
    // room for the longer of the two prompts
    lblTime->setText(Q(rsGoToInvalid));
    lblTime->setMinimumWidth(lblTime->sizeHint().width());
    lblTime->setText(Q(rsGoToLabel));
    // Measured with the label's minimum width set, so changing the prompt later does not alter the
    // window.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

// Time is written only on acceptance; after a cancel the caller's value stands.
bool TfrmGoToDlg::Execute(int Mode, double StartTime, double& Time)
{
    FMode = Mode;
    FStartTime = StartTime;
    edtTime->clear();
    lblTime->setText(Q(rsGoToLabel));
    btnPick->setEnabled(Mode == 1 || Mode == 2);
    PlaceOver(this, parentWidget());
    btnOK->setDefault(true);
    if (exec() != QDialog::Accepted) return false;
    Time = edtTime->FloatValue();
    return true;
}

void TfrmGoToDlg::btnOKClick()
{
    if (edtTime->IsValid()) {
        accept();
        return;
    }
    // refused in place: the prompt says what is wanted, the entry stays for mending
    lblTime->setText(Q(rsGoToInvalid));
    edtTime->setFocus();
    edtTime->selectAll();
}

void TfrmGoToDlg::btnPickClick()
{
    // what the field holds, without judging it: an empty field is no error yet
    double t = 0;
    // An empty or unreadable entry opens the picker at 0, the file's start itself.
    if (!TryTextToFloat(edtTime->text().toStdString(), t)) t = 0;
    const QPoint below = edtTime->mapToGlobal(QPoint(0, edtTime->height()));
    // The date picker needs an absolute start: 1.5 days means noon on 2 January 2000. The span
    // picker needs none, and other modes give 0, which leaves the field alone.
    int r = FMode == 1 ? ShowTimeInput(below, t) : FMode == 2 ? ShowDateInput(below, Date2000 + FStartTime, t) : 0;
    if (r == 1) edtTime->SetFloatValue(t); // a valid time: the field shows it so
}
