#pragma once
// Client side of the audit link to the control panel. Each line is
// program name ";" serial number ";" text, the serial number empty for events of
// the program itself ("Open" first, "Close" last). The link is a stream socket
// in the user's private runtime folder, named after the service "qir" and the
// topic "DdeLogTopic"; every line ends with a line feed and holds at most
// cAuditLineMax bytes of UTF-8 before it. The control panel listens on it and
// takes lines only from programs of its own user; when it cannot be reached,
// lines are lost and the program goes on.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

// The longest audit line in bytes, without its line feed.
constexpr std::size_t cAuditLineMax = 2048;

// PrivateRuntimeDir() + "/qir.DdeLogTopic"; empty when there is no private folder.
std::string AuditSocketPath();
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

    explicit TAuditLink(const std::string& sSocketPath);
    ~TAuditLink();
    TAuditLink(const TAuditLink&) = delete;
    TAuditLink& operator=(const TAuditLink&) = delete;

    // Default: the program "qir" in this program's own folder, by absolute path,
    // only when that file exists; never searched for in PATH.
    void SetStarter(TStarter Starter);
    // Connects (starting the control panel once when nobody answers, then waiting
    // up to iWaitMs for it) and sends "Open".
    bool Open(const std::string& sProgName, int iWaitMs = 5000);
    void Send(const std::string& sText);
    void SendSN(int SN, const std::string& sText);
    // Sends "Close" and ends the link.
    void Close();
    bool Connected() const;

private:
    bool Connect();
    void WriteLine(const std::string& sLine);
    mutable std::mutex FMutex;
    std::string FPath, FProgName;
    TStarter FStarter;
    int FFd = -1;
};

// Starts the control panel by absolute path from this program's own folder.
bool StartControlPanel();

// The program's audit link: in the validated edition only (bValidated defaults
// to the build); in the normal edition these do nothing.
void StartAuditLog(const std::string& ProgName);
void StartAuditLog(const std::string& ProgName, bool bValidated, const std::string& sSocketPath,
                   TAuditLink::TStarter Starter = nullptr);
void SendAuditLog(const std::string& Text);
void SendAuditLogSN(int SN, const std::string& Text);
void StopAuditLog();
