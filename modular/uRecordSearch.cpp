/*
 * Finds the recordings in a module's page ring by walking from the newest page back towards the
 * oldest. It works in virtual page numbers, which run in age order from 0, and converts to real
 * ones to read headers. Each recording found becomes a TRecord with two header pages, start and
 * last, and the walk goes on before its start page. It ends when DecPageNo returns false, when a
 * header cannot be used, or when a recording's start has been overwritten.
 */
#include "modular/uRecordSearch.h"

#include "device/uMemory.h" // DecPageNo

namespace modular {

void TRecordSearch::AddRecord(TModul& Modul, std::unique_ptr<TPage> Start, std::unique_ptr<TPage> Last)
{
    auto rec = std::make_unique<TRecord>();
    rec->AddPage(std::move(Start));
    rec->AddPage(std::move(Last));
    Modul.Add(std::move(rec));
    // A skipped header counts as a memory error only once an older recording turns up behind it.
    // Clearing the flag allows one more skip before the next recording.
    if (FFlavour == TFlavour::QirKa && FSkipped) {
        FMemErr = true;
        FSkipped = false;
    }
}

// Null with Error set means a bad page number, a page with Error set means an invalid header.
// Callers test Error before touching the page.
std::unique_ptr<TPage> TRecordSearch::Header(const TModul& Modul, uint16_t R, const std::string& sCase,
                                             const std::string& sName, std::string& Error)
{
    Error.clear();
    if (!Modul.IsValidPageNo(R)) {
        Error = sCase + " (invalid pointer " + sName + ")";
        return nullptr;
    }
    auto page = std::make_unique<TPage>(FFlavour);
    page->FNo = R;
    if (ReadHeader) ReadHeader(R, *page);
    // ReadHeader gets the page by reference, so the number is set again whatever the callback left
    // there.
    page->FNo = R;
    if (!page->IsValid()) Error = sCase + " (invalid page header [" + sName + "])";
    return page;
}

namespace {
std::unique_ptr<TPage> CopyOf(const TPage& Page)
{
    auto p = std::make_unique<TPage>(Page.Flavour());
    p->New(Page);
    return p;
}
} // namespace

void TRecordSearch::SearchRecords(TModul& Modul)
{
    FSkipped = false;
    uint16_t V0 = Modul.GetVirtualPageNo(Modul.FLastPageNo);
    Log("last page= " + std::to_string(Modul.FLastPageNo));
    std::string error;
    for (;;) {
        const int pages = FnProgressPages > 0 ? FnProgressPages : 1;
        // Rises as V0 falls: with EndPage 199, FnProgress 0 and 200 pages, V0 = 99 gives 50.
        const int percent = (Modul.EndPage() + FnProgress - V0) * 100 / pages;
        if (percent != FLastPercent) {
            FLastPercent = percent;
            if (Progress) Progress(percent);
        }
        Log("");
        Log("Record= " + std::to_string(Modul.Count()));
        const uint16_t R0 = Modul.GetRealPageNo(V0);
        Log("R0= " + std::to_string(R0));

        // Case 1: the newest page cannot be used.
        std::unique_ptr<TPage> A = Header(Modul, R0, "case 1", "R0", error);
        if (!A) {
            Log(error);
            return;
        }
        if (!error.empty()) {
            Log(error);
            // The QirKa reader skips one invalid newest header (a page being
            // written, for instance) and tries the page before it.
            if (FFlavour == TFlavour::Zeb || FSkipped) return;
            FSkipped = true;
            if (!DecPageNo(V0)) return;
            continue;
        }

        // Case 2: the page starts its own recording.
        if (A->IsStartPage()) {
            // Copied in a statement of its own: inside the call, A could be moved from before the
            // copy is made.
            auto start = CopyOf(*A);
            AddRecord(Modul, std::move(start), std::move(A));
            Log("case 2 (ok)");
            if (!DecPageNo(V0)) return;
            continue;
        }

        // Case 3: the start page it names is still in the ring.
        const uint16_t R1 = A->GetStartPageNo();
        Log("R1= " + std::to_string(R1));
        const uint16_t V1 = Modul.GetVirtualPageNo(R1);
        std::unique_ptr<TPage> B = Header(Modul, R1, "case 3", "R1", error);
        // A start page newer than the last page cannot belong to this recording. The checks run in
        // this order because B is null when the page number was invalid.
        if (error.empty() && V1 > V0) error = "case 3 (V1 > V0)";
        if (error.empty() && !B->IsStartPage()) error = "case 3 (no start page)";
        if (error.empty()) {
            AddRecord(Modul, std::move(B), std::move(A));
            Log("case 3 (ok)");
            // Pages V1 to V0 are all covered by this recording, so the search resumes just before
            // its start page.
            V0 = V1;
            if (!DecPageNo(V0)) return;
            continue;
        }
        Log(error);

        // The start page was overwritten. Case 4: nothing older is left.
        if (V0 == 0) {
            auto start = CopyOf(*A);
            AddRecord(Modul, std::move(start), std::move(A));
            Log("case 4 (ok)");
            return;
        }
        // Cases 5 and 6: the recording reaches back to the oldest page, or
        // to the one after it.
        for (uint16_t first = 0; first <= 1; ++first) {
            const std::string sCase = first == 0 ? "case 5" : "case 6";
            const uint16_t R = Modul.GetRealPageNo(first);
            Log("R1= " + std::to_string(R));
            // Only a valid header is asked for here, not a start page, since the real one is gone.
            // A is moved only on success, so the second pass still owns it.
            B = Header(Modul, R, sCase, "R1", error);
            if (error.empty()) {
                AddRecord(Modul, std::move(B), std::move(A));
                Log(sCase + " (ok)");
                return;
            }
            Log(error);
        }
        Log("case 7 (error)");
        return;
    }
}

} // namespace modular
