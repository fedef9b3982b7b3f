#pragma once
// One channel limit of the small loggers' settings records (QirPe keeps 15,
// QirTa and QirSu 18). The codes of RL and AL belong to the windows' limit
// tables; the models and job threads only carry them.
#include <cstdint>

struct TLimitRec {
    bool READ = false;  // limit in use
    uint8_t RL = 0;     // recording-limit mode code
    uint8_t AL = 0;     // alarm-limit mode code
    float VALUE1 = 0;   // physical limit values; VALUE2 only in the extended coding
    float VALUE2 = 0;
};

// The extended coding of a limit's two codes in one device byte: RL in bits 0-2,
// AL in bits 3-5.
constexpr uint8_t EncodeLimitCode(uint8_t AL, uint8_t RL)
{
    return static_cast<uint8_t>(((AL << 3) & 0x3F) | (RL & 7));
}
constexpr void DecodeLimitCode(uint8_t Code, uint8_t& AL, uint8_t& RL)
{
    RL = Code & 7;
    AL = (Code >> 3) & 7;
}
