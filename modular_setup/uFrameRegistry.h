#pragma once
// Which frame knows which parameter-memory layout: one row per (module class,
// PC version), in the order the program registers them, so that the first
// match wins. The frames themselves are Qt widgets (ui/uFrameClassList.h,
// which fills the frame registry from this table); the table and its lookup
// are plain data, tested headless.
#include <cstdint>
#include <span>
#include <string>

namespace modsetup {

struct TFrameRegistration {
    uint16_t Class;
    uint16_t PCVersion;
    const char* FrameName; // the frame class, e.g. "TMPress"
};

// Every registration of the program, in its order.
std::span<const TFrameRegistration> FrameRegistrations();

// The name of the frame class for a module: the first row with this class and
// PC version, else "TBaseFrame" (the page of a module no frame knows).
std::string FindFrameName(uint16_t Class, uint16_t PCVersion);
constexpr const char* cBaseFrameName = "TBaseFrame";

// The type code text of a module class ("WEKO", "ZILT", ...), handed to its
// frame as the default module name; any other class its decimal number.
std::string GetModuleClassName(uint16_t Class);

} // namespace modsetup
