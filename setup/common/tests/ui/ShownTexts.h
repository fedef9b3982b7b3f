#pragma once
// The walker of the windows' texts now serves every program's tests.
#include "foundation/tests/ui/ShownTexts.h"
