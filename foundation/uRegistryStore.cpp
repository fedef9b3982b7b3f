/*
 * Holds one root's keys and typed values in memory and moves them to and from a text file. Load
 * parses the file into FKeys, and the getters read only that map. A setter builds a TChange,
 * applies it to FKeys at once and queues it in FChanges. Flush locks, parses the file again,
 * replays the queue on that fresh map through the same Apply, writes the result and adopts it as
 * FKeys. A change put into FKeys without a TChange would be lost at the next Flush that writes.
 */
#include "foundation/uRegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/uAtomicFile.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uIniReader.h"
#include "foundation/uSettingsFile.h"
#include "foundation/uUserDirs.h"

namespace fs = std::filesystem;

namespace {
// Both slashes separate, and empty parts are dropped, so leading, trailing and doubled separators
// vanish: "\reader\\x/" gives "reader", "x". An empty path gives no parts.
std::vector<std::string> SplitKey(const std::string& sKey)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : sKey) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// A name must survive Parse: an unescaped '=' would end it early, a leading '[' or ';' would turn
// the line into a header or a comment, and a line break would split it. "a=b" becomes "a\=b".
std::string EscapeName(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '=': r += "\\="; break;
        case '[': r += "\\["; break;
        case ';': r += "\\;"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        default: r += c;
        }
    }
    return r;
}

// Data starts behind the first unescaped '=', so a further '=', '[' or ';' can stand as it is.
std::string EscapeData(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        default: r += c;
        }
    }
    return r;
}

// Undoes both escapers: 'n' and 'r' after a backslash become line breaks, another character stands
// for itself. A single backslash at the very end is kept.
std::string Unescape(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            r += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The inverse of ParseValue; the prefix carries the type. Integer 255 gives "dword:000000ff", the
// bytes 1 and 255 give "hex:01,ff".
std::string ValueText(const TRegValue& v)
{
    char buf[16];
    switch (v.Type) {
    case TRegType::rtString: return "sz:" + EscapeData(v.sData);
    case TRegType::rtInteger: std::snprintf(buf, sizeof buf, "%08x", v.iData); return std::string("dword:") + buf;
    case TRegType::rtBinary: {
        std::string r = "hex:";
        for (size_t i = 0; i < v.Bytes.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.Bytes[i]);
            r += buf;
        }
        return r;
    }
    }
    return {};
}

// False leaves v possibly half filled (type set, some bytes read), so the caller must discard it.
// Parse does so by using a new TRegValue for each line.
bool ParseValue(const std::string& s, TRegValue& v)
{
    if (s.rfind("sz:", 0) == 0) {
        v.Type = TRegType::rtString;
        v.sData = Unescape(s.substr(3));
        return true;
    }
    if (s.rfind("dword:", 0) == 0) {
        long long x = 0;
        if (!TryParseInteger("0x" + s.substr(6), x) || x < 0 || x > 0xFFFFFFFFLL) return false;
        v.Type = TRegType::rtInteger;
        v.iData = static_cast<uint32_t>(x);
        return true;
    }
    if (s.rfind("hex:", 0) == 0) {
        v.Type = TRegType::rtBinary;
        v.Bytes.clear();
        std::string rest = s.substr(4);
        std::stringstream ss(rest);
        std::string item;
        // A bare "hex:" runs this loop zero times and yields an empty binary value, which is
        // valid.
        while (std::getline(ss, item, ',')) {
            long long x = 0;
            if (!TryParseInteger("0x" + item, x) || x < 0 || x > 255) return false;
            v.Bytes.push_back(static_cast<uint8_t>(x));
        }
        return true;
    }
    return false;
}

// Index of the first '=' that is not escaped.
size_t FindAssign(const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips the character after a backslash: in "a\=b=sz:x" the '=' at 2 is passed over and 4
        // is returned.
        if (s[i] == '\\') ++i;
        else if (s[i] == '=') return i;
    }
    return std::string::npos;
}

// Looks up without creating; null when the key is missing.
TRegistryStore::TKey* FindKey(TRegistryStore::TKeyMap& keys, const std::string& sKey)
{
    auto it = keys.find(LowerAscii(NormalizeRegKey(sKey)));
    return it == keys.end() ? nullptr : &it->second;
}

// "A\B" makes sure of "", "a" and "a\b". try_emplace leaves an existing key alone, so the first
// spelling stays. The reference outlives later insertions because std::map does not move its
// nodes; Parse relies on this for cur and last.
TRegistryStore::TKey& EnsureKey(TRegistryStore::TKeyMap& keys, const std::string& sKey)
{
    // Creating a key creates its parents, as in the registry.
    std::string norm = NormalizeRegKey(sKey);
    auto parts = SplitKey(norm);
    std::string path;
    auto named = [](const std::string& sName) {
        TRegistryStore::TKey k;
        k.sName = sName;
        return k;
    };
    keys.try_emplace("", named(""));
    for (const auto& p : parts) {
        path += (path.empty() ? "" : "\\") + p;
        keys.try_emplace(LowerAscii(path), named(path));
    }
    return keys[LowerAscii(norm)];
}
} // namespace

