// Page 2 "Diverses": name, adjustment, analog inputs and the acceleration
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/ui/uSetupWidgets.h"
// user calibration, written by job 6.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "device/uSetupCommThreadQirTa.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uCal.h"
#include "setup/qirta/uQirTaPagesTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "setup/qirta/ui/uQirTaPagesUi.h"

namespace qirtaui {

using namespace qirtapages;

namespace {

// The number fields of this page share this input mode and minimum width; Build narrows the
// adjustment fields to 60 afterwards.
TValidateEdit* FloatField(QWidget* parent, const QString& name)
{
    auto* e = new TValidateEdit(parent);
    e->setObjectName(name);
    e->SetMode(vmFloat);
    e->setMinimumWidth(90);
    return e;
}

// The index of an entry is the number kept as Fmt in the form, so the order of cAnalogFormats
// matters. Code that sets the index accepts 0 to 5 and otherwise takes 0.
QComboBox* FormatCombo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* f : cAnalogFormats) c->addItem(f);
    return c;
}

// The label starts without text. LoadLanguageRes finds it by this name, so a name changed in Build
// has to change there too.
QLabel* Caption(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// Widgets side by side in one row of a grid, from column Col on.
void AddRow(QGridLayout* Grid, int Row, int Col, std::initializer_list<QWidget*> Widgets)
{
    // Col is a copy and counts up within this call only: two buttons added at row 6, column 2 land
    // in columns 2 and 3.
    for (QWidget* w : Widgets) Grid->addWidget(w, Row, Col++);
}

// A thread factory given in the context takes precedence; an unset one is replaced by
// QirTaJobThreads.
TJobThreadFactory Threads(const TQirTaPagesContext& c) { return c.Threads ? c.Threads : QirTaJobThreads(); }

} // namespace

// Build has to run first, because LoadLanguageRes looks up labels and uses the results directly.
TfrmQirTaSettingsPage::TfrmQirTaSettingsPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent)
{
    setObjectName("pgSettings");
    Build();
    LoadLanguageRes();
}

