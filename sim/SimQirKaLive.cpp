// The simulated QirKa in time: the reset with its Autostart countdown, the
// record that each plug-in module writes into its ring, the key, and the
// memory caught up to the simulated now (SimQirKa.h says what it does).
#include "sim/SimQirKa.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/SimClock.h"
#include "sim/SimQirKaRecordings.h"

namespace sim {

namespace {

constexpr int64_t cUnitsPerSecond = 1024;
constexpr uint8_t cAutostart = 0x01;    // base byte 16
constexpr uint8_t cAbortAnyTime = 0x02; // base byte 16
constexpr uint8_t cRecords = 0x01;      // module byte 32
constexpr uint8_t cOverwrites = 0x02;   // module byte 32
constexpr uint8_t cGroupPage = 0x08;
constexpr uint16_t cPressureClass = 2;
constexpr uint16_t cHumidityClass = 8;
// From this firmware on the humidity module stores its value kinds in eight
// sub-channels per channel: the instantaneous value in the first, average,
// minimum and maximum in the next three.
constexpr uint16_t cHumiditySubChannels = 276;

uint32_t Word(const std::array<uint8_t, 256>& p, size_t a) { return uint32_t(p[a]) << 8 | p[a + 1]; }

bool AllErased(const TBytes& Page)
{
    return std::all_of(Page.begin(), Page.end(), [](uint8_t b) { return b == 0xFF; });
}

} // namespace

int TSimQirKa::FreePages(const TModule& M)
{
    int used = 0;
    for (const auto& [no, page] : M.Pages)
        if (no <= M.EndPage && !AllErased(page)) ++used;
    return int(M.EndPage) + 1 - used;
}

int64_t TSimQirKa::RecordUnits(double Days) const
{
    // To the nearest 1/1024 s: a time the clock was moved to by whole seconds
    // stays on its unit.
    return SimUnitsOf(Days + FRecordOffset, cUnitsPerSecond);
}

double TSimQirKa::RecordDays(int64_t Units) const { return SimDaysOfUnits(Units, cUnitsPerSecond) - FRecordOffset; }

void TSimQirKa::CatchUp()
{
    const double now = SimNow();
    if (FRun == TRun::Countdown && now >= FCountdownEnd) StartRecord(FCountdownEnd);
    if (FRun == TRun::Recording) Record(RecordUnits(now));
}

void TSimQirKa::Reset()
{
    const bool idle = FRun == TRun::Idle && RecordState == 0;
    if (FRun == TRun::Recording) EndRecord();
    FRun = TRun::Idle;
    RecordState = 0;
    // A module whose memory was erased writes its next recording from page 0 on.
    for (TModule& m : Modules)
        if (FreePages(m) == int(m.EndPage) + 1) m.NewestPage = m.EndPage;
    if (idle && (Params[16] & cAutostart)) {
        FRun = TRun::Countdown;
        RecordState = 2;
        FCountdownEnd = SimNow() + Params[17] * SimSpeed() / 86400.0;
    }
}

void TSimQirKa::StartRecord(double Days)
{
    FRun = TRun::Recording;
    RecordState = 1;
    RecordStarted = 1;
    FStartedLive = true;
    FRecordOffset = ClockOffsetDays;
    const int64_t start = RecordUnits(Days);
    FLive.clear();
    for (size_t i = 0; i < Modules.size(); ++i) {
        TModule& m = Modules[i];
        if (!(m.Params[32] & cRecords)) continue;
        TLive l;
        l.Module = i;
        l.Overwrite = (m.Params[32] & cOverwrites) != 0;
        l.Measure = Word(m.Params, 16) ? Word(m.Params, 16) : 65536;
        l.Divider = m.Params[20] ? m.Params[20] : 256;
        TSimKaRecording rec;
        rec.StartUnits = start;
        int64_t spacing = l.Divider; // measurements from one row to the next
        if (m.IdClass == cHumidityClass && m.IdVersion >= cHumiditySubChannels) {
            // Humidity always, the temperature when byte 49 bit 0 says so;
            // above divider 1 the three aggregates instead of the value.
            l.Channels = {0};
            if (m.Params[49] & 0x01) l.Channels.push_back(1);
            l.Aggregate = l.Divider > 1;
            if (l.Aggregate) {
                rec.Flags = cGroupPage;
                rec.WordsPerChannel = 3;
            }
        } else if (m.IdClass == cPressureClass) {
            // Pressure alone (byte 21 = 0), else with the temperature; when
            // the two are measured alternately a row takes two measurements.
            l.Channels = {0};
            if (m.Params[21] != 0) l.Channels.push_back(1);
            if (m.Params[21] == 1) spacing *= 2;
        } else {
            for (size_t c = 0; c < m.Channels.size() && c < 8; ++c) l.Channels.push_back(c);
        }
        rec.Mask = 0;
        if (l.Channels.empty()) continue;
        for (size_t c : l.Channels) rec.Mask = static_cast<uint8_t>(rec.Mask | 1u << c);
        // The header holds the spacing as divider x measure interval.
        if (spacing <= 256) {
            rec.Divider = static_cast<uint8_t>(spacing & 0xFF);
            rec.Interval = static_cast<uint16_t>(l.Measure & 0xFFFF);
        } else {
            rec.Divider = static_cast<uint8_t>(l.Divider & 0xFF);
            rec.Interval = static_cast<uint16_t>(std::min<int64_t>(l.Measure * (spacing / l.Divider), 65536) & 0xFFFF);
        }
        l.FirstDue = start + (l.Aggregate ? (l.Divider - 1) * l.Measure : 0);
        const uint16_t first = m.NewestPage >= m.EndPage ? 0 : static_cast<uint16_t>(m.NewestPage + 1);
        l.Log = Recorded.size();
        Recorded.push_back({int(i) + 1, first, std::move(rec)});
        FLive.push_back(std::move(l));
    }
}

int16_t TSimQirKa::RecordValue(size_t Module, size_t Channel, int64_t Units) const
{
    const std::vector<TChannel>& ch = Modules[Module].Channels;
    if (!ValueAt) return Channel < ch.size() ? ch[Channel].Value : 0;
    const double scale = std::pow(10.0, Channel < ch.size() ? ch[Channel].DecimalPoint : 0);
    const double raw = std::nearbyint(ValueAt(Module, Channel, RecordDays(Units)) * scale);
    return static_cast<int16_t>(std::clamp(raw, -32768.0, 32767.0));
}

std::vector<int16_t> TSimQirKa::RecordRow(const TLive& L, size_t Row) const
{
    const TSimKaRecording& rec = Recorded[L.Log].Rec;
    const int64_t at = rec.StartUnits + int64_t(Row) * rec.RowUnits();
    std::vector<int16_t> row;
    for (size_t c : L.Channels) {
        if (!L.Aggregate) {
            row.push_back(RecordValue(L.Module, c, at));
            continue;
        }
        int64_t sum = 0;
        int16_t lo = std::numeric_limits<int16_t>::max(), hi = std::numeric_limits<int16_t>::min();
        for (int64_t j = 0; j < L.Divider; ++j) {
            const int16_t v = RecordValue(L.Module, c, at + j * L.Measure);
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        row.push_back(static_cast<int16_t>(std::llround(double(sum) / double(L.Divider))));
        row.push_back(lo);
        row.push_back(hi);
    }
    return row;
}

bool TSimQirKa::PageUsable(const TLive& L, size_t Index) const
{
    if (L.Overwrite) return true;
    const TModule& m = Modules[L.Module];
    if (Index > m.EndPage) return false; // the ring is round: its own start page
    const uint16_t page = static_cast<uint16_t>((Recorded[L.Log].FirstPage + Index) % (size_t(m.EndPage) + 1));
    auto it = m.Pages.find(page);
    return it == m.Pages.end() || AllErased(it->second);
}

void TSimQirKa::Record(int64_t Limit)
{
    const auto due = [&](const TLive& l, int64_t limit) -> size_t {
        const int64_t step = Recorded[l.Log].Rec.RowUnits();
        return limit < l.FirstDue ? 0 : size_t((limit - l.FirstDue) / step) + 1;
    };
    // A module that stops when full and finds no erased page for its next row
    // ends the record at that row's time, for every module.
    int64_t full = std::numeric_limits<int64_t>::max();
    for (TLive& l : FLive) {
        const size_t n = due(l, Limit);
        if (n == 0) continue;
        const TSimKaRecording& rec = Recorded[l.Log].Rec;
        const size_t perPage = size_t(RowsPerPage(Modules[l.Module], rec));
        if (l.Overwrite) {
            l.PagesUsable = (n - 1) / perPage + 1;
            continue;
        }
        for (size_t page = l.PagesUsable; page <= (n - 1) / perPage; ++page) {
            if (!PageUsable(l, page)) {
                full = std::min(full, l.FirstDue + int64_t(page * perPage) * rec.RowUnits());
                break;
            }
            l.PagesUsable = page + 1;
        }
    }
    const int64_t limit = full == std::numeric_limits<int64_t>::max() ? Limit : full - 1;
    for (TLive& l : FLive) {
        TRecorded& log = Recorded[l.Log];
        TSimKaRecording& rec = log.Rec;
        const size_t n = due(l, limit);
        const size_t from = log.FirstRow + rec.Rows.size();
        if (n <= from) continue;
        // What the ring no longer holds is dropped from the log too.
        const size_t perPage = size_t(RowsPerPage(Modules[l.Module], rec));
        const size_t ring = size_t(Modules[l.Module].EndPage) + 1, last = (n - 1) / perPage;
        const size_t keep = last >= ring ? (last - ring + 1) * perPage : 0;
        if (keep > log.FirstRow) {
            const size_t drop = std::min(keep - log.FirstRow, rec.Rows.size());
            rec.Rows.erase(rec.Rows.begin(), rec.Rows.begin() + long(drop));
            log.FirstRow = keep;
        }
        for (size_t r = std::max(from, keep); r < n; ++r) rec.Rows.push_back(RecordRow(l, r));
        WriteKaPages(Modules[l.Module], log.FirstPage, rec, std::max(from, keep), log.FirstRow);
    }
    if (full != std::numeric_limits<int64_t>::max()) EndRecord();
}

void TSimQirKa::EndRecord()
{
    FRun = TRun::Idle;
    RecordState = 0;
    FLive.clear();
}

TSimQirKa::TKey TSimQirKa::PressKey()
{
    CatchUp();
    switch (FRun) {
    case TRun::Countdown:
        FRun = TRun::Idle;
        RecordState = 0;
        return TKey::CountdownAborted;
    case TRun::Recording:
        if (!(Params[16] & cAbortAnyTime)) return TKey::OnlyDuringCountdown;
        EndRecord();
        return TKey::RecordEnded;
    default: return TKey::NoRecord;
    }
}

} // namespace sim
