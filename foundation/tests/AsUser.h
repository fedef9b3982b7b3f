#pragma once
// Running a piece of a test as another account (root only): in a child
// process that takes the account's ids, with its text brought back.
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// The account's login name, or its number when it has none.
inline std::string AccountOf(uid_t Uid)
{
    const passwd* pw = ::getpwuid(Uid);
    return pw ? pw->pw_name : std::to_string(Uid);
}

// Body run in a child process as Uid/Gid: the text it returns comes back;
// "" when the child could not become that account.
template <class F>
std::string AsUser(uid_t Uid, gid_t Gid, F&& Body)
{
    int p[2];
    if (::pipe(p) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        if (::setgid(Gid) != 0 || ::setuid(Uid) != 0) _exit(1);
        const std::string text = Body();
        (void)!::write(p[1], text.data(), text.size());
        _exit(0);
    }
    ::close(p[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}
