#pragma once
// The suite's coded exception: device and file code raise it, workers catch it
// and post the code to their window, which shows GetExceptionText(code).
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

std::string GetExceptionText(int iException);
std::string GetOtherExceptionText(const std::string& sMsg);
