#pragma once
// A simulated QirTa, QirSu or QirPe with a ring memory that records: the
// reader memory of SimReaderMemory.h whose recordings go on while time passes
// (SimClock.h). A start request (6/0) hands the logger's recording set-up to
// a TSimRecorder, which from then on keeps the state of request 2/1, the
// pages of request 2/3, the newest page and the page being filled as the
// logger would, caught up to the logger's clock before every answer; a stop
// request ends the recording, an erase (10/6 .. 10/2) empties the memory.
// Until the first start or erase the memory stays exactly as it was set up,
// so the readers' fixtures keep their hand-made states.
//
// The values recorded are the model's raw values at each moment: MoveTo (set
// by MakeLive for the demonstration loggers) sets them for a simulated time;
// without it the values stand as they are.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "sim/SimClock.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"
#include "sim/SimReaderMemory.h"
#include "sim/SimSmallRecorder.h"

namespace sim {

// What the recorder takes from each model: the recording set-up, what it
// samples, the logger's clock at a simulated time, the raw value array.
TSimRecordSetup RecordSetup(const TSimQirTa& M);
TSimRecorder::TMakeSampler RecordSampler(const TSimQirTa& M);
double LoggerDays(const TSimQirTa& M, double SimDays);
const int16_t* RawValues(const TSimQirTa& M);
TSimRecordSetup RecordSetup(const TSimQirPe& M);
TSimRecorder::TMakeSampler RecordSampler(const TSimQirPe& M);
double LoggerDays(const TSimQirPe& M, double SimDays);
const int16_t* RawValues(const TSimQirPe& M);

template <class TBase>
class TSimRecordingMemory : public TSimReaderMemory<TBase> {
    using TMemory = TSimReaderMemory<TBase>;

public:
    // Sets the model's raw values to those of the simulated time Days.
    std::function<void(double Days)> MoveTo;

    // The logger's key: starts, stops or marks a recording as it was set up.
    void PressKey()
    {
        if (!FRecorder) return;
        const double now = CatchUp();
        FRecorder->Key(SimTicksOf(LoggerDays(*this, now)));
        Sync();
    }

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override
    {
        const double now = FRecorder ? CatchUp() : SimNow();
        std::optional<TBytes> r;
        switch (Req.Cmd() * 256 + Req.Sub()) {
        case 0x0600: // start
            r = TMemory::Answer(Req, Line);
            Made().Start(RecordSetup(*this), RecordSampler(*this), SimTicksOf(LoggerDays(*this, now)));
            Sync();
            return r;
        case 0x0601: // stop, unless the logger is told to ignore it
            if (this->StopsIgnored > 0 || !FRecorder) return TMemory::Answer(Req, Line);
            r = TMemory::Answer(Req, Line);
            FRecorder->Stop();
            Sync();
            return r;
        case 0x0502: { // a restart ends a recording
            const int before = this->Restarts;
            r = TMemory::Answer(Req, Line);
            if (FRecorder && this->Restarts != before) {
                FRecorder->Stop();
                Sync();
            }
            return r;
        }
        case 0x0A06: { // erase one block of pages
            r = TMemory::Answer(Req, Line);
            if (r && !r->empty() && (*r)[0] == this->GoodStatus) {
                Made();
                const int block = std::max(1, (this->Ring->EndPage() + 1) / 1024);
                this->Ring->Erase((Req.D(1) | Req.D(2) << 8) * block, block);
            }
            return r;
        }
        case 0x0A02: // the erase is complete
            r = TMemory::Answer(Req, Line);
            if (FRecorder) {
                FRecorder->Format();
                Sync();
            }
            return r;
        default:
            return TMemory::Answer(Req, Line);
        }
    }

private:
    TSimRecorder& Made()
    {
        if (!FRecorder)
            FRecorder = std::make_unique<TSimRecorder>(*this->Ring, this->LastPage, this->StopPage, this->StartPage);
        return *FRecorder;
    }

    // Everything the logger recorded until now; the simulated time it was.
    double CatchUp()
    {
        const double now = SimNow();
        const double logger = LoggerDays(*this, now);
        FRecorder->CatchUp(SimTicksOf(logger), [this, now, logger](int64_t t) {
            if (MoveTo) MoveTo(now - (logger - SimDaysOfTicks(t)));
            return RawValues(*this);
        });
        if (MoveTo) MoveTo(now);
        Sync();
        return now;
    }

    // What the logger reports, from the recorder.
    void Sync()
    {
        this->RecCtrl = FRecorder->RecCtrl();
        this->LastPage = FRecorder->LastPage();
        this->StartPage = FRecorder->StartPage();
        this->StopPage = FRecorder->StopPage();
        this->LivePage = FRecorder->LivePage();
        this->PageWords = uint16_t(this->LivePage.size() / 2);
    }

    std::unique_ptr<TSimRecorder> FRecorder;
};

} // namespace sim
