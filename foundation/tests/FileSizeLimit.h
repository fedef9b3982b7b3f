#pragma once
// A full disk for a built program: it runs with a file size limit, as under
// "ulimit -f", for developers and CI alike (no mount, no root). The program
// gets SIGXFSZ with its default action, as from a shell: it must ignore it
// itself, so that a write beyond the limit fails with EFBIG as one fails with
// ENOSPC on a full disk, instead of killing it. In-process bodies run with it
// ignored.
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/tests/ChildProcess.h"

// Runs Args (Args[0] the program path) in the test's environment with files
// limited to LimitBytes and standard error into StderrFile; its exit code as
// WaitExit gives it, -3 when it could not be started. Standard error goes
// through a pipe, which no size limit stops: with a limit of 0 the program's
// message arrives too.
inline int RunWithFileSizeLimit(std::vector<std::string> Args, const std::string& StderrFile, rlim_t LimitBytes,
                                int TimeoutMs = 60000)
{
    std::vector<char*> argv;
    for (auto& a : Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return -3;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only what may run between fork and exec.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit lim{LimitBytes, LimitBytes};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::dup2(p[1], 2);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(p[1]);
    std::string text;
    if (pid > 0) {
        // Until every writer has let go of it (a program the child started may
        // hold it longer), or the deadline: WaitExit then ends the child.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        char buf[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{p[0], POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            const ssize_t n = ::read(p[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(p[0]);
    const int code = pid > 0 ? WaitExit(pid, TimeoutMs) : -3;
    const int err = ::open(StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err >= 0) {
        (void)!::write(err, text.data(), text.size());
        ::close(err);
    }
    return code;
}

// Runs Body in a forked child with files limited to LimitBytes; the child's
// exit code is Body's result (-1 when it did not end normally).
template <class F>
int InChildWithFileSizeLimit(rlim_t LimitBytes, F&& Body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{LimitBytes, LimitBytes};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ::_exit(Body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether Text holds the system's words for Err, in English or in the
// language of the test's environment (a program may take either).
inline bool HasSystemReason(const std::string& Text, int Err)
{
    std::vector<std::string> reasons;
    for (const char* name : {"C", ""}) {
        if (locale_t l = ::newlocale(LC_MESSAGES_MASK, name, nullptr)) {
            reasons.push_back(::strerror_l(Err, l));
            ::freelocale(l);
        }
    }
    for (const std::string& r : reasons)
        if (Text.find(r) != std::string::npos) return true;
    return false;
}
