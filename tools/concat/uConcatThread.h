#pragma once
// The concatenation: one measurement file with the union of the channels of
// the inputs (matched by module, channel name, unit and logger name; each
// channel's samples must follow each other in time) on the union of the
// sample times. The inputs are read side by side, block by block, while the
// output is written (a streaming merge by time), so the memory does not grow
// with the files; a failure found on the way drops the output, and the inputs
// are then read one after the other as the checks name the failing input.
//
// TConcatRun does it in the calling thread; TConcatThread runs it in a worker
// that posts WM_WORK_THREAD to a window: tmDONE; tmERROR with 3 (stopped), 40
// (a concatenation failure, its kind and file index in ConcatErrors), another
// EQir code, or 0 for any other exception (its message in the message text and
// LastExceptionMsg); tmPROGRESS per data block read and tmCALC_PROGRESS per
// data block written, each with the running count.
#include "foundation/uExceptions1V0.h"
#include "foundation/uThreads.h"
#include "tools/common/uToolJob.h"
#include "tools/concat/uConcatData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Kinds of failure 40.
enum : int {
    ckOpen = 0,     // a file cannot be opened or is no measurement file (index 0: the
                    // output, which cannot be created, the system's reason the message)
    ckTooFew = 1,   // fewer than two inputs
    ckOverlap = 2,  // a channel's samples of this input lie before the end of earlier ones
    ckNoData = 3,   // no sample in any channel
    ckWrite = 4,    // writing the output failed (a full disk), the system's reason the message
    ckDamaged = 5,  // an input breaks off (damaged, cut short): the whole statement the message
};

// Written before EQir 40 is raised (and so before its message is posted).
struct TConcatErrors {
    int nKind = 0;
    int nIndex = 0; // index into the file list: 0 the output, 1... the inputs
};
extern TConcatErrors ConcatErrors;

class TConcatRun {
public:
    // Files: entry 0 the output, then the inputs in reading order. TimeDelay:
    // days added to the first input's start time.
    TConcatRun(std::vector<std::string> Files, double TimeDelay);

    // Block 1 of the output: the running program.
    std::string sProgramName;
    Word wMajor = 0, wMinor = 0;
    std::function<bool()> OnTerminated;            // asked once per block read and per record written
    std::function<void(int Msg, int Count)> OnProgress; // tmPROGRESS, tmCALC_PROGRESS

    // Raises EQir 40 (ConcatErrors set), EQir 3, or the file layer's errors.
    void Execute();

private:
    struct TReader;
    [[noreturn]] void Fail(int nKind, int nIndex, const std::string& sReason = {});
    void Reset();
    // The merge of all inputs into the output; false when the output's block
    // 13 turned out wrong at the end (a block 13 after an input's data), and
    // then ViewerExt holds what the whole inputs say.
    bool Stream(const bool* KnownViewerExt, bool& ViewerExt);
    // The inputs one after the other, every sample checked and none kept:
    // the failure the first failing input gives, as the merge meets them in
    // another order.
    void Check();
    void CheckInput(int i);
    // At an input's first data block: the first input gives the logger and
    // the start; the input's channels are entered. Its place on the output's
    // time base (days added to its record times).
    double StartInput(const TFileChannels& Decl);
    // Input i opened and checked (kind 0 when it cannot be).
    std::unique_ptr<class TDataFile> OpenInput(int i);
    void OpenReader(TReader& r, int i);
    // The reader's next record (declaration blocks taken on the way); false
    // at the end of its file. An input that breaks off fails (ckDamaged).
    bool NextRecord(TReader& r);
    bool ReadRecord(TReader& r);
    [[noreturn]] void FailDamaged(int i, const class TDataFile& f);
    void Progress();

    std::vector<std::string> FFiles;
    double FTimeDelay;
    concat::TDataChannels FChannels;
    TFileChannels FFileChannels;
    bool FStartTaken = false;
    bool FViewerExt = true;
    int FProgress = 0;
};

class TConcatThread : public TJobThread {
public:
    static TConcatThread* Create(HWND hWindow, std::vector<std::string> Files, double TimeDelay,
                                 std::shared_ptr<TJobControl> Control = nullptr);

protected:
    void Execute() override;

private:
    TConcatThread(HWND hWindow, std::vector<std::string> Files, double TimeDelay, std::shared_ptr<TJobControl> Control);
    std::vector<std::string> FFiles;
    double FTimeDelay;
};
