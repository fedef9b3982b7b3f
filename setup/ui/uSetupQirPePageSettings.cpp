// Pages "Diverses", "Speicher formatieren" and "Intern" of the QirPe set-up window.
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
#include "setup/ui/uSetupQirPeMain.h"

using namespace qirpe;
using namespace setup;

namespace setupui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// toStdString yields UTF-8, so an umlaut counts as one character in a field's setMaxLength but as
// two bytes in this string.
std::string S(const QString& s) { return s.toStdString(); }

TValidateEdit* FloatField(QWidget* parent, const std::string& name)
{
    auto* e = new TValidateEdit(parent);
    e->setObjectName(Q(name));
    e->SetMode(vmFloat);
    e->setMinimumWidth(95);
    return e;
}
} // namespace

// Creates every widget of the page for all variants; ArrangeSettingsPage later hides what the
// current image does not need. The member pointers are set here, so this has to run before
// ArrangeSettingsPage, SettingsForm or SetSettingsForm, which use them unchecked. The returned
// page owns its contents but has no parent yet.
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

    gbxSettingsInfo = new QGroupBox("Info", page);
    gbxSettingsInfo->setObjectName("gbxSettingsInfo");
    auto* ig = new QHBoxLayout(gbxSettingsInfo);
    ig->addWidget(new QLabel("Loggername", gbxSettingsInfo));
    edtQIRName = new QLineEdit(gbxSettingsInfo);
    edtQIRName->setObjectName("edtQIRName");
    edtQIRName->setMaxLength(cNameLength);
    ig->addWidget(edtQIRName);
    left->addWidget(gbxSettingsInfo);

    gbxSettingsAnalog = new QGroupBox("Analog-Eingänge", page);
    gbxSettingsAnalog->setObjectName("gbxSettingsAnalog");
    auto* ag = new QGridLayout(gbxSettingsAnalog);
    const char* heads[5] = {"Name", "Nullpunkt", "Verstärkung", "Einheit", "Format"};
    for (int c = 0; c < 5; ++c) ag->addWidget(new QLabel(heads[c], gbxSettingsAnalog), 0, c + 1);
    for (int n = 0; n < 4; ++n) {
        // Array index n is channel n + 1 and sits in grid row n + 1, below the headings. The
        // object names follow from it: n = 0 gives A1 and so edtA1_name, vedA1_ofs, vedA1_gain,
        // edtA1 for the unit and cbxA1_fmt.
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
        edtAnalogUnit[size_t(n)]->setObjectName(Q("edt" + a));
        edtAnalogUnit[size_t(n)]->setMaxLength(cUnitLength);
        ag->addWidget(edtAnalogUnit[size_t(n)], n + 1, 4);
        cbxAnalogFmt[size_t(n)] = new QComboBox(gbxSettingsAnalog);
        cbxAnalogFmt[size_t(n)]->setObjectName(Q("cbx" + a + "_fmt"));
        // SettingsForm stores the position in this list as Fmt, so the order matters: 0 is the
        // exponential form, and index i from 1 on shows i - 1 decimals, as index 3 gives 0.00.
        cbxAnalogFmt[size_t(n)]->addItems({"0.0E+00", "0", "0.0", "0.00", "0.000", "0.0000"});
        ag->addWidget(cbxAnalogFmt[size_t(n)], n + 1, 5);
    }
    lblAnalogPre = new QLabel("Vorlaufzeit/s", gbxSettingsAnalog);
    ag->addWidget(lblAnalogPre, 5, 0, 1, 2);
    vedAnalogPre = new TValidateEdit(gbxSettingsAnalog);
    vedAnalogPre->setObjectName("vedAnalogPre");
    vedAnalogPre->SetMode(vmSigned);
    ag->addWidget(vedAnalogPre, 5, 2);
    btnAnalogDefault = new QPushButton("Werkseinstellung", gbxSettingsAnalog);
    btnAnalogDefault->setObjectName("btnAnalogDefault");
    ag->addWidget(btnAnalogDefault, 5, 4, 1, 2);
    left->addWidget(gbxSettingsAnalog);

    gbxSettingsACC = new QGroupBox("Beschleunigungssensor", page);
    gbxSettingsACC->setObjectName("gbxSettingsACC");
    auto* cg = new QHBoxLayout(gbxSettingsACC);
    cg->addWidget(new QLabel("Messbereich", gbxSettingsACC));
    rbn2g = new QRadioButton("2g", gbxSettingsACC);
    rbn2g->setObjectName("rbn2g");
    rbn10g = new QRadioButton("10g", gbxSettingsACC);
    rbn10g->setObjectName("rbn10g");
    cg->addWidget(rbn2g);
    cg->addWidget(rbn10g);
    left->addWidget(gbxSettingsACC);
    left->addStretch();

    gbxSettingsCal = new QGroupBox("Justierung", page);
    gbxSettingsCal->setObjectName("gbxSettingsCal");
    auto* jg = new QHBoxLayout(gbxSettingsCal);
    jg->addWidget(new QLabel("Datum & Info", gbxSettingsCal));
    dtpCal = new QDateEdit(gbxSettingsCal);
    dtpCal->setObjectName("dtpCal");
    dtpCal->setDisplayFormat("yyyy-MM-dd");
    dtpCal->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    jg->addWidget(dtpCal);
    edtCalInfo = new QLineEdit(gbxSettingsCal);
    edtCalInfo->setObjectName("edtCalInfo");
    edtCalInfo->setMaxLength(cCalInfoLength);
    jg->addWidget(edtCalInfo);
    right->addWidget(gbxSettingsCal);

    gbxSettingsRH_T = new QGroupBox("Feuchte und Temperatur", page);
    gbxSettingsRH_T->setObjectName("gbxSettingsRH_T");
    auto* tg = new QGridLayout(gbxSettingsRH_T);
    chkSetupCalEn = new QCheckBox("Werte ändern", gbxSettingsRH_T);
    chkSetupCalEn->setObjectName("chkSetupCalEn");
    tg->addWidget(chkSetupCalEn, 0, 0, 1, 3);
    tg->addWidget(new QLabel("Punkt 1", gbxSettingsRH_T), 1, 1, 1, 2);
    tg->addWidget(new QLabel("Punkt 2", gbxSettingsRH_T), 1, 3, 1, 2);
    for (int c = 0; c < 4; ++c) tg->addWidget(new QLabel(c % 2 ? "Ist" : "Soll", gbxSettingsRH_T), 2, c + 1);
    cbxSetupCalRH = new QComboBox(gbxSettingsRH_T);
    cbxSetupCalRH->setObjectName("cbxSetupCalRH");
    // SettingsForm passes on the index, not the text, as RhItem and for the box below as TItem; 0
    // means inactive in both.
    cbxSetupCalRH->addItems({"inaktiv", "RH/%"});
    cbxSetupCalT = new QComboBox(gbxSettingsRH_T);
    cbxSetupCalT->setObjectName("cbxSetupCalT");
    cbxSetupCalT->addItems({"inaktiv", "T/°C", "T(RH)/°C"});
    tg->addWidget(cbxSetupCalRH, 3, 0);
    tg->addWidget(cbxSetupCalT, 4, 0);
    // This order fixes the index in vedCal and in the form's Points: 0 to 3 are humidity, 4 to 7
    // temperature, each as point 1 set, point 1 actual, point 2 set, point 2 actual.
    const char* names[8] = {"vedCalRH1Set", "vedCalRH1Act", "vedCalRH2Set", "vedCalRH2Act",
                            "vedCalT1Set",  "vedCalT1Act",  "vedCalT2Set",  "vedCalT2Act"};
    for (int k = 0; k < 8; ++k) {
        vedCal[size_t(k)] = FloatField(gbxSettingsRH_T, names[k]);
        // Four fields a row: k = 6 (vedCalT2Set) lands in row 3 + 1 = 4 and column 1 + 2 = 3,
        // under Punkt 2, Soll, beside cbxSetupCalT.
        tg->addWidget(vedCal[size_t(k)], 3 + k / 4, 1 + k % 4);
    }
    right->addWidget(gbxSettingsRH_T);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    btnCfgWrite = new QPushButton("Diverses schreiben", page);
    btnCfgWrite->setObjectName("btnCfgWrite");
    buttons->addStretch();
    buttons->addWidget(btnCfgWrite);
    outer->addLayout(buttons);

    auto enableCal = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{cbxSetupCalRH, cbxSetupCalT}) w->setEnabled(on);
        for (auto* e : vedCal) e->setEnabled(on);
    };
    connect(chkSetupCalEn, &QCheckBox::toggled, this, enableCal);
    connect(btnCfgWrite, &QPushButton::clicked, this, [this] { btnCfgWriteClick(); });
    // Changes the page only; nothing goes to the logger until btnCfgWriteClick collects the form
    // and starts the write job.
    connect(btnAnalogDefault, &QPushButton::clicked, this, [this] {
        TSettingsForm f = SettingsForm();
        AnalogDefaults(f);
        SetSettingsForm(f);
    });
    return page;
}

