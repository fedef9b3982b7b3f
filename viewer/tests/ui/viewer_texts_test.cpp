/*
 * Applies the viewer's language table for one language number and checks the text a string
 * resource then returns. The parameter list at the end supplies the rows, and each row runs as its
 * own test. The string resources are shared by the whole program, so the fixture puts language 0
 * back after each test.
 */
#include "viewer/ui/uViewerTexts.h"

#include "foundation/uLanguage1V2.h"

#include <gtest/gtest.h>

extern TResString rsOriginalData;
extern TResString rsReportCaption, rsReportPdfTitle;

namespace {

struct TTextCase {
    int Language;
    // Held as a pointer so that the text is read only after the test body has applied the table,
    // not when the row is built.
    const TResString* Text;
    const char* Expected;
};

class ViewerTexts : public ::testing::TestWithParam<TTextCase> {
protected:
    // Without this, the last language applied would leak into whichever test runs next.
    void TearDown() override { ApplyLanguageTexts(ViewerLanguageTable(), 0); }
};

TEST_P(ViewerTexts, TableGivesTheTextOfTheLanguage)
{
    const TTextCase& c = GetParam();
    ApplyLanguageTexts(ViewerLanguageTable(), c.Language);
    EXPECT_EQ(c.Text->Text(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    TellingRows, ViewerTexts,
    ::testing::Values(TTextCase{1, &rsOriginalData, "(original data)"},
                      TTextCase{2, &rsOriginalData, "(données originales)"},
                      TTextCase{0, &rsOriginalData, "(Originaldaten)"},
                      TTextCase{1, &rsSaveSettingsQuestion, "Do you want to save the current settings ?"},
                      TTextCase{1, &rsFatalError, "Fatal error has occurred!"},
                      TTextCase{1, &rsFileCannotOpen, "File [%s] cannot be read!"},
                      TTextCase{1, &rsReadingFile, "Reading file.."},
                      TTextCase{1, &rsSaveFileFirst, "Please save file first!"},
                      TTextCase{2, &rsReportCaption, "Rapport imprimé"},
                      TTextCase{1, &rsReportPdfTitle, "Save to PDF file"}));

} // namespace
