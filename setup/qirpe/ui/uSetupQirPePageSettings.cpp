// Pages "Diverses", "Speicher formatieren" and "Intern" of the QirPe set-up window.
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/uSetupTexts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "device/uQirPe.h"
#include "device/uSetupCommThreadQirPe.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/common/ui/uSetupStrings.h"
#include "setup/qirpe/uSetupQirPeIntern.h"
#include <QButtonGroup>
#include <QListWidget>

using namespace qirpe;
using namespace setup;

namespace setupui {

namespace {
// Builds the settings, format and factory pages and moves their values between the controls and
// the logger image. Showing goes from the image into a form record and then into the controls;
// writing goes from the controls into a form, which a collect function checks and puts into the
// image before a job starts. ArrangeSettingsPage stores FSettingsLayout, which every settings form
// carries, so it has to run before ShowSettings. The factory page keeps its controls in FIntern,
// which BuildInternPage must create before that page is shown or written.
TValidateEdit* FloatField(QWidget* parent, const std::string& name)
{
    auto* e = new TValidateEdit(parent);
    e->setObjectName(Q(name));
    e->SetMode(vmFloat);
    e->setMinimumWidth(95);
    return e;
}
} // namespace

// Creates the controls for every logger variant once; ArrangeSettingsPage later hides what the
// connected logger lacks. The captions are fixed here, so most of them keep the language that was
// chosen when the window was made.
QWidget* TfrmSetupQirPe::BuildSettingsPage()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* cols = new QHBoxLayout;
    outer->addLayout(cols, 1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    gbxSettingsInfo = setupui::Named<QGroupBox>(page, "gbxSettingsInfo", "Info");
    auto* ig = new QHBoxLayout(gbxSettingsInfo);
    ig->addWidget(new QLabel(Q(rsSetLoggerName), gbxSettingsInfo));
    edtQIRName = setupui::Named<QLineEdit>(gbxSettingsInfo, "edtQIRName");
    setupui::LimitTextField(edtQIRName, cNameLength);
    ig->addWidget(edtQIRName);
    left->addWidget(gbxSettingsInfo);

    gbxSettingsAnalog = setupui::Named<QGroupBox>(page, "gbxSettingsAnalog", Q(rsSetAnalogInputs));
    auto* ag = new QGridLayout(gbxSettingsAnalog);
    const std::string heads[5] = {rsSetName, rsSetZero, rsSetGain, rsSetUnit, rsSetFormat};
    // Column 0 is left free for the row labels A1 to A4.
    for (int c = 0; c < 5; ++c) ag->addWidget(new QLabel(Q(heads[c]), gbxSettingsAnalog), 0, c + 1);
    for (int n = 0; n < 4; ++n) {
        const std::string a = "A" + std::to_string(n + 1);
        lblAnalogRow[size_t(n)] = new QLabel(Q(a), gbxSettingsAnalog);
        ag->addWidget(lblAnalogRow[size_t(n)], n + 1, 0);
        edtAnalogName[size_t(n)] = new QLineEdit(gbxSettingsAnalog);
        edtAnalogName[size_t(n)]->setObjectName(Q("edt" + a + "_name"));
        edtAnalogName[size_t(n)]->setMaxLength(cAnalogNameLength);
        ag->addWidget(edtAnalogName[size_t(n)], n + 1, 1);
        vedAnalogOfs[size_t(n)] = FloatField(gbxSettingsAnalog, "ved" + a + "_ofs");
        ag->addWidget(vedAnalogOfs[size_t(n)], n + 1, 2);
        vedAnalogGain[size_t(n)] = FloatField(gbxSettingsAnalog, "ved" + a + "_gain");
        ag->addWidget(vedAnalogGain[size_t(n)], n + 1, 3);
        edtAnalogUnit[size_t(n)] = new QLineEdit(gbxSettingsAnalog);
        // The unit field has the bare name, for example "edtA1", beside "edtA1_name" for the
        // channel name. Tests look controls up by these names.
        edtAnalogUnit[size_t(n)]->setObjectName(Q("edt" + a));
        edtAnalogUnit[size_t(n)]->setMaxLength(cUnitLength);
        ag->addWidget(edtAnalogUnit[size_t(n)], n + 1, 4);
        cbxAnalogFmt[size_t(n)] = new QComboBox(gbxSettingsAnalog);
        cbxAnalogFmt[size_t(n)]->setObjectName(Q("cbx" + a + "_fmt"));
        // The index is the format value in TAnalogRow::Fmt. Entry 0 is the exponent form; from
        // entry 1 on, the index less one is the number of decimals, so entry 4 is "0.000" with
        // three.
        cbxAnalogFmt[size_t(n)]->addItems({"0.0E+00", "0", "0.0", "0.00", "0.000", "0.0000"});
        ag->addWidget(cbxAnalogFmt[size_t(n)], n + 1, 5);
    }
    lblAnalogPre = new QLabel(Q(rsSetPreTime), gbxSettingsAnalog);
    ag->addWidget(lblAnalogPre, 5, 0, 1, 2);
    vedAnalogPre = setupui::Named<TValidateEdit>(gbxSettingsAnalog, "vedAnalogPre");
    vedAnalogPre->SetMode(vmSigned);
    ag->addWidget(vedAnalogPre, 5, 2);
    btnAnalogCal = setupui::Named<QPushButton>(gbxSettingsAnalog, "btnAnalogCal", Q(rsSetAdjust));
    ag->addWidget(btnAnalogCal, 5, 3);
    btnAnalogDefault = setupui::Named<QPushButton>(gbxSettingsAnalog, "btnAnalogDefault", Q(rsSetFactoryDefault));
    ag->addWidget(btnAnalogDefault, 5, 4, 1, 2);
    left->addWidget(gbxSettingsAnalog);

    gbxSettingsACC = setupui::Named<QGroupBox>(page, "gbxSettingsACC", Q(rsSetAccSensor));
    auto* cg = new QHBoxLayout(gbxSettingsACC);
    cg->addWidget(new QLabel(Q(rsSetRange), gbxSettingsACC));
    rbn2g = setupui::Named<QRadioButton>(gbxSettingsACC, "rbn2g", Q(rsCal2g));
    rbn10g = setupui::Named<QRadioButton>(gbxSettingsACC, "rbn10g", "10g");
    cg->addWidget(rbn2g);
    cg->addWidget(rbn10g);
    cg->addStretch();
    btnUserDefaultSMB = setupui::Named<QPushButton>(gbxSettingsACC, "btnUserDefaultSMB", Q(rsSetFactoryDefault));
    btnUserCal = setupui::Named<QPushButton>(gbxSettingsACC, "btnUserCal", Q(rsSetAdjust));
    cg->addWidget(btnUserDefaultSMB);
    cg->addWidget(btnUserCal);
    // The validated edition keeps the calibration of the factory.
    btnUserDefaultSMB->setVisible(!IsValidatedBuild);
    btnUserCal->setVisible(!IsValidatedBuild);
    left->addWidget(gbxSettingsACC);
    left->addStretch();

    gbxSettingsCal = setupui::Named<QGroupBox>(page, "gbxSettingsCal", Q(rsSetAdjustment));
    auto* jg = new QHBoxLayout(gbxSettingsCal);
    jg->addWidget(new QLabel(Q(rsSetDateInfo), gbxSettingsCal));
    dtpCal = setupui::Named<QDateEdit>(gbxSettingsCal, "dtpCal");
    dtpCal->setDisplayFormat("yyyy-MM-dd");
    dtpCal->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    jg->addWidget(dtpCal);
    edtCalInfo = setupui::Named<QLineEdit>(gbxSettingsCal, "edtCalInfo");
    edtCalInfo->setMaxLength(cCalInfoLength);
    jg->addWidget(edtCalInfo);
    right->addWidget(gbxSettingsCal);

    gbxSettingsRH_T = setupui::Named<QGroupBox>(page, "gbxSettingsRH_T", Q(rsSetHumTemp));
    auto* tg = new QGridLayout(gbxSettingsRH_T);
    chkSetupCalEn = setupui::Named<QCheckBox>(gbxSettingsRH_T, "chkSetupCalEn", Q(rsSetChangeValues));
    tg->addWidget(chkSetupCalEn, 0, 0, 1, 3);
    tg->addWidget(new QLabel(Q(rsSetPoint1), gbxSettingsRH_T), 1, 1, 1, 2);
    tg->addWidget(new QLabel(Q(rsSetPoint2), gbxSettingsRH_T), 1, 3, 1, 2);
    // Nominal and actual alternate, so each point heading above spans one pair: columns 1 and 2
    // for point 1, columns 3 and 4 for point 2.
    for (int c = 0; c < 4; ++c) tg->addWidget(new QLabel(Q(c % 2 ? rsSetActual : rsSetNominal), gbxSettingsRH_T), 2, c + 1);
    cbxSetupCalRH = setupui::Named<QComboBox>(gbxSettingsRH_T, "cbxSetupCalRH");
    cbxSetupCalRH->addItems({Q(rsSetInactive), "RH/%"});
    cbxSetupCalT = setupui::Named<QComboBox>(gbxSettingsRH_T, "cbxSetupCalT");
    // Entry 1 is only a starting text: SetSettingsForm replaces it with the light caption on
    // loggers with LightT. The index keeps its place in either case.
    cbxSetupCalT->addItems({Q(rsSetInactive), "T/°C", "T(RH)/°C"});
    tg->addWidget(cbxSetupCalRH, 3, 0);
    tg->addWidget(cbxSetupCalT, 4, 0);
    // The order is also that of TSettingsForm::Points: first the four humidity fields, then the
    // four temperature fields, each as nominal and actual of point 1, then of point 2.
    const char* names[8] = {"vedCalRH1Set", "vedCalRH1Act", "vedCalRH2Set", "vedCalRH2Act",
                            "vedCalT1Set",  "vedCalT1Act",  "vedCalT2Set",  "vedCalT2Act"};
    for (int k = 0; k < 8; ++k) {
        vedCal[size_t(k)] = FloatField(gbxSettingsRH_T, names[k]);
        // Four fields to a row, beginning at row 3 and column 1. Field 6, vedCalT2Set, lands in
        // row 3 + 1 = 4 and column 1 + 2 = 3, beside the temperature list and under the nominal
        // heading of point 2.
        tg->addWidget(vedCal[size_t(k)], 3 + k / 4, 1 + k % 4);
    }
    right->addWidget(gbxSettingsRH_T);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    btnCfgWrite = setupui::Named<QPushButton>(page, "btnCfgWrite", Q(rsSetWriteMisc));
    buttons->addStretch();
    buttons->addWidget(btnCfgWrite);
    outer->addLayout(buttons);

    // Connected to toggled, which also reports changes made by code, but only when the state
    // really changes. ShowSettings therefore cannot rely on it alone.
    auto enableCal = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{cbxSetupCalRH, cbxSetupCalT}) w->setEnabled(on);
        for (auto* e : vedCal) e->setEnabled(on);
    };
    connect(chkSetupCalEn, &QCheckBox::toggled, this, enableCal);
    connect(btnCfgWrite, &QPushButton::clicked, this, [this] { btnCfgWriteClick(); });
    connect(btnAnalogCal, &QPushButton::clicked, this, [this] { btnAnalogCalClick(); });
    // False selects the user's calibration; the button on the factory page calls the same method
    // with true.
    connect(btnUserCal, &QPushButton::clicked, this, [this] { btnUserCalClick(false); });
    connect(btnUserDefaultSMB, &QPushButton::clicked, this, [this] { btnUserDefaultSMBClick(); });
    connect(btnAnalogDefault, &QPushButton::clicked, this, [this] {
        // The defaults go into the controls only. The logger image keeps its values until the
        // write button collects the page.
        TSettingsForm f = SettingsForm();
        AnalogDefaults(f);
        SetSettingsForm(f);
    });
    return page;
}

