/*
 * Holds the shared captions as handles with German and English rows, and puts the applied language
 * onto controls. There are two routes. A frame can set a known control from a known handle with
 * SetCaption or ResText, or it can build its controls with German design texts and let
 * TranslateDesignTexts swap them by matching the wording. The row functions supply the tables for
 * both; the handles must have received their language before either route reads them.
 */
#include "modular_setup/frames/ui/uFrameCaptions.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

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
// A row points at its handle, so applying a language through the table changes what ResText
// returns for that handle. The handles have to outlive the table's use, which is why they are
// globals.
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

// The span views a static array, so callers may keep it for the whole run.
std::span<const language1v1::TLanguageRes> FrameCaptionTexts() { return cTexts; }

QString ResText(const TResString& Res) { return QString::fromStdString(language1v1::LoadResText(Res)); }

void SetCaption(QWidget* Control, const TResString& Text)
{
    const QString t = QString::fromStdString(LoadResText(Text));
    // Check boxes and radio buttons are QAbstractButtons and take the second branch. A control of
    // another kind is left unchanged.
    if (auto* g = qobject_cast<QGroupBox*>(Control)) g->setTitle(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(Control)) b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(Control)) l->setText(t);
}

std::span<const language1v1::TLanguageRes> SharedDesignTexts()
{
    // Built on the first call and kept, because the rows point into this object's handles. The
    // German must match the control's text exactly, spaces included: "alle   2s" has three spaces,
    // "alle 10s" has one.
    static const TDesignTexts texts{
        {"  1 Mio. Messwerte", "  1 m measurements"},
        {"  8 Mio. Messwerte", "  8 m measurements"},
        {"  4 Mio. Messwerte", "  4 m measurements"},
        {"Achtung: Auch nicht ausgelesene Daten werden \u00fcberschrieben!",
         "Attention: data not read out yet are overwritten too!"},
        {"Vorsicht: Nicht gelesene Daten belegen immer Speicher", "Caution: data not read always take up memory"},
        {"alle   2s", "every   2s"},
        {"alle   5s", "every   5s"},
        {"alle 10s", "every 10s"},
        {"alle 20s", "every 20s"},
        {"alle 30s", "every 30s"},
        {"alle 60s", "every 60s"},
        {"X-Achse", "X axis"},
        {"Y-Achse", "Y axis"},
        {"Z-Achse", "Z axis"},
        {"Messbereich", "Measuring range"},
        // the sources of the event controls
        {"RH, Moment", "RH, momentary"},
        {"RH, Durchschn.", "RH, average"},
        {"RH, Minimum", "RH, minimum"},
        {"RH, Maximum", "RH, maximum"},
        {"T, Moment", "T, momentary"},
        {"T, Durchschn.", "T, average"},
        {"T, Minimum", "T, minimum"},
        {"T, Maximum", "T, maximum"},
        {"A1, Moment", "A1, momentary"},
        {"A1, Durchschn.", "A1, average"},
        {"A1, Minimum", "A1, minimum"},
        {"A1, Maximum", "A1, maximum"},
        {"A2, Moment", "A2, momentary"},
        {"A2, Durchschn.", "A2, average"},
        {"A2, Minimum", "A2, minimum"},
        {"A2, Maximum", "A2, maximum"},
    };
    return texts.Rows();
}

TDesignTexts::TDesignTexts(std::initializer_list<std::pair<const char*, const char*>> GermanEnglish)
{
    for (const auto& [german, english] : GermanEnglish) {
        // The handle must be stored before the row takes its address. Adding at the end of a deque
        // does not move the elements already there, whereas a vector could relocate them as it
        // grows and leave earlier rows dangling.
        FHandles.emplace_back(german);
        FRows.push_back({&FHandles.back(), german, english});
    }
}

// Works by looking up the German text a control currently shows. With English applied,
// "Messbereich" becomes "Measuring range"; a second call finds no row under the English wording
// and leaves it alone. It therefore belongs after the controls are built and the language is
// applied.
void TranslateDesignTexts(QWidget* Root, std::span<const language1v1::TLanguageRes> Rows)
{
    QHash<QString, QString> to;
    // Rows without a handle are skipped, and when the same German appears twice the first row
    // wins, so the order of Rows matters.
    for (const auto& r : Rows)
        if (r.P && !to.contains(QString::fromUtf8(r.G))) to.insert(QString::fromUtf8(r.G), ResText(*r.P));
    // A text without a row is returned as it is, which keeps values, units and names intact.
    const auto tr = [&to](const QString& s) { return to.value(s, s); };
    QList<QWidget*> all = Root->findChildren<QWidget*>();
    // findChildren returns descendants only, so Root is added to have its own title or tool tip
    // translated as well.
    all.prepend(Root);
    for (QWidget* w : all) {
        // Stands outside the type chain below because a tool tip can sit on a widget of any kind.
        if (!w->toolTip().isEmpty()) w->setToolTip(tr(w->toolTip()));
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(tr(l->text()));
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(tr(b->text()));
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(tr(g->title()));
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) c->setItemText(i, tr(c->itemText(i)));
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) t->setTabText(i, tr(t->tabText(i)));
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            // A column without a header item returns null and is passed over. Only column heads
            // are translated, not the cells.
            for (int c = 0; c < table->columnCount(); ++c)
                if (auto* h = table->horizontalHeaderItem(c)) h->setText(tr(h->text()));
        }
    }
}

} // namespace modsetup
