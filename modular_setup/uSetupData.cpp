/*
 * Looks up parameter bytes by address and turns a version word into the text the frames show.
 */
#include "modular_setup/uSetupData.h"

#include <cstdio>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"

namespace modsetup {

TResString rsAddressNotFound("EEPROM-Adresse $ \"%s\" nicht gefunden !");

uint8_t TDataList::GetValue(int16_t Addr) const
{
    for (const auto& item : *this)
        if (item->FAddr == Addr) return item->FValue;
    char hex[16];
    // The int32_t step sign-extends the address: 10 prints as 0A, -1 as FFFFFFFF.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<int32_t>(Addr)));
    throw EAddressNotFound(Format(LoadResText(rsAddressNotFound), {std::string(hex)}));
}

std::string ModuleVersionText(uint16_t Version)
{
    return std::to_string(Version >> 8) + "." + std::to_string(Version & 0xFF);
}

} // namespace modsetup
