/*
 * Reads a QIR measurement file block by block and, depending on mode and output kind, lists its
 * channels and time range, writes a cut or time-stretched copy, or exports it to a MAT file.
 * TCutter does the work and talks only through callbacks: Run picks the job, NextBlock drives its
 * loop, and one final answer carries the result code. TCutterThread runs a TCutter on a worker and
 * carries the callbacks over to the caller's side. FTimes holds the time window a scan fills and a
 * cut reads. FSelection, one mark per channel of the file, sets the record stride, so the module
 * names have to be read before the data blocks.
 */
#include "tools/cutter/uCutterThread.h"

#include "datafile/uDataFile1V0.h"
#include "datafile/uQisSettings1V2.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/uToolTexts.h"
#include "tools/mat/uMat2.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include <cstring>
#include <filesystem>
#include <limits>

// These start texts are the German ones; cLanguageTable below pairs each object with its English,
// German and French wording. A changed %s has to change in all of those places, since Format fills
// it with one value.
TResString rsStretchScanned("%s Messwerte gelesen.");
TResString rsCutBlockRead("Block %s gelesen ..");
TResString rsCutScanned("%s Messwerte gelesen..");
TResString rsCutConverted("%s Messwerte konvertiert.");
TResString rsCutAborted("Abbruch..");
TResString rsCutFailed("FEHLER !");
TResString rsCutSameFile("FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !");
TResString rsCutInputOpen("FEHLER: Eingabedatei [%s] kann nicht geöffnet werden !");
TResString rsCutOutputOpen("FEHLER: Ausgabedatei [%s] kann nicht geöffnet werden !");
TResString rsCutTooMany("FEHLER: Zuviele Werte, %s Messwerte konvertiert..");

namespace {

// Each row is the address of the text object, then English, German and French.
const TLanguageRes cLanguageTable[] = {
    {&rsCutBlockRead, "Block %s read ..", "Block %s gelesen ..", "Lecture du bloc %s .."},
    {&rsCutScanned, "Read %s measurement parameters..", "%s Messwerte gelesen..", "%s paramètres de mesure lus.."},
    {&rsStretchScanned, "Read %s measurement parameters.", "%s Messwerte gelesen.", "%s paramètres de mesure lus."},
    {&rsCutConverted, "%s measurement parameters converted.", "%s Messwerte konvertiert.",
     "Conversion des paramètres de mesure %s."},
    {&rsCutAborted, "Cancel..", "Abbruch..", "Annulé .."},
    {&rsCutFailed, "ERROR!", "FEHLER !", "ERREUR !"},
    {&rsCutSameFile, "ERROR: Input and output files must be different!",
     "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !",
     "ERREUR : Les fichiers d’entrée et de sortie doivent être différents !"},
    {&rsCutInputOpen, "ERROR: Cannot open input file [%s] !", "FEHLER: Eingabedatei [%s] kann nicht geöffnet werden !",
     "ERREUR : Impossible d’ouvrir le fichier d’entrée [%s] !"},
    {&rsCutOutputOpen, "ERROR: Cannot open output file [%s] !", "FEHLER: Ausgabedatei [%s] kann nicht geöffnet werden !",
     "ERREUR : Impossible d’ouvrir le fichier de sortie [%s] !"},
    {&rsCutTooMany, "ERROR: too many values, %s measurement parameters converted..",
     "FEHLER: Zuviele Werte, %s Messwerte konvertiert..", "ERREUR : trop de valeurs, conversion des paramètres de mesure %s.."},
};

constexpr double cSecondsPerDay = 24.0 * 60 * 60;

// True while at least two bytes of the block are left. With BlockSize 10 it holds at position 8
// and fails at 9, so a lone last byte does not start another item.
bool More(const TDataFile& f) { return f.BlockPos() + 1 < f.BlockSize(); }

// Value i of a record as stored (time first, then the Singles).
float RecordValue(const uint8_t* Rec, std::size_t i)
{
    // A record is an 8-byte double followed by 4-byte floats, so value 2 lies in bytes 16 to 19.
    // The copy through memcpy avoids reading a float from an address that may not be aligned for
    // it.
    float v;
    std::memcpy(&v, Rec + 8 + 4 * i, 4);
    return v;
}

} // namespace

// The joined table is built on the first call and kept in a static, so the returned span stays
// valid after the function has ended.
std::span<const TLanguageRes> CutterThreadLanguageTable()
{
    static const std::vector<TLanguageRes> table = JoinLanguageTables({cLanguageTable, ToolTextsLanguageTable()});
    return table;
}

// The settings file beside the input, with the same name and the template extension, wins over the
// general template file. Without either, or with an axis type other than 1 or 2, the answer is 0.
int GetXType(const std::string& sInpFile, const std::string& sTemplateExt, const std::string& sTemplateFile)
{
    std::string name = ReplaceFileExt(sInpFile, sTemplateExt);
    if (!CheckFileExists(name)) {
        name = sTemplateFile;
        if (name.empty() || !CheckFileExists(name)) return 0;
    }
    TQisSettings s;
    s.OpenFile(name);
    const int x = s.Axes[0].nXType.Value;
    return x == 1 || x == 2 ? x : 0;
}

