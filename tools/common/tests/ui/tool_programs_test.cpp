// Every file tool as a user starts it: hidden files that are not the tool's
// own stay beside its output, and a full disk, however early it stops the
// output, ends it as the output's failure with the system's reason.
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/tests/TempSettings.h"
#include "tools/qir2csv/tests/QirFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The account the tests take for another user.
constexpr uid_t cOtherUid = 65534;
constexpr gid_t cOtherGid = 65534;

// One job of a tool: its command line with OUT for the output, the output's
// name and the exit code of a job done and of a write that failed.
struct TTool {
    const char* Name;
    std::vector<std::string> Args;
    const char* Output;
    int Done, WriteFailed;
};

class ToolPrograms : public TTempSettings {
protected:
    void SetUp() override
    {
        TTempSettings::SetUp();
        WithoutDisplay();
        Save("LC_ALL", "C.UTF-8");
        const double start = EncodeDate(2024, 5, 14) - Date2000;
        for (int i = 0; i < 2; ++i) {
            TQirFixture q(Dir() + (i ? "/later.qir" : "/in.qir"));
            q.Start(start + i / 24.0).Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"});
            q.Data({{0, {1, 2}}, {30, {3, 4}}, {60, {5, 6}}});
        }
        std::ofstream(Dir() + "/calc.qis", std::ios::binary)
            << "[Calc0]\r\nModulName=Calc\r\nChannelName=Sum\r\nUnit=V\r\nFormula=a+b\r\n";
    }
    std::string In() const { return Dir() + "/in.qir"; }
    // The tools, each writing into Folder.
    std::vector<TTool> Tools(const std::string& Folder) const
    {
        const std::string later = Dir() + "/later.qir", qis = Dir() + "/calc.qis";
        return {
            {"qir2csv", {QIR2CSV_EXE, "q:y", In(), Folder + "o.csv"}, "o.csv", 1, 235},
            {"qir2mat", {QIR2MAT_EXE, In(), Folder + "o.mat", "0", "999"}, "o.mat", 3, 235},
            {"qir_cutter", {QIR_CUTTER_EXE, In(), Folder + "o.qir", "0", "999"}, "o.qir", 3, 235},
            {"qir_cutter csv", {QIR_CUTTER_EXE, In(), Folder + "o.csv", "0", "999", "2", "3", "csv"}, "o.csv", 3, 235},
            {"qir_resample", {QIR_RESAMPLE_EXE, In(), Folder + "o.qir"}, "o.qir", 0, 235},
            // Its exit code is 0 for every failure.
            {"qir_calc", {QIR_CALC_EXE, "-i:" + In(), "-o:" + Folder + "o.qir", "-t:" + qis}, "o.qir", 1, 0},
            {"stretch", {QIR_TOOLJOB_EXE, "stretch", In(), Folder + "o.qir", "10"}, "o.qir", 3, 235},
            {"concat", {QIR_TOOLJOB_EXE, "concat", Folder + "o.qir", In(), later}, "o.qir", 0, 1},
        };
    }
    static std::vector<std::string> Listing(const std::string& Folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// Hidden files at an output's usual temporary and lock names that the tool
// did not write, the user's own or (where a test can make them, as root)
// another account's in a folder both may write: every tool writes its
// output, and both files stay exactly as they were.
TEST_F(ToolPrograms, HiddenFilesOfOthersBesideTheOutputStay)
{
    const bool root = ::geteuid() == 0;
    for (const bool foreign : {false, true}) {
        if (foreign && !root) continue;
        for (const TTool& t : Tools(Dir() + "/w/")) {
            SCOPED_TRACE(std::string(t.Name) + (foreign ? ", another account's files" : ", the user's own files"));
            const std::string w = Dir() + "/w/";
            fs::remove_all(w);
            fs::create_directory(w);
            ASSERT_EQ(::chmod(w.c_str(), 0777), 0);
            const std::string hidden[] = {std::string(".") + t.Output + ".tmp", std::string(".") + t.Output + ".lock"};
            struct stat before[2];
            for (int i = 0; i < 2; ++i) {
                const std::string path = w + hidden[i];
                std::ofstream(path) << "notes " << i;
                if (foreign) {
                    ASSERT_EQ(::chown(path.c_str(), cOtherUid, cOtherGid), 0);
                }
                ASSERT_EQ(::lstat(path.c_str(), &before[i]), 0);
            }
            EXPECT_EQ(RunToEnd(t.Args, Dir() + "/stderr.txt"), t.Done) << ReadBytes(Dir() + "/stderr.txt");
            EXPECT_TRUE(fs::is_regular_file(w + t.Output));
            for (int i = 0; i < 2; ++i) {
                struct stat after{};
                if (::lstat((w + hidden[i]).c_str(), &after) != 0) {
                    ADD_FAILURE() << hidden[i] << " is gone";
                    continue;
                }
                EXPECT_EQ(after.st_ino, before[i].st_ino) << hidden[i];
                EXPECT_EQ(after.st_uid, before[i].st_uid) << hidden[i];
                EXPECT_EQ(after.st_mode, before[i].st_mode) << hidden[i];
                EXPECT_EQ(ReadBytes(w + hidden[i]), "notes " + std::to_string(i)) << hidden[i];
            }
            std::vector<std::string> expected{hidden[0], hidden[1], t.Output};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Listing(w), expected);
        }
    }
    if (!root) GTEST_SKIP() << "files of another account need root: the user's own files were checked";
}

// A disk that takes not even the first byte (a file size limit of 0; standard
// error is a pipe): every tool ends with its write failure, names the output
// and gives the system's reason; no output and no hidden file is left.
TEST_F(ToolPrograms, AFullDiskIsTheOutputsFailureFromTheFirstByteOn)
{
    const std::string w = Dir() + "/w/";
    fs::create_directory(w);
    const std::string err = Dir() + "/stderr.txt";
    for (const TTool& t : Tools(w)) {
        SCOPED_TRACE(t.Name);
        EXPECT_EQ(RunWithFileSizeLimit(t.Args, err, 0), t.WriteFailed);
        const std::string text = ReadBytes(err);
        EXPECT_TRUE(HasSystemReason(text, EFBIG)) << text;
        if (std::string(t.Name) != "concat") {
            EXPECT_NE(text.find("[" + w + t.Output + "]"), std::string::npos) << text;
        }
        if (t.Args[0] != QIR_TOOLJOB_EXE && t.Args[0] != QIR_CALC_EXE) {
            EXPECT_NE(text.find("ERROR: Cannot write output file [" + w + t.Output + "] !"), std::string::npos) << text;
        }
        EXPECT_EQ(Listing(w), std::vector<std::string>{});
    }
}

// The cutter on a file system that is full: 235 and the system's words,
// where the test can mount a small tmpfs of its own (a user and mount
// namespace); elsewhere the file size limit above stands in for it.
TEST_F(ToolPrograms, TheCutterOnAFullFileSystem)
{
    const std::string mnt = Dir() + "/full";
    fs::create_directory(mnt);
    const std::string script = "mount -t tmpfs -o size=16k tmpfs '" + mnt + "' || exit 99; cat /dev/zero > '" + mnt +
                               "/fill' 2>/dev/null; exec \"$0\" \"$@\"";
    const std::string err = Dir() + "/stderr.txt";
    const int code = RunToEnd({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script, QIR_CUTTER_EXE, In(),
                               mnt + "/x.qir", "0", "999"},
                              err);
    if (code == -3 || code == 99 || (code == 1 && ReadBytes(err).find("unshare") != std::string::npos))
        GTEST_SKIP() << "no tmpfs of the test's own here: " << ReadBytes(err);
    EXPECT_EQ(code, 1003 & 0xFF) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(err), "ERROR: Cannot write output file [" + mnt + "/x.qir] ! No space left on device\n");
}
