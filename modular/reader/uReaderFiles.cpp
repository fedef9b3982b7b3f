/*
 * Turns the module list filled by the reader jobs into list rows, output files, file names and
 * program calls. RecordRows fits between the two jobs, while records still hold just their start
 * and last pages. PlanFiles then moves the selected records into TFiles and empties the module
 * list, so anything needed from that list must be taken before. MakeFileName and AfterSavePrograms
 * work on the finished plan, the latter using the names stored in the files.
 */
#include "modular/reader/uReaderFiles.h"

#include <algorithm>
#include <cctype>

#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

namespace modular {

namespace {
constexpr uint16_t cAirBoxModuleClass = 16;

// A name must be free both on disk and in Taken. If "A.qir" and "A_1.qir" are in use, the result
// is "A_2.qir"; the search goes on until a free name turns up.
std::string Numbered(const std::string& Base, const std::string& Ext, const std::vector<std::string>& Taken)
{
    auto free = [&](const std::string& f) {
        return std::find(Taken.begin(), Taken.end(), f) == Taken.end() && !CheckFileExists(f);
    };
    if (free(Base + Ext)) return Base + Ext;
    for (int i = 1;; ++i)
        if (const std::string f = Base + "_" + std::to_string(i) + Ext; free(f)) return f;
}

std::string Cased(std::string s, bool bUpper)
{
    // The cast to uint8_t matters: toupper and tolower are undefined for negative char values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(bUpper ? std::toupper(uint8_t(c)) : std::tolower(uint8_t(c)));
    return s;
}
} // namespace

int64_t RecordStartTime(const TRecord& Rec) { return Rec.PageCount() > 0 ? Rec.Page(0)->GetTime() : 0; }

// Page(1) counts as the last page, so the result holds for records from the search, not for ones
// refilled with their full pages. Virtual pages 5 to 8 give 4.
int RecordPages(const TModul& Modul, const TRecord& Rec)
{
    if (Rec.PageCount() < 2) return Rec.PageCount();
    const int a = Modul.GetVirtualPageNo(Rec.Page(0)->FNo), b = Modul.GetVirtualPageNo(Rec.Page(1)->FNo);
    return b >= a ? b - a + 1 : 0;
}

std::vector<TRecordRow> RecordRows(const TModuls& Moduls)
{
    int rows = 0;
    for (int m = 0; m < Moduls.Count(); ++m) rows = std::max(rows, Moduls.GetItem(m)->Count());
    std::vector<TRecordRow> out;
    for (int i = 0; i < rows; ++i) {
        TRecordRow row;
        row.Index = i;
        for (int m = 0; m < Moduls.Count(); ++m) {
            const TModul& mod = *Moduls.GetItem(m);
            // Modules may have fewer records than rows; this relies on GetItem giving null for an
            // index past the end.
            const TRecord* rec = mod.GetItem(i);
            if (!rec) continue;
            const int64_t t = RecordStartTime(*rec);
            // Start times 100, 90, 90 give StartTime 90 and SameStart false: the flag stays false
            // although the third equals the minimum. A record without pages takes part with time
            // 0.
            if (row.Modules == 0) row.StartTime = t;
            else if (t != row.StartTime) row.SameStart = false;
            row.StartTime = std::min(row.StartTime, t);
            ++row.Modules;
            row.Pages += RecordPages(mod, *rec);
            if (Moduls.bGulvoAirBox && !row.bAirBox && mod.FID_Class == cAirBoxModuleClass) {
                row.bAirBox = true;
                row.AirBox = rec->GulvoAirBox;
            }
        }
        out.push_back(row);
    }
    return out;
}

void PlanFiles(TModuls& Moduls, TFiles& Files, const std::function<void()>& Idle, bool bOneFile)
{
    Files.Clear();
    TFile* single = bOneFile ? &Files.Add(std::make_unique<TFile>()) : nullptr;
    int rows = 0;
    for (int m = 0; m < Moduls.Count(); ++m) rows = std::max(rows, Moduls.GetItem(m)->Count());
    for (int i = 0; i < rows; ++i) {
        TFile* file = single;
        for (int m = 0; m < Moduls.Count(); ++m) {
            if (Idle) Idle();
            TModul& mod = *Moduls.GetItem(m);
            TRecord* rec = mod.GetItem(i);
            if (!rec || !rec->FSelected) continue;
            if (!file) file = &Files.Add(std::make_unique<TFile>());
            // Channels are made while the module's descriptions still exist, before Moduls is
            // cleared below.
            rec->CreateChannels(mod.FChannelInfos);
            // The row loop counts on the remaining records keeping their indexes when one is
            // handed over.
            file->Add(mod.GetRecord(i));
        }
    }
    Files.FQirName = Moduls.FQirName;
    Files.FQirFileNameExt = Moduls.FQirFileNameExt;
    Files.FQirSN = Moduls.FQirSN;
    Files.FQirRev = Moduls.FQirRev;
    Files.bGulvoAirBox = Moduls.bGulvoAirBox;
    Moduls.Clear();
    // The single file was added before any record was seen; dropping it when empty lets the check
    // below raise EQir(20) in this mode too. Moduls is already empty by then.
    if (single && single->Count() == 0) Files.Clear();
    if (Files.Count() == 0) throw EQir(20);
}

// Replaces byte by byte, so the length stays the same and bytes from 128 up pass unchanged:
// "A/B:1" becomes "A_B_1".
std::string SafeFileText(const std::string& s)
{
    std::string out = s;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || std::string_view("/\\*?\"<>|:").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

// Folder is joined as it stands and has to end with its separator. An unknown Index gives an empty
// name.
std::string MakeFileName(const TFiles& Files, int Index, const std::string& Folder, const std::string& sQir,
                         const std::string& Text, const std::string& Ext, const std::vector<std::string>& Taken)
{
    const TFile* file = Files.GetItem(Index);
    if (!file) return {};
    if (Files.bGulvoAirBox)
        for (int k = 0; k < file->Count(); ++k) {
            const TRecord& rec = *file->GetItem(k);
            if (rec.FModulClass != cAirBoxModuleClass) continue;
            if (!rec.GulvoAirBox.sFileName.empty())
                return Numbered(Folder + SafeFileText(rec.GulvoAirBox.sFileName), Cased(Ext, rec.GulvoAirBox.bStatic),
                                Taken);
            // Only the first class-16 record is considered; if its name is empty, the time stamp
            // form below is used.
            break;
        }
    int64_t t = 0;
    bool any = false;
    for (int k = 0; k < file->Count(); ++k) {
        const TRecord& rec = *file->GetItem(k);
        if (rec.PageCount() == 0) continue;
        const int64_t s = RecordStartTime(rec);
        // The any flag marks the first record with pages, since a start time of 0 could not be
        // told from the initial t.
        if (!any || s < t) t = s;
        any = true;
    }
    const std::string stamp = FormatDateTime("yymmdd_hhnnss", Date2000 + TicksToDays(t));
    return Numbered(Folder + SafeFileText(sQir + Text) + "_" + stamp, Ext, Taken);
}

// In mode 3 the converter calls come first, then the viewer calls: 12 files give 12 + 10 = 22
// entries. Modes outside 1 to 4 give an empty list.
std::vector<TAfterSaveProgram> AfterSavePrograms(const TFiles& Files, int OutputMode)
{
    std::vector<TAfterSaveProgram> out;
    if (OutputMode == 1 || OutputMode == 3)
        for (int i = 0; i < Files.Count(); ++i) {
            const std::string& f = Files.GetItem(i)->FName;
            out.push_back({"qir2csv.exe", {f, ReplaceFileExt(f, ".csv")}});
        }
    if (OutputMode == 2 || OutputMode == 3)
        for (int i = 0; i < std::min(Files.Count(), 10); ++i) out.push_back({"qir_viewer.exe", {Files.GetItem(i)->FName}});
    if (OutputMode == 4)
        for (int i = 0; i < Files.Count(); ++i) out.push_back({"qir_output.exe", {Files.GetItem(i)->FName}});
    return out;
}

} // namespace modular
