/*
 * Carries audit lines to the control panel over a Unix stream socket. The program-level functions
 * share one TAuditLink and send nothing while there is none; each text becomes one joined,
 * shortened line without control characters, written under the link's lock. The link has to be
 * made before "Open" is sent, and "Close" goes out only after an "Open". A failed write closes the
 * socket, and the loss is told once, after the lock is released.
 */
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
#include "foundation/uFormat.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

extern char** environ;

TResString rsAuditLinkNone("Die Aktionen dieses Programms können nicht in den Audit-Trail geschrieben werden. "
                           "%s\r\nDas Programm startet nicht.");
TResString rsAuditPanelSilent("Das Bedienfeld antwortet nicht an [%s]. Starten Sie die Programme aus dem Bedienfeld.");
TResString rsAuditLinkLost("Die Verbindung zum Audit-Trail des Bedienfelds ist unterbrochen: die Aktionen dieses "
                           "Programms können nicht mehr hineingeschrieben werden.\r\nDas Programm wird beendet.");

std::string AuditSocketPath(std::string& sWhy)
{
    const std::string dir = PrivateRuntimeDir(sWhy);
    return dir.empty() ? std::string() : dir + "/qir.DdeLogTopic";
}

std::string AuditSocketPath()
{
    std::string sWhy;
    return AuditSocketPath(sWhy);
}

std::string AuditLineText(const std::string& sIn)
{
    std::string s = sIn;
    if (s.size() > cAuditLineMax) {
        // s[n] is the first byte to go. With "ü" in bytes 2047 and 2048, s[2048] is a continuation
        // byte, so n steps back to 2047, its lead byte, and 2047 bytes stay.
        std::size_t n = cAuditLineMax;
        // Back to the start of the character the cut would split.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s.resize(n);
    }
    for (char& c : s) {
        // Bytes of UTF-8 characters are negative where char is signed and would count as below
        // 0x20; the unsigned copy keeps them from being blanked.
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

void TAuditLink::SetOnLost(TLost OnLost)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FOnLost = std::move(OnLost);
}

bool TAuditLink::Connect()
{
    sockaddr_un addr{};
    // The path needs room for its closing zero byte: sun_path has 108 bytes on Linux, so 107
    // characters fit and 108 are refused rather than cut.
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

bool TAuditLink::Link(const std::string& sProgName, std::string& sWhy, int iWaitMs)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FProgName = sProgName;
    sWhy.clear();
    if (FPath.empty()) {
        PrivateRuntimeDir(sWhy);
        return false;
    }
    if (FFd < 0 && !Connect()) {
        if (FStarter && FStarter()) {
            // The first try comes without a wait, then one follows every 100 ms: with 5000 at most
            // 50 tries, at 0 to 4900 ms. FMutex stays held meanwhile, so senders on other threads
            // wait for the outcome.
            for (int waited = 0; waited < iWaitMs && !Connect(); waited += 100) Clock().SleepMs(100);
        }
    }
    if (FFd < 0) sWhy = Format(rsAuditPanelSilent, {FPath});
    return FFd >= 0;
}

bool TAuditLink::Open(const std::string& sProgName, int iWaitMs)
{
    std::string sWhy;
    if (!Link(sProgName, sWhy, iWaitMs)) return false;
    SendOpen();
    return true;
}

// The caller holds FMutex and has checked FFd; two threads writing at once could otherwise mix
// their bytes within a line.
bool TAuditLink::WriteLine(const std::string& sLine)
{
    std::string data = sLine + "\n";
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
        // reader into an error instead of a SIGPIPE, which by default would end the program.
        ssize_t n = ::send(FFd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        // A timeout counts too. Part of the line may be out by then, and closing keeps the next
        // line from being glued to that fragment.
        if (n <= 0) {
            // The other side went away: no later line can reach it.
            ::close(FFd);
            FFd = -1;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The program hears of the first line that is lost, once.
void TAuditLink::Sent(bool bOk)
{
    TLost tell;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (bOk || FLost) return;
        FLost = true;
        // Copied so that it can run after the lock is gone: the callback may call Close or Send,
        // which take FMutex again.
        tell = FOnLost;
    }
    if (tell) tell();
}

void TAuditLink::SendOpen()
{
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FFd < 0) return;
        FOpened = true;
        ok = WriteLine(AuditLine(FProgName, "", "Open"));
    }
    Sent(ok);
}

void TAuditLink::Send(const std::string& sText)
{
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // A missing link counts as a loss here, unlike in SendOpen; the short-circuit keeps
        // WriteLine from a closed descriptor.
        ok = FFd >= 0 && WriteLine(AuditLine(FProgName, "", sText));
    }
    Sent(ok);
}

void TAuditLink::SendSN(int SN, const std::string& sText)
{
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ok = FFd >= 0 && WriteLine(AuditLine(FProgName, std::to_string(SN), sText));
    }
    Sent(ok);
}

void TAuditLink::Close()
{
    // The program ends anyway: a "Close" that does not arrive is not told.
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0 && FOpened) WriteLine(AuditLine(FProgName, "", "Close"));
    // Asked again because a failed WriteLine has already closed the descriptor and set it to -1.
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    FLost = true; // what is sent after the end is not the link's loss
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

// Hands out a second owner, so a link in use by one thread survives StopAuditLog on another.
std::shared_ptr<TAuditLink> Link()
{
    std::lock_guard<std::mutex> lock(gLinkMutex);
    return gLink;
}
} // namespace

bool LinkAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath, std::string& sWhy,
                  TAuditLink::TStarter Starter, TAuditLink::TLost OnLost)
{
    sWhy.clear();
    if (!bValidated) return true;
    auto link = std::make_shared<TAuditLink>(sSocketPath);
    if (Starter) link->SetStarter(std::move(Starter));
    link->SetOnLost(std::move(OnLost));
    {
        std::lock_guard<std::mutex> lock(gLinkMutex);
        gLink = link;
    }
    return link->Link(ProgName, sWhy);
}

void AnnounceAuditLog()
{
    if (auto l = Link()) l->SendOpen();
}

bool StartAuditLog(const std::string& ProgName)
{
    return StartAuditLog(ProgName, IsValidatedBuild, AuditSocketPath());
}

bool StartAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath,
                   TAuditLink::TStarter Starter)
{
    std::string sWhy;
    if (!LinkAuditLog(ProgName, bValidated, sSocketPath, sWhy, std::move(Starter))) return false;
    AnnounceAuditLog();
    return true;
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
        // Emptied under the lock but closed outside it: the last write may block for a while, and
        // a repeated call finds nothing to close.
        l.swap(gLink);
    }
    if (l) l->Close();
}
