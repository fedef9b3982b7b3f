/*
 * Turns a binary measurement file into a CSV text file, block by block, on a worker thread.
 * TConvertThread owns a TCsvConverter and passes its answers and defect reports to the main thread
 * through Synchronize. Run opens the input, settles the output name, then reads blocks and hands
 * each to WriteSection, which writes the lines for that block type to a TWriter. Start, module and
 * channel blocks leave state behind (start time, formats, channel count) that later data blocks
 * need, so the order of blocks in the file matters. The output gets its final name at the end of
 * Run, and the result code is the last answer sent.
 */
#include "tools/qir2csv/uConvertThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uCodePage.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/uToolTexts.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

// Read when a TConvertThread builds its converter, so the settings have to be applied before the
// thread is created.
TCsvOptions CsvOptions;

// These texts reach the user through Answer with index 0. Those with a %s are formatted with
// exactly one argument, so a translation must keep exactly one.
TResString rsCsvSameFile("FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !");
TResString rsCsvInputOpen("FEHLER: Eingabedatei [%s] kann nicht geöffnet werden !");
TResString rsCsvOutputName("FEHLER: Dateierweiterung von [%s] kann nicht geändert werden !");
TResString rsCsvOutputOpen("FEHLER: Ausgabedatei [%s] kann nicht geöffnet werden !");
TResString rsCsvBlockRead("Block %s gelesen ..");
TResString rsCsvConverted("%s Messwerte konvertiert.");
TResString rsCsvAborted("Abbruch..");
TResString rsCsvFailed("FEHLER !");
TResString rsCsvNoOutput("FEHLER: Keine Ausgabedatei angegeben !");

