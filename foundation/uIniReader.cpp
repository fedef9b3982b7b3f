/*
 * Turns INI text into lookup tables once and then answers reads from them. LoadFromText settles
 * the encoding, lets TWinIniFile apply the line rules and copies each section's lines with an
 * index; Find and FindValue then serve the read methods. Unlike the lookups of TWinIniFile, these
 * treat all sections of one name as one.
 */
#include "foundation/uIniReader.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "foundation/uCodePage.h"
#include "foundation/uFormat.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFile.h"

namespace {
bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte calls for; 9 marks a byte that
        // cannot lead. A Windows-1252 ä is 0xE4, which calls for two such bytes, so with a plain
        // letter after it the text is refused.
        size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (n == 9) return false;
        for (size_t k = 1; k <= n; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}
} // namespace

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SameTextAscii(const std::string& a, const std::string& b) { return SameIniName(a, b); }

bool TryParseInteger(const std::string& text, long long& value)
{
    int64_t v;
    if (!TryStrToInt(text, v)) return false;
    // The full 64-bit range passes: $FFFFFFFF gives 4294967295 here, but -1 through ReadInteger.
    value = v;
    return true;
}

bool TIniReader::Load(const std::string& sFileName)
{
    // Cleared before reading, so a failed load does not leave the values of an earlier file.
    FSections.clear();
    FIndex.clear();
    std::string text;
    if (ReadSettingsFile(sFileName, text) != TSettingsFileRead::Ok) return false;
    LoadFromText(text);
    return true;
}

void TIniReader::LoadFromText(const std::string& sRaw)
{
    FSections.clear();
    std::string sText = IsValidUtf8(sRaw) ? sRaw : Cp1252ToUtf8(sRaw);
    // With the byte order mark left in, a header on the first line would not begin with a bracket
    // and would be missed.
    if (sText.rfind("\xEF\xBB\xBF", 0) == 0) sText.erase(0, 3);
    // The line rules are the profile file's; sections of one name read as one.
    TWinIniFile f = TWinIniFile::FromText(sText);
    FIndex.clear();
    for (const std::string& name : f.ReadSections()) {
        FIndex.emplace(LowerAscii(name), FSections.size());
        TSection sec{name, f.SectionLines(name), {}};
        // [A] with x=1 and a later [a] with x=2 and y=3 become one section: try_emplace keeps x at
        // 1, and y is found too.
        for (std::size_t i = 0; i < sec.Values.size(); ++i) sec.Index.try_emplace(LowerAscii(sec.Values[i].first), i);
        FSections.push_back(std::move(sec));
    }
}

const TIniReader::TSection* TIniReader::Find(const std::string& sSection) const
{
    auto it = FIndex.find(LowerAscii(sSection));
    return it == FIndex.end() ? nullptr : &FSections[it->second];
}

const std::pair<std::string, std::string>* TIniReader::FindValue(const std::string& sSection,
                                                                 const std::string& sName) const
{
    const TSection* s = Find(sSection);
    if (!s) return nullptr;
    auto it = s->Index.find(LowerAscii(sName));
    return it == s->Index.end() ? nullptr : &s->Values[it->second];
}

bool TIniReader::SectionExists(const std::string& sSection) const { return Find(sSection) != nullptr; }

bool TIniReader::ValueExists(const std::string& sSection, const std::string& sName) const
{
    return FindValue(sSection, sName) != nullptr;
}

std::string TIniReader::ReadString(const std::string& sSection, const std::string& sName,
                                   const std::string& sDefault) const
{
    const auto* v = FindValue(sSection, sName);
    if (!v) return sDefault;
    // Quotes are removed on this copy; SectionValues returns them unchanged.
    std::string r = v->second;
    if (r.size() >= 2 && ((r.front() == '"' && r.back() == '"') || (r.front() == '\'' && r.back() == '\'')))
        r = r.substr(1, r.size() - 2);
    return r;
}

int TIniReader::ReadInteger(const std::string& sSection, const std::string& sName, int iDefault) const
{
    int v;
    return IniStrToInt(ReadString(sSection, sName, ""), v) ? v : iDefault;
}

std::vector<std::pair<std::string, std::string>> TIniReader::SectionValues(const std::string& sSection) const
{
    const TSection* s = Find(sSection);
    return s ? s->Values : std::vector<std::pair<std::string, std::string>>{};
}
