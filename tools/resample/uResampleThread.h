#pragma once
// The resampler: averages every channel's values (empty ones left out) per
// period and writes them as a new measurement file, the input's name with
// "_r.qir", the channels merged into records on the union of the periods that
// hold values.
//
// TResampleRun does it in the calling thread; TResampleThread runs it in a
// worker that posts WM_WORK_THREAD to a window: tmDONE; tmERROR with 3
// (stopped), 1000 (input cannot be read, is no measurement file or breaks
// off), 1001 (input and output are one file), 1002 (no data), 1003 (output
// cannot be created or written), another EQir code, or 0 for any other
// exception; for 1000 and 1003 the message text (and LastExceptionMsg) holds
// the whole status text: the input that cannot be opened for reading with
// the system's words or the input's own, or where it breaks off; the output
// that cannot be opened for writing, or whose writing failed, with the
// system's words ("No space left on device"); tmPROGRESS per data block read
// and tmCALC_PROGRESS per data block written, with the running count.
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "tools/common/uToolJob.h"
#include "tools/concat/uConcatThread.h"
#include "tools/resample/uResampleData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

enum : int {
    resInputOpen = 1000,
    resSameFile = 1001,
    resNoData = 1002,
    resOutputCreate = 1003,
};

// The status text of an output that cannot be opened for writing, and the
// resampler's rows with the tools' shared ones (an output whose writing failed).
extern TResString rsResampleInputOpen;  // "Cannot open file for reading!"
extern TResString rsResampleOutputOpen; // "Cannot open file for writing!"
std::span<const TLanguageRes> ResampleRunLanguageTable();

// The periods offered, by index: 0 = 0.1 s ... 19 = 24 h.
enum TPeriodUnit { puSecond, puMinute, puHour };
struct TResamplePeriod {
    const char* sNumber; // the label's number
    TPeriodUnit Unit;
    int64_t Millis;
};
inline constexpr int cPeriodCount = 20;
const TResamplePeriod& ResamplePeriod(int Index);
double ResamplePeriodDays(int Index);
// The entry whose period differs from Days by less than 1 ms; else 1 (1 s).
int FindPeriodIndex(double Days);

// The output of an input: its extension replaced by "_r.qir".
std::string ResampleOutputName(const std::string& sInFile);

class TResampleRun {
public:
    // TimePeriod in days; EmptyValues: empty places stay NoValue (else they
    // take the channel's first average). sOutFile empty: ResampleOutputName.
    TResampleRun(const std::string& sInFile, double TimePeriod, bool EmptyValues, const std::string& sOutFile = {});

    std::string sProgramName;
    Word wMajor = 0, wMinor = 0;
    std::function<bool()> OnTerminated;
    std::function<void(int Msg, int Count)> OnProgress;

    // Raises EQir 1000..1003 or 3 (1003 also when the job ran short of
    // memory or threads), or the file layer's errors.
    void Execute();
    const std::string& OutFile() const { return FOutFile; }
    const resample::TDataChannels& Channels() const { return FChannels; }

private:
    void Resample();
    // The input's blocks into FChannels, AfterBlock after each data block.
    void ReadInput(TDataFile& f, const std::function<void()>& AfterBlock);

    std::string FInFile, FOutFile;
    double FTimePeriod;
    bool FEmptyValues;
    resample::TDataChannels FChannels;
    TFileChannels FFileChannels;
    int FProgress = 0;
};

class TResampleThread : public TJobThread {
public:
    static TResampleThread* Create(HWND hWindow, const std::string& sInFile, double TimePeriod, bool EmptyValues,
                                   std::shared_ptr<TJobControl> Control = nullptr, const std::string& sOutFile = {});

protected:
    void Execute() override;
    void StartFailure(const std::string& sReason, int& Code, std::string& sText) override;

private:
    TResampleThread(HWND hWindow, const std::string& sInFile, double TimePeriod, bool EmptyValues,
                    std::shared_ptr<TJobControl> Control, const std::string& sOutFile);
    std::string FInFile, FOutFile;
    double FTimePeriod;
    bool FEmptyValues;
};
