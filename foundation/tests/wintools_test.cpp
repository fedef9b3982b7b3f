#include "foundation/uWinTools1V4.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QirVersion.h"
#include "foundation/tests/TempDir.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uStopSignal.h"

namespace {

// Restores the program's own command line after a test replaced it.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { FSaved = {ParamStr(0)}; for (int i = 1; i <= ParamCount(); ++i) FSaved.push_back(ParamStr(i)); }
    void TearDown() override { SetCommandLine(FSaved); }
    std::vector<std::string> FSaved;
};

TEST_F(CommandLine, SwitchRules)
{
    struct TCase {
        std::vector<std::string> Params;
        const char* Prefix;
        const char* Expected;
    };
    const std::string longValue(1200, 'x');
    const TCase cases[] = {
        {{"P:COM5", "p:COM6"}, "p:", "COM5"},          // case ignored, first match wins
        {{"p:"}, "p:", "default"},                      // the prefix alone is no value
        {{"p:", "p:COM3"}, "p:", "COM3"},
        {{"/data/a b.qir", "f:/data/my file.qir"}, "f:", "/data/my file.qir"},
        {{"r:s", "a:1"}, "A:", "1"},
        {{"-i:in.qir"}, "-i:", "in.qir"},
        {{"x:1"}, "p:", "default"},
        {{"p:" + longValue}, "p:", nullptr},            // value cut to 1000 characters
        {{"Ä:1", "ä:2"}, "ä:", "2"},                    // only ASCII letters ignore case
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"/opt/qir/prog"};
        args.insert(args.end(), c.Params.begin(), c.Params.end());
        SetCommandLine(args);
        std::string expected = c.Expected ? c.Expected : longValue.substr(0, 1000);
        EXPECT_EQ(GetParamValue(c.Prefix, "default"), expected) << c.Params[0];
    }
    SetCommandLine({"/opt/qir/prog", "a", "b"});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0), "/opt/qir/prog");
    EXPECT_EQ(ParamStr(2), "b");
    EXPECT_EQ(ParamStr(3), "");
}

TEST(Processes, WaitExitCodeAndTimeOut)
{
    int code = -1;
    EXPECT_TRUE(RunProcessEx({"/bin/sh", "-c", "exit 3"}, SW_SHOWNORMAL, 10000, code));
    EXPECT_EQ(code, 3);
    // a program that outlives the wait is killed and reports 1
    EXPECT_FALSE(RunProcessEx({"/bin/sleep", "30"}, SW_SHOWNORMAL, 100, code));
    EXPECT_EQ(code, 1);
    // waiting until ready: a running program counts as ready at once
    // (its output leaves our pipes at once, so the test run does not wait for it)
    EXPECT_TRUE(RunProcessEx({"/bin/sh", "-c", "exec sleep 2 >/dev/null 2>&1"}, SW_SHOWNORMAL, -5000, code));
    EXPECT_EQ(code, STILL_ACTIVE);
    code = -1;
    EXPECT_TRUE(RunProcessEx({"sh", "-c", "exit 0"}, SW_SHOWNORMAL, 0, code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(RunProcessEx({"/nonexistent/program"}, SW_SHOWNORMAL, 0, code));
    EXPECT_FALSE(RunProcess({}, SW_SHOWNORMAL, 0));
}

// A watched start reports the exit code once the program has ended, on a
// thread of its own; one that cannot start is refused at once.
TEST(Processes, AWatchedProgramReportsItsExitCode)
{
    auto ended = std::make_shared<std::promise<int>>();
    auto result = ended->get_future();
    ASSERT_TRUE(RunProcessWatched({"sh", "-c", "exit 4"}, [ended](int code) { ended->set_value(code); }));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), 4);
    EXPECT_FALSE(RunProcessWatched({"/nonexistent/program"}, [](int) { ADD_FAILURE() << "no call"; }));
}

