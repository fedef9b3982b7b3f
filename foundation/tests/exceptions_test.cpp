/*
 * Checks how an error code becomes the text shown to the user, and how a thrown exception becomes
 * a code and a message. CatchExceptionCode stores the message where LastExceptionMsg finds it, and
 * GetExceptionText falls back on that stored message when none is passed in. Both this message and
 * the replaceable rsExc texts outlive a test, so each test that changes them clears or resets them
 * at its end.
 */
#include "foundation/uExceptionTexts.h"
#include "foundation/uExceptions1V0.h"

#include <gtest/gtest.h>

namespace {

// Line feed first, then carriage return. The texts are compared byte for byte, so the order
// matters.
const char* const kLfCr = "\n\r";

TEST(ExceptionTexts, TableOfCodes)
{
    // Two literals cannot be added, so the first part of each two-line text is made a std::string.
    // Codes 3 and 21 share one text.
    const std::pair<int, std::string> table[] = {
        {3, "Abbruch durch Anwender"},
        {4, "Unbekannter Befehl"},
        {5, "Fehler beim Lesen/Schreiben des seriellen Ports !"},
        {6, "Keine Module vorhanden !"},
        {7, std::string("Record ist aktiv !") + kLfCr + "Bitte zuerst den Record beenden."},
        {8, std::string("Während des Auslesens wurde ein Record gestartet.") + kLfCr +
                "Die gelesenen Daten sind u.U. nicht gültig !"},
        {9, "Der QIR ist nicht initialisiert !"},
        {10, "Der QIR kennt die angeforderte Funktion nicht !"},
        {11, "Das Basismodul des Qirs ist nicht verfügbar !"},
        {12, "Der QIR konnte noch nicht antworten !"},
        {13, "Der QIR erhielt falsche Parameter !"},
        {14, "Der QIR meldet eine unbekannte Exception !"},
        {15, "Der QIR meldet eine Exception !"},
        {20, "Keine Records vorhanden !"},
        {21, "Abbruch durch Anwender"},
        {22, std::string("Der QIR befindet sich im Konfigurations-Modus.") + kLfCr +
                 "Bitte schalten Sie den QIR aus und wieder ein."},
        {30, std::string("Unbekannte Modulversion !") + kLfCr + "Bitte installieren Sie die aktuelle QIR-Software."},
        {31, std::string("Falsches Password !") + kLfCr + "Bitte versuchen Sie es erneut."},
        {32, "Es kann kein QIR Ventiltester detektiert werden !"},
        {41, "Fehler beim Formatieren !"},
        {42, std::string("Der angeschlossene QIR besitzt eine andere Seriennummer !") + kLfCr +
                 "Bitte lesen Sie den QIR neu ein !"},
        {43, std::string("Der angeschlossene QIR besitzt eine andere Struktur !") + kLfCr +
                 "Bitte lesen Sie den QIR neu ein !"},
    };
    // A stored message is set on purpose: if a table code appended it, the comparisons below would
    // fail.
    SetLastExceptionMsg("not shown for codes of the table");
    for (const auto& [code, text] : table) EXPECT_EQ(GetExceptionText(code), text) << code;
    SetLastExceptionMsg("");
}

TEST(ExceptionTexts, CodesWithoutTextCarryTheLastMessage)
{
    SetLastExceptionMsg("M");
    // A code without a text of its own names its number and puts the stored message on the next
    // line.
    EXPECT_EQ(GetExceptionText(99), std::string("Es ist die Exception 99 aufgetreten !") + kLfCr + "M");
    // Codes from the gaps, past the end and below zero. rfind with position 0 matches only at the
    // start, so whatever follows the heading is left open.
    for (int code : {1, 25, 40, 44, 60, 1000, -1})
        EXPECT_EQ(GetExceptionText(code).rfind("Es ist die Exception " + std::to_string(code) + " aufgetreten !", 0), 0u);
    // the message carried in the error message wins over the global
    EXPECT_EQ(GetExceptionText(99, "carried"), std::string("Es ist die Exception 99 aufgetreten !") + kLfCr + "carried");
    // A code with a fixed text ignores even a message passed in directly.
    EXPECT_EQ(GetExceptionText(3, "carried"), "Abbruch durch Anwender");
    SetLastExceptionMsg("");
}

TEST(ExceptionTexts, APortThatCannotBeOpenedIsNamed)
{
    SetLastExceptionMsg("");
    // Code 2 lies between the two kinds: its text is fixed, but a message, here the port, is added
    // when there is one. With none, no line break trails the text.
    EXPECT_EQ(GetExceptionText(2), "Kann seriellen Port nicht öffnen !");
    EXPECT_EQ(GetExceptionText(2, "ttyUSB0"), std::string("Kann seriellen Port nicht öffnen !") + kLfCr + "ttyUSB0");
    SetLastExceptionMsg("/dev/pts/3"); // as a job's thread leaves it
    EXPECT_EQ(GetExceptionText(2), std::string("Kann seriellen Port nicht öffnen !") + kLfCr + "/dev/pts/3");
    SetLastExceptionMsg("");
}

// An error that is no EQir (code 0: a file that cannot be written, say) is
// shown by what failed, not as "exception 0".
TEST(ExceptionTexts, AnErrorWithoutCodeSaysWhatFailed)
{
    const std::string full = "Cannot write file \"/data/a.ini\". No space left on device";
    const std::string heading = "Es ist ein Fehler aufgetreten:";
    SetLastExceptionMsg(full);
    // Two line breaks leave an empty line between heading and message, where the numbered codes
    // use one.
    EXPECT_EQ(GetExceptionText(0), heading + kLfCr + kLfCr + full);
    EXPECT_EQ(GetExceptionText(0, "carried"), heading + kLfCr + kLfCr + "carried");
    EXPECT_EQ(GetOtherExceptionText(full), heading + kLfCr + kLfCr + full);
    // Without a message the heading stands alone and the breaks are dropped as well.
    EXPECT_EQ(GetOtherExceptionText(""), heading);
    for (const std::string& s : {GetExceptionText(0), GetOtherExceptionText("boom")})
        EXPECT_EQ(s.find("Exception"), std::string::npos) << s;
    SetLastExceptionMsg("");
}

TEST(ExceptionTexts, LanguageTableReplacesTheTexts)
{
    rsExc2.Set("Cannot open serial port !");
    rsExc3.Set("Cancelled by user");
    // The replacement must keep its %d, since the code is filled in there.
    rsExcOther.Set("Exception %d occurred !");
    EXPECT_EQ(GetExceptionText(2), "Cannot open serial port !");
    EXPECT_EQ(GetExceptionText(21), "Cancelled by user"); // 21 follows 3
    EXPECT_EQ(GetExceptionText(77, "x"), std::string("Exception 77 occurred !") + kLfCr + "x");
    // Reset brings the built-in text back, as the last check shows. Without it the English texts
    // would stay for any test that runs later in the same process.
    rsExc2.Reset();
    rsExc3.Reset();
    rsExcOther.Reset();
    EXPECT_EQ(GetExceptionText(2), "Kann seriellen Port nicht öffnen !");
}

TEST(ExceptionTexts, WorkerSideOfTheContract)
{
    EXPECT_EQ(EQir(7).iException, 7);
    EXPECT_EQ(EQir(7).Message(), "");
    EXPECT_EQ(EQir(5, "read").Message(), "read");
    // A number as the second argument becomes the message in decimal.
    EXPECT_EQ(EQir(41, 1023).Message(), "1023");

    std::string msg;
    try {
        throw EQir(42, "SN 4711");
    } catch (...) {
        // Called inside the handler because std::current_exception() is null outside it. The call
        // returns the code, fills msg and also stores the message for LastExceptionMsg.
        EXPECT_EQ(CatchExceptionCode(std::current_exception(), msg), 42);
    }
    EXPECT_EQ(msg, "SN 4711");
    EXPECT_EQ(LastExceptionMsg(), "SN 4711");
    EXPECT_EQ(ExceptionReportLine(42, msg), "Exception #42 : SN 4711");
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // An exception of another type has no code and reports 0, with what() as its message. Code
        // 0 is the one GetExceptionText answers with the general heading.
        EXPECT_EQ(CatchExceptionCode(std::current_exception(), msg), 0);
    }
    EXPECT_EQ(msg, "disk full");
    try {
        throw 5;
    } catch (...) {
        // An int carries neither code nor text. The wording is left open; only the returned and
        // the stored message have to agree.
        EXPECT_EQ(CatchExceptionCode(std::current_exception(), msg), 0);
    }
    EXPECT_EQ(LastExceptionMsg(), msg);
    SetLastExceptionMsg("");
}

} // namespace