// Adapts the page to the logger in the image. It changes visibility, captions and the field length
// but no values, and keeps the layout for the forms that are read later.
void TfrmSetupQirPe::ArrangeSettingsPage()
{
    // The qualifier picks the rule function; the plain name would find this method.
    FSettingsLayout = setup::ArrangeSettingsPage(*QirPeImage, IsValidatedBuild);
    const TSettingsLayout& l = FSettingsLayout;
    SetupPages->setTabVisible(pgSettings, l.PageVisible);
    gbxSettingsInfo->setVisible(l.Info);
    gbxSettingsCal->setVisible(l.Cal);
    gbxSettingsACC->setVisible(l.Acc);
    gbxSettingsRH_T->setVisible(l.RhT);
    gbxSettingsAnalog->setVisible(l.Analog != abNone);
    // One row for abAnalog5, four for abAnalog3 and abAnalog4, otherwise two. With abNone the two
    // rows do not matter because the whole group is hidden.
    const int rows = l.Analog == abAnalog5 ? 1 : (l.Analog == abAnalog3 || l.Analog == abAnalog4) ? 4 : 2;
    for (int n = 0; n < 4; ++n) {
        const bool shown = n < rows;
        for (QWidget* w : std::initializer_list<QWidget*>{lblAnalogRow[size_t(n)], vedAnalogOfs[size_t(n)],
                                                          vedAnalogGain[size_t(n)], edtAnalogUnit[size_t(n)]})
            w->setVisible(shown);
        // Some fields depend on more than the row count: the number format is missing in the
        // abAnalog layout, and only abAnalog4 has channel names.
        cbxAnalogFmt[size_t(n)]->setVisible(shown && l.Analog != abAnalog);
        edtAnalogName[size_t(n)]->setVisible(shown && l.Analog == abAnalog4);
    }
    lblAnalogRow[0]->setText(l.Analog == abAnalog5 ? "L1" : "A1");
    // The pre-time belongs to abAnalog4 in general, but to abAnalog3 only when the layout reports
    // PreTime3.
    const bool pre = (l.Analog == abAnalog3 && l.PreTime3) || l.Analog == abAnalog4;
    lblAnalogPre->setVisible(pre);
    vedAnalogPre->setVisible(pre);
    // The limit counts characters, so in this signed field a minus sign uses up one of them: with
    // three, "-99" is the lowest entry.
    vedAnalogPre->setMaxLength(l.Analog == abAnalog4 ? 4 : 3);
    btnAnalogDefault->setVisible(l.Analog != abAnalog);
    btnAnalogCal->setVisible(l.Analog != abAnalog);
    rbn2g->setText(Q(rsCal2g));
    // The caption of the upper range follows HighRange, so it need not read "10g". The form takes
    // HighG from the button and not from the caption.
    rbn10g->setText(Q(RangeCaption(rsCal2g, l.HighRange)));
}

