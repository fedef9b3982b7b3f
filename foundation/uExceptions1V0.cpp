/*
 * Turns numeric error codes into user-readable text and keeps the message of the last caught
 * exception. A catch handler passes its exception to CatchExceptionCode, which splits it into a
 * code and a message and stores the message in a mutex-guarded global. GetExceptionText later
 * joins the code's text from the replaceable table with that message, taken from the global or
 * handed in by the caller. Code 0 stands for errors without a number, and codes without an entry
 * get a generic text holding the number.
 */
#include "foundation/uExceptions1V0.h"

#include <mutex>

#include "foundation/uExceptionTexts.h"

namespace {
// Guards gLastExceptionMsg; both accessors hold it just long enough to copy the string.
std::mutex gLastMutex;
std::string gLastExceptionMsg;
// Line feed comes before carriage return, the same order as in the multi-line texts below, so
// composed and fixed texts break alike.
const std::string kLfCr = "\n\r";
} // namespace

// The program texts of the error table; language tables may replace them.
TResString rsExc2("Kann seriellen Port nicht öffnen !");
TResString rsExc3("Abbruch durch Anwender");
TResString rsExc4("Unbekannter Befehl");
TResString rsExc5("Fehler beim Lesen/Schreiben des seriellen Ports !");
TResString rsExc6("Keine Module vorhanden !");
TResString rsExc7("Record ist aktiv !\n\rBitte zuerst den Record beenden.");
TResString rsExc8("Während des Auslesens wurde ein Record gestartet.\n\rDie gelesenen Daten sind u.U. nicht gültig !");
TResString rsExc9("Der QIR ist nicht initialisiert !");
TResString rsExc10("Der QIR kennt die angeforderte Funktion nicht !");
TResString rsExc11("Das Basismodul des Qirs ist nicht verfügbar !");
TResString rsExc12("Der QIR konnte noch nicht antworten !");
TResString rsExc13("Der QIR erhielt falsche Parameter !");
TResString rsExc14("Der QIR meldet eine unbekannte Exception !");
TResString rsExc15("Der QIR meldet eine Exception !");
TResString rsExc20("Keine Records vorhanden !");
TResString rsExc22("Der QIR befindet sich im Konfigurations-Modus.\n\rBitte schalten Sie den QIR aus und wieder ein.");
TResString rsExc30("Unbekannte Modulversion !\n\rBitte installieren Sie die aktuelle QIR-Software.");
TResString rsExc31("Falsches Password !\n\rBitte versuchen Sie es erneut.");
TResString rsExc32("Es kann kein QIR Ventiltester detektiert werden !");
TResString rsExc41("Fehler beim Formatieren !");
TResString rsExc42("Der angeschlossene QIR besitzt eine andere Seriennummer !\n\rBitte lesen Sie den QIR neu ein !");
TResString rsExc43("Der angeschlossene QIR besitzt eine andere Struktur !\n\rBitte lesen Sie den QIR neu ein !");
// OtherText puts the code in place of %d; a replacement text without %d is shown as it stands,
// without the number.
TResString rsExcOther("Es ist die Exception %d aufgetreten !");
TResString rsExcFailed("Es ist ein Fehler aufgetreten:");

void SetLastExceptionMsg(const std::string& sMsg)
{
    std::lock_guard<std::mutex> lock(gLastMutex);
    gLastExceptionMsg = sMsg;
}

std::string LastExceptionMsg()
{
    std::lock_guard<std::mutex> lock(gLastMutex);
    // The returned copy is made before the lock is released, so a concurrent SetLastExceptionMsg
    // cannot change it halfway.
    return gLastExceptionMsg;
}

namespace {
std::string OtherText(int code)
{
    std::string s = rsExcOther.Text();
    auto pos = s.find("%d");
    if (pos != std::string::npos) s.replace(pos, 2, std::to_string(code));
    return s;
}

// An error that is no EQir has no code: its message says what failed
// (a file that could not be written, say), so it stands under a plain heading
// instead of an exception number.
std::string FailedText(const std::string& sMsg)
{
    return sMsg.empty() ? rsExcFailed.Text() : rsExcFailed.Text() + kLfCr + kLfCr + sMsg;
}
} // namespace

// Takes one snapshot of the global, so the whole text is built from a single message even if
// another thread stores a new one meanwhile.
std::string GetExceptionText(int iException) { return GetExceptionText(iException, LastExceptionMsg()); }

std::string GetExceptionText(int iException, const std::string& sLastMsg)
{
    switch (iException) {
    // The port that could not be opened, when the job named it.
    case 2: return sLastMsg.empty() ? rsExc2.Text() : rsExc2.Text() + kLfCr + sLastMsg;
    case 3: return rsExc3;
    case 4: return rsExc4;
    case 5: return rsExc5;
    case 6: return rsExc6;
    case 7: return rsExc7;
    case 8: return rsExc8;
    case 9: return rsExc9;
    case 10: return rsExc10;
    case 11: return rsExc11;
    case 12: return rsExc12;
    case 13: return rsExc13;
    case 14: return rsExc14;
    case 15: return rsExc15;
    case 20: return rsExc20;
    case 21: return rsExc3; // the modular family's cancel code
    case 22: return rsExc22;
    case 30: return rsExc30;
    case 31: return rsExc31;
    case 32: return rsExc32;
    case 41: return rsExc41;
    case 42: return rsExc42;
    case 43: return rsExc43;
    // 0 is what CatchExceptionCode returns for an exception that is no EQir, so the message has to
    // carry the explanation.
    case 0: return FailedText(sLastMsg);
    // Code 99 with message "x" gives the generic text with 99 in it, LF CR and "x"; an empty
    // message still leaves the line break at the end.
    default: return OtherText(iException) + kLfCr + sLastMsg;
    }
}

std::string GetOtherExceptionText(const std::string& sMsg)
{
    return FailedText(sMsg);
}

int CatchExceptionCode(std::exception_ptr e, std::string& sMsg)
{
    int code = 0;
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. A null pointer throws
        // nothing: the message is emptied and the code stays 0.
        if (e) std::rethrow_exception(e);
        sMsg.clear();
    } catch (const EQir& x) {
        code = x.iException;
        sMsg = x.what();
    } catch (const std::exception& x) {
        sMsg = x.what();
    } catch (...) {
        sMsg = "unknown exception";
    }
    // Runs on every path, so a null pointer also clears the message of an earlier error.
    SetLastExceptionMsg(sMsg);
    return code;
}

std::string ExceptionReportLine(int iException, const std::string& sMsg)
{
    return "Exception #" + std::to_string(iException) + " : " + sMsg;
}
