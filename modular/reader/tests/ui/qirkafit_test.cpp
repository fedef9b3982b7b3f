// The QirKa reader's window on a laptop screen, in German and English: every
// page lies on the screen and shows its texts whole, before a read, with the
// record list and its details and after the download.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>

#include "foundation/tests/ui/ColumnsShown.h"
#include "foundation/uFormat.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/ui/uMainQirKa.h"
#include "readers/tests/ui/ReaderFit.h"
#include "readers/tests/ui/ReaderWindowSupport.h"

namespace {

// Runs a whole read against a simulated logger once per language and measures the window's pages
// on the way. The parameter is the language index; since language and number formats are global,
// the fixture puts both back after each run.
class QirKaFit : public readerui::TReaderWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        TReaderWindowTest::SetUp();
        FKeptFormats = FormatSettings;
        model = sim::MakeQirKaWithRecordings();
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
    }
    void TearDown() override
    {
        // The window goes first, while the logger it talks to still exists; FormatSettings comes
        // back last, so nothing the language switch does to it outlasts the test.
        FWindow.reset();
        TReaderWindowTest::TearDown();
        language1v1::ApplyLanguage(QirKaReaderLanguageTable(), 0);
        FormatSettings = FKeptFormats;
    }
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
    TFormatSettings FKeptFormats;
};

TEST_P(QirKaFit, EveryPageFitsTheScreenWithTheDetailsShown)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    language1v1::ApplyLanguage(QirKaReaderLanguageTable(), GetParam());
    // Mode 1 stops at the record list before the download, which the details step below needs.
    RegReader.FileMode = 1;
    RegReader.Report = true;
    CommandLine({"p:" + logger->PortName()});
    FWindow.reset(CreateQirKaReaderWindow(QirKaReaderProgram()));
    // Reports success without starting an output program.
    FWindow->RunProgram = [](const std::string&, const std::vector<std::string>&) { return true; };
    FWindow->show();
    // A failed ASSERT inside the lambda leaves only the lambda, not the test.
    readerui::ExpectReadFits(*FWindow, "qirka_reader_" + std::to_string(GetParam()), [&] {
        QCheckBox* details = Find<QCheckBox>("cbxInfoDetails");
        ASSERT_TRUE(details->isVisible());
        // Qt toggles a check box only on its indicator and label; the default click at the centre
        // could miss both in a wide box.
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() / 2));
        auto* modules = Find<QTreeWidget>("lvwInfoDetails");
        ASSERT_TRUE(modules->isVisible());
        ASSERT_GT(modules->topLevelItemCount(), 0);
        for (QTreeWidget* list : {Find<QTreeWidget>("lvwInfoRecords"), modules}) ExpectAllColumnsShown(*list, "details");
        readerui::ExpectPagesFit(*FWindow, "with the details", "qirka_reader_" + std::to_string(GetParam()) + "_details");
    });
}

// 0 is German, 1 English.
INSTANTIATE_TEST_SUITE_P(Languages, QirKaFit, ::testing::Values(0, 1));

} // namespace
