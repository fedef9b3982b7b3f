#pragma once
// A set of up to 32 members of an enumeration, bit k = the member of ordinal k,
// as the settings records of the loggers keep their option and configuration sets.
#include <cstdint>
#include <initializer_list>

template <class E>
class TSmallSet {
public:
    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<E> Members)
    {
        for (E e : Members) Include(e);
    }
    static constexpr TSmallSet FromBits(uint32_t Bits)
    {
        TSmallSet s;
        s.FBits = Bits;
        return s;
    }

    constexpr bool Contains(E e) const { return (FBits >> static_cast<unsigned>(e)) & 1u; }
    constexpr void Include(E e) { FBits |= Mask(e); }
    constexpr void Exclude(E e) { FBits &= ~Mask(e); }
    constexpr void Set(E e, bool bOn) { bOn ? Include(e) : Exclude(e); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr void Clear() { FBits = 0; }
    constexpr bool operator==(const TSmallSet&) const = default;

private:
    static constexpr uint32_t Mask(E e) { return 1u << static_cast<unsigned>(e); }
    uint32_t FBits = 0;
};
