/*
 * Supplies the wording of the set-up helpers, such as forecast, calibration, analog inputs and
 * shock limit, in three languages. Each text is a global resource that starts out in its built-in
 * wording, and Table ties it by address to its English, German and French versions.
 * SetupProgramLanguageTable joins these rows with the exception texts and a program's own tables
 * into one list. JobErrorText draws on the same resources to put a job's error code into words.
 */
#include "setup/common/ui/uSetupHelperTexts.h"

#include "foundation/uExceptionTexts.h"
#include "foundation/uExceptions1V0.h"
#include "setup/common/uForecast.h"

// The built-in wording is not always the German column of Table: rsForecastMemoryPe starts as
// "Speicherdauer", while its row says "Speicherkapazität ausreichend für". A change of wording has
// to look at both places.
TResString rsForecastCaption("Vorhersage");
TResString rsForecastMemoryPe("Speicherdauer");
TResString rsForecastMemoryTa("Kapazität des internen Speichers ausreichend für");
TResString rsForecastCapacity("Akku-Kapazität");
TResString rsForecastBattery("Lebensdauer");
TResString rsForecastCard("Kapazität der SD-Karte ausreichend für");
TResString rsForecastNote("Hinweis:\n\rDie Limit-Einstellungen werden nicht berücksichtigt");
// Separate from rsForecastMemoryPe although both start with the same word, because their rows
// differ: "Storage time" here, "Memory capacity lasts for" there. The battery texts are split for
// the same reason.
TResString rsForecastMemoryWe("Speicherdauer");
TResString rsForecastBatteryWe("Lebensdauer");
TResString rsForecastNoteWe("Hinweis:\r\nDie Limit-Einstellungen werden nicht berücksichtigt");

TResString rsCalCaption("Kalibrierung");
TResString rsCalMeasure("messen");
TResString rsCalPlus1g("+ 1g");
TResString rsCalMinus1g("- 1g");
TResString rsCal2g("2g");
TResString rsCal10g("10g");
TResString rsCalOK("OK");
TResString rsCalCancel("Abbrechen");
// In a Qt button text the ampersand makes the next letter the shortcut, so each translation
// carries its own: H in "&Help" and "&Hilfe", A in "&Aide".
TResString rsCalHelp("&Hilfe");
TResString rsCalValuesOK("Kalibrierwerte OK");
TResString rsCalValuesNotOK("Kalibrierwerte nicht berechenbar !");
TResString rsDemoAbort("Abbruch, da Demo-Modus !");
// Also the fallback of JobErrorText, so its wording has to suit error codes of many kinds.
TResString rsInvalidAnswer("fehlerhafte Antwort !");

TResString rsAnalogCaption("Analoge Eingänge");
// This text and the next state the ends of the ADC range, 0 and 4095, which is 4096 steps or 12
// bits. Another range would need new wording here and in all three columns of their rows.
TResString rsAnalogLow("Unterer Punkt (kleinster ADC-Werte = 0)");
TResString rsAnalogHigh("Oberer Punkt (grösster Wert = 4095)");
TResString rsAnalogAdc("ADC Wert");
// The low and the high point have a resource each, so their wording can differ by language: the
// English rows do, the German and French ones do not.
TResString rsAnalogTargetLow("Sollwert");
TResString rsAnalogTargetHigh("Sollwert");
TResString rsAnalogMeasure("messen");
TResString rsAnalogUnit("Solleinheit");
TResString rsAnalogFormat("Sollformat");
TResString rsAnalogOffset("Nullpunkt");
TResString rsAnalogGain("Verstärkung");
TResString rsAnalogCalculate("Berechnen");
TResString rsAnalogName("Name");
TResString rsAnalogCalcError("Berechnungsfehler !\r\nBitte prüfen Sie die Parameter.");

TResString rsShockCaption("Schock-Assistent");
TResString rsShockNote("Es werden nur Messwerte aufgezeichnet, welche den Schwellwert betragsmässig überschreiten !");
TResString rsShockLimit("Schwellwert");
TResString rsAxisCaption("Achsen des QirPe");
TResString rsOnlineCaption("Online");