// Gives the page as typed: numbers stay text, and judging them is left to CollectSettings. Hidden
// fields are read too, so the layout travels with the form to tell which of them apply.
TSettingsForm TfrmSetupQirPe::SettingsForm() const
{
    TSettingsForm f;
    f.Layout = FSettingsLayout;
    for (size_t n = 0; n < 4; ++n) {
        TAnalogRow& r = f.Rows[n];
        // One field stands for the whole row, since SetSettingsForm enables or disables all its
        // controls together. In Qt, isEnabled is also false while a parent widget is disabled.
        r.Enabled = vedAnalogOfs[n]->isEnabled();
        r.Name = S(edtAnalogName[n]->text());
        r.Ofs = S(vedAnalogOfs[n]->text());
        r.Gain = S(vedAnalogGain[n]->text());
        r.Unit = S(edtAnalogUnit[n]->text());
        r.Fmt = cbxAnalogFmt[n]->currentIndex();
    }
    f.PreTime = S(vedAnalogPre->text());
    f.HighG = rbn10g->isChecked();
    f.Name = S(edtQIRName->text());
    f.CalInfo = S(edtCalInfo->text());
    // There is no time picker on this page, hence the null pointer.
    f.CalDate = PickerDateTime(dtpCal, nullptr);
    f.RhItem = cbxSetupCalRH->currentIndex();
    f.TItem = cbxSetupCalT->currentIndex();
    for (size_t k = 0; k < 8; ++k) f.Points[k] = S(vedCal[k]->text());
    return f;
}

