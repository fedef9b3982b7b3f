// Formulas of calculated channels come from template files and typed text:
// any bytes either parse or raise ECalcFormula, and evaluation either gives a
// finite value or raises ECalcMath.
#include "tools/calc/uCalcExpress.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first bytes give the variable values, the rest is the formula.
    double values[4] = {1, -2.5, 0, 1e300};
    if (size >= 2) {
        values[0] = static_cast<int8_t>(data[0]) / 4.0;
        values[2] = static_cast<int8_t>(data[1]) * 1000.0;
        data += 2;
        size -= 2;
    }
    TCalcExpress e;
    try {
        e.SetFormula(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ECalcFormula&) {
        if (e.Calc() != 0) abort(); // no tree after a failed formula
        return 0;
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < e.Variables.Count(); ++i) e.Variables[i].Value = values[(i + round) % 4];
        try {
            if (!std::isfinite(e.Calc())) abort();
        } catch (const ECalcMath&) {
        }
    }
    return 0;
}
