#pragma once
// Moved to foundation: INI files with the Windows profile rules.
#include "foundation/uIniFile.h"
