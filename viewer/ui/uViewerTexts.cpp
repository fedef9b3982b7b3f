/*
 * Holds the main window's texts and joins them with the tables of other parts into one language
 * table. Each handle defined here starts with a German text, and Table gives a handle its English,
 * German and French wording, also for some handles defined elsewhere, such as the dialogs' and the
 * print preview's. ViewerLanguageTable puts the window's rows first and appends the configuration,
 * calculation, report and report layout rows. The joined list is built on the first call and kept,
 * so later calls return a view of the same rows. Table stores the addresses of the handles, so it
 * does not depend on which source file's globals are constructed first.
 */
#include "viewer/ui/uViewerTexts.h"

#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uReportWindow.h"
#include "viewer/Report.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uViewerCfg.h"

#include <iterator>
#include <vector>

// Texts of the data model (viewer/DataBase.h, which is not included here: its
// colour type and the dialogs' one share a name).
extern TResString rsOriginalData, rsStartTime, rsQirName;
// Declared by hand, so the compiler does not compare this line with the header here. A change to
// the function's signature there has to be repeated here.
std::span<const TLanguageRes> CalcLanguageTable(); // viewer/DataBaseCalc.h

// The texts from here on are the German wording a handle has from its construction. The same
// wording stands again in the German column of Table, so a change to it has to be made in both
// places; otherwise the text differs between the initial state and an applied German table.
TResString rsViewerQir("QIR");
// The trailing blank belongs to the text: what is joined on behind it needs no separator of its
// own. Table has no row for this handle, so that table gives it no translation.
TResString rsViewerName("Viewer ");
TResString rsViewerV("V");
// Ends in a blank like rsViewerName and likewise has no row in Table.
TResString rsViewerOemName("Jov-Fyn Viewer ");
TResString rsSaveSettingsQuestion("Sollen die aktuellen Einstellungen gespeichert werden ?");
// The mouse buttons are spelled out in words. If the chart's gestures change, this text and all
// three columns of its row have to follow.
TResString rsZoomHint(
    "Zoom: mit gedrückter linker Maustaste Ausschnitt wählen, Verschieben: mit gedrückter rechter Maustaste");
// TemplateSaveClick shows this while FModified is set and returns before it asks for a file name,
// so no template is written from settings that are still unsaved.
TResString rsSaveFileFirst("Bitte zuerst die Datei speichern !");
// TemplateUseClick fills the one placeholder with the template's path; for T1 it reads "Die
// Vorlage [T1] kann nicht gelesen werden !". If the read was refused, a second line with the
// reason follows. The brackets show where the path begins and ends, even when it contains blanks.
TResString rsTemplateNotRead("Die Vorlage [%s] kann nicht gelesen werden !");
// Only ever the second line after rsTemplateNotRead in TemplateUseClick, hence the pronoun: "Sie"
// is the template named above, and the French "Il" agrees with "le modèle". The size is written
// out without a placeholder, so a different limit means changing this text and its three
// translations.
TResString rsTemplateTooLarge("Sie ist größer als 16 MiB.");
TResString rsReadingFile("Datei lesen..");
TResString rsReadAbort("Abbruch");
TResString rsBlock("Block");
// Not the same handle as rsCannotOpenFile, which has its own row in Table. The wording differs by
// language: German says the file cannot be opened, English and French say it cannot be read.
TResString rsFileCannotOpen("Datei [%s] kann nicht geöffnet werden !");
TResString rsFatalError("Es ist ein schwerwiegender Fehler aufgetreten !");
// For a file loaded in part. The four placeholders are, in order, the file, the memory needed, the
// memory available and the last block read. The translations keep this order, so one argument list
// suits every language; a new translation must not swap them.
TResString rsLoadMemoryFull("Nicht genügend Arbeitsspeicher für die Datei [%s]: ihre Messwerte brauchen etwa %s, "
                            "verfügbar sind %s. Die Datei wurde bis Block %s gelesen, der Rest wird nicht angezeigt !");
// For a file of which nothing was loaded. It takes the first three values of rsLoadMemoryFull in
// the same order, but no block, so the argument lists of the two texts are not interchangeable.
TResString rsLoadNoMemory("Nicht genügend Arbeitsspeicher für die Datei [%s]: ihre Messwerte brauchen etwa %s, "
                          "verfügbar sind %s. Es wurde nichts geladen !");
