#include "foundation/uRegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/tests/TempSettings.h"

namespace {

class RegistryStore : public TTempSettings {};

TEST_F(RegistryStore, TypedValuesSurviveAFileRoundTrip)
{
    const std::string root = "\\Software\\Tavorindo\\QIR";
    {
        TRegistryStore s(root);
        ASSERT_TRUE(s.Load());
        s.SetString("", "Comport", "COM3");
        s.SetInteger("", "Language", -1);
        s.SetBinary("\\reader", "Blob", {0x00, 0xFF, 0x10});
        // texts that would break a naive line format
        s.SetString("\\reader", "a=b[;\\c", "line1\nline2\r\\end =[x]");
        s.SetString("qir.exe\\UserTools", "Extra Tool", "");
        ASSERT_TRUE(s.Flush());
    }
    EXPECT_EQ(TRegistryStore::FileNameOf(root), Dir() + "/config/Software/Tavorindo/QIR.ini");
    TRegistryStore r(root);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.GetValue("", "comport")->sData, "COM3"); // names without regard to case
    EXPECT_EQ(r.GetValue("", "Language")->Type, TRegType::rtInteger);
    EXPECT_EQ(static_cast<int32_t>(r.GetValue("", "Language")->iData), -1);
    EXPECT_EQ(r.GetValue("\\READER\\", "Blob")->Bytes, (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(r.GetValue("reader", "a=b[;\\c")->sData, "line1\nline2\r\\end =[x]");
    EXPECT_TRUE(r.KeyExists("\\qir.exe")); // parents exist with their children
    EXPECT_EQ(r.KeyNames("\\qir.exe"), std::vector<std::string>{"UserTools"});
    EXPECT_EQ(r.ValueNames("\\reader").size(), 2u);
    EXPECT_FALSE(r.GetValue("\\online", "Rate").has_value());
}

TEST_F(RegistryStore, TwoWritersKeepEachOthersValues)
{
    const std::string root = "\\Software\\Tavorindo\\QIR";
    TRegistryStore a(root), b(root);
    a.Load();
    b.Load(); // both read the empty store before either writes
    a.SetInteger("\\online", "Rate", 500);
    b.SetString("\\reader", "X", "y");
    ASSERT_TRUE(a.Flush());
    ASSERT_TRUE(b.Flush());
    TRegistryStore r(root);
    r.Load();
    EXPECT_EQ(r.GetValue("\\online", "Rate")->iData, 500u);
    EXPECT_EQ(r.GetValue("\\reader", "X")->sData, "y");
    EXPECT_TRUE(b.DeleteValue("\\reader", "X"));
    ASSERT_TRUE(b.Flush());
    r.Load();
    EXPECT_FALSE(r.GetValue("\\reader", "X").has_value());
    EXPECT_TRUE(r.GetValue("\\online", "Rate").has_value());
}

TEST_F(RegistryStore, DamagedLinesAreSkipped)
{
    auto keys = TRegistryStore::Parse("[]\nA=dword:zz\nB=sz:ok\nnoassign\nC=unknown:1\n[broken\nD=dword:0000000a\n"
                                      "E=hex:01,xyz\n[\\sec]\nF=sz:f\nF=sz:second\n");
    TRegistryStore::TKey& root = keys[""];
    ASSERT_EQ(root.Values.size(), 1u);
    EXPECT_EQ(root.Values[0].first, "B");
    // a broken section header drops its lines rather than putting them at the root
    EXPECT_EQ(keys.count("sec"), 1u);
    ASSERT_EQ(keys["sec"].Values.size(), 1u);
    EXPECT_EQ(keys["sec"].Values[0].second.sData, "f"); // the first of two equal names holds
}

} // namespace
