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
#include <filesystem>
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

// The running short that no window goes on from (no memory, no thread or
// process to be had): a failure a window's handler catches for itself is
// passed on when it is one, so that the program start says so on standard
// error and in a box and ends the program with its failure code, instead of
// a box after which the program stays without the job it could not start.
// A file's error (a filesystem_error, another error number) is not one.
inline bool IsShortage(std::exception_ptr e)
{
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    } catch (const std::system_error& x) {
        return x.code() == std::errc::resource_unavailable_try_again || x.code() == std::errc::not_enough_memory;
    } catch (...) {
    }
    return false;
}

// In a window's catch block: passes a shortage on (see IsShortage).
inline void PassOnShortage()
{
    if (IsShortage(std::current_exception())) throw;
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
