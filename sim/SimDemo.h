#pragma once
// The demonstration logger of qir_simlogger: the simulated loggers of the
// tests with a set-up as a logger leaves the factory (a recording interval,
// its sensors recorded, a name) and live values of a logger on a desk: a
// temperature near the room's and a humidity that move a little, a full
// battery. The raw values are the logger's own encodings of those physical
// values, so the programs convert them as they convert a real logger's.
//
// The tests' models stay as they are (their fixtures rely on them); only the
// program wraps its model into TSimLive.
#include <functional>
#include <memory>

#include "sim/SimLogger.h"
#include "sim/SimQirKa.h"
#include "sim/SimQirXa.h"
#include "sim/SimReaderLoggers.h"
#include "sim/SimZeb.h"

namespace sim {

// The room at Seconds after the demo started: °C, %rH, mbar.
double DemoTemperature(double Seconds);
double DemoHumidity(double Seconds);
double DemoPressure(double Seconds);
// The battery of a logger fresh from the factory, in V.
constexpr double cDemoBattery = 3.6;
// The acceleration of a logger lying on the desk, in g, of the axis 0 x, 1 y,
// 2 z: about 1 g on z, and every cDemoKnockPeriod seconds (from half of it
// on) a knock on the desk that rings out within a quarter of a second,
// several g at first, which a shock recording catches.
constexpr double cDemoKnockPeriod = 120;
double DemoAcceleration(int Axis, double Seconds);

// Serves Model and, before each answer, lets Move set its live values for the
// simulated seconds since the logger was made (SimClock.h).
class TSimLive : public TSimModel {
public:
    using TMove = std::function<void(double Seconds)>;
    TSimLive(std::shared_ptr<TSimModel> Model, TMove Move);
    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;
    bool AnySpeed(const TSimRequest& Req) const override { return FModel->AnySpeed(Req); }
    double StartDays() const { return FStartDays; }

private:
    std::shared_ptr<TSimModel> FModel;
    TMove FMove;
    double FStartDays; // the simulated time the logger was made
};

// The factory set-up of each demo logger, and its live values at Seconds.
void DemoSetup(TSimQirTa& M);
void DemoMove(TSimQirTa& M, double Seconds);
void DemoSetup(TSimQirPe& M);
void DemoMove(TSimQirPe& M, double Seconds);
void DemoSetup(TSimQirWe& M);
void DemoMove(TSimQirWe& M, double Seconds);
// The raw value of a QirWe channel in the room at Seconds (what a recording stores).
int16_t DemoRaw(const TSimQirWe& M, int Ch, double Seconds);
void DemoSetup(TSimQirKa& M);
void DemoMove(TSimQirKa& M, double Seconds);
void DemoMove(TSimQirXa& M, double Seconds);
// A Zeb logger measures the room itself (TSimZeb::Measure), also for the rows
// of a recording it catches up: its set-up makes it do so from now on.
void DemoSetup(TSimZeb& M);
void DemoMove(TSimZeb& M, double Seconds);

// Model with its factory set-up (where it has one to give), wrapped so that
// its live values move.
template <class TModel>
std::shared_ptr<TSimModel> MakeLive(std::shared_ptr<TModel> Model)
{
    if constexpr (requires(TModel& m) { DemoSetup(m); }) DemoSetup(*Model);
    DemoMove(*Model, 0);
    auto live = std::make_shared<TSimLive>(Model, [Model](double s) { DemoMove(*Model, s); });
    // A logger that records takes the room's values at each moment it records.
    const auto seconds = [start = live->StartDays()](double Days) { return (Days - start) * 86400.0; };
    if constexpr (requires(TModel& m) { m.MoveTo; })
        Model->MoveTo = [M = Model.get(), seconds](double Days) { DemoMove(*M, seconds(Days)); };
    if constexpr (requires(TModel& m) { m.RawAt; })
        Model->RawAt = [M = Model.get(), seconds](int Ch, double Days) { return DemoRaw(*M, Ch, seconds(Days)); };
    return live;
}

} // namespace sim
