/*
 * Runs the dialogs that calibrate analog inputs from two points, with one grid row per input. A
 * measure button starts a job on the logger; its end message comes back to WMCommThread, and the
 * raw reading goes into the low or high field of the row remembered in FMODE. The calculate button
 * turns the two points into gain and offset, which stay in the edit fields until OK copies them
 * into Fields. The derived dialogs fill the rows from Fields in Prepare before they open. Rows and
 * Fields are both indexed from 1, so the same number serves for labels, object names and data.
 */
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "setup/common/uCalibration.h"
#include "setup/common/ui/uSetupHelperTexts.h"

namespace {
// fromStdString reads the bytes as UTF-8, so the texts passed in have to be in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr int cJobMeasureAnalog = 13; // the same job number in both job threads
// The position in this list is the stored format number: fmt 2 is "0.0". Reordering the entries
// would change the meaning of values already stored.
const char* const cFormats[] = {"0.0E+00", "0", "0.0", "0.00", "0.000", "0.0000"};
// Gives five significant digits, for example 0.00073260 as 7.3260E-04. TakeFields reads the edit
// fields back, so the values taken on OK come from this rounded form.
std::string Sci(double v) { return FormatFloat("0.0000E+00", v); }

// Creates an edit field that belongs to the parent window. The mode has to suit the later use: raw
// readings are unsigned, targets, offset and gain are floating-point.
TValidateEdit* Number(QWidget* parent, TValidateMode mode, const QString& name)
{
    auto* e = new TValidateEdit(parent);
    e->SetMode(mode);
    e->setObjectName(name);
    return e;
}
} // namespace