// The placeholder stands for the point up to which values could be read. It says that a part is
// shown, so it fits only when there are values before that point; rsLoadDefectNoValues is worded
// for the other case.
TResString rsLoadDefectShown("Angezeigt wird, was gelesen werden konnte: die Messwerte bis %s.");
// Has no placeholder: "dorthin" points back to a position that the text in front of it must
// already have named, so it makes no sense when shown alone.
TResString rsLoadDefectNoValues("Bis dorthin enthält die Datei keine Messwerte.");
TResString rsBackExcl("Zurück!");
TResString rsBack("Zurück");

TResString rsTextModify("Texte ändern oder verschieben");
TResString rsTextInsert("Text einfügen");
TResString rsTextDelete("Löschen");
TResString rsTextInsertXY1("X1, Y1 einfügen");
TResString rsTextInsertXY2("X2, Y2 einfügen");
TResString rsTextInsertDXY("X2-X1, Y2-Y1 einfügen");
TResString rsTableTime("Zeit");
TResString rsGoToCaption("Sprung zur gewünschten Zeit");
TResString rsGoToLabel("Bitte Zeit eingeben :");
// Worded as a prompt with a colon, like rsGoToLabel, and not as an error message, so it can stand
// in the same place in front of the input.
TResString rsGoToInvalid("Bitte korrekte Zeit eingeben :");

TResString rsMenFile("&Datei");
// The ampersand marks the letter after it as the keyboard mnemonic, here f and not Ö. Each
// language sets its own: o in English and in French.
TResString rsMenFileOpen("Ö&ffnen..");
// The mnemonic is e in German and r in English. In French it is v, because o is already taken by
// "&Ouvrir.." in the same menu.
TResString rsMenFileOpenAgain("&Erneut öffnen");
TResString rsMenFileSave("&Speichern");
// Despite the handle's name, the command behind menFileSaveAs does not copy the file:
// TimeWindowSaveClick has the cutter write the visible time window to a new file and saves the
// settings beside it. CheckTools enables the entry only when the cutter is found and a file is
// loaded.
TResString rsMenFileSaveAs("Zeitfenster speichern &unter..");
TResString rsMenFileTemplateUse("&Vorlage anwenden..");
TResString rsMenFileTemplateSave("&Als Vorlage speichern..");
// Needs more than rsMenFileSaveAs: CheckTools enables this entry only if the converter to text is
// found as well as the cutter.
TResString rsMenFileExportText("Zeitfenster als &Text exportieren..");
// The dialog behind this entry offers more than bitmaps. GUI_ExportPicture takes the picture from
// the chosen entry: 0 writes BMP, 1 PNG and 2 SVG, and an index outside this range is clamped to
// it.
TResString rsMenFileExportBmp("Grafik als &Bitmap exportieren..");
TResString rsMenFileExportJpg("Grafik als &JPEG exportieren..");
TResString rsMenFilePrintPreview("Seiten&ansicht..");
TResString rsMenFilePrint("&Drucken");
TResString rsMenFilePrintReport("&Report drucken..");
TResString rsMenFileExit("&Beenden");
TResString rsMenView("&Ansicht");
TResString rsMenViewGraph("&Grafik");
TResString rsMenViewTable("&Tabelle");
// In English the mnemonic is o, "C&onfiguration", because c belongs to "&Chart" in the same menu.
// The menu titles rsMenGraph and rsMenCfg follow the same choice.
TResString rsMenViewCfg("&Konfiguration");
TResString rsMenGraph("&Grafik");
TResString rsMenGraphGrid("&Gitterlinie");
TResString rsMenGraphAxis("&fixierte Achse");
// The three sides are single words that complete a parent entry such as "Gitterlinie" or "fixierte
// Achse". There is one set of them, so a new wording has to read well under both parents.
TResString rsMenBottom("&unten");
TResString rsMenLeft("&links");
TResString rsMenRight("&rechts");
TResString rsMenGraphCursor("F&adenkreuz");
TResString rsMenGraphCursor1("Fadenkreuz &1");
TResString rsMenGraphCursor2("Fadenkreuz &2");
TResString rsMenGraphExtended("&Erweitert..");
TResString rsMenGraphFunc("F&unktionen");
TResString rsMenGraphFuncIntegral("&Numerische Integration..");
TResString rsMenGraphFuncFlow("Berechnung des &Durchflusses..");
TResString rsMenGraphFuncCalc("&Berechnungen anzeigen");
TResString rsMenGraphFuncLimit("&Limite anzeigen");
TResString rsMenGraphCheckboxes("&detaillierte Legende");
TResString rsMenGraphLimits("&Limite");
TResString rsMenGraphScale("Auto&skalierung");
TResString rsMenUndo("&Rückgängig");
TResString rsMenTable("&Tabelle");
TResString rsMenTableGotoTime("&Sprung zu Zeit..");
TResString rsMenTableGotoTMin("Sprung zu &Anfang der Grafik");
TResString rsMenCfg("&Konfiguration");

