// Page 3 "Speicher formatieren" (job 7) and page 4 "Intern", the factory
// data of the internal mode (jobs 9 and 10).
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "device/uSetupCommThreadQirTa.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/qirta/uQirTaPagesTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "setup/qirta/ui/uQirTaPagesUi.h"

namespace qirtaui {

using namespace qirtapages;

// ---- page 3 ----

TfrmQirTaFormatPage::TfrmQirTaFormatPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent)
{
    setObjectName("pgFormat");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    // Supplies the three controls that the connect and LoadLanguageRes below use, so it has to
    // come first.
    setupui::AddFormatControls(this, v, {Memo1, pgbFormat, btnFormat}, "Memo1", "pgbFormat");
    connect(btnFormat, &QPushButton::clicked, this, &TfrmQirTaFormatPage::btnFormatClick);
    LoadLanguageRes();
}

void TfrmQirTaFormatPage::LoadLanguageRes()
{
    Memo1->setPlainText(QStringList{Q(rsTaAttention), Q(rsTaFormatWarn1), Q(rsTaFormatWarn2), Q(rsTaFormatWarn3),
                                    Q(rsTaFormatWarn4)}
                            .join("\n"));
    btnFormat->setText(Q(rsTaFormatButton));
}

void TfrmQirTaFormatPage::btnFormatClick()
{
    // Any answer but Yes ends here, before the audit line is sent and the job requested.
    if (QirDlg.ShowMsgBox(rsTaFormatQuestion, mtWarning, mbYesNo, mbNo) != mrYes) return;
    Audit("Start format");
    pgbFormat->setValue(0);
    // The page only asks for the job; whoever is connected to the signal starts it and reports
    // back through FormatProgress and FormatDone.
    emit StartJobRequested(qirta::cJobFormat, Q(rsTaFormatting));
}

// Values outside the percent range are cut, so 103 shows as 100.
void TfrmQirTaFormatPage::FormatProgress(int Percent) { pgbFormat->setValue(std::clamp(Percent, 0, 100)); }

void TfrmQirTaFormatPage::FormatDone()
{
    // Fills the bar even if the last progress report stayed below the end, and does so before the
    // message appears.
    pgbFormat->setValue(pgbFormat->maximum());
    QirDlg.ShowMsg(rsTaFormatDone, mtInformation);
    Audit("Format: OK");
}

void TfrmQirTaFormatPage::SetBusy(bool Busy)
{
    FBusy = Busy;
    btnFormat->setEnabled(!Busy);
}

// ---- page 4 ----

