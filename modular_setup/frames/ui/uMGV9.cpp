#include "modular_setup/frames/ui/uMGV9.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uInfoForm.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

namespace {
constexpr int cRates = 6;   // the fixed entries; an interval outside them is the seventh
constexpr int cOneSecond = 3;

template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

std::span<const language1v1::TLanguageRes> MGV9Texts() { return PressureTexts(); }

TMGV9::TMGV9(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      Rec(this, cGV9Rates), GrBoxChannels(new QGroupBox(Body)), Press(this, GrBoxChannels, "Press"),
      Temp(this, GrBoxChannels, "Temp")
{
    setObjectName("TMGV9");
    // The interleave, below the divider in the record group.
    auto* rg = static_cast<QGridLayout*>(Rec.GrBoxRecord->layout());
    QWidget* rb = Rec.GrBoxRecord;
    RBtnPressOnly = Named(new QRadioButton(ResText(rsPressOnly), rb), "RBtnPressOnly");
    RBtnPandT = Named(new QRadioButton(ResText(rsPressAndTemp), rb), "RBtnPandT");
    RBtnTafterNP = Named(new QRadioButton(ResText(rsTempAfter), rb), "RBtnTafterNP");
    TafterNP = Named(new TValidateEdit(rb), "TafterNP");
    TafterNP->SetMode(vmUnsigned);
    TafterNP->setMaxLength(3);
    TafterNP->setMaximumWidth(TafterNP->fontMetrics().horizontalAdvance("00000"));
    TafterNP->OnValidInput = [](TValidateEdit*, std::string& t, bool&, bool& v) {
        int n = 0;
        v = v && TryTextToInt(t, n) && ValidTafterNP(n);
    };
    connect(TafterNP, &QLineEdit::textEdited, TafterNP, [this] { TafterNP->IsValid(); });
    LTafterNP = Named(new QLabel(ResText(rsTempAfter2), rb), "LTafterNP");
    BtnInfo = Named(new QPushButton("?", rb), "BtnInfo");
    BtnInfo->setMaximumWidth(BtnInfo->fontMetrics().horizontalAdvance("  ?  ") + 12);
    connect(BtnInfo, &QPushButton::clicked, this, [this] { BtnInfoClick(); });
    auto* il = new QGridLayout;
    il->addWidget(RBtnPressOnly, 0, 0, 1, 3);
    il->addWidget(BtnInfo, 0, 3, Qt::AlignRight);
    il->addWidget(RBtnPandT, 1, 0, 1, 4);
    il->addWidget(RBtnTafterNP, 2, 0);
    il->addWidget(TafterNP, 2, 1);
    il->addWidget(LTafterNP, 2, 2, 1, 2);
    il->setColumnStretch(2, 1);
    rg->addLayout(il, 2, 0, 1, 4);
    for (QRadioButton* b : {RBtnPressOnly, RBtnPandT, RBtnTafterNP})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) RBtnTafterNPClick();
        });
    // After the record controls' own handler, which knows one column only.
    connect(Rec.CBoxRate, &QComboBox::activated, this, [this] { CBoxRateExit(); });

    GrBoxChannels->setObjectName("GrBoxChannels");
    GrBoxChannels->setTitle(QString::fromUtf8("Kan\u00e4le"));
    auto* cg = new QGridLayout(GrBoxChannels);
    Press.Place(cg, 1, true);
    Temp.Place(cg, 2, false);
    Press.LTitle->setText(ResText(rsPressTitle));
    Temp.LTitle->setText(ResText(rsTempTitle));
    ChkBoxShowSensType = Named(new QCheckBox(ResText(rsShowSensType), GrBoxChannels), "ChkBoxShowSensType");
    cg->addWidget(ChkBoxShowSensType, 6, 0, 1, 3);
    auto* sg = new QGridLayout;
    cg->addLayout(sg, 7, 0, 1, 3);
    Sensors = new TPressureSensors(GrBoxChannels, sg, 0, 0,
                                   {TPressureSensors::srNumber, TPressureSensors::sr14bar, TPressureSensors::srBaro,
                                    TPressureSensors::srActive});
    sg->setColumnStretch(9, 1);
    cg->setRowStretch(8, 1);

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 2, 0);
    grid->addWidget(GrBoxChannels, 1, 1, 3, 1);
    grid->setRowStretch(3, 1);
}

bool TMGV9::Alternating() const { return RBtnPandT->isChecked(); }

TGV9Interleave TMGV9::Interleave() const
{
    return RBtnPressOnly->isChecked() ? giPressOnly : RBtnPandT->isChecked() ? giAlternate : giAfterN;
}

void TMGV9::ShowRateItem(const TRateShown& R)
{
    QComboBox* c = Rec.CBoxRate;
    const QSignalBlocker b(c);
    while (c->count() > cRates) c->removeItem(c->count() - 1);
    if (!R.ExtraItem.empty()) c->addItem(QString::fromStdString(R.ExtraItem));
    c->setCurrentIndex(R.Item);
    Rec.MeasRate = R.Interval;
}

