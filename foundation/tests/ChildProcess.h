#pragma once
// Starting a built program from a test: the test's environment with some
// variables replaced (private settings and runtime folders, the offscreen
// platform), its output thrown away, and waiting for its end with a deadline.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

// Args[0] is the program path; Env holds "NAME=value" entries that replace the
// test's own variables of those names; standard output goes to StdoutFile and
// standard error to StderrFile. 0 when the program could not be started.
inline pid_t SpawnQuiet(std::vector<std::string> Args, const std::vector<std::string>& Env,
                        const std::string& StdoutFile = "/dev/null", const std::string& StderrFile = "/dev/null")
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        bool replaced = false;
        for (const auto& o : Env) replaced = replaced || s.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!replaced) env.push_back(s);
    }
    env.insert(env.end(), Env.begin(), Env.end());
    std::vector<char*> argv, envp;
    for (auto& a : Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// The exit code of Pid; -1 when it has not ended within Ms (it is left
// running), -2 when it ended by a signal.
inline int EndedWithin(pid_t Pid, int Ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    int status = 0;
    while (waitpid(Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// As EndedWithin, and a child still running after TimeoutMs is killed (-1).
inline int WaitExit(pid_t Pid, int TimeoutMs)
{
    const int code = EndedWithin(Pid, TimeoutMs);
    if (code == -1) {
        kill(Pid, SIGKILL);
        int status = 0;
        waitpid(Pid, &status, 0);
    }
    return code;
}

// Sends Signal to Pid once Path exists (a writer's hidden temporary file: the
// child is mid-write) and returns the child's exit code as WaitExit gives it.
// A child that ended before Path appeared was not signalled: *pSent says
// which. Nothing here depends on how fast the child is.
inline int SignalWhenPresent(pid_t Pid, const std::string& Path, int Signal, bool* pSent = nullptr,
                             int TimeoutMs = 60000)
{
    if (pSent) *pSent = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    int status = 0;
    while (::access(Path.c_str(), F_OK) != 0) {
        if (waitpid(Pid, &status, WNOHANG) == Pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (std::chrono::steady_clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(Pid, Signal);
    if (pSent) *pSent = true;
    return WaitExit(Pid, TimeoutMs);
}

// Runs Args in the test's environment with standard error into StderrFile and
// waits for its end: its exit code as WaitExit gives it (-1 when it still ran
// after TimeoutMs: a box that waits for ever fails the test instead of hanging it).
inline int RunToEnd(std::vector<std::string> Args, const std::string& StderrFile, int TimeoutMs = 60000)
{
    const pid_t pid = SpawnQuiet(std::move(Args), {}, "/dev/null", StderrFile);
    return pid ? WaitExit(pid, TimeoutMs) : -3;
}