// Keeps the case; for a lookup in the map the result must still go through LowerAscii.
std::string NormalizeRegKey(const std::string& sKey)
{
    std::string r;
    for (const auto& p : SplitKey(sKey)) r += (r.empty() ? "" : "\\") + p;
    return r;
}

// Only works out the file name; the store stays empty until Load or a Flush that writes.
TRegistryStore::TRegistryStore(const std::string& sRoot) : FFileName(FileNameOf(sRoot)) {}

std::string TRegistryStore::FileNameOf(const std::string& sRoot)
{
    std::string path = QirConfigHome();
    auto parts = SplitKey(sRoot);
    // A root without parts still needs a file name: "\" gives "root.ini".
    if (parts.empty()) parts.push_back("root");
    for (const auto& p : parts) path += "/" + p;
    return path + ".ini";
}

bool TRegistryStore::Load()
{
    // Changes not yet flushed are dropped here as well, and a failed read leaves the store empty.
    FKeys.clear();
    FChanges.clear();
    std::error_code ec;
    if (!fs::exists(FFileName, ec)) return true;
    std::string text;
    if (ReadSettingsFile(FFileName, text) != TSettingsFileRead::Ok) return false;
    // The preamble is not asked for, since Flush reads the file again before it writes.
    FKeys = Parse(text);
    return true;
}

namespace {
constexpr size_t cAfterAll = static_cast<size_t>(-1); // a foreign line's place after every value
// Parse drops this line by exact comparison and Serialize writes it anew. With a new wording, the
// old line in existing files would count as preamble and be kept below the new one.
const char* const cHeader = "; Settings store. One section per key, values as sz:text, dword:hex, hex:bytes.";

// The value name of a "name=value" line, unescaped; false for another line.
bool LineValueName(std::string line, std::string& sName)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '[') return false;
    // The value part is not examined, so a line with a readable name and a damaged value matches
    // too.
    const size_t eq = FindAssign(line);
    if (eq == std::string::npos) return false;
    sName = Unescape(line.substr(0, eq));
    return true;
}

// Needed after an erase, which shifts the positions behind it. As in Parse, the first of equal
// names wins.
void Reindex(TRegistryStore::TKey& k)
{
    k.Index.clear();
    for (size_t i = 0; i < k.Values.size(); ++i) k.Index.try_emplace(LowerAscii(k.Values[i].first), i);
}
} // namespace

// Sorts each line into a value of the open section or a foreign line. cur is the open section,
// null before the first header and after a damaged one. Nothing makes the parse fail: what cannot
// be read is kept as text, except lines before the first section when Preamble is null.
TRegistryStore::TKeyMap TRegistryStore::Parse(const std::string& sText, std::vector<std::string>* Preamble)
{
    TKeyMap keys;
    std::istringstream in(sText);
    std::string raw;
    TKey* cur = nullptr;
    TKey* last = nullptr; // the last good section: lines after a damaged header stay with it
    // A line of a section stays after the values read before it; the lines
    // after a damaged header stay after all values of the section before, so
    // that no value written later falls behind that header.
    auto keep = [&](const std::string& r) {
        if (cur) cur->Foreign.emplace_back(cur->Values.size(), r);
        else if (last) last->Foreign.emplace_back(cAfterAll, r);
        else if (Preamble) Preamble->push_back(r);
    };
    while (std::getline(in, raw)) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!cur && !last && line == cHeader) continue; // the store's own first line
        if (!line.empty() && line[0] == '[') {
            // The last ']' closes the header, so "[a]b]" names the key "a]b".
            auto close = line.rfind(']');
            if (close == std::string::npos || close == 0) {
                // A damaged header: its lines are not put into another key.
                cur = nullptr;
                keep(raw);
                continue;
            }
            // A key whose header occurs twice gets the values of both sections, because EnsureKey
            // returns the existing entry.
            cur = last = &EnsureKey(keys, line.substr(1, close - 1));
            continue;
        }
        if (!cur || line.empty() || line[0] == ';') {
            keep(raw);
            continue;
        }
        size_t eq = FindAssign(line);
        TRegValue v;
        if (eq == std::string::npos || !ParseValue(line.substr(eq + 1), v)) {
            keep(raw);
            continue;
        }
        std::string name = Unescape(line.substr(0, eq));
        // The first of two equal names holds; the second stays as a line.
        if (!cur->Index.try_emplace(LowerAscii(name), cur->Values.size()).second) {
            keep(raw);
            continue;
        }
        cur->Values.emplace_back(std::move(name), v);
        // Raw runs parallel to Values: entry i is the line value i came from.
        cur->Raw.resize(cur->Values.size() - 1);
        // The untrimmed line is stored, so an unchanged value keeps its '\r'.
        cur->Raw.push_back(raw);
    }
    return keys;
}

