/*
 * Runs the converter over measurement files generated in a temporary folder and compares output
 * bytes, result codes and answer texts with written-out expectations. Most tests go through
 * ConvertTest::Convert, which sets up a new TCsvConverter from the fixture's Settings and
 * bInternal and collects its answers in Answers. That list grows across calls, so tests that
 * convert repeatedly either clear it or read it from the end with Status. The last test drives
 * TConvertThread instead and receives the answers by calling CheckSynchronize itself.
 */
#include "tools/qir2csv/uConvertThread.h"

#include "foundation/tests/TempDir.h"
#include "foundation/uThreads.h"
#include "tools/qir2csv/tests/QirFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Answers in order of arrival, as pairs of code and text. The code is 0 while the conversion runs;
// the closing answer carries the result and an empty text.
struct TAnswers {
    std::vector<std::pair<unsigned, std::string>> List;
    // Counts back from the closing answer, so the default gives the last real status text. With
    // nine answers Status() reads List[7] and Status(2) reads List[6]; a list too short for the
    // request gives an empty string.
    std::string Status(std::size_t fromEnd = 1) const { return List.size() > fromEnd ? List[List.size() - 1 - fromEnd].second : ""; }
};

class ConvertTest : public ::testing::Test {
protected:
    std::string In() const { return Tmp.Path() + "in.qir"; }
    std::string Out() const { return Tmp.Path() + "out.csv"; }

    // Runs one conversion and returns its result code. The adjust callback comes after the
    // defaults and may replace them, OnAnswer included; a replacement must still append to
    // Answers, or the checks after Run fail.
    unsigned Convert(const TCsvOptions& o, const std::string& in, const std::string& out,
                     const std::function<void(TCsvConverter&)>& adjust = nullptr)
    {
        TCsvConverter c(o, in, out);
        c.Settings = Settings;
        c.bInternal = bInternal;
        c.sConverterName = "qir2csv.exe";
        c.sConverterVersion = "1.00.07";
        c.sTemplateFile.clear();
        c.OnAnswer = [this](unsigned i, const std::string& s) { Answers.List.emplace_back(i, s); };
        if (adjust) adjust(c);
        const unsigned r = c.Run();
        // EXPECT instead of ASSERT, because ASSERT needs a function that returns void. The
        // condition below therefore has to keep back() away from an empty list.
        EXPECT_FALSE(Answers.List.empty());
        if (!Answers.List.empty()) {
            EXPECT_EQ(Answers.List.back().first, r); // the last answer carries the result
            EXPECT_EQ(Answers.List.back().second, "");
        }
        // The converter may change the case of the output's extension, so the name it really used
        // is kept for the tests after the converter is gone.
        OutName = c.OutFile();
        return r;
    }
    unsigned Convert(const TCsvOptions& o) { return Convert(o, In(), Out()); }

    // The example's input: a reader's file with two channels and two records.
    void WriteExample()
    {
        // The fixture commits the file when this function returns, so callers can convert right
        // afterwards.
        TQirFixture q(In());
        q.Creator("qirta_reader.exe", 2, 3)
            .Start(ExampleStart())
            .Strings(btModule, {"QirTa", "QirTa"})
            .Block(btClassVersion,
                   [](TDataFile& f) {
                       // One pair of words for each of the two modules: the class, then the
                       // version with the major number in the high byte. 26118 and 0x0102 are
                       // expected as [C26118 V1.2].
                       for (int i = 0; i < 2; ++i) {
                           f.WriteWord(26118);
                           f.WriteWord(0x0102);
                       }
                   })
            .Strings(btChannel, {"Temperature", "Humidity"})
            .Strings(btUnit, {"°C", "%rH"})
            .Data({{0, {21.3f, 45.1f}}, {10, {21.4f, 45.0f}}});
    }

    TTempDir Tmp;
    TFormatSettings Settings; // ISO formats and "."
    // Passed on to every converter; the sections of the older logger family appear only when it is
    // true.
    bool bInternal = false;
    TAnswers Answers;
    std::string OutName;
};

// Fills the four numeric choices and leaves the date and time formats at their defaults. As the
// expected rows show, number format 1 gives three decimals, NaN format 0 leaves a missing value's
// cell empty, and time column 1 gives seconds with six decimals.
TCsvOptions Options(char sep, int number, int nan, int time)
{
    TCsvOptions o;
    o.CsvSeparator = sep;
    o.CsvNumberFormat = number;
    o.CsvNanFormat = nan;
    o.CsvTimeColumn = time;
    return o;
}

} // namespace

TEST_F(ConvertTest, WorkedExampleByteForByte)
{
    WriteExample();
    ASSERT_EQ(Convert(Options(';', 1, 0, 1)), csvDone);
    // The reader's version comes from the two words of its block (2 and 3 give V2.3), while the
    // converter's own version is the text set in Convert. Both header times derive from the one
    // double of the start block.
    const std::string expected = "*CREATOR\r\n"
                                 "qirta_reader.exe;[V2.3]\r\n"
                                 "qir2csv.exe;[V1.00.07]\r\n"
                                 "\r\n"
                                 "*STARTTIME\r\n"
                                 "2012-05-22;13:50:04;\r\n"
                                 "\r\n"
                                 "*MODUL\r\n"
                                 "NAME;QirTa;QirTa\r\n"
                                 "ID;[C26118 V1.2];[C26118 V1.2]\r\n"
                                 "\r\n"
                                 "*CHANNEL\r\n"
                                 "TIME;Temperature;Humidity\r\n"
                                 "\r\n"
                                 "*UNIT\r\n"
                                 "s;°C;%rH\r\n" // the degree sign in the locale's UTF-8
                                 "\r\n"
                                 "*DATA\r\n"
                                 "0.000000;21.300;45.100\r\n"
                                 "10.000000;21.400;45.000\r\n";
    EXPECT_EQ(ReadBytes(Out()), expected);
    // Status per block, then the count of values.
    ASSERT_EQ(Answers.List.size(), 9u);
    // The example has seven blocks, so entries 0 to 6 are block messages, entry 7 is the count and
    // entry 8 the closing answer.
    EXPECT_EQ(Answers.List[0], std::make_pair(0u, std::string("Block 1 gelesen ..")));
    EXPECT_EQ(Answers.List[6].second, "Block 7 gelesen ..");
    // Two records of two channels, none missing, make 4 values.
    EXPECT_EQ(Answers.List[7], std::make_pair(0u, std::string("4 Messwerte konvertiert.")));
}

