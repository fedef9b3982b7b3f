#pragma once
// The language table of each online program: the window's rows, the file
// dialogs' names, the device error texts and, for QirXa, its own rows.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"
#include "online/variants/uOnlineBuild.h"

extern TResString rsXaQuit;         // "Möchten Sie wirklich das Programm beenden ?"
extern TResString rsXaSaveConv;     // "Speichern und CSV-Datei erstellen.."
extern TResString rsXaBackupFailed; // "Datei [%s] kann nicht geschrieben werden !"

std::span<const TLanguageRes> OnlineLanguageTable(online::TOnlineBuildId Id);
