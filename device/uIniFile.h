#pragma once
// The writer of the small INI files the models dump their settings into: the
// profile-file object of foundation/uIniFile.h (other sections and keys kept,
// a key that exists gets its new value in place, names without regard to ASCII
// case, Windows-1252 in the file, CR LF), with the typed writers the dumps use.
#include <cstdint>
#include <string>

#include "foundation/uFormat.h"
#include "foundation/uIniFile.h"

class TIniFile {
public:
    // Reads FileName when it exists (nothing is written until UpdateFile).
    explicit TIniFile(std::string FileName) : FFile(FileName) {}

    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
    {
        FFile.WriteString(Section, Ident, Value);
    }
    void WriteInteger(const std::string& Section, const std::string& Ident, int64_t Value)
    {
        FFile.WriteString(Section, Ident, std::to_string(Value));
    }
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value) // "1" / "0"
    {
        FFile.WriteBool(Section, Ident, Value);
    }
    void WriteFloat(const std::string& Section, const std::string& Ident, double Value) // FloatToStr
    {
        FFile.WriteString(Section, Ident, FloatToStr(Value));
    }
    // The value as it stands in the file (UTF-8), or Default.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const
    {
        return FFile.ReadString(Section, Ident, Default);
    }

    // Writes the file; EFCreateError / EWriteError (std::runtime_error) when it cannot.
    void UpdateFile() const { FFile.UpdateFile(); }

private:
    TWinIniFile FFile;
};
