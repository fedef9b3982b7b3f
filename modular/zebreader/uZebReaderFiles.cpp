/*
 * Compares the module at the end of the list, the one read last, with those before it, by name or
 * by start tick, and hands the list on to the file planner.
 */
#include "modular/zebreader/uZebReaderFiles.h"

#include "modular/reader/uReaderFiles.h"

namespace zebreader {

using namespace modular;

bool NewestLoggerReadBefore(const TModuls& Moduls)
{
    const int n = Moduls.Count();
    if (n < 2) return false;
    const std::string& name = Moduls.GetItem(n - 1)->FID_Name;
    for (int m = 0; m < n - 1; ++m)
        if (Moduls.GetItem(m)->FID_Name == name) return true;
    return false;
}

int SameStartRecord(const TModuls& Moduls)
{
    if (Moduls.Count() < 2) return -1;
    const TModul& first = *Moduls.GetItem(0);
    const TRecord* chosen = nullptr;
    for (int i = 0; i < first.Count(); ++i)
        if (const TRecord* r = first.GetItem(i); r && r->FSelected) chosen = r;
    // The last selected recording counts even if it has no pages: the search does not fall back to
    // an earlier one.
    if (!chosen || chosen->PageCount() == 0) return -1;
    const int64_t start = RecordStartTime(*chosen);
    const TModul& last = *Moduls.GetItem(Moduls.Count() - 1);
    for (int i = 0; i < last.Count(); ++i) {
        const TRecord* r = last.GetItem(i);
        if (r && r->PageCount() > 0 && RecordPages(last, *r) > 0 && RecordStartTime(*r) == start) return i;
    }
    return -1;
}

void PlanZebFiles(TModuls& Moduls, TFiles& Files, bool bMultiple, const std::function<void()>& Idle)
{
    // Read here because PlanFiles empties the list; no module gives an empty serial number.
    Moduls.FQirSN = Moduls.Count() > 0 ? std::to_string(Moduls.GetItem(0)->FID_SN) : std::string();
    Moduls.FQirRev = "0";
    PlanFiles(Moduls, Files, Idle, bMultiple);
}

} // namespace zebreader