// SIGTERM of a program that waits for a child it started (the cutter for the
// CSV converter) reaches the child, which has a session of its own: both end
// as cancelled instead of the program waiting for the whole job. In a child
// process of its own: the stop request stays there.
TEST(Processes, AStopRequestWhileWaitingIsPassedOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TTempDir dir;
    const std::string ready = dir.Path() + "ready";
    EXPECT_EXIT(
        {
            InstallStopSignals();
            std::thread stop([&] {
                while (::access(ready.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::kill(::getpid(), SIGTERM);
            });
            int code = -1;
            const bool ended = RunProcessEx(
                {"/bin/sh", "-c", "trap 'exit 7' TERM; touch \"$0\"; while :; do sleep 0.05; done", ready},
                SW_SHOWNORMAL, 120000, code);
            stop.join();
            // The child ends without destructors: its own folder goes by hand.
            std::error_code ec;
            std::filesystem::remove_all(dir.Path(), ec);
            std::_Exit(ended && code == 7 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Processes, ParametersArriveAsTheyAre)
{
    TTempDir tmp;
    const std::string out = tmp.Path() + "args.txt";
    const std::vector<std::string> params{"a b", "c\"d", "$(touch " + tmp.Path() + "pwned)", "", "p:COM3"};
    std::vector<std::string> args{"/bin/sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out};
    args.insert(args.end(), params.begin(), params.end());
    int code = -1;
    ASSERT_TRUE(RunProcessEx(args, SW_SHOWNORMAL, 10000, code));
    EXPECT_EQ(code, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "a b\nc\"d\n$(touch " + tmp.Path() + "pwned)\n\np:COM3\n");
    EXPECT_FALSE(CheckFileExists(tmp.Path() + "pwned"));
}

TEST(Processes, SuiteProgramFromOwnFolder)
{
    // a stand-in program beside the test binary
    const std::string name = "qir_fake_prog_" + std::to_string(getpid());
    const std::string path = GetFilePath(ExeName()) + name;
    TTempDir tmp;
    const std::string out = tmp.Path() + "seen.txt";
    {
        std::ofstream f(path);
        f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$1\"\nexit 7\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_EQ(SuiteProgramPath(name), path);
    EXPECT_EQ(SuiteProgramPath(name + ".exe"), path); // the Windows name finds it too
    EXPECT_EQ(SuiteProgramPath(name + "_missing"), "");
    EXPECT_EQ(SuiteProgramPath("../" + name), "");
    int code = -1;
    EXPECT_TRUE(RunSuiteProgramEx(name + ".exe", {out, "my file.qir"}, 10000, code));
    EXPECT_EQ(code, 7);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), out + "\nmy file.qir\n");
    EXPECT_FALSE(RunSuiteProgram(name + "_missing", {}));
    std::filesystem::remove(path);
}

TEST(Versions, OwnAndOtherProgramFiles)
{
    const std::string own = GetFileVersionStr(ExeName());
    std::string expected = std::to_string(QIR_VERSION_MAJOR) + "." + (QIR_VERSION_MINOR < 10 ? "0" : "") +
                           std::to_string(QIR_VERSION_MINOR) + "." + (QIR_VERSION_PATCH < 10 ? "0" : "") +
                           std::to_string(QIR_VERSION_PATCH);
    EXPECT_EQ(own, expected);
    EXPECT_EQ(GetFileVersionMS(ExeName()), uint32_t{QIR_VERSION_MAJOR} << 16 | QIR_VERSION_MINOR);
    // a copy is another file: its version comes from the program file itself
    TTempDir tmp;
    std::filesystem::copy_file(ExeName(), tmp.Path() + "copy");
    EXPECT_EQ(GetFileVersionStr(tmp.Path() + "copy"), expected);
    // the Windows name the suite stores finds the program file without ".exe"
    EXPECT_EQ(GetFileVersionStr(tmp.Path() + "copy.exe"), expected);
    EXPECT_EQ(GetFileVersionStr(tmp.Path() + "copy.EXE"), expected);
    // files without a version
    EXPECT_EQ(GetFileVersionStr(tmp.Touch("plain.txt", "no version here")), "0.00.00");
    EXPECT_EQ(GetFileVersionStr(tmp.Path() + "missing"), "0.00.00");
    EXPECT_EQ(GetFileVersionStr("/bin/sh"), "0.00.00");
    uint16_t ma = 9, mi = 9, re = 9;
    GetFileVersion(tmp.Path() + "missing", ma, mi, re);
    EXPECT_EQ(ma + mi + re, 0);
    EXPECT_GE(GetWindowsVersion(), 6); // never an "old system" for the port search
}

TEST(SerialPorts, SysfsListAndExtraPorts)
{
    TTempDir tmp;
    // A tty of the fake tree, with the driver its device is bound to (a link
    // into the bus's driver folder, as sysfs has it).
    auto port = [&](const std::string& name, const char* type, const char* driver = nullptr) {
        std::filesystem::create_directories(tmp.Path() + name + "/device");
        if (type) tmp.Touch(name + "/type", type);
        if (driver)
            std::filesystem::create_symlink(std::string("../../../bus/usb-serial/drivers/") + driver,
                                            tmp.Path() + name + "/device/driver");
    };
    port("ttyS0", "4", "serial8250");
    port("ttyS1", "0"); // serial core without a UART
    port("ttyS10", "4");
    port("ttyUSB0", nullptr, "ftdi_sio");
    port("ttyUSB1", nullptr, "pl2303"); // another maker's adapter: a plain serial port
    port("ttyUSB2", nullptr, "ftdi_sio");
    port("ttyACM0", nullptr, "cdc_acm");
    std::filesystem::create_directories(tmp.Path() + "tty0"); // no device: a console
    unsetenv("QIR_EXTRA_PORTS");
    // "/dev/ttyS10" is ttyS10 of the system: one port, named in one form.
    SetExtraSerialPorts("/dev/pts/7, ttyUSB0 /dev/ttyS10");
    setenv("QIR_EXTRA_PORTS", "/dev/pts/9:/dev/pts/7 usb:/dev/pts/10;com:/dev/pts/11", 1);
    auto entries = GetSerialPortEntries(tmp.Path());
    std::vector<std::string> got;
    for (const auto& e : entries) got.push_back(e.sDevice + "=" + e.sPort);
    EXPECT_EQ(got, (std::vector<std::string>{"\\device\\serial0=ttyACM0", "\\device\\serial1=ttyS0",
                                             "\\device\\serial2=ttyS10", "\\device\\vcp0=ttyUSB0",
                                             "\\device\\serial3=ttyUSB1", "\\device\\vcp1=ttyUSB2",
                                             "\\device\\extra0=/dev/pts/7", "\\device\\extra1=/dev/pts/9",
                                             "\\device\\vcp2=/dev/pts/10", "\\device\\serial4=/dev/pts/11"}));
    EXPECT_EQ(entries[3].Kind, TSerialPortKind::Vcp);
    EXPECT_EQ(entries[4].Kind, TSerialPortKind::Serial);
    EXPECT_EQ(entries[6].Kind, TSerialPortKind::Extra);
    EXPECT_EQ(entries[9].Kind, TSerialPortKind::Serial);
    // the extra ports only, ttyS10 among them now
    EXPECT_EQ(GetSerialPortEntries(tmp.Path() + "missing").size(), 6u);

    // The driver list is a setting: another adapter family makes other vcp ports.
    SetVcpDrivers("pl2303 cdc_acm");
    got.clear();
    for (const auto& e : GetSerialPortEntries(tmp.Path()))
        if (e.Kind == TSerialPortKind::Vcp) got.push_back(e.sPort);
    EXPECT_EQ(got, (std::vector<std::string>{"ttyACM0", "ttyUSB1", "/dev/pts/10"}));
    SetVcpDrivers(cDefaultVcpDrivers);
    SetExtraSerialPorts("");
    unsetenv("QIR_EXTRA_PORTS");
    std::vector<std::string> list{"stale"};
    GetSerialPorts(list);
    for (const auto& p : list) EXPECT_NE(p, "stale");
}

TEST(SerialPorts, NaturalOrderOfPortNames)
{
    std::vector<std::string> names{"ttyS10", "/dev/pts/12", "ttyS2", "ttyUSB0", "/dev/pts/3", "ttyS02", "ttyACM1"};
    std::stable_sort(names.begin(), names.end(), NaturalPortLess);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/pts/3", "/dev/pts/12", "ttyACM1", "ttyS2", "ttyS02", "ttyS10",
                                               "ttyUSB0"}));
    EXPECT_FALSE(NaturalPortLess("ttyS2", "ttyS02"));
    EXPECT_FALSE(NaturalPortLess("ttyS02", "ttyS2"));
}

TEST(SerialPorts, NormalPortName)
{
    // One form everywhere: /dev's direct entries without "/dev/", other paths whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyS0", "ttyS0"},       {"ttyS0", "ttyS0"},
        {"/dev/ttyUSB12", "ttyUSB12"}, {"/dev/pts/1", "/dev/pts/1"},
        {"  /dev/ttyACM0 \n", "ttyACM0"}, {"/dev/", "/dev/"},
        {"/dev//ttyS0", "/dev//ttyS0"}, {"/tmp/sim/port", "/tmp/sim/port"},
        {"/devices/ttyS0", "/devices/ttyS0"}, {" ", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalPortName(in), out) << in;
}

TEST(SerialPorts, CompletePortListAddsOnlyTheGivenPort)
{
    // No Windows names are made up for a system without ports.
    std::vector<std::string> l;
    CompletePortList(l, "COM7");
    EXPECT_EQ(l, (std::vector<std::string>{"COM7"}));
    l = {"ttyUSB0"};
    CompletePortList(l, "");
    EXPECT_EQ(l, (std::vector<std::string>{"ttyUSB0"}));
    CompletePortList(l, "/dev/ttyUSB0"); // the same port in its other form
    EXPECT_EQ(l, (std::vector<std::string>{"ttyUSB0"}));
    l = {"com2"};
    CompletePortList(l, "COM2"); // exact, case-sensitive match
    EXPECT_EQ(l, (std::vector<std::string>{"com2", "COM2"}));
}

TEST(SerialPorts, PlainPortListPreselection)
{
    struct Case {
        std::vector<std::string> found;
        const char* stored;
        std::vector<std::string> ports;
        const char* selected;
    };
    const Case cases[] = {
        // the default "COM1" of a fresh installation: the first port instead
        {{"ttyS10", "ttyS2", "/dev/pts/4"}, "COM1", {"/dev/pts/4", "ttyS2", "ttyS10"}, "/dev/pts/4"},
        {{"ttyS0", "ttyUSB0"}, "ttyUSB0", {"ttyS0", "ttyUSB0"}, "ttyUSB0"},
        {{"ttyS0", "ttyUSB0"}, "/dev/ttyUSB0", {"ttyS0", "ttyUSB0"}, "ttyUSB0"},
        {{"/dev/ttyUSB1", "ttyUSB1"}, "", {"ttyUSB1"}, "ttyUSB1"},
        {{}, "COM1", {}, ""},
    };
    for (const auto& c : cases) {
        const TPlainPortList l = PlainPortList(c.found, c.stored);
        EXPECT_EQ(l.Ports, c.ports) << c.stored;
        EXPECT_EQ(l.Selected, c.selected) << c.stored;
    }
}

TEST(ProgramNames, WindowsNameFindsTheFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"qir2csv.exe", "qir2csv"}, {"qir2csv", "qir2csv"}, {"Loader.EXE", "Loader"},
        {".exe", ".exe"},           {"/opt/qir/qir.exe", "/opt/qir/qir"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LinuxProgramName(in), out) << in;
    EXPECT_TRUE(SameProgramName("qir_viewer.exe", "qir_viewer"));
    EXPECT_FALSE(SameProgramName("Qir_viewer", "qir_viewer"));
}

} // namespace
