// Temporary bodies so that the window can build against the page interface.
#include "setup/qirta_pages/ui/uQirTaPages.h"

namespace qirtaui {

// Each page class here hands context and parent to TQirTaPage and sets up nothing itself; the
// controls of page 0 arrive only with BindPage0.
TfrmQirTaLimitsPage::TfrmQirTaLimitsPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent) {}
// Copies the struct, because BuildOtherPages passes a local one that is gone when it returns.
void TfrmQirTaLimitsPage::BindPage0(const TQirTaPage0Controls& c) { FPage0 = c; }
void TfrmQirTaLimitsPage::LoadLimitDefaults(int, const TRegSetupQirTa&) {}
void TfrmQirTaLimitsPage::InitLimitTable() {}
void TfrmQirTaLimitsPage::LayoutLimitTable() {}
void TfrmQirTaLimitsPage::LimitsFromLogger() {}
void TfrmQirTaLimitsPage::Show() {}
// True whatever the page holds; the window's CollectLimits does not look at the result.
bool TfrmQirTaLimitsPage::CollectLimits() { return true; }
void TfrmQirTaLimitsPage::SaveLimitDefaults(TRegSetupQirTa&) {}
void TfrmQirTaLimitsPage::SetLimitFastMode(uint8_t) {}
// The window's ChannelHasLimit passes this on, so no channel counts as limited.
bool TfrmQirTaLimitsPage::ChannelHasLimit(int) const { return false; }
void TfrmQirTaLimitsPage::UpdateLimitFastMode() {}
void TfrmQirTaLimitsPage::UpdateLimitChecks(bool) {}
void TfrmQirTaLimitsPage::UpdateAckAlarm() {}
// True lets the change through: with this body PageChangeAllowed never puts the old tab back and
// always moves LastPage on to the new index.
bool TfrmQirTaLimitsPage::PageChanging(int, int) { return true; }
void TfrmQirTaLimitsPage::PageChanged(int) {}
void TfrmQirTaLimitsPage::CommitEdit() {}
void TfrmQirTaLimitsPage::chkLimitClick(int) {}
void TfrmQirTaLimitsPage::chkLimitEnClick() {}
void TfrmQirTaLimitsPage::btnLimitsBackClick() {}
// Keeps the table in FTable and triggers nothing else, neither a redraw nor an update of the page
// 0 controls.
void TfrmQirTaLimitsPage::SetTable(const qirtapages::TLimitTable& t) { FTable = t; }
void TfrmQirTaLimitsPage::LoadLanguageRes() {}

TfrmQirTaSettingsPage::TfrmQirTaSettingsPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent) {}
void TfrmQirTaSettingsPage::LayoutSettingsPage() {}
void TfrmQirTaSettingsPage::Show() {}
// Returns true without reading a control or changing the image.
bool TfrmQirTaSettingsPage::Collect() { return true; }
void TfrmQirTaSettingsPage::btnCfgWriteClick() {}
void TfrmQirTaSettingsPage::btnUserCalClick() {}
void TfrmQirTaSettingsPage::btnUserDefaultSMBClick() {}
void TfrmQirTaSettingsPage::btnAnalogCalClick() {}
void TfrmQirTaSettingsPage::btnAnalogDefaultClick() {}
void TfrmQirTaSettingsPage::btnAnalogCal3and4Click() {}
void TfrmQirTaSettingsPage::btnAnalogDefault4Click() {}
void TfrmQirTaSettingsPage::chkSetupCalEnClick() {}
void TfrmQirTaSettingsPage::LoadLanguageRes() {}
// Records the flag and leaves the controls enabled or disabled as they were.
void TfrmQirTaSettingsPage::SetBusy(bool Busy) { FBusy = Busy; }
// Value-initialized on each call: a form passed to SetForm does not come back here.
qirtapages::TQirTaSettingsForm TfrmQirTaSettingsPage::Form() const { return {}; }
void TfrmQirTaSettingsPage::SetForm(const qirtapages::TQirTaSettingsForm&) {}

TfrmQirTaFormatPage::TfrmQirTaFormatPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent) {}
void TfrmQirTaFormatPage::btnFormatClick() {}
void TfrmQirTaFormatPage::FormatProgress(int) {}
void TfrmQirTaFormatPage::FormatDone() {}
void TfrmQirTaFormatPage::LoadLanguageRes() {}
void TfrmQirTaFormatPage::SetBusy(bool Busy) { FBusy = Busy; }

TfrmQirTaInternPage::TfrmQirTaInternPage(const TQirTaPagesContext& Ctx, QWidget* parent) : TQirTaPage(Ctx, parent) {}
void TfrmQirTaInternPage::Show() {}
bool TfrmQirTaInternPage::Collect() { return true; }
void TfrmQirTaInternPage::btnInternReadClick() {}
void TfrmQirTaInternPage::btnInternWriteClick() {}
void TfrmQirTaInternPage::btnInternCalClick() {}
void TfrmQirTaInternPage::LoadLanguageRes() {}
void TfrmQirTaInternPage::SetBusy(bool Busy) { FBusy = Busy; }
// A fresh form each time, independent of the image and of SetForm.
qirtapages::TQirTaInternForm TfrmQirTaInternPage::Form() const { return {}; }
void TfrmQirTaInternPage::SetForm(const qirtapages::TQirTaInternForm&) {}

} // namespace qirtaui
