#pragma once
// The worker of the cutter family. A scan (cmOnlyRead) reads a measurement
// file's channels, start time, first and last record time and the time type
// of its display template; a cut (cmCut) copies the channels that are kept and
// the records inside a time window, into a new measurement file (the cutter)
// or into a MAT file (the Matlab export).
//
// TCutter does the job in the calling thread; TCutterThread runs it in a
// worker that hands every answer and list update to the main thread. Status
// texts arrive with Index 0, the last answer carries the result code with an
// empty text. The worker posts the status texts without waiting ("Block N
// read" at most ten times a second, the latest one, but always the last one
// before what follows) and waits for the last answer.
#include "foundation/uResString.h"
#include "foundation/uThreads.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TLanguageRes;
class TDataFile;

enum TCutMode { cmOnlyRead, cmCut };
// What a cut writes. coStretch is the time stretch: its scan hands back the
// last record time in days (LastTime) and the stored clock difference in
// seconds (FirstTime); its cut copies every channel with each record time
// multiplied by the factor handed over in FirstTime.
enum TCutOutput { coQir, coMat, coStretch };

// The handler of a worker's answers, run in the main thread.
using TAnswerProc = std::function<void(unsigned Index, const std::string& sText)>;
// A list update: SubItem < 0 appends a checked row with Text in the module
// column; SubItem >= 0 sets the next column of row Item.
using TListTextProc = std::function<void(int Item, int SubItem, const std::string& Text)>;

// Result codes.
enum : unsigned {
    cutScanned = 1,
    cutAborted = 2,
    cutDone = 3,
    cutTooMany = 4,        // the MAT export reached the column limit
    cutFailed = 1000,      // also: the input is not a measurement file
    cutSameFile = 1001,
    cutInputOpen = 1002,
    cutOutputCreate = 1003, // also: writing the output failed (a full disk)
};

// The time fields of the window: the scan writes them, the cut reads its
// window from them. Shared, so a worker never writes into a window that went.
struct TCutTimes {
    double StartTime = 0; // absolute date-time of the file's start
    double FirstTime = 0; // seconds after the start
    double LastTime = 0;
    int XType = 0;        // time type of the template's bottom axis: 0, 1 or 2
};

extern TResString rsStretchScanned; // the stretch's final scan text
extern TResString rsCutBlockRead, rsCutScanned, rsCutConverted, rsCutAborted, rsCutFailed, rsCutSameFile,
    rsCutInputOpen, rsCutOutputOpen, rsCutTooMany;
std::span<const TLanguageRes> CutterThreadLanguageTable();

// The bottom axis's time type (1 or 2, else 0) of the template that belongs to
// sInpFile: its name with sTemplateExt, else sTemplateFile.
int GetXType(const std::string& sInpFile, const std::string& sTemplateExt, const std::string& sTemplateFile);

// The time stretch's factor: the last record (LastDays after the start) moves
// by dtSeconds. Not finite or not positive when there is no usable factor,
// which the stretch refuses.
inline double StretchFactor(double LastDays, double dtSeconds) { return (LastDays + dtSeconds / 86400.0) / LastDays; }

// A single value is empty when it is a NaN pattern (NoValue and GapValue among
// them); infinities are values.
bool IsEmptySingle(float v);

class TCutter {
public:
    // Selection: the check marks of the window's list, one per row (no value:
    // no list, every channel is kept).
    TCutter(TCutMode Mode, const std::string& sInpFile, const std::string& sOutFile, std::shared_ptr<TCutTimes> Times,
            std::optional<std::vector<bool>> Selection, TCutOutput Output = coQir);
    ~TCutter();

    TAnswerProc OnAnswer;
    std::function<void(const std::string&)> OnBlockRead; // the "Block N read" texts; none: OnAnswer(0, ...)
    TListTextProc OnListText;                         // none: no list to fill
    std::function<bool()> OnTerminated;               // asked once per block
    std::function<void(const std::string&)> OnDefect; // implausible record time (internal mode)

    // The running program, for the creator blocks and "InfoCreator".
    std::string sProgramName;   // "qir_cutter.exe"
    std::string sVersionText;   // "1.02.03"
    uint16_t VersionMajor = 0, VersionMinor = 0;
    std::string sTemplateExt = ".qis";
    std::string sTemplateFile;
    // The output as the messages name it, when the cut writes an intermediate
    // file for it (the CSV route); empty: the file written.
    std::string sOutName;

