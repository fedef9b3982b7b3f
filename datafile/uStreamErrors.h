#pragma once
// Moved to foundation: the platform layer's file and stream errors.
#include "foundation/uStreamErrors.h"
