#include "foundation/uLogging.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "foundation/uClock.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

extern char** environ;

std::string AuditSocketPath()
{
    std::string dir = PrivateRuntimeDir();
    return dir.empty() ? std::string() : dir + "/qir.DdeLogTopic";
}

std::string AuditLineText(const std::string& sIn)
{
    std::string s = sIn;
    if (s.size() > cAuditLineMax) {
        std::size_t n = cAuditLineMax;
        // Back to the start of the character the cut would split.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s.resize(n);
    }
    for (char& c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return s;
}

std::string AuditLine(const std::string& sProgName, const std::string& sSerial, const std::string& sText)
{
    return AuditLineText(sProgName + ";" + sSerial + ";" + sText);
}

bool StartControlPanel()
{
    // Like every program start of the suite: from our own folder, no PATH search.
    std::string path = FolderOf(ExeName()) + "/qir";
    if (access(path.c_str(), X_OK) != 0) return false;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

TAuditLink::TAuditLink(const std::string& sSocketPath) : FPath(sSocketPath), FStarter(StartControlPanel) {}

TAuditLink::~TAuditLink()
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0) ::close(FFd);
}

void TAuditLink::SetStarter(TStarter Starter)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FStarter = std::move(Starter);
}

bool TAuditLink::Connect()
{
    sockaddr_un addr{};
    if (FPath.empty() || FPath.size() >= sizeof addr.sun_path) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, FPath.c_str(), FPath.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    // A control panel that stops reading must not stop the program.
    timeval tv{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    FFd = fd;
    return true;
}

bool TAuditLink::Open(const std::string& sProgName, int iWaitMs)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FProgName = sProgName;
        if (FFd < 0 && !Connect()) {
            if (FStarter && FStarter()) {
                for (int waited = 0; waited < iWaitMs && !Connect(); waited += 100) Clock().SleepMs(100);
            }
        }
        if (FFd < 0) return false;
    }
    Send("Open");
    return true;
}

void TAuditLink::WriteLine(const std::string& sLine)
{
    std::string data = sLine + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(FFd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            // The other side went away: the rest of the lines are lost.
            ::close(FFd);
            FFd = -1;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void TAuditLink::Send(const std::string& sText)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0) WriteLine(AuditLine(FProgName, "", sText));
}

void TAuditLink::SendSN(int SN, const std::string& sText)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0) WriteLine(AuditLine(FProgName, std::to_string(SN), sText));
}

void TAuditLink::Close()
{
    Send("Close");
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
}

bool TAuditLink::Connected() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FFd >= 0;
}

// ---------------------------------------------------------------- program link

namespace {
std::mutex gLinkMutex;
std::shared_ptr<TAuditLink> gLink;

std::shared_ptr<TAuditLink> Link()
{
    std::lock_guard<std::mutex> lock(gLinkMutex);
    return gLink;
}
} // namespace

void StartAuditLog(const std::string& ProgName)
{
    StartAuditLog(ProgName, IsValidatedBuild, AuditSocketPath());
}

void StartAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath,
                   TAuditLink::TStarter Starter)
{
    if (!bValidated) return;
    auto link = std::make_shared<TAuditLink>(sSocketPath);
    if (Starter) link->SetStarter(std::move(Starter));
    {
        std::lock_guard<std::mutex> lock(gLinkMutex);
        gLink = link;
    }
    link->Open(ProgName);
}

void SendAuditLog(const std::string& Text)
{
    if (auto l = Link()) l->Send(Text);
}

void SendAuditLogSN(int SN, const std::string& Text)
{
    if (auto l = Link()) l->SendSN(SN, Text);
}

void StopAuditLog()
{
    std::shared_ptr<TAuditLink> l;
    {
        std::lock_guard<std::mutex> lock(gLinkMutex);
        l.swap(gLink);
    }
    if (l) l->Close();
}
