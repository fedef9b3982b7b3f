#pragma once
// Conversion of one measurement file into the suite's CSV export: one section
// of text lines per known block, in the order of the blocks, the records as the
// rows of "*DATA". Text in the character set of the user's locale (UTF-8 on a
// usual desktop, SystemTextCharset), lines end with CR LF.
//
// TCsvConverter does the work in the calling thread; TConvertThread runs it in
// a worker that hands every answer to the main thread and waits for it.
#include "foundation/uFormat.h"
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "tools/qir2csv/uFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct TLanguageRes;
class TDataFile;

// The handler of a worker's answers, run in the main thread: Index 0 carries a
// status text, the last answer the result code with an empty text.
using TAnswerProc = std::function<void(unsigned Index, const std::string& sText)>;

// Result codes of a conversion.
enum : unsigned {
    csvDone = 1,
    csvAborted = 2,
    csvFailed = 1000,        // also: the input is not a measurement file
    csvSameFile = 1001,      // input and output are the same file
    csvInputOpen = 1002,     // the input cannot be opened
    csvOutputCreate = 1003,  // the output cannot be created
    csvOutputName = 1004,    // the output name cannot be prepared
    csvBadArgument = 1005,   // the command line names no output (no conversion ran)
};

// The conversion options the window sets before it starts a conversion.
struct TCsvOptions {
    char CsvSeparator = ';';
    int CsvNumberFormat = 0; // 0 per template, 1 "0.000", 2 "0.000E+00", 3 full
    int CsvNanFormat = 0;    // missing value: 0 empty, 1 "0", 2 "NaN"
    int CsvTimeColumn = 0;   // 0 per template, 1 seconds, 2..5 date/time layouts
    std::string CsvDateFormat = "yyyy-MM-dd";
    std::string CsvTimeFormat = "HH:mm:ss";
};

// Process-wide options; a conversion copies them when it is created.
extern TCsvOptions CsvOptions;

// Status texts of a conversion (German; the language table replaces them).
extern TResString rsCsvSameFile, rsCsvInputOpen, rsCsvOutputName, rsCsvOutputOpen, rsCsvBlockRead,
    rsCsvConverted, rsCsvAborted, rsCsvFailed, rsCsvNoOutput;
// Their rows for a program's language table.
std::span<const TLanguageRes> ConvertThreadLanguageTable();

class TCsvConverter {
public:
    // Takes the options and the rest of the process state a conversion reads:
    // the format settings (decimal separator, date and time formats), the
    // internal mode, the template settings and the converter's own name and version.
    TCsvConverter(const TCsvOptions& Options, const std::string& sInpFile, const std::string& sOutFile);
    ~TCsvConverter();

    TCsvOptions Options;
    TFormatSettings Settings;
    bool bInternal = false;          // also write the older family's blocks 17, 18, 22
    std::string sConverterName;      // "qir2csv.exe"
    std::string sConverterVersion;   // "1.00.07"
    std::string sTemplateExt = ".qis";
    std::string sTemplateFile;

    TAnswerProc OnAnswer;                              // every answer, in this thread
    std::function<bool()> OnTerminated;                // asked before every block
    std::function<void(const std::string&)> OnDefect;  // implausible record time (internal mode)

    // Converts; the last answer carries the result, which is also returned.
    unsigned Run();

    const std::string& InpFile() const { return FsInpFile; }
    const std::string& OutFile() const { return FsOutFile; } // after Run: the name written
    int64_t ConvertedValues() const { return FValues; }

private:
    class TWriter;
    void Answer(unsigned Index, const std::string& sText);
    void WriteSection(TDataFile& f);
    void WriteData(TDataFile& f);
    std::string TimeCells(double t);
    std::string ValueCell(int k, float v, bool& bValue);
    // The number pattern of the time column (seconds) or of channel k, when
    // FormatFloat writes it; none for the other forms.
    const std::string* TimePattern() const;
    const std::string* ValuePattern(int k) const;
    void WriteRecordList(TDataFile& f, bool bExtended);
    void WritePageState(TDataFile& f);

    std::string FsInpFile, FsOutFile;
    TFormatList FChannels;
    std::unique_ptr<TWriter> FOut;
    double FStartTime = 0;
    int FChannelCount = 0;
    int64_t FValues = 0;
    bool FCreatorText = false; // a block 20 was read
    bool FDataTag = false;     // "*DATA" is written
    std::unique_ptr<TFormatTemplate> FTemplate; // the column formats' template, read once per run
    bool FTemplateRead = false;
    int FBlockNo = 0;
    std::string FNanText, FDateTimeMs, FDateTime, FDateTime2, FDateTime3, FAbsMs, FRelTime;
};

// The worker of the converter program: starts at once and frees itself after
// its last answer. The caller keeps the pointer only to ask for termination
// (honoured before the next block) and drops it with the last answer.
class TConvertThread : public TThread {
public:
    // DefectBox, when given, shows the internal mode's report of an implausible
    // record time in the main thread.
    static TConvertThread* Create(TAnswerProc AnswerProc, const std::string& sInpFile, const std::string& sOutFile,
                                  std::function<void(const std::string&)> DefectBox = nullptr);
    // The window that goes before the last answer calls this (main thread) so
    // that no answer reaches it afterwards.
    void DetachAnswerProc() { FAnswerProc = nullptr; }
    // The conversion's files; during the last answer the output is the name written.
    const TCsvConverter& Converter() const { return FConverter; }

protected:
    void Execute() override;

private:
    TConvertThread(TAnswerProc AnswerProc, const std::string& sInpFile, const std::string& sOutFile,
                   std::function<void(const std::string&)> DefectBox);
    void Answer(unsigned Index, const std::string& sText);
    void DoAnswer();

    TAnswerProc FAnswerProc;
    unsigned FAnswerIndex = 0;
    std::string FAnswerText;
    std::function<void(const std::string&)> FDefectBox;
    TCsvConverter FConverter;
};
