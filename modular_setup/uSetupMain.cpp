/*
 * Holds the window's decisions as plain functions on strings, numbers and lists, without Qt.
 * Switch text becomes module identities, which can then stand in for a detected one. The base
 * module's password text yields both a letter and the bytes to write.
 */
#include "modular_setup/uSetupMain.h"

#include "foundation/uConvertTexts.h"
#include "foundation/uFormat.h"

namespace modsetup {

namespace {
constexpr size_t cPasswordLen = 5;
constexpr int16_t cPasswordAddr = 250;

uint16_t WordOf(const std::string& s)
{
    int64_t v = 0;
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    const std::string t = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    if (!TryStrToInt(t, v) || v < 0 || v > 65535) throw InvalidNumberError(rsInvalidInteger, s);
    return static_cast<uint16_t>(v);
}
} // namespace

std::string ModeTitleSuffix(TAccessMode Mode)
{
    switch (Mode) {
    case TAccessMode::Normal: return "";
    case TAccessMode::Intern: return " [Intern]";
    case TAccessMode::Debug: return " [Debug]";
    case TAccessMode::ReadOnly: return " [read only]";
    }
    return "";
}

TModuleIdentity ParseModuleIdentity(const std::string& Text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = Text.find(',', start);
        parts.push_back(Text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    TModuleIdentity id;
    id.Class = WordOf(parts[0]);
    id.Version = WordOf(parts.size() > 1 ? parts[1] : "");
    id.PCVersion = WordOf(parts.size() > 2 ? parts[2] : "");
    // A fourth part is refused: for "1,2,3,4" WordOf gets "3,4", and the comma keeps that from
    // being a number.
    if (parts.size() > 3) WordOf(parts[2] + "," + parts[3]);
    return id;
}

TModuleIdentity SubstituteModule(const TSubstitution& S, const TModuleIdentity& Found)
{
    if (Found.Class == S.From.Class && Found.PCVersion == S.From.PCVersion) return S.To;
    return Found;
}

int ProgressPercent(uint32_t Value, uint32_t Maximum, int Current)
{
    if (Maximum == 0) return Current;
    // The 64-bit product cannot wrap. 2 of 3 gives 66, and 210 of 200 gives 105, which SetMeter
    // cuts to 100.
    return static_cast<int>(uint64_t(Value) * 100 / Maximum);
}

char PasswordLetter(const std::string& PasswordText)
{
    return PasswordText.size() > cPasswordLen ? PasswordText[cPasswordLen] : 'd';
}

void AddPasswordBytes(const std::string& PasswordText, TDataList& L)
{
    // "abc" gives its letters at 250 to 252 and zero bytes at 253 and 254. The letter at index 5
    // is outside the loop.
    for (size_t i = 0; i < cPasswordLen; ++i)
        L.Add(static_cast<int16_t>(cPasswordAddr + i), i < PasswordText.size() ? uint8_t(PasswordText[i]) : 0);
}

std::vector<uint16_t> ModuleClasses(const TModuleVersionList& Found)
{
    std::vector<uint16_t> r;
    for (const auto& m : Found) r.push_back(m->FModuleClass);
    return r;
}

bool SameModules(const std::vector<uint16_t>& LastRead, const TModuleVersionList& Found)
{
    return ModuleClasses(Found) == LastRead;
}

} // namespace modsetup
