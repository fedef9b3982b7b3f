#include "tools/common/uToolTexts.h"

#include "foundation/uLanguage1V2.h"
#include "foundation/uStreamErrors.h"

#include <iterator>

TResString rsToolNoQirFile("FEHLER: Eingabedatei [%s] ist keine Messdatei !");
TResString rsToolOutputWrite("FEHLER: Ausgabedatei [%s] kann nicht geschrieben werden !");
TResString rsToolNoQirReason("Sie ist keine Messdatei.");

namespace {

const TLanguageRes cTable[] = {
    {&rsToolNoQirFile, "ERROR: Input file [%s] is not a measurement file !",
     "FEHLER: Eingabedatei [%s] ist keine Messdatei !",
     "ERREUR : Le fichier d’entrée [%s] n’est pas un fichier de mesure !"},
    {&rsToolOutputWrite, "ERROR: Cannot write output file [%s] !",
     "FEHLER: Ausgabedatei [%s] kann nicht geschrieben werden !",
     "ERREUR : Impossible d’écrire le fichier de sortie [%s] !"},
    {&rsToolNoQirReason, "It is not a measurement file.", "Sie ist keine Messdatei.",
     "Ce n’est pas un fichier de mesure."},
};

} // namespace

std::span<const TLanguageRes> ToolTextsLanguageTable() { return cTable; }

std::string WithReason(const std::string& sText, const std::string& sReason)
{
    return sReason.empty() ? sText : sText + " " + sReason;
}

bool IsOutputFailure(std::exception_ptr Failure, std::string& sReason)
{
    // A job that ran short of memory or threads did not write its output
    // either: it is told as a write failure with the system's reason.
    return StreamErrorOfKind<EWriteError>(Failure, sReason) || IsResourceFailure(Failure, sReason);
}
