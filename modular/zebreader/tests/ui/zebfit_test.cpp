// The Zeb reader's window on a laptop screen, in German and English: every
// page lies on the screen and shows its texts whole, before a read, with the
// record list (without the details box, which this reader does not offer)
// and after the download.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTreeWidget>

#include "foundation/uFormat.h"
#include "modular/zebreader/ui/uMainZeb.h"
#include "readers/tests/ui/ReaderFit.h"
#include "readers/tests/ui/ReaderWindowSupport.h"
#include "sim/SimZebRecordings.h"

namespace {

class ZebFit : public readerui::TReaderWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        TReaderWindowTest::SetUp();
        FKeptFormats = FormatSettings;
    }
    void TearDown() override
    {
        FWindow.reset();
        TReaderWindowTest::TearDown();
        language1v1::ApplyLanguage(ZebReaderLanguageTable(), 0);
        FormatSettings = FKeptFormats;
    }
    TFormatSettings FKeptFormats;
};

TEST_P(ZebFit, EveryPageFitsTheScreenAndTheDetailsBoxStaysHidden)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    language1v1::ApplyLanguage(ZebReaderLanguageTable(), GetParam());
    RegReader.FileMode = 1;
    RegReader.Report = true;
    auto model = sim::MakeZebWithRecordings(102, 4711);
    model->Ctrl = 0;
    sim::TSimLogger& logger = AddSim(model);
    CommandLine({"p:" + logger.PortName()});
    FWindow.reset(CreateZebReaderWindow(ZebReaderProgram()));
    FWindow->RunProgram = [](const std::string&, const std::vector<std::string>&) { return true; };
    FWindow->show();
    readerui::ExpectReadFits(*FWindow, "zeb_reader_" + std::to_string(GetParam()), [&] {
        EXPECT_GT(Find<QTreeWidget>("lvwInfoRecords")->topLevelItemCount(), 0);
        EXPECT_FALSE(Find<QCheckBox>("cbxInfoDetails")->isVisible());
        EXPECT_FALSE(Find<QTreeWidget>("lvwInfoDetails")->isVisible());
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, ZebFit, ::testing::Values(0, 1));

} // namespace
