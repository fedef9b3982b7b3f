#pragma once
// The port search of a window test: one simulated logger is the only port, and
// the probe reports the given identity without opening it (a probe would hold
// the port that the window's job is about to open). An empty port name means
// there is no port yet.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/uQirPortList.h"

namespace sim {

inline void UseSimulatedPort(std::function<std::string()> PortName, uint16_t IdClass, uint16_t IdVerPc, uint32_t SN)
{
    class TProber : public IQirPortProber {
    public:
        TProber(uint16_t c, uint16_t v, uint32_t s) : FClass(c), FVer(v), FSN(s) {}
        void ProbeCrc8(TQirPort& p) override
        {
            p.id_class = FClass;
            p.id_ver_pc = FVer;
            p.id_sn = FSN;
            p.error = mpeOK;
        }
        void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }

    private:
        uint16_t FClass, FVer;
        uint32_t FSN;
    };
    PortSearchHooks().EnumPorts = [PortName] {
        std::vector<TQirPortEntry> ports;
        const std::string name = PortName();
        if (!name.empty()) ports.push_back({name, true});
        return ports;
    };
    PortSearchHooks().Prober = std::make_shared<TProber>(IdClass, IdVerPc, SN);
}

// A probe that waits until its search is cancelled (at most ten seconds): a
// window test closes its window while the search still runs.
class THoldingProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& p) override
    {
        Entered = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!PortProbeCancelled() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SawCancel = PortProbeCancelled();
        p.error = mpeCOM;
    }
    void ProbeCrc16(TQirPort& p) override { ProbeCrc8(p); }
    std::atomic<bool> Entered{false}, SawCancel{false};
};

} // namespace sim
