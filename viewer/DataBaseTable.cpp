// The table window of the data model: at most 50 rows merged by time over the
// shown curves, moved row by row or rebuilt by a jump. Nothing is built for the
// whole file: a jump costs one halving search per curve, a move one step per
// curve.
//
// Per curve two cursors frame the window: FTable_FirstRow is the sample just
// above the first row (-2 nothing above, -1 after a jump beyond the curve's
// end: moving up starts at its last sample), FTable_LastRow the sample just
// below the last row (-2 after a jump before its start: growing down starts at
// sample 0, -1 nothing below).
#include "viewer/DataBase.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

namespace {

constexpr int cNoSample = -1;
constexpr int cBeforeStart = -2;

int Next(int Index, std::size_t Count)
{
    if (Index < 0) return Index;
    return static_cast<std::size_t>(Index) + 1 < Count ? Index + 1 : cNoSample;
}

int Previous(int Index)
{
    if (Index == cNoSample) return cNoSample;
    return Index <= 0 ? cBeforeStart : Index - 1;
}

} // namespace

bool TDataBase::Cursor_PositionGet(int Index, double& X, double& Y) const
{
    if (Index != 0 && Index != 1) return false;
    const TChartCursor& c = FChartState.Cursors[Index];
    X = c.XValue;
    Y = c.Y;
    return c.bShown;
}

const TChartSeries* TDataBase::Table_Sample(int Curve, int Index) const
{
    if (Index < 0 || !Curve_IsValid(Curve)) return nullptr;
    const TChartSeries* s = FChartState.Series[Curve].get();
    return static_cast<std::size_t>(Index) < s->Count() ? s : nullptr;
}

void TDataBase::Table_FindTime(int Curve, double Time, int& First, int& Last) const
{
    // Whole microseconds, the file's resolution: a record time comes from
    // days and may be a hair off the second it was taken at, and a time
    // typed as the table shows it must still find that record.
    const TChartSeries& s = *FChartState.Series[Curve];
    const int64_t t = SecondsToMicros(Time);
    const auto at = [&s](int i) { return SecondsToMicros(s.X(i)); };
    const int n = static_cast<int>(s.Count());
    First = 0;
    Last = n - 1;
    if (at(First) > t) {
        First = Last = cBeforeStart;
    } else if (at(Last) < t) {
        First = Last = cNoSample;
    } else if (at(First) == t) {
        Last = First;
    } else if (at(Last) == t) {
        First = Last;
    } else {
        while (Last - First > 1) {
            int Mid = (First + Last) / 2;
            const int64_t x = at(Mid);
            if (x < t) First = Mid;
            else if (x > t) Last = Mid;
            else {
                First = Last = Mid;
                break;
            }
        }
    }
}

void TDataBase::Table_SetFirstRow(double Time)
{
    FTable_ActiveRow = {};
    FTable_FirstRow = {};
    FTable_LastRow = {};
    FTable_Rows.clear();
    const int n = Curve_Count();
    for (int k = 0; k < n; ++k) FTable_ActiveRow.Add(Curve_IsActive(k) ? 1 : 0);
    // Only curves with samples count: a shown curve without points has no end.
    double Tmax = -1;
    for (int k = 0; k < n; ++k)
        if (Curve_IsAvailable(k) && FChartState.Series[k]->XMax() > Tmax) Tmax = FChartState.Series[k]->XMax();
    const double T = Time > Tmax ? Tmax : Time;
    for (int k = 0; k < n; ++k) {
        int First = cNoSample, Last = cNoSample;
        if (Curve_IsAvailable(k)) Table_FindTime(k, T, First, Last);
        FTable_FirstRow.Add(First);
        FTable_LastRow.Add(Last);
    }
    if (FActionProc) FActionProc(0);
}

