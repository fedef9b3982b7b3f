/*
 * Runs one communication job on its own thread and provides the port calls that protocol classes
 * build on. Execute opens the port if the thread owns it, runs ExecuteCmd, and posts start,
 * completion or failure to the window. BeginFrame, ReadReply and EndReply share flags that keep a
 * late reply from being taken for the answer to a later request.
 */
#include "device/uCommThreadBase.h"

#include <algorithm>
#include <exception>

#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"

TCommThreadBase::TCommThreadBase(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : FhWindow(hWindow), FAddReport(std::move(pAddReport)), FsPort(sPort)
{
}

TCommThreadBase::TCommThreadBase(HWND hWindow, TAddReport pAddReport, TPortHandle hPort)
    : FhWindow(hWindow), FAddReport(std::move(pAddReport)), FhPort(hPort)
{
}

void TCommThreadBase::Start(int iCmd)
{
    // Stored before the thread runs, since Execute posts it and the job may read it.
    FiCmd = iCmd;
    TThread::Start();
}

void TCommThreadBase::Report(const std::string& sText) const
{
    if (FAddReport) FAddReport(sText);
}

void TCommThreadBase::ExecuteCmd() { throw EQir(4); }

void TCommThreadBase::Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText) const
{
    PostMessage(FhWindow, WM_COMM_THREAD, Msg, lParam, sText);
}

void TCommThreadBase::Execute()
{
    FreeOnTerminate = true;
    Report("Start..");
    FwProgres = 0;
    FbReplyOwed = false;
    FbDrainFirst = false;
    FDrains = 0;
    ResetLink();
    // The one way a failure is reported: the message is stored, logged and posted. An EQir keeps
    // its own number, other exceptions are posted as 0.
    auto fail = [this](int code, const std::string& sMsg) {
        SetLastExceptionMsg(sMsg);
        Report("Exception #" + std::to_string(code) + " : " + sMsg);
        Post(tmERROR, code, sMsg);
    };
    try {
        if (OwnsPort()) FhPort = OpenPort(FsPort, OpenBaud(), OpenMode(), PortCancel());
        // The message names the port, so the window can say which one.
        if (FhPort == INVALID_HANDLE_VALUE) throw EQir(2, FsPort);
        PortOpened();
        Post(tmSTARTED, FiCmd);
        // The inner try closes an owned port before the outer handlers post the error, so the
        // window can open it again as soon as it gets the message. The normal path keeps the same
        // order before tmDONE.
        try {
            ExecuteCmd();
        } catch (...) {
            if (OwnsPort()) ClosePort(FhPort);
            throw;
        }
        if (OwnsPort()) ClosePort(FhPort);
        Post(tmDONE, FiCmd);
    } catch (const EQir& e) {
        fail(e.iException, e.Message());
    } catch (const std::exception& e) {
        fail(0, e.what());
    } catch (...) {
        fail(0, "");
    }
}

void TCommThreadBase::ClearAndPurge()
{
    if (!PortClearError(FhPort)) throw EQir(5, "ClearCommError");
    if (!PortPurge(FhPort)) throw EQir(5, "PurgeComm");
}

void TCommThreadBase::WriteFrame(const uint8_t* Frame)
{
    uint32_t written = 0;
    if (!PortWrite(FhPort, Frame, 8, written, PortCancel())) throw EQir(5, "WriteFile");
    if (written != 8) throw EQir(5, "WriteFile <> 8");
}

void TCommThreadBase::CheckReplyLen(uint32_t Len)
{
    // Len includes the CRC, so with a 2000-byte buffer a caller adding 2 CRC bytes can ask for at
    // most 1998 data bytes.
    if (Len > cComBufferSize) throw EQir(5, "ReplyLen > " + std::to_string(cComBufferSize));
}

bool TCommThreadBase::ReadReply(uint32_t Len)
{
    CheckReplyLen(Len);
    // Tells a missing or short reply from a complete one with a bad CRC; only the former leaves
    // bytes that may still arrive.
    FbReplyCut = false;
    uint32_t read = 0;
    if (!PortRead(FhPort, FacBuffer, Len, read, PortCancel())) throw EQir(5, "ReadFile");
    if (read == 0) {
        Report("Timeout");
        FbReplyCut = true;
        return false;
    }
    if (read < Len) {
        Report("bad length");
        FbReplyCut = true;
        return false;
    }
    return true;
}

void TCommThreadBase::BeginFrame()
{
    if (!FbDrainFirst) return;
    FbDrainFirst = false;
    ++FDrains;
    uint32_t dropped = 0;
    const int quietMs = PortQuietMs(PortBaud(FhPort));
    // After a failed read FDrainFirstMs is 0, so the wait for a first byte is just the quiet time;
    // after a good retry it is 100 ms, unless the quiet time is longer.
    if (!PortDiscard(FhPort, std::max(FDrainFirstMs, quietMs), quietMs, dropped, PortCancel()))
        throw EQir(5, "ReadFile");
    if (dropped > 0) {
        Report("dropped " + std::to_string(dropped));
        // The bytes dropped count as the late reply, so nothing more is expected.
        FbReplyOwed = false;
    }
}

// Suppose a request times out: the line is emptied before the retry. If that found nothing and the
// retry succeeds, the good reply may be the late one, so the line is emptied once more before the
// next frame. A complete reply that fails its checks changes no flag.
bool TCommThreadBase::EndReply(bool bGood)
{
    if (!bGood && FbReplyCut) {
        FbReplyOwed = true;
        FbDrainFirst = true;
        FDrainFirstMs = 0;
    } else if (bGood && FbReplyOwed) {
        FbReplyOwed = false;
        FbDrainFirst = true;
        FDrainFirstMs = cSecondAnswerMs;
    }
    return bGood;
}

void TCommThreadBase::Pause(int64_t ms) const
{
    PortPause(ms, PortCancel());
}
