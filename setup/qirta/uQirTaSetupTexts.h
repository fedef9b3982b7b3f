#pragma once
// The texts of the QirTa and QirSu set-up window that the QirPe set-up's
// table does not hold; the window uses that table's handles for everything
// the two windows say alike.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

// X(handle, German, English, French)
#define QIRTA_SETUP_TEXTS(X)                                                                                        \
    X(rsTaShockMode, "Der QIR befindet sich im Schock-Modus ! Bitte benutzen Sie das Programm Shock !",             \
      "The QIR is in shock mode! Please use the shock program!",                                                    \
      "Le QIR est dans le choc mode! Utilisez svp le programme choc!")                                              \
    X(rsTaStatusDisplay, "Statusanzeige", "Status display", "Affichage d’état")                                     \
    X(rsTaForecast, "Vorhersage", "Forecast", "Prévision")                                                          \
    X(rsTaLimitColumn, "Limite", "Limits", "Limites")                                                               \
    X(rsTaIntern, "Intern", "Internal", "Interne")

#define QIRTA_SETUP_DECLARE(Name, DEU, ENG, FRA) extern TResString Name;
QIRTA_SETUP_TEXTS(QIRTA_SETUP_DECLARE)
#undef QIRTA_SETUP_DECLARE

// The program's table: the shared set-up rows, these, then those of pages 1 to 4.
std::span<const TLanguageRes> QirTaSetupLanguageTable();