// The hints carry no ampersand, unlike the menu texts, and are handles of their own for that
// reason: a menu text used as a hint would bring its mnemonic mark along.
TResString rsHintOpen("Datei öffnen");
TResString rsHintSave("Datei speichern");
TResString rsHintPrint("Grafik drucken");
TResString rsHintGraph("Grafik anzeigen");
TResString rsHintTable("Tabelle anzeigen");
TResString rsHintCfg("Konfiguration anzeigen");
// A hint has no parent entry to lean on, so it names both the function and the side, where the
// menu manages with "unten" below "Gitterlinie". That is why grid and fixed axis each have their
// own three hints.
TResString rsHintGridBottom("Gitterlinie (unten)");
TResString rsHintGridLeft("Gitterlinie (links)");
TResString rsHintGridRight("Gitterlinie (rechts)");
TResString rsHintFixBottom("fixierte Achse (unten)");
TResString rsHintFixLeft("fixierte Achse (links)");
TResString rsHintFixRight("fixierte Achse (rechts)");
TResString rsHintCursor1("Fadenkreuz 1");
TResString rsHintCursor2("Fadenkreuz 2");
TResString rsHintScale("Autoskalierung");
TResString rsHintUndo("Rückgängig");
TResString rsHintGotoTime("Sprung zu Zeit..");
TResString rsHintGotoTMin("Sprung zu Anfang der Grafik");

