/*
 * Builds the integral dialog and runs the integration from its button. Prepare stores the database
 * pointer, the range and the flow flag and fills the curve list; Button1Click reads these members
 * later, so Prepare has to come first. During a run the progress callback pumps events, and FBusy
 * together with the disabled controls keeps a second run or a close from cutting in.
 */
#include "viewer/ui/uCalcDlg.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "foundation/ui/uScreenPlace.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TfrmCalcDlg::TfrmCalcDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmCalcDlg");
    // Sizes are given for 96 dpi and scaled: at 144 dpi, 366 x 284 becomes 549 x 426. A reported
    // dpi of zero or less falls back to 96.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    setMinimumSize(static_cast<int>(366 * dpi / 96), static_cast<int>(284 * dpi / 96));
    resize(minimumSize());
    auto* v = new QVBoxLayout(this);

    FTop = new QWidget;
    FTop->setObjectName("pnlTop");
    auto* g = new QGridLayout(FTop);
    g->setContentsMargins(8, 4, 8, 4);
    auto* lStart = new QLabel(Q(rsIntegralStart.Text()));
    lStart->setObjectName("lblStart");
    auto* lEnd = new QLabel(Q(rsIntegralEnd.Text()));
    lEnd->setObjectName("lblEnd");
    FStartText = new QLabel;
    FStartText->setObjectName("lblStartText");
    FEndText = new QLabel;
    FEndText->setObjectName("lblEndText");
    g->addWidget(lStart, 0, 0);
    g->addWidget(FStartText, 0, 1);
    g->addWidget(lEnd, 1, 0);
    g->addWidget(FEndText, 1, 1);
    g->setColumnStretch(1, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    g->addWidget(line, 2, 0, 1, 2);
    auto* lSelect = new QLabel(Q(rsIntegralSelect.Text()));
    lSelect->setObjectName("lblSelect");
    g->addWidget(lSelect, 3, 0, 1, 2);
    v->addWidget(FTop);

    FList = new QListWidget;
    FList->setObjectName("lstCurves");
    v->addWidget(FList, 1);

    FBottom = new QWidget;
    FBottom->setObjectName("pnlBottom");
    auto* b = new QGridLayout(FBottom);
    b->setContentsMargins(8, 4, 8, 4);
    auto* lResult = new QLabel(Q(rsIntegralResult.Text()));
    lResult->setObjectName("lblResult");
    FResult = new QLabel;
    FResult->setObjectName("lblResultText");
    FResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b->addWidget(lResult, 0, 0);
    b->addWidget(FResult, 0, 1, 1, 2);
    FCalc = new QPushButton(Q(rsIntegralCalc.Text()));
    FCalc->setObjectName("Button1");
    FProgress = new QProgressBar;
    FProgress->setObjectName("ProgressBar1");
    FProgress->setRange(0, 100);
    FProgress->setTextVisible(false);
    FClose = new QPushButton(Q(rsIntegralClose.Text()));
    FClose->setObjectName("btnClose");
    b->addWidget(FCalc, 1, 0);
    b->addWidget(FProgress, 1, 1);
    b->addWidget(FClose, 1, 2);
    b->setColumnStretch(1, 1);
    v->addWidget(FBottom);

    connect(FCalc, &QPushButton::clicked, this, &TfrmCalcDlg::Button1Click);
    // Close ends in accept, which does not pass the FBusy check in reject; during a run it is the
    // disabled button that blocks it.
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmCalcDlg::Prepare(TDataBase& DataBase, const TCursorPositions& Cursors, bool bFlow)
{
    // Only the address is kept, so the database must outlive every later Button1Click.
    FDataBase = &DataBase;
    FFlow = bFlow;
    setWindowTitle(Q(bFlow ? rsFlowCaption.Text() : rsIntegralCaption.Text()));
    SetControlsEnabled(true);
    FProgress->setValue(0);
    FResult->clear();
    FRange = IntegralRange(DataBase, Cursors);
    FStartText->setText(Q(IntegralRangeText(DataBase, FRange, false)));
    FEndText->setText(Q(IntegralRangeText(DataBase, FRange, true)));
    FList->clear();
    for (int k : IntegralCurves(DataBase, bFlow)) {
        auto* it = new QListWidgetItem(Q(DataBase.Curve_NameUnitGet(k)), FList);
        // Keeps the curve's own index, since the row number can differ: for curves 2 and 5, row 1
        // holds 5.
        it->setData(Qt::UserRole, k);
    }
    if (FList->count() == 0) return false;
    // Gives Button1Click a current item without the user having to pick one.
    FList->setCurrentRow(0);
    return true;
}

bool TfrmCalcDlg::Execute(TDataBase& DataBase, const TCursorPositions& Cursors, bool bFlow)
{
    if (!Prepare(DataBase, Cursors, bFlow)) return false;
    KeepTitleSeen(this);
    PlaceOver(this, parentWidget());
    exec();
    return true;
}

void TfrmCalcDlg::SetControlsEnabled(bool bOn)
{
    // FBottom itself is left out because disabling it would also grey out the result and the
    // progress bar, which are its children.
    for (QWidget* w : {static_cast<QWidget*>(FTop), static_cast<QWidget*>(FList), static_cast<QWidget*>(FCalc),
                       static_cast<QWidget*>(FClose)})
        w->setEnabled(bOn);
}

void TfrmCalcDlg::Button1Click()
{
    QListWidgetItem* it = FList->currentItem();
    // FBusy also stops a direct call made while the callback is pumping events.
    if (!FDataBase || !it || FBusy) return;
    FBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetControlsEnabled(false);
    FProgress->setValue(0);
    FResult->setText("?");
    // Paints the "?" and the disabled controls before the long calculation starts; user input
    // stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Catching the exception lets the lines below run; otherwise the controls would stay disabled,
    // the wait cursor would remain and FBusy would block further runs.
    try {
        const int curve = it->data(Qt::UserRole).toInt();
        const std::string text = IntegralText(*FDataBase, curve, FRange, FFlow, [this](int p) {
            FProgress->setValue(p);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        FResult->setText(Q(text));
    } catch (const std::exception&) {
        // the result stays "?"
    }
    SetControlsEnabled(true);
    QApplication::restoreOverrideCursor();
    FBusy = false;
}

void TfrmCalcDlg::reject()
{
    // Escape and the window's close button both arrive here, and are ignored until the run has
    // ended.
    if (!FBusy) QDialog::reject();
}

// Empty after Prepare, "?" during a run or after a failed one.
QString TfrmCalcDlg::ResultText() const { return FResult->text(); }

QString TfrmCalcDlg::RangeText(bool bEnd) const { return (bEnd ? FEndText : FStartText)->text(); }
