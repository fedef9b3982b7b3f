/*
 * A modal picker for one name out of a list. The constructor sends OK and a double click to accept
 * and Cancel to reject; ShowAndGet fills the list, runs the dialog and reads the current row back.
 */
#include "panel/ui/uLogbookHistory.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "panel/uLogbookTexts.h"
#include "panel/uSecurityLogbook.h"

TfrmLogbookHistory::TfrmLogbookHistory(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmLogbookHistory");
    setWindowTitle(QString::fromStdString(rsLogHistoryCaption));
    lbxFiles = new QListWidget(this);
    lbxFiles->setObjectName("lbxFiles");
    btnOK = new QPushButton(QString::fromStdString(rsLogHistoryOK), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QString::fromStdString(rsLogHistoryCancel), this);
    btnCancel->setObjectName("btnCancel");
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lbxFiles);
    v->addLayout(b);
    resize(300, 320);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbxFiles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool TfrmLogbookHistory::ShowAndGet(const std::vector<std::string>& Files, std::string& sFile)
{
    // The dialog can be shown more than once, and rows of the call before would otherwise stay in
    // front.
    lbxFiles->clear();
    for (const std::string& n : Files) lbxFiles->addItem(QString::fromStdString(n));
    if (lbxFiles->count() > 0) lbxFiles->setCurrentRow(0);
    // OK can be pressed on an empty list too, which has no current item; that counts as a cancel,
    // and sFile keeps its old content.
    if (exec() != QDialog::Accepted || !lbxFiles->currentItem()) return false;
    sFile = lbxFiles->currentItem()->text().toStdString();
    return true;
}
