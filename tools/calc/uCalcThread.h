#pragma once
// The work of the calculated-channel tool: reading the curve list of a
// measurement file (mode 0) and the calculation (mode 1), which loads the
// curves the formulas name, steps through the merged time stamps of each
// formula's inputs, interpolates every input there, evaluates the formula and
// writes the computed curves as a new measurement file.
//
// TCalcRun does it in the calling thread; TCalcThread runs it in a worker that
// posts WM_WORK_THREAD messages to a window:
//   tmDONE (mode), tmERROR (3 aborted, 40 a calculation error whose kind and
//   curve stand in CalcErrors, for an output that cannot be created or
//   written and for a job that ran short of memory or threads (also one whose
//   thread could not start) with the system's reason as its message, another EQir code, 0 any other exception, its
//   message in the message text and LastExceptionMsg), tmPROGRESS (blocks
//   read), tmCALC_PROGRESS (points computed), tmBLOCK_WRITTEN (blocks written).
#include "foundation/uThreads.h"
#include "tools/calc/uCalcChannels.h"
#include "tools/common/uToolJob.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <string>

class TCalcRun {
public:
    TCalcRun(TCalcChannels& InChannels, TCalcChannels& OutChannels);

    // What block 1 of the output names: this program's file name and version.
    std::string sProgramName;
    uint16_t wMajor = 0, wMinor = 0;

    // Asked once per input block while reading and once per record while writing.
    std::function<bool()> OnTerminated;
    // A progress count (tmPROGRESS, tmCALC_PROGRESS, tmBLOCK_WRITTEN); at most
    // one per phase every 500 ms of Clock().
    std::function<void(int Msg, int Count)> OnProgress;

    // Mode 0: the input curves of InChannels.sFilename with their letters,
    // modules, names and units. EQir 40 (kind 0) or EQir 3 on termination.
    void ReadCurveList();
    // Mode 1: OutChannels (one curve per formula) into OutChannels.sFilename.
    // EQir 40 with CalcErrors.nType and nChannel set, EQir 3 on termination;
    // CalcErrors.Math counts the evaluations that failed.
    void Calculate();

private:
    class TProgress;
    [[noreturn]] void Fail(int nType, int nChannel, const std::string& sReason = {});
    // Job, where running short of memory or threads fails as kind 6 with the system's reason.
    template <class F>
    void FailShortOfResources(F&& Job);
    void ReadCurves();
    void ReadCurveBlocks(class TDataFile& f);
    void CalculateFile();
    void CheckTerminated();
    // The output curves fit in one measurement file: a record and each block
    // of names per curve within the 65535 bytes of a block.
    bool OutputFits() const;
    // The calculation streams: the input is read block by block as the
    // merges of the formulas ask for records, and every computed point is
    // written as soon as the output's merge reaches it. Known: the header
    // values of a second pass (TLateHeader).
    void CalculateInto(class TDataFile& in, class TDataFile& out, const struct TCalcInputHeader* Known);
    void WriteHeader(class TDataFile& f, double StartTime);

    TCalcChannels& FIn;
    TCalcChannels& FOut;
};

class TCalcThread : public TJobThread {
public:
    enum : int { cmReadList = 0, cmCalculate = 1 };
    // Starts at once and frees itself after its last message. The window keeps
    // the lists untouched until Control->bDone and asks for the end through
    // Control->bTerminate.
    static TCalcThread* Create(HWND hWindow, int Mode, TCalcChannels& InChannels, TCalcChannels& OutChannels,
                               std::shared_ptr<TJobControl> Control = nullptr);

protected:
    void Execute() override;
    void StartFailure(const std::string& sReason, int& Code, std::string& sText) override;

private:
    TCalcThread(HWND hWindow, int Mode, TCalcChannels& InChannels, TCalcChannels& OutChannels,
                std::shared_ptr<TJobControl> Control);
    int FMode;
    TCalcChannels& FInChannels;
    TCalcChannels& FOutChannels;
};
