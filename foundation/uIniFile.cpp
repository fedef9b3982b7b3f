/*
 * Holds an INI file as a list of sections, each a list of lines that keep their raw text beside
 * the key and value parsed from it. Parse fills the list, reads go through Find and FindKey, and
 * Text joins the raw lines again, so untouched lines come back as read. FSectionIndex and
 * FKeyIndex store positions in these vectors, so code that moves or removes a section or key must
 * keep them in step. Changes reach the disk through UpdateFile alone.
 */
#include "foundation/uIniFile.h"

#include "foundation/uAtomicFile.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uCodePage.h"
#include "foundation/uFormat.h"
#include "foundation/uSettingsFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Folds only A to Z and leaves UTF-8 bytes above 0x7F alone. SameIniName and LowerName share it,
// so linear and indexed key search agree.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Unquote(const std::string& v)
{
    // The size test keeps a lone quote from counting as its own pair. Only the outer pair goes:
    // ''a'' becomes 'a'.
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

bool IniStrToInt(const std::string& sText, int& Value)
{
    int64_t v;
    if (!TryStrToInt(sText, v)) return false;
    // Hexadecimal texts may state the full 32-bit pattern ($FFFFFFFF = -1).
    std::string t = Trim(sText);
    std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    bool hex = t.compare(i, 1, "$") == 0 || t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0;
    // $FFFFFFFF arrives as 4294967295 and becomes -1, $80000000 becomes -2147483648. The same
    // number in decimal is not wrapped and fails the range test below.
    if (hex && v > INT32_MAX && v <= int64_t(0xFFFFFFFF)) v -= int64_t(0x100000000);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    Value = static_cast<int>(v);
    return true;
}

bool SameIniName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

TWinIniFile::TWinIniFile(const std::string& sFileName) : FFileName(sFileName)
{
    std::string text;
    ReadSettingsFile(sFileName, text);
    Parse(Cp1252ToUtf8(text));
}

TWinIniFile TWinIniFile::FromText(const std::string& sText, const std::string& sFileName)
{
    TWinIniFile f;
    f.FFileName = sFileName;
    f.Parse(sText);
    return f;
}

namespace {
std::string LowerName(const std::string& s)
{
    std::string r = s;
    for (char& c : r) c = LowerAscii(c);
    return r;
}

// The line feed keeps the two parts apart: section 1 with key 2x and section 12 with key x would
// otherwise both give 12x.
std::string KeyIndexName(std::size_t Section, const std::string& Key)
{
    return std::to_string(Section) + '\n' + LowerName(Key);
}
} // namespace

void TWinIniFile::Parse(const std::string& sText)
{
    FSections.clear();
    FSectionIndex.clear();
    FKeyIndex.clear();
    FLiveSections = 0;
    // Section 0 takes the lines before the first header. It is not entered in FSectionIndex, so
    // its keys are written back but not found by name. It also makes FSections.back() valid from
    // the first line on.
    FSections.push_back(TSection{"", true, false, false, {}});
    std::size_t p = 0;
    while (p < sText.size()) {
        std::size_t e = sText.find('\n', p);
        std::string raw = sText.substr(p, e == std::string::npos ? std::string::npos : e - p);
        p = e == std::string::npos ? sText.size() : e + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();

        std::string t = Trim(raw);
        if (!t.empty() && t[0] == '[') {
            // The section before this header is complete now, so its size decides whether it gets
            // an index.
            IndexIfLarge(FSections.size() - 1);
            std::size_t close = t.find(']');
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            FSectionIndex[LowerName(name)].push_back(FSections.size());
            ++FLiveSections;
            FSections.push_back(TSection{std::move(name), false, false, false, {}});
            FSections.back().Lines.push_back(TLine{raw, false, "", ""});
            continue;
        }
        TLine line{raw, false, "", ""};
        std::size_t eq = t.find('=');
        // A line that begins with the equals sign has no name and stays plain text. The first
        // equals sign splits: a=b=c has key a and value b=c.
        if (!t.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
            line.IsKey = true;
            line.Key = Trim(t.substr(0, eq));
            line.Value = Trim(t.substr(eq + 1));
        }
        FSections.back().Lines.push_back(std::move(line));
    }
    IndexIfLarge(FSections.size() - 1);
}

void TWinIniFile::IndexIfLarge(std::size_t Section)
{
    if (!FSections[Section].Indexed && FSections[Section].Lines.size() > cLinearScanLines) IndexKeys(Section);
}

// try_emplace keeps the first line of a repeated key, as the linear search does. Entries left from
// an earlier indexing would keep their old line numbers, so they must be gone before.
void TWinIniFile::IndexKeys(std::size_t Section)
{
    TSection& s = FSections[Section];
    s.Indexed = true;
    for (std::size_t i = 0; i < s.Lines.size(); ++i)
        if (s.Lines[i].IsKey) FKeyIndex.try_emplace(KeyIndexName(Section, s.Lines[i].Key), i);
}

// Rebuilds the map keys from the lines, so it has to run while the lines are still there.
void TWinIniFile::UnindexKeys(std::size_t Section)
{
    TSection& s = FSections[Section];
    if (!s.Indexed) return;
    s.Indexed = false;
    for (const TLine& l : s.Lines)
        if (l.IsKey) FKeyIndex.erase(KeyIndexName(Section, l.Key));
}

const TWinIniFile::TSection* TWinIniFile::Find(const std::string& Section) const
{
    auto it = FSectionIndex.find(LowerName(Section));
    return it == FSectionIndex.end() || it->second.empty() ? nullptr : &FSections[it->second.front()];
}

TWinIniFile::TSection* TWinIniFile::Find(const std::string& Section)
{
    return const_cast<TSection*>(static_cast<const TWinIniFile*>(this)->Find(Section));
}

// The section must be an element of FSections itself, not a copy, because IndexOf computes its
// number from the address.
const TWinIniFile::TLine* TWinIniFile::FindKey(const TSection& s, const std::string& Ident) const
{
    if (!s.Indexed) {
        for (const TLine& l : s.Lines)
            if (l.IsKey && SameIniName(l.Key, Ident)) return &l;
        return nullptr;
    }
    auto it = FKeyIndex.find(KeyIndexName(IndexOf(s), Ident));
    return it == FKeyIndex.end() ? nullptr : &s.Lines[it->second];
}

// Looks only in the first section of the name, while SectionLines covers them all. A key with
// nothing after the equals sign gives an empty text, not Default.
std::string TWinIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const
{
    const TSection* s = Find(Section);
    const TLine* l = s ? FindKey(*s, Ident) : nullptr;
    return l ? Unquote(l->Value) : Default;
}

int TWinIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const
{
    int v;
    return IniStrToInt(ReadString(Section, Ident, ""), v) ? v : Default;
}

bool TWinIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TWinIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    TSection* s = Find(Section);
    if (!s) {
        // A new section goes to the end, after a blank line when the file has text.
        std::size_t lastLive = FSections.size() - 1;
        while (lastLive > 0 && FSections[lastLive].Erased) --lastLive;
        // Erased sections were skipped because they have no lines to show whether a blank line is
        // needed. Section 0 is never erased and ends the search.
        const TSection& last = FSections[lastLive];
        const bool anyText = FLiveSections > 0 || !FSections[0].Lines.empty();
        if (anyText && !last.Lines.empty() && !Trim(last.Lines.back().Raw).empty())
            FSections[lastLive].Lines.push_back(TLine{"", false, "", ""});
        FSectionIndex[LowerName(Section)].push_back(FSections.size());
        ++FLiveSections;
        FSections.push_back(TSection{Section, false, false, false, {TLine{"[" + Section + "]", false, "", ""}}});
        // Taken after push_back, which may have moved all sections.
        s = &FSections.back();
    }
    TLine line{Ident + "=" + Value, true, Ident, Trim(Value)};
    if (const TLine* found = FindKey(*s, Ident)) {
        TLine& l = const_cast<TLine&>(*found);
        // Keeps the file's spelling of the name: writing 2 to NAME over the line "Name = 1" gives
        // "Name=2". Name and position stay, so the index needs no change.
        line.Key = l.Key;
        line.Raw = l.Key + "=" + Value;
        l = line;
        return;
    }
    // A new key follows the section's last non-blank line. Only blank lines
    // come after that place, so no indexed key moves.
    std::size_t at = s->Lines.size();
    while (at > 1 && Trim(s->Lines[at - 1].Raw).empty()) --at;
    if (s->Indexed) FKeyIndex.emplace(KeyIndexName(IndexOf(*s), Ident), at);
    s->Lines.insert(s->Lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    // A section that has grown past 32 lines gets its index here; an indexed one is left alone.
    IndexIfLarge(IndexOf(*s));
}

void TWinIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value)
{
    WriteString(Section, Ident, std::to_string(Value));
}

void TWinIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

bool TWinIniFile::SectionExists(const std::string& Section) const { return Find(Section) != nullptr; }

bool TWinIniFile::ValueExists(const std::string& Section, const std::string& Ident) const
{
    const TSection* s = Find(Section);
    return s && FindKey(*s, Ident);
}

std::vector<std::string> TWinIniFile::ReadSections() const
{
    std::vector<std::string> r;
    // A section counts only when Find returns that very one, so [A] followed by [a] lists A once.
    for (const TSection& s : FSections)
        if (!s.IsPreamble && !s.Erased && Find(s.Name) == &s) r.push_back(s.Name);
    return r;
}

std::vector<std::string> TWinIniFile::ReadSection(const std::string& Section) const
{
    std::vector<std::string> r;
    if (const TSection* s = Find(Section))
        for (const TLine& l : s->Lines)
            if (l.IsKey && FindKey(*s, l.Key) == &l) r.push_back(l.Key);
    return r;
}

std::vector<std::pair<std::string, std::string>> TWinIniFile::SectionLines(const std::string& Section) const
{
    std::vector<std::pair<std::string, std::string>> r;
    auto it = FSectionIndex.find(LowerName(Section));
    if (it != FSectionIndex.end())
        for (std::size_t i : it->second)
            for (const TLine& l : FSections[i].Lines)
                if (l.IsKey) r.emplace_back(l.Key, l.Value);
    return r;
}

