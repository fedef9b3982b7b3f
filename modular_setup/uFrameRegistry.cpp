/*
 * Answers lookups from two constant tables: a linear search over class and PC version finds the
 * frame name, and direct indexing finds the type code text. Both have a fallback, so an unknown
 * module still gets a name.
 */
#include "modular_setup/uFrameRegistry.h"

#include <iterator>

namespace modsetup {

namespace {
constexpr TFrameRegistration cRegistrations[] = {
    {0, 256, "TMBase"},
    {17, 256, "TMBase"},
    {18, 256, "TMBase"},
    {1, 528, "TMBaseRS"},
    {1, 512, "TMBaseRS"},
    {1, 256, "TMBaseRS"},
    {1, 530, "TMBaseRS"},
    {2, 290, "TMPress"},
    {2, 286, "TMPress"},
    {2, 276, "TMPress"},
    {2, 256, "TMPress"},
    {3, 256, "TMAccel"},
    {5, 256, "TMEKU6"},
    {13, 256, "TMGulvo"},
    {14, 256, "TMUZD"},
    {4, 260, "TMAccFast"},
    {4, 264, "TMAccFast"},
    {15, 256, "TMK7W4"},
    {8, 276, "TMQel2_2"},
    {8, 280, "TMQel2_3"},
    {8, 256, "TMQel2"},
    {9, 256, "TMR59"},
    {10, 256, "TMJW"},
    {12, 276, "TMGV9"},
    {12, 256, "TMGV9"},
    {16, 256, "TMDRUV"},
    {15, 260, "TMK7W3"},
    {20, 256, "TMK3_8"},
    {3, 276, "TMOMT7"},
};

// The index is the module class, so entries must keep their places: 0 is WEKO, 14 is UZD, 18 is
// WEZI.
constexpr const char* cClassNames[] = {"WEKO", "ZILT", "GV5", "OMT7", "OMTK", "EKU6", "YOFR", "YOLI", "QEL2", "R59",
                                       "JW",   "VVV",  "GV9", "LAPK", "UZD",  "K7W3", "DRUV", "WEMU", "WEZI"};
} // namespace

std::span<const TFrameRegistration> FrameRegistrations() { return cRegistrations; }

std::string FindFrameName(uint16_t Class, uint16_t PCVersion)
{
    // Both numbers must match exactly: class 2 with version 277 yields the base frame although 276
    // is registered.
    for (const auto& r : FrameRegistrations())
        if (r.Class == Class && r.PCVersion == PCVersion) return r.FrameName;
    return cBaseFrameName;
}

std::string GetModuleClassName(uint16_t Class)
{
    if (Class < std::size(cClassNames)) return cClassNames[Class];
    // Class 20 lies past the array, which ends at 18; class 19 comes out as "19".
    if (Class == 20) return "K3/8";
    return std::to_string(Class);
}

} // namespace modsetup