// The counterpart of SettingsForm, used after a read and for the analog defaults. It sets values
// and the enabling of the rows; which rows are visible is left to ArrangeSettingsPage.
void TfrmSetupQirPe::SetSettingsForm(const TSettingsForm& f)
{
    for (size_t n = 0; n < 4; ++n) {
        const TAnalogRow& r = f.Rows[n];
        for (QWidget* w : std::initializer_list<QWidget*>{edtAnalogName[n], vedAnalogOfs[n], vedAnalogGain[n],
                                                          edtAnalogUnit[n], cbxAnalogFmt[n], lblAnalogRow[n]})
            w->setEnabled(r.Enabled);
        edtAnalogName[n]->setText(Q(r.Name));
        vedAnalogOfs[n]->setText(Q(r.Ofs));
        vedAnalogGain[n]->setText(Q(r.Gain));
        edtAnalogUnit[n]->setText(Q(r.Unit));
        cbxAnalogFmt[n]->setCurrentIndex(r.Fmt);
    }
    vedAnalogPre->setText(Q(f.PreTime));
    (f.HighG ? rbn10g : rbn2g)->setChecked(true);
    edtQIRName->setText(Q(f.Name));
    edtCalInfo->setText(Q(f.CalInfo));
    // A date of zero or less counts as no date, and the picker then keeps what it shows.
    if (f.CalDate > 0) SetPickers(dtpCal, nullptr, f.CalDate);
    gbxSettingsRH_T->setTitle(Q(f.LightT ? rsSetHumTempLight : rsSetHumTemp));
    // Changes the text in place, so the indexes stay valid for the choice made just below.
    cbxSetupCalT->setItemText(1, f.LightT ? Q(rsSetLightLux) : QString("T/°C"));
    cbxSetupCalRH->setCurrentIndex(f.RhItem);
    cbxSetupCalT->setCurrentIndex(f.TItem);
    for (size_t k = 0; k < 8; ++k) vedCal[k]->setText(Q(f.Points[k]));
}

