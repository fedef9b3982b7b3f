// The test driver qir_panel_probe: what it prints and writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "foundation/tests/TempDir.h"
#include "panel/uPasswordHash.h"

extern char** environ;

namespace {

struct TRun {
    int exit = -1;
    std::string out;
};

TRun Probe(const TTempDir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), QIR_PANEL_PROBE_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir.Path() + "probe.out";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string cfg = "QIR_INSTALL_CONFIG=" + dir.Path() + "qir_install.ini";
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QIR_INSTALL_CONFIG=", 0) != 0) envp.push_back(*e);
    envp.push_back(cfg.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    TRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(out);
    r.out = std::string(std::istreambuf_iterator<char>(in), {});
    return r;
}

std::string ReadText(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(PanelProbe, SecurityFileSaveAndLoad)
{
    TTempDir dir;
    const std::string f = dir.Path() + "abc.bin";
    TRun r = Probe(dir, {"sf-save", f, "616263"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(ReadText(f), "abc\x49\x57");
    r = Probe(dir, {"sf-load", f});
    EXPECT_EQ(r.out, "0 616263\n");
    EXPECT_EQ(Probe(dir, {"sf-load", dir.Path() + "missing"}).out, "2 \n");
    std::ofstream(f, std::ios::binary) << "ab";
    EXPECT_EQ(Probe(dir, {"sf-load", f}).out, "3 \n");
    std::ofstream(f, std::ios::binary) << "abc\x49\x58";
    EXPECT_EQ(Probe(dir, {"sf-load", f}).out, "1 \n");
    EXPECT_EQ(Probe(dir, {"sf-save", dir.Path() + "no/folder/x", "00"}).out, "4\n");

    EXPECT_EQ(Probe(dir, {"sf-save", f, "6g"}).exit, 2);
    EXPECT_EQ(Probe(dir, {"sf-load"}).exit, 2);
    EXPECT_EQ(Probe(dir, {"nonsense"}).exit, 2);
}

TEST(PanelProbe, UsersFileAndLogin)
{
    TTempDir dir;
    const std::string users = dir.Path() + "qir.mus";
    EXPECT_EQ(Probe(dir, {"user-add", users, "Mueller", "Geheim77", "30"}).out, "0\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Mueller", "Geheim88", "30"}).out, "refused NAME\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "qiradmin", "Geheim88", "30"}).out, "refused NAME\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "kurz5", "0"}).out, "refused PASSWORD\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "Geheim88", "1000"}).out, "refused DAYS\n");
    EXPECT_EQ(Probe(dir, {"user-add", users, "Schmidt", "Geheim88", "x"}).exit, 2);
    const std::string bytes = ReadText(users);
    EXPECT_NE(bytes.find("Mueller"), std::string::npos);
    EXPECT_EQ(bytes.find("Geheim77"), std::string::npos) << "no password in the clear";

    EXPECT_EQ(Probe(dir, {"login", users, "Mueller", "Geheim77"}).out, "1\n");
    EXPECT_EQ(Probe(dir, {"login", users, "Mueller", "Geheim78"}).out, "255\n");
    EXPECT_EQ(Probe(dir, {"login", dir.Path() + "none.mus", "Bitte OK drücken", ""}).out, "2\n");
    EXPECT_EQ(Probe(dir, {"login", users, "QirAdmin", "Admin#2012"}).out, "255\n");
    std::ofstream(dir.Path() + "qir_install.ini") << "[Access]\nAdminPassword=" << HashPassword("Admin#2012") << "\n";
    TRun r = Probe(dir, {"login", users, "QirAdmin", "Admin#2012"});
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(Probe(dir, {"login", users, "Mueller"}).exit, 2);
}
