#pragma once
// The control panel main window's rules without the window: its texts, the
// reader output descriptions, where the manuals lie, and when the exit script
// may run.
#include <span>
#include <string>
#include <vector>

#include "foundation/uLanguage1V2.h"

namespace qirmain {

extern TResString rsCaption, rsVersion;
extern TResString rsTabPrograms, rsTabSettings, rsTabInfo, rsTabValidation, rsTabManuals;
extern TResString rsHeadMain, rsHeadApps, rsHeadTools;
extern TResString rsGrpComm, rsGrpFileDir, rsGrpTemplate, rsGrpAuditDir, rsGrpReport, rsGrpMisc;
extern TResString rsSearch0, rsSearch1, rsSearch2, rsSearch3;
extern TResString rsPortLabel, rsLanguageLabel, rsGrpTools, rsHeadStandardTools, rsHeadUserTools;
extern TResString rsGrpReaderFile, rsReaderNote, rsFileMode0, rsFileMode1, rsFileMode2;
extern TResString rsGrpOutput, rsOutMode0, rsOutMode1, rsOutMode2, rsOutMode3;
extern TResString rsOutText0, rsOutText1, rsOutText2, rsOutText3;
extern TResString rsColProgram, rsColFile, rsColVersion;
extern TResString rsBtnUsers, rsBtnChangePwd, rsBtnAudit, rsPwdValidTill, rsPwdUnlimited;
extern TResString rsReinstalled, rsCannotOpen, rsNoPdfViewer;

std::span<const TLanguageRes> PanelLanguageTable();
// The control panel's language callback: the foundation's, the template
// editor's, the users', the logbook's and the report window's texts and the
// panel's own table
// (last, so its formats hold). Returns what ApplyLanguage returns.
int ApplyPanelLanguage(int Language);
// The output list's description; empty for other indices.
std::string OutputModeText(int Index);

// The folder of the manuals: sExeFolder + "doc/" when that folder exists, else
// sExeFolder (with a trailing "/").
std::string ManualsFolder(const std::string& sExeFolder);
// The language a manual's file name ends with before its extension: " (DE)" 0,
// " (EN)" 1, " (FR)" 2; -1 for a name without one.
int ManualLanguage(const std::string& sFileName);
// The "*.pdf" files there (not folders): those of Language (0, 1, 2) first,
// then those without a language, then English, then the others; by name
// within each.
std::vector<std::string> ListManuals(const std::string& sFolder, int Language);

// Why the template field's file cannot be opened, in the current language
// (the system's reason, or that it is no regular file); empty when it can.
std::string TemplateUnusableReason(const std::string& sFile);

// The exit script of the control panel's folder, run through /bin/sh only when
// it is a plain file owned by root or by the installing user (the owner of the
// control panel's folder) and writable by neither group nor others.
inline const char* const cExitScript = "qir_backup.sh";
bool ExitScriptAllowed(const std::string& sScript, const std::string& sExeFolder);

// The maker's name line of the info page's about panel.
inline const char* const cMakerName = "Qir Electronics GmbH";
// The maker's contact links of the about panel, from the installation settings
// ([About] Web, Mail): a web address (http or https) and a mail address; empty
// when the installation sets none or one that is not of that kind.
std::string AboutWebAddress();
std::string AboutMailAddress();

} // namespace qirmain
