#pragma once
// INI files as the Windows profile functions read and write them, so files
// written here and on Windows read the same:
// - section and key names are compared without regard to ASCII case; the first
//   section or key of a name wins;
// - a value is trimmed of blanks, and one pair of matching surrounding quotes
//   (' or ") is removed on reading;
// - everything this object does not change (unknown sections and keys, comments,
//   order, blank lines) is written back as it was;
// - lines end in CR LF, text is Windows-1252 in the file and UTF-8 here.
// The object works in memory; UpdateFile writes it back.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TWinIniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit TWinIniFile(const std::string& sFileName);
    // The object over a text (UTF-8) instead of a file; UpdateFile writes sFileName.
    static TWinIniFile FromText(const std::string& sText, const std::string& sFileName = "");
    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // Decimal, or hexadecimal with "$" or "0x"; a text that is no 32-bit
    // integer gives Default.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
    // An integer other than 0 is true.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Ident) const;
    // Section names in file order (each name once).
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSection(const std::string& Section) const;
    // Every "key=value" line of every section of that name in file order, also
    // repeated keys; names and values trimmed, quotes kept.
    std::vector<std::pair<std::string, std::string>> SectionLines(const std::string& Section) const;

    // Removes every section of that name with its keys.
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);

    // Writes the whole file; EFCreateError or EWriteError when that fails.
    void UpdateFile() const;
    // The file text as UpdateFile writes it (UTF-8, CR LF).
    std::string Text() const;

private:
    struct TLine {
        std::string Raw;       // the line as read (or as written for a changed key)
        bool IsKey = false;
        std::string Key, Value; // trimmed name, trimmed raw value (quotes kept)
    };
    struct TSection {
        std::string Name;
        bool IsPreamble = false; // lines before the first section
        bool Erased = false;     // removed: kept as an empty place so indices stay
        bool Indexed = false;    // its keys are in FKeyIndex (a large section)
        std::vector<TLine> Lines;
    };

    TWinIniFile() = default;
    // Sections and keys are found through hash maps, so that reading and
    // writing a file of many sections or keys takes time in proportion to it.
    const TSection* Find(const std::string& Section) const;
    TSection* Find(const std::string& Section);
    const TLine* FindKey(const TSection& s, const std::string& Ident) const;
    void Parse(const std::string& sText);
    std::size_t IndexOf(const TSection& s) const { return static_cast<std::size_t>(&s - FSections.data()); }
    void IndexKeys(std::size_t Section);
    void UnindexKeys(std::size_t Section);
    void IndexIfLarge(std::size_t Section);
    // A section of up to this many lines is searched line by line, which is
    // quicker than a map for the few keys most sections hold.
    static constexpr std::size_t cLinearScanLines = 32;

    std::string FFileName;
    std::vector<TSection> FSections;
    // Lower-case name -> the live sections of that name in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> FSectionIndex;
    // Section index and lower-case key -> the line of the first key of that
    // name, for the large sections.
    std::unordered_map<std::string, std::size_t> FKeyIndex;
    std::size_t FLiveSections = 0;
};

// The integer rule of ReadInteger: decimal, or hexadecimal with "$" or "0x" up
// to the full 32-bit pattern; false for any other text.
bool IniStrToInt(const std::string& sText, int& Value);
// ASCII case-insensitive equality of names.
bool SameIniName(const std::string& a, const std::string& b);
