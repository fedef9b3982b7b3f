#pragma once
// Loading a measurement file into the viewer's model in a worker thread.
//
// The window calls FileLoadStart, then creates the thread; the thread reads the
// blocks and fills series, settings curves, texts and limit lines of the model
// while the window leaves the model alone (painting suspended, progress page).
// The answers are posted to the user-interface thread in order; the loader
// waits only for the final one, so the thread lives until the window has
// taken it:
//    1 stopped by a termination request, 2 an error interrupted the load,
//    3 the file cannot be opened or its header is wrong (text: the file name),
//    4 a block was read (text: running block number), 5 end of the file,
//    6 the samples of the next block would pass the memory available: the load
//      stops there and keeps what it read (text: TMemoryShortage),
//    7 the file is damaged or cut short (its stream stops before its end, a
//      data block is no whole number of records, a block's items run past its
//      end; text: the suite's QirFileBreaksOffText with the file and the last
//      block read whole, header not counted): the
//      load ends there, what was read before is kept, 5 and the final follow,
//   -1 final: complete, -2 failed, -3 stopped, -4 file not opened.
// Exactly one final (negative) answer comes, always last; 1, 2, 3, 5, 6 and 9
// are each followed by their final (6 by -1, 9 by -2). Answer 2 carries the
// system's reason where there is one. On -1 the window calls
// FileLoadComplete, on -2/-3/-4 FileLoadReset. The thread posts block answers
// a few times a second, at most one on its way to the window, with the latest
// block number: the window sees rising numbers, not every one, and always the
// last block before the answers that end the load.
//
// The loader's memory follows the file's content: a repeated module block
// replaces the channels, a repeated limits block the limits; channels beyond
// what a record can hold are ignored. The termination request is checked
// before every block. The records of data blocks are added to the series by a
// second thread of the load, a few thousand records behind the reading, in
// the file's order; every other block, the memory check near the budget and
// the end of the load wait until the records read before them are in.
#include "foundation/uMemoryFigures.h"
#include "foundation/uThreads.h"
#include "viewer/DataBase.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using TAnswerProc = std::function<void(int Index, const std::string& sText)>;

enum : int {
    faSTOPPED = 1,
    faERROR = 2,
    faNOT_OPENED = 3,
    faBLOCK = 4,
    faEND = 5,
    faMEMORY = 6,
    faDEFECT = 7,
    // Why the file cannot be opened, in the system's words: right before
    // faNOT_OPENED, when there is a reason.
    faOPEN_REASON = 8,
    // The system refused memory while the file was read (text:
    // TMemoryShortage with the system's reason): nothing is kept, -2 follows.
    faNO_MEMORY = 9,
    faCOMPLETE = -1,
    faFAILED = -2,
    faCANCELLED = -3,
    faNO_FILE = -4,
};

// The creator whose files carry the validated-edition marker (block 14).
inline constexpr const char* cValidatedCreator = "qirpeb_reader.exe";

// Bytes the model's samples take (their times, values, indexes, kinds, summaries).
std::size_t SampleBytes(const TDataBase& DataBase);

// What a load may use.
struct TLoadLimits {
    // Bytes the samples may take; 0: from the memory available when the load
    // starts (no bound when that is unknown).
    std::size_t nSampleBytes = 0;
    // The memory available; nBytes 0: the system's (MemoryAvailableNow()).
    TMemoryAvailable Available;
};

// Why a load stopped short of memory or failed for it, as answers 6 and 9
// carry it.
struct TMemoryShortage {
    int nBlock = 0;          // the last block read (answer 6)
    uint64_t nNeeded = 0;    // about what the samples of the whole file need
    uint64_t nAvailable = 0; // the memory available to them
    std::string sReason;     // the system's words (answer 9)

    std::string Encode() const;
    static TMemoryShortage Decode(const std::string& sText);
};

// A byte count as a user reads it: "512 MB", "4.1 GB".
std::string MemoryText(uint64_t Bytes);

// The system's reason an exception carries: a stream error's, a system
// error's, "Cannot allocate memory" for a refused allocation; else empty.
std::string SystemReason(std::exception_ptr Error);

class TFileThread : public TThread {
public:
    // Stores both, clears DataBase.ValidateSW and starts at once. The thread
    // frees itself after its final answer; the window forgets its pointer in
    // the final answer's handler and may call Terminate until then.
    // DefectBox (may be empty) shows the file container's report of an
    // implausible record time (internal mode only) on the window's thread.
    // When the system gives no thread (or no memory for it), std::system_error
    // (std::bad_alloc) comes back and no answer follows.
    static TFileThread* Create(TDataBase& DataBase, TAnswerProc AnswerProc, const TLoadLimits& Limits = {},
                               std::function<void(const std::string&)> DefectBox = nullptr);

    // The load itself, on the calling thread (the thread's Execute; also what
    // benchmarks and fuzzing drive). Answers go straight to AnswerProc.
    // Every block answer comes here.
    static void Load(TDataBase& DataBase, const TAnswerProc& AnswerProc,
                     const std::function<bool()>& Terminated, const TLoadLimits& Limits = {},
                     const std::function<void(const std::string&)>& OnDefect = nullptr);

protected:
    void Execute() override;

private:
    TFileThread(TDataBase& DataBase, TAnswerProc AnswerProc, const TLoadLimits& Limits,
                std::function<void(const std::string&)> DefectBox);
    void Answer(int Index, const std::string& sText);

    TAnswerProc FAnswerProc;
    std::function<void(const std::string&)> FDefectBox;
    TDataBase& FDataBase;
    TLoadLimits FLimits;
    TPostedAnswers FPosted{50}; // block answers a few times a second
};

// Before the thread starts: painting off and the model emptied for FileName.
void FileLoadStart(TDataBase& DataBase, const std::string& FileName);

// Which display settings FileLoadComplete applied.
enum TLoadSettings : int {
    lsDEFAULTS = 0,  // none found: the stored defaults
    lsBESIDE = 1,    // the settings file beside the measurement file
    lsTEMPLATE = 2,  // the template file of the settings
};

// The model part of a complete load (answer -1), in this order: empty curves
// removed, extended view, default curve titles, curve 0 on the left axis, the
// chart's state stored into the settings, then the settings file beside the
// measurement file (its name with TemplateExt), else TemplateFile when it
// exists, else the defaults applied. Painting stays off; the window resumes it
// after its own steps (table, caption, recent files).
TLoadSettings FileLoadComplete(TDataBase& DataBase, const std::string& TemplateExt,
                               const std::string& TemplateFile);

// The model part of a failed, stopped or unopened load (answers -2, -3, -4):
// the validated flag cleared and the model emptied.
void FileLoadReset(TDataBase& DataBase);