// Fits the page to the current QirPeImage, which must be set. The decision comes from the free
// function, whose setup:: prefix is needed because this method hides its name. The result stays in
// FSettingsLayout, from where SettingsForm copies it into each form, so call this before reading
// the form for a new image.
void TfrmSetupQirPe::ArrangeSettingsPage()
{
    FSettingsLayout = setup::ArrangeSettingsPage(*QirPeImage, IsValidatedBuild);
    const TSettingsLayout& l = FSettingsLayout;
    SetupPages->setTabVisible(pgSettings, l.PageVisible);
    gbxSettingsInfo->setVisible(l.Info);
    gbxSettingsCal->setVisible(l.Cal);
    gbxSettingsACC->setVisible(l.Acc);
    gbxSettingsRH_T->setVisible(l.RhT);
    gbxSettingsAnalog->setVisible(l.Analog != abNone);
    // Visible channel rows: one for abAnalog5, four for abAnalog3 and abAnalog4, otherwise two.
    // For abNone the count has no effect, as the whole group is hidden above.
    const int rows = l.Analog == abAnalog5 ? 1 : (l.Analog == abAnalog3 || l.Analog == abAnalog4) ? 4 : 2;
    for (int n = 0; n < 4; ++n) {
        const bool shown = n < rows;
        for (QWidget* w : std::initializer_list<QWidget*>{lblAnalogRow[size_t(n)], vedAnalogOfs[size_t(n)],
                                                          vedAnalogGain[size_t(n)], edtAnalogUnit[size_t(n)]})
            w->setVisible(shown);
        cbxAnalogFmt[size_t(n)]->setVisible(shown && l.Analog != abAnalog);
        edtAnalogName[size_t(n)]->setVisible(shown && l.Analog == abAnalog4);
    }
    lblAnalogRow[0]->setText(l.Analog == abAnalog5 ? "L1" : "A1");
    const bool pre = (l.Analog == abAnalog3 && l.PreTime3) || l.Analog == abAnalog4;
    lblAnalogPre->setVisible(pre);
    vedAnalogPre->setVisible(pre);
    // The limit counts characters, so a minus sign uses up one: with 3, -99 is the lowest whole
    // number that fits.
    vedAnalogPre->setMaxLength(l.Analog == abAnalog4 ? 4 : 3);
    btnAnalogDefault->setVisible(l.Analog != abAnalog);
    rbn10g->setText(Q(l.HighGCaption));
}

