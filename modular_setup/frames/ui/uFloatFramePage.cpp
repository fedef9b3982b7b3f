#include "modular_setup/frames/ui/uFloatFramePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uMQel2Data.h"

namespace modsetup {

TResString rsFfMeas("Messung");
TResString rsFfMeasRate("Messrate");
TResString rsFfRecord("Record");
TResString rsFfRecActive("Modul speichert");
TResString rsFfSaveAfter("Nach ");
TResString rsFfMeasurements("Messungen");
TResString rsFfMem("Speichergrösse");
TResString rsFfMemSize("1Mio. Messwerte");
TResString rsFfFull("Verhalten bei vollem Speicher");
TResString rsFfRecordFull("Record");
TResString rsFfOverwrite("fährt weiter (älteste Messdaten werden überschrieben)");
TResString rsFfStop("stoppt und hält alle anderen Module auch an");
TResString rsFfName("Name");
TResString rsFfUnit("Einheit");
TResString rsFfMin("Minimum");
TResString rsFfMax("Maximum");
TResString rsFfDP("Dezimalpunkt");

namespace {
const language1v1::TLanguageRes cTexts[] = {
    {&rsFfMeas, "Messung", "Measurement"},
    {&rsFfMeasRate, "Messrate", "Measurement rate"},
    {&rsFfRecord, "Record", "Record"},
    {&rsFfRecActive, "Modul speichert", "Module saves"},
    {&rsFfSaveAfter, "Nach ", "after"},
    {&rsFfMeasurements, "Messungen", "measurement(s)"},
    {&rsFfMem, "Speichergrösse", "Memory capacity"},
    {&rsFfMemSize, "1Mio. Messwerte", "1 m measurements"},
    {&rsFfFull, "Verhalten bei vollem Speicher", "Action when memory full"},
    {&rsFfRecordFull, "Record", "Record"},
    {&rsFfOverwrite, "fährt weiter (älteste Messdaten werden überschrieben)", "continues (oldest data is overwritten)"},
    {&rsFfStop, "stoppt und hält alle anderen Module auch an", "stops and also halts all other modules"},
    {&rsFfName, "Name", "Name"},
    {&rsFfUnit, "Einheit", "Unit"},
    {&rsFfMin, "Minimum", "Minimum"},
    {&rsFfMax, "Maximum", "Maximum"},
    {&rsFfDP, "Dezimalpunkt", "Decimal point"},
};

QString T(const TResString& r) { return ResText(r); }
} // namespace

QString Q32(const std::u32string& Text) { return QString::fromUcs4(Text.data(), qsizetype(Text.size())); }

TValidateEdit* PageEdit(QWidget* P, const QString& Name, int Mode, int MaxLen)
{
    auto* e = Named(new TValidateEdit(P), Name);
    e->SetMode(static_cast<TValidateMode>(Mode));
    e->setMaxLength(MaxLen);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::max(MaxLen, 5) + 2, '0')));
    return e;
}

void LoadRecordCaptions(TRecordControls& R)
{
    R.LGrBoxMeas->setText(T(rsFfMeas));
    R.LMeasrate->setText(T(rsFfMeasRate));
    R.GrBoxRecord->setTitle(T(rsFfRecord));
    R.ChkBoxRecActive->setText(T(rsFfRecActive));
    R.LSaveAfter->setText(T(rsFfSaveAfter));
    R.LMeasurements->setText(T(rsFfMeasurements));
    R.LMem->setText(T(rsFfMem));
    R.LMemSize->setText(T(rsFfMemSize));
    R.GrBoxFull->setTitle(T(rsFfFull));
    R.LRecord->setText(T(rsFfRecordFull));
    R.RBtnOverwrite->setText(T(rsFfOverwrite));
    R.RBtnStop->setText(T(rsFfStop));
}

std::span<const language1v1::TLanguageRes> RecordCaptionTexts() { return cTexts; }

void ShowVerdict(QWidget* Control, bool Valid)
{
    QPalette p = Control->palette();
    const QColor c = Valid ? QColor(Qt::white) : QColor(Qt::red);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    Control->setPalette(p);
}

bool CheckWithHint(TValidateEdit* Edit, const std::string& Hint)
{
    const bool valid = Edit->IsValid();
    Edit->setToolTip(valid ? QString() : QString::fromStdString(Hint));
    return valid;
}

TFloatFramePage::TFloatFramePage(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                                 const std::string& ModulePassWord, const std::string& ModuleName,
                                 TAccessMode CustomerCode, std::span<const TRateItem> Rates)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      Rec(this, Rates)
{
    CBoxMemSize = new QComboBox(Rec.GrBoxRecord);
    CBoxMemSize->setObjectName("CBoxMemSize");
    for (const char* s : cQel2MemSizes) CBoxMemSize->addItem(QString::fromUtf8(s));
    static_cast<QGridLayout*>(Rec.GrBoxRecord->layout())->addWidget(CBoxMemSize, 1, 1, 1, 3);
}

std::string TFloatFramePage::GetModuleName() { return NameBytesText(); }

void TFloatFramePage::LoadLanguageRes()
{
    TBaseFrame::LoadLanguageRes();
    LoadRecordCaptions(Rec);
}

void TFloatFramePage::ShowHeadAndRecord(const TRecordSettings& R, int MemSize, int RateFallback)
{
    TBaseFrame::ShowData();
    LModName->setText(T(rsLModName));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    FCFG = R.Cfg;
    {
        const QSignalBlocker b(Rec.RecRate); // a page's own reaction to a typed divider waits for the user
        Rec.Show(R, Internal(), RateFallback);
    }
    CBoxMemSize->setCurrentIndex(MemSize);
    Rec.LMemSize->setText(CBoxMemSize->currentText());
}

void TFloatFramePage::ApplyModes(std::initializer_list<QWidget*> Groups)
{
    ShowModuleHead();
    Rec.ApplyMode(FCustomerCode);
    CBoxMemSize->setVisible(Internal());
    Rec.LMemSize->setVisible(!Internal());
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Groups) w->setEnabled(false);
    DisableFrame({});
}

bool TFloatFramePage::FocusFirstInvalid(std::initializer_list<TValidateEdit*> Edits)
{
    for (TValidateEdit* e : Edits)
        if (!e->IsValid()) {
            e->setFocus();
            return false;
        }
    return true;
}

} // namespace modsetup
