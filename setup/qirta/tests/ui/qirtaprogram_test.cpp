// The programs qirta_set_up and qirsu_set_up as the loader starts them ("r:s",
// "p:<port>"), each against a simulated logger of its class: they read the
// logger at once and keep running.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/qirta/ui/uQirTaSetupMain.h"
#include "device/uQirTa.h"
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "sim/SimLogger.h"
#include "sim/SimQirTa.h"

namespace {

namespace fs = std::filesystem;

void ReadsTheLogger(const std::string& Program, uint16_t IdClass)
{
    TTempDir tmp;
    fs::create_directories(tmp.Path() + "run");
    fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    auto model = std::make_shared<sim::TSimQirTa>();
    sim::FillQirTaSample(*model);
    model->IdClass = IdClass;
    model->FastMode = 0;
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    const pid_t pid = SpawnQuiet({std::string(QIR_BIN_DIR "/") + Program, "r:s", "p:" + logger.PortName()},
                                 {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                                  "QT_QPA_PLATFORM=offscreen"});
    ASSERT_NE(pid, 0);
    // A read asks for the recording set-up (command 3) and the settings (command 8).
    EXPECT_TRUE(logger.WaitRequests(8, 10, 20000)) << Program << " did not read the logger";
    EXPECT_TRUE(logger.WaitRequests(3, 4, 20000)) << Program;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << Program << " ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

TEST(QirTaSetupProgram, QirTaSetUpReadsAQirTa) { ReadsTheLogger("qirta_set_up", qirta::cClassQirTa); }
TEST(QirTaSetupProgram, QirSuSetUpReadsAQirSu) { ReadsTheLogger("qirsu_set_up", qirta::cClassQirSu); }

} // namespace

// Every text the program's windows show has a row of its text table: the
// pages and dialogs, the shared dialogs and the device errors its jobs report
// (an English window shows no German).
TEST(QirTaSetupProgram, TextTableHasARowForEveryText)
{
    helpertest::ExpectEveryTextHasARow(qirtasetup::QirTaSetupProgramLanguageTable(), {});
}
