/*
 * Supplies the base model's neutral answers, the linear scaling between raw and physical values,
 * and the choice and ownership of models. A device's class and version go through FindModelClass
 * to a model class, and CreateModel turns that into an object with the creator registered for it.
 * QirList then owns the models added to it. Unknown identities and unregistered classes both end
 * in a plain TQir.
 */
#include "device/uQir.h"

#include "device/uDeviceSettings.h"
#include "foundation/uNumbers.h"

#include <bit>
#include <cmath>
#include <map>
#include <mutex>

namespace {
// Finiteness is tested after narrowing, so a double beyond the range of float, such as 1E39, also
// becomes NoValue.
float PhysicalOrNoValue(double y)
{
    float f = static_cast<float>(y);
    return std::isfinite(f) ? f : NoValue;
}

float RawOrZero(double x)
{
    float f = static_cast<float>(x);
    return std::isfinite(f) ? f : 0.0f;
}

struct TRange {
    double lo, hi;
};

// Returns false and leaves r untouched for a channel without a fixed range; IsValidValue then
// accepts the value.
bool ChannelRange(uint8_t ch, TRange& r)
{
    switch (ch) {
    case 0: r = {0, 14000}; return true;
    case 1: r = {-40, 125}; return true;
    case 2: case 3: case 4: r = {-20, 20}; return true;
    case 5: r = {0, 100}; return true;
    case 6: r = {-40, 123.8}; return true;
    case 7: r = {-55, 125}; return true;
    case 17: r = {0, 10}; return true;
    default: return false;
    }
}
} // namespace

std::string TQir::GetChName(uint8_t) { return "?"; }
std::string TQir::GetChUnit(uint8_t) { return "?"; }
float TQir::GetChValue(uint8_t) { return 0; }
float TQir::CalcChValue(uint8_t, int16_t x) { return x; }

bool TQir::GetChValue(uint8_t, float& value, std::string& text)
{
    value = 0;
    text.assign(1, '?'); // (not = "?": a false -Wrestrict of GCC 12)
    return false;
}

bool TQir::IsValidValue(uint8_t ch, float value)
{
    // NaN is refused even when range checking is switched off. With checking on, both bounds count
    // as valid: channel 5 accepts 0 and 100.
    if (std::isnan(value)) return false;
    if (!SettingCheckRange()) return true;
    TRange r;
    if (!ChannelRange(ch, r)) return true;
    // At full precision: the Single nearest 123.8 lies above the bound.
    const double v = value;
    return v >= r.lo && v <= r.hi;
}

std::string TQir::GetValueStr(uint8_t, float) { return "?"; }
int16_t TQir::GetInvLimitValue(uint8_t, float) { return 0; }
float TQir::GetLimitValue(uint8_t, int16_t) { return 0; }
void TQir::FillDemoMode() {}
void TQir::SaveToFile() {}
std::string TQir::GetName() { return "?"; }
bool TQir::IsKnownVersion(uint16_t, uint16_t) { return false; }
bool TQir::IsGAPValue(uint8_t, int16_t) { return false; }

float TQir::CalcY(float x, float ofs, float gain)
{
    return PhysicalOrNoValue(double(x) * gain + ofs);
}

float TQir::CalcX(float y, float ofs, float gain)
{
    if (gain == 0) return 0;
    return RawOrZero((double(y) - ofs) / gain);
}

float TQir::CalcY(float x, float X0, float Y0, float X1, float Y1)
{
    // This test must come before the next one, which four zeros would also meet, giving NoValue
    // instead of the input.
    if (X0 == 0 && Y0 == 0 && X1 == 0 && Y1 == 0) return x;
    if (X1 == X0) return NoValue;
    // The points (10, 0) and (20, 5) give gain 0.5 and ofs -5, so x = 14 becomes 2; CalcX with the
    // same points turns 2 back into 14.
    const float gain = static_cast<float>((double(Y1) - Y0) / (double(X1) - X0));
    const float ofs = static_cast<float>(Y0 - double(X0) * gain);
    return CalcY(x, ofs, gain);
}

