/*
 * Builds the common part of a float module page: a base frame with the record groups and a memory
 * size list. ShowHeadAndRecord fills the head and record controls from the settings read, and
 * ApplyModes then decides what is visible and enabled for the access mode. PageEdit, the verdict
 * helpers and FocusFirstInvalid serve the fields of such pages.
 */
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

QString Q32(const std::u32string& Text) { return QString::fromUcs4(Text.data(), qsizetype(Text.size())); }

TValidateEdit* PageEdit(QWidget* P, const QString& Name, int Mode, int MaxLen)
{
    auto* e = Named(new TValidateEdit(P), Name);
    e->SetMode(static_cast<TValidateMode>(Mode));
    e->setMaxLength(MaxLen);
    // The width is measured in zeros: the length, but at least 5, plus 2 spare. A limit of 3 gives
    // 7 zeros, a limit of 9 gives 11.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::max(MaxLen, 5) + 2, '0')));
    return e;
}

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
    // The order of cQel2MemSizes is the meaning of MemSize, which ShowHeadAndRecord uses as the
    // list index.
    for (const char* s : cQel2MemSizes) CBoxMemSize->addItem(QString::fromUtf8(s));
    // The cast relies on Rec having laid out GrBoxRecord as a grid. The list takes the same cells
    // as LMemSize, so ApplyModes shows just one of the two.
    static_cast<QGridLayout*>(Rec.GrBoxRecord->layout())->addWidget(CBoxMemSize, 1, 1, 1, 3);
}

std::string TFloatFramePage::GetModuleName() { return NameBytesText(); }

void TFloatFramePage::LoadLanguageRes()
{
    TBaseFrame::LoadLanguageRes();
    Rec.LoadLanguageRes();
}

void TFloatFramePage::ShowHeadAndRecord(const TRecordSettings& R, int MemSize, int RateFallback)
{
    TBaseFrame::ShowData();
    LModName->setText(ResText(rsLModName));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    FCFG = R.Cfg;
    {
        const QSignalBlocker b(Rec.RecRate); // a page's own reaction to a typed divider waits for the user
        Rec.Show(R, Internal(), RateFallback);
    }
    CBoxMemSize->setCurrentIndex(MemSize);
    // Has to follow the index change, since the label copies the text of the selected item.
    Rec.LMemSize->setText(CBoxMemSize->currentText());
}

void TFloatFramePage::ApplyModes(std::initializer_list<QWidget*> Groups)
{
    ShowModuleHead();
    Rec.ApplyMode(FCustomerCode);
    CBoxMemSize->setVisible(Internal());
    Rec.LMemSize->setVisible(!Internal());
    // Normal and internal access leave the groups enabled; the remaining modes fall through and
    // are made read only.
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Groups) w->setEnabled(false);
    DisableFrame({});
}

// Stops at the first failure, so the order of Edits decides which field gets the focus, and later
// ones are not checked in that call.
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
