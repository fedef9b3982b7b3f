#include "modular_setup/frames/ui/uMK3_8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uMQel2Data.h"
#include "modular_setup/frames/uSensorFrameData.h"
#include "modular_setup/frames/ui/uFloatFrameCaptions.h"

namespace modsetup {

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
QString Q32(const std::u32string& s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }
QString T(const TResString& r) { return QString::fromStdString(LoadResText(r)); }

template <class W>
W* Named(W* w, const QString& Name)
{
    w->setObjectName(Name);
    return w;
}

TValidateEdit* Edit(QWidget* P, const QString& Name, TValidateMode Mode, int MaxLen)
{
    auto* e = Named(new TValidateEdit(P), Name);
    e->SetMode(Mode);
    e->setMaxLength(MaxLen);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::max(MaxLen, 5) + 2, '0')));
    return e;
}
} // namespace

TMK3_8::TMK3_8(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      Rec(this, cK3_8Rates)
{
    setObjectName("TMK3_8");
    Rec.CBoxRate->setMaxVisibleItems(14);
    CBoxMemSize = Named(new QComboBox(Rec.GrBoxRecord), "CBoxMemSize");
    for (const char* s : cQel2MemSizes) CBoxMemSize->addItem(U(s));
    static_cast<QGridLayout*>(Rec.GrBoxRecord->layout())->addWidget(CBoxMemSize, 1, 1, 1, 3);

    GrBoxADC = Named(new QGroupBox(Body), "GrBoxADC");
    auto* g = new QGridLayout(GrBoxADC);
    LGrBoxADC = Named(new QLabel(U("ADC"), GrBoxADC), "LGrBoxADC");
    LAktiv = Named(new QLabel(U("Aktiv"), GrBoxADC), "LAktiv");
    LEingang = Named(new QLabel(U("Eingang"), GrBoxADC), "LEingang");
    LVerst = Named(new QLabel(U("Verstärkung"), GrBoxADC), "LVerst");
    LChannelName = Named(new QLabel(U("Name"), GrBoxADC), "LChannelName");
    LChannelUnit = Named(new QLabel(U("Einheit"), GrBoxADC), "LChannelUnit");
    LChannelMin = Named(new QLabel(U("Minimum"), GrBoxADC), "LChannelMin");
    LChannelMax = Named(new QLabel(U("Maximum"), GrBoxADC), "LChannelMax");
    LChannelDP = Named(new QLabel(U("Dezimalpunkt"), GrBoxADC), "LChannelDP");
    Label1 = Named(new QLabel(U("Nullpunkt"), GrBoxADC), "Label1");
    Label2 = Named(new QLabel(U("Verstärkung"), GrBoxADC), "Label2");
    g->addWidget(LGrBoxADC, 0, 0);
    int r = 1;
    for (QLabel* l : {LAktiv, LEingang, LVerst, LChannelName, LChannelUnit, LChannelMin, LChannelMax, LChannelDP, Label1,
                      Label2})
        g->addWidget(l, r++, 0);
    for (int c = 0; c < cK3_8Channels; ++c) {
        const QString n = QString::number(c + 1);
        TColumn& col = Columns[size_t(c)];
        col.CBoxCh = Named(new QCheckBox(n + U(". Kanal"), GrBoxADC), "CBoxCh" + n);
        col.CBoxIN = Named(new QComboBox(GrBoxADC), "CBoxIN" + n);
        for (const char* s : {"1", "2", "3", "4"}) col.CBoxIN->addItem(U(s));
        col.CBoxG = Named(new QComboBox(GrBoxADC), "CBoxG" + n);
        for (const char* s : cK3_8Gains) col.CBoxG->addItem(U(s));
        col.EdName = Edit(GrBoxADC, "EdName" + n, vmString, 4);
        col.EdUnit = Edit(GrBoxADC, "EdUnit" + n, vmString, 4);
        UseNameKeyFilter(col.EdName);
        UseNameKeyFilter(col.EdUnit);
        col.EdMin = Edit(GrBoxADC, "EdMin" + n, vmFloat, cShownLimitLen);
        col.EdMax = Edit(GrBoxADC, "EdMax" + n, vmFloat, cShownLimitLen);
        col.CBoxDP = Named(new QComboBox(GrBoxADC), "CBoxDP" + n);
        for (const char* s : cDPItems) col.CBoxDP->addItem(U(s));
        col.EdZero = Edit(GrBoxADC, "EdZero" + n, vmFloat, cShownCalibLen);
        col.EdSens = Edit(GrBoxADC, "EdSens" + n, vmFloat, cShownCalibLen);
        QWidget* cells[] = {col.CBoxCh, col.CBoxIN, col.CBoxG, col.EdName, col.EdUnit,
                            col.EdMin,  col.EdMax,  col.CBoxDP, col.EdZero, col.EdSens};
        r = 1;
        for (QWidget* w : cells) g->addWidget(w, r++, c + 1);
        for (TValidateEdit* e : {col.EdMin, col.EdMax, col.EdZero, col.EdSens})
            e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& x, bool& v) { ValidInput(s, t, x, v); };
        for (TValidateEdit* e : {col.EdMin, col.EdMax})
            connect(e, &QLineEdit::textChanged, this, [this, e] { CheckEditChange(e); });
        connect(col.CBoxDP, &QComboBox::currentIndexChanged, this, [this, c] { CBoxDP4Change(c); });
    }
    g->setColumnStretch(cK3_8Channels + 1, 1);

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 1, 1);
    grid->addWidget(GrBoxADC, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    TK3_8Fields d;
    K3_8Defaults(d);
    ShowFields(d);
}

