// The format page and the internal page of the QirWe set-up window.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirWe.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/qirwe/uQirWePagesTexts.h"
#include "setup/qirwe/ui/uQirWePages.h"

namespace qirwe {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

// ---------------------------------------------------------------- page 4

TQirWeFormatPage::TQirWeFormatPage(QWidget* Parent) : TQirWePage(Parent)
{
    setObjectName("pgFormat");
    auto* v = new QVBoxLayout(this);
    // This call has to come first: the lines below use memFormat and btnFormat at once, and
    // nothing else in this constructor sets them.
    setupui::AddFormatControls(this, v, {memFormat, pbFormat, btnFormat}, "memFormat", "pbFormat");
    QFont f = memFormat->font();
    f.setBold(true);
    memFormat->setFont(f);
    // The palette is changed in a copy, so the red text takes effect only with the setPalette
    // below.
    QPalette p = memFormat->palette();
    p.setColor(QPalette::Text, Qt::red);
    memFormat->setPalette(p);
    connect(btnFormat, &QPushButton::clicked, this, [this] { btnFormatClick(); });
    LoadLanguageRes();
}

void TQirWeFormatPage::LoadLanguageRes()
{
    memFormat->setPlainText(Q(rsFormatNote));
    btnFormat->setText(Q(rsFormatButton));
}

// QProgressBar ignores a value outside its range and would keep the old one, so the value is
// clamped first: with a maximum of 100, a report of 130 shows 100 and one of -1 shows 0.
void TQirWeFormatPage::SetProgress(int Percent) { pbFormat->setValue(std::clamp(Percent, 0, pbFormat->maximum())); }

// Fills the bar whatever the last progress report was. TfrmMain::JobDone calls it when cJobFormat
// ends.
void TQirWeFormatPage::FormatDone() { pbFormat->setValue(pbFormat->maximum()); }

void TQirWeFormatPage::btnFormatClick()
{
    // Only an explicit Yes goes on. Every other answer returns before the bar is touched and
    // before a job is requested.
    if (QirDlg.ShowMsgBox(rsFormatQuestion, mtWarning, MsgBtn(mbYes) | MsgBtn(mbCancel), mbCancel) != mrYes) return;
    // A previous format leaves the bar at its maximum, so it goes back to 0 before the new run.
    pbFormat->setValue(0);
    // The page runs no job itself. TfrmMain::ConnectPage receives this signal, writes the audit
    // line and calls StartJob.
    emit StartJobRequested(cJobFormat, rsStatusFormat);
}

// ---------------------------------------------------------------- page 5

TQirWeInternalPage::TQirWeInternalPage(QWidget* Parent) : TQirWePage(Parent)
{
    setObjectName("pgInternal");
    // The edition only selects the item texts here. Show and Collect ask for it again when they
    // call the rules.
    const bool oem = SettingQuendalEdition();
    auto* g = new QGridLayout(this);

    auto* gbxGeneral = setupui::Named<QGroupBox>(this, "gbxGeneral");
    auto* gg = new QHBoxLayout(gbxGeneral);
    auto* lblSN = setupui::Named<QLabel>(gbxGeneral, "lblSN");
    edtSN = setupui::Named<QLineEdit>(gbxGeneral, "edtSN");
    edtSN->setMaxLength(11);
    // The pattern also accepts an empty field. ToForm hands the digits on as text, because 11 of
    // them can exceed 32 bits (99999999999 against 4294967295).
    edtSN->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,11}"), edtSN));
    gg->addWidget(lblSN);
    gg->addWidget(edtSN);

    // Builds one group box with a checkable list and hands the list back through l. Both lists get
    // the same items in the same order, so row i is index i in the form's Available and Hardware;
    // FromForm and ToForm rely on that.
    auto list = [&](const char* box, QListWidget*& l) {
        auto* gb = new QGroupBox(this);
        gb->setObjectName(box);
        auto* lv = new QVBoxLayout(gb);
        l = new QListWidget(gb);
        for (int i = 0; i < cInternalItems; ++i) {
            auto* it = new QListWidgetItem(Q(InternalItemText(i, oem)), l);
            // These flags replace the default ones, so a row can be ticked but not selected or
            // edited.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // A list item shows a check box only once a check state has been set, so the unchecked
            // state must be given too.
            it->setCheckState(Qt::Unchecked);
        }
        // The height comes from the first row, so this must follow the loop that adds the items.
        // Room for one row more than the items is allowed: 8 items of 20 pixels would give 180.
        l->setMaximumHeight(l->sizeHintForRow(0) * (cInternalItems + 1));
        lv->addWidget(l);
        return gb;
    };
    auto* gbxAvailable = list("gbxAvailable", clbAvailable);
    clbAvailable->setObjectName("clbAvailable");
    auto* gbxHardware = list("gbxHardware", clbHardware);
    clbHardware->setObjectName("clbHardware");