// An empty value is a NaN: exponent bits all set and a mantissa other than zero. 0x7FC00000 counts
// as empty; 0x7F800000, which is infinity, counts as a value.
bool IsEmptySingle(float v)
{
    const uint32_t bits = SampleBits(v);
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

// ---- the job ----

TCutter::TCutter(TCutMode Mode, const std::string& sInpFile, const std::string& sOutFile,
                 std::shared_ptr<TCutTimes> Times, std::optional<std::vector<bool>> Selection, TCutOutput Output)
    : FMode(Mode),
      FsInpFile(sInpFile),
      FsOutFile(sOutFile),
      FTimes(Times ? std::move(Times) : std::make_shared<TCutTimes>()),
      FList(std::move(Selection)),
      FOutput(Output)
{
}

TCutter::~TCutter() = default;

// Index 0 carries a text for the user; Run ends the job with the result code as index and an empty
// text. Without a handler the answer is dropped and the job goes on.
void TCutter::Answer(unsigned Index, const std::string& sText)
{
    if (OnAnswer) OnAnswer(Index, sText);
}

// Starts from cutFailed, so a path that returns early without setting a code reports a failure.
// The code goes out once, after all texts, whichever way the job ended.
unsigned TCutter::Run()
{
    FResult = cutFailed;
    FValues = 0;
    FBreak.clear();
    try {
        if (FMode == cmCut) {
            if (FOutput == coMat) ExportMat();
            else CutFile();
        } else {
            ScanFile();
        }
    } catch (...) {
        // The steps report their own failures; nothing may end the job unanswered.
        if (!ShortOfResources(std::current_exception()) && FResult == cutFailed) Answer(0, rsCutFailed);
    }
    Answer(FResult, "");
    return FResult;
}

// Returns false and leaves sText and Code untouched when Why is no resource failure, so callers
// can try it first and then go on to their own message.
bool CutterResourceFailure(TCutMode Mode, const std::string& sOutName, std::exception_ptr Why, std::string& sText,
                           unsigned& Code)
{
    std::string reason;
    if (!IsResourceFailure(Why, reason)) return false;
    // Neither file is at fault: a cut did not write its output, a scan read nothing.
    if (Mode == cmCut) {
        sText = WithReason(Format(rsToolOutputWrite, {sOutName}), reason);
        Code = cutOutputCreate;
    } else {
        sText = WithReason(rsCutFailed, reason);
        Code = cutFailed;
    }
    return true;
}

// Has to be asked before any message that blames a file. On true the text is already sent and
// FResult set, so the caller only has to stop.
bool TCutter::ShortOfResources(std::exception_ptr Why)
{
    std::string text;
    if (!CutterResourceFailure(FMode, OutName(), Why, text, FResult)) return false;
    Answer(0, text);
    return true;
}

// Tells two failures apart: a file that cannot be opened gives cutInputOpen, while one that opens
// but is no valid QIR file leaves FResult at the cutFailed set by Run. Null means that the user
// has already been told.
std::unique_ptr<TDataFile> TCutter::OpenInput()
{
    std::unique_ptr<TDataFile> in;
    try {
        in = TDataFile::CreateLoad(FsInpFile);
    } catch (...) {
        if (ShortOfResources(std::current_exception())) return nullptr;
        // Why, in the system's words: missing, no access, being written by another program.
        Answer(0, WithReason(Format(rsCutInputOpen, {FsInpFile}), StreamErrorReason(std::current_exception())));
        FResult = cutInputOpen;
        return nullptr;
    }
    try {
        // A load check that returns false and one that throws for a reason other than resources
        // end in the same message below.
        if (in->IsLoadOk()) return in;
    } catch (...) {
        if (ShortOfResources(std::current_exception())) return nullptr;
    }
    Answer(0, Format(rsToolNoQirFile, {FsInpFile}));
    return nullptr; // code 1000
}

bool IsSameFile(const std::string& sInpFile, const std::string& sOutFile)
{
    // Equal names are caught without touching the disk. Different spellings or links to one file
    // are left to equivalent, which asks the file system; if that fails, as it may while the
    // output does not exist yet, the files count as different.
    if (sInpFile == sOutFile) return true;
    std::error_code ec;
    return std::filesystem::equivalent(sInpFile, sOutFile, ec);
}

bool TCutter::SameFile() { return IsSameFile(FsInpFile, FsOutFile); }

// The comparison comes before any opening, because creating the output under the input's name
// would destroy the data still to be read.
std::unique_ptr<TDataFile> TCutter::OpenCutInput()
{
    if (SameFile()) {
        Answer(0, rsCutSameFile);
        FResult = cutSameFile;
        return nullptr;
    }
    return OpenInput();
}

// Turns an exception at the point where the input breaks off into a text in FBreak, and so into a
// partial result. Other exceptions return false and stay failures for the caller to handle.
bool TCutter::TookBreak(const TDataFile& in, std::exception_ptr Why)
{
    if (!FailedAtBreak(in, Why)) return false;
    FBreak = QirFileBreaksOffText(FsInpFile, in);
    return true;
}

// False ends the loop for one of three reasons, which the caller tells apart afterwards: Aborted
// is set on a cancel, FBreak is filled when the file breaks off, and neither at the regular end.
// Cancelling is looked at only here, so a block once begun is worked through first.
bool TCutter::NextBlock(TDataFile& in, int& Block, bool& Aborted)
{
    if (Terminated()) {
        Aborted = true;
        return false;
    }
    if (!in.ReadBlock()) {
        // A file that breaks off (cut short, damaged, filler in its middle)
        // gives what it holds up to there, and the job says so.
        if (in.BrokeOff()) FBreak = QirFileBreaksOffText(FsInpFile, in);
        return false;
    }
    // Blocks count from 1. The same number goes to IsValidDataTime, so a defect is reported under
    // the number shown as progress.
    ++Block;
    const std::string text = Format(rsCutBlockRead, {IntToStr(Block)});
    if (OnBlockRead) OnBlockRead(text);
    else Answer(0, text);
    return true;
}

// Create makes the output, whatever its kind; any exception from it is answered as an output that
// cannot be opened. Only after that is FSelection set up.
bool TCutter::StartOutput(const std::function<void()>& Create)
{
    try {
        Create();
    } catch (...) {
        Answer(0, WithReason(Format(rsCutOutputOpen, {OutName()}), StreamErrorReason(std::current_exception())));
        FResult = cutOutputCreate;
        return false;
    }
    // The check marks are read once, here.
    FSelection.clear();
    // Without a list FSelection stays empty here, and ReadModules adds a 1 for each module name it
    // reads.
    if (FList)
        for (bool b : *FList) FSelection.push_back(b ? 1 : 0);
    return true;
}

// Sends the closing text and sets the code. The order is the rank: a failure hides a cancel, a
// cancel hides a file that broke off, and only a job with none of these reports cutDone with its
// count.
void TCutter::Finish(bool Failed, bool Aborted, std::exception_ptr Why)
{
    std::string reason;
    if (Failed && IsOutputFailure(Why, reason)) {
        // A full disk is the output's failure, not the input's.
        Answer(0, WithReason(Format(rsToolOutputWrite, {OutName()}), reason));
        FResult = cutOutputCreate;
    } else if (Failed) {
        Answer(0, rsCutFailed);
        FResult = cutFailed;
    } else if (Aborted) {
        Answer(0, rsCutAborted);
        FResult = cutAborted;
    } else if (!FBreak.empty()) {
        Answer(0, FBreak);
        FResult = cutFailed;
    } else {
        Answer(0, Format(rsCutConverted, {IntToStr(FValues)}));
        FResult = cutDone;
    }
}

// Fills FTimes and the list without writing anything. For a cut FirstTime and LastTime become the
// smallest and largest record time in seconds; for a stretch LastTime is the largest time in days
// and FirstTime is the value of the clock difference block, or 0.
void TCutter::ScanFile()
{
    std::unique_ptr<TDataFile> in = OpenInput();
    if (!in) return;
    FTimes->XType = GetXType(FsInpFile, sTemplateExt, sTemplateFile);
    auto list = [this](int Item, int SubItem, const std::string& Text) {
        if (OnListText) OnListText(Item, SubItem, Text);
    };
    int64_t count = 0;
    int block = 0;
    std::size_t names = 0;
    // Holds over the whole file, not per block: the first valid record sets both limits whatever
    // FTimes held before, and later ones only widen them.
    bool first = true;
    bool aborted = false;
    const bool stretch = FOutput == coStretch;
    if (stretch) {
        // Nothing of an earlier file may stay: without records or block 15 both are 0.
        FTimes->FirstTime = 0;
        FTimes->LastTime = 0;
    }
    try {
        while (NextBlock(*in, block, aborted)) {
            TDataFile& f = *in;
            switch (f.BlockType()) {
            case btStart: FTimes->StartTime = Date2000 + f.ReadDouble(); break;
            // Module names go out with item 0 and sub item -1, whatever their position; channel
            // names and units below use their row number with sub item 1 or 2.
            case btModule:
                while (More(f)) list(0, -1, f.ReadString());
                break;
            case btChannel: {
                int k = 0;
                while (More(f)) list(k++, 1, f.ReadString());
                // The number of channel names is the number of values per record. A data block
                // that comes before them would be read as times alone.
                names = static_cast<std::size_t>(k);
                break;
            }
            case btUnit: {
                int k = 0;
                while (More(f)) list(k++, 2, f.ReadString());
                break;
            }
            case btData:
                while (More(f)) {
                    const double t = f.ReadDouble();
                    // Leaves only the record loop: the rest of this block is dropped and the scan
                    // goes on with the next one.
                    if (!IsValidDataTime(block, t, OnDefect)) break;
                    if (stretch) {
                        if (first || t > FTimes->LastTime) FTimes->LastTime = t;
                    } else {
                        const double ts = t * cSecondsPerDay;
                        if (first || ts < FTimes->FirstTime) FTimes->FirstTime = ts;
                        if (first || ts > FTimes->LastTime) FTimes->LastTime = ts;
                    }
                    first = false;
                    // The values are read just to move on to the next record's time.
                    for (std::size_t i = 0; i < names; ++i) f.ReadSingle();
                    // Counts single values, not records: 100 records of 3 channels make 300.
                    count += static_cast<int64_t>(names);
                }
                break;
            case btClockDiff:
                if (stretch) {
                    FTimes->FirstTime = 0;
                    if (More(f)) FTimes->FirstTime = f.ReadDouble();
                }
                break;
            default: break;
            }
        }
        if (aborted) {
            Answer(0, rsCutAborted);
            FResult = cutAborted;
        } else {
            ScanDone(stretch, count);
        }
    } catch (...) {
        // A break that shows up as an exception ends like one NextBlock has noticed: the count so
        // far is reported, and ScanDone decides whether that is enough.
        if (TookBreak(*in, std::current_exception())) ScanDone(stretch, count);
        else if (!ShortOfResources(std::current_exception())) Answer(0, rsCutFailed);
    }
    FValues = count;
}

// The count is told first and the break after it. The code starts as cutScanned and falls back to
// cutFailed only for a stretch of a file that broke off.
void TCutter::ScanDone(bool bStretch, int64_t Count)
{
    Answer(0, Format(bStretch ? rsStretchScanned : rsCutScanned, {IntToStr(Count)}));
    FResult = cutScanned;
    if (FBreak.empty()) return;
    // A file that breaks off: the cut shows what could be read, so that it
    // can still be cut, and says so. The stretch's factor needs the last
    // record, which is lost: it is refused.
    Answer(0, FBreak);
    if (bStretch) FResult = cutFailed;
}

// Collects the names of the kept modules and brings FSelection to one mark per module of the file.
// With the list {true, false} and four modules FSelection becomes 1, 0, 0, 0 and Kept holds the
// first name; without a list it becomes 1, 1, 1, 1 and all four names are kept.
void TCutter::ReadModules(TDataFile& in, std::vector<std::string>& Kept)
{
    if (FList) {
        const std::size_t rows = FList->size();
        for (std::size_t i = 0; i < rows; ++i) {
            std::string s = in.ReadString();
            if ((*FList)[i]) Kept.push_back(std::move(s));
        }
        // A count below the file's own: the further channels are dropped, so
        // every record is still read at the file's stride.
        while (More(in)) {
            in.ReadString();
            FSelection.push_back(0);
        }
    } else {
        while (More(in)) {
            FSelection.push_back(1);
            Kept.push_back(in.ReadString());
        }
    }
}

// Hands the wanted records of one data block to OnRun as a pointer and a count. A record is wanted
// when its time lies in the window and at least one selected channel holds a value that is not
// empty, so with no channel selected nothing is handed out. With bRuns neighbours go out together,
// otherwise one at a time. OnRun returns false to stop the block; the pointer leads into the
// block, so it has to be used at once.
template <class F>
void TCutter::ReadData(TDataFile& in, int Block, bool bRuns, F&& OnRun)
{
    const std::size_t n = FSelection.size();
    // Counts all channels of the file, not only the kept ones: 4 channels give 24 bytes even if
    // one is selected.
    const std::size_t recSize = 8 + 4 * n;
    // Whole microseconds: a record at the first or the last second of the
    // window belongs to it although its seconds, back from days, may lie a
    // hair outside.
    const int64_t first = SecondsToMicros(FTimes->FirstTime);
    const int64_t last = SecondsToMicros(FTimes->LastTime);
    // The same test on the unrounded microseconds x of a record's time (never
    // negative): x rounds to first or later when x >= first - 0.5, and to
    // last or earlier when x < last + 0.5. Both edges are exact doubles below
    // 2^52 microseconds; beyond, no record time reaches them.
    auto edge = [](int64_t m, double half) {
        constexpr int64_t cExact = int64_t(1) << 52;
        // An infinite lower edge takes no record, an infinite upper edge sets no limit. 2^52
        // microseconds are about 142 years.
        if (m >= cExact) return std::numeric_limits<double>::infinity();
        if (m <= -cExact) return -std::numeric_limits<double>::infinity();
        return static_cast<double>(m) + half;
    };
    // A window from 10 to 20 seconds gives lo = 9999999.5 and hi = 20000000.5. A record at
    // 20000000.4 microseconds is still taken, one at 20000000.5 is not.
    const double lo = edge(first, -0.5), hi = edge(last, 0.5);
    // The run of records taken so far, one after the other in the block.
    const uint8_t* run = nullptr;
    std::size_t count = 0;
    // Hands out the waiting run and empties it. With nothing waiting it returns true, so it can be
    // called at any point where a run ends.
    auto flush = [&] {
        const bool go = count == 0 || OnRun(run, count);
        count = 0;
        return go;
    };
    while (More(in)) {
        if (in.BlockSize() - in.BlockPos() < recSize) {
            // A record cut short fails where its values end, unless its time
            // already ends the block.
            if (!flush()) return;
            if (!IsValidDataTime(Block, in.ReadDouble(), OnDefect)) return;
            for (std::size_t i = 0; i < n; ++i) in.ReadSingle();
            return;
        }
        // Records read one after the other have to lie next to each other in memory, because a run
        // is kept only as its first address and a count.
        const uint8_t* rec = in.ReadBytes(recSize);
        double t;
        std::memcpy(&t, rec, 8);
        if (!IsValidDataTime(Block, t, OnDefect)) { // the rest of the block goes
            flush();
            return;
        }
        const double at = t * cMicrosPerDay; // as DaysToMicros before its rounding
        bool take = at >= lo && at < hi;
        if (take) {
            take = false;
            // Stops at the first selected value that is not empty. Values of channels that are not
            // selected do not keep a record alive.
            for (std::size_t i = 0; i < n && !take; ++i)
                if (FSelection[i]) take = !IsEmptySingle(RecordValue(rec, i));
        }
        if (!take) {
            // A record left out ends the run. If records 1 to 3 and 5 are taken and 4 is not,
            // OnRun gets record 1 with count 3, then record 5 with count 1.
            if (!flush()) return;
            continue;
        }
        if (count == 0) run = rec;
        ++count;
        if (!bRuns && !flush()) return;
    }
    // The last run has no following record to end it.
    flush();
}

// Writes the output block by block in the order of the input, each channel list reduced to the
// marks in FSelection. In a stretch FTimes->FirstTime is the factor for the record times, not a
// time, so it must have replaced the scan's clock difference before this job starts.
void TCutter::CutFile()
{
    const bool stretch = FOutput == coStretch;
    const double factor = FTimes->FirstTime;
    std::unique_ptr<TDataFile> in = OpenCutInput();
    if (!in) return;
    // A file without records, or whose last record lies at its start, gives no
    // factor; nor does a time difference that would end the file before it began.
    if (stretch && !(std::isfinite(factor) && factor > 0)) {
        // Checked before StartOutput, so that a useless factor creates no output. The negated form
        // also refuses a NaN.
        Answer(0, rsCutFailed);
        return;
    }
    std::unique_ptr<TDataFile> out;
    if (!StartOutput([&] { out = TDataFile::CreateSave(FsOutFile); })) return;

    int block = 0;
    bool aborted = false;
    bool failed = false;
    std::exception_ptr why;
    try {
        // The input is inflated while the output is deflated, itself on several
        // threads: the deflate takes most of a cut's time. Its start writes the
        // stream's first bytes, which a full disk already refuses.
        in->ReadAhead();
        out->DeflateAhead();
        while (NextBlock(*in, block, aborted)) {
            TDataFile& f = *in;
            TDataFile& o = *out;
            const Word type = f.BlockType();
            switch (type) {
            // The input's creator is not carried over: the output names this program and its
            // version instead. A stretch leaves out the additional text block.
            case btCreator:
                if (!stretch) {
                    o.NewBlock(btCreatorText);
                    o.WriteString(sProgramName);
                    o.WriteString(sVersionText);
                    o.WriteBlock();
                }
                o.NewBlock(btCreator);
                o.WriteString(sProgramName);
                o.WriteWord(VersionMajor);
                o.WriteWord(VersionMinor);
                o.WriteBlock();
                break;
            case btStart:
                o.CopyBlock(f);
                o.WriteBlock();
                break;
            case btModule: {
                std::vector<std::string> kept;
                ReadModules(f, kept);
                o.NewBlock(btModule);
                for (const std::string& s : kept) o.WriteString(s);
                o.WriteBlock();
                break;
            }
            case btSerialNo:
            case btClassVersion:
            case btChannel:
            case btUnit:
            case btLoggerName:
                if (stretch && type == btLoggerName) break; // the stretch drops the logger names
                o.NewBlock(type);
                // An entry is read for each channel of the file, kept or not; skipping the read
                // for a dropped one would shift all following entries to the wrong channel.
                for (char keep : FSelection) {
                    if (type == btSerialNo) {
                        const int32_t v = f.ReadLongint();
                        if (keep) o.WriteLongint(v);
                    } else if (type == btClassVersion) {
                        const Word c = f.ReadWord();
                        const Word v = f.ReadWord();
                        if (keep) {
                            o.WriteWord(c);
                            o.WriteWord(v);
                        }
                    } else {
                        const std::string s = f.ReadString();
                        if (keep) o.WriteString(s);
                    }
                }
                o.WriteBlock();
                break;
            case btLimits: {
                o.NewBlock(btLimits);
                // A limits block may hold fewer entries than there are channels; the loop then
                // ends with the block instead of reading past it.
                for (std::size_t i = 0; More(f) && i < FSelection.size(); ++i) {
                    const Word a = f.ReadWord();
                    const Word r = f.ReadWord();
                    const float l1 = f.ReadSingle();
                    const float l2 = f.ReadSingle();
                    if (FSelection[i]) {
                        o.WriteWord(a);
                        o.WriteWord(r);
                        o.WriteSingle(l1);
                        o.WriteSingle(l2);
                    }
                }
                o.WriteBlock();
                break;
            }
            case btData: {
                o.NewBlock(btData);
                if (stretch) {
                    // Every record, every value as stored, only the time scaled.
                    while (More(f)) {
                        const double t = f.ReadDouble();
                        // The stored time is tested, not the scaled one. A time that fails ends
                        // this block, and the records before it are still written.
                        if (!IsValidDataTime(block, t, OnDefect)) break;
                        o.WriteDouble(t * factor);
                        for (std::size_t i = 0; i < FSelection.size(); ++i) o.WriteSingle(f.ReadSingle());
                        FValues += static_cast<int64_t>(FSelection.size());
                    }
                    // A block from which no record was taken is left out, not written empty.
                    if (o.BlockSize() > 0) o.WriteBlock();
                    break;
                }
                // A run of records goes out in one copy when every channel is
                // kept; else each record's time and kept values gathered first.
                const std::size_t n = FSelection.size();
                const std::size_t recSize = 8 + 4 * n;
                const std::size_t kept = static_cast<std::size_t>(std::count(FSelection.begin(), FSelection.end(), 1));
                std::vector<uint8_t> gathered(8 + 4 * kept);
                ReadData(f, block, true, [&](const uint8_t* recs, std::size_t count) {
                    // Counts kept values: a run of 10 records with 2 kept channels adds 20.
                    FValues += static_cast<int64_t>(kept * count);
                    if (kept == n) {
                        o.WriteBytes(recs, recSize * count);
                        return true;
                    }
                    for (const uint8_t* rec = recs; rec != recs + recSize * count; rec += recSize) {
                        // With marks 1, 0, 1, 0 the 24-byte record shrinks to 16: the time in
                        // bytes 0 to 7, channel 0 at 8 and channel 2, taken from byte 16, at 12.
                        std::memcpy(gathered.data(), rec, 8);
                        std::size_t k = 8;
                        for (std::size_t i = 0; i < n; ++i)
                            if (FSelection[i]) {
                                std::memcpy(gathered.data() + k, rec + 8 + 4 * i, 4);
                                k += 4;
                            }
                        o.WriteBytes(gathered.data(), k);
                    }
                    return true;
                });
                if (o.BlockSize() > 0) o.WriteBlock();
                break;
            }
            default: break; // 9, 10, 12, 14, 15, 20 and the rest are not copied
            }
        }
    } catch (...) {
        why = std::current_exception();
        // A break in the input is no failure: why is cleared, and the text in FBreak leads to the
        // partial close and the message below.
        if (TookBreak(*in, why)) why = nullptr;
        else failed = true;
    }
    in.reset();
    // A failed or cancelled cut keeps what was written so far only where no
    // file stood under the output's name; a file that could not be finished
    // never takes the name.
    bool closed = true;
    std::string reason;
    try {
        // Short of memory or threads nothing partial stays: the input was fine
        // and a run with room writes it whole.
        if (failed && IsResourceFailure(why, reason)) out->Discard();
        else if (failed || aborted || !FBreak.empty()) out->CommitNew();
        else out->Commit();
    } catch (...) {
        closed = false;
        // The first failure is the one reported; an error on closing counts only if nothing went
        // wrong before. Closing errors also make Finish report a failure after a cancel.
        if (!why) why = std::current_exception();
    }
    Finish(failed || !closed, aborted, why);
}

// Same course as CutFile with a MAT file as output: first the Info variables, then one matrix
// whose records hold the time in seconds followed by the kept values. The matrix stays open from
// the first data block until the file is closed.
void TCutter::ExportMat()
{
    std::unique_ptr<TDataFile> in = OpenCutInput();
    if (!in) return;
    if (!StartOutput([&] { MatOpen(FsOutFile); })) return;
    // Counted anew at each call, since without a list FSelection grows only when the module names
    // are read.
    auto kept = [this] { return static_cast<std::size_t>(std::count(FSelection.begin(), FSelection.end(), 1)); };
    // The variables go before the matrix; none may be written while it is open.
    auto cells = [&](const char* Name, const char* First, auto Read) {
        const std::size_t n = kept();
        MatTexts.assign(n + 1, "");
        MatTexts[0] = First;
        std::size_t k = 1;
        for (char keep : FSelection) {
            std::string s = Read();
            if (keep) MatTexts[k++] = std::move(s);
        }
        if (n >= 1 && !MatMatrixOpen()) MatWriteCell(Name, MatTexts, static_cast<int>(n));
    };

    int block = 0;
    bool aborted = false;
    bool failed = false;
    bool tooMany = false;
    std::size_t rows = 0;
    std::exception_ptr why;
    try {
        in->ReadAhead();
        while (NextBlock(*in, block, aborted)) {
            TDataFile& f = *in;
            switch (f.BlockType()) {
            case btCreator:
                if (!MatMatrixOpen()) MatWriteChar("InfoCreator", sProgramName + " V" + sVersionText);
                break;
            case btStart: {
                const double d = f.ReadDouble();
                const double v = Date2000 + d;
                std::string text = FormatDateTime(FormatSettings.ShortDateFormat, v);
                // A start exactly at midnight is written as a date alone. The scalar below keeps
                // the stored day count since 2000-01-01, so 1.5 stands for noon on 2 January 2000.
                if (v != std::floor(v)) text += " " + FormatDateTime(FormatSettings.LongTimeFormat, v);
                if (!MatMatrixOpen()) {
                    MatWriteChar("InfoStartTime", text);
                    MatWriteScalar("InfoStartTime_2000_01_01", d);
                }
                break;
            }
            case btModule: {
                std::vector<std::string> names;
                ReadModules(f, names);
                const std::size_t n = kept();
                if (n >= 1 && !MatMatrixOpen()) {
                    MatTexts = names;
                    // No time heading here, so the highest index is one below the number of names.
                    MatWriteCell("InfoModuls", MatTexts, static_cast<int>(n) - 1);
                }
                MatTexts.assign(n + 1, "");
                break;
            }
            case btSerialNo: cells("InfoSN", "", [&] { return IntToStr(f.ReadLongint()); }); break;
            case btChannel: cells("InfoChannelNames", "time", [&] { return f.ReadString(); }); break;
            case btUnit: cells("InfoChannelUnits", "s", [&] { return f.ReadString(); }); break;
            case btData: {
                // rows is 0 only until the matrix is begun. It is then fixed for the rest of the
                // file, as the matrix cannot change its height.
                if (rows == 0) {
                    // A data block before the module names leaves the matrix
                    // with the time row alone.
                    rows = kept() + 1;
                    MatValues.assign(rows, 0);
                    MatBeginMatrix();
                }
                // Runs are switched off because each record has to be converted to doubles and
                // written by itself.
                ReadData(f, block, false, [&](const uint8_t* rec, std::size_t) {
                    double t;
                    std::memcpy(&t, rec, 8);
                    MatValues[0] = t * cSecondsPerDay;
                    std::size_t k = 1;
                    // The bound on k keeps the values inside MatValues even if FSelection has more
                    // marks than when the matrix was begun.
                    for (std::size_t i = 0; i < FSelection.size() && k < rows; ++i)
                        if (FSelection[i]) {
                            MatValues[k++] = static_cast<double>(RecordValue(rec, i));
                            ++FValues;
                        }
                    tooMany = !MatWriteRecord();
                    // False makes ReadData leave the block as soon as the matrix takes no more
                    // records.
                    return !tooMany;
                });
                break;
            }
            default: break;
            }
            // The break inside the switch ends only the case; this one ends the file loop.
            if (tooMany) break;
        }
    } catch (...) {
        why = std::current_exception();
        if (TookBreak(*in, why)) why = nullptr;
        else failed = true;
    }
    in.reset();
    std::string reason;
    try {
        if (failed && IsResourceFailure(why, reason)) MatDiscard(); // as the cut above
        else if (failed || aborted || !FBreak.empty()) MatClosePartial();
        else MatClose();
    } catch (...) {
        failed = true;
        if (!why) why = std::current_exception();
    }
    // Too many values is no failure of the file: it is closed the regular way, keeps what fitted
    // and gets its own code. A real failure, also one on closing, goes first.
    if (!failed && tooMany) {
        Answer(0, Format(rsCutTooMany, {IntToStr(FValues)}));
        FResult = cutTooMany;
    } else {
        Finish(failed, aborted, why);
    }
}

// ---- the worker ----

TCutterThread* TCutterThread::Create(TCutMode Mode, TAnswerProc AnswerProc, TListTextProc ListProc,
                                     const std::string& sInpFile, const std::string& sOutFile,
                                     std::shared_ptr<TCutTimes> Times, std::optional<std::vector<bool>> Selection,
                                     TCutOutput Output, std::function<void(const std::string&)> DefectBox,
                                     const std::string& sOutName)
{
    auto* t = new TCutterThread(Mode, std::move(AnswerProc), std::move(ListProc), sInpFile, sOutFile, std::move(Times),
                                std::move(Selection), Output, std::move(DefectBox));
    // Set before Start, because the worker may need the name for a message right away.
    t->FCutter.sOutName = sOutName;
    try {
        t->Start();
    } catch (...) {
        delete t; // never ran: nothing of it reaches the caller
        throw;
    }
    // The worker frees itself when it ends, so the caller must not delete it, and the pointer may
    // already be stale once the result has arrived.
    return t;
}

// Runs on the creating thread: program name, version and template settings are taken over here,
// before the worker starts. The handlers below capture this, which holds as FCutter is a member
// and lives no longer than the thread object.
TCutterThread::TCutterThread(TCutMode Mode, TAnswerProc AnswerProc, TListTextProc ListProc, const std::string& sInpFile,
                             const std::string& sOutFile, std::shared_ptr<TCutTimes> Times,
                             std::optional<std::vector<bool>> Selection, TCutOutput Output,
                             std::function<void(const std::string&)> DefectBox)
    : FAnswerProc(std::make_shared<TAnswerProc>(std::move(AnswerProc))),
      FListProc(std::move(ListProc)),
      FDefectBox(std::move(DefectBox)),
      FCutter(Mode, sInpFile, sOutFile, std::move(Times), std::move(Selection), Output)
{
    FreeOnTerminate = true;
    FCutter.sProgramName = StoredProgramName(ExeName());
    FCutter.sVersionText = GetFileVersionStr(ExeName());
    uint16_t release = 0;
    GetFileVersion(ExeName(), FCutter.VersionMajor, FCutter.VersionMinor, release);
    FCutter.sTemplateExt = RegCommon.sRegTemplateExt.empty() ? ".qis" : RegCommon.sRegTemplateExt;
    FCutter.sTemplateFile = RegCommon.sRegTemplateFile;
    FCutter.OnAnswer = [this](unsigned Index, const std::string& sText) { Answer(Index, sText); };
    FCutter.OnBlockRead = [this](const std::string& sText) {
        // The call holds its own share of the answer function and its own copy of the text, so it
        // does not need the thread object when it runs.
        FPosted.Transient([proc = FAnswerProc, sText] {
            if (*proc) (*proc)(0, sText);
        });
    };
    FCutter.OnTerminated = [this] { return Terminated(); };
    if (FListProc)
        FCutter.OnListText = [this](int Item, int SubItem, const std::string& Text) {
            // Capturing by reference works because Synchronize returns only after the call has
            // run, while Item, SubItem and Text still exist.
            Synchronize([&] {
                if (FListProc) FListProc(Item, SubItem, Text);
            });
        };
    FCutter.OnDefect = [this](const std::string& sText) {
        Synchronize([&] {
            if (FDefectBox) FDefectBox(sText);
        });
    };
}

void TCutterThread::Execute() { FCutter.Run(); }

// Texts are posted and the worker goes on; only a code other than 0 makes it wait until the call
// is done. The posted call owns copies of what it needs, since this function may have returned by
// then.
void TCutterThread::Answer(unsigned Index, const std::string& sText)
{
    auto call = [proc = FAnswerProc, Index, sText] {
        if (*proc) (*proc)(Index, sText);
    };
    if (Index == 0) FPosted.Post(std::move(call));
    else FPosted.Wait(call); // the result: the window frees its worker's slot then
}

// ---- command line and the CSV route ----

std::vector<bool> SetChannelMask(int Count, const std::string& Mask)
{
    // A negative count gives an empty list instead of a huge size.
    std::vector<bool> rows(static_cast<std::size_t>(std::max(Count, 0)), false);
    for (std::size_t k = 0; k < Mask.size(); ++k) {
        const char c = Mask[k];
        int v;
        // Each hex digit stands for four rows, the first digit for rows 0 to 3, its lowest bit for
        // the lowest row. "5A" marks rows 0 and 2 through the 5 and rows 5 and 7 through the A.
        // The first character that is no hex digit ends the mask.
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else break;
        for (int bit = 0; bit < 4; ++bit) {
            const std::size_t row = 4 * k + static_cast<std::size_t>(bit);
            // Bits beyond Count are ignored, and rows the mask does not reach stay false.
            if ((v >> bit & 1) && row < rows.size()) rows[row] = true;
        }
    }
    return rows;
}

// Leaves the conversion to qir2csv.exe, which gets the temporary file and the text file as
// arguments in this order. The return value and Code come straight from the call.
bool RunCsvConverter(const std::string& sTempFile, const std::string& sTextFile, const std::string& sErrFile,
                     int& Code)
{
    return RunSuiteProgramTied("qir2csv.exe", {sTempFile, sTextFile}, INT_MAX, Code, sErrFile);
}