// Starts from the present controls so that the form holds the current layout and keeps entries the
// rule function leaves alone.
void TfrmSetupQirPe::ShowSettings()
{
    TSettingsForm f = SettingsForm();
    setup::ShowSettings(*QirPeImage, f);
    SetSettingsForm(f);
    chkSetupCalEn->setChecked(false);
    // Disabled directly because clearing a box that is already clear emits no toggled signal, and
    // the handler would not run. The calibration fields thus start locked after each fill, until
    // the user ticks the box again.
    cbxSetupCalRH->setEnabled(false);
    cbxSetupCalT->setEnabled(false);
    for (auto* e : vedCal) e->setEnabled(false);
}

// Follows the same pattern as the start button: old audit pieces are dropped first, a refusal
// shows its reason and ends without a job, and only accepted values go on to the write job.
// Clearing again after a refusal keeps its pieces out of a later entry.
void TfrmSetupQirPe::btnCfgWriteClick()
{
    FLogs.Clear();
    const std::string refused = CollectSettings(*QirPeImage, SettingsForm(), FLogs);
    if (!refused.empty()) {
        QirDlg.ShowErrMsg(refused);
        FLogs.Clear();
        return;
    }
    StartJob(rsSetWriting, cJobWriteConfig);
}

// ---- page 3 ----

QWidget* TfrmSetupQirPe::BuildFormatPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 8, 8, 8);
    AddFormatControls(page, v, {Memo1, pgbFormat, btnFormat}, "Memo1", "pgbFormat");
    Memo1->setPlainText(Q(rsSetAttention.Text() + "\n" + rsSetFormatWarning.Text()));
    btnFormat->setText(Q(rsSetFormatButton));
    connect(btnFormat, &QPushButton::clicked, this, [this] { btnFormatClick(); });
    return page;
}

// Any answer but Yes returns before the audit entry and the job. The entry is made before the job
// starts, so an attempt that does not finish still leaves a trace; success is recorded separately
// by pgbFormatDone.
void TfrmSetupQirPe::btnFormatClick()
{
    const int r = QirDlg.ShowMsgBox(rsSetFormatQuestion,
                                    mtWarning, MsgBtn(mbYes) | MsgBtn(mbCancel), mbCancel);
    if (r != mrYes) return;
    Audit(QirPeImage->SN, "Start format");
    StartJob(rsSetFormatting, cJobFormat);
}

// A QProgressBar ignores a value outside its range and would stay where it was. With the clamp,
// 120 shows as 100 and -5 as 0.
void TfrmSetupQirPe::FormatProgress(int Percent) { pgbFormat->setValue(std::clamp(Percent, 0, 100)); }

// Fills the bar itself, since the last reported percentage may lie below the maximum. The audit
// entry is written once the message call has returned.
void TfrmSetupQirPe::pgbFormatDone()
{
    pgbFormat->setValue(pgbFormat->maximum());
    QirDlg.ShowMsg(rsSetFormatDone, mtInformation);
    Audit(QirPeImage->SN, "Format: OK");
}

// ---- page 4 ----

// The factory page's controls; the page owns them.
struct TInternPage {
    // These pointers have no initial values. BuildInternPage assigns each of them, and a new field
    // must be assigned there as well before ShowInternSettings or btnInternWriteClick reads it.
    QLineEdit* osfSN;
    QRadioButton *rbnBaro, *rbn14;
    QCheckBox *chkInternTK, *chkInternNeg, *chkInternSMBPeak, *chkInternExtRef, *chkPrintG1, *chkSD, *chkPOFS,
        *chkMAX31855;
    QGroupBox *gbxHardware, *gbxAnalogInputs, *gbxAccu, *gbxPOfs, *gbxExtT, *gbxLight;
    QListWidget *CheckListBox1, *CheckListBox2;
    // The button ids in these groups are the item positions, so checkedId gives the form value
    // directly, or -1 when nothing is chosen.
    QButtonGroup *RadioGroup1, *RadioGroup2, *rbgExtT, *rbgLightA1;
    TValidateEdit *vedInternAccu, *vedInternPOfs;
    QPushButton *btnInternRead, *btnInternWrite;
};