namespace {
// The columns are resource, English, German, French; swapping two strings compiles without
// complaint and shows the wrong language. Rows hold addresses, so a resource must live as long as
// the table is used, which globals do. A new resource needs a row here to get its translations.
// forecast::rsDays is declared with the forecast code but translated here.
const TLanguageRes Table[] = {
    {&rsForecastCaption, "Prediction", "Vorhersage", "Prévision"},
    {&rsForecastMemoryPe, "Memory capacity lasts for", "Speicherkapazität ausreichend für",
     "Capacité mémoire suffisante pour"},
    {&rsForecastMemoryTa, "Capacity of internal memory enough for", "Kapazität des internen Speichers ausreichend für",
     "Capacité de mémoire interne suffisante pour"},
    {&rsForecastCapacity, "Battery capacity", "Akku-Kapazität", "Capacité batterie"},
    {&rsForecastBattery, "Battery capacity lasts for", "Akku-Kapazität ausreichend für",
     "Capacité batterie suffisante pour"},
    {&rsForecastCard, "Capacity of SD card enough for", "Kapazität der SD-Karte ausreichend für",
     "Capacité de la carte mémoire SD suffisante pour"},
    {&rsForecastNote, "Note:\r\nThe calculation does not respect the limit settings and the light sensor.",
     "Hinweis:\r\nDie Limit-Einstellungen und der Lichtsensor werden bei der Berechnung nicht berücksichtigt.",
     "NB :\r\nLes limites configurées et le capteur lumière ne sont pas prises en compte dans le calcul."},
    {&rsForecastMemoryWe, "Storage time", "Speicherdauer", "Durée de stockage"},
    {&rsForecastBatteryWe, "Lifetime", "Lebensdauer", "Durée de vie"},
    {&rsOnlineCaption, "Online", "Online", "Online"},
    {&rsForecastNoteWe, "Note:\r\nThe limit settings are not taken into account",
     "Hinweis:\r\nDie Limit-Einstellungen werden nicht berücksichtigt",
     "NB :\r\nLes réglages des limites ne sont pas pris en compte"},
    {&forecast::rsDays, "days", "Tage", "jours"},
    {&rsCalCaption, "Calibration", "Kalibrierung", "Calibrage"},
    {&rsCalMeasure, "measure", "messen", "Mesurer"},
    {&rsCalPlus1g, "+ 1g", "+ 1g", "+ 1g"},
    {&rsCalMinus1g, "- 1g", "- 1g", "- 1g"},
    {&rsCal2g, "2g", "2g", "2g"},
    {&rsCal10g, "10g", "10g", "10g"},
    {&rsCalOK, "OK", "OK", "OK"},
    {&rsCalCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsCalHelp, "&Help", "&Hilfe", "&Aide"},
    {&rsCalValuesOK, "Calibration values OK", "Kalibrierwerte OK", "Valeurs de calibrage OK"},
    {&rsCalValuesNotOK, "Calibration values not calculable!", "Kalibrierwerte nicht berechenbar !",
     "Impossible de calculer les valeurs de calibrage !"},
    {&rsDemoAbort, "Aborted because this is the demo mode!", "Abbruch, da Demo-Modus !", "Annulation car mode démo !"},
    {&rsInvalidAnswer, "Invalid answer!", "fehlerhafte Antwort !", "Réponse erronée !"},
    {&rsAnalogCaption, "Analog inputs", "Analoge Eingänge", "Entrées analogiques"},
    {&rsAnalogLow, "Low point (lowest ADC value = 0)", "Unterer Punkt (kleinster ADC-Werte = 0)",
     "Point inférieur (valeur ADC minimale = 0)"},
    {&rsAnalogHigh, "High point (highest ADC value = 4095)", "Oberer Punkt (grösster Wert = 4095)",
     "Point supérieur (valeur maximale = 4095)"},
    {&rsAnalogAdc, "ADC value", "ADC Wert", "Valeur ADC"},
    {&rsAnalogTargetLow, "target value", "Sollwert", "Valeur de consigne"},
    {&rsAnalogTargetHigh, "Target value", "Sollwert", "Valeur de consigne"},
    {&rsAnalogMeasure, "measure", "messen", "mesurer"},
    {&rsAnalogUnit, "Target unit", "Solleinheit", "Unité de consigne"},
    {&rsAnalogFormat, "Target format", "Sollformat", "Format de consigne"},
    {&rsAnalogOffset, "Offset", "Nullpunkt", "Point zéro"},
    {&rsAnalogGain, "Gain", "Verstärkung", "Amplification"},
    {&rsAnalogCalculate, "Calculate", "Berechnen", "Calculer"},
    {&rsAnalogName, "Name", "Name", "Nom"},
    {&rsAnalogCalcError, "Calculation error !\r\nPlease check parameters.",
     "Berechnungsfehler !\r\nBitte prüfen Sie die Parameter.", "Erreur de calcul !\r\nVérifiez les paramètres, SVP !"},
    {&rsShockCaption, "Shock assistent", "Schock-Assistent", "Assistant choc"},
    {&rsShockNote, "Only values exceeding the absolute shock limit are recorded !",
     "Es werden nur Messwerte aufgezeichnet, welche den Schwellwert betragsmässig überschreiten !",
     "Seules les mesures dépassant la valeur seuil absolue sont enregistrées !"},
    {&rsShockLimit, "Shock limit", "Schwellwert", "Valeur seuil"},
    {&rsAxisCaption, "Axes of the QirPe", "Achsen des QirPe", "Axes du QirPe"},
};
} // namespace

// Hands out a view of the static array without copying it, so it stays valid while the program
// runs. The exception texts are not part of it.
std::span<const TLanguageRes> SetupHelpersLanguageTable() { return Table; }

// The result starts with the helper rows, followed by the exception rows and then the tables of
// Own in the order given. With 10 exception rows and own tables of 5 and 3 rows, 18 rows follow
// those of Table. Duplicates are not removed. The spans are read only during the call, but the
// resources their rows point to must outlive the returned list.
std::vector<TLanguageRes> SetupProgramLanguageTable(std::initializer_list<std::span<const TLanguageRes>> Own)
{
    std::vector<TLanguageRes> r(std::begin(Table), std::end(Table));
    // Held in a local so that begin and end come from the same object, even if the call returns a
    // fresh container.
    const auto errors = ExceptionLanguageTable();
    r.insert(r.end(), errors.begin(), errors.end());
    for (const auto& t : Own) r.insert(r.end(), t.begin(), t.end());
    return r;
}

std::string JobErrorText(int Code)
{
    // Only the listed codes have a text of their own: 15 goes to GetExceptionText, while 6 ends as
    // the invalid answer text. A new code that deserves its own message needs a case here,
    // otherwise it is reported as an invalid answer. The string is fetched at the time of the
    // call, so texts obtained earlier do not follow a later change of language.
    switch (Code) {
    case 2: case 4: case 5: case 7: case 15: case 30: case 41: case 42: case 43:
        return GetExceptionText(Code);
    default:
        return rsInvalidAnswer.Text();
    }
}
