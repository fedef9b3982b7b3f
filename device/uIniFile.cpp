/*
 * Loads an INI file into a list of sections, changes values in memory and writes everything back
 * at once. The constructor parses the lines into FSections, the read and write methods search that
 * list from its start, and UpdateFile builds the new text from it. Values stay in the file's
 * encoding inside the list and are converted as they pass through WriteString and ReadString.
 */
#include "device/uIniFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "device/uNumberText.h"
#include "foundation/uCodePage.h"

namespace {

// Folds A to Z by hand, so the result does not depend on the locale; bytes above 127, such as
// accented letters, must match exactly.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName))
{
    std::ifstream f(FFileName, std::ios::binary);
    if (!f) return;
    std::string line;
    TSection* current = nullptr;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            // A repeated section name leads back to the earlier entry, so its keys are merged
            // there. The pointer is taken anew after each Find because adding a section may move
            // the others in memory.
            current = &Find(Trim(t.substr(1, t.size() - 2)));
            continue;
        }
        if (t.empty()) continue;
        if (!current) current = &Find("");
        const auto eq = t.find('=');
        if (eq == std::string::npos || t[0] == ';') {
            current->Other.push_back(line);
            continue;
        }
        // The split is at the first '=', so a value may hold more of them: "a = b=c" gives key "a"
        // and value "b=c".
        current->Keys.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
}

TIniFile::TSection& TIniFile::Find(const std::string& Section)
{
    for (auto& s : FSections)
        if (SameText(s.Name, Section)) return s;
    FSections.push_back({Section, {}, {}});
    return FSections.back();
}

const TIniFile::TSection* TIniFile::FindConst(const std::string& Section) const
{
    for (auto& s : FSections)
        if (SameText(s.Name, Section)) return &s;
    return nullptr;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    auto& keys = Find(Section).Keys;
    const std::string v = Utf8ToCp1252(Value);
    // Only the first match gets the value, the same one ReadString finds; the key keeps the
    // spelling it has in the file.
    for (auto& [k, old] : keys)
        if (SameText(k, Ident)) {
            old = v;
            return;
        }
    keys.emplace_back(Ident, v);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int64_t Value)
{
    WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value)
{
    WriteString(Section, Ident, numtext::FloatToStr(Value));
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const
{
    // A key with an empty value counts as found and gives an empty text, not Default.
    if (const TSection* s = FindConst(Section))
        for (auto& [k, v] : s->Keys)
            if (SameText(k, Ident)) return Cp1252ToUtf8(v);
    return Default;
}

void TIniFile::UpdateFile() const
{
    // The whole text is composed before the file is opened, because trunc discards the old content
    // at once.
    std::ostringstream out;
    for (auto& s : FSections) {
        if (!s.Name.empty() || !s.Keys.empty() || !s.Other.empty()) {
            if (!s.Name.empty()) out << "[" << s.Name << "]\r\n";
            for (auto& [k, v] : s.Keys) out << k << "=" << v << "\r\n";
            for (auto& l : s.Other) out << l << "\r\n";
            out << "\r\n";
        }
    }
    std::ofstream f(FFileName, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot create " + FFileName);
    f << out.str();
    // Flushing brings buffered write errors out before the check below; otherwise a full disk
    // could go unnoticed.
    f.flush();
    if (!f) throw std::runtime_error("cannot write " + FFileName);
}
