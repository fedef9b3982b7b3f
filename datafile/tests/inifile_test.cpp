/*
 * Pins down how INI text is parsed, edited in memory and written back, and how floating-point
 * numbers turn into text and return. The INI tests write literal bytes to a file in a temporary
 * directory, open a TWinIniFile on the path and check its answers. Edits show in Text() straight
 * away, whereas the file on disk is compared only after UpdateFile. The float tests need no file
 * and run tables of values through the two conversion functions.
 */
#include "datafile/uIniFile.h"
#include "datafile/uQisFloatText.h"
#include "datafile/uStreamErrors.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public TTempDirTest {
protected:
    // Both helpers use one fixed name, so Read returns what an ini object has written to the path
    // that Write handed out.
    std::string Write(const std::string& bytes) { return TTempDirTest::Write(bytes, "t.ini"); }
    std::string Read() const { return TTempDirTest::Read("t.ini"); }
};

TEST_F(IniFileTest, ReadsAsWindowsDoes)
{
    // The literal around \xB0 is split because a hex escape swallows every hex digit after it, and
    // C is one. Some lines end in a bare \n, which must be accepted like \r\n.
    TWinIniFile ini(Write("; a comment\r\n"
                          "[General]\r\n"
                          "  Title =  '  padded '  \r\n"
                          "Double=\"dq\"\r\n"
                          "Half='open\r\n"
                          "Mixed='x\"\r\n"
                          "Empty=\r\n"
                          "title=second wins nothing\r\n"
                          "[general]\r\n"
                          "Other=1\n"
                          "[Umlaut]\n"
                          "Unit=\xB0" "C\n"));
    // Blanks outside the quotes go, then one pair of quotes; the blanks inside stay. The later
    // "title" is the same key, so it loses to the first.
    EXPECT_EQ(ini.ReadString("GENERAL", "title", "-"), "  padded ");
    EXPECT_EQ(ini.ReadString("General", "Double", "-"), "dq");
    // Quotes come off only as a matching pair at both ends, so a lone or mixed quote stays part of
    // the value.
    EXPECT_EQ(ini.ReadString("General", "Half", "-"), "'open");
    EXPECT_EQ(ini.ReadString("General", "Mixed", "-"), "'x\"");
    // An empty value is still a value: the default "-" is for keys that do not exist.
    EXPECT_EQ(ini.ReadString("General", "Empty", "-"), "");
    EXPECT_TRUE(ini.ValueExists("General", "Empty"));
    EXPECT_FALSE(ini.ValueExists("General", "Other")); // only the first [General] counts
    EXPECT_FALSE(ini.ValueExists("Nowhere", "Title"));
    EXPECT_EQ(ini.ReadString("Nowhere", "Title", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("umlaut", "UNIT", ""), "°C");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "Umlaut"}));
    // A repeated key is listed once, in the spelling of its first line.
    EXPECT_EQ(ini.ReadSection("General"), (std::vector<std::string>{"Title", "Double", "Half", "Mixed", "Empty"}));
}

TEST_F(IniFileTest, IntegerAndBooleanForms)
{
    TWinIniFile ini(Write("[S]\r\na=42\r\nb=-7\r\nc=$1F\r\nd=0x10\r\ne=1.5\r\nf=abc\r\ng=99999999999\r\nh=$FFFFFFFF\r\n"
                          "i=2147483647\r\nj=-2147483648\r\nk=2147483648\r\nl=+3\r\nm=\r\n"));
    // The default 5 marks rejected text: fractions, words, empty values and decimals beyond 32
    // bits. Hex may fill all 32 bits, so $FFFFFFFF gives -1 while 2147483648 is refused. The
    // lowest int is spelled as a subtraction because 2147483648 does not fit an int before the
    // minus applies.
    const struct {
        const char* key;
        int value;
    } cases[] = {{"a", 42}, {"b", -7}, {"c", 31}, {"d", 16}, {"e", 5}, {"f", 5}, {"g", 5}, {"h", -1},
                 {"i", 2147483647}, {"j", -2147483647 - 1}, {"k", 5}, {"l", 3}, {"m", 5}};
    for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("S", c.key, 5), c.value) << c.key;
    EXPECT_TRUE(ini.ReadBool("S", "b", false)); // any integer but 0
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
    EXPECT_TRUE(ini.ReadBool("S", "f", true)); // not a number: the default
}

