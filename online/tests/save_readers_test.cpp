// What the online save writes converts with the CSV converter.
#include "online/tests/SaveFixture.h"
#include "tools/qir2csv/uConvertThread.h"

using namespace onlinetest;

TEST_F(SaveThreadTest, SavedFileConvertsToCsv)
{
    const std::string file = Path("s.qir");
    ASSERT_EQ(Save(file).back().wParam, tmDONE);
    TCsvConverter conv(TCsvOptions{}, file, Path("s.csv"));
    EXPECT_EQ(conv.Run(), 1u);
    // The first curve has 20 points and the second 10, so 30 values are counted from 20 records: a
    // record's empty place for the second curve is no value.
    EXPECT_EQ(conv.ConvertedValues(), 30);
    const std::string csv = Read("s.csv");
    EXPECT_NE(csv.find("*DATA"), std::string::npos);
    EXPECT_NE(csv.find("QIR4711"), std::string::npos);
    EXPECT_NE(csv.find("Hall 3"), std::string::npos);
}