void TWinIniFile::EraseSection(const std::string& Section)
{
    auto it = FSectionIndex.find(LowerName(Section));
    if (it == FSectionIndex.end()) return;
    // Erased places stay in FSections because both maps refer to sections by number. UnindexKeys
    // comes before clear, since it needs the keys.
    for (std::size_t i : it->second) {
        UnindexKeys(i);
        FSections[i].Erased = true;
        FSections[i].Lines.clear();
        FSections[i].Lines.shrink_to_fit();
        --FLiveSections;
    }
    FSectionIndex.erase(it);
}

void TWinIniFile::DeleteKey(const std::string& Section, const std::string& Ident)
{
    TSection* s = Find(Section);
    if (!s) return;
    const TLine* l = FindKey(*s, Ident);
    if (!l) return;
    const std::size_t si = IndexOf(*s);
    const bool indexed = s->Indexed;
    // Erasing moves the later lines up by one, so an indexed section is unindexed before and
    // indexed again after. That also makes the next line of a repeated key the one found.
    UnindexKeys(si);
    s->Lines.erase(s->Lines.begin() + (l - s->Lines.data()));
    if (indexed) IndexKeys(si);
}

// Erased sections hold no lines and so add nothing. A last line without a line end gets one.
std::string TWinIniFile::Text() const
{
    std::string out;
    for (const TSection& s : FSections)
        for (const TLine& l : s.Lines) {
            out += l.Raw;
            out += "\r\n";
        }
    return out;
}

void TWinIniFile::UpdateFile() const
{
    // Into a temporary file renamed over the old one: a failed write keeps it.
    TAtomicFile out(FFileName);
    const std::string data = Utf8ToCp1252(Text());
    out.Write(data.data(), data.size());
    out.Commit();
}
