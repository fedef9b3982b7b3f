#pragma once
// The job frame that the comm threads of both protocol families share: one
// thread per job, created suspended with the window to report to, a log
// callback and the port (a name it opens itself, or a handle it borrows),
// started with a job code, freed when the job ends.
#include <cstdint>
#include <string>

#include "device/uRS232c1V2.h"
#include "foundation/uThreads.h"

constexpr int cComBufferSize = 2000;
using TComBuffer = uint8_t[cComBufferSize];

class TCommThreadBase : public TThread {
public:
    // A thread that opens sPort itself (Create).
    TCommThreadBase(HWND hWindow, TAddReport pAddReport, const std::string& sPort);
    // A thread on a port its caller keeps open (CreateOnline): it neither opens
    // nor closes it.
    TCommThreadBase(HWND hWindow, TAddReport pAddReport, TPortHandle hPort);

    // FiCmd := iCmd, then run.
    virtual void Start(int iCmd);
    // A hook for subclasses; does nothing.
    virtual void Parameters() {}

    void Report(const std::string& sText) const;
    uint8_t RxByte(uint16_t Pos) const { return FacBuffer[Pos]; }
    const uint8_t* RxData() const { return &FacBuffer[1]; }

protected:
    void Execute() override;
    // The job; the base knows none (EQir 4).
    virtual void ExecuteCmd();

    // Family specifics of the frame.
    virtual void ResetLink() {}
    virtual int OpenBaud() const = 0;
    virtual uint8_t OpenMode() const = 0;
    virtual void PortOpened() {}

    void Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText = {}) const;
    // The port belongs to the thread (it was given a name).
    bool OwnsPort() const { return !FsPort.empty(); }
    // Read and write with EQir 5 on a port failure. A reply longer than the
    // buffer is refused with EQir 5 before anything is sent.
    static void CheckReplyLen(uint32_t Len);
    void ClearAndPurge();
    void WriteFrame(const uint8_t* Frame);
    // Reads a reply of Len bytes into FacBuffer; logs "Timeout" when nothing
    // came and "bad length" when less came, and then returns false.
    bool ReadReply(uint32_t Len);

    TComBuffer FacBuffer{};
    HWND FhWindow;
    TAddReport FAddReport;
    int FiCmd = 0;
    std::string FsPort;
    TPortHandle FhPort = INVALID_HANDLE_VALUE;
    uint32_t FwProgres = 0;
};
