/*
 * Collects audit text in one general entry and one per channel, then joins it into a single line.
 * Add appends pieces under an index where -1 is the general entry, Compose builds the text, and
 * Clear empties the entries but keeps their number.
 */
#include "setup/common/uSetupAudit.h"

#include "foundation/uLogging.h"

namespace setup {

void TAuditPieces::Clear()
{
    for (auto& e : FEntries) e.clear();
}

void TAuditPieces::Add(int Index, const std::string& Text)
{
    const int i = Index + 1;
    if (i >= 0 && i < static_cast<int>(FEntries.size())) FEntries[static_cast<size_t>(i)] += Text;
}

const std::string& TAuditPieces::Entry(int Index) const
{
    // The returned reference needs an object that outlives the call, hence the static.
    static const std::string empty;
    const int i = Index + 1;
    return i >= 0 && i < static_cast<int>(FEntries.size()) ? FEntries[static_cast<size_t>(i)] : empty;
}

bool TAuditPieces::Empty() const
{
    for (auto& e : FEntries)
        if (!e.empty()) return false;
    return true;
}

std::string TAuditPieces::Compose(const std::function<std::string(int)>& Name,
                                  const std::function<std::string(int)>& Unit) const
{
    std::string s = FEntries[0];
    for (size_t k = 1; k < FEntries.size(); ++k) {
        // Name and Unit are called just for channels with pieces. General text "A" and "B" for
        // channel 2 give "A, CHANNEL2: name/unit, B".
        if (FEntries[k].empty()) continue;
        const int c = static_cast<int>(k) - 1;
        s += ", CHANNEL" + std::to_string(c) + ": " + Name(c) + "/" + Unit(c) + ", " + FEntries[k];
    }
    return s;
}

void SendSetupAudit(uint32_t SN, const std::string& Text) { SendAuditLogSN(static_cast<int>(SN), Text); }

} // namespace setup
