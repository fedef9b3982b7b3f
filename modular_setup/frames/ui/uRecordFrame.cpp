/*
 * Wraps the shared record controls Rec in a module page, so that a derived frame only handles its
 * own channels. ShowRecord fills the head and the record groups from settings read and keeps their
 * configuration byte in FCFG; ApplyRecordMode then enables or locks them, and DividerValid guards
 * a write.
 */
#include "modular_setup/frames/ui/uRecordFrame.h"

#include <QLabel>
#include <QPushButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

TRecordFrame::TRecordFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                           std::span<const TRateItem> Rates)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      Rec(this, Rates)
{
}

std::string TRecordFrame::GetModuleName() { return NameBytesText(); }

void TRecordFrame::LoadLanguageRes()
{
    TBaseFrame::LoadLanguageRes();
    Rec.LoadLanguageRes();
}

void TRecordFrame::ShowRecord(const TRecordSettings& S)
{
    TBaseFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    FCFG = S.Cfg;
    Rec.Show(S, Internal(), 0);
}

bool TRecordFrame::ApplyRecordMode()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    Rec.ApplyMode(FCustomerCode);
    // Each mode other than Normal and Intern, so Debug too, goes on to the disabling below and
    // returns true, which tells the derived frame to lock its own controls as well.
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return false;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    DisableFrame({});
    return true;
}

bool TRecordFrame::DividerValid()
{
    if (Rec.DividerValid()) return true;
    BringIntoView(Rec.RecRate);
    return false;
}

} // namespace modsetup
