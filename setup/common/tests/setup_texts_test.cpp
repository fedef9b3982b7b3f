// The QirPe set-up program's text table: every row complete and tied to its
// handle, and the handles giving the chosen language after ApplyLanguage.
#include <gtest/gtest.h>

#include "foundation/tests/LanguageTableChecks.h"

#include <set>
#include <string>

#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupTexts.h"

namespace {

TEST(SetupTexts, EveryRowHasItsHandleAndThreeTexts)
{
    ExpectCompleteLanguageTable(QirPeSetupLanguageTable());
}

// Language 0 is German, 1 English and 2 French. The handles are shared by the whole program, so
// the last case leaves the German texts in place for whatever runs afterwards.
TEST(SetupTexts, JobTextsFollowTheChosenLanguage)
{
    struct TCase {
        int Language;
        const char *Done, *Invalid, *Cancelled;
    } cases[] = {
        {1, "Reading successfully completed.", "Invalid answer!", "Process cancelled!"},
        {2, "Lecture du QIR achevée avec succès.", "Réponse erronée !", "Procédure annulée !"},
        {0, "QIR erfolgreich gelesen..", "fehlerhafte Antwort !", "Aktion abgebrochen !"},
    };
    for (const TCase& c : cases) {
        // Has to come before the texts are fetched, since the job functions are expected to answer
        // in the language applied last.
        ApplyLanguageTexts(QirPeSetupLanguageTable(), c.Language);
        EXPECT_EQ(setup::QirPeJobDoneText(1), c.Done) << c.Language;
        // Code 99 yields the text for an invalid answer, whereas code 3 has its own text for a
        // cancelled job.
        EXPECT_EQ(setup::JobErrorReport(99).Text, c.Invalid) << c.Language;
        EXPECT_EQ(setup::JobErrorReport(3).Text, c.Cancelled) << c.Language;
        EXPECT_EQ(rsSetFreeze.Text(), c.Language == 1 ? "Freeze" : c.Language == 2 ? "Geler" : "Fixieren");
        EXPECT_EQ(rsSetDemoMode.Text(), c.Language == 1 ? "Demo mode" : c.Language == 2 ? "Mode démo" : "Demo-Modus");
    }
}

} // namespace
