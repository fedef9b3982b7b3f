// The shock program's text table: every row complete and tied to its handle,
// and the tree, the job texts and the time messages in the chosen language.
#include "setup/shock/uShockTexts.h"

#include <gtest/gtest.h>

#include "foundation/tests/LanguageTableChecks.h"

#include <set>
#include <string>

#include "foundation/uExceptions1V0.h"
#include "setup/shock/uShockWizard.h"

namespace {

using namespace shock;

// ApplyLanguageTexts changes text handles that the tests share, such as rsTreeValues. TearDown
// therefore goes back to language 0, the German texts, even after a failed check. The caption test
// needs that, as it looks the captions up in the German column.
class ShockTexts : public ::testing::Test {
protected:
    void TearDown() override { ApplyLanguageTexts(ShockLanguageTable(), 0); }
};

TEST_F(ShockTexts, EveryRowHasItsHandleAndThreeTexts)
{
    ExpectCompleteLanguageTable(ShockLanguageTable());
}

// Every caption the tree can show is a row of the table: one image per branch.
TEST_F(ShockTexts, EveryCaptionOfTheTreeHasItsRow)
{
    std::set<std::string> german;
    for (const TLanguageRes& r : ShockLanguageTable()) german.insert(r.DEU);
    struct TBranch {
        qirta::TFAST_MODE FastMode;
        uint16_t Mask;
        uint8_t StartMode, StopMode, Ctrl;
    } branches[] = {
        {qirta::cFAST_SHOCK, 0x1FE3, 2, 2, 1}, {qirta::cFAST_OFF, 0, 3, 3, 1}, {qirta::cFAST_SHOCK, 0x0080, 1, 0, 2},
        {qirta::cFAST_OFF, 0, 0, 0, 0},        {qirta::cFAST_OFF, 0, 4, 0, 1},
    };
    std::set<std::string> captions;
    for (const TBranch& b : branches) {
        qirta::TQirTa q;
        q.REC_FAST = b.FastMode;
        q.REC_STD_MASK = b.Mask;
        q.REC_STARTMODE = b.StartMode;
        q.REC_STOPMODE = b.StopMode;
        q.REC_CTRL = b.Ctrl;
        q.INT_CFG.Include(qirta::cINT_EXT_SHOCK);
        for (const TTreeNode& top : ConfigurationTree(q)) {
            captions.insert(top.Caption);
            if (top.Caption == rsTreeValues.Text()) continue; // the logger's channel names
            for (const TTreeNode& c : top.Children) captions.insert(c.Caption);
        }
    }
    // Taken out before the lookup, so a branch that shows "?" does not fail for want of a table
    // row.
    captions.erase("?");
    // Sets a floor: if the trees came out nearly empty, the loop below would have little to check
    // and would still pass.
    EXPECT_GE(captions.size(), 28u);
    for (const std::string& c : captions) EXPECT_TRUE(german.count(c)) << c;
}

TEST_F(ShockTexts, TreeJobsAndMessagesFollowTheLanguage)
{
    // German stands last, so the test also covers the way back from French to language 0.
    struct TCase {
        int Language;
        const char *Device, *Starts, *Ring, *Yes, *Done, *Start, *Port;
    } cases[] = {
        {1, "Device information", "Recording starts by push-button", "Ring buffer mode", "yes",
         "Reading successfully completed.", "Aborted because invalid start time!", "Cannot open serial port !"},
        {2, "Informations sur l’appareil", "L’enregistrement démarre par bouton-poussoir", "Mode mémoire circulaire",
         "oui", "Lecture du QIR achevée avec succès.", "Interruption, l’heure de démarrage n’est pas valable !",
         "Impossible d’ouvrir le port série !"},
        {0, "Geräteinformationen", "Aufzeichnung startet durch Taster", "Ringspeichermodus", "ja",
         "QIR erfolgreich gelesen..", "Abbruch, da die Startzeit ungültig ist!", "Kann seriellen Port nicht öffnen !"},
    };
    qirta::TQirTa q;
    q.REC_CTRL = 1;
    q.REC_STARTMODE = 2;
    q.REC_STARTTIME = 40000;
    q.REC_OPT = 0; // ring memory
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        ApplyLanguageTexts(ShockLanguageTable(), c.Language);
        // Mode 3 yields the push-button text expected in tree[1]; further down the mode returns to
        // 2, where the start time is expected to be refused.
        q.REC_STARTMODE = 3;
        const auto tree = ConfigurationTree(q);
        EXPECT_EQ(tree[0].Caption, c.Device);
        EXPECT_EQ(tree[1].Text, c.Starts);
        EXPECT_EQ(tree.back().Children[3].Caption, c.Ring);
        EXPECT_EQ(tree.back().Children[3].Text, c.Yes);
        EXPECT_EQ(JobDoneText(1), c.Done);
        q.REC_STARTMODE = 2;
        std::string msg;
        // The start time of 40000 lies below the 46000 passed in, so the check has to fail and
        // fill msg.
        EXPECT_FALSE(CheckStartStopTimes(q, 46000, msg));
        // Compares just the first line of the message. Without a line break find returns npos, and
        // substr then yields the whole text.
        EXPECT_EQ(msg.substr(0, msg.find('\n')), c.Start);
        EXPECT_EQ(GetExceptionText(2), c.Port);
    }
}

} // namespace
