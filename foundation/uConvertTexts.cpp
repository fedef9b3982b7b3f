/*
 * Holds the reasons why a text is no number, with their translations, and builds the conversion
 * error from one of them.
 */
#include "foundation/uConvertTexts.h"

TResString rsInvalidFloat("'%s' is not a valid floating point value");
TResString rsInvalidInteger("'%s' is not a valid integer value");
TResString rsInvalidHex("'%s' is not a valid hexadecimal value");

// The reason must have one %s, which takes S. Its text is fetched when the error is built, so the
// message is in the language applied by then.
EConvertError InvalidNumberError(const TResString& Reason, const std::string& S)
{
    return EConvertError(Format(Reason.Text(), {S}));
}

namespace {
const TLanguageRes cRows[] = {
    {&rsInvalidFloat, "'%s' is not a valid floating point value", "'%s' ist kein gültiger Gleitkommawert",
     "'%s' n’est pas une valeur à virgule flottante valide"},
    {&rsInvalidInteger, "'%s' is not a valid integer value", "'%s' ist kein gültiger ganzzahliger Wert",
     "'%s' n’est pas une valeur entière valide"},
    {&rsInvalidHex, "'%s' is not a valid hexadecimal value", "'%s' ist kein gültiger Hexadezimalwert",
     "'%s' n’est pas une valeur hexadécimale valide"},
};
} // namespace

std::span<const TLanguageRes> ConvertLanguageTable() { return cRows; }