TEST_F(IniFileTest, WritingKeepsWhatItDoesNotChange)
{
    std::string path = Write("; keep me\r\n[Mine]\r\nKeep=this\r\nodd line\r\n\r\n[General]\r\nTitle=old\r\n");
    {
        TWinIniFile ini(path);
        // Replaces the value in its old line, so the key keeps the spelling "Title" from the file.
        ini.WriteString("general", "TITLE", "'new'");
        ini.WriteInteger("General", "Added", -3);
        ini.WriteBool("Fresh", "On", true);
        ini.WriteString("Mine", "Unit", "°C");
        ini.UpdateFile();
    }
    // New keys go before the blank line that closes a section, and a new section is set off by a
    // blank line. The quotes around 'new' are stored as given and only come off on reading.
    EXPECT_EQ(Read(), "; keep me\r\n[Mine]\r\nKeep=this\r\nodd line\r\nUnit=\xB0" "C\r\n\r\n"
                      "[General]\r\nTitle='new'\r\nAdded=-3\r\n\r\n[Fresh]\r\nOn=1\r\n");
    TWinIniFile again(path);
    EXPECT_EQ(again.ReadString("General", "Title", ""), "new");
    EXPECT_EQ(again.ReadString("mine", "unit", ""), "°C");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    TWinIniFile ini(Write("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n"));
    ini.EraseSection("A");
    ini.DeleteKey("B", "Z");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_TRUE(ini.SectionExists("B"));
    EXPECT_FALSE(ini.ValueExists("B", "z"));
    // [a] went together with [A], since names ignore case. [B] keeps its header though its last
    // key is gone.
    EXPECT_EQ(ini.Text(), "[B]\r\n");
}

// Sections and keys are found through maps: they must follow every edit.
TEST_F(IniFileTest, LookUpsFollowTheEdits)
{
    TWinIniFile ini(Write("[A]\r\nk=1\r\nK=2\r\n\r\n[B]\r\nx=1\r\n\r\n[b]\r\nx=9\r\n"));
    ini.DeleteKey("a", "K");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "2"); // the second of two equal keys now counts
    ini.WriteString("B", "y", "2");               // before the blank line that ends the section
    EXPECT_EQ(ini.ReadSection("B"), (std::vector<std::string>{"x", "y"}));
    ini.EraseSection("A");
    ini.EraseSection("b"); // both sections of the name
    EXPECT_FALSE(ini.SectionExists("B"));
    ini.WriteString("a", "n", "3"); // back as a new section at the end
    ini.WriteString("a", "n", "4");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"a"});
    EXPECT_EQ(ini.ReadString("A", "N", ""), "4");
    // The second write changed n in place. No blank line precedes the header because the text was
    // empty when the section was added.
    EXPECT_EQ(ini.Text(), "[a]\r\nn=4\r\n");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndUnwritableFileRaises)
{
    TWinIniFile ini((FDir / "none.ini").string());
    EXPECT_TRUE(ini.ReadSections().empty());
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ini.Text(), "[S]\r\nk=v\r\n");
    // Opening a path in a directory that does not exist is no error yet; only UpdateFile, which
    // has to create the file, throws.
    TWinIniFile bad((FDir / "no/such/dir.ini").string());
    EXPECT_THROW(bad.UpdateFile(), EFCreateError);
}

TEST(QisFloatText, WritesTheGeneralForm)
{
    // Up to 15 significant digits are written plainly, so 123456789012345 stays as it is and 1e15,
    // with 16 digits, takes an exponent. Small numbers switch between 0.0001 and 0.00001. The last
    // literal already rounds to the double 10.
    const struct {
        double v;
        const char* text;
    } cases[] = {{0, "0"},
                 {1.5, "1.5"},
                 {-0.25, "-0.25"},
                 {100, "100"},
                 {1.0 / 3, "0.333333333333333"},
                 {2.0 / 3, "0.666666666666667"},
                 {123456789012345.0, "123456789012345"},
                 {1e15, "1E15"},
                 {-1.5e20, "-1.5E20"},
                 {0.0001, "0.0001"},
                 {0.00001, "1E-5"},
                 {2.5e-7, "2.5E-7"},
                 {1e100, "1E100"},
                 {9.9999999999999999, "10"}};
    for (const auto& c : cases) EXPECT_EQ(QisFloatToStr(c.v), c.text) << c.v;
}

TEST(QisFloatText, ReadsOnlyWholeNumbers)
{
    const struct {
        const char* text;
        bool ok;
        double v;
    } cases[] = {{"1.5", true, 1.5},   {" -2E3 ", true, -2000}, {"+.5", true, 0.5}, {"1E-5", true, 1e-5},
                 {"7.", true, 7},      {"", false, 0},         {"  ", false, 0},   {"1,5", false, 0},
                 {"1.5x", false, 0},   {"abc", false, 0},      {"nan", false, 0},  {"inf", false, 0},
                 {"1e", false, 0},     {"1e999", false, 0},    {".", false, 0},    {"--1", false, 0}};
    for (const auto& c : cases) {
        // A start value no case uses shows that a failed conversion leaves the caller's variable
        // alone.
        double v = 42;
        EXPECT_EQ(QisStrToFloat(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.v : 42) << c.text;
    }
    for (double d : {1.0 / 7, -123.456, 6.02214076e23, 1e-300}) {
        double back = 0;
        ASSERT_TRUE(QisStrToFloat(QisFloatToStr(d), back));
        // Text holds 15 digits, fewer than a double may need, so the way back is exact only to a
        // relative tolerance.
        EXPECT_NEAR(back, d, std::abs(d) * 1e-14);
    }
}

} // namespace
