#pragma once
// The file and stream errors of the platform layer: opening or creating a file
// that is missing or held by another program, reading past the end of a block,
// and a failed write. Callers catch them and report in their own words; they are
// not coded EQir errors.
#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const { return what(); }
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};
