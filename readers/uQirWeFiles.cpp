/*
 * Turns the selected recordings into a list of output files and works out names and follow-up
 * programs for them. PlanFiles moves the sample lists out of the modules and empties the module
 * list, so IsReadBefore and FindSameStart have an answer only before it. MakeFileName and
 * AfterSavePrograms then work on the plan alone; the latter needs FName and bInvalid already set.
 */
#include "readers/uQirWeFiles.h"

#include <algorithm>
#include <cmath>

#include "device/uQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

namespace qirwe {

void PlanFiles(TModuls& Moduls, TFiles& Files, bool bMultiple, const std::function<void()>& Idle)
{
    int N = 0;
    for (int m = 0; m < Moduls.Count(); ++m) N = std::max(N, Moduls.GetItem(m)->Count());
    if (bMultiple) Files.Add();
    for (int i = 0; i < N; ++i) {
        bool first = true;
        for (int m = 0; m < Moduls.Count(); ++m) {
            TModul& modul = *Moduls.GetItem(m);
            TRecord* rec = modul.GetItem(i);
            if (!rec || !rec->FSelected) continue;
            if (Idle) Idle();
            // The file is begun by the first module with recording i selected; other modules with
            // the same i selected share it.
            if (!bMultiple && first) Files.Add();
            first = false;
            // Must come before the move: once a list is taken, the record no longer reaches it,
            // and MakeFileName needs its FQir.
            modul.PrepareDataChannels(i);
            TFile& file = *Files.GetItem(Files.Count() - 1);
            for (int k = 0; k < cRecordChannels; ++k)
                if (auto c = rec->GetDataChannel(k)) file.Add(std::move(c));
        }
    }
    Moduls.Clear();
    // Cannot happen in multiple-logger mode, where a file was added at the start.
    if (Files.Count() == 0) throw EQir(20);
}

std::string MakeFileName(const TFiles& Files, int Index, const std::string& Path, const std::string& sQir,
                         const std::string& Ext)
{
    const TFile* f = Files.GetItem(Index);
    // A file without samples keeps time 0, the start of 2000.
    int64_t T = 0;
    std::string N;
    if (f) {
        bool any = false;
        for (int k = 0; k < f->Count(); ++k) {
            const TDataChannel& c = *f->GetItem(k);
            if (c.Count() == 0) continue;
            T = any ? std::max(T, c.GetItem(0).FTime) : c.GetItem(0).FTime;
            any = true;
        }
        if (f->Count() > 0) {
            const TQir* first = f->GetItem(0)->FQir;
            const uint32_t sn = first ? first->SN : 0;
            N = std::to_string(sn);
            for (int k = 1; k < f->Count(); ++k) {
                const TQir* q = f->GetItem(k)->FQir;
                // Loggers 1234 and 1300 give x1234; a list without a model counts as 0.
                if ((q ? q->SN : 0) != sn) {
                    N = "x" + N;
                    break;
                }
            }
        }
    }
    const std::string base = Path + sQir + N + "_" + FormatDateTime("yymmdd_hhnnss", Date2000 + TicksToDays(T));
    return MakeNumberedFileName(base, Ext);
}

bool IsReadBefore(const TModuls& Moduls)
{
    const TModul* newest = Moduls.GetItem(Moduls.Count() - 1);
    if (!newest || !newest->FQir) return false;
    for (int m = 0; m < Moduls.Count() - 1; ++m) {
        const TQir* q = Moduls.GetItem(m)->FQir;
        if (q && q->SN == newest->FQir->SN) return true;
    }
    return false;
}

int FindSameStart(const TModuls& Moduls)
{
    const TModul* first = Moduls.GetItem(0);
    const TModul* newest = Moduls.GetItem(Moduls.Count() - 1);
    if (!first || !newest || first == newest) return -1;
    // Stays a day before 2000 when nothing is selected, which matches no start from 2000 on.
    double R = -1.0;
    for (int i = 0; i < first->Count(); ++i)
        if (first->GetItem(i)->FSelected) {
            R = first->GetItem(i)->GetStartTime();
            break;
        }
    for (int i = 0; i < newest->Count(); ++i)
        if (StartedTogether(newest->GetItem(i)->GetStartTime(), R)) return i;
    return -1;
}

std::vector<TAfterSaveProgram> AfterSavePrograms(const TFiles& Files, int OutputMode, bool bOemEdition)
{
    std::vector<TAfterSaveProgram> out;
    const std::string csv = bOemEdition ? "fyncsv.exe" : "qir2csv.exe";
    const std::string viewer = bOemEdition ? "fyn_viewer.exe" : "qir_viewer.exe";
    if (OutputMode == 1 || OutputMode == 3)
        for (int i = 0; i < Files.Count(); ++i) {
            const TFile& f = *Files.GetItem(i);
            if (!f.bInvalid) out.push_back({csv, {f.FName, ReplaceFileExt(f.FName, ".csv")}});
        }
    // Invalid files use up places among the ten: with 12 files and only the third invalid, the
    // viewer is listed nine times.
    if (OutputMode == 2 || OutputMode == 3)
        for (int i = 0; i < std::min(Files.Count(), 10); ++i) {
            const TFile& f = *Files.GetItem(i);
            if (!f.bInvalid) out.push_back({viewer, {f.FName}});
        }
    return out;
}

} // namespace qirwe