float TQir::CalcX(float y, float X0, float Y0, float X1, float Y1)
{
    if (X0 == 0 && Y0 == 0 && X1 == 0 && Y1 == 0) return y;
    if (X1 == X0) return 0;
    const float gain = static_cast<float>((double(Y1) - Y0) / (double(X1) - X0));
    const float ofs = static_cast<float>(Y0 - double(X0) * gain);
    // A flat line arrives here with gain 0, which the three-argument form catches before dividing.
    return CalcX(y, ofs, gain);
}

bool TQir::ConvertADXL(int16_t& ret, int16_t inp)
{
    uint16_t v = static_cast<uint16_t>(inp) & 0x3FFF;
    // Bit 13 is the sign and is copied into bits 14 and 15: 0x3FFF gives -1, 0x2000 gives -8192
    // and 0x1FFF gives 8191.
    if (v & 0x2000) v |= 0xC000;
    ret = static_cast<int16_t>(v);
    return true;
}

TQir* TQirList::Add(std::unique_ptr<TQir> Qir)
{
    FItems.push_back(std::move(Qir));
    // The returned pointer is only borrowed. It survives further additions, as the list moves its
    // owning pointers and not the models, but Delete of this entry or Clear ends it.
    return FItems.back().get();
}

void TQirList::Delete(int Index)
{
    // An index outside the list is ignored. Erasing the last entry makes the one before it the
    // active model.
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TQirList::Clear()
{
    FItems.clear();
}

TQir* TQirList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

TQirList& QirList()
{
    static TQirList list;
    return list;
}

bool IsKnownQirPeVersion(uint16_t Version)
{
    // The high byte is the major and the low byte the minor number: 0x030E is 3.14 and known,
    // 0x030F is not. A version missing here makes FindModelClass choose the plain model.
    const unsigned major = Version >> 8, minor = Version & 0xFF;
    switch (major) {
    case 1: return minor <= 8;
    case 2: return minor == 0;
    case 3: return minor <= 14;
    case 4: return minor <= 4;
    case 5: return minor <= 28;
    default: return false;
    }
}

bool IsKnownQirTaVersion(uint16_t Version)
{
    const unsigned major = Version >> 8, minor = Version & 0xFF;
    return (major == 0 && minor <= 1) || (major == 1 && minor <= 34);
}

TQirModelClass FindModelClass(uint16_t IdClass, uint16_t Version)
{
    switch (IdClass) {
    case 0x6601:
        return IsKnownQirPeVersion(Version) ? TQirModelClass::mcQirPe : TQirModelClass::mcQir;
    case 0x6606:
    case 0x6607:
        return IsKnownQirTaVersion(Version) ? TQirModelClass::mcQirTa : TQirModelClass::mcQir;
    default:
        return TQirModelClass::mcQir;
    }
}

namespace {
std::mutex gCreatorMutex;
// The map is created on first use, so model units can register from their static initialisers
// whatever order the units are initialised in.
std::map<TQirModelClass, TQirCreator>& Creators()
{
    static std::map<TQirModelClass, TQirCreator> creators;
    return creators;
}
} // namespace

void RegisterModelClass(TQirModelClass ModelClass, TQirCreator Create)
{
    std::lock_guard<std::mutex> lock(gCreatorMutex);
    // Registering a class again replaces its earlier creator.
    Creators()[ModelClass] = Create;
}

std::unique_ptr<TQir> CreateModel(TQirModelClass ModelClass)
{
    TQirCreator create = nullptr;
    {
        // The lock covers only the lookup. The creator runs after its release, so it may itself
        // register or create models without a deadlock.
        std::lock_guard<std::mutex> lock(gCreatorMutex);
        auto it = Creators().find(ModelClass);
        if (it != Creators().end()) create = it->second;
    }
    // A creator registered for mcQir is not used; that class gives a plain TQir.
    if (create && ModelClass != TQirModelClass::mcQir) return create();
    return std::make_unique<TQir>();
}
