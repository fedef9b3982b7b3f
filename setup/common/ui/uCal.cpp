/*
 * Guides the user through measuring +1 g and -1 g on three axes and collects the readings for
 * offset and gain. A measure button stores its step in the model and starts a job thread; the end
 * message returns through WMCommThread, which converts the channels, hands one reading to FCal and
 * refreshes the state texts and the OK button. Just one of FPe and FTa is set, and it decides
 * whether there is a range choice. Prepare has to run before the dialog is shown, and
 * ApplyAccCalibration copies finished results into a model.
 */
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/ui/uShock.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr int cJobAccCal = 8; // the same job number in both job threads
} // namespace

TfrmCal::TfrmCal(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm)
    : QDialog(MainForm), FPe(&Model), FThreads(std::move(Threads)), FCal(true),
      FJob(this, [this](const TMessage& m) { WMCommThread(m); })
{
    Build();
}

TfrmCal::TfrmCal(qirta::TQirTa& Model, TJobThreadFactory Threads, QWidget* MainForm)
    : QDialog(MainForm), FTa(&Model), FThreads(std::move(Threads)), FCal(false),
      FJob(this, [this](const TMessage& m) { WMCommThread(m); })
{
    Build();
}

TfrmCal::~TfrmCal() = default;

void TfrmCal::Build()
{
    setObjectName("frmCal");
    const int steps = FCal.Steps();
    auto* grid = new QGridLayout;
    const char* axes = "XYZ";
    for (int s = 1; s <= steps; ++s) {
        // Steps 1 to 6 fill the left block, higher ones the right. Step 9 gives row (9 - 1) % 6 =
        // 2 and column 4, and lands in grid row 3 because row 0 is kept for the range buttons.
        const bool high = s > 6;
        const int row = (s - 1) % 6;
        const int col = high ? 4 : 0;
        auto* label = new QLabel(QString("%1  %2").arg(QChar(axes[calib::TAccCalibration::StepAxis(s)]))
                                     .arg(Q(s % 2 ? rsCalPlus1g : rsCalMinus1g)),
                                 this);
        Button[size_t(s)] = new QPushButton(Q(rsCalMeasure), this);
        Button[size_t(s)]->setObjectName(QString("Button%1").arg(s));
        Button[size_t(s)]->setProperty("Tag", s);
        ValidateEdit[size_t(s)] = new TValidateEdit(this);
        ValidateEdit[size_t(s)]->setObjectName(QString("ValidateEdit%1").arg(s));
        ValidateEdit[size_t(s)]->SetMode(vmSigned);
        // Read-only, since FCal gets its readings from ShowStepResult; a typed number would change
        // the display but not the result.
        ValidateEdit[size_t(s)]->setReadOnly(true);
        grid->addWidget(label, row + 1, col);
        grid->addWidget(Button[size_t(s)], row + 1, col + 1);
        grid->addWidget(ValidateEdit[size_t(s)], row + 1, col + 2);
        connect(Button[size_t(s)], &QPushButton::clicked, this, [this, s] { ButtonCalClick(s); });
    }
    Label2 = setupui::Named<QLabel>(this, "Label2");
    grid->addWidget(Label2, 7, 0, 1, 3);
    if (FPe) {
        RadioButton1 = setupui::Named<QRadioButton>(this, "RadioButton1", Q(rsCal2g));
        RadioButton2 = setupui::Named<QRadioButton>(this, "RadioButton2", Q(rsCal10g));
        grid->addWidget(RadioButton1, 0, 0, 1, 3);
        grid->addWidget(RadioButton2, 0, 4, 1, 3);
        Label3 = setupui::Named<QLabel>(this, "Label3");
        grid->addWidget(Label3, 7, 4, 1, 3);
        // One connection is enough: the two radio buttons exclude each other, so a change of range
        // toggles RadioButton1 either way.
        connect(RadioButton1, &QRadioButton::toggled, this, [this] { RadioButtonClick(); });
    }
    Button13 = setupui::Named<QPushButton>(this, "Button13", Q(rsCalOK));
    Button14 = setupui::Named<QPushButton>(this, "Button14", Q(rsCalCancel));
    Button15 = setupui::Named<QPushButton>(this, "Button15", Q(rsCalHelp));
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(Button14, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button15);
    buttons->addStretch();
    buttons->addWidget(Button13);
    buttons->addWidget(Button14);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    FTitle = rsCalCaption.Text();
    setWindowTitle(Q(FTitle));
    // A window of the modal dialog itself: a window of the main form would be
    // blocked by the dialog and take no input.
    FAxisHelp = new TfrmAxisHelp(this);
}

