#pragma once
// The control panel's end of the audit link (foundation/uLogging.h): a stream
// socket in a folder only this user can enter, one audit line per line feed.
//
// A peer is taken only when the socket's peer credentials (SO_PEERCRED) name
// this process's user; any other is closed before anything of it is read.
// A line holds at most cAuditLineMax bytes: the rest up to its line feed is
// dropped. Control characters become blanks. Each client may send cLinesPerSecond
// lines a second with bursts up to cLineBurst; past that the server stops
// reading it for a while, so the client waits instead of flooding the logbook.
// At most cMaxClients are connected at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TLogServer {
public:
    using TLineProc = std::function<void(const std::string& sLine)>;

    static constexpr std::size_t cMaxClients = 32;
    static constexpr double cLinesPerSecond = 50;
    static constexpr double cLineBurst = 200;

    explicit TLogServer(TLineProc OnLine);
    ~TLogServer();
    TLogServer(const TLogServer&) = delete;
    TLogServer& operator=(const TLogServer&) = delete;

    // Listens on sPath. Its folder must belong to this user with no access for
    // others; an old socket of that name is replaced, any other file is not.
    // False with the reason.
    bool Listen(const std::string& sPath, std::string& sError);
    bool Listening() const { return FListenFd >= 0; }
    const std::string& Path() const { return FPath; }

    // Waits up to iTimeoutMs for clients or lines, then takes what is there:
    // new clients (refused ones closed), complete lines handed to OnLine in
    // the order of each client's stream. A client's last line without a line
    // feed counts when it hangs up.
    void Poll(int iTimeoutMs);
    // Stops listening, closes every client and removes the socket.
    void Close();

    std::size_t ClientCount() const { return FClients.size(); }
    // Peers closed because they belong to another user.
    std::size_t RefusedPeers() const { return FRefused; }

private:
    struct TClient {
        int Fd = -1;
        std::string Raw;        // received, not yet taken apart
        std::string Line;       // the line being received
        bool Skipping = false;  // the line passed its cap: dropped to its end
        bool Ended = false;     // hung up or failed
        double Tokens = cLineBurst;
        int64_t LastMs = 0;
    };
    void Accept();
    void Receive(TClient& c);
    // Takes lines out of Raw while the client's budget lasts.
    void TakeLines(TClient& c);
    void Deliver(TClient& c, const std::string& sLine);

    TLineProc FOnLine;
    std::string FPath;
    int FListenFd = -1;
    std::vector<TClient> FClients;
    std::size_t FRefused = 0;
};
