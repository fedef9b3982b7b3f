/*
 * Gives the pages their shared context, busy flag and audit output, which uses serial number 0
 * when the context has no SerialNumber.
 */
#include "setup/qirta/ui/uQirTaPages.h"

#include "setup/common/uSetupAudit.h"

namespace qirtaui {

TQirTaPage::TQirTaPage(const TQirTaPagesContext& Ctx, QWidget* parent) : QWidget(parent), FCtx(Ctx) {}

void TQirTaPage::SetBusy(bool Busy) { FBusy = Busy; }

void TQirTaPage::Audit(const std::string& Text) const
{
    setup::SendSetupAudit(FCtx.SerialNumber ? FCtx.SerialNumber() : 0, Text);
}

} // namespace qirtaui
