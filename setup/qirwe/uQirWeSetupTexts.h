#pragma once
// The texts of the QirWe set-up program that the QirPe set-up does not have.
// The program's table holds these rows and the QirPe set-up's rows, whose
// captions, messages and job texts the two windows share.
#include <span>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIRWE_SETUP_TEXTS(X)                                                                                        \
    X(rsWeVersion, "Version:", "Version:", "Version :")                                                             \
    X(rsWeFastPeak, "Fastpeak", "Fastpeak", "Fastpeak")                                                             \
    X(rsWeForecast, "Vorhersage", "Forecast", "Prévision")                                                          \
    X(rsWeCfgRead, "Benutzereinstellungen lesen", "Read user settings", "Lire les réglages utilisateur")             \
    X(rsWeCfgWrite, "Benutzereinstellungen schreiben", "Write user settings", "Écrire les réglages utilisateur")    \
    X(rsWeDisplay, "Anzeige", "Display", "Affichage")                                                               \
    X(rsWeDoneSettingsRead, "Einstellungen erfolgreich gelesen..", "Settings successfully read.",                   \
      "Réglages lus avec succès.")                                                                                  \
    X(rsWeShockCaption, "Assistent für eine Schockmessung", "Shock measurement assistant",                          \
      "Assistant de mesure de choc")                                                                                \
    X(rsWeWrite, "Schreiben", "Write", "Écrire")

#define QIRWE_SETUP_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
QIRWE_SETUP_TEXTS(QIRWE_SETUP_DECLARE)
#undef QIRWE_SETUP_DECLARE

// The program's table: the rows above, then the QirPe set-up's.
std::span<const TLanguageRes> QirWeSetupLanguageTable();
