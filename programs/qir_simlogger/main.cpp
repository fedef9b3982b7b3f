// qir_simlogger: serves a simulated QirTa (or QirSu, QirPe) with two recordings
// in its memory, a QirWe with the same recordings, a QirXa base station with
// its radio sensors (--qirxa2: two sensors, the second out of radio reach),
// a modular QirKa (base, interface and two plug-in modules with two
// recordings each; the serial number is the base module's, six BCD digits),
// or a Zeb logger of class 100, 101 or 102 with two recordings in its memory,
// on a pseudo-terminal. Each has a set-up as it leaves the factory and live
// values of a logger on a desk (room temperature and humidity that move a
// little, a full battery). It prints
// the terminal's path on the first line of its output and serves until it
// gets SIGINT, SIGTERM or SIGHUP.
//
// --speed N runs the loggers' time N times faster than real time, so a
// recording set up in the demonstration fills in seconds. The QirWe records
// what its set-up starts; after a reset the QirXa's sensors in reach register
// again, each in the slot of its frame number.
//
// The QirTa, QirSu and QirPe record what a set-up starts, with the room's
// values, into their memory; --acc gives the QirTa (or QirSu) the
// acceleration sensor of the shock set-up's logger (the desk it lies on is
// knocked every two minutes). SIGUSR1 presses the logger's key (the QirWe's
// button); the QirKa's
// ends the countdown or the record (as the base module's "Abbruch möglich"
// allows) and says so on the output.
//
//   qir_simlogger [--sn <serial>] [--speed <N>] [--acc] [--qirsu | --qirpe | --qirwe | --qirxa | --qirxa2 | --qirka | --zeb100 | --zeb101 | --zeb102]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimClock.h"
#include "sim/SimDemo.h"
#include "sim/SimQirKa.h"
#include "sim/SimQirKaRecordings.h"
#include "sim/SimQirWeLogger.h"
#include "sim/SimQirXa.h"
#include "sim/SimReaderLoggers.h"
#include "sim/SimZebRecordings.h"

namespace {

// A logger's key that has nothing to tell about what it did.
std::function<std::string()> QuietKey(std::function<void()> Press)
{
    return [Press] {
        Press();
        return std::string();
    };
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t serial = 4711;
    uint16_t idClass = 0x6606;
    bool bQirPe = false;
    bool bQirXa = false;
    bool bQirXaPair = false;
    bool bQirWe = false;
    bool bQirKa = false;
    bool bAcc = false;
    uint16_t zebClass = 0;
    double speed = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sn") == 0 && i + 1 < argc) {
            serial = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 100000) {
                std::fprintf(stderr, "%s: --speed takes a whole number from 1 to 100000\n", argv[0]);
                return 2;
            }
            speed = static_cast<double>(n);
        } else if (std::strcmp(argv[i], "--acc") == 0) {
            bAcc = true;
        } else if (std::strcmp(argv[i], "--qirsu") == 0) {
            idClass = 0x6607;
        } else if (std::strcmp(argv[i], "--qirpe") == 0) {
            bQirPe = true;
        } else if (std::strcmp(argv[i], "--qirxa") == 0) {
            bQirXa = true;
        } else if (std::strcmp(argv[i], "--qirxa2") == 0) {
            bQirXa = bQirXaPair = true;
        } else if (std::strcmp(argv[i], "--qirwe") == 0) {
            bQirWe = true;
        } else if (std::strcmp(argv[i], "--qirka") == 0) {
            bQirKa = true;
        } else if (std::strncmp(argv[i], "--zeb10", 7) == 0 && argv[i][7] >= '0' && argv[i][7] <= '2' && !argv[i][8]) {
            zebClass = static_cast<uint16_t>(100 + argv[i][7] - '0');
        } else {
            std::fprintf(stderr,
                         "usage: %s [--sn <serial>] [--speed <N>] [--acc] [--qirsu | --qirpe | --qirwe | --qirxa | --qirxa2 | --qirka | "
                         "--zeb100 | --zeb101 | --zeb102]\n",
                         argv[0]);
            return 2;
        }
    }

    if (bAcc && (bQirPe || bQirXa || bQirWe || bQirKa || zebClass)) {
        std::fprintf(stderr, "%s: --acc is for the QirTa and the QirSu only\n", argv[0]);
        return 2;
    }

    // Signals are taken by sigwait only, so the simulator's thread never sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP); // a closed terminal
    sigaddset(&stop, SIGUSR1); // the logger's key
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    sim::SetSimSpeed(speed);

    // An older recording of 10 minutes at 1 s and the newest one of 5 minutes at 10 s.
    const std::vector<sim::TSimRecordingPlan> plans{{sim::SimDays(2024, 5, 14, 12, 0, 0), 600, 1024000},
                                                    {sim::SimDays(2024, 5, 14, 13, 30, 15), 30, 10240000}};
    std::shared_ptr<sim::TSimModel> model;
    // The logger's key, where it has one; what it did, to be printed (empty: nothing).
    std::function<std::string()> pressKey;
    sim::TFamily family = sim::TFamily::Crc8;
    int baud = 9600;
    if (bQirKa) {
        auto qirka = sim::MakeQirKaWithRecordings(); // two recordings in each module's ring
        for (int i = 0, v = static_cast<int>(serial % 1000000); i < 3; ++i, v /= 100)
            qirka->Params[7 - i] = static_cast<uint8_t>((v % 100 / 10) << 4 | v % 10);
        model = sim::MakeLive(qirka);
        pressKey = [qirka] {
            switch (qirka->PressKey()) {
            case sim::TSimQirKa::TKey::CountdownAborted: return "key: countdown aborted, no record";
            case sim::TSimQirKa::TKey::RecordEnded: return "key: record ended";
            case sim::TSimQirKa::TKey::OnlyDuringCountdown: return "key: this record may be aborted only during its countdown";
            default: return "key: no record running";
            }
        };
        family = sim::TFamily::Crc16;
        baud = 115200;
    } else if (zebClass) {
        auto zeb = sim::MakeZebWithRecordings(zebClass, serial); // two recordings in its memory
        sim::DemoSetup(*zeb);
        model = zeb;
    } else if (bQirXa) { // a slot for every frame number a sensor can be given
        model = sim::MakeLive(bQirXaPair ? sim::MakeQirXaPair(serial, sim::cSimQirXaFrames)
                                         : sim::MakeQirXaSystem(serial, sim::cSimQirXaFrames));
    } else if (bQirWe) {
        auto we = sim::MakeRecordingQirWe(serial, plans);
        model = sim::MakeLive(we);
        pressKey = QuietKey([we] { we->PressButton(); });
    } else if (bQirPe) {
        auto pe = sim::MakeQirPeWithRecordings(serial, plans);
        model = sim::MakeLive(pe);
        pressKey = QuietKey([pe] { pe->PressKey(); });
    } else {
        auto ta = sim::MakeQirTaWithRecordings(serial, plans, idClass);
        if (bAcc) sim::AddAccelerationSensor(*ta);
        model = sim::MakeLive(ta);
        pressKey = QuietKey([ta] { ta->PressKey(); });
    }
    sim::TSimLogger logger(family, model, baud);
    std::printf("%s\n", logger.PortName().c_str());
    std::fflush(stdout);

    int sig = 0;
    while (sigwait(&stop, &sig) == 0 && sig == SIGUSR1) {
        if (!pressKey) continue;
        const std::string said = logger.Modify(pressKey);
        if (said.empty()) continue;
        std::printf("%s\n", said.c_str());
        std::fflush(stdout);
    }
    return 0;
}