    // Runs the job; the last answer carries the result, which is also returned.
    unsigned Run();
    int64_t Values() const { return FValues; }

private:
    void Answer(unsigned Index, const std::string& sText);
    // Why is the system running short (memory, threads): the job's failure
    // is answered with the system's reason, and true returned.
    bool ShortOfResources(std::exception_ptr Why);
    bool Terminated() const { return OnTerminated && OnTerminated(); }
    void ScanFile();
    void ScanDone(bool bStretch, int64_t Count);
    void CutFile();
    void ExportMat();
    bool SameFile();
    std::unique_ptr<TDataFile> OpenInput();
    // The same-file refusal, then OpenInput.
    std::unique_ptr<TDataFile> OpenCutInput();
    // The next block with its status text; false at the end or when asked to
    // stop (FBreak is set when the input broke off).
    bool NextBlock(TDataFile& in, int& Block, bool& Aborted);
    // Whether Why, a job's failure, is a read past the end of the block that
    // the input's break cut short: FBreak then says where it breaks off, and
    // the job keeps what it read up to there.
    bool TookBreak(const TDataFile& in, std::exception_ptr Why);
    // Creates the output (1003 when that fails) and takes the selection.
    bool StartOutput(const std::function<void()>& Create);
    // The final status of a cut: failed (Why: what ended it; a failed write
    // of the output is 1003 with the system's reason), cancelled or done.
    void Finish(bool Failed, bool Aborted, std::exception_ptr Why = nullptr);
    const std::string& OutName() const { return sOutName.empty() ? FsOutFile : sOutName; }
    // Block 3 of a cut: the selection entries (with a list one per row, then a
    // dropped one per further name), the kept names appended to Kept.
    void ReadModules(TDataFile& in, std::vector<std::string>& Kept);
    // The records of a data block with a time inside the window and a value
    // among the kept channels: OnRun(first record's bytes as stored, count)
    // gets each run of them that follow one another in the block (with
    // bRuns false, each record alone), and returns false to stop. An
    // implausible time ends the block.
    template <class F>
    void ReadData(TDataFile& in, int Block, bool bRuns, F&& OnRun);

    TCutMode FMode;
    std::string FsInpFile, FsOutFile;
    std::shared_ptr<TCutTimes> FTimes;
    std::optional<std::vector<bool>> FList;
    TCutOutput FOutput;
    unsigned FResult = cutFailed;
    int64_t FValues = 0;
    std::vector<char> FSelection; // 1 keep, 0 drop, per channel in file order
    std::string FBreak;           // the input broke off: what the job says of it
};

class TCutterThread : public TThread {
public:
    // Started; when it cannot be (no thread), nothing ran and the system's
    // error is raised (CutterResourceFailure words it).
    static TCutterThread* Create(TCutMode Mode, TAnswerProc AnswerProc, TListTextProc ListProc,
                                 const std::string& sInpFile, const std::string& sOutFile,
                                 std::shared_ptr<TCutTimes> Times, std::optional<std::vector<bool>> Selection,
                                 TCutOutput Output = coQir,
                                 std::function<void(const std::string&)> DefectBox = nullptr,
                                 const std::string& sOutName = {});
    // Main thread: no answer or list update reaches the caller afterwards.
    void DetachAnswerProc()
    {
        *FAnswerProc = nullptr;
        FListProc = nullptr;
        FDefectBox = nullptr;
    }

protected:
    void Execute() override;

private:
    TCutterThread(TCutMode Mode, TAnswerProc AnswerProc, TListTextProc ListProc, const std::string& sInpFile,
                  const std::string& sOutFile, std::shared_ptr<TCutTimes> Times,
                  std::optional<std::vector<bool>> Selection, TCutOutput Output,
                  std::function<void(const std::string&)> DefectBox);
    void Answer(unsigned Index, const std::string& sText);

    // Shared with the posted answers, which may run after the worker has gone.
    std::shared_ptr<TAnswerProc> FAnswerProc;
    TListTextProc FListProc;
    std::function<void(const std::string&)> FDefectBox;
    TPostedAnswers FPosted;
    TCutter FCutter;
};

// The failure of a job of Mode that ran short of memory or threads (Why), or
// could not start its worker: its status text, naming sOutName for a cut as
// a write failure does, and its code. False when Why is no such failure.
bool CutterResourceFailure(TCutMode Mode, const std::string& sOutName, std::exception_ptr Why, std::string& sText,
                           unsigned& Code);

// The command line's channel mask: Count rows, none selected, then hexadecimal
// digit k of Mask selects rows 4k+1 .. 4k+4 (bit 0 the first); reading stops at
// the first character that is no hexadecimal digit; bits beyond Count are ignored.
std::vector<bool> SetChannelMask(int Count, const std::string& Mask);

// Equal names, or one existing file under two names (a symbolic or hard link,
// "./name"): writing the output would destroy the input.
bool IsSameFile(const std::string& sInpFile, const std::string& sOutFile);

// The CSV route cuts into a hidden temporary file beside the output
// (THiddenTempFile), then runs the CSV converter of the own folder on it into
// sTextFile, its standard error into sErrFile, and waits for it; the
// converter ends with this program however that ends, and a stop request
// reaches it. False when the converter is missing or cannot be started; else
// Code is its exit code.
bool RunCsvConverter(const std::string& sTempFile, const std::string& sTextFile, const std::string& sErrFile,
                     int& Code);