void TMGV9::CBoxRateExit()
{
    QComboBox* c = Rec.CBoxRate;
    const int i = c->currentIndex();
    const QString text = c->currentText();
    if (i < 0 && text.isEmpty()) return;
    const bool item = i >= 0 && i < cRates && text == QString::fromUtf8(cGV9Rates[i].Caption);
    const TGV9RateChoice r = GV9RateFromChoice(item ? i : -1, text.toStdString(), Alternating());
    TRateShown shown;
    shown.Item = r.Item;
    shown.Interval = r.Interval;
    if (r.Item == cRates) shown.ExtraItem = std::to_string(r.Interval);
    ShowRateItem(shown);
    if (c->isEditable()) c->setEditText(c->currentText());
}

void TMGV9::RBtnTafterNPClick()
{
    TafterNP->setEnabled(RBtnTafterNP->isChecked());
    CBoxRateExit();
}

void TMGV9::BtnInfoClick()
{
    TInfoForm info(this);
    info.exec();
}

void TMGV9::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    const TGV9Fields d = GV9Defaults(FCFG);
    {
        const QSignalBlocker b(RBtnPandT);
        RBtnPandT->setChecked(true);
    }
    TafterNP->setText(QString::number(d.TafterNP));
    TafterNP->setEnabled(false);
    Rec.Defaults(cOneSecond, d.Record.Interval);
    ChkBoxShowSensType->setChecked(d.ShowSensType);
    Sensors->Show(d.Sensors, uint8_t(~d.Types));
    Press.Show(d.Press);
    Temp.Show(d.Temp);
}

void TMGV9::GetAddresses()
{
    TBaseFrame::GetAddresses();
    GV9Addresses(FModuleDataList);
}

std::string TMGV9::GetModuleName() { return NameBytesText(); }

void TMGV9::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TGV9Fields f = DecodeGV9(FModuleDataList);
    FCFG = f.Record.Cfg;
    Rec.Show(f.Record, Internal(), cOneSecond);
    ChkBoxShowSensType->setChecked(f.ShowSensType);
    TafterNP->setText(QString::number(f.TafterNP));
    TafterNP->IsValid();
    QRadioButton* chosen = f.Interleave == giPressOnly ? RBtnPressOnly : f.Interleave == giAlternate ? RBtnPandT : RBtnTafterNP;
    {
        const QSignalBlocker b(chosen);
        chosen->setChecked(true);
    }
    TafterNP->setEnabled(chosen == RBtnTafterNP);
    ShowRateItem(ShowGV9Rate(f.Record.Interval, f.Interleave == giAlternate, Internal()));
    Sensors->Show(f.Sensors, uint8_t(~f.Types));
    Press.Show(f.Press);
    Temp.Show(f.Temp);
}

void TMGV9::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    if (FModulePCVersion == 276) Sensors->HideTypes();
    Rec.ApplyMode(FCustomerCode);
    Press.ApplyMode(FCustomerCode);
    Temp.ApplyMode(FCustomerCode);
    if (Internal())
        connect(Rec.CBoxRate->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBoxRateExit(); });
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Press.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Temp.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Sensors->Controls()) w->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(RBtnPressOnly), static_cast<QWidget*>(RBtnPandT),
                       static_cast<QWidget*>(RBtnTafterNP), static_cast<QWidget*>(TafterNP),
                       static_cast<QWidget*>(LTafterNP), static_cast<QWidget*>(BtnInfo),
                       static_cast<QWidget*>(ChkBoxShowSensType), static_cast<QWidget*>(GrBoxChannels)})
        w->setEnabled(false);
    DisableFrame({});
}

bool TMGV9::ValidateSaveData()
{
    if (!Rec.DividerValid()) {
        Rec.RecRate->setFocus();
        return false;
    }
    // Checked whether or not "Nach" is chosen.
    if (!TafterNP->IsValid()) {
        TafterNP->setFocus();
        return false;
    }
    if (Internal() && !(Press.LimitsValid() && Temp.LimitsValid())) return false;
    return TBaseFrame::ValidateSaveData();
}

void TMGV9::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TGV9Fields f;
    f.Record = Rec.Settings(FCFG);
    f.ShowSensType = ChkBoxShowSensType->isChecked();
    f.Interleave = Interleave();
    f.TafterNP = static_cast<uint32_t>(EditNumber(TafterNP));
    f.Sensors = Sensors->ActiveMask();
    f.Types = uint8_t(~Sensors->BaroMask());
    f.Press = Press.Limits();
    f.Temp = Temp.Limits();
    EncodeGV9(f, Internal(), FModuleDataList);
    Press.ShowWritten(f.Press);
    Temp.ShowWritten(f.Temp);
}

} // namespace modsetup
