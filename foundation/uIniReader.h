#pragma once
// Read-only access to the small INI files that lie beside the programs
// ("qir_reg.ini", the control panel's installation file, qir_install.ini), with
// the rules of Windows profile files: section and value names without regard to
// case, the first of two equal names wins, blanks around names and values are
// dropped, lines starting with ';' are comments. Files that are not valid UTF-8
// are taken as Windows-1252.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TIniReader {
public:
    TIniReader() = default;
    // A missing or unreadable file gives an empty reader; false then.
    bool Load(const std::string& sFileName);
    void LoadFromText(const std::string& sText);

    bool SectionExists(const std::string& sSection) const;
    bool ValueExists(const std::string& sSection, const std::string& sName) const;
    std::string ReadString(const std::string& sSection, const std::string& sName,
                           const std::string& sDefault) const;
    // IniStrToInt (decimal, or hexadecimal with "$" or "0x" up to the full 32-bit
    // pattern); anything else gives the default.
    int ReadInteger(const std::string& sSection, const std::string& sName, int iDefault) const;
    // The lines "name=value" of a section in file order (lines without "=" are skipped).
    std::vector<std::pair<std::string, std::string>> SectionValues(const std::string& sSection) const;

private:
    struct TSection {
        std::string sName;
        std::vector<std::pair<std::string, std::string>> Values;
        std::unordered_map<std::string, std::size_t> Index; // lower-case name -> first value
    };
    const TSection* Find(const std::string& sSection) const;
    const std::pair<std::string, std::string>* FindValue(const std::string& sSection, const std::string& sName) const;
    std::vector<TSection> FSections;
    std::unordered_map<std::string, std::size_t> FIndex; // lower-case section name -> section
};

// ASCII lower case, for names compared without regard to case.
std::string LowerAscii(std::string s);
bool SameTextAscii(const std::string& a, const std::string& b);
// Text to integer as the settings files write it (TryStrToInt); false when it is not one.
bool TryParseInteger(const std::string& s, long long& value);
