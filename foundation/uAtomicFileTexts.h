#pragma once
// The reasons the atomic file writer (foundation/uAtomicFile.h) and the
// measurement-file reader give for a file they cannot write or open, as
// replaceable texts. Unlike the suite's other texts they are English until a
// language is applied: the domain code and its tests use them with no
// language loaded, and a script sees them in English when its program has
// not read the settings yet.
#include <span>

#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

extern TResString rsAfNotRegular;        // "It exists and is not a regular file."
extern TResString rsAfWriteProtected;    // "It is write-protected."
extern TResString rsAfInUse;             // "It is in use by another program."
extern TResString rsAfInUseBy;           // "It is in use by another program of the user %s."
extern TResString rsAfStickyOwner;       // "It belongs to the user %s; in this folder only %s or ..."
extern TResString rsAfBeingWritten;      // "It is being written by another program."
extern TResString rsAfBeingWrittenBy;    // ... "(its lock file \"%s\" belongs to the user %s)."
extern TResString rsAfLockChanging;      // "Its lock file keeps changing."
extern TResString rsAfNoUnusedName;      // "No unused name was found."
extern TResString rsAfNotFileName;       // "It is not a file name."
extern TResString rsAfClosed;            // "It is closed."
// The settings store's: a write of the settings that failed, and why.
extern TResString rsSettingsNotSaved;    // "The settings could not be saved in \"%s\": %s"
extern TResString rsSettingsUnreadable;  // "It cannot be read."
// A measurement file whose reading broke off before its end (damaged, cut
// short, filler in its middle), with the number of the last whole block:
// as a whole message with the file's name, and as the reason after a
// program's own text for an input that cannot be read.
extern TResString rsQirFileBreaksOff;       // "ERROR: The file [%s] breaks off after block %s: ..."
extern TResString rsQirFileBreaksOffReason; // "It breaks off after block %s: it is damaged or incomplete."

// Their rows (English, German, French). Every program applies them with the
// foundation's own rows (ApplyFoundationLanguage).
std::span<const TLanguageRes> AtomicFileLanguageTable();