// Sections come out in map order, sorted by lower-case path, not in the order of the file read.
// Within a section the foreign lines are merged back between the values.
std::string TRegistryStore::Serialize(const TKeyMap& keys, const std::vector<std::string>& Preamble)
{
    std::string out = std::string(cHeader) + "\n";
    for (const std::string& l : Preamble) out += l + "\n";
    for (const auto& [lower, key] : keys) {
        out += "[" + key.sName + "]\n";
        size_t f = 0;
        // One round more than there are values, to write the lines after the last one. With values
        // A and B and a comment counted 1, round 0 writes A, round 1 the comment and then B, round
        // 2 whatever is left.
        for (size_t i = 0; i <= key.Values.size(); ++i) {
            const size_t upTo = i < key.Values.size() ? i : cAfterAll;
            for (; f < key.Foreign.size() && key.Foreign[f].first <= upTo; ++f) out += key.Foreign[f].second + "\n";
            if (i >= key.Values.size()) continue;
            // Raw is empty for an overwritten value and too short for an added one; both are then
            // written from the value itself.
            if (i < key.Raw.size() && !key.Raw[i].empty()) out += key.Raw[i] + "\n";
            else out += EscapeName(key.Values[i].first) + "=" + ValueText(key.Values[i].second) + "\n";
        }
    }
    return out;
}

// Also true for parents that exist only because a deeper key was created.
bool TRegistryStore::KeyExists(const std::string& sKey) const
{
    return FKeys.count(LowerAscii(NormalizeRegKey(sKey))) != 0;
}

// Runs on FKeys when a change is made and on the freshly read map in Flush, where other programs
// may have altered the keys. It therefore assumes nothing about what exists.
void TRegistryStore::Apply(TKeyMap& keys, const TChange& c)
{
    switch (c.Kind) {
    case TChange::chCreateKey: EnsureKey(keys, c.sKey); break;
    case TChange::chSet: {
        TKey& k = EnsureKey(keys, c.sKey);
        // The new index entry gets the position the value is about to take. For a known name the
        // old spelling stays and only the value is replaced.
        auto [it, added] = k.Index.try_emplace(LowerAscii(c.sName), k.Values.size());
        if (added) {
            k.Values.emplace_back(c.sName, c.Value);
        } else {
            k.Values[it->second].second = c.Value;
            if (it->second < k.Raw.size()) k.Raw[it->second].clear(); // written anew
        }
        break;
    }
    case TChange::chDelete: {
        TKey* k = FindKey(keys, c.sKey);
        // The key or value may already be gone from the file, in which case nothing is left to do.
        if (!k) return;
        auto it = k->Index.find(LowerAscii(c.sName));
        if (it == k->Index.end()) return;
        const size_t at = it->second;
        k->Values.erase(k->Values.begin() + static_cast<std::ptrdiff_t>(at));
        if (at < k->Raw.size()) k->Raw.erase(k->Raw.begin() + static_cast<std::ptrdiff_t>(at));
        // A second line of the name goes too, or it would come back as the value.
        std::erase_if(k->Foreign, [&](const auto& f) {
            std::string name;
            return LineValueName(f.second, name) && SameTextAscii(name, c.sName);
        });
        // Lines behind the deleted value now have one value less before them. Deleting position 1
        // turns a count of 3 into 2, while a line counted 1 stood before that value and keeps its
        // count.
        for (auto& f : k->Foreign)
            if (f.first > at && f.first != cAfterAll) --f.first;
        Reindex(*k);
        break;
    }
    }
}

void TRegistryStore::CreateKey(const std::string& sKey)
{
    TChange c{TChange::chCreateKey, sKey, {}, {}};
    Apply(FKeys, c);
    FChanges.push_back(c);
}

// Returns a copy from memory. A value written by another program shows up only after Load or a
// Flush that wrote.
std::optional<TRegValue> TRegistryStore::GetValue(const std::string& sKey, const std::string& sName) const
{
    auto it = FKeys.find(LowerAscii(NormalizeRegKey(sKey)));
    if (it == FKeys.end()) return std::nullopt;
    auto v = it->second.Index.find(LowerAscii(sName));
    if (v == it->second.Index.end()) return std::nullopt;
    return it->second.Values[v->second].second;
}

