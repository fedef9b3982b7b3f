#pragma once
// The suite's coded exception: device and file code raise it, workers catch it
// and post the code to their window, which shows GetExceptionText(code).
#include <exception>
#include <stdexcept>
#include <string>

class EQir : public std::runtime_error {
public:
    explicit EQir(int iException) : std::runtime_error(""), iException(iException) {}
    EQir(int iException, const std::string& sMsg) : std::runtime_error(sMsg), iException(iException) {}
    EQir(int iException, int iInfo) : std::runtime_error(std::to_string(iInfo)), iException(iException) {}
    std::string Message() const { return what(); }
    int iException;
};

// The message of the last exception a worker caught. Written by workers, read
// by windows; guarded, and the error message of a worker carries it as well.
void SetLastExceptionMsg(const std::string& sMsg);
std::string LastExceptionMsg();

// The text of a code; a code without its own text gives "Es ist die Exception
// <code> aufgetreten !", LF CR and the last caught message. Code 2 (a port
// that cannot be opened) is followed by LF CR and the port the message names.
std::string GetExceptionText(int iException);
// The same with the message that came with the error message (TMessage::sText),
// for windows that should not depend on the global.
std::string GetExceptionText(int iException, const std::string& sLastMsg);
std::string GetOtherExceptionText(const std::string& sMsg);

// Worker side, inside catch (...): the code to post (an EQir's code, 0 for any
// other exception) and its message in sMsg; LastExceptionMsg is set as well.
int CatchExceptionCode(std::exception_ptr e, std::string& sMsg);
// The report line of a caught exception: "Exception #<code> : <message>".
std::string ExceptionReportLine(int iException, const std::string& sMsg);
