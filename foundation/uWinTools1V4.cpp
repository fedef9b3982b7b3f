/*
 * Starts other programs and collects their exit codes, reads version numbers from program files,
 * and builds an ordered list of serial ports. A start goes from an argument list to SpawnProcess
 * or SpawnTiedProcess, and the pid then to RunStartedProcess or ReapLater, which collect its exit
 * status. Version queries resolve a name to a file, then parse either the built-in text or the
 * file's ELF section. Port queries merge the system's tty folder with extra ports from settings
 * and environment. Command line, extra ports and driver list are shared state behind two mutexes,
 * set before the queries that use them.
 */
#include "foundation/uWinTools1V4.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>

#include "QirVersion.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uStopSignal.h"

extern char** environ;

// Two steps are needed because # takes its argument unexpanded: QIR_STR expands the version macro
// to its number, then QIR_STR2 quotes it. With one step the text would hold the macro's name.
#define QIR_STR2(x) #x
#define QIR_STR(x) QIR_STR2(x)
// The version of this build, readable from the program file by other programs of
// the suite (GetFileVersion). Four numbers, as a version resource holds them.
extern "C" __attribute__((used, section("qir_version"))) const char QirFileVersion[] =
    QIR_STR(QIR_VERSION_MAJOR) "." QIR_STR(QIR_VERSION_MINOR) "." QIR_STR(QIR_VERSION_PATCH) "." QIR_STR(
        QIR_VERSION_BUILD);

namespace {
// Guards gArgs. It is not recursive, so a function holding it must read gArgs directly and not
// call ParamStr or ParamCount.
std::mutex gParamMutex;
std::vector<std::string> gArgs;

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLine(args);
}

void SetCommandLine(const std::vector<std::string>& args)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    gArgs = args;
}

int ParamCount()
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    // The program path at index 0 is not counted; the empty case is handled apart so that an unset
    // command line gives 0 and not -1.
    return gArgs.empty() ? 0 : static_cast<int>(gArgs.size()) - 1;
}

std::string ParamStr(int index)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    if (index < 0 || index >= static_cast<int>(gArgs.size())) return {};
    return gArgs[index];
}

std::string ExeName()
{
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return ParamStr(0);
}

std::string OwnProgramName()
{
    std::string s = GetFileName(ExeName());
    if (GetFileExt(s).empty()) s += ".exe";
    return s;
}

std::string GetParamValue(const std::string& Prefix, const std::string& Default)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    for (size_t i = 1; i < gArgs.size(); ++i) {
        const std::string& p = gArgs[i];
        // The strict comparison passes over a switch without a value: with Prefix "p:", a bare
        // "p:" is skipped and a later "P:7" still gives "7".
        if (p.size() > Prefix.size() && StartsWithNoCase(p, Prefix))
            return p.substr(Prefix.size(), 1000);
    }
    return Default;
}

// ---- starting programs ----

namespace {

// An exit code (0 to 255) stays as it is; a fatal signal gives 128 plus its number, so SIGKILL (9)
// gives 137. STILL_ACTIVE (259) lies outside both ranges and cannot be confused with an ended
// program.
int DecodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return STILL_ACTIVE;
}

// Collects the exit status of a child that nobody waits for, on a thread of
// its own; OnEnd, when given, gets its exit code there.
void ReapLater(pid_t pid, std::function<void(int ExitCode)> OnEnd = nullptr)
{
    // The lambda owns pid and OnEnd, so the caller's frame may be gone when the child ends.
    // Without this wait an ended child would stay a zombie while this program runs.
    std::thread([pid, OnEnd = std::move(OnEnd)] {
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // When waitpid fails there is no exit code to report, so OnEnd is not called.
        if (r == pid && OnEnd) OnEnd(DecodeStatus(status));
    }).detach();
}

// Waits up to ms for the child to end; true with its status when it did. A
// stop request of this program (SIGTERM, SIGINT, SIGHUP: uStopSignal) is passed on
// to the child once: it runs in a session of its own and would not get the
// signal otherwise, and the program waits for it.
bool WaitChild(pid_t pid, int ms, int& status)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool forwarded = false;
    auto forward = [&] {
        if (forwarded || !StopRequested()) return;
        kill(pid, SIGTERM);
        forwarded = true;
    };