// Queued even when the value is unchanged. Replay keeps the order, so the last of several writes
// to one name wins.
void TRegistryStore::SetValue(const std::string& sKey, const std::string& sName, const TRegValue& Value)
{
    TChange c{TChange::chSet, sKey, sName, Value};
    Apply(FKeys, c);
    FChanges.push_back(std::move(c));
}

void TRegistryStore::SetString(const std::string& sKey, const std::string& sName, const std::string& s)
{
    TRegValue v;
    v.Type = TRegType::rtString;
    v.sData = s;
    SetValue(sKey, sName, v);
}

// A negative number is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF, "dword:ffffffff".
void TRegistryStore::SetInteger(const std::string& sKey, const std::string& sName, int32_t i)
{
    TRegValue v;
    v.Type = TRegType::rtInteger;
    v.iData = static_cast<uint32_t>(i);
    SetValue(sKey, sName, v);
}

void TRegistryStore::SetBinary(const std::string& sKey, const std::string& sName, const std::vector<uint8_t>& b)
{
    TRegValue v;
    v.Type = TRegType::rtBinary;
    v.Bytes = b;
    SetValue(sKey, sName, v);
}

// Decided by the map in memory: a name missing there returns false and queues nothing.
bool TRegistryStore::DeleteValue(const std::string& sKey, const std::string& sName)
{
    if (!GetValue(sKey, sName)) return false;
    TChange c{TChange::chDelete, sKey, sName, {}};
    Apply(FKeys, c);
    FChanges.push_back(c);
    return true;
}

std::vector<std::string> TRegistryStore::ValueNames(const std::string& sKey) const
{
    std::vector<std::string> r;
    auto it = FKeys.find(LowerAscii(NormalizeRegKey(sKey)));
    if (it != FKeys.end())
        for (const auto& nv : it->second.Values) r.push_back(nv.first);
    return r;
}

// For parent "a" the prefix is "a\": "a\b" is taken, "a\b\c" has a further separator and "ab"
// lacks the prefix. The name is cut from sName to keep its spelling, which relies on sName and its
// lower-case form being equally long.
std::vector<std::string> TRegistryStore::KeyNames(const std::string& sKey) const
{
    std::vector<std::string> r;
    std::string parent = LowerAscii(NormalizeRegKey(sKey));
    std::string prefix = parent.empty() ? "" : parent + "\\";
    for (const auto& [lower, key] : FKeys) {
        if (lower.empty() || lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        if (lower.find('\\', prefix.size()) != std::string::npos) continue;
        r.push_back(key.sName.substr(prefix.size()));
    }
    return r;
}

// The queue is emptied before anything can fail, so a failed call is not repeated by the next one.
// FKeys then still shows the dropped changes until Load or a later Flush that writes.
bool TRegistryStore::Flush()
{
    if (FChanges.empty()) return true;
    FLastError.clear();
    std::vector<TChange> changes;
    changes.swap(FChanges);
    std::error_code ec;
    fs::create_directories(fs::path(FFileName).parent_path(), ec);
    // The lock sits on a file of its own: the rename puts a new file in place of the store, and a
    // lock on the old one would no longer keep others out.
    std::string lockName = FFileName + ".lock";
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        // A folder that could not be made says why, not only that the file is missing.
        FLastError = ec ? ec.message() : std::string(std::strerror(errno));
        return false;
    }
    bool ok = false;
    if (::flock(lockFd, LOCK_EX) != 0) FLastError = std::strerror(errno);
    else {
        // Stays empty when there is no file yet; the changes then make up the whole content.
        TKeyMap merged;
        std::vector<std::string> preamble;
        bool readable = true;
        if (fs::exists(FFileName, ec)) {
            std::string text;
            if (ReadSettingsFile(FFileName, text) == TSettingsFileRead::Ok) {
                merged = Parse(text, &preamble);
            } else {
                readable = false; // never replace a file we could not read
                FLastError = rsSettingsUnreadable.Text();
            }
        }
        if (readable) {
            for (const auto& c : changes) Apply(merged, c);
            try {
                TAtomicFile out(FFileName);
                const std::string text = Serialize(merged, preamble);
                out.Write(text.data(), text.size());
                out.Commit();
                ok = true;
                // Only after Commit, so a failed write leaves FKeys untouched. Values other
                // programs wrote meanwhile become visible here.
                FKeys = std::move(merged);
            } catch (const EStreamError& e) {
                ok = false;
                FLastError = e.Reason().empty() ? e.Message() : e.Reason();
            } catch (...) {
                ok = false; // no memory for the text: the file stays
                FLastError = StreamErrorReason(std::current_exception());
            }
        }
        ::flock(lockFd, LOCK_UN);
    }
    ::close(lockFd);
    return ok;
}
