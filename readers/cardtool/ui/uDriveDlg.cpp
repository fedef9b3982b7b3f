/*
 * Lets the user pick one drive from DriveList in a modal dialog. Execute refills the list on each
 * call and adds the rows in DriveList order, so the chosen row is also the drive's index, valid as
 * long as DriveList stays unchanged.
 */
#include "readers/cardtool/ui/uDriveDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/cardtool/uCmdThread.h"
#include "readers/cardtool/ui/uLanguageText.h"

namespace cardtool {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TDriveDlg::TDriveDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("DriveDlg");
    // The texts are copied here once, so a later language change does not reach a dialog that
    // already exists.
    setWindowTitle(Q(rsSelectDrive));
    resize(350, 182);
    auto* lay = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    lay->addWidget(ListBox1);
    auto* Panel1 = new QHBoxLayout;
    Panel1->addStretch();
    btnOK = new QPushButton(Q(rsMsgDlgOK), this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(Q(rsMsgDlgCancel), this);
    btnCancel->setObjectName("btnCancel");
    Panel1->addWidget(btnOK);
    Panel1->addWidget(btnCancel);
    lay->addLayout(Panel1);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TDriveDlg::Execute(int _left, int _top, int _width, int _height)
{
    ListBox1->clear();
    move(_left + (_width - width()) / 2, _top + (_height - height()) / 2);
    for (int i = 0; i < DriveList.count(); ++i) {
        const TCustomDrive* d = DriveList.GetDrive(i);
        ListBox1->addItem(Q(d->name + " [" + (d->dev ? d->dev->name : std::string()) + "]"));
    }
    // Preselects the first row, so OK without a click returns 0. With no drives there is no
    // current row, and OK returns -1 just like Cancel.
    ListBox1->setCurrentRow(0);
    if (exec() != QDialog::Accepted) return -1;
    return ListBox1->currentRow();
}

} // namespace cardtool