int TMK3_8::ChannelOf(const TValidateEdit* E) const
{
    for (int c = 0; c < cK3_8Channels; ++c) {
        const TColumn& col = Columns[size_t(c)];
        if (E == col.EdMin || E == col.EdMax || E == col.EdZero || E == col.EdSens) return c;
    }
    return -1;
}

void TMK3_8::ValidInput(TValidateEdit* Sender, std::string& Text, bool&, bool& Valid)
{
    const int c = ChannelOf(Sender);
    if (c < 0 || !Valid) return;
    const TColumn& col = Columns[size_t(c)];
    if (Sender == col.EdZero || Sender == col.EdSens) {
        float f = 0;
        Valid = CalibFromText(Text, f);
        return;
    }
    double v = 0;
    Valid = TryTextToFloat(Text, v) && ValidLimit(v, col.CBoxDP->currentIndex());
}

void TMK3_8::CheckEditChange(TValidateEdit* E)
{
    const int c = ChannelOf(E);
    if (c >= 0) CheckWithHint(E, LimitHint(Columns[size_t(c)].CBoxDP->currentIndex()));
}

void TMK3_8::CBoxDP4Change(int c)
{
    TColumn& col = Columns[size_t(c)];
    CheckEditChange(col.EdMin);
    CheckEditChange(col.EdMax);
    ShowVerdict(col.CBoxDP, col.EdMin->toolTip().isEmpty() && col.EdMax->toolTip().isEmpty());
}

void TMK3_8::ShowFields(const TK3_8Fields& F)
{
    for (int c = 0; c < cK3_8Channels; ++c) {
        const auto& ch = F.Channels[size_t(c)];
        TColumn& col = Columns[size_t(c)];
        col.CBoxCh->setChecked(ch.Active);
        col.CBoxIN->setCurrentIndex(ch.Input);
        col.CBoxG->setCurrentIndex(ch.Gain);
        col.EdName->setText(Q32(ch.Limits.Name));
        col.EdUnit->setText(Q32(ch.Limits.Unit));
        {
            const QSignalBlocker b(col.CBoxDP);
            col.CBoxDP->setCurrentIndex(ch.Limits.DP);
        }
        col.EdMin->setText(ValueText(ch.Limits.Min));
        col.EdMax->setText(ValueText(ch.Limits.Max));
        col.EdZero->setText(QString::fromStdString(CalibText(ch.Zero.Value)));
        col.EdSens->setText(QString::fromStdString(CalibText(ch.Sens.Value)));
        CBoxDP4Change(c);
        col.EdZero->IsValid();
        col.EdSens->IsValid();
    }
}