// The delete stands here because the header only declares the struct and its full definition is in
// this file. A null pointer does no harm, so it also works when the factory page was never built.
void DeleteInternPage(TInternPage* Page) { delete Page; }

namespace {
// Makes a titled box with one radio button per item and adds it to the given layout. The button
// group is a child of the box and goes away with it. The box itself is handed out only on request,
// for callers that later enable or disable it.
QButtonGroup* RadioBox(QWidget* parent, QLayout* into, const char* title, const char* name, QStringList items,
                       QGroupBox** box = nullptr)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* v = new QVBoxLayout(g);
    auto* group = new QButtonGroup(g);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], g);
        // The id is given explicitly because QButtonGroup would otherwise assign negative numbers
        // of its own, and callers expect the item position.
        group->addButton(r, i);
        v->addWidget(r);
    }
    into->addWidget(g);
    if (box) *box = g;
    return group;
}
// An exclusive group does not let its checked button be cleared, so exclusivity is lifted for the
// moment. An index without a button, such as -1, leaves the group with no choice.
void Select(QButtonGroup* g, int i)
{
    g->setExclusive(false);
    for (auto* b : g->buttons()) b->setChecked(false);
    g->setExclusive(true);
    if (QAbstractButton* b = g->button(i)) b->setChecked(true);
}
// The array behind checked must have at least as many entries as items, because it is read without
// a length. Each new item adds itself to the list, which owns it; clear deletes the old ones, so
// no item pointer may be kept across a refill.
void FillList(QListWidget* l, const std::vector<std::string>& items, const bool* checked)
{
    l->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* it = new QListWidgetItem(Q(items[i]), l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
    }
}
} // namespace

