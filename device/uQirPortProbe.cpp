#include "device/uQirPortList.h"

namespace {
// Placeholder until the serial layer is in: every port reads as not openable.
class TNoSerialProber : public IQirPortProber {
public:
    void ProbeCrc8(TQirPort& Port) override { Port.error = mpePORT; }
    void ProbeCrc16(TQirPort& Port) override { Port.error = mpePORT; }
};
} // namespace

std::shared_ptr<IQirPortProber> CreateSerialPortProber()
{
    return std::make_shared<TNoSerialProber>();
}