void TfrmCal::Prepare()
{
    if (FPe) {
        const bool high = FPe->SMB_CFG.Contains(qirpe::cSMB_HIGH_G);
        // Blocked so that setting the range does not run RadioButtonClick halfway; EnableAllSteps
        // below does it once with the final choice.
        QSignalBlocker b1(RadioButton1);
        RadioButton2->setChecked(high);
        RadioButton1->setChecked(!high);
        const qirpe::TACC_MODE acc = FPe->IsAcc();
        // The high range is labelled by sensor type, with 10 as the fallback. The unit copies the
        // letter case of RadioButton1, so an ADXL345 shows "16g" or "16G".
        const char* range = acc == qirpe::cACC_SMB380 ? "8" : acc == qirpe::cACC_ADXL345 ? "16" : "10";
        RadioButton2->setText(QString(range) + (RadioButton1->text().contains('g') ? "g" : "G"));
    }
    EnableAllSteps();
    FCal.Begin();
    ShowCalState();
    Button13->setEnabled(false);
}

int TfrmCal::Execute()
{
    Prepare();
    return exec();
}

void TfrmCal::EnableAllSteps()
{
    if (FPe)
        RadioButtonClick();
    else
        EnableSteps(false, true);
}

// Steps 1 to 6 are the low range, 7 to 12 the high one. The limit FCal.Steps() keeps the loop off
// the null entries of Button and ValidateEdit when the dialog has one range; the call for the high
// range then does nothing.
void TfrmCal::EnableSteps(bool bHigh, bool bOn)
{
    for (int s = bHigh ? 7 : 1; s <= (bHigh ? 12 : 6) && s <= FCal.Steps(); ++s) {
        Button[size_t(s)]->setEnabled(bOn);
        ValidateEdit[size_t(s)]->setEnabled(bOn);
    }
}

void TfrmCal::RadioButtonClick()
{
    if (!RadioButton1) return;
    const bool low = RadioButton1->isChecked();
    EnableSteps(false, low);
    EnableSteps(true, !low);
}

void TfrmCal::ButtonCalClick(int Step)
{
    if (bDemoMode) {
        QirDlg.ShowMsg(rsDemoAbort, mtInformation);
        return;
    }
    // FStep tells ShowStepResult where the reading belongs, so it must not change while a job is
    // running; such a click is dropped.
    if (Step < 1 || Step > FCal.Steps() || FJob.Running()) return;
    FStep = Step;
    if (FPe)
        FPe->SMB_CAL_STEP = uint8_t(Step);
    else
        FTa->SMB_CAL_STEP = uint8_t(Step);
    // Both rows while a step is measured, so that no reading lands elsewhere.
    EnableSteps(false, false);
    EnableSteps(true, false);
    FJob.Start(FThreads, sPort, cJobAccCal);
}

// TDialogJob passes on end messages only and has cleared its running flag by now, so a step
// enabled here can be started at once. lParam is the job number after tmDONE and the error code
// otherwise.
void TfrmCal::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        if (int(m.lParam) == cJobAccCal) ShowStepResult();
    } else {
        QApplication::beep();
        QirDlg.ShowErrMsg(JobErrorText(int(m.lParam)));
    }
    // Also after an error, so that the step can be measured again.
    EnableAllSteps();
}

