#pragma once
// What a module tells about each of its channels: name, unit and the decimal
// point that scales its raw values.
#include <cstdint>
#include <string>
#include <vector>

namespace modular {

struct TChannelInfo {
    std::string FName, FUnit;
    uint8_t FDecimalPoint = 0;

    // 0.1 .. 0.00001 for decimal points 1 to 5, 1 for any other.
    double GetMul() const
    {
        static const double mul[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001};
        return FDecimalPoint >= 1 && FDecimalPoint <= 5 ? mul[FDecimalPoint] : 1.0;
    }
};

using TChannelInfos = std::vector<TChannelInfo>;

} // namespace modular
