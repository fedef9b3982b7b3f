#pragma once
// A program text that a language table may replace at start. Code reads `Text()`;
// the language layer overwrites it once, before any window is made, so no lock.
#include <string>

class TResString {
public:
    explicit TResString(const char* sGerman) : FText(sGerman), FGerman(sGerman) {}
    const std::string& Text() const { return FText; }
    operator const std::string&() const { return FText; }
    void Set(const std::string& s) { FText = s; }
    const std::string& German() const { return FGerman; }
    void Reset() { FText = FGerman; }

private:
    std::string FText;
    std::string FGerman;
};
