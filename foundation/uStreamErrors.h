#pragma once
// The file and stream errors of the platform layer: opening or creating a file
// that is missing or held by another program, reading past the end of a block,
// and a failed write. Callers catch them and report in their own words; they are
// not coded EQir errors.
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& sMsg) : std::runtime_error(sMsg) {}
    // sWhat names the file and what failed; sReason says why (the system's
    // words, "No space left on device"), which a tool shows in its own text.
    EStreamError(const std::string& sWhat, const std::string& sReason)
        : std::runtime_error(sWhat + " " + sReason), FReason(sReason)
    {
    }
    std::string Message() const { return what(); }
    const std::string& Reason() const { return FReason; }

private:
    std::string FReason;
};

// True when e holds an E (a stream error or one of its kinds); sReason gets
// its Reason.
template <class E>
bool StreamErrorOfKind(std::exception_ptr e, std::string& sReason)
{
    try {
        if (e) std::rethrow_exception(e);
    } catch (const E& x) {
        sReason = x.Reason();
        return true;
    } catch (...) {
    }
    return false;
}

// True when e is the system running short, not a fault of any file: no
// memory (std::bad_alloc) or a thread or lock it refused (std::system_error,
// as a process limit gives). sReason gets the system's words ("Cannot
// allocate memory", "Resource temporarily unavailable").
inline bool IsResourceFailure(std::exception_ptr e, std::string& sReason)
{
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        sReason = std::strerror(ENOMEM);
        return true;
    } catch (const std::system_error& x) {
        sReason = x.code().message();
        return true;
    } catch (...) {
    }
    return false;
}

// The reason an exception carries: an EStreamError's Reason, the system's
// words for a resource it could not get, else empty.
inline std::string StreamErrorReason(std::exception_ptr e)
{
    std::string sReason;
    if (!StreamErrorOfKind<EStreamError>(e, sReason)) IsResourceFailure(e, sReason);
    return sReason;
}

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