QWidget* TfrmSetupQirPe::BuildInternPage()
{
    auto* page = new QWidget;
    // Created before any control, because the assignments below go through it. The record belongs
    // to the window, while the controls belong to their Qt parents.
    FIntern = new TInternPage;
    TInternPage& p = *FIntern;
    auto* outer = new QVBoxLayout(page);
    auto* cols = new QHBoxLayout;
    outer->addLayout(cols, 1);
    auto* c1 = new QVBoxLayout, *c2 = new QVBoxLayout, *c3 = new QVBoxLayout;
    cols->addLayout(c1);
    cols->addLayout(c2);
    cols->addLayout(c3);

    auto* general = new QGroupBox("Allgemein", page);
    auto* gl = new QHBoxLayout(general);
    gl->addWidget(new QLabel("SN:", general));
    p.osfSN = setupui::Named<QLineEdit>(general, "osfSN");
    p.osfSN->setMaxLength(11);
    gl->addWidget(p.osfSN);
    c1->addWidget(general);
    auto* ms = new QGroupBox("Intersema", page);
    auto* ml = new QVBoxLayout(ms);
    // The two radio buttons exclude each other because they share the parent box, so they need no
    // button group.
    p.rbnBaro = new QRadioButton("Barometer", ms);
    p.rbn14 = new QRadioButton("14 bar", ms);
    p.rbn14->setObjectName("rbn14");
    p.chkInternTK = new QCheckBox("T-Kompensation 2.Ordnung", ms);
    p.chkInternNeg = new QCheckBox("negierte Datenleitung", ms);
    for (QWidget* w : std::initializer_list<QWidget*>{p.rbnBaro, p.rbn14, p.chkInternTK, p.chkInternNeg}) ml->addWidget(w);
    c1->addWidget(ms);
    auto* smb = new QGroupBox("SMB", page);
    auto* sl = new QVBoxLayout(smb);
    p.chkInternSMBPeak = new QCheckBox("Peak", smb);
    sl->addWidget(p.chkInternSMBPeak);
    // Kept as a member of the window and not in TInternPage; it stays null until this page is
    // built.
    btnInternCal = setupui::Named<QPushButton>(smb, "btnInternCal", "Kalibrieren");
    sl->addWidget(btnInternCal);
    connect(btnInternCal, &QPushButton::clicked, this, [this] { btnUserCalClick(true); });
    c1->addWidget(smb);
    // The item order fixes the stored value: id 0 is TSIC and id 1 is DS620, which is what
    // btnInternWriteClick compares with.
    p.RadioGroup1 = RadioBox(page, c1, "T-Sensor", "RadioGroup1", {"TSIC", "DS620"});
    p.RadioGroup2 = RadioBox(page, c1, "Analoge Eingänge", "RadioGroup2", {"2x (Standard)", "4x (ohne ACC)"},
                             &p.gbxAnalogInputs);

    auto* avail = new QGroupBox("verfügbare Sensoren", page);
    auto* al = new QVBoxLayout(avail);
    p.CheckListBox1 = setupui::Named<QListWidget>(avail, "CheckListBox1");
    al->addWidget(p.CheckListBox1);
    c2->addWidget(avail);
    p.gbxHardware = new QGroupBox("Hardware Sensoren", page);
    auto* hl = new QVBoxLayout(p.gbxHardware);
    p.CheckListBox2 = setupui::Named<QListWidget>(p.gbxHardware, "CheckListBox2");
    hl->addWidget(p.CheckListBox2);
    c2->addWidget(p.gbxHardware);

    p.gbxAccu = new QGroupBox("Akku-Kapazität", page);
    auto* kl = new QHBoxLayout(p.gbxAccu);
    p.vedInternAccu = setupui::Named<TValidateEdit>(p.gbxAccu, "vedInternAccu");
    p.vedInternAccu->SetMode(vmUnsigned);
    p.vedInternAccu->setMaxLength(5);
    kl->addWidget(p.vedInternAccu);
    kl->addWidget(new QLabel("mAh", p.gbxAccu));
    c3->addWidget(p.gbxAccu);
    auto* adc = new QGroupBox("ADC", page);
    auto* dl = new QVBoxLayout(adc);
    p.chkInternExtRef = new QCheckBox("externe Referenz", adc);
    dl->addWidget(p.chkInternExtRef);
    c3->addWidget(adc);
    // The group box is kept as well, since its enabled state later decides whether the choice is
    // written at all.
    p.rbgExtT = RadioBox(page, c3, "Erweiterung T-Sensor", "rbgExtT",
                         {"Standard T", "Lichtsensor SFH", "1x Thermoelement", "4x Thermoelement"}, &p.gbxExtT);
    p.rbgLightA1 = RadioBox(page, c3, "Lichtsensor an A1", "rbgLightA1", {"aus", "analog", "SFH"}, &p.gbxLight);
    auto* other = new QGroupBox("Sonstiges", page);
    auto* ol = new QVBoxLayout(other);
    p.chkPrintG1 = new QCheckBox("Print G1", other);
    p.chkSD = new QCheckBox("SD-Karte (ab V5.24)", other);
    p.chkPOFS = new QCheckBox("p-Offset (ab V5.26)", other);
    p.chkMAX31855 = new QCheckBox("MAX31855 (ab V5.28)", other);
    for (QWidget* w : std::initializer_list<QWidget*>{p.chkPrintG1, p.chkSD, p.chkPOFS, p.chkMAX31855}) ol->addWidget(w);
    c3->addWidget(other);
    p.gbxPOfs = new QGroupBox("p-Offset", page);
    auto* pl = new QHBoxLayout(p.gbxPOfs);
    p.vedInternPOfs = setupui::Named<TValidateEdit>(p.gbxPOfs, "vedInternPOfs");
    p.vedInternPOfs->SetMode(vmFloat);
    p.vedInternPOfs->setMaxLength(7);
    pl->addWidget(p.vedInternPOfs);
    pl->addWidget(new QLabel("mbar", p.gbxPOfs));
    c3->addWidget(p.gbxPOfs);
    c3->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !", page), 1);
    p.btnInternRead = new QPushButton("Lesen", page);
    p.btnInternRead->setObjectName("btnInternRead");
    p.btnInternWrite = new QPushButton("Schreiben", page);
    p.btnInternWrite->setObjectName("btnInternWrite");
    bottom->addWidget(p.btnInternRead);
    bottom->addWidget(p.btnInternWrite);
    outer->addLayout(bottom);
    // The click only starts the job; filling the controls is the work of ShowInternSettings.
    connect(p.btnInternRead, &QPushButton::clicked, this, [this] { StartJob("QIR wird gelesen..", cJobCheckSerial); });
    connect(p.btnInternWrite, &QPushButton::clicked, this, [this] { btnInternWriteClick(); });
    return page;
}