// Builds the widgets for Count rows once. CH and CH_EN are kept as pointers into the caller's
// arrays, not copied, so the arrays have to outlive the dialog; this is also how ShowMeasured sees
// the reading. The job's messages are routed to WMCommThread through the lambda.
TfrmAnalogBase::TfrmAnalogBase(const char* Name, int Count, bool bNames, bool bLight, int16_t* CH, bool* CH_EN,
                               TJobThreadFactory Threads, QWidget* MainForm)
    : QDialog(MainForm), FCH(CH), FCH_EN(CH_EN), FCount(Count), FLight(bLight), FThreads(std::move(Threads)),
      FJob(this, [this](const TMessage& m) { WMCommThread(m); })
{
    setObjectName(Name);
    auto* grid = new QGridLayout;
    // The heads stand in column order and must match the cells array below; the blank ones are
    // above the row label and the buttons. The name head is last so that it can be left off.
    const QStringList heads = {"", Q(rsAnalogAdc), Q(rsAnalogTargetLow), "", Q(rsAnalogAdc),
                               Q(rsAnalogTargetHigh), "", Q(rsAnalogUnit), Q(rsAnalogFormat),
                               Q(rsAnalogOffset), Q(rsAnalogGain), "", Q(rsAnalogName)};
    // The low point spans columns 1 to 3 (reading, target, button), the high point columns 4 to 6.
    grid->addWidget(new QLabel(Q(rsAnalogLow), this), 0, 1, 1, 3);
    grid->addWidget(new QLabel(Q(rsAnalogHigh), this), 0, 4, 1, 3);
    // Without names the loop stops one head earlier, so columns 0 to 11 get a head instead of 0 to
    // 12.
    for (int c = 0; c < heads.size() - (bNames ? 0 : 1); ++c) grid->addWidget(new QLabel(heads[c], this), 1, c);
    for (int i = 1; i <= Count; ++i) {
        TRow& r = Rows[size_t(i)];
        const QString n = QString::number(i);
        r.stx = new QLabel(bLight ? "L1" : "A" + n, this);
        r.vedL_adc = Number(this, vmUnsigned, "vedA" + n + "L_adc");
        r.vedL_out = Number(this, vmFloat, "vedA" + n + "L_out");
        r.btnMeasureL = new QPushButton(Q(rsAnalogMeasure), this);
        r.btnMeasureL->setObjectName("btnMeasureL" + n);
        r.vedH_adc = Number(this, vmUnsigned, "vedA" + n + "H_adc");
        r.vedH_out = Number(this, vmFloat, "vedA" + n + "H_out");
        r.btnMeasureH = new QPushButton(Q(rsAnalogMeasure), this);
        r.btnMeasureH->setObjectName("btnMeasureH" + n);
        r.edt_unit = new QLineEdit(this);
        r.edt_unit->setMaxLength(4);
        r.edt_unit->setObjectName("edtA" + n + "_unit");
        r.cbx_fmt = new QComboBox(this);
        r.cbx_fmt->setObjectName("cbxA" + n + "_fmt");
        for (const char* f : cFormats) r.cbx_fmt->addItem(f);
        r.ved_ofs = Number(this, vmFloat, "vedA" + n + "_ofs");
        r.ved_gain = Number(this, vmFloat, "vedA" + n + "_gain");
        // Wide enough for the whole "0.0000E+00" form.
        r.ved_ofs->setMinimumWidth(95);
        r.ved_gain->setMinimumWidth(95);
        r.btnCal = new QPushButton(Q(rsAnalogCalculate), this);
        r.btnCal->setObjectName("btnCalA" + n);
        QWidget* cells[] = {r.stx, r.vedL_adc, r.vedL_out, r.btnMeasureL, r.vedH_adc, r.vedH_out,
                            r.btnMeasureH, r.edt_unit, r.cbx_fmt, r.ved_ofs, r.ved_gain, r.btnCal};
        // Grid rows 0 and 1 hold the headings, so input 1 sits in grid row 2. The 12 is the length
        // of cells and has to grow with it.
        for (int c = 0; c < 12; ++c) grid->addWidget(cells[c], i + 1, c);
        // The name field exists only when bNames is set. TakeFields tests the pointer, but
        // TfrmAnalog3 uses it directly and so depends on a dialog built with names.
        if (bNames) {
            r.edt_name = new QLineEdit(this);
            r.edt_name->setMaxLength(4);
            r.edt_name->setObjectName("edtA" + n + "_name");
            grid->addWidget(r.edt_name, i + 1, 12);
        }
        // Start values: 0 V = 0 counts, 3.0 V = 4095 counts.
        r.vedL_adc->SetIntValue(0);
        r.vedL_out->SetFloatValue(0);
        r.vedH_adc->SetIntValue(4095);
        r.vedH_out->SetFloatValue(3);
        // The row number is captured by value, because the loop variable is gone by the time the
        // button is clicked.
        connect(r.btnMeasureL, &QPushButton::clicked, this, [this, i] { btnMeasureClick(i, false); });
        connect(r.btnMeasureH, &QPushButton::clicked, this, [this, i] { btnMeasureClick(i, true); });
        connect(r.btnCal, &QPushButton::clicked, this, [this, i] { btnCalClick(i); });
    }
    btnOK = setupui::Named<QPushButton>(this, "btnOK", "OK");
    btnCancel = setupui::Named<QPushButton>(this, "btnCancel", Q(rsCalCancel));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The outer layout is installed on the dialog; the grid and the button row were created
    // without a parent and pass to it through addLayout.
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    LoadLanguageRes();
}

// Sets the window title alone; the headings and button captions are taken once, in the
// constructor.
void TfrmAnalogBase::LoadLanguageRes() { setWindowTitle(Q(rsAnalogCaption)); }

// Copies one entry of Fields into its row. The readings and targets of the two points are not
// touched, because Fields does not supply them.
void TfrmAnalogBase::ShowFields(int i)
{
    TRow& r = Rows[size_t(i)];
    const TRowFields& f = Fields[size_t(i)];
    r.edt_unit->setText(Q(f.unit));
    // A format number outside the list, such as 7 or -2, selects nothing. Unless the user picks a
    // format, TakeFields then stores -1.
    r.cbx_fmt->setCurrentIndex(f.fmt >= 0 && f.fmt < r.cbx_fmt->count() ? f.fmt : -1);
    r.ved_ofs->setText(Q(Sci(f.ofs)));
    r.ved_gain->setText(Q(Sci(f.gain)));
}

