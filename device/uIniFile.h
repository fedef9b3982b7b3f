#pragma once
// Writing the small INI files the models dump their settings into, with the
// rules of Windows profile files: a file that exists keeps its other sections
// and keys, a key that exists gets its new value in place, a new key goes to
// the end of its section, a new section to the end of the file; section and
// key names are compared without regard to ASCII case. Texts are UTF-8 inside
// and Windows-1252 in the file; lines end in CR LF.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TIniFile {
public:
    // Reads FileName when it exists (nothing is written until UpdateFile).
    explicit TIniFile(std::string FileName);

    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int64_t Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value); // "1" / "0"
    void WriteFloat(const std::string& Section, const std::string& Ident, double Value); // FloatToStr
    // The value as it stands in the file (UTF-8), or Default.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;

    // Writes the file; std::runtime_error when it cannot.
    void UpdateFile() const;

private:
    struct TSection {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys; // values as in the file
        std::vector<std::string> Other; // comment and other lines, kept at the section's end
    };
    TSection& Find(const std::string& Section);
    const TSection* FindConst(const std::string& Section) const;

    std::string FFileName;
    std::vector<TSection> FSections;
};
