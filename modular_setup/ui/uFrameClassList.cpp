/*
 * Keeps the table from module class and PC version to frame maker, searched front to back with the
 * plain base frame as fallback.
 */
#include "modular_setup/ui/uFrameClassList.h"

#include "modular_setup/uFrameRegistry.h"

namespace modsetup {

TFrameClassList& FrameClassList()
{
    static TFrameClassList list;
    return list;
}

void RegisterModuleFrames(const TFrameClassRefs& Refs)
{
    auto& list = FrameClassList();
    list.Clear();
    for (const auto& r : FrameRegistrations()) {
        auto it = Refs.find(r.FrameName);
        // A row whose frame name is not in Refs is skipped without an error.
        if (it != Refs.end()) list.Add(std::make_unique<TFrameClass>(r.Class, r.PCVersion, it->second));
    }
}

TFrameClassRef FindFrameClass(uint16_t Class, uint16_t PCVersion)
{
    for (const auto& e : FrameClassList())
        if (e->FClass == Class && e->FPCVersion == PCVersion) return e->FFrameClass;
    return CreateFrame<TBaseFrame>;
}

} // namespace modsetup