// A row below the window (bAtEnd) or above it: per curve the next sample in
// that direction; the row's time is the earliest (below) or latest (above) of
// them, and the samples at another time wait for a later row.
void TDataBase::Table_AddRow(bool bAtEnd)
{
    TDataBaseRow& from = bAtEnd ? FTable_LastRow : FTable_FirstRow;
    TDataBaseRow& other = bAtEnd ? FTable_FirstRow : FTable_LastRow;
    TDataBaseRow row;
    const int n = static_cast<int>(from.Items.size());
    for (int k = 0; k < n; ++k) {
        int c = cNoSample;
        if (Curve_IsAvailable(k)) {
            const int at = from.GetItem(k);
            if (bAtEnd) c = at == cBeforeStart ? 0 : at;
            else if (at == cNoSample) c = static_cast<int>(FChartState.Series[k]->Count()) - 1;
            else if (at != cBeforeStart) c = at;
            if (!Table_Sample(k, c)) c = cNoSample;
        }
        row.Add(c);
    }
    for (int k = 0; k < n; ++k) {
        const int c = row.GetItem(k);
        if (c < 0) continue;
        const double x = FChartState.Series[k]->X(c);
        if (row.FTime == -1 || (bAtEnd ? x < row.FTime : x > row.FTime)) row.FTime = x;
    }
    if (row.FTime == -1) return; // nothing further that way
    for (int k = 0; k < n; ++k) {
        const int c = row.GetItem(k);
        if (c < 0) continue;
        const TChartSeries& s = *FChartState.Series[k];
        if (s.X(c) != row.FTime) {
            row.SetItem(k, cNoSample);
            continue;
        }
        // right after a jump both cursors stand on the same sample
        if (FTable_FirstRow.GetItem(k) == FTable_LastRow.GetItem(k))
            other.SetItem(k, bAtEnd ? Previous(c) : Next(c, s.Count()));
        from.SetItem(k, bAtEnd ? Next(c, s.Count()) : Previous(c));
    }
    if (bAtEnd) FTable_Rows.push_back(std::move(row));
    else FTable_Rows.push_front(std::move(row));
    if (Table_RowCount() > Table_GetMaxRows()) bAtEnd ? Table_DropFirstRow() : Table_DropLastRow();
}

void TDataBase::Table_AddRowAtEnd() { Table_AddRow(true); }
void TDataBase::Table_AddRowAtTop() { Table_AddRow(false); }

void TDataBase::Table_DropFirstRow()
{
    if (FTable_Rows.size() < 2) return;
    const TDataBaseRow& row = FTable_Rows.front();
    for (int k = 0; k < static_cast<int>(row.Items.size()); ++k)
        if (row.Items[k] != cNoSample) FTable_FirstRow.SetItem(k, row.Items[k]);
    FTable_Rows.pop_front();
}

void TDataBase::Table_DropLastRow()
{
    if (FTable_Rows.size() < 2) return;
    const TDataBaseRow& row = FTable_Rows.back();
    for (int k = 0; k < static_cast<int>(row.Items.size()); ++k)
        if (row.Items[k] != cNoSample) FTable_LastRow.SetItem(k, row.Items[k]);
    FTable_Rows.pop_back();
}

void TDataBase::Table_MoveFirstRow(int Count)
{
    for (int i = 0; i < Count; ++i) Table_DropFirstRow();
    for (int i = 0; i < -Count; ++i) Table_AddRowAtTop();
}

bool TDataBase::Table_GetCellValue(int Curve, int Row, double& Value)
{
    if (Curve < 0 || Row < 0 || Row >= Table_GetMaxRows()) return false;
    while (Table_RowCount() < Row + 1) {
        const int before = Table_RowCount();
        Table_AddRowAtEnd();
        if (Table_RowCount() == before) break; // end of data
    }
    if (Row >= Table_RowCount()) return false;
    const int i = FTable_Rows[Row].GetItem(Curve);
    const TChartSeries* s = Table_Sample(Curve, i);
    // A gap mark's 0 is no measured value: its cell stays empty.
    if (!s || s->Kind(i) == pkGap) return false;
    Value = s->Y(i);
    return true;
}

std::string TDataBase::Table_GetValue(int Curve, int Row)
{
    double v;
    if (!Table_GetCellValue(Curve, Row, v)) return "";
    return Curve_SampleText(Curve, static_cast<float>(v), FormatSettings);
}

bool TDataBase::Table_IsAlarm(int Curve, int Row)
{
    double v;
    if (!Table_GetCellValue(Curve, Row, v)) return false;
    const TQisSettingsCurve* c = SettingsCurve(Curve);
    return c && c->IsAlarm(v);
}

std::string TDataBase::Table_GetTime(int Row) const
{
    double t;
    return Table_GetTimeValue(Row, t) ? GetXValueStr(1, t) : "";
}

bool TDataBase::Table_GetTimeValue(int Row, double& Value) const
{
    if (Row < 0 || Row >= Table_RowCount()) return false;
    Value = FTable_Rows[Row].FTime;
    return true;
}

double TDataBase::Table_GetFirstTime() const { return FTable_Rows.empty() ? 0.0 : FTable_Rows.front().FTime; }

void TDataBase::Table_RecalcFirstRow()
{
    if (FTable_Rows.empty()) return;
    bool changed = static_cast<int>(FTable_ActiveRow.Items.size()) != Curve_Count();
    for (int k = 0; !changed && k < Curve_Count(); ++k)
        changed = FTable_ActiveRow.GetItem(k) != (Curve_IsActive(k) ? 1 : 0);
    if (changed) Table_SetFirstRow(Table_GetFirstTime());
}
