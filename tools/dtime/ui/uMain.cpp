/*
 * Runs the time stretch dialog as two worker jobs that share FTimes, FIn and FOut. The start
 * button reads a chosen file and fills in its times and proposed dt. The continue button turns dt
 * into a factor and writes a stretched copy. Both return at once while a job is working, and
 * JobAnswered decides from the outcome whether continuing is possible.
 */
#include "tools/dtime/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

int DTimeExitCode = 0;

namespace {

using toolui::Q;

QLabel* Note(QWidget* parent, const char* sText)
{
    auto* l = new QLabel(QString::fromUtf8(sText), parent);
    l->setWordWrap(false);
    return l;
}

} // namespace

std::span<const TLanguageRes> DTimeLanguageTable()
{
    // The returned span points into this vector, so it must be static; a local one would leave the
    // span dangling.
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(
        {cutter::CutWindowLanguageTable(), toolui::ToolLanguageTable(), CutterThreadLanguageTable()});
    return table;
}

namespace dtime {

TForm1::TForm1(QWidget* parent) : TCutWindow(DTimeExitCode, 2, parent)
{
    QGridLayout* top = Top;
    lblLastTime = new QLabel("Stoppzeit", Panel1);
    edtLastTime = new QLineEdit(Panel1);
    edtLastTime->setReadOnly(true);
    lblDiffTime = new QLabel("dt in s", Panel1);
    vedDiffTime = new TValidateEdit(Panel1);
    vedDiffTime->SetMode(vmFloat);
    vedDiffTime->setText("0");
    // A label uses row and its field row++, so both land on one grid line; swapping the two calls
    // would separate them.
    int row = 2;
    top->addWidget(lblLastTime, row, 0);
    top->addWidget(edtLastTime, row++, 1);
    top->addWidget(Note(Panel1, "Abweichung zum Auslesezeitpunkt:"), row++, 0, 1, 2);
    top->addWidget(Note(Panel1, "dt= PC_Zeit - Qir_Zeit"), row++, 0, 1, 2);
    top->addWidget(lblDiffTime, row, 0);
    top->addWidget(vedDiffTime, row++, 1);
    for (const char* s : {"Die Zeitdifferenz dt wird nun zur Stoppzeit", "addiert und die Messzeitpunkte werden",
                          "entsprechend skaliert.", "", "ACHTUNG:", "Alle Messkurven in der Datei werden mit der ",
                          "selben Zeitdifferenz dt beaufschlagt !"})
        top->addWidget(Note(Panel1, s), row++, 0, 1, 2);
    top->addWidget(btnContinue, row++, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    vedDiffTime->setObjectName("vedDiffTime");

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnContinue, &QPushButton::clicked, this, [this] { btnContinueClick(); });

    LoadFrameTexts();
    SetToolTitle("DTime", nullptr);
}

void TForm1::StartStretch(TCutMode Mode)
{
    // Set before the job starts, because JobAnswered uses it to tell a scan from a stretch.
    FJobMode = Mode;
    StartJob(Mode, nullptr, FIn, Mode == cmCut ? FOut : std::string(), std::nullopt, coStretch);
}

void TForm1::btnStartClick()
{
    if (Working()) return;
    edtStartTime->clear();
    edtLastTime->clear();
    vedDiffTime->setText("0");
    std::string file;
    if (!QirDlg.OpenQirFile(FIn, file)) return;
    FIn = file;
    StartStretch(cmOnlyRead);
}

void TForm1::btnContinueClick()
{
    if (Working()) return;
    double dt = 0;
    if (!FieldNumber(vedDiffTime, dt)) return;
    const double factor = StretchFactor(FTimes->LastTime, dt);
    std::string file;
    if (!QirDlg.SaveQirFile(FOut, true, file)) return;
    FOut = file;
    // From here FirstTime holds the factor, no longer dt. JobAnswered therefore refills the dt
    // field only after a scan; otherwise the factor would appear as seconds.
    FTimes->FirstTime = factor;
    StartStretch(cmCut);
}

void TForm1::JobAnswered(unsigned Index)
{
    if (Index == cutScanned) {
        edtStartTime->setText(Q(cutter::DateTimeText(FTimes->StartTime)));
        // LastTime is an offset in days: a start at 06:00 with LastTime 0.5 shows 18:00.
        edtLastTime->setText(Q(cutter::DateTimeText(FTimes->StartTime + FTimes->LastTime)));
        vedDiffTime->setText(Q(FloatToText(FTimes->FirstTime)));
    }
    // Otherwise the fields stay: the same file can be stretched again with
    // another dt; a file whose scan failed has nothing to stretch.
    if (FJobMode == cmOnlyRead) FScanned = Index == cutScanned;
    // A failed stretch leaves FScanned as it was, so the user can try again without a new scan.
    btnContinue->setEnabled(FScanned);
}

} // namespace dtime
