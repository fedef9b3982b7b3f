// Units of a card data file come from a memory card: decoding, chaining and
// the settings snapshot of arbitrary bytes must stay inside the unit.
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "readers/card/uCardData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    card::TCardCluster unit{};
    std::copy(Data, Data + std::min(Size, unit.size()), unit.begin());
    card::TCardClusterInfo info;
    const bool ok = card::DecodeCardCluster(unit, info);
    card::TCardRecord rec;
    rec.Info = info;
    rec.LastPage = info.Page;
    rec.LastTime = info.Time;
    card::TCardClusterInfo next = info;
    card::IsNextCardCluster(&rec, next, Size % 2 == 0);
    if (ok) {
        TQirPe pe;
        card::ReadCardSettingsQirPe(info, unit, &pe);
        TQirTa ta;
        card::ReadCardSettingsQirTa(info, unit, &ta);
    }
    return 0;
}