void TfrmAnalogBase::btnMeasureClick(int Row, bool High)
{
    if (bDemoMode) {
        QirDlg.ShowMsg(rsDemoAbort, mtInformation);
        return;
    }
    // One measurement at a time: the reading goes to the field of the button
    // that started it.
    if (FJob.Running()) return;
    // Encodes row and side in one number that ShowMeasured decodes when the job ends, so it must
    // not change while a job runs; the Running test above ensures this.
    FMODE = calib::AnalogMode(Row, High);
    // Has to come before the buttons are disabled: without a started job no message would arrive
    // to enable them again.
    if (FMODE < 0) return;
    // Locks the measure buttons of all rows until WMCommThread enables them.
    EnableMeasure(false);
    FJob.Start(FThreads, sPort, cJobMeasureAnalog);
}

// Enabling also asks the row's bOn, so that the end of a measurement does not unlock the buttons
// of a row that Prepare switched off.
void TfrmAnalogBase::EnableMeasure(bool bOn)
{
    for (int i = 1; i <= FCount; ++i) {
        Rows[size_t(i)].btnMeasureL->setEnabled(bOn && Rows[size_t(i)].bOn);
        Rows[size_t(i)].btnMeasureH->setEnabled(bOn && Rows[size_t(i)].bOn);
    }
}

// The meaning of lParam depends on wParam: with tmDONE it is the job number, with any other
// message it is taken as an error code.
void TfrmAnalogBase::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        if (int(m.lParam) == cJobMeasureAnalog) ShowMeasured();
    } else {
        QApplication::beep();
        QirDlg.ShowErrMsg(JobErrorText(int(m.lParam)));
    }
    // Runs after success and failure alike; otherwise a failed measurement would leave the buttons
    // locked.
    EnableMeasure(true);
}

void TfrmAnalogBase::ShowMeasured()
{
    calib::TAnalogTarget t{};
    // FMODE is turned back into row, side and channel. A row beyond FCount is dropped, because its
    // widgets were not created.
    if (!calib::AnalogTarget(FMODE, t) || t.Row > FCount) return;
    TRow& r = Rows[size_t(t.Row)];
    (t.High ? r.vedH_adc : r.vedL_adc)->SetIntValue(FCH[t.Channel]);
}

// Works on the edit fields alone. Fields stays as it was until OK, so cancelling the dialog
// discards a calculated result.
void TfrmAnalogBase::btnCalClick(int i)
{
    TRow& r = Rows[size_t(i)];
    // The test stops at the first invalid field, and nothing is calculated unless all four are
    // valid.
    if (!(r.vedL_adc->IsValid() && r.vedL_out->IsValid() && r.vedH_adc->IsValid() && r.vedH_out->IsValid())) return;
    double gain = 0, ofs = 0;
    // When no result can be calculated, the old gain and offset remain in their fields.
    if (!calib::CalcAnalogTwoPoint(r.vedL_adc->FloatValue(), r.vedL_out->FloatValue(), r.vedH_adc->FloatValue(),
                                   r.vedH_out->FloatValue(), gain, ofs)) {
        QirDlg.ShowErrMsg(rsAnalogCalcError);
        return;
    }
    r.ved_gain->setText(Q(Sci(gain)));
    r.ved_ofs->setText(Q(Sci(ofs)));
}

bool TfrmAnalogBase::RowResultValid(int i)
{
    // Both checked, so that each shows its verdict.
    const bool o = Rows[size_t(i)].ved_ofs->IsValid();
    const bool g = Rows[size_t(i)].ved_gain->IsValid();
    return o && g;
}

// Expects that RowResultValid has accepted the row, since offset and gain are read without another
// check. The name is taken only if it is asked for and the row has a name field.
void TfrmAnalogBase::TakeFields(int i, bool bName)
{
    TRow& r = Rows[size_t(i)];
    TRowFields& f = Fields[size_t(i)];
    if (bName && r.edt_name) f.name = r.edt_name->text().toStdString();
    f.unit = r.edt_unit->text().toStdString();
    f.fmt = r.cbx_fmt->currentIndex();
    f.ofs = r.ved_ofs->FloatValue();
    f.gain = r.ved_gain->FloatValue();
}

