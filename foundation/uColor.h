#pragma once
// A colour as the suite stores it in settings and display-settings files:
// 0x00BBGGRR in a signed 32-bit integer (negative values are reserved for
// system colours).
#include <cstdint>

using TColor = int32_t;