// Needs the record made by BuildInternPage. The form is filled from the image alone, so entries on
// the page that were not written are replaced.
void TfrmSetupQirPe::ShowInternSettings()
{
    TInternPage& p = *FIntern;
    TInternForm f;
    setup::ShowInternSettings(*QirPeImage, f);
    p.osfSN->setText(Q(f.SN));
    p.gbxHardware->setVisible(f.TwoMasks);
    FillList(p.CheckListBox1, InternListItems(*QirPeImage, false), f.List1.data());
    // With a single mask the second list is emptied as well as hidden, so that the write click
    // finds no entries in it and leaves List2 as the image has it.
    FillList(p.CheckListBox2, f.TwoMasks ? InternListItems(*QirPeImage, true) : std::vector<std::string>{},
             f.List2.data());
    p.gbxAnalogInputs->setEnabled(f.AnalogModeEnabled);
    Select(p.RadioGroup2, f.AnalogMode);
    (f.Bar14 ? p.rbn14 : p.rbnBaro)->setChecked(true);
    p.chkInternTK->setChecked(f.TC);
    p.chkInternNeg->setChecked(f.Neg);
    Select(p.RadioGroup1, f.TSensor);
    p.chkInternSMBPeak->setEnabled(f.SmbPeakEnabled);
    p.chkInternSMBPeak->setChecked(f.SmbPeak);
    p.gbxLight->setEnabled(f.LightA1Enabled);
    Select(p.rbgLightA1, f.LightA1);
    p.chkInternExtRef->setEnabled(f.ExtRefEnabled);
    p.chkInternExtRef->setChecked(f.ExtRef);
    p.gbxAccu->setEnabled(f.AccuEnabled);
    p.vedInternAccu->setText(Q(f.Accu));
    // A negative ExtT means the choice does not apply: the box is disabled and Select leaves no
    // button checked. The write click turns the disabled box back into -1.
    p.gbxExtT->setEnabled(f.ExtT >= 0);
    Select(p.rbgExtT, f.ExtT);
    p.chkPrintG1->setChecked(f.G1);
    p.chkSD->setChecked(f.SD);
    p.chkPOFS->setChecked(f.POfsOption);
    p.chkMAX31855->setChecked(f.Max31855);
    p.gbxPOfs->setVisible(f.POfsVisible);
    p.vedInternPOfs->setText(Q(f.POfs));
}

void TfrmSetupQirPe::btnInternWriteClick()
{
    TInternPage& p = *FIntern;
    TInternForm f;
    setup::ShowInternSettings(*QirPeImage, f); // what the page does not show
    f.SN = S(p.osfSN->text());
    // Stops at the shorter of the list and 10, the number of flags used in List1. Flags beyond the
    // end of the list keep the value taken from the image.
    for (int i = 0; i < p.CheckListBox1->count() && i < 10; ++i)
        f.List1[size_t(i)] = p.CheckListBox1->item(i)->checkState() == Qt::Checked;
    // The same with 11 flags. An empty list, as left by a logger with one mask, changes nothing.
    for (int i = 0; i < p.CheckListBox2->count() && i < 11; ++i)
        f.List2[size_t(i)] = p.CheckListBox2->item(i)->checkState() == Qt::Checked;
    // With no button chosen checkedId is -1, which counts as 0 here, the standard choice.
    // RadioGroup1 is treated in the same way below.
    f.AnalogMode = p.RadioGroup2->checkedId() == 1 ? 1 : 0;
    f.Bar14 = p.rbn14->isChecked();
    f.TC = p.chkInternTK->isChecked();
    f.Neg = p.chkInternNeg->isChecked();
    f.TSensor = p.RadioGroup1->checkedId() == 1 ? 1 : 0;
    f.SmbPeak = p.chkInternSMBPeak->isChecked();
    // Turns -1, no choice, into 0, the "aus" entry.
    f.LightA1 = std::max(0, p.rbgLightA1->checkedId());
    f.ExtRef = p.chkInternExtRef->isChecked();
    f.Accu = S(p.vedInternAccu->text());
    // For a logger without this choice the box is disabled and -1 goes back, the same value
    // ShowInternSettings received.
    f.ExtT = p.gbxExtT->isEnabled() ? p.rbgExtT->checkedId() : -1;
    f.G1 = p.chkPrintG1->isChecked();
    f.SD = p.chkSD->isChecked();
    f.POfsOption = p.chkPOFS->isChecked();
    f.Max31855 = p.chkMAX31855->isChecked();
    f.POfs = S(p.vedInternPOfs->text());
    // A refusal is shown as information and no job starts. Unlike the other write buttons, this
    // one gathers no audit pieces.
    const std::string refused = CollectInternSettings(*QirPeImage, f);
    if (!refused.empty()) {
        QirDlg.ShowMsg(refused, mtInformation);
        return;
    }
    StartJob("QIR wird beschrieben..", cJobWriteFactory);
}

} // namespace setupui
