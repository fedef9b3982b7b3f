#include "foundation/uRegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/uIniReader.h"
#include "foundation/uUserDirs.h"

namespace fs = std::filesystem;

namespace {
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
        if (s[i] == '\\') ++i;
        else if (s[i] == '=') return i;
    }
    return std::string::npos;
}

TRegistryStore::TKey* FindKey(TRegistryStore::TKeyMap& keys, const std::string& sKey)
{
    auto it = keys.find(LowerAscii(NormalizeRegKey(sKey)));
    return it == keys.end() ? nullptr : &it->second;
}

TRegistryStore::TKey& EnsureKey(TRegistryStore::TKeyMap& keys, const std::string& sKey)
{
    // Creating a key creates its parents, as in the registry.
    std::string norm = NormalizeRegKey(sKey);
    auto parts = SplitKey(norm);
    std::string path;
    keys.try_emplace("", TRegistryStore::TKey{"", {}});
    for (const auto& p : parts) {
        path += (path.empty() ? "" : "\\") + p;
        keys.try_emplace(LowerAscii(path), TRegistryStore::TKey{path, {}});
    }
    return keys[LowerAscii(norm)];
}
} // namespace

std::string NormalizeRegKey(const std::string& sKey)
{
    std::string r;
    for (const auto& p : SplitKey(sKey)) r += (r.empty() ? "" : "\\") + p;
    return r;
}

TRegistryStore::TRegistryStore(const std::string& sRoot) : FFileName(FileNameOf(sRoot)) {}

std::string TRegistryStore::FileNameOf(const std::string& sRoot)
{
    std::string path = QirConfigHome();
    auto parts = SplitKey(sRoot);
    if (parts.empty()) parts.push_back("root");
    for (const auto& p : parts) path += "/" + p;
    return path + ".ini";
}

bool TRegistryStore::Load()
{
    FKeys.clear();
    FChanges.clear();
    std::error_code ec;
    if (!fs::exists(FFileName, ec)) return true;
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    FKeys = Parse(ss.str());
    return true;
}

TRegistryStore::TKeyMap TRegistryStore::Parse(const std::string& sText)
{
    TKeyMap keys;
    std::istringstream in(sText);
    std::string line;
    TKey* cur = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            auto close = line.rfind(']');
            if (close == std::string::npos || close == 0) { cur = nullptr; continue; }
            cur = &EnsureKey(keys, line.substr(1, close - 1));
            continue;
        }
        if (!cur) continue;
        size_t eq = FindAssign(line);
        if (eq == std::string::npos) continue;
        TRegValue v;
        if (!ParseValue(line.substr(eq + 1), v)) continue;
        std::string name = Unescape(line.substr(0, eq));
        bool found = false;
        for (auto& nv : cur->Values)
            if (SameTextAscii(nv.first, name)) found = true; // the first of two equal names holds
        if (!found) cur->Values.emplace_back(name, v);
    }
    return keys;
}

std::string TRegistryStore::Serialize(const TKeyMap& keys)
{
    std::string out = "; Settings store. One section per key, values as sz:text, dword:hex, hex:bytes.\n";
    for (const auto& [lower, key] : keys) {
        out += "[" + key.sName + "]\n";
        for (const auto& [name, v] : key.Values) out += EscapeName(name) + "=" + ValueText(v) + "\n";
    }
    return out;
}

bool TRegistryStore::KeyExists(const std::string& sKey) const
{
    return FKeys.count(LowerAscii(NormalizeRegKey(sKey))) != 0;
}

void TRegistryStore::Apply(TKeyMap& keys, const TChange& c)
{
    switch (c.Kind) {
    case TChange::chCreateKey: EnsureKey(keys, c.sKey); break;
    case TChange::chSet: {
        TKey& k = EnsureKey(keys, c.sKey);
        for (auto& nv : k.Values)
            if (SameTextAscii(nv.first, c.sName)) {
                nv.second = c.Value;
                return;
            }
        k.Values.emplace_back(c.sName, c.Value);
        break;
    }
    case TChange::chDelete: {
        TKey* k = FindKey(keys, c.sKey);
        if (!k) return;
        std::erase_if(k->Values, [&](const auto& nv) { return SameTextAscii(nv.first, c.sName); });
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

std::optional<TRegValue> TRegistryStore::GetValue(const std::string& sKey, const std::string& sName) const
{
    auto it = FKeys.find(LowerAscii(NormalizeRegKey(sKey)));
    if (it == FKeys.end()) return std::nullopt;
    for (const auto& nv : it->second.Values)
        if (SameTextAscii(nv.first, sName)) return nv.second;
    return std::nullopt;
}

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

bool TRegistryStore::Flush()
{
    if (FChanges.empty()) return true;
    std::vector<TChange> changes;
    changes.swap(FChanges);
    std::error_code ec;
    fs::create_directories(fs::path(FFileName).parent_path(), ec);
    std::string lockName = FFileName + ".lock";
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return false;
    bool ok = false;
    if (::flock(lockFd, LOCK_EX) == 0) {
        TKeyMap merged;
        bool readable = true;
        if (fs::exists(FFileName, ec)) {
            std::ifstream in(FFileName, std::ios::binary);
            if (in) {
                std::stringstream ss;
                ss << in.rdbuf();
                merged = Parse(ss.str());
            } else {
                readable = false; // never replace a file we could not read
            }
        }
        if (readable) {
            for (const auto& c : changes) Apply(merged, c);
            std::string tmp = FFileName + ".tmp" + std::to_string(::getpid());
            {
                std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                out << Serialize(merged);
                out.flush();
                ok = static_cast<bool>(out);
            }
            if (ok) {
                int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    ::fsync(fd);
                    ::close(fd);
                }
                ok = std::rename(tmp.c_str(), FFileName.c_str()) == 0;
            }
            if (!ok) std::remove(tmp.c_str());
            else FKeys = std::move(merged);
        }
        ::flock(lockFd, LOCK_UN);
    }
    ::close(lockFd);
    return ok;
}
