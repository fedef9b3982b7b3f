// Every file tool as a user starts it: hidden files that are not the tool's
// own stay beside its output, and a full disk, however early it stops the
// output, ends it as the output's failure with the system's reason.
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/FileSizeLimit.h"
#include "foundation/tests/TempSettings.h"
#include "tools/qir2csv/tests/QirFixture.h"
#include "bench/BenchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// An input that breaks off: cut short, damaged in its middle, its end zeroed,
// or filler (empty blocks) before its data, which no reader would see. Every
// tool fails with its code and the same statement of where the input breaks
// off, and the output that stood under its name stays as it was.
TEST_F(ToolPrograms, AnInputThatBreaksOffFailsEveryToolAlike)
{
    const std::string whole = Dir() + "/whole.qir";
    WriteBenchQir(whole, 20000, 2);
    const std::string bytes = ReadBytes(whole);
    ASSERT_GT(bytes.size(), 20000u);
    const std::size_t mid = bytes.size() / 2;
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
    };
    const TCase cases[] = {
        {"cut short", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << bytes.substr(0, mid); }},
        {"damaged",
         [&](const std::string& f) {
             std::string b = bytes;
             std::fill(b.begin() + std::ptrdiff_t(mid), b.begin() + std::ptrdiff_t(mid) + 64, '\xff');
             std::ofstream(f, std::ios::binary) << b;
         }},
        {"zero-filled end",
         [&](const std::string& f) {
             std::ofstream(f, std::ios::binary) << bytes.substr(0, mid) << std::string(bytes.size() - mid, '\0');
         }},
        {"filler before the data",
         [&](const std::string& f) {
             TQirFixture q(f);
             q.Strings(btModule, {"M1", "M2"}).Strings(btChannel, {"A", "B"}).Strings(btUnit, {"V", "V"});
             for (int i = 0; i < 3; ++i) q.Block(btData, [](TDataFile&) {});
             q.Data({{0, {1, 2}}, {30, {3, 4}}});
         }},
    };
    const std::string w = Dir() + "/w/", err = Dir() + "/stderr.txt";
    fs::create_directory(w);
    for (const TCase& c : cases) {
        c.Make(In());
        // What every tool must say: the blocks read whole before the break.
        std::string statement;
        {
            auto f = TDataFile::CreateLoad(In());
            ASSERT_TRUE(f->IsLoadOk()) << c.Name;
            while (f->ReadBlock()) {
            }
            ASSERT_TRUE(f->IsStreamCut()) << c.Name;
            statement = QirFileBreaksOffText(In(), *f);
        }
        for (const TTool& t : Tools(w)) {
            SCOPED_TRACE(std::string(c.Name) + ", " + t.Name);
            std::ofstream(w + t.Output, std::ios::binary | std::ios::trunc) << "old";
            const int failed = t.Args[0] == QIR_CALC_EXE ? 0 : std::string(t.Name) == "concat" ? 1 : 1000 & 0xFF;
            EXPECT_EQ(RunToEnd(t.Args, err), failed);
            EXPECT_NE(ReadBytes(err).find(statement), std::string::npos) << ReadBytes(err);
            EXPECT_EQ(ReadBytes(w + t.Output), "old");
            EXPECT_EQ(Listing(w), std::vector<std::string>{t.Output});
            fs::remove(w + t.Output);
        }
    }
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

