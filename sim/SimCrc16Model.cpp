/*
 * Answers the basic requests of a simulated device with six-byte replies. Commands 0 and 1 are
 * answered at once, while 32, 33 and 39 go through Accept, which stores the result for the poll
 * with command 10. Counters shared by these requests put busy answers before acceptance and before
 * the result.
 */
#include "sim/SimCrc16Model.h"

#include "device/DeviceConstants.h"

namespace sim {

namespace {
constexpr uint8_t cBusy = 4;
constexpr uint8_t cUnknownFunction = 2;
uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
} // namespace

TSimCrc16Model::TSimCrc16Model() { Params.fill(0); }

TBytes TSimCrc16Model::Exception(uint8_t Code) { return {0x40, 0, 0, 0, 0, Code}; }

TBytes TSimCrc16Model::Accept(TBytes Result)
{
    // -1 means no count is running. With BusyRequests = 2 the counter goes 2, 1, 0: two busy
    // answers, then the third request is accepted and the count reset.
    if (FBusyRequestsLeft < 0) FBusyRequestsLeft = BusyRequests;
    if (FBusyRequestsLeft > 0) {
        --FBusyRequestsLeft;
        return Exception(cBusy);
    }
    FBusyRequestsLeft = -1;
    // Replaces an earlier result that was not polled yet.
    FPending = std::move(Result);
    FBusyLeft = BusyPolls;
    return {0, AcceptFill, AcceptFill, AcceptFill, AcceptFill, AcceptFill};
}

std::optional<TBytes> TSimCrc16Model::Identity(uint8_t Selector) const
{
    if (Selector == 1) return TBytes{0, 0, Hi(IdClass), Lo(IdClass), Hi(IdVersionPc), Lo(IdVersionPc)};
    return TBytes{0, 0, 0, 0, Hi(IdVersion), Lo(IdVersion)};
}

std::optional<TBytes> TSimCrc16Model::Answer(const TSimRequest& Req, TSimLine&)
{
    auto isEcho = [&] {
        for (int i = 0; i < 5; ++i)
            if (Req.P(i + 1) != device::cEchoRequest[i]) return false;
        return true;
    };
    const TBytes echo{0, device::cEchoReply[0], device::cEchoReply[1], 0, 0, 0};
    switch (Req.Cmd()) {
    case 0:
        if (!isEcho()) return TBytes{0, 0, 0, 0, 0, 0};
        return echo;
    case 1:
        return Identity(Req.P(5));
    case 10: // completion poll
        if (!FPending) return TBytes{0, 0, 0, 0, 0, 0};
        // The result survives busy answers and is handed out once; a further poll gets the zero
        // reply.
        if (FBusyLeft > 0) {
            --FBusyLeft;
            return Exception(cBusy);
        }
        {
            TBytes r = *FPending;
            FPending.reset();
            return r;
        }
    case 32:
        return Accept(isEcho() ? echo : TBytes{0, 0, 0, 0, 0, 0});
    case 33:
        return Accept(*Identity(Req.P(5)));
    case 39: {
        uint8_t a = Req.P(2);
        TBytes r{0, 0, 0, 0, 0, 0};
        // The address wraps within the 256 bytes: a = 254 reads 254, 255, 0 and 1.
        for (int i = 0; i < 4; ++i) r[2 + i] = Params[(a + i) & 0xFF];
        return Accept(r);
    }
    default:
        return Exception(cUnknownFunction);
    }
}

} // namespace sim
