#pragma once
// The frame registry: (module class, PC version) to the frame class that
// knows that layout. It is filled once at start by RegisterModuleFrames, in
// the order of FrameRegistrations() (modular_setup/uFrameRegistry.h), so the
// first match wins; it is read-only afterwards.
#include <map>
#include <string>

#include "modular_setup/ui/uBaseFrame.h"

namespace modsetup {

// A class reference: makes the frame (both phases) with the frame
// constructor's arguments.
using TFrameClassRef = TBaseFrame* (*)(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion,
                                      uint16_t ModulePCVersion, const std::string& ModulePassWord,
                                      const std::string& ModuleName, TAccessMode CustomerCode);

template <class TFrame>
TBaseFrame* CreateFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                        const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
{
    auto* f = new TFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode);
    f->Init();
    return f;
}

class TFrameClass {
public:
    TFrameClass(uint16_t Class, uint16_t PCVersion, TFrameClassRef FrameClass)
        : FClass(Class), FPCVersion(PCVersion), FFrameClass(FrameClass)
    {
    }
    uint16_t FClass;
    uint16_t FPCVersion;
    TFrameClassRef FFrameClass;
};

class TFrameClassList : public TOwnedItems<TFrameClass> {};

// The one registry of the program.
TFrameClassList& FrameClassList();

// Frame classes by their names in the registration table; the program's are
// ModuleFrameClasses() (frames/ui/uModuleFrames.h).
using TFrameClassRefs = std::map<std::string, TFrameClassRef>;

// Fills FrameClassList (emptied first) with the rows of the registration
// table whose frame class is among Refs, in the table's order.
void RegisterModuleFrames(const TFrameClassRefs& Refs);

// The first registered frame class of this class and PC version, else the
// plain TBaseFrame.
TFrameClassRef FindFrameClass(uint16_t Class, uint16_t PCVersion);

} // namespace modsetup