// Creates the groups for all layouts at once, and Arrange then shows those that FLayout asks for.
// Form and SetForm can therefore reach every field, whether its group is visible or not. The
// widgets belong to their Qt parents and are not deleted by hand.
void TfrmQirTaSettingsPage::Build()
{
    auto* outer = new QVBoxLayout(this);
    auto* cols = new QHBoxLayout;
    outer->addLayout(cols, 1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(4);
    right->setSpacing(4);
    cols->addLayout(left);
    cols->addSpacing(2);
    cols->addLayout(right);
    cols->addStretch(1);

    // Left column: info, four inputs, light input, acceleration.
    gbxSettingsInfo = setupui::Named<QGroupBox>(this, "gbxSettingsInfo");
    {
        auto* g = new QGridLayout(gbxSettingsInfo);
        g->addWidget(Caption(gbxSettingsInfo, "lblLoggerName"), 0, 0);
        edtQirName = setupui::Named<QLineEdit>(gbxSettingsInfo, "edtQirName");
        setupui::LimitTextField(edtQirName, cNameLength);
        g->addWidget(edtQirName, 0, 1);
    }
    left->addWidget(gbxSettingsInfo);

    gbxSettingsAnalog4 = setupui::Named<QGroupBox>(this, "gbxSettingsAnalog4");
    {
        auto* g = new QGridLayout(gbxSettingsAnalog4);
        QWidget* b = gbxSettingsAnalog4;
        AddRow(g, 0, 1, {Caption(b, "lblA4Name"), Caption(b, "lblA4Zero"), Caption(b, "lblA4Gain"),
                         Caption(b, "lblA4Unit"), Caption(b, "lblA4Format")});
        // Arrays count from 0, but object names and grid rows count from 1: n = 2 makes
        // "edtA3_name_4" and goes into row 3, with the captions above in row 0.
        for (int n = 0; n < 4; ++n) {
            const QString k = QString::number(n + 1);
            stxA[size_t(n)] = new QLabel("A" + k, gbxSettingsAnalog4);
            stxA[size_t(n)]->setObjectName("stxA" + k);
            edtA_name_4[size_t(n)] = new QLineEdit(gbxSettingsAnalog4);
            edtA_name_4[size_t(n)]->setObjectName("edtA" + k + "_name_4");
            // The limit also cuts text set by the program, so a longer name coming in through
            // SetForm is shown, and later collected, in its shortened form.
            edtA_name_4[size_t(n)]->setMaxLength(setup::cAnalogNameLength);
            vedA_ofs_4[size_t(n)] = FloatField(gbxSettingsAnalog4, "vedA" + k + "_ofs_4");
            vedA_gain_4[size_t(n)] = FloatField(gbxSettingsAnalog4, "vedA" + k + "_gain_4");
            edtA_unit_4[size_t(n)] = new QLineEdit(gbxSettingsAnalog4);
            edtA_unit_4[size_t(n)]->setObjectName("edtA" + k + "_unit_4");
            edtA_unit_4[size_t(n)]->setMaxLength(setup::cUnitLength);
            cbxA_fmt_4[size_t(n)] = FormatCombo(gbxSettingsAnalog4, "cbxA" + k + "_fmt_4");
            const size_t i = size_t(n);
            AddRow(g, n + 1, 0, {stxA[i], edtA_name_4[i], vedA_ofs_4[i], vedA_gain_4[i], edtA_unit_4[i], cbxA_fmt_4[i]});
        }
        // Row 5 follows the four input rows. The caption spans columns 0 and 1, so the field after
        // it lines up with the offset column.
        g->addWidget(Caption(gbxSettingsAnalog4, "lblAnalogPre_4"), 5, 0, 1, 2);
        vedAnalogPre_4 = setupui::Named<TValidateEdit>(gbxSettingsAnalog4, "vedAnalogPre_4");
        vedAnalogPre_4->SetMode(vmSigned);
        g->addWidget(vedAnalogPre_4, 5, 2);
        btnAnalogDefault4 = setupui::Named<QPushButton>(gbxSettingsAnalog4, "btnAnalogDefault4");
        btnAnalogCal4 = setupui::Named<QPushButton>(gbxSettingsAnalog4, "btnAnalogCal4");
        AddRow(g, 6, 2, {btnAnalogDefault4, btnAnalogCal4});
    }
    left->addWidget(gbxSettingsAnalog4);

    gbxSettingsAnalog5 = setupui::Named<QGroupBox>(this, "gbxSettingsAnalog5");
    {
        auto* g = new QGridLayout(gbxSettingsAnalog5);
        QWidget* b = gbxSettingsAnalog5;
        AddRow(g, 0, 1, {Caption(b, "lblA5Zero"), Caption(b, "lblA5Gain"), Caption(b, "lblA5Unit"),
                         Caption(b, "lblA5Format")});
        // This text is the same in every language, so the label needs no object name for
        // LoadLanguageRes.
        g->addWidget(new QLabel("L1", gbxSettingsAnalog5), 1, 0);
        vedA1_ofs_5 = FloatField(gbxSettingsAnalog5, "vedA1_ofs_5");
        vedA1_gain_5 = FloatField(gbxSettingsAnalog5, "vedA1_gain_5");
        edtA1_unit_5 = setupui::Named<QLineEdit>(gbxSettingsAnalog5, "edtA1_unit_5");
        edtA1_unit_5->setMaxLength(setup::cUnitLength);
        cbxA1_fmt_5 = FormatCombo(gbxSettingsAnalog5, "cbxA1_fmt_5");
        AddRow(g, 1, 1, {vedA1_ofs_5, vedA1_gain_5, edtA1_unit_5, cbxA1_fmt_5});
        btnAnalogDefault5 = setupui::Named<QPushButton>(gbxSettingsAnalog5, "btnAnalogDefault5");
        btnAnalogCal5 = setupui::Named<QPushButton>(gbxSettingsAnalog5, "btnAnalogCal5");
        AddRow(g, 2, 1, {btnAnalogDefault5, btnAnalogCal5});
    }
    left->addWidget(gbxSettingsAnalog5);

    gbxSettingsACC = setupui::Named<QGroupBox>(this, "gbxSettingsACC");
    {
        auto* g = new QGridLayout(gbxSettingsACC);
        // The range choice is kept for the audit text but not offered.
        auto* lblRange = Caption(gbxSettingsACC, "lblAccRange");
        rbn2g = setupui::Named<QRadioButton>(gbxSettingsACC, "rbn2g", Q(rsCal2g));
        // Both radio buttons have the same parent, so Qt makes them exclusive without a button
        // group. The caption of rbn10g is derived from the text of rbn2g, which must therefore
        // exist first.
        rbn2g->setChecked(true);
        rbn10g = setupui::Named<QRadioButton>(gbxSettingsACC, "rbn10g");
        rbn10g->setText(Q(Rbn10gCaption(S(rbn2g->text()))));
        // An explicit hide keeps these widgets out of sight when the group itself is shown, and
        // hidden widgets take no room in the grid. Their checked state stays readable, and Form
        // uses it for Rbn10g.
        for (QWidget* w : {static_cast<QWidget*>(lblRange), static_cast<QWidget*>(rbn2g),
                           static_cast<QWidget*>(rbn10g)})
            w->hide();
        AddRow(g, 0, 0, {lblRange, rbn2g, rbn10g});
        btnUserDefaultSMB = setupui::Named<QPushButton>(gbxSettingsACC, "btnUserDefaultSMB");
        btnUserCal = setupui::Named<QPushButton>(gbxSettingsACC, "btnUserCal");
        AddRow(g, 1, 0, {btnUserDefaultSMB, btnUserCal});
    }
    left->addWidget(gbxSettingsACC);
    left->addStretch(1);

    // Right column: date and info, humidity and temperature adjustment.
    gbxSettingsCal = setupui::Named<QGroupBox>(this, "gbxSettingsCal");
    {
        auto* g = new QGridLayout(gbxSettingsCal);
        dtpCal = setupui::Named<QDateEdit>(gbxSettingsCal, "dtpCal");
        dtpCal->setCalendarPopup(true);
        dtpCal->setDisplayFormat("yyyy-MM-dd"); // the program's date format in every language
        edtCalInfo = setupui::Named<QLineEdit>(gbxSettingsCal, "edtCalInfo");
        edtCalInfo->setMaxLength(cCalInfoLength);
        g->addWidget(dtpCal, 0, 0);
        g->addWidget(edtCalInfo, 0, 1);
    }
    right->addWidget(gbxSettingsCal);

    gbxSettingsRH_T = setupui::Named<QGroupBox>(this, "gbxSettingsRH_T");
    {
        auto* g = new QGridLayout(gbxSettingsRH_T);
        chkSetupCalEn = setupui::Named<QCheckBox>(gbxSettingsRH_T, "chkSetupCalEn");
        g->addWidget(chkSetupCalEn, 0, 0, 1, 3);
        // Columns 1 and 2 belong to point 1, columns 3 and 4 to point 2, each pair with the
        // nominal value first and the actual value second. Column 0 is left for the two combo
        // boxes.
        g->addWidget(Caption(gbxSettingsRH_T, "lblPoint1"), 1, 1, 1, 2, Qt::AlignCenter);
        g->addWidget(Caption(gbxSettingsRH_T, "lblPoint2"), 1, 3, 1, 2, Qt::AlignCenter);
        g->addWidget(Caption(gbxSettingsRH_T, "lblSet1"), 2, 1);
        g->addWidget(Caption(gbxSettingsRH_T, "lblAct1"), 2, 2);
        g->addWidget(Caption(gbxSettingsRH_T, "lblSet2"), 2, 3);
        g->addWidget(Caption(gbxSettingsRH_T, "lblAct2"), 2, 4);
        cbxSetupCalRH = setupui::Named<QComboBox>(gbxSettingsRH_T, "cbxSetupCalRH");
        cbxSetupCalT = setupui::Named<QComboBox>(gbxSettingsRH_T, "cbxSetupCalT");
        g->addWidget(cbxSetupCalRH, 3, 0);
        g->addWidget(cbxSetupCalT, 4, 0);
        // The order is fixed: humidity before temperature, and within each the Set and Act values
        // of point 1, then of point 2. vedCal and the form's Points share this index, so a change
        // here would mix up the values.
        const char* names[8] = {"vedCalRH1Set", "vedCalRH1Act", "vedCalRH2Set", "vedCalRH2Act",
                                "vedCalT1Set",  "vedCalT1Act",  "vedCalT2Set",  "vedCalT2Act"};
        for (int k = 0; k < 8; ++k) {
            vedCal[size_t(k)] = FloatField(gbxSettingsRH_T, names[k]);
            vedCal[size_t(k)]->setMinimumWidth(60);
            // The first four fields go into row 3 beside the humidity choice, the other four into
            // row 4. For k = 6 the row is 3 + 1 = 4 and the column 1 + 2 = 3, which puts
            // vedCalT2Set under the nominal caption of point 2.
            g->addWidget(vedCal[size_t(k)], 3 + k / 4, 1 + k % 4);
        }
    }
    right->addWidget(gbxSettingsRH_T);
    right->addStretch(1);

    Panel1 = setupui::Named<QWidget>(this, "Panel1");
    auto* p = new QHBoxLayout(Panel1);
    p->addStretch(1);
    btnCfgWrite = setupui::Named<QPushButton>(Panel1, "btnCfgWrite");
    p->addWidget(btnCfgWrite);
    outer->addWidget(Panel1);

    connect(btnCfgWrite, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnCfgWriteClick);
    connect(btnUserCal, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnUserCalClick);
    connect(btnUserDefaultSMB, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnUserDefaultSMBClick);
    connect(btnAnalogCal5, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnAnalogCalClick);
    connect(btnAnalogDefault5, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnAnalogDefaultClick);
    connect(btnAnalogCal4, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnAnalogCal3and4Click);
    connect(btnAnalogDefault4, &QPushButton::clicked, this, &TfrmQirTaSettingsPage::btnAnalogDefault4Click);
    connect(chkSetupCalEn, &QCheckBox::clicked, this, &TfrmQirTaSettingsPage::chkSetupCalEnClick);
    // Has to come last, because it uses groups and fields from both columns as well as the write
    // button.
    Arrange();
}

// Can be called again for a new language, as it renews captions and list texts but leaves the
// contents of the input fields alone. Each name looked up must match one given in Build.
void TfrmQirTaSettingsPage::LoadLanguageRes()
{
    gbxSettingsInfo->setTitle(Q(rsTaInfo));
    findChild<QLabel*>("lblLoggerName")->setText(Q(rsTaLoggerName));
    gbxSettingsAnalog4->setTitle(Q(rsTaAnalogInputs));
    gbxSettingsAnalog5->setTitle(Q(rsTaAnalogInputs));
    findChild<QLabel*>("lblA4Name")->setText("Name");
    // The captions of the two analog groups differ only in the digit, as in lblA4Zero and
    // lblA5Zero. The name caption exists only in the group with four inputs and is set separately.
    for (const char* g : {"4", "5"}) {
        findChild<QLabel*>(QString("lblA%1Zero").arg(g))->setText(Q(rsTaZero));
        findChild<QLabel*>(QString("lblA%1Gain").arg(g))->setText(Q(rsTaGain));
        findChild<QLabel*>(QString("lblA%1Unit").arg(g))->setText(Q(rsTaUnit));
        findChild<QLabel*>(QString("lblA%1Format").arg(g))->setText(Q(rsTaFormat));
    }
    findChild<QLabel*>("lblAnalogPre_4")->setText(Q(rsTaPreTime));
    for (QPushButton* b : {btnAnalogDefault4, btnAnalogDefault5, btnUserDefaultSMB}) b->setText(Q(rsTaFactoryDefault));
    for (QPushButton* b : {btnAnalogCal4, btnAnalogCal5, btnUserCal}) b->setText(Q(rsTaCalibrate));
    gbxSettingsACC->setTitle(Q(rsTaAccSensor));
    findChild<QLabel*>("lblAccRange")->setText(Q(rsTaRange));
    gbxSettingsCal->setTitle(Q(rsTaDateInfo));
    gbxSettingsRH_T->setTitle(Q(rsTaAdjustment) + ": " + Q(rsTaHumTemp));
    chkSetupCalEn->setText(Q(rsTaChangeValues));
    findChild<QLabel*>("lblPoint1")->setText(Q(rsTaPoint1));
    findChild<QLabel*>("lblPoint2")->setText(Q(rsTaPoint2));
    for (const char* n : {"lblSet1", "lblSet2"}) findChild<QLabel*>(n)->setText(Q(rsTaNominal));
    for (const char* n : {"lblAct1", "lblAct2"}) findChild<QLabel*>(n)->setText(Q(rsTaActual));
    // clear drops the selection, so both indexes are saved first and restored after the refill. On
    // the first call the lists are still empty, currentIndex gives -1 and entry 0 is selected.
    const int rh = cbxSetupCalRH->currentIndex(), t = cbxSetupCalT->currentIndex();
    cbxSetupCalRH->clear();
    cbxSetupCalRH->addItems({Q(rsTaInactive), "RH/%"});
    cbxSetupCalT->clear();
    // The positions are the values of TItem, 0 to 2, and those of the humidity list are RhItem, 0
    // or 1. SetForm checks against these ranges, so a new entry needs a change there too.
    cbxSetupCalT->addItems({Q(rsTaInactive), Q(rsTaCalTemp), Q(rsTaCalTempRH)});
    cbxSetupCalRH->setCurrentIndex(rh < 0 ? 0 : rh);
    cbxSetupCalT->setCurrentIndex(t < 0 ? 0 : t);
    btnCfgWrite->setText(Q(rsTaWriteMisc));
}

// Hiding a group leaves its fields alive with their contents, so a layout can be changed without
// losing input.
void TfrmQirTaSettingsPage::Arrange()
{
    gbxSettingsInfo->setVisible(FLayout.Info);
    gbxSettingsCal->setVisible(FLayout.Cal);
    gbxSettingsRH_T->setVisible(FLayout.RhT);
    gbxSettingsAnalog4->setVisible(FLayout.Analog4);
    gbxSettingsAnalog5->setVisible(FLayout.Analog5);
    gbxSettingsACC->setVisible(FLayout.Acc);
    // Tab order follows the stacking: info first, the write button last.
    QWidget* order[] = {edtQirName, edtA_name_4[0], vedAnalogPre_4, vedA1_ofs_5, btnUserDefaultSMB,
                        dtpCal,     chkSetupCalEn,  btnCfgWrite};
    // The pairs are linked from front to back, since each call places its second widget behind the
    // first: k = 1 puts the first analog name after the logger name, and k = 2 continues from
    // there.
    for (size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
}

// Run this before Show when the image has changed, because Show works with the FLayout chosen
// here. Without an image the last layout stays in force.
void TfrmQirTaSettingsPage::LayoutSettingsPage()
{
    // The notebook shows the page; here only its groups are chosen.
    if (FCtx.Image) FLayout = qirtapages::LayoutSettingsPage(*FCtx.Image);
    Arrange();
}

void TfrmQirTaSettingsPage::Show()
{
    if (!FCtx.Image) return;
    // Starting from the present contents means that whatever ShowSettingsPage leaves alone goes
    // back into the fields unchanged.
    TQirTaSettingsForm f = Form();
    f.Layout = FLayout;
    ShowSettingsPage(Image(), f);
    SetForm(f);
}

// Takes the page as raw texts and indexes without checking any number. Fields of hidden groups are
// read too, so the layout travels with them in the form.
qirtapages::TQirTaSettingsForm TfrmQirTaSettingsPage::Form() const
{
    TQirTaSettingsForm f;
    f.Layout = FLayout;
    for (size_t k = 0; k < 4; ++k) {
        TQirTaAnalogRow& r = f.Rows[k];
        // The label can stand for the whole row, because SetForm enables or disables all six
        // widgets of a row together.
        r.Enabled = OwnEnabled(stxA[k]);
        r.Name = S(edtA_name_4[k]->text());
        r.Ofs = S(vedA_ofs_4[k]->text());
        r.Gain = S(vedA_gain_4[k]->text());
        r.Unit = S(edtA_unit_4[k]->text());
        r.Fmt = cbxA_fmt_4[k]->currentIndex();
    }
    f.PreTime = S(vedAnalogPre_4->text());
    f.Light.Ofs = S(vedA1_ofs_5->text());
    f.Light.Gain = S(vedA1_gain_5->text());
    f.Light.Unit = S(edtA1_unit_5->text());
    f.Light.Fmt = cbxA1_fmt_5->currentIndex();
    f.Rbn10g = rbn10g->isChecked();
    f.Name = S(edtQirName->text());
    f.CalInfo = S(edtCalInfo->text());
    const QDate d = dtpCal->date();
    // The form holds the date as the value from EncodeDate, and SetForm turns it back with
    // DecodeDate.
    f.CalDate = EncodeDate(d.year(), d.month(), d.day());
    f.CalEn = chkSetupCalEn->isChecked();
    f.RhItem = cbxSetupCalRH->currentIndex();
    f.TItem = cbxSetupCalT->currentIndex();
    for (size_t k = 0; k < 8; ++k) f.Points[k] = S(vedCal[k]->text());
    return f;
}

// Counterpart of Form, with the same fields in the same index order. The factory default handlers
// rely on this pairing to bring back what they don't change, so a field added to one method
// belongs in the other as well.
void TfrmQirTaSettingsPage::SetForm(const qirtapages::TQirTaSettingsForm& f)
{
    for (size_t k = 0; k < 4; ++k) {
        const TQirTaAnalogRow& r = f.Rows[k];
        for (QWidget* w : {static_cast<QWidget*>(stxA[k]), static_cast<QWidget*>(edtA_name_4[k]),
                           static_cast<QWidget*>(vedA_ofs_4[k]), static_cast<QWidget*>(vedA_gain_4[k]),
                           static_cast<QWidget*>(edtA_unit_4[k]), static_cast<QWidget*>(cbxA_fmt_4[k])})
            w->setEnabled(r.Enabled);
        edtA_name_4[k]->setText(Q(r.Name));
        vedA_ofs_4[k]->setText(Q(r.Ofs));
        vedA_gain_4[k]->setText(Q(r.Gain));
        edtA_unit_4[k]->setText(Q(r.Unit));
        // An index outside the list would leave the box without a selection, so a Fmt of 6 or -1
        // becomes 0.
        cbxA_fmt_4[k]->setCurrentIndex(r.Fmt >= 0 && r.Fmt < 6 ? r.Fmt : 0);
    }
    vedAnalogPre_4->setText(Q(f.PreTime));
    vedA1_ofs_5->setText(Q(f.Light.Ofs));
    vedA1_gain_5->setText(Q(f.Light.Gain));
    edtA1_unit_5->setText(Q(f.Light.Unit));
    cbxA1_fmt_5->setCurrentIndex(f.Light.Fmt >= 0 && f.Light.Fmt < 6 ? f.Light.Fmt : 0);
    // Qt ignores the unchecking of the checked button in an exclusive pair. If rbn10g is on and
    // the form wants 2 g, this line does nothing and checking rbn2g in the next line clears it, so
    // both calls are needed.
    rbn10g->setChecked(f.Rbn10g);
    rbn2g->setChecked(!f.Rbn10g);
    edtQirName->setText(Q(f.Name));
    edtCalInfo->setText(Q(f.CalInfo));
    int y = 0, m = 0, d = 0;
    DecodeDate(f.CalDate, y, m, d);
    dtpCal->setDate(QDate(y, m, d));
    SetCheckedSilently(chkSetupCalEn, f.CalEn);
    cbxSetupCalRH->setCurrentIndex(f.RhItem >= 0 && f.RhItem < 2 ? f.RhItem : 0);
    cbxSetupCalT->setCurrentIndex(f.TItem >= 0 && f.TItem < 3 ? f.TItem : 0);
    for (size_t k = 0; k < 8; ++k) vedCal[k]->setText(Q(f.Points[k]));
    // Setting the box from code doesn't fire clicked, so the handler is called directly to enable
    // or lock the adjustment fields to match.
    chkSetupCalEnClick();
}

// False means that no write job may start: the image or the log list is missing, or
// CollectSettingsPage did not accept the form.
bool TfrmQirTaSettingsPage::Collect()
{
    if (!FCtx.Image || !FCtx.Logs) return false;
    return CollectSettingsPage(Image(), Form(), *FCtx.Logs);
}

void TfrmQirTaSettingsPage::btnCfgWriteClick()
{
    // Old entries are removed first, so the list holds only what this attempt reports.
    if (FCtx.Logs) FCtx.Logs->Clear();
    if (Collect()) emit StartJobRequested(qirta::cJobWriteConfig, Q(rsTaWriting));
}

// Only enables or locks the inputs. Their texts stay, and Form still reads them together with the
// state of the box.
void TfrmQirTaSettingsPage::chkSetupCalEnClick()
{
    const bool on = chkSetupCalEn->isChecked();
    cbxSetupCalRH->setEnabled(on);
    cbxSetupCalT->setEnabled(on);
    for (TValidateEdit* e : vedCal) e->setEnabled(on);
}

void TfrmQirTaSettingsPage::btnUserCalClick()
{
    if (!FCtx.Image) return;
    TfrmCal dlg(Image(), Threads(FCtx), FCtx.MainForm);
    dlg.sPort = Port();
    dlg.bDemoMode = DemoMode();
    // Port and demo mode have to be set before Execute. Only a result of 1 applies the
    // calibration, and it goes to the image, so no field on the page has to be refreshed.
    if (dlg.Execute() == 1) ApplyAccCalibration(dlg, Image(), false);
}

void TfrmQirTaSettingsPage::btnUserDefaultSMBClick()
{
    // Works on the image directly, since the acceleration calibration has no value fields here
    // that could carry it through Form.
    if (FCtx.Image) CopyInternToUserCal(Image());
}

void TfrmQirTaSettingsPage::btnAnalogCalClick()
{
    if (!FCtx.Image) return;
    TfrmAnalogLight dlg(Image(), Threads(FCtx), FCtx.MainForm);
    dlg.sPort = Port();
    dlg.bDemoMode = DemoMode();
    // The dialog starts from what the fields show now, including input that has not been collected
    // yet.
    dlg.A1_ofs = vedA1_ofs_5->FloatValue();
    dlg.A1_gain = vedA1_gain_5->FloatValue();
    dlg.A1_unit = S(edtA1_unit_5->text());
    dlg.A1_fmt = cbxA1_fmt_5->currentIndex();
    // Any other result leaves the fields as they were. An accepted one goes back into the fields
    // only and is collected from there when the write button is pressed.
    if (dlg.Execute() != 1) return;
    vedA1_ofs_5->setText(Q(FormatExp(dlg.A1_ofs)));
    vedA1_gain_5->setText(Q(FormatExp(dlg.A1_gain)));
    edtA1_unit_5->setText(Q(dlg.A1_unit));
    cbxA1_fmt_5->setCurrentIndex(dlg.A1_fmt >= 0 && dlg.A1_fmt < 6 ? dlg.A1_fmt : 0);
}

// Needs no image. The whole page is read, AnalogDefaultLight changes the form and SetForm writes
// it back, so input in the other groups makes the round trip too.
void TfrmQirTaSettingsPage::btnAnalogDefaultClick()
{
    TQirTaSettingsForm f = Form();
    AnalogDefaultLight(f);
    SetForm(f);
}

void TfrmQirTaSettingsPage::btnAnalogCal3and4Click()
{
    if (!FCtx.Image) return;
    TfrmAnalog3 dlg(Image(), Threads(FCtx), FCtx.MainForm);
    dlg.sPort = Port();
    dlg.bDemoMode = DemoMode();
    for (size_t k = 0; k < 4; ++k) {
        // The dialog counts its fields from 1 and the page counts from 0, so k = 0 is Fields[1],
        // the row labelled A1. The loop that reads the results back has to use the same shift.
        auto& fl = dlg.Fields[k + 1];
        fl.name = S(edtA_name_4[k]->text());
        fl.ofs = vedA_ofs_4[k]->FloatValue();
        fl.gain = vedA_gain_4[k]->FloatValue();
        fl.unit = S(edtA_unit_4[k]->text());
        fl.fmt = cbxA_fmt_4[k]->currentIndex();
    }
    // The rows are written only after a result of 1, so leaving the dialog in another way changes
    // none of them.
    if (dlg.Execute(true) != 1) return;
    for (size_t k = 0; k < 4; ++k) {
        const auto& fl = dlg.Fields[k + 1];
        edtA_name_4[k]->setText(Q(fl.name));
        vedA_ofs_4[k]->setText(Q(FormatExp(fl.ofs)));
        vedA_gain_4[k]->setText(Q(FormatExp(fl.gain)));
        edtA_unit_4[k]->setText(Q(fl.unit));
        cbxA_fmt_4[k]->setCurrentIndex(fl.fmt >= 0 && fl.fmt < 6 ? fl.fmt : 0);
    }
}

// Same round trip through Form and SetForm as for the light input, with AnalogDefaults4 changing
// the form.
void TfrmQirTaSettingsPage::btnAnalogDefault4Click()
{
    TQirTaSettingsForm f = Form();
    AnalogDefaults4(f);
    SetForm(f);
}

void TfrmQirTaSettingsPage::SetBusy(bool Busy)
{
    FBusy = Busy;
    // These four buttons either request the write job or open a dialog that is given a thread
    // factory, so they are locked while Busy is set. The input fields stay usable.
    for (QPushButton* b : {btnCfgWrite, btnUserCal, btnAnalogCal5, btnAnalogCal4}) b->setEnabled(!Busy);
}

} // namespace qirtaui