namespace {

// The German column repeats the initial texts above, so that switching back to German restores
// them; change both together.
const TLanguageRes cLanguageTable[] = {
    {&rsCsvSameFile, "ERROR: Input and output files must be different!",
     "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !",
     "ERREUR : Les fichiers d’entrée et de sortie doivent être différents !"},
    {&rsCsvInputOpen, "ERROR: Cannot open input file [%s] !", "FEHLER: Eingabedatei [%s] kann nicht geöffnet werden !",
     "ERREUR : Impossible d’ouvrir le fichier d’entrée [%s] !"},
    {&rsCsvOutputName, "ERROR: Cannot modify file extension of [%s] !",
     "FEHLER: Dateierweiterung von [%s] kann nicht geändert werden !",
     "ERREUR : Impossible de modifier l’extension du fichier [%s] !"},
    {&rsCsvOutputOpen, "ERROR: Cannot open output file [%s] !", "FEHLER: Ausgabedatei [%s] kann nicht geöffnet werden !",
     "ERREUR : Impossible d’ouvrir le fichier de sortie [%s] !"},
    {&rsCsvBlockRead, "Block %s read ..", "Block %s gelesen ..", "Lecture du bloc %s .."},
    {&rsCsvConverted, "%s measurement parameters converted.", "%s Messwerte konvertiert.",
     "Conversion des paramètres de mesure %s."},
    {&rsCsvAborted, "Cancel..", "Abbruch..", "Annulé .."},
    {&rsCsvFailed, "ERROR!", "FEHLER !", "ERREUR !"},
    {&rsCsvNoOutput, "ERROR: No output file given !", "FEHLER: Keine Ausgabedatei angegeben !",
     "ERREUR : Aucun fichier de sortie indiqué !"},
};

// Touches a to z alone, so the bytes of a UTF-8 umlaut pass unchanged and the result does not
// depend on the locale.
std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A character that stands for itself inside a date-time pattern.
std::string Literal(char c)
{
    // A double quote cannot stand inside double quotes, so it is wrapped in single ones; a comma
    // becomes "," in double quotes.
    if (c == '"') return "'\"'";
    return std::string("\"") + c + "\"";
}

// Masks to the low byte, so a caller can pass a whole word for its lower half: 0x0315 gives "15".
std::string Hex2(unsigned v) { return IntToHex(v & 0xFF, 2); }

// Control characters (CR, LF, TAB and the others below a blank, DEL) as blanks.
std::string BlankControls(std::string s)
{
    // The cast matters where char is signed: without it the bytes of UTF-8 letters would be
    // negative, count as below a blank and be wiped out.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

// Lets Line skip the character set conversion for pure ASCII rows, which is what rows of numbers
// usually are.
bool HasNonAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

} // namespace

std::span<const TLanguageRes> ConvertThreadLanguageTable()
{
    // Static because the returned span points into it; it is joined at the first call and lives
    // until the program ends. The shared tool texts are included since Run answers with some of
    // them.
    static const std::vector<TLanguageRes> table = JoinLanguageTables({cLanguageTable, ToolTextsLanguageTable()});
    return table;
}

// ---- output text file ----

// Buffered lines with CR LF in the system's character set (that of the user's
// locale, as the programs that read the file expect) into a temporary file
// beside the output, which takes the output's name at Close; a write error
// raises EWriteError. Destroyed without Close, it leaves the output as it was.
class TCsvConverter::TWriter {
public:
    explicit TWriter(const std::string& sFileName) : F(sFileName), FCharset(SystemTextCharset())
    {
        // The buffer is flushed after the line that crosses the limit, so the extra 4096 bytes
        // leave room for that line without a reallocation.
        FBuf.reserve(cFlushSize + 4096);
    }
    void Line(std::string_view s)
    {
        if (HasNonAscii(s)) FBuf += Utf8ToCharset(std::string(s), FCharset);
        else FBuf.append(s);
        FBuf += "\r\n";
        // Checked after the line end is added, so a flush hands over whole lines.
        if (FBuf.size() >= cFlushSize) Flush();
    }
    void Flush()
    {
        // A failed write is final: later calls throw again with the first reason. As Close and
        // ClosePartial flush before they commit, neither can put a damaged file in place.
        if (FFailed) throw EWriteError("Cannot write file \"" + F.Target() + "\".", FFailReason);
        try {
            F.Write(FBuf.data(), FBuf.size());
        } catch (...) {
            FFailed = true; // the file has a hole now: it is never put in place
            FFailReason = StreamErrorReason(std::current_exception());
            throw;
        }
        // Reached after a successful write only; after a failure the text stays in the buffer, but
        // FFailed keeps it from being written again.
        FBuf.clear();
    }
    void Close()
    {
        // A second call after a successful commit does nothing.
        if (F.Committed()) return;
        Flush();
        F.Commit();
    }
    // The lines of a failed or cancelled conversion, where they replace no file.
    void ClosePartial()
    {
        if (F.Committed()) return;
        Flush();
        F.CommitNew();
    }

private:
    // 1 << 20 is 1048576 bytes, collected before a write to the file.
    static constexpr std::size_t cFlushSize = 1 << 20;
    TAtomicFile F;
    const std::string FCharset;
    std::string FBuf;
    bool FFailed = false;
    std::string FFailReason; // the system's words for the first failed write
};

// ---- the conversion ----

TCsvConverter::TCsvConverter(const TCsvOptions& AOptions, const std::string& sInpFile, const std::string& sOutFile)
    : Options(AOptions),
      Settings(FormatSettings),
      bInternal(IsInternalMode()),
      sConverterName(OwnProgramName()),
      sConverterVersion(GetFileVersionStr(ExeName())),
      sTemplateExt(RegCommon.sRegTemplateExt.empty() ? ".qis" : RegCommon.sRegTemplateExt),
      sTemplateFile(RegCommon.sRegTemplateFile),
      FsInpFile(sInpFile),
      FsOutFile(sOutFile)
{
    // Entry 0 belongs to the time column. Modules are added behind it, so channel k of a data row
    // finds its format at index k, counted from 1.
    FChannels.Add(std::make_unique<TFormat>());
}

// Defined here, where TWriter is a complete type, because the unique_ptr that holds it must be
// able to delete it.
TCsvConverter::~TCsvConverter() = default;

// Index 0 carries a text for the user; the result code is sent with an empty text, by finish in
// Run.
void TCsvConverter::Answer(unsigned Index, const std::string& sText)
{
    if (OnAnswer) OnAnswer(Index, sText);
}

unsigned TCsvConverter::Run()
{
    // Starts as a failure, so the last branch below, for errors that are neither a cancel nor the
    // output's, needs no assignment.
    unsigned result = csvFailed;
    FValues = 0;
    FChannelCount = 0;
    FCreatorText = false;
    FDataTag = false;
    FBlockNo = 0;
    FStartTime = 0;
    FTemplate.reset();
    FTemplateRead = false;

    const char S = Options.CsvSeparator;
    // Quoted, so the formatter copies the separator instead of reading it as part of the pattern.
    const std::string dec = Literal(Settings.DecimalSeparator);
    const std::string& D = Options.CsvDateFormat;
    const std::string& T = Options.CsvTimeFormat;
    // With "yyyy-MM-dd", "HH:mm:ss" and a decimal point this becomes yyyy-MM-dd HH:mm:ss"."zzz,
    // all in one cell.
    FDateTimeMs = D + " " + T + dec + "zzz";
    FDateTime = D + " " + T;
    // The quoted column separator inside the pattern splits the result into cells: date and time
    // here, and a third cell for the milliseconds in FDateTime3.
    FDateTime2 = D + Literal(S) + T;
    FDateTime3 = D + Literal(S) + T + Literal(S) + "zzz";
    // The layouts that come from the time channel's own type use the system formats, not the CSV
    // options.
    FAbsMs = Settings.ShortDateFormat + " " + Settings.LongTimeFormat + dec + "zzz";
    FRelTime = Settings.LongTimeFormat + dec + "zzz";
    FNanText = Options.CsvNanFormat == 1 ? "0" : Options.CsvNanFormat == 2 ? "NaN" : "";

    // Each return of Run goes through here, so the code follows the explaining text and is the
    // last answer the receiver gets.
    auto finish = [&](unsigned r) {
        Answer(r, "");
        return r;
    };

    // Compares the spelling alone, before anything is opened; two names for one file are found
    // further down with fs::equivalent.
    if (FsInpFile == FsOutFile) {
        Answer(0, rsCsvSameFile);
        return finish(csvSameFile);
    }

    std::unique_ptr<TDataFile> inp;
    try {
        inp = TDataFile::CreateLoad(FsInpFile);
    } catch (...) {
        // Why, in the system's words: missing, no access, being written by another program.
        Answer(0, WithReason(Format(rsCsvInputOpen, {FsInpFile}), StreamErrorReason(std::current_exception())));
        return finish(csvInputOpen);
    }
    // An exception while checking counts like a plain "no": either way the answer is that the
    // input is no measurement file.
    bool bLoadOk = false;
    try {
        bLoadOk = inp->IsLoadOk();
    } catch (...) {
    }
    if (!bLoadOk) {
        Answer(0, Format(rsToolNoQirFile, {FsInpFile}));
        return finish(csvFailed);
    }

    // The output name: an upper-case input extension makes the output's upper
    // case too. An existing output is replaced when the new one is complete,
    // unless it is the input itself under another name (a link, "./name"):
    // that is refused like equal names.
    try {
        const std::string ext = GetFileExt(FsInpFile);
        // An extension is taken as upper case when upper-casing changes nothing: "A.QIR" turns the
        // output "a.csv" into "a.CSV". One made of digits alone passes the test as well.
        if (ext.size() >= 2 && ext == UpperAscii(ext)) FsOutFile = ReplaceFileExt(FsOutFile, UpperAscii(GetFileExt(FsOutFile)));
        namespace fs = std::filesystem;
        // Looks at the name itself and does not follow a link. With ec, fs::equivalent returns
        // false on an error instead of throwing, so a link to nowhere is not mistaken for the
        // input. A folder is left to the writer below.
        const fs::file_status st = fs::symlink_status(FsOutFile);
        std::error_code ec;
        if (fs::exists(st) && !fs::is_directory(st) && fs::equivalent(FsInpFile, FsOutFile, ec)) {
            Answer(0, rsCsvSameFile);
            return finish(csvSameFile);
        }
    } catch (...) {
        Answer(0, Format(rsCsvOutputName, {FsInpFile}));
        return finish(csvOutputName);
    }

    // Refused here: a folder, a device or a FIFO at the output's name, a
    // folder that cannot be written, and a second conversion into the same
    // output that is still at work.
    try {
        FOut = std::make_unique<TWriter>(FsOutFile);
    } catch (const EStreamError& e) {
        Answer(0, WithReason(Format(rsCsvOutputOpen, {FsOutFile}), e.Reason()));
        return finish(csvOutputCreate);
    }

    // bEarly marks a stop by cancel or exception, bCut an input that ends in a defect. Together
    // they choose the message, the result and whether the output may replace an existing file.
    bool bEarly = false, bCut = false;
    std::exception_ptr why;
    std::string reason;
    try {
        for (;;) {
            // A cancel is noticed between blocks, not inside one, so a block that has been started
            // is written through.
            if (OnTerminated && OnTerminated()) {
                bEarly = true;
                break;
            }
            if (!inp->ReadBlock()) {
                // A file cut short (its writer stopped) or damaged: the rows
                // before are converted, and the defect is reported.
                if (inp->BrokeOff()) bCut = true;
                break;
            }
            // Counted before the block is written, so a defect reported by WriteData bears the
            // same number as the progress text.
            ++FBlockNo;
            Answer(0, Format(rsCsvBlockRead, {IntToStr(FBlockNo)}));
            WriteSection(*inp);
        }
        // Inside the try on purpose: the last buffer is written here, and a disk that fills up at
        // this point must end in the output failure branch.
        if (!bEarly && !bCut) FOut->Close();
    } catch (...) {
        why = std::current_exception();
        // A read past the end of the block that the break cut short is the break.
        if (FailedAtBreak(*inp, why)) {
            bCut = true;
            why = nullptr;
        } else {
            bEarly = true;
        }
    }
    if (!bEarly && bCut) {
        // The count comes first and the defect second, so the defect is the text that remains in a
        // status line that shows the latest answer.
        Answer(0, Format(rsCsvConverted, {IntToStr(FValues)}));
        Answer(0, QirFileBreaksOffText(FsInpFile, *inp));
        result = csvFailed;
    } else if (!bEarly) {
        result = csvDone;
        Answer(0, Format(rsCsvConverted, {IntToStr(FValues)}));
    } else if (IsOutputFailure(why, reason)) {
        // A full disk is the output's failure, not the input's.
        Answer(0, WithReason(Format(rsToolOutputWrite, {FsOutFile}), reason));
        result = csvOutputCreate;
    } else if (OnTerminated && OnTerminated()) {
        // Also reached when an exception came up after the stop was requested, unless it was the
        // output that failed; that is tested before.
        Answer(0, rsCsvAborted);
        result = csvAborted;
    } else {
        Answer(0, rsCsvFailed);
    }
    // What was written before a cancel, a failure or a defect block stays
    // where it replaces no file; an output that cannot be written to the end
    // (a full disk) is not put in place.
    if (bEarly || bCut) {
        // The reason has already been answered, so a further failure while saving the partial
        // lines changes neither text nor result.
        try {
            FOut->ClosePartial();
        } catch (...) {
        }
    }
    // Both files are let go before the final answer, so its receiver can open the output or start
    // another conversion at once.
    FOut.reset();
    inp.reset();
    return finish(result);
}

// Most block types collect their lines first and write them at the end, so a read that throws
// halfway leaves no partial section. Data, record list and page state blocks have writers of their
// own and return directly.
void TCsvConverter::WriteSection(TDataFile& f)
{
    const char S = Options.CsvSeparator;
    const std::string sep(1, S);
    // Asks for at least two bytes to be left: with a block size of 12, position 10 goes on and
    // position 11 ends the loop. A single leftover byte is not read as an entry.
    auto more = [&f] { return f.BlockPos() + 1 < f.BlockSize(); };
    // A name holding a line break or a separator would make lines or cells of its own.
    auto text = [&f] { return BlankControls(f.ReadString()); };
    auto converterLine = [&] { return sConverterName + sep + "[V" + sConverterVersion + "]"; };
    std::vector<std::string> lines;

    switch (f.BlockType()) {
    case btCreator: {
        // Once a creator text block has been seen, the numeric form is left out, so the creator is
        // not listed again.
        if (FCreatorText) return;
        std::string name = text();
        // Read in statements of their own, because C++ does not fix the order in which the
        // operands of + are evaluated; inside one expression the two words could be swapped. The
        // same holds for the paired reads below.
        Word major = f.ReadWord();
        Word minor = f.ReadWord();
        lines = {"*CREATOR", name + sep + "[V" + IntToStr(major) + "." + IntToStr(minor) + "]", converterLine(), ""};
        break;
    }
    case btCreatorText: {
        std::string name = text();
        std::string version = text();
        FCreatorText = true;
        lines = {"*CREATOR", name + sep + "[V" + version + "]", converterLine(), ""};
        break;
    }
    case btStart: {
        // Kept as stored, without Date2000; TimeCells adds both to the time of a row.
        FStartTime = f.ReadDouble();
        const double t = Date2000 + FStartTime;
        lines = {"*STARTTIME",
                 FormatDateTime(Settings.ShortDateFormat, t, Settings) + sep +
                     FormatDateTime(Settings.LongTimeFormat, t, Settings) + sep,
                 ""};
        break;
    }
    case btModule: {
        std::string line = "NAME";
        while (more()) {
            std::string name = text();
            line += sep + name;
            // Gives this module's column its format entry. The module block has to come before the
            // channel block, which fills in names of existing entries but adds none.
            FChannels.Add(std::make_unique<TFormat>(name));
        }
        lines = {"*MODUL", line};
        break;
    }
    case btClassVersion: {
        std::string line = "ID";
        while (more()) {
            Word cls = f.ReadWord();
            Word ver = f.ReadWord();
            // High byte is the major, low byte the minor number, both in decimal: 0x010A gives
            // V1.10.
            line += sep + "[C" + IntToStr(cls) + " V" + IntToStr(ver >> 8) + "." + IntToStr(ver & 0xFF) + "]";
        }
        lines = {line, ""};
        break;
    }
    case btChannel: {
        std::string line = "TIME";
        int k = 0;
        while (more()) {
            std::string name = text();
            line += sep + name;
            ++k;
            // A channel without a module entry still gets its cell in the header line, but its
            // name is not kept.
            if (k < FChannels.Count()) FChannels.GetItem(k)->sChannelName = name;
        }
        // Sets how many samples WriteData reads per row. It can grow within a run but not shrink,
        // even if a later channel block is shorter.
        FChannelCount = std::max(FChannelCount, k);
        lines = {"*CHANNEL", line, ""};
        // The template is read at the first channel block of a run only: a
        // file that repeats the block does not read it again each time.
        if (!FTemplateRead) {
            FTemplate = ReadFormatTemplate(FsInpFile, sTemplateExt, sTemplateFile);
            FTemplateRead = true;
        }
        // Comes after the names are stored and runs at each channel block, since a repeated block
        // may bring other names.
        LoadFormats(FTemplate.get(), FChannels);
        break;
    }
    case btUnit: {
        // The unit of the time column, which has no entry in the block.
        std::string line = "s";
        while (more()) line += sep + text();
        lines = {"*UNIT", line, ""};
        break;
    }
    case btData:
        WriteData(f);
        return;
    case btLogger: {
        lines = {"*QIR", "Name" + sep + text()};
        // The serial number and the revision are optional, but their order is fixed: the second
        // text in the block is always taken as the serial number.
        if (more()) lines.push_back("SN" + sep + text());
        if (more()) lines.push_back("Revision" + sep + text());
        lines.push_back("");
        break;
    }
    case btTimeDelay: {
        std::string line = "s";
        while (more()) {
            const double v = f.ReadDouble();
            std::string cell;
            // The higher limit has to be tested first: 1020 gives "OVF 0", 1005 "OVF 1", and 1000
            // is still a number. NaN fails both comparisons and is caught with the values below
            // -1000.
            if (v > 1015) cell = "OVF 0";
            else if (v > 1000) cell = "OVF 1";
            else if (v < -1000 || std::isnan(v)) cell = "OVF -1";
            else cell = FormatFloat("0.0", v, Settings);
            line += sep + cell;
        }
        lines = {"*TIMEDELAY", line, ""};
        break;
    }
    case btLimits: {
        std::string alarm = "ALARM", record = "RECRD", limit1 = "LIMIT1", limit2 = "LIMIT2";
        int k = 0;
        while (more()) {
            ++k;
            const Word a = f.ReadWord();
            const Word r = f.ReadWord();
            const float l1 = f.ReadSingle();
            const float l2 = f.ReadSingle();
            alarm += sep;
            record += sep;
            limit1 += sep;
            limit2 += sep;
            // An entry with both words zero gives empty cells. Its limits have been read all the
            // same, to bring the position to the next channel, and the separators keep the columns
            // aligned.
            if (a != 0 || r != 0) {
                const std::string& fmt = FChannels.GetItem(k)->sFormat;
                alarm += IntToStr(a);
                record += IntToStr(r);
                limit1 += FormatFloat(fmt, l1, Settings);
                limit2 += FormatFloat(fmt, l2, Settings);
            }
        }
        lines = {"*LIMITS", alarm, record, limit1, limit2, ""};
        break;
    }
    case btCalibration: {
        std::string rows[6] = {"INFO", "DATE", "X0", "Y0", "X1", "Y1"};
        while (more()) {
            const Word valid = f.ReadWord();
            const std::string info = text();
            const double date = f.ReadDouble();
            float v[4];
            for (float& x : v) x = f.ReadSingle();
            for (std::string& r : rows) r += sep;
            // Tested after all fields are read, for an invalid entry takes up its full length in
            // the block; it leaves an empty cell in each of the six rows.
            if (valid != 0) {
                rows[0] += info;
                rows[1] += FormatDateTime(Settings.ShortDateFormat, date, Settings);
                for (int i = 0; i < 4; ++i) rows[2 + i] += FloatToStr(v[i], Settings);
            }
        }
        lines = {"*CALIBRATION"};
        lines.insert(lines.end(), std::begin(rows), std::end(rows));
        lines.push_back("");
        break;
    }
    case btLoggerName: {
        std::string line = "NAME";
        while (more()) line += sep + text();
        lines = {"*NAME", line, ""};
        break;
    }
    case btClockDiff: {
        std::string line = "s";
        while (more()) {
            const double v = f.ReadDouble();
            // From 100000 on in either direction the number is replaced by a word; 99999 is still
            // written out.
            line += sep + (std::fabs(v) >= 100000 ? std::string("OVERFLOW") : FormatFloat("0", v, Settings));
        }
        lines = {"*TIMEDELAY", line, ""};
        break;
    }
    case btDeviceId: {
        const Word cls = f.ReadWord();
        const Word ver = f.ReadWord();
        const Word pc = f.ReadWord();
        const Word type = f.ReadWord();
        lines = {"*DPF",
                 "Class" + sep + "[" + IntToStr(cls) + "]",
                 "Version" + sep + "[" + IntToStr(ver >> 8) + "." + IntToStr(ver & 0xFF) + "]",
                 "VersionPC" + sep + "[" + IntToStr(pc >> 8) + "." + IntToStr(pc & 0xFF) + "]",
                 "Type" + sep + IntToStr(type),
                 ""};
        break;
    }
    case btDeviceOptions: {
        const int32_t sn = f.ReadLongint();
        const Word options = f.ReadWord();
        lines = {"*DPF2", "SN" + sep + IntToStr(sn), "Options" + sep + IntToStr(options), ""};
        break;
    }
    case btRecordList:
    case btRecordListEx:
        // Outside internal mode the block leaves no lines in the output.
        if (bInternal) WriteRecordList(f, f.BlockType() == btRecordListEx);
        return;
    case btPageState:
        if (bInternal) WritePageState(f);
        return;
    // A block type not listed here is passed over, and the conversion goes on with the next block.
    default:
        return;
    }
    for (const std::string& l : lines) FOut->Line(l);
}

namespace {
// Objects rather than literals, because TimePattern and ValuePattern return pointers to them that
// must stay valid after the call.
const std::string cSecondsPattern = "0.000000";
const std::string cFixedPattern = "0.000";
} // namespace

// Returns the number pattern for a time in seconds, or null where the time is written as a date or
// clock time, which TimeCells then formats. Without a fixed choice in the options, the type of
// entry 0 decides.
const std::string* TCsvConverter::TimePattern() const
{
    switch (Options.CsvTimeColumn) {
    case 1: return &cSecondsPattern;
    case 2:
    case 3:
    case 4:
    case 5: return nullptr;
    default: {
        const TFormat& x = *FChannels.GetItem(0);
        return x.nXType == 1 || x.nXType == 2 ? nullptr : &x.sFormat;
    }
    }
}

// Null means there is no pattern: ValueCell then uses the exponent form for option 2 and
// FloatToStr for option 3. Otherwise the channel's own format applies.
const std::string* TCsvConverter::ValuePattern(int k) const
{
    switch (Options.CsvNumberFormat) {
    case 1: return &cFixedPattern;
    case 2:
    case 3: return nullptr;
    default: return &FChannels.GetItem(k)->sFormat;
    }
}

std::string TCsvConverter::TimeCells(double t)
{
    // t counts days from the start time, so 0.5 gives 43200 seconds.
    const double seconds = t * 86400.0;
    if (const std::string* p = TimePattern()) return FormatFloat(*p, seconds, Settings);
    const double abs = Date2000 + FStartTime + t;
    switch (Options.CsvTimeColumn) {
    case 2: return FormatDateTime(FDateTimeMs, abs, Settings);
    case 3: return FormatDateTime(FDateTime, abs, Settings);
    case 4: return FormatDateTime(FDateTime2, abs, Settings);
    case 5: return FormatDateTime(FDateTime3, abs, Settings);
    default: {
        if (FChannels.GetItem(0)->nXType == 1) {
            // Whole days are split off before the clock time: 1.25 gives "1+06:00:00.000" with the
            // time format HH:mm:ss and a decimal point.
            const double days = std::trunc(t);
            return IntToStr(static_cast<int64_t>(days)) + "+" + FormatDateTime(FRelTime, t - days, Settings);
        }
        return FormatDateTime(FAbsMs, abs, Settings);
    }
    }
}

// Sets bValue for a real sample but never clears it, so after a whole row it tells whether at
// least one cell held a value.
std::string TCsvConverter::ValueCell(int k, float v, bool& bValue)
{
    const uint32_t bits = SampleBits(v);
    // Compared by bit pattern, so just these two markers count as missing; another NaN is counted
    // and formatted as a value.
    if (bits == cNoValueBits || bits == cGapValueBits) return FNanText;
    bValue = true;
    ++FValues;
    if (const std::string* p = ValuePattern(k)) return FormatFloat(*p, v, Settings);
    if (Options.CsvNumberFormat == 2) return FormatFloat("0.000E+00", v, Settings);
    return FloatToStr(v, Settings);
}

void TCsvConverter::WriteData(TDataFile& f)
{
    if (!FDataTag) {
        // Written once per run; the rows of later data blocks follow without a new heading.
        FOut->Line("*DATA");
        FDataTag = true;
    }
    // The fixed patterns ("0.000" and its kin) of each column go by integers:
    // the same bytes, at a fraction of the general formatter's cost.
    std::vector<TFixedFloatFormat> fixed;
    // One more than the channels, as index 0 is the time column, just like in FChannels.
    fixed.reserve(static_cast<std::size_t>(FChannelCount) + 1);
    const std::string* tp = TimePattern();
    // An empty string stands for "no pattern"; such a column takes the general way through
    // TimeCells or ValueCell.
    fixed.emplace_back(tp ? *tp : std::string());
    for (int k = 1; k <= FChannelCount; ++k) {
        const std::string* vp = ValuePattern(k);
        fixed.emplace_back(vp ? *vp : std::string());
    }
    const char S = Options.CsvSeparator;
    std::string row;
    while (f.BlockPos() + 1 < f.BlockSize()) {
        const double t = f.ReadDouble();
        // A bad time ends this block: its remaining rows are dropped, those already written stay,
        // and Run goes on with the next block.
        if (!IsValidDataTime(FBlockNo, t, OnDefect)) return;
        row.clear();
        if (fixed[0].Fixed()) fixed[0].Append(row, t * 86400.0, Settings);
        else row = TimeCells(t);
        bool bValue = false;
        // A row is one double and FChannelCount singles, 20 bytes for three channels. All of them
        // must be read even if they hold no value, or the next row would start at the wrong place.
        for (int k = 1; k <= FChannelCount; ++k) {
            const float v = f.ReadSingle();
            row += S;
            const TFixedFloatFormat& cell = fixed[static_cast<std::size_t>(k)];
            const uint32_t bits = SampleBits(v);
            // This path bypasses ValueCell and so repeats its marker test and its counting; a
            // change to one has to be made in the other.
            if (cell.Fixed() && bits != cNoValueBits && bits != cGapValueBits) {
                bValue = true;
                ++FValues;
                cell.Append(row, v, Settings);
            } else {
                row += ValueCell(k, v, bValue);
            }
        }
        // A row whose samples are all markers is left out, whatever text stands for a missing
        // value.
        if (bValue) FOut->Line(row);
    }
}

// Writes with a fixed semicolon, whatever column separator is chosen. The lines are collected
// first, so a read that throws leaves nothing of the list in the output.
void TCsvConverter::WriteRecordList(TDataFile& f, bool bExtended)
{
    const std::string type0 = Settings.ShortDateFormat + " " + Settings.LongTimeFormat;
    auto f1 = [&](float v) { return FormatFloat("0.0", v, Settings) + ";"; };
    // Zero and NaN both mean that there is nothing to show for this column.
    auto adcCell = [&](float v) { return v == 0 || std::isnan(v) ? std::string("---;") : f1(v); };
    auto version = [](Word v) {
        // The digits are hexadecimal: 0x0315 gives "[03.15]", while 0 and 0x0200 give "---".
        return v == 0 || v == 0x0200 ? std::string("---") : "[" + Hex2(v >> 8) + "." + Hex2(v) + "]";
    };

    std::vector<std::string> lines = {"*QirLo"};
    lines.push_back("read out;" + FormatDateTime(type0, f.ReadDouble(), Settings));
    const int32_t m = f.ReadLongint();
    lines.push_back("records;" + IntToStr(m));
    if (!bExtended) {
        lines.push_back("rec;date;adc;pofs;L1;L2;L3;L4;QirNy");
        lines.push_back(";;V;mbar;mbar;mbar;mbar;mbar;version");
    } else {
        lines.push_back("rec;date;packet;adc;pref;pofs;L1;L2;L3;L4;QirNy;res;info");
        lines.push_back(";;;V;mbar;mbar;mbar;mbar;mbar;mbar;version;;");
    }
    for (int32_t i = 0; i < m; ++i) {
        std::string line = IntToStr(f.ReadLongint()) + ";";
        line += FormatDateTime(type0, Date2000 + f.ReadDouble(), Settings) + ";";
        if (bExtended) {
            const Word packet = f.ReadWord();
            line += "[";
            // Highest bit first, always 16 characters: 0x8001 gives a 1, fourteen dashes and a 1.
            for (int bit = 15; bit >= 0; --bit) line += (packet >> bit) & 1 ? '1' : '-';
            line += "];";
        }
        line += adcCell(f.ReadSingle());
        // The extended record has one more value, pref, ahead of pofs and L1 to L4; the count has
        // to match the header lines above.
        for (int j = 0; j < (bExtended ? 6 : 5); ++j) line += f1(f.ReadSingle());
        const Word v = f.ReadWord();
        if (bExtended) {
            line += version(v) + ";";
            line += IntToStr(f.ReadWord()) + ";";
            line += IntToStr(f.ReadWord());
        } else {
            line += version(v);
        }
        lines.push_back(std::move(line));
    }
    lines.push_back("");
    for (const std::string& l : lines) FOut->Line(l);
}

void TCsvConverter::WritePageState(TDataFile& f)
{
    const std::string sep(1, Options.CsvSeparator);
    const std::string type0 = Settings.ShortDateFormat + " " + Settings.LongTimeFormat;
    const Word state = f.ReadWord();
    std::vector<std::string> lines = {"*QirLo_3", "Version" + sep + IntToStr(state) + sep + (state == 0 ? "ok" : "?")};
    // The remaining fields are read for state 0 alone; with another state the section ends after
    // its version line, marked "?".
    if (state == 0) {
        const int16_t number = f.ReadSmallint();
        const int16_t group = f.ReadSmallint();
        const Word clock = f.ReadWord();
        const double page = f.ReadDouble();
        const double file = f.ReadDouble();
        lines.push_back("#" + IntToStr(number) + sep + "Group: " + IntToStr(group) + sep + "RTC: " + IntToStr(clock) +
                        sep + "PageTime:" + sep + FormatDateTime(type0, Date2000 + page, Settings) + sep +
                        "FileTime:" + sep + FormatDateTime(type0, Date2000 + file, Settings));
    }
    lines.push_back("");
    for (const std::string& l : lines) FOut->Line(l);
}

// ---- the worker ----

TConvertThread* TConvertThread::Create(TAnswerProc AnswerProc, const std::string& sInpFile, const std::string& sOutFile,
                                       std::function<void(const std::string&)> DefectBox)
{
    // Started after the constructor has finished, so Execute finds the callbacks in place. The
    // thread frees itself when it ends: the caller must not delete it, nor use the pointer after
    // that.
    auto* t = new TConvertThread(std::move(AnswerProc), sInpFile, sOutFile, std::move(DefectBox));
    t->Start();
    return t;
}

TConvertThread::TConvertThread(TAnswerProc AnswerProc, const std::string& sInpFile, const std::string& sOutFile,
                               std::function<void(const std::string&)> DefectBox)
    : FAnswerProc(std::move(AnswerProc)), FDefectBox(std::move(DefectBox)), FConverter(CsvOptions, sInpFile, sOutFile)
{
    FreeOnTerminate = true;
    // The callbacks hold a plain this, which is sound as the converter is a member and does not
    // outlive the thread object.
    FConverter.OnAnswer = [this](unsigned Index, const std::string& sText) { Answer(Index, sText); };
    FConverter.OnTerminated = [this] { return Terminated(); };
    FConverter.OnDefect = [this](const std::string& sText) {
        // Shows the defect on the main thread while the worker waits, so no further rows are
        // converted until the box returns.
        Synchronize([this, sText] {
            if (FDefectBox) FDefectBox(sText);
        });
    };
}

// The returned code is not needed here, since Run has already sent it as its last answer.
void TConvertThread::Execute() { FConverter.Run(); }

void TConvertThread::Answer(unsigned Index, const std::string& sText)
{
    // The fields can carry the answer across threads without a lock because Synchronize returns
    // after DoAnswer has run; the next answer cannot overwrite them earlier.
    FAnswerIndex = Index;
    FAnswerText = sText;
    Synchronize([this] { DoAnswer(); });
}

void TConvertThread::DoAnswer()
{
    // Runs on the main thread, so the receiver may touch the window.
    if (FAnswerProc) FAnswerProc(FAnswerIndex, FAnswerText);
}
