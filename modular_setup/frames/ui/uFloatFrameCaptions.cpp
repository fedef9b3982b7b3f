/*
 * Gives the record groups and channel rows their German or English wording. Each caption is a
 * handle; cTexts ties the handle's address to its two texts, and RecordCaptionTexts hands that
 * table out. LoadRecordCaptions later reads the handles back through T and sets the controls. Two
 * helpers, independent of the captions, colour a control by its verdict and set or clear a field's
 * hint.
 */
#include "modular_setup/frames/ui/uFloatFrameCaptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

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
// A new caption needs a handle above and a row here; one for the record groups also needs a line
// in LoadRecordCaptions. The handles from rsFfName to rsFfDP have rows but are not set there.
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

QString T(const TResString& r) { return QString::fromStdString(LoadResText(r)); }
} // namespace

// Changes wording only, so it can run again after another language is applied; the controls must
// already exist.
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
    // Line edits paint their background from Base, while buttons and closed lists use Button, so
    // both roles get the colour.
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    Control->setPalette(p);
}

bool CheckWithHint(TValidateEdit* Edit, const std::string& Hint)
{
    const bool valid = Edit->IsValid();
    // A valid field gets an empty tool tip, which removes the hint left by an earlier failed
    // check.
    Edit->setToolTip(valid ? QString() : QString::fromStdString(Hint));
    return valid;
}

} // namespace modsetup
