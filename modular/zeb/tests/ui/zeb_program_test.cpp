// The program QirZeb_set_up as the loader starts it, against a simulated Zeb
// served by qir_simlogger.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "sim/SimLogger.h"
#include "sim/SimProgramStop.h"
#include "sim/SimZeb.h"

namespace {

namespace fs = std::filesystem;

struct TProgramRun {
    TTempDir tmp;
    TProgramRun()
    {
        fs::create_directories(tmp.Path() + "run");
        fs::permissions(tmp.Path() + "run", fs::perms::owner_all);
    }
    pid_t Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{QIR_BIN_DIR "/QirZeb_set_up"};
        argv.insert(argv.end(), args.begin(), args.end());
        return SpawnQuiet(argv, {"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path() + "run",
                                 "QT_QPA_PLATFORM=offscreen"});
    }
};

TEST(ZebSetupProgram, ReadAtOnceReadsTheLoggerOnThePortGiven)
{
    TProgramRun run;
    sim::TSimLogger logger(sim::TFamily::Crc8, sim::MakeZeb(101, 777));
    const pid_t pid = run.Start({"r:s", "p:" + logger.PortName()});
    ASSERT_NE(pid, 0);
    // The read ends with the values at $02F6 and the closing 4/0.
    const bool read = logger.WaitFrames(
        [](const std::vector<sim::TSimFrame>& f) {
            for (auto& x : f)
                if ((x.Bytes[0] & 0x3F) == 6 && x.Bytes[2] == 0xF6 && x.Bytes[3] == 0x02) return true;
            return false;
        },
        20000);
    EXPECT_TRUE(read) << "the program did not read the logger";
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

TEST(ZebSetupProgram, OnlineModeOfAnotherClassEndsTheProgram)
{
    TProgramRun run;
    sim::TSimLogger logger(sim::TFamily::Crc8, sim::MakeZeb(100));
    const pid_t pid = run.Start({"r:o", "p:" + logger.PortName()});
    ASSERT_NE(pid, 0);
    EXPECT_EQ(WaitExit(pid, 30000), 0) << "the program kept running";
    EXPECT_EQ(logger.CountRequests(4, 0), 1);
}

// SIGTERM, SIGINT or SIGHUP during the read of "r:s" and of "r:o" (before its
// online view) ends the job as Cancel does, asks nothing, and ends the
// program at once: the logger hears no further request.
TEST(ZebSetupProgram, AStopDuringAJobEndsTheJobAndTheProgram)
{
    for (const char* mode : {"r:s", "r:o"}) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(sig));
            TProgramRun run;
            sim::TSimLogger logger(sim::TFamily::Crc8, sim::MakeZeb(102, 777));
            const sim::TStopDuringJob r =
                sim::StopDuringJob(logger, [&] { return run.Start({mode, "p:" + logger.PortName()}); }, sig, 4);
            EXPECT_TRUE(r.bJobRan);
            EXPECT_EQ(r.nExit, 0) << "-1: still running at the bound";
            EXPECT_LE(r.nRequestsAfter, 1);
        }
    }
}

} // namespace
