#include "modular_setup/frames/ui/uFrameCaptions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace modsetup {

TResString rsCapMeasurement("Messung");
TResString rsCapMeasRate("Messrate");
TResString rsCapRecord("Record");
TResString rsCapRecActive("Modul speichert");
TResString rsCapSaveAfter("Nach ");
TResString rsCapMeasurements("Messungen");
TResString rsCapMem("Speichergr\u00f6sse");
TResString rsCapMemSize("1Mio. Messwerte");
TResString rsCapFull("Verhalten bei vollem Speicher");
TResString rsCapOverwrite("f\u00e4hrt weiter (\u00e4lteste Messdaten werden \u00fcberschrieben)");
TResString rsCapStop("stoppt und h\u00e4lt alle anderen Module auch an");
TResString rsCapChannels("Kan\u00e4le");
TResString rsCapChannel0("Kanal 0");
TResString rsCapName("Name");
TResString rsCapUnit("Einheit");
TResString rsCapMin("Minimum");
TResString rsCapMax("Maximum");
TResString rsCapDP("Dezimalpunkt");
TResString rsCapTest("Testrampe");
TResString rsCapRamp("Erzeugen");
TResString rsCapCalibration("Kalibrierwerte");
TResString rsCapZero("Nullpunkt");
TResString rsCapSens("Empfindlichkeit");

namespace {
const language1v1::TLanguageRes cTexts[] = {
    {&rsCapMeasurement, "Messung", "Measurement"},
    {&rsCapMeasRate, "Messrate", "Measurement rate"},
    {&rsCapRecord, "Record", "Record"},
    {&rsCapRecActive, "Modul speichert", "Module saves"},
    {&rsCapSaveAfter, "Nach ", "after"},
    {&rsCapMeasurements, "Messungen", "measurement(s)"},
    {&rsCapMem, "Speichergr\u00f6sse", "Memory capacity"},
    {&rsCapMemSize, "1Mio. Messwerte", "1 m measurements"},
    {&rsCapFull, "Verhalten bei vollem Speicher", "Action when memory full"},
    {&rsCapOverwrite, "f\u00e4hrt weiter (\u00e4lteste Messdaten werden \u00fcberschrieben)",
     "continues (oldest data is overwritten)"},
    {&rsCapStop, "stoppt und h\u00e4lt alle anderen Module auch an", "stops and also halts all other modules"},
    {&rsCapChannels, "Kan\u00e4le", "Channels"},
    {&rsCapChannel0, "Kanal 0", "Channel 0"},
    {&rsCapName, "Name", "Name"},
    {&rsCapUnit, "Einheit", "Unit"},
    {&rsCapMin, "Minimum", "Minimum"},
    {&rsCapMax, "Maximum", "Maximum"},
    {&rsCapDP, "Dezimalpunkt", "Decimal point"},
    {&rsCapTest, "Testrampe", "Test ramp"},
    {&rsCapRamp, "Erzeugen", "Generate"},
    {&rsCapCalibration, "Kalibrierwerte", "Calibration values"},
    {&rsCapZero, "Nullpunkt", "Zero point"},
    {&rsCapSens, "Empfindlichkeit", "Sensitivity"},
};
} // namespace

std::span<const language1v1::TLanguageRes> FrameCaptionTexts() { return cTexts; }

QString ResText(const TResString& Res) { return QString::fromStdString(language1v1::LoadResText(Res)); }

void SetCaption(QWidget* Control, const TResString& Text)
{
    const QString t = QString::fromStdString(LoadResText(Text));
    if (auto* g = qobject_cast<QGroupBox*>(Control)) g->setTitle(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(Control)) b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(Control)) l->setText(t);
}

} // namespace modsetup