// One file, many options: the header keeps one time cell while rows get one to
// three; missing values follow the NaN option; a row without values is left out.
TEST_F(ConvertTest, OptionCombinations)
{
    {
        TQirFixture q(In());
        // The record at 20 s holds NoValue and GapValue, both of which count as missing, so its
        // row must not appear. Present are 21.3, -1.5 and 1234.5678, which is the count of 3
        // checked below.
        q.Start(ExampleStart())
            .Strings(btModule, {"M", "M"})
            .Strings(btChannel, {"A", "B"})
            .Strings(btUnit, {"V", "mA"})
            .Data({{10.25, {21.3f, NoValue}}, {20, {NoValue, GapValue}}, {30, {-1.5f, 1234.5678f}}});
    }
    struct TCase {
        const char* name;
        TCsvOptions o;
        char dec;
        // A null format keeps the default of TCsvOptions.
        const char* dateFmt;
        const char* timeFmt;
        const char* row1;
        const char* row3;
    };
    // The long decimals in the general and full formats are the stored floats shown with 15
    // significant digits: 21.3f becomes 21.2999992370605. In the time columns 10.25 s after
    // 13:50:04 gives 13:50:14.250; the variants without milliseconds drop the fraction.
    const TCase cases[] = {
        {"seconds", Options(';', 1, 0, 1), '.', nullptr, nullptr, "10.250000;21.300;", "30.000000;-1.500;1234.568"},
        {"nan zero", Options(';', 2, 1, 1), '.', nullptr, nullptr, "10.250000;2.130E+01;0", "30.000000;-1.500E+00;1.235E+03"},
        {"full, NaN", Options(',', 3, 2, 1), '.', nullptr, nullptr, "10.250000,21.2999992370605,NaN",
         "30.000000,-1.5,1234.56774902344"},
        {"general", Options(';', 0, 0, 0), '.', nullptr, nullptr, "10.25;21.2999992370605;", "30;-1.5;1234.56774902344"},
        {"with ms", Options(';', 1, 0, 2), '.', nullptr, nullptr, "2012-05-22 13:50:14.250;21.300;",
         "2012-05-22 13:50:34.000;-1.500;1234.568"},
        {"without ms", Options('\t', 1, 2, 3), '.', nullptr, nullptr, "2012-05-22 13:50:14\t21.300\tNaN",
         "2012-05-22 13:50:34\t-1.500\t1234.568"},
        {"two cells", Options(';', 1, 0, 4), '.', nullptr, nullptr, "2012-05-22;13:50:14;21.300;",
         "2012-05-22;13:50:34;-1.500;1234.568"},
        {"three cells", Options(';', 1, 0, 5), '.', nullptr, nullptr, "2012-05-22;13:50:14;250;21.300;",
         "2012-05-22;13:50:34;000;-1.500;1234.568"},
        {"comma decimal", Options(';', 1, 0, 2), ',', nullptr, nullptr, "2012-05-22 13:50:14,250;21,300;",
         "2012-05-22 13:50:34,000;-1,500;1234,568"},
        {"comma both", Options(',', 1, 0, 1), ',', nullptr, nullptr, "10,250000,21,300,", "30,000000,-1,500,1234,568"},
        {"own formats", Options(';', 1, 0, 4), '.', "dd.mm.yy", "hh'h'nn", "22.05.12;13h50;21.300;",
         "22.05.12;13h50;-1.500;1234.568"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Answers.List.clear();
        TCsvOptions o = c.o;
        if (c.dateFmt) o.CsvDateFormat = c.dateFmt;
        if (c.timeFmt) o.CsvTimeFormat = c.timeFmt;
        // Settings belongs to the fixture and outlives one pass, so every case sets the separator
        // again; otherwise a comma would carry over into the next case.
        Settings.DecimalSeparator = c.dec;
        ASSERT_EQ(Convert(o), csvDone);
        const std::string S(1, c.o.CsvSeparator);
        // The header keeps the ISO date and time even where the rows use their own formats, and
        // the time column's unit stays "s" even where the rows show a date. Without a class
        // version block there is neither an ID line nor an empty line after the names.
        const std::string expected = CrLf({"*STARTTIME", "2012-05-22" + S + "13:50:04" + S, "", "*MODUL", "NAME" + S + "M" + S + "M",
                                           "*CHANNEL", "TIME" + S + "A" + S + "B", "", "*UNIT", "s" + S + "V" + S + "mA", "",
                                           "*DATA", c.row1, c.row3});
        EXPECT_EQ(ReadBytes(Out()), expected);
        EXPECT_EQ(Answers.Status(), "3 Messwerte konvertiert.");
    }
}

// Time and number formats from the template beside the input.
TEST_F(ConvertTest, FormatsFromTemplate)
{
    {
        TQirFixture q(In());
        // 90000.5 s is one day (86400 s) plus 3600.5 s, so the elapsed form reads 1+01:00:00.500.
        // Added to the start at 2012-05-22 13:50:04 it gives 2012-05-23 14:50:04.500.
        q.Start(ExampleStart())
            .Strings(btModule, {"M1", "M2"})
            .Strings(btChannel, {"A", "B"})
            .Data({{90000.5, {21.3f, 2.0f}}});
    }
    struct TCase {
        const char* axis;
        const char* row;
    };
    // The last two cases expect the same text for different reasons: one formats the time with
    // 0.0, the other has no axis entry and falls back to the general form.
    const TCase cases[] = {
        {"XType=1\r\n", "1+01:00:00.500;21.30;2.0"},
        {"XType=2\r\n", "2012-05-23 14:50:04.500;21.30;2.0"},
        {"Format=0.0\r\n", "90000.5;21.30;2.0"},
        {"", "90000.5;21.30;2.0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.axis);
        // The temporary stream is closed at the end of this statement, so the template is complete
        // on disk before Convert reads it, and each pass replaces the previous content. The second
        // curve names a module the input does not have, yet its format is expected for channel B:
        // 2.0, where the general format would give 2.
        std::ofstream(Tmp.Path() + "in.qis", std::ios::binary)
            << "[Axis Bottom]\r\n" << c.axis
            << "[Curve0]\r\nModulName=M1\r\nChannelName=A\r\nFormat=0.00\r\n"
               "[Curve1]\r\nModulName=other\r\nChannelName=B\r\nFormat=0.0\r\n";
        ASSERT_EQ(Convert(Options(';', 0, 0, 0)), csvDone);
        const std::string text = ReadBytes(Out());
        EXPECT_NE(text.find("*DATA\r\n" + std::string(c.row) + "\r\n"), std::string::npos) << text;
    }
    // Without the template beside the input, the template setting is used.
    std::filesystem::rename(Tmp.Path() + "in.qis", Tmp.Path() + "other.qis");
    // The renamed file still holds what the last case wrote, with an empty axis section, so the
    // time keeps its general form and only the curve formats show.
    ASSERT_EQ(Convert(Options(';', 0, 0, 0), In(), Out(),
                      [&](TCsvConverter& c) { c.sTemplateFile = Tmp.Path() + "other.qis"; }),
              csvDone);
    EXPECT_NE(ReadBytes(Out()).find("*DATA\r\n90000.5;21.30;2.0\r\n"), std::string::npos);
}

// The other sections, among them a cutter's file (block 20 before block 1) and
// a file without block 5 (no empty line after the module names).
TEST_F(ConvertTest, SectionsOfEveryBlock)
{
    {
        TQirFixture q(In());
        // The creator text of the first block is what the output shows, as [V2.03.01]. The
        // cutter's name and version 1.0 from the block after it must not appear.
        q.Strings(btCreatorText, {"qirta_reader.exe", "2.03.01"})
            .Creator("qir_cutter.exe", 1, 0)
            .Strings(btModule, {"M1", "M2", "M3"})
            .Strings(btChannel, {"A", "B", "C"})
            .Strings(btLogger, {"Logger 1", "4711"})
            .Doubles(btTimeDelay, {1015.5, 1005, -1500, 999.94})
            .Block(btLimits,
                   [](TDataFile& f) {
                       // Each channel has two words and two singles, which go to the ALARM, RECRD,
                       // LIMIT1 and LIMIT2 lines. The second channel has both words 0 and gets
                       // empty cells throughout; the third has only its first word 0, and that 0
                       // is printed.
                       f.WriteWord(2), f.WriteWord(1), f.WriteSingle(25.5f), f.WriteSingle(0);
                       f.WriteWord(0), f.WriteWord(0), f.WriteSingle(0), f.WriteSingle(0);
                       f.WriteWord(0), f.WriteWord(3), f.WriteSingle(-1), f.WriteSingle(1.25f);
                   })
            .Block(btCalibration,
                   [](TDataFile& f) {
                       // One entry is a word, a text, a date and four singles in the order X0, Y0,
                       // X1, Y1. The date is written without subtracting Date2000, unlike the
                       // start time. The second entry begins with 0 and leaves its cells empty.
                       f.WriteWord(1), f.WriteString("Kal. 1"), f.WriteDouble(EncodeDate(2011, 3, 4));
                       for (float v : {0.5f, 0.0f, 99.75f, 100.0f}) f.WriteSingle(v);
                       f.WriteWord(0), f.WriteString(""), f.WriteDouble(0);
                       for (int i = 0; i < 4; ++i) f.WriteSingle(0);
                   })
            .Strings(btLoggerName, {"Kühlraum", ""})
            .Doubles(btClockDiff, {-3.4, 100000, -123456.7})
            .Block(btDeviceId, [](TDataFile& f) { f.WriteWord(26000), f.WriteWord(0x010A), f.WriteWord(0x0114), f.WriteWord(7); })
            .Block(btDeviceOptions, [](TDataFile& f) { f.WriteLongint(-5), f.WriteWord(65535); })
            .Block(btSerialNo, [](TDataFile& f) { f.WriteLongint(1); })
            .Block(btValidated, [](TDataFile& f) { f.WriteLongint(0); })
            .Block(99, [](TDataFile& f) { f.WriteLongint(0); })
            .Block(btRecordList, [](TDataFile& f) { f.WriteLongint(0); });
    }
    ASSERT_EQ(Convert(Options(';', 1, 0, 1)), csvDone);
    // Out-of-range numbers turn into words: the delays 1015.5, 1005 and -1500 become OVF 0, OVF 1
    // and OVF -1 while 999.94 is rounded to 999.9, and the clock differences 100000 and -123456.7
    // become OVERFLOW while -3.4 becomes -3. An empty logger name is written as one blank.
    // Versions are decimal bytes, so 0x010A is 1.10 and 0x0114 is 1.20. The blocks after the
    // device options, including the unknown type 99, add no line.
    const std::string expected = CrLf({"*CREATOR", "qirta_reader.exe;[V2.03.01]", "qir2csv.exe;[V1.00.07]", "",
                                       "*MODUL", "NAME;M1;M2;M3",
                                       "*CHANNEL", "TIME;A;B;C", "",
                                       "*QIR", "Name;Logger 1", "SN;4711", "",
                                       "*TIMEDELAY", "s;OVF 0;OVF 1;OVF -1;999.9", "",
                                       "*LIMITS", "ALARM;2;;0", "RECRD;1;;3", "LIMIT1;25.5;;-1", "LIMIT2;0;;1.25", "",
                                       "*CALIBRATION", "INFO;Kal. 1;", "DATE;2011-03-04;", "X0;0.5;", "Y0;0;", "X1;99.75;",
                                       "Y1;100;", "",
                                       "*NAME", "NAME;Kühlraum; ", "",
                                       "*TIMEDELAY", "s;-3;OVERFLOW;OVERFLOW", "",
                                       "*DPF", "Class;[26000]", "Version;[1.10]", "VersionPC;[1.20]", "Type;7", "",
                                       "*DPF2", "SN;-5", "Options;65535", ""});
    EXPECT_EQ(ReadBytes(Out()), expected);
}

// Blocks of the older logger family are shown in the internal mode only.
TEST_F(ConvertTest, InternalModeSections)
{
    // Used in two forms below: as it stands for the read-out time, and less Date2000 for the times
    // inside the records.
    const double t = EncodeDate(2010, 1, 2) + EncodeTime(3, 4, 5, 0);
    {
        TQirFixture q(In());
        q.Block(btRecordList,
                [&](TDataFile& f) {
                    // The block opens with the read-out time and the number of records; 2 must
                    // match the records that follow.
                    f.WriteDouble(t), f.WriteLongint(2);
                    f.WriteLongint(1), f.WriteDouble(t - Date2000);
                    // Six singles fill the columns adc to L4. The leading 0 is expected as "---"
                    // instead of a number, and so is the version word 0x0200 that follows.
                    for (float v : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) f.WriteSingle(v);
                    f.WriteWord(0x0200);
                    f.WriteLongint(2), f.WriteDouble(t - Date2000 + 1);
                    // Values are shown with one decimal, so 3.25 becomes 3.3. The version 0x0A1F
                    // is shown as two hexadecimal bytes, [0A.1F], unlike the decimal versions of
                    // the other sections.
                    for (float v : {3.25f, -1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) f.WriteSingle(v);
                    f.WriteWord(0x0A1F);
                })
            .Block(btRecordListEx,
                   [&](TDataFile& f) {
                       f.WriteDouble(t), f.WriteLongint(1);
                       // The packet word is shown bit by bit from the highest down: 0x8005 has
                       // bits 15, 2 and 0 set and gives 1, twelve dashes, 1, a dash and 1.
                       f.WriteLongint(7), f.WriteDouble(t - Date2000), f.WriteWord(0x8005);
                       for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) f.WriteSingle(v);
                       f.WriteWord(0x0102), f.WriteWord(9), f.WriteWord(10);
                   })
            .Block(btPageState,
                   [&](TDataFile& f) {
                       // Version word, signed number, signed group, RTC word and two times. Half a
                       // day added to 03:04:05 gives the file time 15:04:05. The second page block
                       // holds only version 5, which is expected as "?" with nothing after it.
                       f.WriteWord(0), f.WriteSmallint(-3), f.WriteSmallint(4), f.WriteWord(500);
                       f.WriteDouble(t - Date2000), f.WriteDouble(t - Date2000 + 0.5);
                   })
            .Block(btPageState, [](TDataFile& f) { f.WriteWord(5); });
    }
    ASSERT_EQ(Convert(Options(',', 1, 0, 1)), csvDone);
    // The conversion still succeeds and creates its output; none of these blocks contributes a
    // line.
    EXPECT_EQ(ReadBytes(Out()), "");

    bInternal = true;
    ASSERT_EQ(Convert(Options(',', 1, 0, 1)), csvDone);
    // The comma passed as separator appears only in the *QirLo_3 sections; the *QirLo tables use
    // semicolons whatever the option says.
    const std::string expected = CrLf({"*QirLo", "read out;2010-01-02 03:04:05", "records;2",
                                       "rec;date;adc;pofs;L1;L2;L3;L4;QirNy", ";;V;mbar;mbar;mbar;mbar;mbar;version",
                                       "1;2010-01-02 03:04:05;---;1.0;2.0;3.0;4.0;5.0;---",
                                       "2;2010-01-03 03:04:05;3.3;-1.0;2.0;3.0;4.0;5.0;[0A.1F]", "",
                                       "*QirLo", "read out;2010-01-02 03:04:05", "records;1",
                                       "rec;date;packet;adc;pref;pofs;L1;L2;L3;L4;QirNy;res;info",
                                       ";;;V;mbar;mbar;mbar;mbar;mbar;mbar;version;;",
                                       "7;2010-01-02 03:04:05;[1------------1-1];1.0;2.0;3.0;4.0;5.0;6.0;7.0;[01.02];9;10", "",
                                       "*QirLo_3", "Version,0,ok",
                                       "#-3,Group: 4,RTC: 500,PageTime:,2010-01-02 03:04:05,FileTime:,2010-01-02 15:04:05", "",
                                       "*QirLo_3", "Version,5,?", ""});
    EXPECT_EQ(ReadBytes(Out()), expected);
}

// A record time out of range ends its data block only; "*DATA" is written once.
TEST_F(ConvertTest, ImplausibleTimeEndsItsBlockOnly)
{
    {
        TQirFixture q(In());
        // The second record lies a day before the start and the fifth has no number for a time.
        // The row at 3 s is lost with its block although its own time is fine, while the next
        // block starts afresh. That leaves the rows at 1, 4 and 6 s.
        q.Strings(btModule, {"M"})
            .Strings(btChannel, {"A"})
            .Data({{1, {1}}, {-86400, {2}}, {3, {3}}})
            .Data({{4, {4}}, {std::numeric_limits<double>::quiet_NaN(), {5}}})
            .Data({{6, {6}}});
    }
    std::vector<std::string> defects;
    // The handler is set although bInternal is false, so that the empty list at the end shows that
    // nothing was reported.
    ASSERT_EQ(Convert(Options(';', 1, 0, 1), In(), Out(),
                      [&](TCsvConverter& c) { c.OnDefect = [&](const std::string& s) { defects.push_back(s); }; }),
              csvDone);
    EXPECT_EQ(ReadBytes(Out()), CrLf({"*MODUL", "NAME;M", "*CHANNEL", "TIME;A", "", "*DATA", "1.000000;1.000",
                                      "4.000000;4.000", "6.000000;6.000"}));
    EXPECT_EQ(Answers.Status(), "3 Messwerte konvertiert.");
    EXPECT_TRUE(defects.empty()); // reported in the internal mode only
}

TEST_F(ConvertTest, UpperCaseInputExtensionMakesOutputExtensionUpperCase)
{
    // The input's name, the output's name as requested, and the name the converter is expected to
    // use.
    struct TCase {
        const char* in;
        const char* out;
        const char* written;
    };
    // Only an extension entirely in capitals counts: .Qir leaves the output name alone. The rule
    // applies to whatever extension was requested, so d.txt becomes d.TXT.
    const TCase cases[] = {{"a.QIR", "a.csv", "a.CSV"}, {"b.qir", "b.csv", "b.csv"}, {"c.Qir", "c.csv", "c.csv"},
                           {"d.QIR", "d.txt", "d.TXT"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.in);
        { TQirFixture(Tmp.Path() + c.in).Strings(btModule, {"M"}); }
        ASSERT_EQ(Convert(Options(';', 1, 0, 1), Tmp.Path() + c.in, Tmp.Path() + c.out), csvDone);
        // OutFile must report the adjusted name as well, since a caller would otherwise look for a
        // file that is not there.
        EXPECT_EQ(OutName, Tmp.Path() + c.written);
        EXPECT_TRUE(std::filesystem::exists(Tmp.Path() + c.written));
    }
}

// Failures give their code and status text; the input always survives.
TEST_F(ConvertTest, FailuresAndTheirCodes)
{
    WriteExample();
    // Kept to compare the input after every case, since several of them name the input itself as
    // the output.
    const std::string example = ReadBytes(In());
    std::filesystem::create_symlink(In(), Tmp.Path() + "link.csv");
    // A hard link has its own path and resolves to nothing else, so comparing names or following
    // links would not reveal that it is the input.
    std::filesystem::create_hard_link(In(), Tmp.Path() + "hard.csv");
    std::filesystem::create_directory(Tmp.Path() + "sub");
    const std::string notQir = Tmp.Touch("text.qir", "no measurement file");
    const std::string fifo = Tmp.Path() + "fifo.csv";
    // Opening a FIFO for writing waits until a reader appears. The converter has to refuse it
    // before opening, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The paths, the result code that Run must return and the text of the status before the
    // closing answer.
    struct TCase {
        const char* name;
        std::string in, out;
        unsigned code;
        std::string status;
    };
    // The first four cases reach one file in four ways: the same path, a symbolic link, a hard
    // link and a path with "./" in it. The two ENOENT cases take their ending from strerror, so
    // they follow the wording of the C library.
    const TCase cases[] = {
        {"same name", In(), In(), csvSameFile, "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"through a link", In(), Tmp.Path() + "link.csv", csvSameFile,
         "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"hard link", In(), Tmp.Path() + "hard.csv", csvSameFile,
         "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"dot spelling", In(), Tmp.Path() + "./in.qir", csvSameFile,
         "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !"},
        {"missing input", Tmp.Path() + "none.qir", Out(), csvInputOpen,
         "FEHLER: Eingabedatei [" + Tmp.Path() + "none.qir] kann nicht geöffnet werden ! " + std::strerror(ENOENT)},
        {"no folder", In(), Tmp.Path() + "none/out.csv", csvOutputCreate,
         "FEHLER: Ausgabedatei [" + Tmp.Path() + "none/out.csv] kann nicht geöffnet werden ! " + std::strerror(ENOENT)},
        {"output is a folder", In(), Tmp.Path() + "sub", csvOutputCreate,
         "FEHLER: Ausgabedatei [" + Tmp.Path() + "sub] kann nicht geöffnet werden ! It exists and is not a regular file."},
        // Neither is replaced by a regular file (nor removed, which as root
        // would take /dev/null away).
        {"output is a FIFO", In(), fifo, csvOutputCreate,
         "FEHLER: Ausgabedatei [" + fifo + "] kann nicht geöffnet werden ! It exists and is not a regular file."},
        {"output is a device", In(), "/dev/null", csvOutputCreate,
         "FEHLER: Ausgabedatei [/dev/null] kann nicht geöffnet werden ! It exists and is not a regular file."},
        {"not a measurement file", notQir, Tmp.Path() + "text.csv", csvFailed,
         "FEHLER: Eingabedatei [" + notQir + "] ist keine Messdatei !"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Answers.List.clear();
        // EXPECT lets the remaining cases run after a mismatch, and the trace names the case that
        // failed.
        EXPECT_EQ(Convert(Options(';', 1, 0, 1), c.in, c.out), c.code);
        EXPECT_EQ(Answers.Status(), c.status);
        EXPECT_EQ(ReadBytes(In()), example);
    }
    // An input that is no measurement file leaves no output behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Tmp.Path() + "text.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(Tmp.Path() + "link.csv"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // A link to another file is replaced by the output, the other file stays.
    const std::string other = Tmp.Touch("other.txt", "keep");
    std::filesystem::create_symlink(other, Tmp.Path() + "link2.csv");
    EXPECT_EQ(Convert(Options(';', 1, 0, 1), In(), Tmp.Path() + "link2.csv"), csvDone);
    EXPECT_EQ(ReadBytes(other), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(Tmp.Path() + "link2.csv"));

    // Names that differ in case only are different files here.
    EXPECT_EQ(Convert(Options(';', 1, 0, 1), In(), Tmp.Path() + "IN.qir"), csvDone);
}

// A failure inside a block keeps what was written before it.
TEST_F(ConvertTest, FailureInsideABlockKeepsEarlierLines)
{
    {
        TQirFixture q(In());
        // The limits block fails for want of column formats, so the unit block after it is never
        // converted and must leave no *UNIT section.
        q.Strings(btChannel, {"A"}) // no module names: no column formats
            .Block(btLimits, [](TDataFile& f) { f.WriteWord(1), f.WriteWord(1), f.WriteSingle(1), f.WriteSingle(2); })
            .Strings(btUnit, {"V"});
    }
    EXPECT_EQ(Convert(Options(';', 1, 0, 1)), csvFailed);
    EXPECT_EQ(Answers.Status(), "FEHLER !");
    EXPECT_EQ(ReadBytes(Out()), CrLf({"*CHANNEL", "TIME;A", ""}));

    // A block cut short: the typed read past its end fails the conversion.
    {
        // Replaces the input with a single block that holds one of the four words its section
        // needs.
        TQirFixture q(In());
        q.Block(btDeviceId, [](TDataFile& f) { f.WriteWord(1); });
    }
    Answers.List.clear();
    EXPECT_EQ(Convert(Options(';', 1, 0, 1)), csvFailed);
    EXPECT_EQ(Answers.Status(), "FEHLER !");
}

// Two conversions into one output at the same time: the second is refused as
// an output that cannot be created, and the output holds the first one's rows.
TEST_F(ConvertTest, SecondConversionIntoTheSameOutputIsRefused)
{
    WriteExample();
    ASSERT_EQ(Convert(Options(';', 1, 0, 1)), csvDone);
    // What the first conversion produces undisturbed, for comparison after the two have met.
    const std::string alone = ReadBytes(Out());

    std::mutex m;
    std::condition_variable cv;
    // Both flags are guarded by m. The thread sets firstStarted and waits for secondDone; the main
    // thread does the reverse, so the second conversion runs entirely while the first one is held
    // open.
    bool firstStarted = false, secondDone = false;
    unsigned first = 0;
    // This thread builds its own converter instead of calling Convert, because Convert writes the
    // fixture's Answers and OutName, which the main thread uses at the same time.
    std::thread t([&] {
        TCsvConverter c(Options(';', 1, 0, 1), In(), Out());
        c.Settings = Settings;
        c.sConverterName = "qir2csv.exe";
        c.sConverterVersion = "1.00.07";
        c.sTemplateFile.clear();
        int asked = 0;
        // The termination query serves as a hook into the running conversion. Its third call holds
        // the conversion with its output still open; the mutex is released during the wait, so the
        // main thread can go on.
        c.OnTerminated = [&] {
            if (++asked == 3) { // in the middle of its blocks
                std::unique_lock<std::mutex> lock(m);
                firstStarted = true;
                cv.notify_all();
                cv.wait(lock, [&] { return secondDone; });
            }
            // The conversion is only delayed, not cancelled, and must finish normally.
            return false;
        };
        first = c.Run();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return firstStarted; });
    }
    // Another input (the first one's is held while it is read).
    const std::string other = Tmp.Path() + "other.qir";
    std::filesystem::copy_file(In(), other);
    // Separator, number format and time column all differ from the first run, so a row of this
    // conversion in the output would show in the final comparison. A failed EXPECT still goes on
    // to release the thread; an ASSERT would return with the thread waiting and joinable, which
    // ends the whole program.
    EXPECT_EQ(Convert(Options(',', 3, 2, 2), other, Out()), csvOutputCreate);
    EXPECT_EQ(Answers.Status(),
              "FEHLER: Ausgabedatei [" + Out() + "] kann nicht geöffnet werden ! It is being written by another program.");
    {
        std::lock_guard<std::mutex> lock(m);
        secondDone = true;
        cv.notify_all();
    }
    // The join makes the thread's write to first visible here and ensures that the output is
    // finished before it is read.
    t.join();
    EXPECT_EQ(first, csvDone);
    EXPECT_EQ(ReadBytes(Out()), alone);
}

// An input whose stream stops before its end (a reader killed while saving):
// the rows it holds are converted, and the conversion says the file is defect.
TEST_F(ConvertTest, InputCutShortIsReportedAsDefect)
{
    WriteExample();
    ASSERT_EQ(Convert(Options(';', 1, 0, 1)), csvDone);
    const std::string whole = ReadBytes(Out());
    const std::string bytes = ReadBytes(In());
    std::size_t blocks = 0;
    {
        // Counted on the whole file, so the expected message does not depend on how many blocks
        // WriteExample writes. The scope closes the reader before the file is overwritten.
        auto f = TDataFile::CreateLoad(In());
        ASSERT_TRUE(f->IsLoadOk());
        while (f->ReadBlock()) ++blocks;
    }
    // The bytes were read into memory beforehand, as opening with trunc empties the file. The
    // temporary stream closes at the end of the statement, so the shortened file is complete on
    // disk for the conversion.
    std::ofstream(In(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 4); // no check sum
    Answers.List.clear();
    EXPECT_EQ(Convert(Options(';', 1, 0, 1)), csvFailed);
    // Every block is whole: the file breaks off after its last one.
    EXPECT_EQ(Answers.Status(), "ERROR: The file [" + In() + "] breaks off after block " + std::to_string(blocks) +
                                    ": it is damaged or incomplete !");
    // The defect message comes after the count, which puts the count two places before the closing
    // answer.
    EXPECT_EQ(Answers.Status(2), "4 Messwerte konvertiert.");
    // A failed conversion does not replace an existing output, so the file of the first run still
    // stands unchanged.
    EXPECT_EQ(ReadBytes(Out()), whole);
}

// Names with control characters: a line break or a separator in a name would
// make a line (a fake section) or a cell of its own; they are written as blanks.
TEST_F(ConvertTest, ControlCharactersInNamesBecomeBlanks)
{
    {
        TQirFixture q(In());
        // Each control character becomes one blank, so CR LF in the module name gives two. The
        // last unit is split into two literals because the A would otherwise be read as another
        // hexadecimal digit of \x7F.
        q.Strings(btModule, {"M\r\n*DATA", "N"})
            .Strings(btChannel, {"A\tB", "C\nD"})
            .Strings(btUnit, {"\x01V", "m\x7F" "A"})
            .Strings(btLogger, {"L\r\n0;1"})
            .Strings(btLoggerName, {"x\ny", "z"})
            .Data({{1, {1.0f, 2.0f}}});
    }
    // With a tab as separator, the tab inside the first channel name would open an extra cell. The
    // semicolon in the logger name is an ordinary character here and stays.
    ASSERT_EQ(Convert(Options('\t', 1, 0, 1)), csvDone);
    EXPECT_EQ(ReadBytes(Out()), CrLf({"*MODUL", "NAME\tM  *DATA\tN", "*CHANNEL", "TIME\tA B\tC D", "", "*UNIT",
                                      "s\t V\tm A", "", "*QIR", "Name\tL  0;1", "", "*NAME", "NAME\tx y\tz", "", "*DATA",
                                      "1.000000\t1.000\t2.000"}));
}

// The template is read once per run, however many channel blocks the file
// repeats: a template changed during the run does not change its formats.
TEST_F(ConvertTest, TemplateIsReadOncePerRun)
{
    {
        TQirFixture q(In());
        // The blocks count as module 1, channel 2, data 3, channel 4 and data 5. The change is
        // made at the answer for block 3, after the first rows and before the channel names are
        // met again.
        q.Strings(btModule, {"M"}).Strings(btChannel, {"A"}).Data({{1, {1.0f}}});
        q.Strings(btChannel, {"A"}).Data({{2, {2.0f}}});
    }
    const std::string qis = Tmp.Path() + "in.qis";
    std::ofstream(qis, std::ios::binary) << "[Curve0]\r\nModulName=M\r\nChannelName=A\r\nFormat=0.00\r\n";
    ASSERT_EQ(Convert(Options(';', 0, 0, 1), In(), Out(), [&](TCsvConverter& c) {
                  c.OnAnswer = [&](unsigned i, const std::string& s) {
                      // This handler replaces the one from Convert, so it has to record the
                      // answers itself for the checks made after Run.
                      Answers.List.emplace_back(i, s);
                      if (s == "Block 3 gelesen ..") // before the second channel block
                          std::ofstream(qis, std::ios::binary | std::ios::trunc)
                              << "[Curve0]\r\nModulName=M\r\nChannelName=A\r\nFormat=0.0000\r\n";
                  };
              }),
              csvDone);
    const std::string text = ReadBytes(Out());
    EXPECT_NE(text.find("1.000000;1.00\r\n"), std::string::npos) << text;
    // The line end in the search text matters: with the changed template the row would read
    // 2.0000, which "2.00" alone would also match.
    EXPECT_NE(text.find("2.000000;2.00\r\n"), std::string::npos) << text;
}

// A template of many curve sections and a file repeating its channel block
// many times: the channel's own section gives its format. (How the time grows
// with the template is bench/settings_bench's.)
TEST_F(ConvertTest, LargeTemplateAndRepeatedChannelBlocks)
{
    {
        TQirFixture q(In());
        q.Strings(btModule, {"M", "N"});
        // Each repetition sets up the same two channels again; only the last one is followed by
        // data.
        for (int i = 0; i < 200; ++i) q.Strings(btChannel, {"A", "B"});
        q.Data({{1, {1.0f, 2.0f}}});
    }
    {
        std::ofstream qis(Tmp.Path() + "in.qis", std::ios::binary);
        // These sections name neither a module nor a channel of the input. The matching one comes
        // last, so a search that gave up early would miss it.
        for (int i = 0; i < 20000; ++i)
            qis << "[Curve" << i << "]\r\nModulName=X" << i << "\r\nChannelName=Y" << i << "\r\nFormat=0\r\n";
        qis << "[Curve20000]\r\nModulName=N\r\nChannelName=B\r\nFormat=0.0\r\n";
    }
    ASSERT_EQ(Convert(Options(';', 0, 0, 1)), csvDone);
    // Channel B has to show 2.0, from its own section; a format of 0 or the general format would
    // give 2.
    EXPECT_NE(ReadBytes(Out()).find("*DATA\r\n1.000000;1;2.0\r\n"), std::string::npos);
}

TEST_F(ConvertTest, TerminationBeforeTheNextBlock)
{
    WriteExample();
    // The query answers false twice and true the third time, so two blocks are converted: the
    // creator and the start time. The module names never reach the output.
    int asked = 0;
    EXPECT_EQ(Convert(Options(';', 1, 0, 1), In(), Out(),
                      [&](TCsvConverter& c) { c.OnTerminated = [&] { return ++asked > 2; }; }),
              csvAborted);
    EXPECT_EQ(Answers.Status(), "Abbruch..");
    EXPECT_EQ(ReadBytes(Out()), CrLf({"*CREATOR", "qirta_reader.exe;[V2.3]", "qir2csv.exe;[V1.00.07]", "", "*STARTTIME",
                                      "2012-05-22;13:50:04;", ""}));
}

// A cancelled, failed or cut conversion keeps its lines only where no file
// stood under the output's name: an existing output stays as it was.
TEST_F(ConvertTest, FailedConversionKeepsAnOldOutput)
{
    WriteExample();
    // The whole input, kept because the second case writes a shortened copy of it over the
    // original.
    const std::string bytes = ReadBytes(In());
    int asked = 0;
    struct TCase {
        const char* sName;
        std::function<void()> Prepare;
        std::function<void(TCsvConverter&)> Setup;
        unsigned nResult;
    };
    // The order matters: the cancelled case needs the whole example in place, the next one cuts it
    // and the last replaces it with a single short block. An empty Setup is allowed, since Convert
    // calls it only when it is set.
    const TCase cases[] = {
        {"cancelled", [] {}, [&](TCsvConverter& c) { c.OnTerminated = [&] { return ++asked > 2; }; }, csvAborted},
        {"cut input",
         [&] { std::ofstream(In(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 4); }, nullptr,
         csvFailed},
        {"failure inside a block",
         [&] {
             TQirFixture q(In());
             q.Block(btDeviceId, [](TDataFile& f) { f.WriteWord(1); });
         },
         nullptr, csvFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        c.Prepare();
        std::ofstream(Out(), std::ios::binary) << "old;output\r\n";
        // The cancelling callback counts in this shared variable, so it is reset before each of
        // the two runs; without that the second would stop at its first query.
        asked = 0;
        EXPECT_EQ(Convert(Options(';', 1, 0, 1), In(), Out(), c.Setup), c.nResult);
        EXPECT_EQ(ReadBytes(Out()), "old;output\r\n");
        // The same failure once more with no file under the output's name: now the partial lines
        // are expected to be kept.
        std::filesystem::remove(Out());
        asked = 0;
        EXPECT_EQ(Convert(Options(';', 1, 0, 1), In(), Out(), c.Setup), c.nResult);
        EXPECT_TRUE(std::filesystem::exists(Out())); // the lines written so far
    }
}

// The worker hands each answer to the main thread and waits; the order stays.
TEST_F(ConvertTest, ThreadAnswersInTheMainThread)
{
    WriteExample();
    // The test's own thread takes the part of the main thread, since it is the one that calls
    // CheckSynchronize below.
    SetMainThread(std::this_thread::get_id());
    // The thread is given only the callback and the two names, so its options come from this
    // global, which has to be set before Create.
    CsvOptions = Options(';', 1, 0, 1);
    // No lock guards this list: the callback is meant to run on this thread, inside
    // CheckSynchronize. The comparison of thread ids checks exactly that.
    std::vector<std::pair<unsigned, std::string>> answers;
    bool bMainThread = true;
    const auto mainId = std::this_thread::get_id();
    TConvertThread::Create(
        [&](unsigned i, const std::string& s) {
            bMainThread = bMainThread && std::this_thread::get_id() == mainId;
            answers.emplace_back(i, s);
        },
        In(), Out());
    // Runs the queued answers until one with a nonzero code arrives, which is the closing one. The
    // limit of 200 rounds makes a lost answer fail the checks below instead of hanging the test.
    for (int i = 0; i < 200 && (answers.empty() || answers.back().first == 0); ++i) CheckSynchronize(100);
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(bMainThread);
    // The same nine as in the worked example: seven blocks, the count and the closing answer.
    EXPECT_EQ(answers.size(), 9u);
    EXPECT_EQ(answers.back(), std::make_pair(1u, std::string()));
    EXPECT_EQ(answers[7].second, "4 Messwerte konvertiert.");
    EXPECT_NE(ReadBytes(Out()).find("10.000000;21.400;45.000\r\n"), std::string::npos);
    // The global outlives this test, so the defaults are restored for whatever runs after it in
    // the same process.
    CsvOptions = TCsvOptions{};
}
