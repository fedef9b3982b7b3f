// The small loggers' readers, set-ups and online programs stopped by a signal
// while the logger they talk to has fallen silent: the job asks again for
// ever, so only the stop can end it. Each program must end by its own close
// (exit code 0, well before the 8 s last resort of the message loop), and the
// logger hears at most the one request that was on its way.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "sim/SimDemo.h"
#include "sim/SimProgramStop.h"
#include "sim/SimQirXa.h"
#include "sim/SimReaderLoggers.h"

namespace {

enum class TLogger { QirTa, QirSu, QirPe, QirWe, QirXa };

std::shared_ptr<sim::TSimModel> MakeLogger(TLogger Kind)
{
    const std::vector<sim::TSimRecordingPlan> plans{{sim::SimDays(2024, 5, 14, 12, 0, 0), 600, 1024000}};
    switch (Kind) {
    case TLogger::QirSu: return sim::MakeLive(sim::MakeQirTaWithRecordings(4711, plans, 0x6607));
    case TLogger::QirPe: return sim::MakeLive(sim::MakeQirPeWithRecordings(4711, plans));
    case TLogger::QirWe: return sim::MakeLive(sim::MakeQirWeWithRecordings(4711, plans));
    case TLogger::QirXa: return sim::MakeLive(sim::MakeQirXaSystem(4711));
    case TLogger::QirTa: break;
    }
    return sim::MakeLive(sim::MakeQirTaWithRecordings(4711, plans));
}

// A logger that falls silent from its request number After + 1 on, at that
// very request: a job cannot finish between its last answer and the silence,
// however slowly the test runs beside it.
class TFallsSilent : public sim::TSimModel {
public:
    TFallsSilent(std::shared_ptr<sim::TSimModel> Model, int After) : FModel(std::move(Model)), FAfter(After) {}
    std::optional<sim::TBytes> Answer(const sim::TSimRequest& Req, sim::TSimLine& Line) override
    {
        if (++FCount > FAfter) return std::nullopt;
        return FModel->Answer(Req, Line);
    }
    bool AnySpeed(const sim::TSimRequest& Req) const override { return FModel->AnySpeed(Req); }

private:
    std::shared_ptr<sim::TSimModel> FModel;
    int FAfter, FCount = 0;
};

struct TCase {
    const char* Program;
    TLogger Logger;
    const char* Mode; // the switch that starts the job at once ("" none needed)
};

TEST(SmallLoggerPrograms, AStopWhileTheLoggerIsSilentEndsTheProgramByItsOwnClose)
{
    const TCase cases[] = {
        {"qirta_reader", TLogger::QirTa, "r:r"},  {"qirsu_reader", TLogger::QirSu, "r:r"},
        {"qirpeb_reader", TLogger::QirPe, "r:r"}, {"qirwe_reader", TLogger::QirWe, "r:r"},
        {"qirta_set_up", TLogger::QirTa, "r:s"},  {"qirsu_set_up", TLogger::QirSu, "r:s"},
        {"qirpeb_set_up", TLogger::QirPe, "r:s"}, {"qirwe_set_up", TLogger::QirWe, "r:s"},
        {"qirxa_set_up", TLogger::QirXa, ""},     {"qirta_online", TLogger::QirTa, "r:o"},
        {"qirsu_online", TLogger::QirSu, "r:o"},  {"qirpeb_online", TLogger::QirPe, "r:o"},
        {"qirwe_online", TLogger::QirWe, "r:o"},  {"qirxa_online", TLogger::QirXa, "r:o"},
    };
    // The three stop signals take the same path; each row sends one of them.
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int row = 0;
    for (const TCase& c : cases) {
        const int sig = signals[row++ % 3];
        SCOPED_TRACE(std::string(c.Program) + " signal " + std::to_string(sig));
        TTempDir tmp;
        constexpr int cAnswered = 2;
        sim::TSimLogger logger(sim::TFamily::Crc8, std::make_shared<TFallsSilent>(MakeLogger(c.Logger), cAnswered));
        std::vector<std::string> args{std::string(QIR_BIN_DIR) + "/" + c.Program};
        if (*c.Mode) args.push_back(c.Mode);
        args.push_back("p:" + logger.PortName());
        std::vector<std::string> env{"QIR_CONFIG_HOME=" + tmp.Path() + "config", "XDG_RUNTIME_DIR=" + tmp.Path(),
                                     "HOME=" + tmp.Path(), "QT_QPA_PLATFORM=offscreen"};
        // The QirXa set-up finds its base station by a search of the system's ports.
        if (c.Logger == TLogger::QirXa) env.push_back("QIR_EXTRA_PORTS=" + logger.PortName());
        const std::string errFile = tmp.Path() + "stderr.txt";
        const pid_t pid = SpawnQuiet(args, env, "/dev/null", errFile);
        ASSERT_NE(pid, 0);
        // The job has begun; then the logger has fallen silent, and the job is
        // waiting for a reply or asking again when the signal comes.
        const bool unanswered = logger.WaitFrames(
            [](const std::vector<sim::TSimFrame>& f) { return sim::RequestCount(f) > cAnswered; }, 60000);
        EXPECT_TRUE(unanswered) << "the program did not talk to the logger; it wrote: " << [&] {
            std::ifstream in(errFile);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        const int before = sim::RequestCount(logger.Frames());
        ::kill(pid, sig);
        // Generous against the 2 s a stop may take on a busy machine, and
        // below the 8 s after which the message loop would end anyway.
        EXPECT_EQ(WaitExit(pid, 6000), 0) << "-1: still running at the bound";
        EXPECT_LE(sim::RequestCount(logger.Frames()) - before, 1);
    }
}

} // namespace