namespace {

// Runs Args with one resource limit (setrlimit Resource to Limit), as the
// other account where the test runs as root (a process limit does not bind
// root), pinned to Cpu when it is not negative, standard error into ErrFile;
// its exit code as WaitExit gives it, -3 when it could not be started.
int RunLimited(std::vector<std::string> Args, int Resource, rlim_t Limit, int Cpu, const std::string& ErrFile)
{
    std::vector<char*> argv;
    for (auto& a : Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0) return -3;
    const bool root = ::geteuid() == 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only what may run between fork and exec.
        if (Cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(Cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        ::dup2(err, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        if (root && (::setgid(cOtherGid) != 0 || ::setuid(cOtherUid) != 0)) ::_exit(126);
        const rlimit lim{Limit, Limit};
        ::setrlimit(Resource, &lim);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(err);
    return pid > 0 ? WaitExit(pid, 60000) : -3;
}

// A process that keeps Cpu busy while it lives.
class TBusyCore {
public:
    explicit TBusyCore(int Cpu)
    {
        FPid = ::fork();
        if (FPid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(Cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
            for (volatile unsigned long i = 0;; i = i + 1) {
            }
        }
    }
    ~TBusyCore()
    {
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }

private:
    pid_t FPid = -1;
};

// The last processor this test may run on.
int LastCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return -1;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) last = c;
    return last;
}

} // namespace

// Short of memory (an address-space limit, with the program's core busy) or
// of processes (a process limit, as an ordinary account): on a valid file of
// 1 million records of 8 channels each tool either does its job or ends in
// time with its write failure and the system's reason, never by a signal,
// never naming the input as the cause, and leaves no output, partial or
// hidden, beside it.
TEST_F(ToolPrograms, ShortOfMemoryOrProcessesEachToolEndsWithTheSystemsReason)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not fit the sanitizer's shadow memory";
#endif
    const std::string big = Dir() + "/big.qir";
    WriteBenchQir(big, 1000000, 8);
    std::ofstream(Dir() + "/sum.qis", std::ios::binary)
        << "[Calc0]\r\nModulName=Calc\r\nChannelName=Sum\r\nUnit=V\r\nFormula=a+b*c\r\n";
    // The other account reaches the input and writes into a folder of its own.
    ASSERT_EQ(::chmod(Dir().c_str(), 0711), 0);
    const std::string w = Dir() + "/w/", out = w + "out/";
    for (const std::string& d : {w, w + "config", w + "home", out}) {
        fs::create_directories(d);
        ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
    }
    fs::create_directories(w + "run");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((w + "run").c_str(), cOtherUid, cOtherGid), 0);
    }
    ASSERT_EQ(::chmod((w + "run").c_str(), 0700), 0);
    Save("QIR_CONFIG_HOME", w + "config");
    Save("HOME", w + "home");
    Save("XDG_RUNTIME_DIR", w + "run");

    struct TJob {
        const char* Name;
        std::vector<std::string> Args;
        const char* Output;
        int Done, Failed;
    };
    const TJob jobs[] = {
        {"qir_cutter", {QIR_CUTTER_EXE, big, out + "o.x", "0", "1e9"}, "o.x", 3, 235},
        {"qir2mat", {QIR2MAT_EXE, big, out + "o.mat", "0", "1e9"}, "o.mat", 3, 235},
        {"qir_resample", {QIR_RESAMPLE_EXE, big, out + "o.qir"}, "o.qir", 0, 235},
        {"qir_calc", {QIR_CALC_EXE, "-i:" + big, "-o:" + out + "o.qir", "-t:" + Dir() + "/sum.qis"}, "o.qir", 1, 0},
    };
    const int cpu = LastCpu();
    struct TLimit {
        int Resource;
        rlim_t Value;
        std::string Name;
    };
    std::vector<TLimit> limits;
    for (const int mb : {90, 96, 100, 106, 112})
        limits.push_back({RLIMIT_AS, static_cast<rlim_t>(mb) << 20, "ulimit -v " + std::to_string(mb) + " MB"});
    for (const int n : {2, 3, 4, 5, 6}) limits.push_back({RLIMIT_NPROC, static_cast<rlim_t>(n), "ulimit -u " + std::to_string(n)});
    const std::string err = Dir() + "/stderr.txt";
    for (const TLimit& l : limits) {
        // Only the memory limit is tried on a busy core: a process limit would count the busy process.
        std::unique_ptr<TBusyCore> busy;
        if (l.Resource == RLIMIT_AS && cpu >= 0) busy = std::make_unique<TBusyCore>(cpu);
        for (const TJob& j : jobs) {
            SCOPED_TRACE(std::string(j.Name) + ", " + l.Name);
            const int code = RunLimited(j.Args, l.Resource, l.Value, l.Resource == RLIMIT_AS ? cpu : -1, err);
            const std::string text = ReadBytes(err);
            ASSERT_NE(code, 126) << "the other account could not be taken";
            EXPECT_TRUE(code == j.Done || code == j.Failed) << code << ": " << text;
            if (code == j.Done) {
                EXPECT_EQ(Listing(out), std::vector<std::string>{j.Output});
            } else {
                EXPECT_TRUE(HasSystemReason(text, ENOMEM) || HasSystemReason(text, EAGAIN)) << text;
                EXPECT_NE(text.find("[" + out + j.Output + "]"), std::string::npos) << text;
                EXPECT_EQ(text.find(big), std::string::npos) << text;
                EXPECT_EQ(Listing(out), std::vector<std::string>{});
            }
            for (const auto& e : fs::directory_iterator(out)) fs::remove(e.path());
        }
    }
}