#ifdef SYS_pidfd_open
    int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pfd >= 0) {
        for (;;) {
            forward();
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            // The stop pipe is only watched, never read: the event loop that
            // owns it still gets its byte. That loop may empty it before this
            // thread looks, so until the request is passed on the wait goes
            // in short slices that look at the flag as well.
            pollfd p[2] = {{pfd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
            // Once the request is forwarded the stop pipe is left out: an unread byte would keep
            // it readable, and poll would return at once, over and over, until the child ended.
            const nfds_t n = !forwarded && StopSignalFd() >= 0 ? 2 : 1;
            // With 1500 ms left the slice is 200, with 80 ms left it is 80, so slicing does not
            // overrun the deadline.
            const long long slice = forwarded ? left : std::min<long long>(left, 200);
            // The lower bound 0 matters: a negative timeout would make poll wait without limit
            // once the deadline has passed.
            int r = poll(p, n, static_cast<int>(std::max<long long>(slice, 0)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (r > 0 && p[0].revents != 0)) break; // the child ended, or no wait is possible
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
        close(pfd);
        // Does not block: a child that ended, even just at the deadline, is collected here, while
        // a running one gives 0 and so false.
        return waitpid(pid, &status, WNOHANG) == pid;
    }
#endif
    // Without a pidfd the child's status is asked for every 5 ms.
    for (;;) {
        forward();
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The argument vector of Args for exec, ending in a null pointer.
std::vector<char*> ArgvOf(const std::vector<std::string>& Args)
{
    // The pointers lead into the strings of Args, so Args must stay alive and unchanged until the
    // program has been started.
    std::vector<char*> argv;
    for (const auto& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The signals a started program gets with their default handling.
constexpr int cDefaultSignals[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ};

// Gives the new pid, or 0 when the start failed. Args must hold at least the program name, which
// the callers check. The pid then has to go to RunStartedProcess or ReapLater, or the child is
// never collected.
pid_t SpawnProcess(const std::vector<std::string>& Args)
{
    std::vector<char*> argv = ArgvOf(Args);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals carry over into a started program. The empty mask and the
    // default set undo this, so the child can be ended with SIGTERM even when this thread blocks
    // it.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : cDefaultSignals) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID; // its own session, like a console of its own
#endif
    posix_spawnattr_setflags(&attr, flags);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3); // ports and files stay ours
#endif
    pid_t pid = 0;
    // Only a name without a slash is searched in PATH; one with a slash is taken as a path.
    int rc = Args[0].find('/') == std::string::npos
                 ? posix_spawnp(&pid, Args[0].c_str(), &actions, &attr, argv.data(), environ)
                 : posix_spawn(&pid, Args[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : 0;
}

// As SpawnProcess (a path in Args[0]), and the child gets SIGTERM when this
// program ends, however it ends (the kernel's parent-death signal, which
// posix_spawn cannot set). Between fork and exec only async-signal-safe calls.
pid_t SpawnTiedProcess(const std::vector<std::string>& Args, int StderrFd)
{
    // Built before the fork, because allocating memory in the child could hang on a lock that
    // another thread held at that moment.
    std::vector<char*> argv = ArgvOf(Args);
    const pid_t parent = getpid();
    // No handler of ours runs in the child before exec.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        // The request outlasts execve, so it holds for the started program. It must come before
        // the getppid check: in the other order the parent could end between the two unnoticed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127); // this program ended before the tie held
        setsid();
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        // Default handling is set while the signals are still blocked; opening the mask first
        // could run one of this program's handlers in the child.
        for (int sig : cDefaultSignals) sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The copy has to be made before the descriptors from 3 up are closed.
        if (StderrFd >= 0) dup2(StderrFd, 2);
#ifdef SYS_close_range
        syscall(SYS_close_range, 3u, ~0u, 0u);
#endif
        execve(argv[0], argv.data(), environ);
        // _exit skips the exit handlers and stream buffers copied from this program. A failed exec
        // therefore reaches the caller as a program that ended with code 127, not as a failed
        // start.
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return pid > 0 ? pid : 0;
}

// Takes over a started child and has its status collected on each path: by the wait, after the
// kill, or on a ReapLater thread. No other code may wait for the same pid. With Milliseconds 0
// ExitCode is left untouched.
bool RunStartedProcess(pid_t pid, int Milliseconds, int& ExitCode)
{
    if (Milliseconds == 0) {
        ReapLater(pid);
        return true;
    }
    int status = 0;
    if (Milliseconds < 0) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ExitCode = DecodeStatus(status);
        } else {
            ExitCode = STILL_ACTIVE;
            ReapLater(pid);
        }
        return true;
    }
    if (WaitChild(pid, Milliseconds, status)) {
        ExitCode = DecodeStatus(status);
        return true;
    }
    // An ended child keeps its pid until it is collected, so one that ends just before this call
    // is still the process addressed.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ExitCode = 1;
    return false;
}

} // namespace

bool RunProcessEx(const std::vector<std::string>& Args, int ShowWindow, int Milliseconds, int& ExitCode)
{
    (void)ShowWindow;
    // Set before the checks, so the two failures can be told apart: false with 0 means not
    // started, false with 1 means timed out.
    ExitCode = 0;
    if (Args.empty() || Args[0].empty()) return false;
    const pid_t pid = SpawnProcess(Args);
    return pid > 0 && RunStartedProcess(pid, Milliseconds, ExitCode);
}

bool RunProcess(const std::vector<std::string>& Args, int ShowWindow, int Milliseconds)
{
    int code;
    return RunProcessEx(Args, ShowWindow, Milliseconds, code);
}

// The child may end at once, so OnEnd can run before this function has returned. Whatever it
// refers to must live until then and allow use from a second thread.
bool RunProcessWatched(const std::vector<std::string>& Args, std::function<void(int ExitCode)> OnEnd)
{
    if (Args.empty() || Args[0].empty()) return false;
    const pid_t pid = SpawnProcess(Args);
    if (pid <= 0) return false;
    ReapLater(pid, std::move(OnEnd));
    return true;
}

// The exact file wins when both "qir.exe" and "qir" exist. Only the suffix is compared without
// case: "QIR.EXE" leads to "QIR", not to "qir".
std::string ProgramFilePath(const std::string& Path)
{
    if (Path.empty()) return {};
    if (CheckFileExists(Path)) return Path;
    if (Path.size() > 4) {
        std::string ext = Path.substr(Path.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".exe") {
            std::string bare = Path.substr(0, Path.size() - 4);
            // A path such as "bin/.exe" would leave "bin/", which names a folder and not a
            // program.
            if (!bare.empty() && bare.back() != '/' && CheckFileExists(bare)) return bare;
        }
    }
    return {};
}

std::string LinuxProgramName(const std::string& Name)
{
    constexpr size_t n = 4; // ".exe"
    if (Name.size() <= n) return Name;
    std::string ext = Name.substr(Name.size() - n);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".exe" ? Name.substr(0, Name.size() - n) : Name;
}

// Case is ignored in the suffix only: "qir.EXE" and "qir" are the same, "Qir" and "qir" are not.
bool SameProgramName(const std::string& a, const std::string& b) { return LinuxProgramName(a) == LinuxProgramName(b); }

std::string StoredProgramName(const std::string& File)
{
    std::string name = GetFileName(File);
    if (GetFileExt(name).empty()) name += ".exe";
    return name;
}

std::string SuiteProgramPath(const std::string& ProgramName)
{
    // A slash could lead out of the program's own folder, so such a name is refused rather than
    // resolved.
    if (ProgramName.empty() || ProgramName.find('/') != std::string::npos) return {};
    return ProgramFilePath(GetFilePath(ExeName()) + ProgramName);
}

namespace {

// The suite program's path and Params, or nothing when it is not there.
std::vector<std::string> SuiteProgramArgs(const std::string& ProgramName, const std::vector<std::string>& Params)
{
    const std::string path = SuiteProgramPath(ProgramName);
    if (path.empty()) return {};
    std::vector<std::string> args{path};
    args.insert(args.end(), Params.begin(), Params.end());
    return args;
}

} // namespace

bool RunSuiteProgramEx(const std::string& ProgramName, const std::vector<std::string>& Params, int Milliseconds,
                       int& ExitCode)
{
    ExitCode = 0;
    const std::vector<std::string> args = SuiteProgramArgs(ProgramName, Params);
    return !args.empty() && RunProcessEx(args, SW_SHOWNORMAL, Milliseconds, ExitCode);
}

bool RunSuiteProgramTied(const std::string& ProgramName, const std::vector<std::string>& Params, int Milliseconds,
                         int& ExitCode, const std::string& sStderrFile)
{
    ExitCode = 0;
    const std::vector<std::string> args = SuiteProgramArgs(ProgramName, Params);
    // With 0 or below, RunStartedProcess would return while the child still ran; this function
    // promises a wait, so it starts nothing then.
    if (args.empty() || Milliseconds <= 0) return false;
    int err = -1;
    if (!sStderrFile.empty()) {
        // Opened before the start, so a file that cannot be opened leaves nothing running. There
        // is no O_CREAT, so the file must exist; its old content is dropped, and a symbolic link
        // as the last part of the path is refused.
        err = open(sStderrFile.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (err < 0) return false;
    }
    const pid_t pid = SpawnTiedProcess(args, err);
    // The child has its own copy by now, so this one is closed whether or not the start succeeded.
    if (err >= 0) close(err);
    return pid > 0 && RunStartedProcess(pid, Milliseconds, ExitCode);
}

bool RunSuiteProgram(const std::string& ProgramName, const std::vector<std::string>& Params, int Milliseconds)
{
    int code;
    return RunSuiteProgramEx(ProgramName, Params, Milliseconds, code);
}

// ---- versions ----

namespace {

bool ParseVersion(const std::string& s, uint16_t v[4])
{
    int k = 0;
    // -1 means that the current number has no digit yet, which tells an empty place from a 0.
    long cur = -1;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
            // Checked after each digit, so cur cannot overflow however long the run of digits is.
            if (cur > 65535) return false;
        } else if (c == '.' && cur >= 0 && k < 3) {
            v[k++] = static_cast<uint16_t>(cur);
            cur = -1;
        } else if (c == 0) {
            break;
        } else {
            return false;
        }
    }
    if (cur < 0 || k != 3) return false;
    v[3] = static_cast<uint16_t>(cur);
    return true;
}

// Compares device and inode, so two spellings or links of one file count as the same. False when
// either cannot be examined.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The "qir_version" section of a 64-bit ELF file.
bool ReadVersionSection(const std::string& FileName, uint16_t v[4])
{
    std::ifstream f(FileName, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(f.tellg());
    Elf64_Ehdr eh{};
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(&eh), sizeof eh)) return false;
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return false;
    // The entries must have the size read below, and the limit of 4096 bounds the table to 256 KiB
    // of memory.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shnum > 4096 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    // The offset is compared first, so that size - e_shoff cannot wrap around. The checks of the
    // name table and of the version section keep the same order.
    if (eh.e_shoff > size || uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > size - eh.e_shoff) return false;
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    f.seekg(static_cast<std::streamoff>(eh.e_shoff));
    if (!f.read(reinterpret_cast<char*>(sh.data()), static_cast<std::streamsize>(sh.size() * sizeof(Elf64_Shdr))))
        return false;
    const Elf64_Shdr& strs = sh[eh.e_shstrndx];
    if (strs.sh_offset > size || strs.sh_size > size - strs.sh_offset || strs.sh_size > (1u << 20)) return false;
    std::string names(strs.sh_size, '\0');
    f.seekg(static_cast<std::streamoff>(strs.sh_offset));
    if (!f.read(names.data(), static_cast<std::streamsize>(names.size()))) return false;
    for (const auto& s : sh) {
        // A name offset beyond the table is skipped. strcmp ends even if the table lacks its last
        // zero byte, since std::string keeps one behind its content.
        if (s.sh_name >= names.size() || std::strcmp(names.c_str() + s.sh_name, "qir_version") != 0) continue;
        // A NOBITS section has a size but no bytes in the file.
        if (s.sh_type == SHT_NOBITS || s.sh_offset > size || s.sh_size > size - s.sh_offset || s.sh_size > 64)
            return false;
        std::string text(s.sh_size, '\0');
        f.seekg(static_cast<std::streamoff>(s.sh_offset));
        if (!f.read(text.data(), static_cast<std::streamsize>(text.size()))) return false;
        // The first section of this name decides, even when its text does not parse.
        return ParseVersion(text, v);
    }
    return false;
}

} // namespace

// The outputs are zeroed first and stay so on each failure, which is not reported in another way.
void GetFileVersion(const std::string& FileName, uint16_t& Major, uint16_t& Minor, uint16_t& Release)
{
    Major = Minor = Release = 0;
    uint16_t v[4] = {0, 0, 0, 0};
    // A stored Windows name ("qir.exe") means the program file built here ("qir").
    const std::string file = ProgramFilePath(FileName);
    if (file.empty()) return;
    bool ok = SameFile(file, ExeName()) ? ParseVersion(QirFileVersion, v) : ReadVersionSection(file, v);
    if (!ok) return;
    Major = v[0];
    Minor = v[1];
    Release = v[2];
}

uint32_t GetFileVersionMS(const std::string& FileName)
{
    uint16_t ma, mi, re;
    GetFileVersion(FileName, ma, mi, re);
    // Widened before the shift, because a uint16_t would be promoted to int, where a Major of
    // 32768 or more reaches the sign bit. Version 2.5 gives 131077.
    return uint32_t{ma} << 16 | mi;
}

std::string GetFileVersionStr(const std::string& FileName)
{
    uint16_t ma, mi, re;
    GetFileVersion(FileName, ma, mi, re);
    auto two = [](uint16_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); };
    return std::to_string(ma) + "." + two(mi) + "." + two(re);
}

// The port search treats codes below 6 as an old system; report the newest.
uint8_t GetWindowsVersion() { return 10; }

// ---- serial ports ----

namespace {

std::mutex gExtraMutex;
std::string gExtraPorts;
std::string gVcpDrivers = cDefaultVcpDrivers;

bool IsPortSeparator(char c)
{
    return c == ',' || c == ';' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The colon separates ports as in PATH, except after a "com" or "usb" prefix.
std::vector<std::string> SplitPorts(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        // The whole item so far must be the prefix, in lower case. "com:ttyS0:usb:ttyUSB1" gives
        // "com:ttyS0" and "usb:ttyUSB1": the second colon follows "com:ttyS0" and so separates.
        if (c == ':' && (cur == "com" || cur == "usb")) {
            cur += c;
        } else if (IsPortSeparator(c)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The name of the driver bound to the tty's device; empty when there is none.
std::string TtyDriver(const std::string& TtyDir)
{
    std::error_code ec;
    // The last part of the link's target is the driver's name: one ending in "drivers/ftdi_sio"
    // gives "ftdi_sio".
    const auto target = std::filesystem::read_symlink(TtyDir + "/device/driver", ec);
    return ec ? std::string() : target.filename().string();
}

// Keeps a separate count for each kind. A call to Device uses up a number, so entries to be
// dropped must be dropped before it, or the numbering gets gaps.
struct TPortNumbers {
    int vcp = 0, serial = 0, extra = 0;
    std::string Device(TSerialPortKind Kind)
    {
        switch (Kind) {
        case TSerialPortKind::Vcp: return "\\device\\vcp" + std::to_string(vcp++);
        case TSerialPortKind::Extra: return "\\device\\extra" + std::to_string(extra++);
        case TSerialPortKind::Serial: break;
        }
        return "\\device\\serial" + std::to_string(serial++);
    }
};

} // namespace

// Walks both names together, digit runs by value and other characters by code. "ttyS2" against
// "ttyS10" compares "2" with "10", and the shorter run is the smaller number.
bool NaturalPortLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t i2 = i, j2 = j;
            while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
            while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
            std::string na = a.substr(i, i2 - i), nb = b.substr(j, j2 - j);
            // Without leading zeros, length and then text order give the order by value, with no
            // conversion that could overflow. A run of zeros only becomes empty, so "ttyS01" and
            // "ttyS1" rank as equal.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = i2;
            j = j2;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here; the one that ends first sorts first, and of two used-up
    // names neither is less.
    return a.size() - i < b.size() - j;
}

std::vector<TSerialPortEntry> GetSerialPortEntries(const std::string& SysTtyDir)
{
    std::vector<std::string> names;
    // A folder that cannot be opened is no error: the result then holds extra ports only.
    if (DIR* d = opendir(SysTtyDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            const std::string base = AddPathDelimiter(SysTtyDir) + name;
            struct stat st {};
            if (stat((base + "/device").c_str(), &st) != 0) continue;
            // Serial-core ports report their UART type; 0 means no UART behind it.
            std::ifstream type(base + "/type");
            int t = -1;
            // A port without a type file fails the read and is kept; only a type actually read as
            // 0 drops it.
            if (type >> t && t == 0) continue;
            names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order, and the device numbers below follow the list, so the sort must
    // come first.
    std::sort(names.begin(), names.end(), NaturalPortLess);
    std::string extra, drivers;
    {
        std::lock_guard<std::mutex> lock(gExtraMutex);
        extra = gExtraPorts;
        drivers = gVcpDrivers;
    }
    const std::vector<std::string> vcpDrivers = SplitPorts(drivers);
    std::vector<TSerialPortEntry> out;
    TPortNumbers numbers;
    auto known = [&](const std::string& port) {
        return std::any_of(out.begin(), out.end(), [&](const TSerialPortEntry& e) { return e.sPort == port; });
    };
    for (const auto& n : names) {
        const std::string driver = TtyDriver(AddPathDelimiter(SysTtyDir) + n);
        const bool vcp =
            !driver.empty() && std::find(vcpDrivers.begin(), vcpDrivers.end(), driver) != vcpDrivers.end();
        const TSerialPortKind kind = vcp ? TSerialPortKind::Vcp : TSerialPortKind::Serial;
        out.push_back({numbers.Device(kind), n, kind});
    }
    // Appended behind the settings' list, so when both name one port, the kind given in the
    // settings counts.
    if (const char* env = std::getenv("QIR_EXTRA_PORTS")) extra += std::string(",") + env;
    for (const auto& e : ExtraSerialPortEntries(extra)) {
        // A system port wins over an extra one of the same name. The device name made by
        // ExtraSerialPortEntries is not used, since the count goes on here: after ttyS0 as
        // serial0, "com:ttyS4" becomes serial1.
        if (known(e.sPort)) continue;
        out.push_back({numbers.Device(e.Kind), e.sPort, e.Kind});
    }
    return out;
}

// Duplicates stay in this result; GetSerialPortEntries removes them.
std::vector<TSerialPortEntry> ExtraSerialPortEntries(const std::string& List)
{
    std::vector<TSerialPortEntry> out;
    TPortNumbers numbers;
    for (auto p : SplitPorts(List)) {
        TSerialPortKind kind = TSerialPortKind::Extra;
        if (p.rfind("com:", 0) == 0) {
            kind = TSerialPortKind::Serial;
            p.erase(0, 4);
        } else if (p.rfind("usb:", 0) == 0) {
            kind = TSerialPortKind::Vcp;
            p.erase(0, 4);
        }
        p = NormalPortName(p);
        // A prefix with nothing behind it leaves an empty name, which is skipped before it takes a
        // number.
        if (p.empty()) continue;
        out.push_back({numbers.Device(kind), p, kind});
    }
    return out;
}

void SetExtraSerialPorts(const std::string& Ports)
{
    std::lock_guard<std::mutex> lock(gExtraMutex);
    gExtraPorts = Ports;
}

void SetVcpDrivers(const std::string& Drivers)
{
    std::lock_guard<std::mutex> lock(gExtraMutex);
    gVcpDrivers = Drivers;
}

void GetSerialPorts(std::vector<std::string>& Strings)
{
    // Cleared before the search, so a failing one leaves an empty list and not the ports of an
    // earlier call.
    Strings.clear();
    try {
        for (const auto& e : GetSerialPortEntries()) Strings.push_back(e.sPort);
    } catch (...) {
        // the list stays as far as it was filled
    }
}

std::string NormalPortName(const std::string& Port)
{
    const auto first = Port.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = Port.find_last_not_of(" \t\r\n");
    std::string s = Port.substr(first, last - first + 1);
    constexpr std::string_view dev = "/dev/";
    // A further slash means a folder below /dev, whose name is needed to find the port, so such a
    // path stays whole.
    if (s.size() > dev.size() && s.compare(0, dev.size(), dev) == 0 && s.find('/', dev.size()) == std::string::npos)
        s.erase(0, dev.size());
    return s;
}

void CompletePortList(std::vector<std::string>& Strings, const std::string& Port)
{
    const std::string port = NormalPortName(Port);
    // Strings is compared as it stands, so its entries should already be in normal form. The port
    // goes to the end, without sorting.
    if (!port.empty() && std::find(Strings.begin(), Strings.end(), port) == Strings.end()) Strings.push_back(port);
}

TPlainPortList PlainPortList(std::vector<std::string> Ports, const std::string& Stored)
{
    TPlainPortList l;
    for (auto& p : Ports) {
        // Brought to normal form before the duplicate check, so "/dev/ttyS1" and "ttyS1" give one
        // entry.
        std::string n = NormalPortName(p);
        if (!n.empty() && std::find(l.Ports.begin(), l.Ports.end(), n) == l.Ports.end()) l.Ports.push_back(n);
    }
    std::sort(l.Ports.begin(), l.Ports.end(), NaturalPortLess);
    const std::string stored = NormalPortName(Stored);
    // An empty Stored cannot match, since empty names were left out above, and so leads to the
    // first port.
    if (std::find(l.Ports.begin(), l.Ports.end(), stored) != l.Ports.end()) l.Selected = stored;
    else if (!l.Ports.empty()) l.Selected = l.Ports.front();
    return l;
}