namespace {
// {handle, English, German, French}
const TLanguageRes Table[] = {
    {&rsQirFile, "QIR file", "QIR Datei", "Fichier QIR"},
    {&rsQirTemplate, "QIR template", "QIR Vorlage", "Modèle QIR"},
    {&rsCannotOpenFile, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !",
     "Impossible d'ouvrir le fichier [%s] !"},
    {&rsViewerQir, "QIR", "QIR", "QIR"},
    {&rsViewerV, "V", "V", "V"},
    {&rsZoomHint, "Zoom: select an area with the left mouse button held, scroll: with the right mouse button held",
     "Zoom: mit gedrückter linker Maustaste Ausschnitt wählen, Verschieben: mit gedrückter rechter Maustaste",
     "Zoom : choisir une zone avec le bouton gauche de la souris enfoncé, défilement : avec le bouton droit "
     "enfoncé"},
    {&rsSaveSettingsQuestion, "Do you want to save the current settings ?",
     "Sollen die aktuellen Einstellungen gespeichert werden ?", "Voulez-vous enregistrer les réglages actuels ?"},
    {&rsOriginalData, "(original data)", "(Originaldaten)", "(données originales)"},
    {&rsMenFile, "&File", "&Datei", "&Fichier"},
    {&rsMenFileOpen, "&Open..", "Ö&ffnen..", "&Ouvrir.."},
    {&rsMenFileOpenAgain, "&Reopen", "&Erneut öffnen", "Ou&vrir à nouveau"},
    {&rsMenFileSave, "&Save", "&Speichern", "&Enregistrer"},
    {&rsMenFileSaveAs, "Save time window &as..", "Zeitfenster speichern &unter..",
     "Enregistrer la fenêtre de temps &sous.."},
    {&rsMenFileTemplateUse, "Apply &template..", "&Vorlage anwenden..", "Appliquer un &modèle.."},
    {&rsMenFileTemplateSave, "Save as te&mplate..", "&Als Vorlage speichern..", "Enregistrer comme m&odèle.."},
    {&rsMenFileExportText, "Export time window as &text..", "Zeitfenster als &Text exportieren..",
     "Exporter la fenêtre de temps en &texte.."},
    {&rsMenFileExportBmp, "Export chart as &bitmap..", "Grafik als &Bitmap exportieren..",
     "Exporter le graphique en &bitmap.."},
    {&rsMenFileExportJpg, "Export chart as &JPEG..", "Grafik als &JPEG exportieren..",
     "Exporter le graphique en &JPEG.."},
    {&rsMenFilePrintPreview, "Print pre&view..", "Seiten&ansicht..", "&Aperçu avant impression.."},
    {&rsMenFilePrint, "&Print", "&Drucken", "&Imprimer"},
    {&rsMenFilePrintReport, "Print &report..", "&Report drucken..", "Imprimer le &rapport.."},
    {&rsMenFileExit, "E&xit", "&Beenden", "&Quitter"},
    {&rsMenView, "&View", "&Ansicht", "&Affichage"},
    {&rsMenViewGraph, "&Chart", "&Grafik", "&Graphique"},
    {&rsMenViewTable, "&Table", "&Tabelle", "&Tableau"},
    {&rsMenViewCfg, "C&onfiguration", "&Konfiguration", "&Configuration"},
    {&rsMenGraph, "&Chart", "&Grafik", "&Graphique"},
    {&rsMenGraphGrid, "&Grid line", "&Gitterlinie", "&Quadrillage"},
    {&rsMenGraphAxis, "&Fixed axis", "&fixierte Achse", "Axe &fixe"},
    {&rsMenBottom, "&bottom", "&unten", "en &bas"},
    {&rsMenLeft, "&left", "&links", "à &gauche"},
    {&rsMenRight, "&right", "&rechts", "à &droite"},
    {&rsMenGraphCursor, "&Cross hair", "F&adenkreuz", "&Réticule"},
    {&rsMenGraphCursor1, "Cross hair &1", "Fadenkreuz &1", "Réticule &1"},
    {&rsMenGraphCursor2, "Cross hair &2", "Fadenkreuz &2", "Réticule &2"},
    {&rsMenGraphExtended, "&Extended..", "&Erweitert..", "&Avancé.."},
    {&rsMenGraphFunc, "F&unctions", "F&unktionen", "F&onctions"},
    {&rsMenGraphFuncIntegral, "&Numerical integration..", "&Numerische Integration..", "Intégration &numérique.."},
    {&rsMenGraphFuncFlow, "Calculation of the &flow..", "Berechnung des &Durchflusses..", "Calcul du &débit.."},
    {&rsMenGraphFuncCalc, "Show &calculations", "&Berechnungen anzeigen", "Afficher les &calculs"},
    {&rsMenGraphFuncLimit, "Show &limits", "&Limite anzeigen", "Afficher les &limites"},
    {&rsMenGraphCheckboxes, "&Detailed legend", "&detaillierte Legende", "Légende &détaillée"},
    {&rsMenGraphLimits, "&Limits", "&Limite", "&Limites"},
    {&rsMenGraphScale, "Auto&scale", "Auto&skalierung", "Échelle &automatique"},
    {&rsMenUndo, "&Undo", "&Rückgängig", "&Annuler"},
    {&rsMenTable, "&Table", "&Tabelle", "&Tableau"},
    {&rsMenTableGotoTime, "&Go to time..", "&Sprung zu Zeit..", "&Aller à l'heure.."},
    {&rsMenTableGotoTMin, "Go to &beginning of the chart", "Sprung zu &Anfang der Grafik",
     "Aller au &début du graphique"},
    {&rsMenCfg, "C&onfiguration", "&Konfiguration", "&Configuration"},
    {&rsHintOpen, "Open file", "Datei öffnen", "Ouvrir un fichier"},
    {&rsHintSave, "Save file", "Datei speichern", "Enregistrer le fichier"},
    {&rsHintPrint, "Print chart", "Grafik drucken", "Imprimer le graphique"},
    {&rsHintGraph, "Show chart", "Grafik anzeigen", "Afficher le graphique"},
    {&rsHintTable, "Show table", "Tabelle anzeigen", "Afficher le tableau"},
    {&rsHintCfg, "Show configuration", "Konfiguration anzeigen", "Afficher la configuration"},
    {&rsHintGridBottom, "Grid line (bottom)", "Gitterlinie (unten)", "Quadrillage (en bas)"},
    {&rsHintGridLeft, "Grid line (left)", "Gitterlinie (links)", "Quadrillage (à gauche)"},
    {&rsHintGridRight, "Grid line (right)", "Gitterlinie (rechts)", "Quadrillage (à droite)"},
    {&rsHintFixBottom, "Fixed axis (bottom)", "fixierte Achse (unten)", "Axe fixe (en bas)"},
    {&rsHintFixLeft, "Fixed axis (left)", "fixierte Achse (links)", "Axe fixe (à gauche)"},
    {&rsHintFixRight, "Fixed axis (right)", "fixierte Achse (rechts)", "Axe fixe (à droite)"},
    {&rsHintCursor1, "Cross hair 1", "Fadenkreuz 1", "Réticule 1"},
    {&rsHintCursor2, "Cross hair 2", "Fadenkreuz 2", "Réticule 2"},
    {&rsHintScale, "Autoscale", "Autoskalierung", "Échelle automatique"},
    {&rsHintUndo, "Undo", "Rückgängig", "Annuler"},
    {&rsHintGotoTime, "Go to time..", "Sprung zu Zeit..", "Aller à l'heure.."},
    {&rsHintGotoTMin, "Go to beginning of the chart", "Sprung zu Anfang der Grafik", "Aller au début du graphique"},
    {&rsSaveFileFirst, "Please save file first!", "Bitte zuerst die Datei speichern !",
     "Veuillez d'abord enregistrer le fichier !"},
    {&rsTemplateNotRead, "Template [%s] cannot be read!", "Die Vorlage [%s] kann nicht gelesen werden !",
     "Le modèle [%s] ne peut pas être lu !"},
    {&rsTemplateTooLarge, "It is larger than 16 MiB.", "Sie ist größer als 16 MiB.", "Il dépasse 16 Mio."},
    {&rsTextModify, "Change or move texts", "Texte ändern oder verschieben", "Modifier ou déplacer les textes"},
    {&rsTextInsert, "Insert text", "Text einfügen", "Insérer un texte"},
    {&rsTextDelete, "Delete", "Löschen", "Supprimer"},
    {&rsTextInsertXY1, "Insert X1, Y1", "X1, Y1 einfügen", "Insérer X1, Y1"},
    {&rsTextInsertXY2, "Insert X2, Y2", "X2, Y2 einfügen", "Insérer X2, Y2"},
    {&rsTextInsertDXY, "Insert X2-X1, Y2-Y1", "X2-X1, Y2-Y1 einfügen", "Insérer X2-X1, Y2-Y1"},
    {&rsTableTime, "Time", "Zeit", "Temps"},
    {&rsGoToCaption, "Go to the desired time", "Sprung zur gewünschten Zeit", "Aller à l'heure souhaitée"},
    {&rsGoToLabel, "Please enter time :", "Bitte Zeit eingeben :", "Veuillez entrer l'heure :"},
    {&rsGoToInvalid, "Please enter a correct time :", "Bitte korrekte Zeit eingeben :",
     "Veuillez entrer une heure correcte :"},
    {&rsReadingFile, "Reading file..", "Datei lesen..", "Lecture du fichier.."},
    {&rsReadAbort, "Cancel", "Abbruch", "Annuler"},
    {&rsBlock, "Block", "Block", "Bloc"},
    {&rsFileCannotOpen, "File [%s] cannot be read!", "Datei [%s] kann nicht geöffnet werden !",
     "Le fichier [%s] ne peut pas être lu !"},
    {&rsFatalError, "Fatal error has occurred!", "Es ist ein schwerwiegender Fehler aufgetreten !",
     "Une erreur grave s'est produite !"},
    {&rsLoadMemoryFull,
     "Not enough memory for file [%s]: its values need about %s, %s are available. The file was read up to "
     "block %s, the rest is not shown!",
     "Nicht genügend Arbeitsspeicher für die Datei [%s]: ihre Messwerte brauchen etwa %s, verfügbar sind %s. Die "
     "Datei wurde bis Block %s gelesen, der Rest wird nicht angezeigt !",
     "Mémoire insuffisante pour le fichier [%s] : ses valeurs demandent environ %s, %s sont disponibles. Le "
     "fichier a été lu jusqu'au bloc %s, le reste n'est pas affiché !"},
    {&rsLoadNoMemory,
     "Not enough memory for file [%s]: its values need about %s, %s are available. Nothing was loaded!",
     "Nicht genügend Arbeitsspeicher für die Datei [%s]: ihre Messwerte brauchen etwa %s, verfügbar sind %s. Es "
     "wurde nichts geladen !",
     "Mémoire insuffisante pour le fichier [%s] : ses valeurs demandent environ %s, %s sont disponibles. Rien "
     "n'a été chargé !"},
    {&rsLoadDefectShown, "What could be read is shown: the values up to %s.",
     "Angezeigt wird, was gelesen werden konnte: die Messwerte bis %s.",
     "Ce qui a pu être lu est affiché : les valeurs jusqu'à %s."},
    {&rsLoadDefectNoValues, "Up to there the file holds no values.", "Bis dorthin enthält die Datei keine Messwerte.",
     "Jusque-là, le fichier ne contient aucune valeur."},
    {&rsQirName, "QIR :", "QIR :", "QIR :"},
    {&rsStartTime, "Start time :", "Startzeit :", "Heure de départ :"},
    {&rsBackExcl, "Back!", "Zurück!", "Retour!"},
    {&rsBack, "Back", "Zurück", "Retour"},
    // the chart's print preview
    {&rsPrintPreviewProperties, "&Properties", "&Eigenschaften", "&Propriétés"},
    {&rsPrintPreviewPrint, "Pri&nt", "Dru&cken", "&Imprimer"},
    {&rsPrintPreviewProportional, "&proportional", "&proportional", "&proportionnel"},
    {&rsPrintPreviewOrientation, "&Orientation", "&Orientierung", "&Orientation"},
    {&rsPrintPreviewPortrait, "&Portrait", "&Hochformat", "&Portrait"},
    {&rsPrintPreviewLandscape, "&Landscape", "&Querformat", "&Paysage"},
    {&rsPrintPreviewMargins, "&Margin (in %)", "&Rand (in %)", "&Marge (en %)"},
};
} // namespace

