/*
 * Turns one scanned recording into what a save needs: a model stamped with the recording's
 * identity, a start text, an output name, a row limit and a tick window. The functions keep no
 * state between calls.
 */
#include "readers/card/uCardJob.h"

#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"

#include <algorithm>
#include <cmath>

namespace card {

TQir* CreateCardModel(TQirList& Models, const TCardRecord& Rec)
{
    Models.Clear();
    const TCardClusterInfo& i = Rec.Info;
    TQir* m = Models.Add(CreateModel(FindModelClass(i.QIR_CLASS, i.QIR_VER_PC)));
    // The list already holds the new model when this throws, still without the recording's
    // identity.
    if (!m->IsKnownVersion(i.QIR_CLASS, i.QIR_VER_PC)) throw EQir(30);
    m->ID_CLASS = i.QIR_CLASS;
    m->ID_VER_PC = i.QIR_VER_PC;
    m->ID_VER = i.QIR_VER;
    return m;
}

std::string CardRecordStartText(const TCardRecord& Rec)
{
    return FormatDateTimeType(0, Date2000 + TicksToDays(Rec.Info.Time));
}

TFileNameEx ProposeCardFileName(const TCardRecord& Rec, uint32_t SN, const std::string& Folder,
                                const std::string& Ext, const std::string& sQir)
{
    TFileNameEx f{Folder, MakeTimeFileName(sQir, SN, "", TicksToDays(Rec.Info.Time)), "", Ext};
    TFileNameEx unique = f;
    if (MakeUniqueFileName(unique)) return unique;
    return f;
}

uint32_t CardFileLimit(bool bMaximum, uint32_t User)
{
    return bMaximum ? cMaxFileLimit : std::max(User, cMinFileLimit);
}

TCutWindow CutTimeWindow(double BeginSeconds, double EndSeconds, int64_t TMin, int64_t TMax)
{
    // To the nearest tick: the fields show seconds with fewer digits than the
    // ticks hold, and a truncated end would lose the last sample of an
    // untouched span.
    auto ticks = [](double Seconds) -> int64_t {
        const double t = Seconds * 1024000.0;
        // The negated test also sends NaN to 0, and the two limits keep llround within int64.
        if (!(t > -9e18)) return int64_t(0);
        return t < 9e18 ? int64_t(std::llround(t)) : int64_t(9e18);
    };
    int64_t b = ticks(BeginSeconds);
    int64_t e = ticks(EndSeconds);
    const int64_t span = TMax - TMin;
    if (b < 0) b = 0;
    if (e < b) e = b;
    if (e > span) e = span;
    // With TMin 1000 and a span of 10240000 ticks, 2 s to 5 s gives {1, 2049000, 5121000}; 0 s to
    // 10 s gives the default, mode 0.
    if (b > 0 || e < span) return {1, TMin + b, TMin + e};
    return {};
}

} // namespace card
