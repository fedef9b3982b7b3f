// The dialogs the QirPe set-up window opens: forecast, shock level,
// acceleration and analog calibration, and the online chart. Each dialog that
// talks to the logger runs its own job thread on the window's image and
// device objects, on the port chosen in the window.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>
#include <vector>

#include "device/uQirPe.h"
#include "device/uQirPortList.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uAnalog.h"
#include "setup/common/ui/uCal.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uOnline.h"
#include "setup/common/ui/uSetupHelperTexts.h"
#include "setup/common/ui/uShock.h"
#include "setup/qirpe/uSetupQirPeSettings.h"
#include "setup/common/uSetupTexts.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/common/ui/uSetupStrings.h"

using namespace qirpe;
using namespace setup;

namespace setupui {

namespace {
double Number(const QString& s)
{
    double v = 0;
    return TryStrToFloat(S(s), v) ? v : 0;
}
} // namespace

std::span<const TLanguageRes> QirPeSetupProgramLanguageTable()
{
    static const std::vector<TLanguageRes> rows = SetupProgramLanguageTable({QirPeSetupLanguageTable()});
    return rows;
}

void TfrmSetupQirPe::CreateDialogs()
{
    FThreads = QirPeJobThreads(*QirPeImage, *QirPeDevice);
    frmCal = new TfrmCal(*QirPeImage, FThreads, this);
    frmOnline = new TfrmOnline(*QirPeImage, FThreads, this);
    frmForecast = new TfrmForecast(TForecastVariant::QirPe, this);
    frmAnalog3 = new TfrmAnalog3(*QirPeImage, FThreads, this);
    frmShock = new TfrmShock(*QirPeImage, this);
    frmAnalogLight = new TfrmAnalogLight(*QirPeImage, FThreads, this);
    frmAnalog = new TfrmAnalog(*QirPeImage, FThreads, this);
}

void TfrmSetupQirPe::btnOnlineClick() { frmOnline->Start(ChosenPort()); }

void TfrmSetupQirPe::btnForecastClick()
{
    const TPageForecast f = PageForecastData(*QirPeImage, RecordingForm());
    if (f.InternalError) QirDlg.ShowMsg(forecast::rsForecastInternalError, mtInformation);
    frmForecast->Execute(f.Data, f.Accu);
}

void TfrmSetupQirPe::btnShockClick()
{
    double level = 2.0;
    if (!frmShock->Execute(level)) return;
    ShockLimits(FLimits, float(level));
    cbx[1]->setCurrentIndex(8);
    FillLimitTable();
    {
        QSignalBlocker b(chkLimitEn);
        chkLimitEn->setChecked(true);
    }
    UpdateLimitControls(false);
    UpdateMarkerAlarm();
}

// The analog box of the settings page hands its rows to the dialog of its
// kind and takes the results back (shown to five digits, as the page shows
// them; a row the dialog leaves as it was keeps the logger's value).
void TfrmSetupQirPe::btnAnalogCalClick()
{
    const TAnalogBox box = FSettingsLayout.Analog;
    TfrmAnalogBase* dlg = box == abAnalog2   ? static_cast<TfrmAnalogBase*>(frmAnalog)
                          : box == abAnalog5 ? static_cast<TfrmAnalogBase*>(frmAnalogLight)
                          : box == abAnalog3 || box == abAnalog4 ? static_cast<TfrmAnalogBase*>(frmAnalog3)
                                                                 : nullptr;
    if (!dlg) return;
    const bool names = box == abAnalog4;
    dlg->sPort = ChosenPort();
    dlg->bDemoMode = FDemoMode;
    for (int i = 1; i <= dlg->Count(); ++i) {
        const size_t n = size_t(i - 1);
        TfrmAnalogBase::TRowFields& f = dlg->Fields[size_t(i)];
        f.ofs = Number(vedAnalogOfs[n]->text());
        f.gain = Number(vedAnalogGain[n]->text());
        f.unit = S(edtAnalogUnit[n]->text());
        f.fmt = cbxAnalogFmt[n]->currentIndex();
        f.name = S(edtAnalogName[n]->text());
    }
    const int result = box == abAnalog2   ? frmAnalog->Execute()
                       : box == abAnalog5 ? frmAnalogLight->Execute()
                                          : frmAnalog3->Execute(names);
    if (result != QDialog::Accepted) return;
    for (int i = 1; i <= dlg->Count(); ++i) {
        const size_t n = size_t(i - 1);
        if (names && !vedAnalogOfs[n]->isEnabled()) continue; // an input that is off keeps its row
        const TfrmAnalogBase::TRowFields& f = dlg->Fields[size_t(i)];
        vedAnalogOfs[n]->setText(Q(FormatExp(f.ofs)));
        vedAnalogGain[n]->setText(Q(FormatExp(f.gain)));
        edtAnalogUnit[n]->setText(Q(f.unit));
        cbxAnalogFmt[n]->setCurrentIndex(f.fmt);
        if (names) edtAnalogName[n]->setText(Q(f.name));
    }
}

// The calibration goes into the image; the next "Diverses schreiben" (or,
// for the factory calibration, the factory write) takes it to the logger.
void TfrmSetupQirPe::btnUserCalClick(bool Intern)
{
    frmCal->sPort = ChosenPort();
    frmCal->bDemoMode = FDemoMode;
    if (frmCal->Execute() != QDialog::Accepted) return;
    ApplyAccCalibration(*frmCal, *QirPeImage, Intern);
    if (Intern) UseFactoryAccCalibration(*QirPeImage);
    ShowAccRange();
}

void TfrmSetupQirPe::btnUserDefaultSMBClick() { UseFactoryAccCalibration(*QirPeImage); }

void TfrmSetupQirPe::ShowAccRange()
{
    (QirPeImage->SMB_CFG.Contains(cSMB_HIGH_G) ? rbn10g : rbn2g)->setChecked(true);
}

} // namespace setupui
