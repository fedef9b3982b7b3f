#pragma once
// The current user's registry in a file: one root path ("\Software\Tavorindo\QIR")
// is one INI-style file below the settings folder (QirConfigHome()), holding keys
// with typed values (string, integer, binary). Key and value names are compared
// without regard to case and keep the spelling they were created with.
//
// Changes are collected and written by Flush(): under a lock on the file, the
// current file is read again, the changes are applied to it and the result
// replaces the file by rename, so two programs that write different values at
// the same time both keep theirs and a reader never sees half a file. Every
// line of the file that is not a value of the store (other programs' lines,
// comments, damaged lines) is written back byte for byte.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
    // (the changes are then dropped, the file stays as it was, and
    // LastError says why in the system's words).
    bool Flush();
    const std::string& LastError() const { return FLastError; }

    // The file text of a store and its parser, exposed for tests.
    struct TKey {
        std::string sName; // path as created
        std::vector<std::pair<std::string, TRegValue>> Values;
        // The lines of the key's section that are not its values (comments,
        // blank lines, lines it cannot read, a second value of one name, the
        // lines after a damaged section header), as they were read, each
        // with the number of values before it (the most for the lines after a
        // damaged header: they follow every value); written back in their place.
        std::vector<std::pair<std::size_t, std::string>> Foreign;
        // Per value the line it was read from (empty once changed), so that
        // an unchanged value is written back as it was.
        std::vector<std::string> Raw;
        std::unordered_map<std::string, std::size_t> Index; // lower-case name -> position in Values
    };
    using TKeyMap = std::map<std::string, TKey>; // by lower-case normalised path
    // Preamble: the lines before the first section that are not the store's own.
    static std::string Serialize(const TKeyMap& keys, const std::vector<std::string>& Preamble = {});
    static TKeyMap Parse(const std::string& sText, std::vector<std::string>* Preamble = nullptr);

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
    std::string FLastError;
};

// "\reader\" -> "reader", "a\\b" -> "a\b": the form keys are stored under.
std::string NormalizeRegKey(const std::string& sKey);
