// What the three file tools write converts with the CSV converter.
#include "tools/qir2csv/uConvertThread.h"
#include "tools/resample/tests/ToolJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(ToolOutputs, ConvertToCsv)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::string dir = (std::filesystem::temp_directory_path() / ("tool_csv_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    for (const std::string& f : WriteToolOutputs(dir)) {
        SCOPED_TRACE(f);
        TCsvConverter conv(TCsvOptions{}, f, f + ".csv");
        // WriteToolOutputs drops the driver's exit codes, so a failed job can show only from here
        // on.
        EXPECT_EQ(conv.Run(), 1u);
        const std::string csv = ReadBytes(f + ".csv");
        EXPECT_NE(csv.find("*DATA"), std::string::npos);
        // M2 is the second channel's module name in the inputs, so it has to survive both the
        // tool's job and the conversion.
        EXPECT_NE(csv.find("M2"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}