// Returns the rows as a view, not as a copy. The list behind it is a static local: it is built
// once, even if several threads make the first call together, and it stays in place until the
// program ends, so a caller may keep the span. If building it throws, the next call tries again.
// Rows are joined as they come: a handle listed in two tables appears twice.
std::span<const TLanguageRes> ViewerLanguageTable()
{
    // the window's rows, then those of the configuration view and the file
    // commands, then those of the statistics, limit and integral texts
    static const std::vector<TLanguageRes> all = [] {
        // The range comes from the array itself, so a row added to Table is taken over without a
        // count to adjust.
        std::vector<TLanguageRes> v(std::begin(Table), std::end(Table));
        for (const TLanguageRes& r : CfgLanguageTable()) v.push_back(r);
        // The span is named first so that begin and end below come from one and the same range. An
        // empty table adds nothing. The order fixes the positions: after 5 window rows and 2
        // configuration rows, the first row from here would have index 7.
        const std::span<const TLanguageRes> calc = CalcLanguageTable();
        v.insert(v.end(), calc.begin(), calc.end());
        const std::span<const TLanguageRes> report = ReportLanguageTable();
        v.insert(v.end(), report.begin(), report.end());
        const std::span<const TLanguageRes> layout = ReportLayoutLanguageTable();
        v.insert(v.end(), layout.begin(), layout.end());
        return v;
    }();
    // The vector converts to a span over its own rows. This holds only because the vector is
    // static and const: a normal local would leave the caller with a dangling view, and a later
    // insertion could move the rows.
    return all;
}
