/*
 * Decides from the absolute difference whether two recordings started together.
 */
#include "readers/uReadOut.h"

#include <cmath>

bool StartedTogether(double StartDaysA, double StartDaysB)
{
    return std::fabs(StartDaysA - StartDaysB) * 86400.0 < cSameStartSec - 1e-6;
}
