#pragma once
// The audit pieces a set-up write collects: entry 0 holds the general pieces,
// entry 1 + c those of channel c. Every set-up window keeps one, with as many
// channels as its logger has.
#include <functional>
#include <string>
#include <vector>

namespace setup {

class TAuditPieces {
public:
    explicit TAuditPieces(int Channels) : FEntries(static_cast<size_t>(Channels) + 1) {}
    void Clear();
    // Appends Text to the general entry (Index -1) or to channel Index; other
    // indexes are ignored.
    void Add(int Index, const std::string& Text);
    const std::string& Entry(int Index) const;
    bool Empty() const;
    // Entry 0, then ", CHANNEL<c>: <name>/<unit>, <pieces>" for every channel
    // that has pieces.
    std::string Compose(const std::function<std::string(int)>& Name,
                        const std::function<std::string(int)>& Unit) const;

private:
    std::vector<std::string> FEntries;
};

// Sends an audit line with a serial number (only the validated edition sends).
void SendSetupAudit(uint32_t SN, const std::string& Text);

} // namespace setup
