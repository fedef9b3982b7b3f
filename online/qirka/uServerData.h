#pragma once
// What the QirKa online program's TCP query server serves: one TServerData
// per channel of the running view (curve order), the replies to a peer, and
// the caption's connection count. A peer sends exactly "QIR?" and gets
//   "QIR? Rec=<record state>;<module>,<channel>=<value><unit>;..."
// (no line end); anything else comes back with " not supported" appended. The
// connection stays open after either. Values are scaled by their decimals and
// written with the user's decimal separator; texts go out in Windows-1252.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/uFormat.h"

namespace online_qirka {

struct TServerData {
    std::string sModulName;
    std::string sChannelName;
    std::string sUnitName;
    uint8_t wbDP = 0;  // decimals of the raw value
    int iValue = 0;    // last raw value (signed 16-bit range), 0 until the first poll
    double fTime = 0;  // date-time of that value (kept, not sent)
};

// The list owns its items: a removed item is freed.
class TServerDataList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(TServerData* Item);
    // Null outside the list.
    TServerData* GetItem(int Index) const;
    TServerData* Items(int Index) const { return GetItem(Index); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TServerData>> FItems;
};

// The request a peer must send, byte for byte.
inline constexpr const char* cServerRequest = "QIR?";

// iValue x 10^-wbDP for wbDP 1 to 5, else iValue.
double ScaledValue(int iValue, int wbDP);
// The scaled value in fixed-point notation (10 significant digits) with wbDP
// decimals (none for 0), in the number format Settings gives.
std::string ValueText(int iValue, int wbDP, const TFormatSettings& Settings);
// " " + ("Rec=" + state + ";" when there are items) + per item
// module + "," + channel + "=" + value + unit + ";" (UTF-8).
std::string BuildServerReply(const TServerDataList& List, uint8_t RecState, const TFormatSettings& Settings);
// The bytes a peer gets for the bytes it sent (both Windows-1252).
std::string AnswerRequest(const std::string& Received, const TServerDataList& List, uint8_t RecState,
                          const TFormatSettings& Settings);
// The same with the reply to "QIR?" made already (BuildServerReply in Windows-1252).
std::string AnswerRequest(const std::string& Received, const std::string& Reply);

// The reply to "QIR?" as the window last made it, for the server's thread:
// the window sets it after each poll, the server answers from it and never
// waits for the window.
class TServerReply {
public:
    void Set(const TServerDataList& List, uint8_t RecState, const TFormatSettings& Settings);
    std::string Answer(const std::string& Received) const;

private:
    mutable std::mutex FLock;
    std::string FReply = " "; // what an empty list gives
};
// The caption's suffix for Count connected clients: none for 0,
// " [1 Verbindung]", " [n Verbindungen]".
std::string ConnectionSuffix(int Count);

// The listen address of the setting "ServerBind": loopback when it is empty.
std::string ServerBindAddress(const std::string& Setting);
// The setting "ServerAllow": client addresses separated by commas, semicolons
// or blanks; an empty list lets every client in that reaches the listen address.
bool IsClientAllowed(const std::string& Address, const std::string& AllowList);

// A request can reach the server in pieces (one TCP packet each). The bytes
// that have come are gathered in Pending; the next request to answer is taken
// from them, or nothing while they are only the first part of "QIR?" (the
// rest is on its way). Anything else is one request as it came, at most
// cMaxRequestBytes of it, as the peer sent it ("QIR?" with more after it is
// not the request). True when Request was taken.
bool TakeRequest(std::string& Pending, std::string& Request);

// At most this many bytes are taken as one request.
inline constexpr int cMaxRequestBytes = 4096;
// Open files the server leaves to the rest of the program (its port, the
// files it saves and reads, its settings) when it counts how many clients
// it can hold.
inline constexpr int cReserveDescriptors = 128;
// A client that reads no answers is closed once this much waits unread for
// it, in the server and in the system's send queue, so one peer cannot make
// the program or the system hold its answers without end.
inline constexpr int cMaxQueuedBytes = 64 * 1024;
// A client whose "QIR?" has begun but not come whole within this time is
// closed, so that clients trickling a byte now and then are not kept.
inline constexpr int cIncompleteMilliseconds = 5 * 1000;
// Newcomers the server takes in beside a full cache of clients, until they
// ask: the lobby.
inline constexpr int cLobbyClients = 32;

} // namespace online_qirka
