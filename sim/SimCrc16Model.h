#pragma once
// The basic requests of the modular family's interface and base module: echo
// (0, and 32 over the module bus), identity (1, and 33 of the base module),
// reads of the base parameter memory (39), and the completion poll (10) of the
// requests the device executes over time. A model of further modules derives
// from it, answers its own requests in Answer (a long-running one through
// Accept) and passes the others on to TSimCrc16Model::Answer.
#include "sim/SimLogger.h"

namespace sim {

class TSimCrc16Model : public TSimModel {
public:
    TSimCrc16Model();

    uint16_t IdClass = 1;
    uint16_t IdVersion = 0x0100;
    uint16_t IdVersionPc = 0x0100;
    std::array<uint8_t, 256> Params{}; // base parameter memory
    // Busy answers (exception 4) to request 10 before a result is given.
    int BusyPolls = 0;
    // Busy answers to a long-running request itself before it is accepted.
    int BusyRequests = 0;
    // The data bytes of the plain reply that accepts a long-running request
    // (the result comes with the poll that ends it).
    uint8_t AcceptFill = 0;

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

protected:
    // Accepts a long-running request: the reply now is a plain status, the
    // result comes with the poll that ends it.
    TBytes Accept(TBytes Result);
    static TBytes Exception(uint8_t Code);
    std::optional<TBytes> Identity(uint8_t Selector) const;

private:
    std::optional<TBytes> FPending;
    int FBusyLeft = 0;
    int FBusyRequestsLeft = -1;
};

} // namespace sim
