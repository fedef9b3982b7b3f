#pragma once
// Constants that the programs and the logger firmware agree on and that the
// protocol leaves to the two of them. The programs and the simulated loggers
// (sim/) take them from here only.
#include <array>
#include <cstdint>

namespace device {

// Echo handshake of the port search and of the modular interface: the PC sends
// these five data bytes, the device answers the two values (CRC-8 family at
// reply bytes 2 and 3, modular family at reply bytes 1 and 2).
constexpr std::array<uint8_t, 5> cEchoRequest{1, 11, 21, 31, 41};
constexpr std::array<uint8_t, 2> cEchoReply{2, 12};

// Write guard G1/G2 of the small loggers: the logger carries out an erase,
// factory write or restart only with this pair (the page erase sends it in the
// order G2, G1).
constexpr uint8_t cGuardG1 = 0x5A;
constexpr uint8_t cGuardG2 = 0xC3;

// The further guard pairs of QirWe: B1/B2 opens and closes its configuration
// blocks, R1/R2 restarts it, I1/I2 opens its internal access. Like G1/G2 they
// are never logged.
constexpr uint8_t cGuardB1 = 0xA7;
constexpr uint8_t cGuardB2 = 0x1E;
constexpr uint8_t cGuardR1 = 0x69;
constexpr uint8_t cGuardR2 = 0x96;
constexpr uint8_t cGuardI1 = 0x3D;
constexpr uint8_t cGuardI2 = 0xE2;

} // namespace device
