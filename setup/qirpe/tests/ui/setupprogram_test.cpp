// The program qirpeb_set_up as the loader starts it ("r:s", "p:<port>"),
// against a simulated QirPe: it reads the logger at once and keeps running.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"

namespace {

namespace fs = std::filesystem;

TEST(SetupProgram, StartedWithReadAtOnceReadsTheLoggerOnThePortGiven)
{
    TTempDir tmp;
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    auto model = std::make_shared<sim::TSimQirPe>();
    model->IdVersion = model->IdVersionPc = 0x051A;
    model->SerialNumber = 200013;
    model->SnFlag = 1;
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    const pid_t pid =
        SpawnQuiet({QIR_BIN_DIR "/qirpeb_set_up", "r:s", "p:" + logger.PortName()},
                   {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                    "QT_QPA_PLATFORM=offscreen"});
    ASSERT_NE(pid, 0);

    // A read asks for the settings block by block (command 8, some thirty requests).
    const bool read = logger.WaitRequests(8, 25, 20000);
    std::string seen;
    for (int c = 0; c < 16; ++c) seen += std::to_string(c) + ":" + std::to_string(logger.CountRequests(c)) + " ";
    EXPECT_TRUE(read) << "the program did not read the logger: " << seen;
    EXPECT_GT(logger.CountRequests(1), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

} // namespace

// Every text the program's windows show has a row of its text table: the
// pages and dialogs, the shared dialogs and the device errors its jobs report
// (an English window shows no German).
TEST(SetupProgram, TextTableHasARowForEveryText)
{
    helpertest::ExpectEveryTextHasARow(setupui::QirPeSetupProgramLanguageTable(), {});
}