TK3_8Fields TMK3_8::Fields() const
{
    TK3_8Fields f = FRead;
    f.Record = Rec.Settings(FCFG);
    f.MemSize = std::max(0, CBoxMemSize->currentIndex());
    for (int c = 0; c < cK3_8Channels; ++c) {
        auto& ch = f.Channels[size_t(c)];
        const TColumn& col = Columns[size_t(c)];
        ch.Active = col.CBoxCh->isChecked();
        ch.Input = col.CBoxIN->currentIndex();
        ch.Gain = col.CBoxG->currentIndex();
        ch.Limits.Name = EditCodePoints(col.EdName);
        ch.Limits.Unit = EditCodePoints(col.EdUnit);
        ch.Limits.DP = std::max(0, col.CBoxDP->currentIndex());
        EditValue(col.EdMin, ch.Limits.Min);
        EditValue(col.EdMax, ch.Limits.Max);
        CalibFromText(col.EdZero->text().trimmed().toStdString(), ch.Zero.Value);
        CalibFromText(col.EdSens->text().trimmed().toStdString(), ch.Sens.Value);
    }
    return f;
}

void TMK3_8::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    TK3_8Fields d = FRead;
    K3_8Defaults(d);
    Rec.Defaults(cK3_8RateFallback, d.Record.Interval);
    ShowFields(d);
}

void TMK3_8::GetAddresses()
{
    TBaseFrame::GetAddresses();
    K3_8Addresses(FModuleDataList);
}

std::string TMK3_8::GetModuleName() { return NameBytesText(); }

void TMK3_8::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(T(rsLModName));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    FRead = DecodeK3_8(FModuleDataList);
    FCFG = FRead.Record.Cfg;
    Rec.Show(FRead.Record, Internal(), cK3_8RateFallback);
    CBoxMemSize->setCurrentIndex(FRead.MemSize);
    Rec.LMemSize->setText(CBoxMemSize->currentText());
    ShowFields(FRead);
}

void TMK3_8::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    Rec.ApplyMode(FCustomerCode);
    Rec.GrBoxTest->hide(); // carries the ramp bit as read in every mode
    CBoxMemSize->setVisible(Internal());
    Rec.LMemSize->setVisible(!Internal());
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    GrBoxADC->setEnabled(false);
    DisableFrame({});
}

bool TMK3_8::ValidateSaveData()
{
    const TK3_8Fields f = Fields();
    if (!Rec.DividerValid()) {
        Rec.RecRate->setFocus();
        return false;
    }
    for (const TColumn& col : Columns)
        for (TValidateEdit* e : {col.EdMin, col.EdMax})
            if (!e->IsValid()) {
                e->setFocus();
                return false;
            }
    // Zero points and gain factors must hold numbers a single can carry.
    for (const TColumn& col : Columns)
        for (TValidateEdit* e : {col.EdZero, col.EdSens})
            if (!e->IsValid()) {
                e->setFocus();
                return false;
            }
    return !CheckK3_8(f) && TBaseFrame::ValidateSaveData();
}

void TMK3_8::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TK3_8Fields f = Fields();
    EncodeK3_8(f, Internal(), FModuleDataList);
    for (int c = 0; c < cK3_8Channels; ++c) {
        Columns[size_t(c)].EdName->setText(Q32(f.Channels[size_t(c)].Limits.Name).trimmed());
        Columns[size_t(c)].EdUnit->setText(Q32(f.Channels[size_t(c)].Limits.Unit).trimmed());
    }
}

void TMK3_8::LoadLanguageRes()
{
    TBaseFrame::LoadLanguageRes();
    LoadRecordCaptions(Rec);
    LChannelName->setText(T(rsFfName));
    LChannelUnit->setText(T(rsFfUnit));
    LChannelMin->setText(T(rsFfMin));
    LChannelMax->setText(T(rsFfMax));
    LChannelDP->setText(T(rsFfDP));
}

std::span<const language1v1::TLanguageRes> MK3_8Texts() { return RecordCaptionTexts(); }

} // namespace modsetup
