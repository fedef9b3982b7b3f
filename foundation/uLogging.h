#pragma once
// Client side of the audit link to the control panel. Each line is
// program name ";" serial number ";" text, the serial number empty for events of
// the program itself ("Open" first, "Close" last). The link is a stream socket
// in the user's private runtime folder, named after the service "qir" and the
// topic "DdeLogTopic"; every line ends with a line feed and holds at most
// cAuditLineMax bytes of UTF-8 before it. The control panel listens on it and
// takes lines only from programs of its own user. In the validated edition a
// program does not run without it: a link that cannot be made at the start,
// or that breaks later, is told (LinkAuditLog's reason, TAuditLink's OnLost)
// instead of losing the lines unseen.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/uResString.h"

// "... cannot be written to the audit trail. <why> The program does not start."
extern TResString rsAuditLinkNone;
// Why: the control panel does not answer at the socket (its path).
extern TResString rsAuditPanelSilent;
// The link broke while the program ran: the program ends.
extern TResString rsAuditLinkLost;

// The longest audit line in bytes, without its line feed.
constexpr std::size_t cAuditLineMax = 2048;

// PrivateRuntimeDir() + "/qir.DdeLogTopic"; empty when there is no private
// folder (sWhy then says why, in the current language).
std::string AuditSocketPath();
std::string AuditSocketPath(std::string& sWhy);
// s with every control character (line breaks and tabs among them) as a blank,
// cut to at most cAuditLineMax bytes without splitting a UTF-8 character.
std::string AuditLineText(const std::string& s);
// The text of one audit line without its line feed (AuditLineText of the
// fields joined). A line break inside Text would start a second entry, so it
// becomes a blank.
std::string AuditLine(const std::string& sProgName, const std::string& sSerial, const std::string& sText);

class TAuditLink {
public:
    // Starts the control panel when no server answers; true when a process was started.
    using TStarter = std::function<bool()>;
    // Told once when a line cannot be sent after the link was made (the
    // control panel went away or stopped reading); not for the last line,
    // "Close". Called from the sending thread, outside the link's lock.
    using TLost = std::function<void()>;

    explicit TAuditLink(const std::string& sSocketPath);
    ~TAuditLink();
    TAuditLink(const TAuditLink&) = delete;
    TAuditLink& operator=(const TAuditLink&) = delete;

    // Default: the program "qir" in this program's own folder, by absolute path,
    // only when that file exists; never searched for in PATH.
    void SetStarter(TStarter Starter);
    void SetOnLost(TLost OnLost);
    // Connects, starting the control panel once when nobody answers and then
    // waiting up to iWaitMs for it. False with the reason in sWhy.
    bool Link(const std::string& sProgName, std::string& sWhy, int iWaitMs = 5000);
    // Link, then "Open".
    bool Open(const std::string& sProgName, int iWaitMs = 5000);
    // The first line of the run.
    void SendOpen();
    void Send(const std::string& sText);
    void SendSN(int SN, const std::string& sText);
    // Sends "Close" (when "Open" was sent) and ends the link.
    void Close();
    bool Connected() const;

private:
    bool Connect();
    // False when the line could not be sent: the link is then closed.
    bool WriteLine(const std::string& sLine);
    void Sent(bool bOk);
    mutable std::mutex FMutex;
    std::string FPath, FProgName;
    TStarter FStarter;
    TLost FOnLost;
    int FFd = -1;
    bool FOpened = false, FLost = false;
};

// Starts the control panel by absolute path from this program's own folder.
bool StartControlPanel();

// The program's audit link: in the validated edition only (bValidated defaults
// to the build); in the normal edition these do nothing.
//
// LinkAuditLog makes the link without sending anything (true in the normal
// edition); false with the reason in sWhy, in the current language: no
// private folder for the socket (sSocketPath empty) or no control panel
// answering. AnnounceAuditLog then sends "Open"; StartAuditLog does both.
bool LinkAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath, std::string& sWhy,
                  TAuditLink::TStarter Starter = nullptr, TAuditLink::TLost OnLost = nullptr);
void AnnounceAuditLog();
bool StartAuditLog(const std::string& ProgName);
bool StartAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath,
                   TAuditLink::TStarter Starter = nullptr);
void SendAuditLog(const std::string& Text);
void SendAuditLogSN(int SN, const std::string& Text);
void StopAuditLog();