    auto* gbxIntersema = setupui::Named<QGroupBox>(this, "gbxIntersema");
    auto* gi = new QVBoxLayout(gbxIntersema);
    rbBarometer = setupui::Named<QRadioButton>(gbxIntersema, "rbBarometer");
    rb14Bar = setupui::Named<QRadioButton>(gbxIntersema, "rb14Bar");
    chkTC = setupui::Named<QCheckBox>(gbxIntersema, "chkTC");
    chkNeg = setupui::Named<QCheckBox>(gbxIntersema, "chkNeg");
    // The casts are needed because a braced list of different pointer types has no common type to
    // deduce.
    for (QWidget* w : {static_cast<QWidget*>(rbBarometer), static_cast<QWidget*>(rb14Bar),
                       static_cast<QWidget*>(chkTC), static_cast<QWidget*>(chkNeg)})
        gi->addWidget(w);
    // Radio buttons under one parent exclude each other, so one of the two is checked from here
    // on, and ToForm needs to read rb14Bar alone.
    rbBarometer->setChecked(true);

    gbxAccu = setupui::Named<QGroupBox>(this, "gbxAccu");
    auto* ga = new QHBoxLayout(gbxAccu);
    edtAccu = setupui::Named<QLineEdit>(gbxAccu, "edtAccu");
    edtAccu->setMaxLength(5);
    edtAccu->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), edtAccu));
    ga->addWidget(edtAccu);
    // The unit is a label of its own, so the field holds digits only and its text can be passed on
    // as it is.
    ga->addWidget(new QLabel("mAh", gbxAccu));

    auto* gbxName = setupui::Named<QGroupBox>(this, "gbxName");
    auto* gn = new QVBoxLayout(gbxName);
    edtLogName = setupui::Named<QLineEdit>(gbxName, "edtLogName");
    edtLogName->setMaxLength(11);
    edtLogModel = setupui::Named<QLineEdit>(gbxName, "edtLogModel");
    edtLogModel->setMaxLength(11);
    chkUserName = setupui::Named<QCheckBox>(gbxName, "chkUserName");
    gn->addWidget(edtLogName);
    gn->addWidget(edtLogModel);
    gn->addWidget(chkUserName);

    chkDefault = setupui::Named<QCheckBox>(this, "chkDefault");
    lblHint = new QLabel(this);
    QFont bf = lblHint->font();
    bf.setBold(true);
    lblHint->setFont(bf);
    lblHint->setWordWrap(true);
    btnInternRead = setupui::Named<QPushButton>(this, "btnInternRead");
    btnInternWrite = setupui::Named<QPushButton>(this, "btnInternWrite");
    auto* h = new QHBoxLayout;
    h->addWidget(btnInternRead);
    h->addWidget(btnInternWrite);
    h->addStretch(1);

    g->addWidget(gbxGeneral, 0, 0);
    g->addWidget(gbxAccu, 0, 1);
    g->addWidget(gbxAvailable, 1, 0);
    g->addWidget(gbxHardware, 1, 1);
    g->addWidget(gbxIntersema, 2, 0);
    g->addWidget(gbxName, 2, 1);
    g->addWidget(chkDefault, 3, 0, 1, 2);
    g->addWidget(lblHint, 4, 0, 1, 2);
    g->addLayout(h, 5, 0, 1, 2);

    // A read needs nothing from the page and goes straight out as a signal, while a write takes
    // the way through RequestWrite of the base class.
    connect(btnInternRead, &QPushButton::clicked, this, [this] { emit StartJobRequested(cJobReadInternal, rsStatusRead); });
    connect(btnInternWrite, &QPushButton::clicked, this, [this] { RequestWrite(cJobWriteInternal, rsStatusWrite); });
    // Must stay last: it finds several controls by object name and sets texts on members created
    // above.
    LoadLanguageRes();
}

