#pragma once
// Texts of the logbook window, its list of earlier months and the logbook
// report, and their language table. The logbook lines themselves are not
// translated.
#include <span>

#include "foundation/uLanguage1V2.h"

extern TResString rsLogCaption, rsLogMenuFile, rsLogCurrent, rsLogHistory, rsLogMenuFilter;
extern TResString rsLogSelectUser, rsLogSelectProgram, rsLogSelectSN, rsLogAll;
extern TResString rsLogMenuPrint, rsLogPrintSetup, rsLogPreview;
extern TResString rsLogColDate, rsLogColUser, rsLogColProgram, rsLogColSN, rsLogColText;
extern TResString rsLogHistoryCaption, rsLogHistoryOK, rsLogHistoryCancel, rsLogClose;
extern TResString rsLogNotSaved, rsLogLost;
// Why the audit folder cannot be used, at the start and in the settings.
extern TResString rsAuditDirUnusable, rsAuditDirStays, rsAuditDirQuit;
extern TResString rsAuditDirMissing, rsAuditDirNotFolder, rsAuditDirNoAccess, rsAuditDirNotCreated;
extern TResString rsAuditDirOpenToOthers, rsAuditDirNotOwn, rsAuditDirWayNotOwn, rsAuditDirWayOpenToOthers;
extern TResString rsAuditFileUnreadable, rsAuditFileNotKept, rsAuditFileNotOwn, rsAuditFileLink;
// Why the other programs cannot reach the logbook (the log socket), at the start.
extern TResString rsAuditLinkUnusable, rsLogSocketTaken;

std::span<const TLanguageRes> LogbookLanguageTable();