// Turns the raw channels into the reading of step FStep. The conversion works on the image's own
// array, so it has to come before the reading is taken and must run once per measurement.
void TfrmCal::ShowStepResult()
{
    int16_t* ch = FPe ? FPe->CH : FTa->CH;
    if (FPe) {
        bool high = false;
        for (int i = 2; i <= 4; ++i) {
            const bool h = TQirPe::ConvertSMB(ch[i], ch[i]);
            // The range flag of channel 2 speaks for all three axes. It only affects the caption;
            // which range the reading counts for follows from FStep.
            if (i == 2) high = h;
        }
        SetCaptionSuffix(high ? rsCal10g : rsCal2g);
    } else {
        for (int i = 2; i <= 4; ++i) TQir::ConvertADXL(ch[i], ch[i]);
    }
    const int axis = calib::TAccCalibration::StepAxis(FStep);
    if (axis >= 0 && FStep <= FCal.Steps()) {
        // The axes start at channel 2, so axis 1 is read from channel 3.
        const int16_t v = ch[2 + axis];
        ValidateEdit[size_t(FStep)]->SetIntValue(v);
        FCal.SetReading(FStep, v);
    }
    ShowCalState();
    // One complete range is enough for OK; on a QirPe the other may stay unmeasured.
    Button13->setEnabled(Is2g_OK() || Is10G_OK());
}

void TfrmCal::ShowCalState()
{
    Label2->setText(Q(Is2g_OK() ? rsCalValuesOK : rsCalValuesNotOK));
    if (Label3) Label3->setText(Q(Is10G_OK() ? rsCalValuesOK : rsCalValuesNotOK));
}

// Built from the stored title each time, so that suffixes do not pile up from step to step.
void TfrmCal::SetCaptionSuffix(const std::string& s) { setWindowTitle(Q(FTitle + " [" + s + "]")); }

void TfrmCal::Button13Click()
{
    if (Is2g_OK() || Is10G_OK()) accept();
}

void TfrmCal::Button15Click()
{
    // Placed only when it is hidden, so that a help window the user has moved stays where it is.
    if (!FAxisHelp->isVisible()) {
        const QWidget* main = parentWidget() ? parentWidget()->window() : this;
        FAxisHelp->adjustSize();
        PlaceOver(FAxisHelp, main);
    }
    FAxisHelp->show();
    FAxisHelp->raise();
    FAxisHelp->activateWindow();
}

void TfrmCal::hideEvent(QHideEvent* e)
{
    // The help window belongs to this dialog and must not stay open after it.
    FAxisHelp->hide();
    QDialog::hideEvent(e);
}

void ApplyAccCalibration(const TfrmCal& Dlg, TQirPe& Model, bool bIntern)
{
    // Offset and gain lie in pairs: result 4 goes to entries 8 (offset) and 9 (gain). A result
    // that GetResult refuses leaves its pair untouched.
    for (int idx = 0; idx < 6; ++idx) {
        float ofs = 0, gain = 0;
        if (!Dlg.GetResult(idx, ofs, gain)) continue;
        *(bIntern ? Model.AccInt(2 * idx) : Model.AccUsr(2 * idx)) = ofs;
        *(bIntern ? Model.AccInt(2 * idx + 1) : Model.AccUsr(2 * idx + 1)) = gain;
    }
}

void ApplyAccCalibration(const TfrmCal& Dlg, qirta::TQirTa& Model, bool bIntern)
{
    float* usr[6] = {&Model.X2G_OFS_USR, &Model.X2G_GAIN_USR, &Model.Y2G_OFS_USR,
                     &Model.Y2G_GAIN_USR, &Model.Z2G_OFS_USR, &Model.Z2G_GAIN_USR};
    float* intern[6] = {&Model.X2G_OFS_INT, &Model.X2G_GAIN_INT, &Model.Y2G_OFS_INT,
                        &Model.Y2G_GAIN_INT, &Model.Z2G_OFS_INT, &Model.Z2G_GAIN_INT};
    // Both tables keep the order offset, gain per axis, so result 1 writes f[2] and f[3], the Y
    // pair. Keep them in step when adding fields.
    float** f = bIntern ? intern : usr;
    for (int idx = 0; idx < 3; ++idx) {
        float ofs = 0, gain = 0;
        if (!Dlg.GetResult(idx, ofs, gain)) continue;
        *f[2 * idx] = ofs;
        *f[2 * idx + 1] = gain;
    }
}