TfrmQirTaInternPage::TfrmQirTaInternPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent)
{
    setObjectName("pgIntern");
    auto* grid = new QGridLayout(this);

    auto* gbxSN = new QGroupBox("Seriennummer", this);
    auto* sn = new QHBoxLayout(gbxSN);
    osfSN = setupui::Named<QLineEdit>(gbxSN, "osfSN");
    osfSN->setMaxLength(11);
    // Digits only, and an empty field passes as well; whether the number is acceptable is decided
    // in Collect.
    osfSN->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,11}"), osfSN));
    sn->addWidget(osfSN);
    grid->addWidget(gbxSN, 0, 0);

    // The order of these entries is the index into List1 and List2 of the form. Moving one would
    // tie its tick to another sensor flag.
    const QStringList items{"p, T (p)", "x, y, z", "RH, T (RH)", "T"};
    auto list = [&](const char* name, const char* title, int col) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        auto* w = new QListWidget(g);
        w->setObjectName(name);
        for (const QString& s : items) {
            auto* it = new QListWidgetItem(s, w);
            // Without the selectable flag a row can be ticked but not highlighted.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // An item shows its check box only once it has a check state, so even "unticked" has
            // to be set.
            it->setCheckState(Qt::Unchecked);
        }
        w->setMaximumHeight(90);
        l->addWidget(w);
        grid->addWidget(g, 1, col);
        return w;
    };
    CheckListBox1 = list("CheckListBox1", "verfügbare Sensoren", 0);
    CheckListBox2 = list("CheckListBox2", "Hardware Sensoren", 1);

    auto* gbxAdc = new QGroupBox("Analoge Eingänge", this);
    auto* adc = new QVBoxLayout(gbxAdc);
    auto* grp = new QButtonGroup(gbxAdc);
    // The position of a text is the AdcItem value that Form returns and SetForm expects, so new
    // entries may not shift the old ones.
    const char* adcItems[4] = {"keine", "1x (Licht=A1) (bis V1.12)", "4x (A1..A4)", "keine, Licht SFH (ab V1.14)"};
    for (int k = 0; k < 4; ++k) {
        RadioGroup2[size_t(k)] = new QRadioButton(adcItems[k], gbxAdc);
        RadioGroup2[size_t(k)]->setObjectName(QString("RadioGroup2_%1").arg(k));
        grp->addButton(RadioGroup2[size_t(k)], k);
        adc->addWidget(RadioGroup2[size_t(k)]);
    }
    RadioGroup2[0]->setChecked(true);
    grid->addWidget(gbxAdc, 0, 1);

    auto* gbxP = new QGroupBox("Intersema", this);
    auto* p = new QVBoxLayout(gbxP);
    rbnBaro = setupui::Named<QRadioButton>(gbxP, "rbnBaro", "Barometer");
    rbn14 = setupui::Named<QRadioButton>(gbxP, "rbn14", "14 bar");
    // The two radio buttons need no button group: as children of the same box they exclude each
    // other, and checking one clears the other.
    rbnBaro->setChecked(true);
    chkInternTK = setupui::Named<QCheckBox>(gbxP, "chkInternTK", "T-Kompensation 2.Ordnung");
    chkInternNeg = setupui::Named<QCheckBox>(gbxP, "chkInternNeg", "negierte Datenleitung");
    for (QWidget* w : {static_cast<QWidget*>(rbnBaro), static_cast<QWidget*>(rbn14),
                       static_cast<QWidget*>(chkInternTK), static_cast<QWidget*>(chkInternNeg)})
        p->addWidget(w);
    grid->addWidget(gbxP, 2, 0);

    auto* gbxOpt = new QGroupBox("Sonstiges", this);
    auto* o = new QVBoxLayout(gbxOpt);
    chkInternSD = setupui::Named<QCheckBox>(gbxOpt, "chkInternSD", "SD-Karten-Einheit");
    chkExtShock = setupui::Named<QCheckBox>(gbxOpt, "chkExtShock", "DEZUZ: Shocksteuerung (ab V1.14)");
    o->addWidget(chkInternSD);
    o->addWidget(chkExtShock);
    grid->addWidget(gbxOpt, 2, 1);

    auto* gbxAccu = new QGroupBox("Akku-Kapazität", this);
    auto* ac = new QHBoxLayout(gbxAccu);
    vedInternAccu = setupui::Named<TValidateEdit>(gbxAccu, "vedInternAccu");
    vedInternAccu->SetMode(vmUnsigned);
    vedInternAccu->setMaxLength(5);
    ac->addWidget(vedInternAccu);
    ac->addWidget(new QLabel("mAh", gbxAccu));
    grid->addWidget(gbxAccu, 3, 1);

    gbxADXL = setupui::Named<QGroupBox>(this, "gbxADXL", "ADXL");
    auto* a = new QHBoxLayout(gbxADXL);
    btnInternCal = setupui::Named<QPushButton>(gbxADXL, "btnInternCal", "Kalibrieren");
    a->addWidget(btnInternCal);
    grid->addWidget(gbxADXL, 3, 0);

    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel("Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !", this));
    btnInternRead = setupui::Named<QPushButton>(this, "btnInternRead", "Lesen");
    btnInternWrite = setupui::Named<QPushButton>(this, "btnInternWrite", "Schreiben");
    h->addStretch(1);
    h->addWidget(btnInternRead);
    h->addWidget(btnInternWrite);
    grid->addLayout(h, 4, 0, 1, 2);
    // The empty row 5 and column 2 take up the spare room, which keeps the groups together at the
    // top left.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);

    connect(btnInternRead, &QPushButton::clicked, this, &TfrmQirTaInternPage::btnInternReadClick);
    connect(btnInternWrite, &QPushButton::clicked, this, &TfrmQirTaInternPage::btnInternWriteClick);
    connect(btnInternCal, &QPushButton::clicked, this, &TfrmQirTaInternPage::btnInternCalClick);
}

// The factory page is German in every language.
void TfrmQirTaInternPage::LoadLanguageRes() {}

