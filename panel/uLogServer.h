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
// At most cMaxClients are connected at once. What a client has sent is never
// dropped for the budget: TakeAll and Drain take it all, at the end.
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
    // False with the reason, in the current language.
    bool Listen(const std::string& sPath, std::string& sError);
    bool Listening() const { return FListenFd >= 0; }
    const std::string& Path() const { return FPath; }

    // Waits up to iTimeoutMs for clients or lines, then takes what is there:
    // new clients (refused ones closed), complete lines handed to OnLine in
    // the order of each client's stream. A client's last line without a line
    // feed counts when it hangs up.
    void Poll(int iTimeoutMs);
    // Takes every line the clients have sent up to now, whatever their budget
    // (what was read and what waits in their sockets, also of clients not
    // taken in yet), as the end comes: the control panel's own last entries
    // then follow them.
    void TakeAll();
    // Ends serving without losing a line that was accepted: takes in the
    // clients waiting to be accepted, stops listening, waits up to iGraceMs
    // for the clients to hang up (taking their lines as they come), then
    // stops reading each one left, so that its later lines fail on its side
    // and are not taken for sent, and takes what it had sent. A last line
    // without a line feed counts only from a client that hung up itself.
    // Then Close.
    void Drain(int iGraceMs);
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
        bool CutOff = false;    // no longer read by the server (Drain)
        double Tokens = cLineBurst;
        int64_t LastMs = 0;
    };
    void Accept();
    void Receive(TClient& c);
    // Reads what the socket holds now (bToEnd: up to its end, after SHUT_RD).
    void ReceiveAll(TClient& c, bool bToEnd);
    // Takes lines out of Raw while the client's budget lasts (bAll: all).
    void TakeLines(TClient& c, bool bAll = false);
    void Deliver(TClient& c, const std::string& sLine);
    // Closes the clients that hung up once all they sent is taken.
    void DropEnded(bool bAll);

    TLineProc FOnLine;
    std::string FPath;
    int FListenFd = -1;
    std::vector<TClient> FClients;
    std::size_t FRefused = 0;
};
