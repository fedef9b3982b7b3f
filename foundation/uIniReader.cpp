#include "foundation/uIniReader.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "foundation/uCodePage.h"

namespace {
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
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

bool SameTextAscii(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

bool TryParseInteger(const std::string& text, long long& value)
{
    std::string s = Trim(text);
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.erase(0, 1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty()) return false;
    long long v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    value = neg ? -v : v;
    return true;
}

bool TIniReader::Load(const std::string& sFileName)
{
    FSections.clear();
    std::ifstream in(sFileName, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    LoadFromText(ss.str());
    return true;
}

void TIniReader::LoadFromText(const std::string& sRaw)
{
    FSections.clear();
    std::string sText = IsValidUtf8(sRaw) ? sRaw : Cp1252ToUtf8(sRaw);
    if (sText.rfind("\xEF\xBB\xBF", 0) == 0) sText.erase(0, 3);
    std::istringstream in(sText);
    std::string line;
    TSection* cur = nullptr;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            auto close = t.find(']');
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            cur = nullptr;
            for (auto& s : FSections)
                if (SameTextAscii(s.sName, name)) cur = &s;
            if (!cur) {
                FSections.push_back({name, {}});
                cur = &FSections.back();
            }
            continue;
        }
        if (!cur) continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        cur->Values.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
}

const TIniReader::TSection* TIniReader::Find(const std::string& sSection) const
{
    for (const auto& s : FSections)
        if (SameTextAscii(s.sName, sSection)) return &s;
    return nullptr;
}

bool TIniReader::SectionExists(const std::string& sSection) const { return Find(sSection) != nullptr; }

bool TIniReader::ValueExists(const std::string& sSection, const std::string& sName) const
{
    const TSection* s = Find(sSection);
    if (!s) return false;
    for (const auto& v : s->Values)
        if (SameTextAscii(v.first, sName)) return true;
    return false;
}

std::string TIniReader::ReadString(const std::string& sSection, const std::string& sName,
                                   const std::string& sDefault) const
{
    const TSection* s = Find(sSection);
    if (!s) return sDefault;
    for (const auto& v : s->Values) {
        if (!SameTextAscii(v.first, sName)) continue;
        std::string r = v.second;
        if (r.size() >= 2 && ((r.front() == '"' && r.back() == '"') || (r.front() == '\'' && r.back() == '\'')))
            r = r.substr(1, r.size() - 2);
        return r;
    }
    return sDefault;
}

int TIniReader::ReadInteger(const std::string& sSection, const std::string& sName, int iDefault) const
{
    long long v = 0;
    if (!TryParseInteger(ReadString(sSection, sName, ""), v)) return iDefault;
    if (v < INT32_MIN || v > INT32_MAX) return iDefault;
    return static_cast<int>(v);
}

std::vector<std::pair<std::string, std::string>> TIniReader::SectionValues(const std::string& sSection) const
{
    const TSection* s = Find(sSection);
    return s ? s->Values : std::vector<std::pair<std::string, std::string>>{};
}
