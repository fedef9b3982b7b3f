/*
 * Holds two dialogs: one edits a channel's user name, unit, format and scaling, the other works
 * out gain and offset from two points. TfrmChannelFormat fills its fields in Prepare and reads
 * them back in Result, which Execute calls only after OK, so a cancel leaves the caller's data
 * alone. Its "..." button runs the child TfrmChannelCalc, whose result goes into the gain and
 * offset fields as text and reaches the data only with the outer OK. Changing a user field ticks
 * chkUserName, except while FFilling is set.
 */
#include "setup/qirwe/ui/uChannelFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "device/uDeviceSettings.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/qirwe/uQirWePagesTexts.h"

namespace qirwe {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Number(double v) { return FloatToStr(v); }

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A caption over its field in one column of a group's grid.
void AddColumn(QGridLayout* Grid, int Row, int Col, QLabel* Caption, QWidget* Field)
{
    Grid->addWidget(Caption, Row, Col);
    Grid->addWidget(Field, Row + 1, Col);
}

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---------------------------------------------------------------- calculation assistant

TfrmChannelCalc::TfrmChannelCalc(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmChannelCalc");
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto point = [&](QGroupBox*& box, QLabel*& ls, QLineEdit*& es, QLabel*& li, QLineEdit*& ei, int n) {
        box = new QGroupBox(this);
        auto* g = new QGridLayout(box);
        ls = new QLabel(box);
        li = new QLabel(box);
        es = Edit(box, n == 1 ? "edtS1" : "edtS2");
        ei = Edit(box, n == 1 ? "edtI1" : "edtI2");
        g->addWidget(ls, 0, 0);
        g->addWidget(es, 0, 1);
        g->addWidget(li, 1, 0);
        g->addWidget(ei, 1, 1);
        v->addWidget(box);
    };
    point(gbxP1, lblS1, edtS1, lblI1, edtI1, 1);
    point(gbxP2, lblS2, edtS2, lblI2, edtI2, 2);
    auto* h = setupui::OkCancelRow(this, btnOK, btnCancel);
    v->addLayout(h);
    // OK does not go straight to accept: btnOKClick must first find a line through the two points.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
}

void TfrmChannelCalc::LoadLanguageRes()
{
    setWindowTitle(Q(rsCalcCaption));
    KeepTitleSeen(this);
    gbxP1->setTitle(Q(rsPointP1));
    gbxP2->setTitle(Q(rsPointP2));
    btnOK->setText(Q(rsOK));
    btnCancel->setText(Q(rsCancel));
}

// Replaces the names in Data by the set and actual value texts; of the caller's data only the
// units are used, in brackets behind them. Both points share the same captions.
void TfrmChannelCalc::Prepare(TChannelCalcData& Data)
{
    Data.sOutName = rsSetValue;
    Data.sInName = rsActualValue;
    const QString s = Q(Data.sOutName + " [" + Data.sOutUnit + "]");
    const QString i = Q(Data.sInName + " [" + Data.sInUnit + "]");
    lblS1->setText(s);
    lblS2->setText(s);
    lblI1->setText(i);
    lblI2->setText(i);
    // Each run starts empty, without the points of the previous one, since the dialog object is
    // kept and reused.
    for (QLineEdit* e : {edtS1, edtI1, edtS2, edtI2}) e->clear();
    FGain = FOfs = 0;
    edtS1->setFocus();
}

// Gain and offset are written to Data only after OK; on a cancel they keep the caller's values.
bool TfrmChannelCalc::Execute(TChannelCalcData& Data)
{
    Prepare(Data);
    if (exec() != QDialog::Accepted) return false;
    Data.dGain = FGain;
    Data.dOfs = FOfs;
    return true;
}

void TfrmChannelCalc::btnOKClick()
{
    const double S1 = NumberOrZero(edtS1->text().toStdString());
    const double I1 = NumberOrZero(edtI1->text().toStdString());
    const double S2 = NumberOrZero(edtS2->text().toStdString());
    const double I2 = NumberOrZero(edtI2->text().toStdString());
    double g = 0, o = 0;
    // When no line can be computed, the message appears and the dialog stays open with the typed
    // numbers, so they can be corrected. FGain and FOfs are set only on success, just before
    // accept.
    if (!CalcChannelLine(S1, I1, S2, I2, g, o)) {
        QirDlg.ShowMsg(rsCalcFailed, mtError);
        return;
    }
    FGain = g;
    FOfs = o;
    accept();
}

// ---------------------------------------------------------------- channel format

TfrmChannelFormat::TfrmChannelFormat(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmChannelFormat");
    setModal(true);
    auto* v = new QVBoxLayout(this);

    gbxBase = new QGroupBox(this);
    auto* gb = new QGridLayout(gbxBase);
    lblBaseName = new QLabel(gbxBase);
    lblBaseUnit = new QLabel(gbxBase);
    lblBaseFmt = new QLabel(gbxBase);
    edtBaseName = Edit(gbxBase, "edtBaseName");
    edtBaseUnit = Edit(gbxBase, "edtBaseUnit");
    edtBaseFmt = Edit(gbxBase, "edtBaseFmt");
    for (QLineEdit* e : {edtBaseName, edtBaseUnit, edtBaseFmt}) e->setReadOnly(true);
    AddColumn(gb, 0, 0, lblBaseName, edtBaseName);
    AddColumn(gb, 0, 1, lblBaseUnit, edtBaseUnit);
    AddColumn(gb, 0, 2, lblBaseFmt, edtBaseFmt);

    gbxUser = new QGroupBox(this);
    auto* gu = new QGridLayout(gbxUser);
    lblUserName = new QLabel(gbxUser);
    lblUserUnit = new QLabel(gbxUser);
    lblUserFmt = new QLabel(gbxUser);
    // Six positions each, as the logger keeps them.
    medUserName = Edit(gbxUser, "medUserName");
    medUserUnit = Edit(gbxUser, "medUserUnit");
    medUserName->setMaxLength(6);
    medUserUnit->setMaxLength(6);
    cbxUserFmt = setupui::Named<QComboBox>(gbxUser, "cbxUserFmt");
    // The position in this list is the format number stored in nUserFmt, so the order of
    // FormatList must match the numbers.
    for (const std::string& f : FormatList()) cbxUserFmt->addItem(Q(f));
    spbFahrenheit = Button(gbxUser, "spbFahrenheit");
    spbFahrenheit->setText("°F");
    AddColumn(gu, 0, 0, lblUserName, medUserName);
    AddColumn(gu, 0, 1, lblUserUnit, medUserUnit);
    AddColumn(gu, 0, 2, lblUserFmt, cbxUserFmt);
    gu->addWidget(spbFahrenheit, 1, 3);

    // The scaling of the lower quantity belongs to the user's quantity.
    gbxScale = gbxUser;
    lblGain = new QLabel(gbxUser);
    lblOfs = new QLabel(gbxUser);
    edtGain = Edit(gbxUser, "edtGain");
    edtOfs = Edit(gbxUser, "edtOfs");
    spbCalc = Button(gbxUser, "spbCalc");
    spbCalc->setText("...");
    AddColumn(gu, 2, 0, lblGain, edtGain);
    AddColumn(gu, 2, 1, lblOfs, edtOfs);
    gu->addWidget(spbCalc, 3, 3);

    chkUserName = setupui::Named<QCheckBox>(this, "chkUserName");
    auto* h = setupui::OkCancelRow(this, btnOK, btnCancel);
    v->addWidget(gbxBase);
    v->addWidget(gbxUser);
    v->addWidget(chkUserName);
    v->addLayout(h);

    // Made once and owned by this dialog as its Qt parent, which also deletes it.
    FCalc = new TfrmChannelCalc(this);
    // Hidden until Prepare knows the mode and the channel.
    spbFahrenheit->setVisible(false);
    // Connected after the combo has been filled, because adding the first item already changes its
    // index and would tick the check box.
    for (QLineEdit* e : {medUserName, medUserUnit, edtGain, edtOfs})
        connect(e, &QLineEdit::textChanged, this, [this] { medUserNameChange(); });
    connect(cbxUserFmt, &QComboBox::currentIndexChanged, this, [this] { medUserNameChange(); });
    connect(spbCalc, &QPushButton::clicked, this, [this] { spbCalcClick(); });
    connect(spbFahrenheit, &QPushButton::clicked, this, [this] { spbFahrenheitClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
}

void TfrmChannelFormat::LoadLanguageRes()
{
    for (QLabel* l : {lblBaseName, lblUserName}) l->setText(Q(rsFmtName));
    for (QLabel* l : {lblBaseUnit, lblUserUnit}) l->setText(Q(rsFmtUnit));
    for (QLabel* l : {lblBaseFmt, lblUserFmt}) l->setText(Q(rsFmtFormat));
    gbxUser->setTitle(Q(rsFmtUser));
    lblGain->setText(Q(rsFmtGain));
    lblOfs->setText(Q(rsFmtOfs));
    chkUserName->setText(Q(rsFmtUseUser));
    btnOK->setText(Q(rsOK));
    btnCancel->setText(Q(rsCancel));
}

// Shared by the four user edits and the format combo. It only ever ticks the box; taking the tick
// away is left to the user or to Prepare.
void TfrmChannelFormat::medUserNameChange()
{
    if (!FFilling) chkUserName->setChecked(true);
}

void TfrmChannelFormat::Prepare(const TChannelFormatData& Data)
{
    FData = Data;
    // Setting the fields below fires the same change signals as typing. Without this flag they
    // would tick chkUserName and hide what Data.bUserName says.
    FFilling = true;
    cbxUserFmt->setCurrentIndex(0);
    edtBaseName->setText(Q(Data.sBaseName));
    edtBaseUnit->setText(Q(Data.sBaseUnit));
    edtBaseFmt->setText(Q(GetFormatPattern(Data.nBaseFmt)));
    medUserName->setText(Q(Data.sUserName));
    medUserUnit->setText(Q(Data.sUserUnit));
    edtGain->setText(Q(Number(Data.dGain)));
    edtOfs->setText(Q(Number(Data.dOfs)));
    // A format number beyond the list falls back to the first entry: with 5 entries, 4 is kept and
    // 5 shows entry 0.
    cbxUserFmt->setCurrentIndex(Data.nUserFmt < cbxUserFmt->count() ? Data.nUserFmt : 0);
    chkUserName->setChecked(Data.bUserName);
    const std::string nr = std::to_string(Data.channel + 1);
    // Puts the channel number, counted from 1, in place of the first "%d"; channel 4 appears as 5.
    // A text without "%d" stays as it is.
    auto caption = [&](const std::string& pattern) {
        std::string s = pattern;
        if (auto p = s.find("%d"); p != std::string::npos) s.replace(p, 2, nr);
        return s;
    };
    if (Data.mode == 0) {
        setWindowTitle(Q(caption(rsFmtBaseCaption)));
        gbxBase->setTitle(Q(rsFmtBaseBox));
    } else if (Data.mode == 1) {
        setWindowTitle(Q(caption(rsFmtDispCaption)));
        gbxBase->setTitle(Q(rsFmtDispBox));
    } else {
        setWindowTitle("??");
    }
    spbFahrenheit->setVisible(FahrenheitAvailable(SettingQuendalEdition(), Data.mode, Data.channel));
    // Must be cleared last, or the user's later edits would no longer tick the box.
    FFilling = false;
}

// Writes only the user's fields, the scaling and the tick; the base quantity, mode and channel in
// Data stay untouched.
void TfrmChannelFormat::Result(TChannelFormatData& Data) const
{
    Data.sUserName = SixPositions(medUserName->text().toStdString());
    Data.sUserUnit = SixPositions(medUserUnit->text().toStdString());
    // A combo without a selection reports -1, which would turn into 255 in the uint8_t; the max
    // makes it 0.
    Data.nUserFmt = uint8_t(std::max(0, cbxUserFmt->currentIndex()));
    Data.dGain = NumberOrZero(edtGain->text().toStdString());
    Data.dOfs = NumberOrZero(edtOfs->text().toStdString());
    Data.bUserName = chkUserName->isChecked();
}

bool TfrmChannelFormat::Execute(TChannelFormatData& Data)
{
    Prepare(Data);
    if (exec() != QDialog::Accepted) return false;
    Result(Data);
    return true;
}

// The user's quantity is the output and the base quantity the input of the line. The current field
// texts are passed, so a unit just typed already shows in the assistant.
void TfrmChannelFormat::spbCalcClick()
{
    TChannelCalcData d;
    d.sOutName = medUserName->text().toStdString();
    d.sOutUnit = medUserUnit->text().toStdString();
    d.sInName = edtBaseName->text().toStdString();
    d.sInUnit = edtBaseUnit->text().toStdString();
    if (!FCalc->Execute(d)) return;
    // setText fires textChanged when the text differs, so a new gain or offset also ticks
    // chkUserName.
    edtGain->setText(Q(Number(d.dGain)));
    edtOfs->setText(Q(Number(d.dOfs)));
}

// Presets the Celsius to Fahrenheit line, gain 1.8 and offset 32: 20 °C becomes 20 * 1.8 + 32 = 68
// °F. The name is taken from the base quantity.
void TfrmChannelFormat::spbFahrenheitClick()
{
    medUserName->setText(edtBaseName->text());
    medUserUnit->setText("°F");
    edtGain->setText(Q(Number(1.8)));
    edtOfs->setText(Q(Number(32)));
    // Picks the second entry of the format list, so this too depends on that list's order.
    cbxUserFmt->setCurrentIndex(1);
}

} // namespace qirwe
