/*
 * Keeps the window's texts in one macro list, so that a handle, its German start text and its
 * translations cannot drift apart. The list takes the name of another macro, X, and applies it
 * once per text; it is expanded below into the extern declarations and in the source file into the
 * definitions and the language rows. A new text therefore needs just one new X entry. Code that
 * shows a text refers to the handle, while a build's language table gets the same handles by
 * address through OnlineWindowLanguageRows.
 */
#pragma once
// The texts of the online window that every CRC-8 build shows alike (German
// built in, English and French in the rows). A build's table adds its own
// rows (titles, message box captions, error texts) to these.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIR_ONLINE_TEXTS(X)                                                                                      \
    X(rsOnlV, "V", "V", "V")                                                                                     \
    X(rsOnlColSelect, "Auswahl", "Select", "Sélectionner")                                                       \
    X(rsOnlColModul, "Modul", "Module", "Module")                                                                \
    X(rsOnlColSensor, "Sensor", "Sensor", "Capteur")                                                             \
    X(rsOnlColUnit, "Einheit", "Unit", "Unité")                                                                  \
    X(rsOnlPort, "Port", "Port", "Port")                                                                         \
    X(rsOnlSearch, "&Suchen", "&Search", "&Rechercher")                                                          \
    X(rsOnlStop, "&Stopp", "&Stop", "&Arrêt")                                                                    \
    X(rsOnlAllOn, "Alle &ein", "Select &all", "Sélectionner &tout")                                              \
    X(rsOnlAllOff, "Alle &aus", "Select &none", "Sélectionner &aucun")                                           \
    X(rsOnlNext, "&Weiter >", "Nex&t >", "&Suivant >")                                                           \
    X(rsOnlExit, "E&nde", "E&xit", "&Quitter")                                                                   \
    X(rsOnlBack, "< &Zurück", "< &Back", "< &Retour")                                                            \
    X(rsOnlStart, "S&tart", "S&tart", "&Démarrage")                                                              \
    X(rsOnlContinue, "&Fortsetzen", "&Continue", "&Continuer")                                                   \
    X(rsOnlStartTime, "Startzeit:", "Start time:", "Temps de démarrage :")                                       \
    X(rsOnlRecordState, "Recordstatus:", "state of record:", "État de l’enregistrement des données :")           \
    X(rsOnlInactive, "inaktiv", "inactive", "inactif")                                                           \
    X(rsOnlActive, "aktiv", "active", "actif")                                                                   \
    X(rsOnlPreparing, "in Vorbereitung", "in preparation", "en préparation")                                     \
    X(rsOnlMenuFile, "Datei", "File", "Fichier")                                                                 \
    X(rsOnlTemplateUse, "Vorlage anwenden..", "Use template..", "Utiliser le modèle..")                          \
    X(rsOnlTemplateSave, "Als Vorlage speichern..", "Save as template..", "Enregistrer en tant que modèle..")    \
    X(rsOnlSaveAs, "Speichern unter..", "Save as..", "Enregistrer sous..")                                       \
    X(rsOnlMenuView, "Ansicht", "View", "Affichage")                                                             \
    X(rsOnlGraph, "Graph", "Graph", "Graphique")                                                                 \
    X(rsOnlMonitor, "Monitor", "Monitor", "Écran")                                                               \
    X(rsOnlClear, "löschen", "Clear", "Effacer")                                                                 \
    X(rsOnlProperties, "Eigenschaften", "Properties", "Caractéristiques")                                        \
    X(rsOnlGridLine, "Gitterlinie", "Grid line", "Ligne de quadrillage")                                         \
    X(rsOnlLeft, "links", "left", "à gauche")                                                                    \
    X(rsOnlRight, "rechts", "right", "à droite")                                                                 \
    X(rsOnlLegend, "Legende", "Legend", "Légende")                                                               \
    X(rsOnlStartTimeItem, "Startzeit", "Start time", "Temps de démarrage")                                       \
    X(rsOnlRate, "Aktualisierungsrate", "Refresh rate", "Taux de mise à jour")                                   \
    X(rsOnlTimeWindow, "Zeitfenster", "Time window", "Créneau temporel")                                         \
    X(rsOnlAutomatic, "automatisch", "automatic", "automatique")                                                 \
    X(rsOnlManual, "manuell", "manual", "manuel")                                                                \
    X(rsOnlFont, "Schriftart wählen...", "Select font...", "Sélectionner police...")                             \
    X(rsOnlNumber, "Nummer", "Number", "Numéro")                                                                 \
    X(rsOnlName, "Name", "Name", "Nom")                                                                          \
    X(rsOnlAxis, "Achse", "Axis", "Axe")                                                                         \
    X(rsOnlColour, "Farbe", "Colour", "Couleur")                                                                 \
    X(rsOnlWidth, "Strichstärke", "Line width", "Épaisseur de ligne")                                            \
    X(rsOnlAxisList, "\"inaktiv\",\"links\",\"rechts\"", "\"inactive\",\"left\",\"right\"",                      \
      "\"inactif\",\"à gauche\",\"à droite\"")                                                                   \
    X(rsOnlTabBottom, "Zeitachse X", "Time axis X", "Base de temps X")                                           \
    X(rsOnlTabLeft, "linke Y-Achse", "left Y axis", "Axe Y de gauche")                                           \
    X(rsOnlTabRight, "rechte Y-Achse", "right Y axis", "Axe Y de droite")                                        \
    X(rsOnlMinimum, "Minimum", "Minimum", "Minimum")                                                             \
    X(rsOnlMaximum, "Maximum", "Maximum", "Maximum")                                                             \
    X(rsOnlAxisAuto, "automatisch", "automatic", "automatique")                                                  \
    X(rsOnlIncrement, "Inkrement", "Increment", "Incrément")                                                     \
    X(rsOnlFormat, "Format", "Format", "Format")                                                                 \
    X(rsOnlSaveCancel, "&Abbruch", "&Cancel", "&Annuler")

// The list above is a single logical line held together by the backslashes. A new last entry needs
// a backslash added to the line before it, and a // comment inside the list would swallow every
// entry after it. Commas within the quoted texts are harmless, since a string literal is one macro
// argument; that is how rsOnlAxisList can hold three quoted names in one text. Their order,
// inactive, left, right, matches the channel's Axis values 0, 1 and 2, so reordering them in one
// language would make the names disagree with the numbers.
#define QIR_ONLINE_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
// No semicolon follows because each expansion brings its own: the first entry becomes "extern
// TResString rsOnlV;". The extern matters, as this header can be included by several source files
// and each handle may be defined only once. The three texts are ignored here, so a changed
// translation alters the definitions and rows but no declaration. The helper macro is undefined
// right afterwards to keep its name out of the including files, whereas QIR_ONLINE_TEXTS has to
// stay defined, because the source file expands it again after including this header.
QIR_ONLINE_TEXTS(QIR_ONLINE_DECLARE)
#undef QIR_ONLINE_DECLARE

// The rows above, for a build's language table.
std::span<const TLanguageRes> OnlineWindowLanguageRows();
