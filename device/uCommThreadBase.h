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
    // The replies carry no request number, so a reply that comes after its
    // read timed out would be taken for the answer to the next request. The
    // family's Transfer calls BeginFrame before it writes a frame and EndReply
    // with the outcome of every exchange that expected a reply. After a reply
    // that did not come in time (or only in part) the line is read empty
    // before the next frame until it has been quiet for a few character times
    // (PortQuietMs): a late reply on its way is dropped whole. When that found
    // nothing, the late reply may still come and be taken for the answer to
    // the retry, which is the same request; its own answer then follows, so
    // after that good reply the line is looked at for cSecondAnswerMs and
    // emptied when bytes came.
    static constexpr int cSecondAnswerMs = 100;
    // How often the line was read empty before a frame since the job started.
    uint32_t Drains() const { return FDrains; }
    void BeginFrame();
    bool EndReply(bool bGood);
    // Waits ms through Clock() in short steps; returns early when the thread
    // is terminated (the next request then ends the job with EQir 3).
    void Pause(int64_t ms) const;
    // The cancel check of the port waits: the thread is terminated.
    TPortCancel PortCancel() const
    {
        return [this] { return Terminated(); };
    }

    TComBuffer FacBuffer{};
    HWND FhWindow;
    TAddReport FAddReport;
    int FiCmd = 0;
    std::string FsPort;
    TPortHandle FhPort = INVALID_HANDLE_VALUE;
    uint32_t FwProgres = 0;

private:
    bool FbReplyCut = false;   // the last reply read timed out or came short
    bool FbReplyOwed = false;  // a failed exchange's reply may still arrive
    bool FbDrainFirst = false; // empty the line before the next frame
    int FDrainFirstMs = 0;     // how long that waits for a first byte
    uint32_t FDrains = 0;
};
