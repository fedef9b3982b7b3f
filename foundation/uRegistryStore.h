#pragma once
// The current user's registry in a file: one root path ("\Software\Tavorindo\QIR")
// is one INI-style file below the settings folder (QirConfigHome()), holding keys
// with typed values (string, integer, binary). Key and value names are compared
// without regard to case and keep the spelling they were created with.
//
// Changes are collected and written by Flush(): under a lock on the file, the
// current file is read again, the changes are applied to it and the result
// replaces the file by rename, so two programs that write different values at
// the same time both keep theirs and a reader never sees half a file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class TRegType { rtString, rtInteger, rtBinary };

struct TRegValue {
    TRegType Type = TRegType::rtString;
    std::string sData;          // rtString
    uint32_t iData = 0;         // rtInteger (a DWORD)
    std::vector<uint8_t> Bytes; // rtBinary
    bool operator==(const TRegValue&) const = default;
};

class TRegistryStore {
public:
    // sRoot: the root path, for example "\Software\Tavorindo\QIR".
    explicit TRegistryStore(const std::string& sRoot);
    // The file that holds sRoot: the root path's parts as folders below the
    // settings folder, with ".ini" after the last ("Software/Tavorindo/QIR.ini").
    static std::string FileNameOf(const std::string& sRoot);
    const std::string& FileName() const { return FFileName; }

    // Reads the file; a missing file is an empty store. False when the file
    // exists but cannot be read.
    bool Load();

    // Keys are paths relative to the root ("", "\reader", "qir.exe\UserTools").
    bool KeyExists(const std::string& sKey) const;
    void CreateKey(const std::string& sKey);
    std::optional<TRegValue> GetValue(const std::string& sKey, const std::string& sName) const;
    void SetValue(const std::string& sKey, const std::string& sName, const TRegValue& Value);
    void SetString(const std::string& sKey, const std::string& sName, const std::string& s);
    void SetInteger(const std::string& sKey, const std::string& sName, int32_t i);
    void SetBinary(const std::string& sKey, const std::string& sName, const std::vector<uint8_t>& b);
    bool DeleteValue(const std::string& sKey, const std::string& sName);
    std::vector<std::string> ValueNames(const std::string& sKey) const;
    // Direct sub-keys of sKey.
    std::vector<std::string> KeyNames(const std::string& sKey) const;

    bool HasChanges() const { return !FChanges.empty(); }
    // Writes the collected changes; false when the file could not be written
    // (the changes are then dropped).
    bool Flush();

    // The file text of a store and its parser, exposed for tests.
    struct TKey {
        std::string sName; // path as created
        std::vector<std::pair<std::string, TRegValue>> Values;
    };
    using TKeyMap = std::map<std::string, TKey>; // by lower-case normalised path
    static std::string Serialize(const TKeyMap& keys);
    static TKeyMap Parse(const std::string& sText);

private:
    struct TChange {
        enum { chCreateKey, chSet, chDelete } Kind;
        std::string sKey, sName;
        TRegValue Value;
    };
    static void Apply(TKeyMap& keys, const TChange& c);

    std::string FFileName;
    TKeyMap FKeys;
    std::vector<TChange> FChanges;
};

// "\reader\" -> "reader", "a\\b" -> "a\b": the form keys are stored under.
std::string NormalizeRegKey(const std::string& sKey);