// Copies the controls as they stand, with serial number and capacity as plain text. Nothing is
// checked here; CollectInternPage does that and returns the refusal.
qirtapages::TQirTaInternForm TfrmQirTaInternPage::Form() const
{
    TQirTaInternForm f;
    f.SN = S(osfSN->text());
    for (int k = 0; k < 4; ++k) {
        f.List1[size_t(k)] = CheckListBox1->item(k)->checkState() == Qt::Checked;
        f.List2[size_t(k)] = CheckListBox2->item(k)->checkState() == Qt::Checked;
    }
    // Stays 0, the entry "keine", should no button be checked.
    f.AdcItem = 0;
    for (int k = 0; k < 4; ++k)
        if (RadioGroup2[size_t(k)]->isChecked()) f.AdcItem = k;
    f.Bar14 = rbn14->isChecked();
    f.TC = chkInternTK->isChecked();
    f.Neg = chkInternNeg->isChecked();
    f.SD = chkInternSD->isChecked();
    f.ExtShock = chkExtShock->isChecked();
    f.Accu = S(vedInternAccu->text());
    return f;
}

// The counterpart of Form: both must handle the same fields, or a value would be lost between
// showing and writing.
void TfrmQirTaInternPage::SetForm(const qirtapages::TQirTaInternForm& f)
{
    osfSN->setText(Q(f.SN));
    for (int k = 0; k < 4; ++k) {
        CheckListBox1->item(k)->setCheckState(f.List1[size_t(k)] ? Qt::Checked : Qt::Unchecked);
        CheckListBox2->item(k)->setCheckState(f.List2[size_t(k)] ? Qt::Checked : Qt::Unchecked);
    }
    // A value outside 0 to 3 selects the first button, since it would otherwise index past the
    // array. The group is exclusive, so the old choice is cleared by itself.
    RadioGroup2[size_t(f.AdcItem >= 0 && f.AdcItem < 4 ? f.AdcItem : 0)]->setChecked(true);
    (f.Bar14 ? rbn14 : rbnBaro)->setChecked(true);
    chkInternTK->setChecked(f.TC);
    chkInternNeg->setChecked(f.Neg);
    chkInternSD->setChecked(f.SD);
    chkExtShock->setChecked(f.ExtShock);
    vedInternAccu->setText(Q(f.Accu));
}

// Without an image the controls keep what they show. Otherwise every field is overwritten,
// including entries not yet written.
void TfrmQirTaInternPage::Show()
{
    if (!FCtx.Image) return;
    TQirTaInternForm f;
    ShowInternPage(Image(), f);
    SetForm(f);
}

// Returns true only when the form went into the image. A refusal is shown to the user here, so
// callers need no message of their own.
bool TfrmQirTaInternPage::Collect()
{
    if (!FCtx.Image) return false;
    const std::string refusal = CollectInternPage(Image(), Form());
    if (refusal.empty()) return true;
    QirDlg.ShowMsg(refusal, mtError);
    return false;
}

void TfrmQirTaInternPage::btnInternReadClick()
{
    // Only requests the job; the fields are not refilled here but by Show, which takes them from
    // the image.
    emit StartJobRequested(qirta::cJobCheckSerialNo, Q(rsTaReading));
}

void TfrmQirTaInternPage::btnInternWriteClick()
{
    // Collect has to come first, because it puts the form into the image; a refused form starts no
    // job.
    if (Collect()) emit StartJobRequested(qirta::cJobWriteFactory, Q(rsTaWriting));
}

void TfrmQirTaInternPage::btnInternCalClick()
{
    if (!FCtx.Image) return;
    // The calibration dialog uses the thread factory of the context if there is one, else the
    // standard one. Port and demo mode must be set before Execute runs it.
    TfrmCal dlg(Image(), FCtx.Threads ? FCtx.Threads : QirTaJobThreads(), FCtx.MainForm);
    dlg.sPort = Port();
    dlg.bDemoMode = DemoMode();
    // Any other result ends the handler before the calibration is applied.
    if (dlg.Execute() != 1) return;
    ApplyAccCalibration(dlg, Image(), true);
    // Has to follow ApplyAccCalibration, so that the copy is made from the new values. The handler
    // works on the image and requests no write job itself.
    CopyInternToUserCal(Image());
}

void TfrmQirTaInternPage::SetBusy(bool Busy)
{
    FBusy = Busy;
    // Locks all three buttons, so that no second job can be requested from this page while one is
    // running; the input fields stay editable.
    for (QPushButton* b : {btnInternRead, btnInternWrite, btnInternCal}) b->setEnabled(!Busy);
}

} // namespace qirtaui
