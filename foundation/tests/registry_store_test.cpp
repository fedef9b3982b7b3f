#include "foundation/uRegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/tests/TempSettings.h"

namespace {

class RegistryStore : public TTempSettings {};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Lines the store does not own or cannot read (other programs' lines,
// comments, damaged values, a second value of one name, a damaged header and
// what follows it) survive a write byte for byte, in their place.
TEST_F(RegistryStore, WritingKeepsEveryLineItDoesNotOwn)
{
    const std::string root = "\\Software\\Tavorindo\\QIR";
    const std::string file = TRegistryStore::FileNameOf(root);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The lines after the first value of [reader], which the store owns none
    // of: a new value goes after them, but before the damaged header.
    const std::string kept = "A=sz:duplicate\r\n"
                             "B=dword:zz\n"
                             "\n"
                             "no assignment here\n"
                             "C=unknown:1\n";
    const std::string damaged = "[broken\n"
                                "D=dword:0000000a\n";
    const std::string original = "; written by another program\r\n"
                                 "loose line before any section\n"
                                 "[reader]\n"
                                 "; keep this comment\n"
                                 "A=sz:one\n" +
                                 kept + damaged +
                                 "[other.exe\\Own]\n"
                                 "Foreign=sz:\xE4 not ours \\q\n";
    std::ofstream(file, std::ios::binary) << original;

    TRegistryStore s(root);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.GetValue("reader", "a")->sData, "one");
    s.SetString("reader", "New", "v");
    s.SetString("reader", "A", "changed");
    ASSERT_TRUE(s.Flush());
    const std::string expected = "; Settings store. One section per key, values as sz:text, dword:hex, hex:bytes.\n"
                                 "; written by another program\r\n"
                                 "loose line before any section\n"
                                 "[]\n"
                                 "[other.exe]\n"
                                 "[other.exe\\Own]\n"
                                 "Foreign=sz:\xE4 not ours \\q\n"
                                 "[reader]\n"
                                 "; keep this comment\n"
                                 "A=sz:changed\n" +
                                 kept + "New=sz:v\n" + damaged;
    EXPECT_EQ(ReadBytes(file), expected);

    // Read and written again: nothing moves, nothing doubles, nothing is lost.
    TRegistryStore again(root);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetValue("reader", "New")->sData, "v");
    EXPECT_EQ(again.GetValue("reader", "A")->sData, "changed");
    again.SetInteger("", "Language", 1);
    ASSERT_TRUE(again.Flush());
    std::string twice = ReadBytes(file);
    const std::string rootLine = "[]\n";
    twice.replace(twice.find(rootLine), rootLine.size() + std::string("Language=dword:00000001\n").size(), rootLine);
    EXPECT_EQ(twice, expected);

    // Deleting a value deletes its second line too, or it would come back.
    EXPECT_TRUE(again.DeleteValue("reader", "A"));
    ASSERT_TRUE(again.Flush());
    TRegistryStore r(root);
    ASSERT_TRUE(r.Load());
    EXPECT_FALSE(r.GetValue("reader", "A").has_value());
    EXPECT_EQ(ReadBytes(file).find("A=sz:"), std::string::npos);
    EXPECT_NE(ReadBytes(file).find("; keep this comment\n"), std::string::npos);
}

// Many values in one key load, change and write back, each found by its name.
// (How the time grows with the count is bench/settings_bench's.)
TEST_F(RegistryStore, ManyValuesInOneKeyLoadChangeAndWriteBack)
{
    const std::string root = "\\Software\\Tavorindo\\QIR";
    const std::string file = TRegistryStore::FileNameOf(root);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << "[big]\n";
        for (int i = 0; i < 20000; ++i) out << "V" << i << "=dword:" << std::hex << i << std::dec << "\n";
    }
    TRegistryStore s(root);
    ASSERT_TRUE(s.Load());
    for (int i = 0; i < 20000; i += 100) ASSERT_EQ(s.GetValue("big", "v" + std::to_string(i))->iData, uint32_t(i));
    for (int i = 0; i < 1000; ++i) s.SetInteger("big", "W" + std::to_string(i), i);
    ASSERT_TRUE(s.Flush());
    TRegistryStore r(root);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.ValueNames("big").size(), 21000u);
    EXPECT_EQ(r.GetValue("big", "w999")->iData, 999u);
    EXPECT_EQ(r.GetValue("big", "v19999")->iData, 19999u);
}

} // namespace