// Takes a snapshot of the widgets as raw text and indexes, hidden ones included. Nothing is parsed
// or refused here; a refusal comes from CollectSettings when the form is written.
TSettingsForm TfrmSetupQirPe::SettingsForm() const
{
    TSettingsForm f;
    f.Layout = FSettingsLayout;
    for (size_t n = 0; n < 4; ++n) {
        TAnalogRow& r = f.Rows[n];
        // The offset field speaks for the row, since SetSettingsForm switches a row's widgets
        // together. isEnabled is also false while a parent widget is disabled, so reading the form
        // from a disabled page would mark each row as off.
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
    f.CalDate = PickerDateTime(dtpCal, nullptr);
    f.RhItem = cbxSetupCalRH->currentIndex();
    f.TItem = cbxSetupCalT->currentIndex();
    for (size_t k = 0; k < 8; ++k) f.Points[k] = S(vedCal[k]->text());
    return f;
}

// Counterpart of SettingsForm for rows, texts and selections. Visibility belongs to
// ArrangeSettingsPage, so f.Layout is not looked at here.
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
    // A date of 0 or less counts as not set and leaves the picker as it was.
    if (f.CalDate > 0) SetPickers(dtpCal, nullptr, f.CalDate);
    gbxSettingsRH_T->setTitle(f.LightT ? "Feuchte, Temperatur und Licht" : "Feuchte und Temperatur");
    // Only the text of entry 1 changes, so TItem 1 stands for temperature or light depending on
    // LightT.
    cbxSetupCalT->setItemText(1, f.LightT ? "Licht/lux" : "T/°C");
    cbxSetupCalRH->setCurrentIndex(f.RhItem);
    cbxSetupCalT->setCurrentIndex(f.TItem);
    for (size_t k = 0; k < 8; ++k) vedCal[k]->setText(Q(f.Points[k]));
}

