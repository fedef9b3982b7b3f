#pragma once
// What the QirKa online program's TCP query server serves: one TServerData
// per channel of the running view (curve order), the replies to a peer, and
// the caption's connection count. A peer sends exactly "QIR?" and gets
//   "QIR? Rec=<record state>;<module>,<channel>=<value><unit>;..."
// (no line end; the connection stays open); anything else comes back with
// " not supported" appended. Values are scaled by their decimals and written
// with the user's decimal separator; texts go out in Windows-1252.
#include <cstdint>
#include <memory>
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
// The caption's suffix for Count connected clients: none for 0,
// " [1 Verbindung]", " [n Verbindungen]".
std::string ConnectionSuffix(int Count);

// The listen address of the setting "ServerBind": loopback when it is empty.
std::string ServerBindAddress(const std::string& Setting);
// The setting "ServerAllow": client addresses separated by commas, semicolons
// or blanks; an empty list lets every client in that reaches the listen address.
bool IsClientAllowed(const std::string& Address, const std::string& AllowList);

// At most this many bytes are taken as one request, and at most this many
// clients are connected at once.
inline constexpr int cMaxRequestBytes = 4096;
inline constexpr int cMaxClients = 16;

} // namespace online_qirka
