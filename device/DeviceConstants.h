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

// Write guard of the small loggers (QirPe, QirTa, QirSu; the QirWe erase uses
// the same pair): the erase, factory-write and restart requests carry these two
// bytes, which the logger checks before it acts (the page erase sends them in
// the opposite order).
constexpr uint8_t cGuardG1 = 0x5A;
constexpr uint8_t cGuardG2 = 0xC3;

} // namespace device