void TQirWeInternalPage::LoadLanguageRes()
{
    // The boxes without a member are found by the object names given in the constructor. The
    // result is used unchecked, so a name changed in one place only would end in a null pointer
    // here.
    findChild<QGroupBox*>("gbxGeneral")->setTitle(Q(rsIntGeneral));
    findChild<QLabel*>("lblSN")->setText(Q(rsIntSN));
    findChild<QGroupBox*>("gbxAvailable")->setTitle(Q(rsIntAvailable));
    findChild<QGroupBox*>("gbxHardware")->setTitle(Q(rsIntHardware));
    findChild<QGroupBox*>("gbxIntersema")->setTitle(Q(rsIntIntersema));
    rbBarometer->setText(Q(rsIntBarometer));
    rb14Bar->setText(Q(rsInt14Bar));
    chkTC->setText(Q(rsIntTC));
    chkNeg->setText(Q(rsIntNeg));
    gbxAccu->setTitle(Q(rsIntAccu));
    findChild<QGroupBox*>("gbxName")->setTitle(Q(rsIntName));
    chkUserName->setText(Q(rsIntUserName));
    chkDefault->setText(Q(rsIntDefault));
    lblHint->setText(Q(rsIntHint));
    btnInternRead->setText(Q(rsIntRead));
    btnInternWrite->setText(Q(rsIntWrite));
}

// Puts a form on the screen, the counterpart of ToForm. Of the two radio buttons the wanted one is
// checked, since an exclusive button that is checked cannot be unchecked directly. AccuEnabled is
// not applied here; ToForm takes it from the group box.
void TQirWeInternalPage::FromForm(const TInternalForm& f)
{
    chkDefault->setChecked(f.Default);
    edtSN->setText(Q(f.SN));
    for (int i = 0; i < cInternalItems; ++i) {
        clbAvailable->item(i)->setCheckState(f.Available[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        clbHardware->item(i)->setCheckState(f.Hardware[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    (f.Bar14 ? rb14Bar : rbBarometer)->setChecked(true);
    chkTC->setChecked(f.TC);
    chkNeg->setChecked(f.Neg);
    edtAccu->setText(Q(f.Accu));
    chkUserName->setChecked(f.UserName);
    edtLogName->setText(Q(f.LogName));
    edtLogModel->setText(Q(f.LogModel));
}

// Reads the controls into f without judging them; CollectInternal does that afterwards. A new
// field has to be added here and in FromForm alike, or it is lost on one of the two ways.
void TQirWeInternalPage::ToForm(TInternalForm& f) const
{
    f.SN = edtSN->text().toStdString();
    for (int i = 0; i < cInternalItems; ++i) {
        f.Available[size_t(i)] = clbAvailable->item(i)->checkState() == Qt::Checked;
        f.Hardware[size_t(i)] = clbHardware->item(i)->checkState() == Qt::Checked;
    }
    f.Bar14 = rb14Bar->isChecked();
    f.TC = chkTC->isChecked();
    f.Neg = chkNeg->isChecked();
    f.Accu = edtAccu->text().toStdString();
    // isEnabled() is also false while a parent widget is disabled, so this value depends on the
    // page being enabled when the form is read.
    f.AccuEnabled = gbxAccu->isEnabled();
    f.UserName = chkUserName->isChecked();
    f.LogName = edtLogName->text().toStdString();
    f.LogModel = edtLogModel->text().toStdString();
    f.Default = chkDefault->isChecked();
}

// Goes through a temporary form, so the controls never touch the logger object directly.
// TfrmMain::JobDone calls it after cJobReadInternal.
void TQirWeInternalPage::Show(const TQir& Qir)
{
    TInternalForm f;
    FillInternal(Qir, f, SettingQuendalEdition());
    FromForm(f);
}

// Takes the page into Qir through CollectInternal. An empty answer means accepted; any other text
// is the reason for the refusal, which is shown before false is returned. The audit parameter
// stays unused, as the window writes one fixed line after this job.
bool TQirWeInternalPage::Collect(TQir& Qir, setup::TAuditPieces&)
{
    TInternalForm f;
    ToForm(f);
    const std::string refusal = CollectInternal(Qir, f, SettingQuendalEdition());
    if (refusal.empty()) return true;
    QirDlg.ShowMsg(refusal, mtInformation);
    return false;
}

} // namespace qirwe
