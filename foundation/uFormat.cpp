// STAND-IN, replaced by the shared formatter (see uFormat.h).
#include "foundation/uFormat.h"

TFormatSettings FormatSettings;
