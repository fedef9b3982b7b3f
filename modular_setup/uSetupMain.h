#pragma once
// The rules of the modular set-up's main window that need no window: the
// title of each access mode, the module substitution of the switches "n:" and
// "d:", the progress meter, the password letter of the write check, and
// whether the logger found before a write is the one that was read.
#include <cstdint>
#include <string>
#include <vector>

#include "modular_setup/uAccessMode.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

// "" (normal), " [Intern]", " [Debug]", " [read only]".
std::string ModeTitleSuffix(TAccessMode Mode);

struct TModuleIdentity {
    uint16_t Class = 0;
    uint16_t Version = 0;
    uint16_t PCVersion = 0;
    bool operator==(const TModuleIdentity&) const = default;
};

// "class,version,PC version" in decimal; EConvertError (the number conversion
// error of the first bad number) when it is not three numbers of 0..65535.
TModuleIdentity ParseModuleIdentity(const std::string& Text);

// A module of the class and PC version of From ("n:"; its version takes no
// part) is shown as To ("d:"). Without the switches both are all 0.
struct TSubstitution {
    TModuleIdentity From;
    TModuleIdentity To;
};
TModuleIdentity SubstituteModule(const TSubstitution& S, const TModuleIdentity& Found);

// The meter's percent for a progress value: value * 100 div maximum; the
// meter stays (returns Current) while no maximum has come.
int ProgressPercent(uint32_t Value, uint32_t Maximum, int Current);

// The write check's answer in the base module's password text (its sixth
// character): 'w' write the password, 'd' no change, 'f' or 'x' the change
// was refused; 'd' when the text has none.
char PasswordLetter(const std::string& PasswordText);
// Items 250..254 with the password's five characters (padded, or five zero
// bytes when it is removed), as the window puts them ahead of the base
// frame's write list after the letter 'w'.
void AddPasswordBytes(const std::string& PasswordText, TDataList& List);

// The classes the last read found, in bus order.
std::vector<uint16_t> ModuleClasses(const TModuleVersionList& Found);
// The logger found before a write has the modules of the last read: as many,
// of the same classes in the same order.
bool SameModules(const std::vector<uint16_t>& LastRead, const TModuleVersionList& Found);

} // namespace modsetup