// Starts from SettingsForm so that the form carries the layout and the present content into
// setup::ShowSettings, before SetSettingsForm displays the outcome.
void TfrmSetupQirPe::ShowSettings()
{
    TSettingsForm f = SettingsForm();
    setup::ShowSettings(*QirPeImage, f);
    SetSettingsForm(f);
    // Calibration values are locked after each load. The explicit disabling below is needed
    // because toggled is emitted only on a change: if the box was already clear, as on first
    // display, enableCal would not run.
    chkSetupCalEn->setChecked(false);
    cbxSetupCalRH->setEnabled(false);
    cbxSetupCalT->setEnabled(false);
    for (auto* e : vedCal) e->setEnabled(false);
}

void TfrmSetupQirPe::btnCfgWriteClick()
{
    FLogs.Clear();
    const std::string refused = CollectSettings(*QirPeImage, SettingsForm(), FLogs);
    // A non-empty return is the reason for the refusal. FLogs is cleared again so that nothing
    // collected up to then is left for a later job, and no job starts.
    if (!refused.empty()) {
        QirDlg.ShowErrMsg(refused);
        FLogs.Clear();
        return;
    }
    StartJob("QIR wird beschrieben..", cJobWriteConfig);
}

// ---- page 3 ----

QWidget* TfrmSetupQirPe::BuildFormatPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 8, 8, 8);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText("ACHTUNG\n"
                        "Es werden alle Daten im QIR unwiderruflich gelöscht !\n"
                        "Dieser Vorgang dauert ca. 80 s und darf nicht abgebrochen werden !\n"
                        "Nach einem Abbruch kann der QIR nicht mehr korrekt speichern, daher muss vor einer "
                        "Benutzung des QIRs das Formatieren unbedingt erfolgreich abgeschlossen werden !");
    v->addWidget(Memo1, 1);
    pgbFormat = new QProgressBar(page);
    pgbFormat->setObjectName("pgbFormat");
    pgbFormat->setRange(0, 100);
    pgbFormat->setValue(0);
    v->addWidget(pgbFormat);
    btnFormat = new QPushButton("Formatieren", page);
    btnFormat->setObjectName("btnFormat");
    v->addWidget(btnFormat, 0, Qt::AlignRight);
    connect(btnFormat, &QPushButton::clicked, this, [this] { btnFormatClick(); });
    return page;
}

void TfrmSetupQirPe::btnFormatClick()
{
    // Formatting erases all data, so Cancel is the default button and every answer but Yes ends
    // here.
    const int r = QirDlg.ShowMsgBox("Wollen Sie wirklich den Speicher formatieren ?\n\r"
                                    "Dieser Vorgang darf nicht unterbochen werden !",
                                    mtWarning, MsgBtn(mbYes) | MsgBtn(mbCancel), mbCancel);
    if (r != mrYes) return;
    // Logged before the job starts, so a run that does not finish leaves a start entry without the
    // "Format: OK" of pgbFormatDone.
    Audit(QirPeImage->SN, "Start format");
    StartJob("QIR wird formatiert..", cJobFormat);
}

// QProgressBar ignores values outside its range, so without the clamp a 103 would leave the bar
// where it was instead of at 100.
void TfrmSetupQirPe::FormatProgress(int Percent) { pgbFormat->setValue(std::clamp(Percent, 0, 100)); }

// Moves the bar to its end whatever percentage came last, and adds the audit entry that matches
// the start logged in btnFormatClick.
void TfrmSetupQirPe::pgbFormatDone()
{
    pgbFormat->setValue(pgbFormat->maximum());
    QirDlg.ShowMsg("Formatierung erfolgreich beendet !", mtInformation);
    Audit(QirPeImage->SN, "Format: OK");
}

// ---- page 4 ----

QWidget* TfrmSetupQirPe::BuildInternPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel("Hinweis: Die Einstellungen werden erst nach einem Power-On-Reset übernommen !", page));
    v->addStretch();
    return page;
}

void TfrmSetupQirPe::ShowInternSettings() {}

} // namespace setupui
