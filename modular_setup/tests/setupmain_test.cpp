// The main window's rules without the window: mode titles, the "n:"/"d:"
// substitution, the meter, the password letter and the module check.
#include <gtest/gtest.h>

#include "foundation/uFormat.h"
#include "modular_setup/uSetupMain.h"

namespace {

using namespace modsetup;

TEST(SetupMain, SubstitutionOfTheSwitches)
{
    // Blanks around the numbers are allowed, as the second switch shows.
    const TSubstitution s{ParseModuleIdentity("9,0,256"), ParseModuleIdentity(" 10 , 1 , 256 ")};
    EXPECT_EQ(s.From, (TModuleIdentity{9, 0, 256}));
    EXPECT_EQ(s.To, (TModuleIdentity{10, 1, 256}));
    // The version given with "n:" takes no part.
    EXPECT_EQ(SubstituteModule(s, {9, 0x0105, 256}), (TModuleIdentity{10, 1, 256}));
    EXPECT_EQ(SubstituteModule(s, {9, 0, 260}), (TModuleIdentity{9, 0, 260}));
    // An empty substitution leaves a module as it is.
    EXPECT_EQ(SubstituteModule(TSubstitution{}, {2, 0x0122, 290}), (TModuleIdentity{2, 0x0122, 290}));
    // Exactly three whole numbers of 16 bits are accepted: 65536 is one too large, -1 too small,
    // and a missing or fourth part is refused as well.
    for (const char* bad : {"9,0", "9;0;256", "a,0,256", "9,0,65536", "9,-1,256", "", "9,0,256,1"})
        EXPECT_THROW(ParseModuleIdentity(bad), EConvertError) << bad;
    try {
        ParseModuleIdentity("9,x,256");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value"); // the first bad number
    }
}

TEST(SetupMain, MeterTitlesLetters)
{
    EXPECT_EQ(ProgressPercent(5, 0, 17), 17); // no maximum yet: the meter stays
    // 100 / 3 is cut to 33.
    EXPECT_EQ(ProgressPercent(1, 3, 0), 33);
    EXPECT_EQ(ProgressPercent(30, 30, 0), 100);
    EXPECT_EQ(ModeTitleSuffix(TAccessMode::Normal), "");
    EXPECT_EQ(ModeTitleSuffix(TAccessMode::Intern), " [Intern]");
    EXPECT_EQ(ModeTitleSuffix(TAccessMode::Debug), " [Debug]");
    EXPECT_EQ(ModeTitleSuffix(TAccessMode::ReadOnly), " [read only]");
    // The letter is the sixth character, after five of password, whatever those five are. A string
    // too short to have one counts as "d", nothing to change.
    EXPECT_EQ(PasswordLetter("ab   w"), 'w');
    EXPECT_EQ(PasswordLetter(std::string(5, '\0') + "x"), 'x');
    EXPECT_EQ(PasswordLetter("ab"), 'd');
    TDataList l;
    // Five items at 250 to 254 result; the letter at the end must not become a sixth.
    AddPasswordBytes("xy   w", l);
    std::vector<std::pair<int, int>> items;
    for (auto& d : l) items.push_back({d->FAddr, d->FValue});
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{250, 'x'}, {251, 'y'}, {252, ' '}, {253, ' '}, {254, ' '}}));
}

TEST(SetupMain, TheLoggerOfTheLastRead)
{
    TModuleVersionList found;
    for (uint16_t c : {0, 1, 2, 8}) found.Add(c, 0x0100, 0x0100, "");
    const std::vector<uint16_t> read = {0, 1, 2, 8};
    // Length and order both count, so the same classes with two swapped are another logger.
    EXPECT_TRUE(SameModules(read, found));
    EXPECT_FALSE(SameModules({0, 1, 2}, found));
    EXPECT_FALSE(SameModules({0, 1, 8, 2}, found));
    EXPECT_FALSE(SameModules({}, found));
    EXPECT_EQ(ModuleClasses(found), read);
}

} // namespace