void TfrmAnalogBase::btnOKClick()
{
    bool ok = true;
    // RowResultValid stands before ok on purpose: the other way round, the first bad row would
    // keep the later rows from being checked and marked.
    for (int i = 1; i <= FCount; ++i) ok = RowResultValid(i) && ok;
    if (!ok) return;
    // Copying starts only after all rows have passed, so a refused OK leaves Fields unchanged as a
    // whole.
    for (int i = 1; i <= FCount; ++i) TakeFields(i, false);
    accept();
}

// ---- TfrmAnalog ----

TfrmAnalog::TfrmAnalog(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm)
    : TfrmAnalogBase("frmAnalog", 2, false, false, Model.CH, Model.CH_EN, std::move(Threads), MainForm)
{
}

// Fills each row again from Fields, so edits left over from a cancelled run do not show up the
// next time.
void TfrmAnalog::Prepare()
{
    for (int i = 1; i <= Count(); ++i) ShowFields(i);
}

// Fields has to be filled before the call. exec blocks until the dialog closes and returns the
// QDialog result, so the caller should use Fields only after Accepted.
int TfrmAnalog::Execute()
{
    Prepare();
    return exec();
}

// ---- TfrmAnalogLight ----

void TfrmAnalogLight::Prepare() { ShowFields(1); }

// ---- TfrmAnalog3 ----


void TfrmAnalog3::Prepare(bool bCal4)
{
    // Remembered for btnOKClick, which has to apply the same mode when the dialog is closed.
    FCAL4 = bCal4;
    for (int i = 1; i <= 4; ++i) {
        TRow& r = Rows[size_t(i)];
        const QString label = "A" + QString::number(i);
        // Without bCal4 each row is on. With it, rows 1 to 4 follow the flags CH_EN[9] to
        // CH_EN[12]. EnableMeasure reads bOn later, so it has to be set here for each row.
        r.bOn = !bCal4 || FCH_EN[8 + i];
        for (QWidget* w : std::initializer_list<QWidget*>{r.vedL_adc, r.vedL_out, r.btnMeasureL, r.vedH_adc,
                                                           r.vedH_out, r.btnMeasureH, r.edt_unit, r.cbx_fmt,
                                                           r.ved_ofs, r.ved_gain, r.btnCal})
            w->setEnabled(r.bOn);
        // The enabled name field also serves as a mark: with bCal4, btnOKClick uses it to tell
        // which rows to check and take. Enabling it for another reason would change what OK
        // stores.
        r.edt_name->setEnabled(bCal4 && r.bOn);
        // Here the names are fixed labels, A1 to A4, and cannot be edited; the names in Fields are
        // neither shown nor changed.
        if (!bCal4) {
            r.edt_name->setText(label);
            ShowFields(i);
        } else if (r.bOn) {
            r.edt_name->setText(Q(Fields[size_t(i)].name));
            ShowFields(i);
        } else {
            // A row that is off shows its plain label and empty values instead of what Fields
            // holds; Fields itself is not changed.
            r.edt_name->setText(label);
            r.edt_unit->clear();
            // Index 1 is the format "0" in cFormats.
            r.cbx_fmt->setCurrentIndex(1);
            r.ved_ofs->clear();
            r.ved_gain->clear();
        }
    }
}

int TfrmAnalog3::Execute(bool bCal4)
{
    Prepare(bCal4);
    return exec();
}

// Without bCal4 the base version does the work and leaves the names alone; with it, names are
// taken too and rows that are off are passed over.
void TfrmAnalog3::btnOKClick()
{
    if (!FCAL4) {
        TfrmAnalogBase::btnOKClick();
        return;
    }
    bool ok = true;
    // The offset and gain fields of rows that are off were cleared by Prepare, so checking them as
    // well could block OK because of fields the user cannot edit.
    for (int i = 1; i <= 4; ++i)
        if (Rows[size_t(i)].edt_name->isEnabled()) ok = RowResultValid(i) && ok;
    if (!ok) return;
    // Skipping the same rows here keeps their entries in Fields from being overwritten by the
    // cleared display.
    for (int i = 1; i <= 4; ++i)
        if (Rows[size_t(i)].edt_name->isEnabled()) TakeFields(i, true);
    accept();
}
