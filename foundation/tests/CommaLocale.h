#pragma once
// The C library's number conversions in a decimal-comma locale for the life of
// the object, as a Qt application on a German or French desktop leaves them:
// code that formats or reads numbers must not change its texts under it.
#include <clocale>
#include <cstring>
#include <string>

class TCommaLocale {
public:
    TCommaLocale()
    {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        FOld = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                FActive = true;
                break;
            }
        }
    }
    ~TCommaLocale() { std::setlocale(LC_NUMERIC, FOld.c_str()); }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;
    // False when neither locale is installed (scripts/setup makes them).
    bool Active() const { return FActive; }

private:
    std::string FOld;
    bool FActive = false;
};
