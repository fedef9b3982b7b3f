/*
 * Supplies the MAT-specific steps of the save thread: opening and closing the file, the describing
 * variables and the sample matrix. Header and matrix walk the same channel list, so names, units
 * and values keep one order. WriteDataBlocks steps through the sample times, fills MatValues for
 * each time in the window and returns false when the writer refuses to go on.
 */
#include "readers/card/uSaveMatlabFileThread.h"

#include "device/uBufferData.h"
#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"
#include "tools/mat/uMat2.h"

#include <cmath>
#include <limits>

namespace card {

namespace {
constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();
}

void TSaveMatlabFileThread::OpenOutput() { MatOpen(FFileName); }

void TSaveMatlabFileThread::CloseOutput() { MatClose(); }

// What was written so far stays readable: the matrix is complete by now.
// It replaces no file that stood under its name.
void TSaveMatlabFileThread::AbortOutput()
{
    // Without an open file there is nothing to close.
    if (!MatIsOpen()) return;
    // An error while closing is dropped, so it cannot take the place of the failure that led here.
    try {
        MatClosePartial();
    } catch (...) {
    }
}

void TSaveMatlabFileThread::WriteHeaderBlocks(int64_t StartTime)
{
    TBufferDataList& list = List();
    const int n = list.Count();
    const double days = TicksToDays(StartTime);
    MatWriteChar("InfoCreator", StoredProgramName(ProgramFile) + " V" + GetFileVersionStr(ProgramFile));
    MatWriteChar("InfoStartTime", FormatDateTimeType(8, Date2000 + days));
    MatWriteScalar("InfoStartTime_2000_01_01", days);
    auto sn = [&](int k) {
        TQir* q = list.GetItem(k)->LinkQir();
        return std::to_string(q ? q->SN : 0);
    };
    auto cell = [&](const std::string& Name, const char* First, auto Text) {
        MatTexts.clear();
        if (First) MatTexts.push_back(First);
        for (int k = 0; k < n; ++k) MatTexts.push_back(Text(k));
        // The last argument is the highest index: two channels with a leading text make three
        // entries and pass 2.
        MatWriteCell(Name, MatTexts, static_cast<int>(MatTexts.size()) - 1);
    };
    cell("InfoModuls", nullptr, sn);
    // The empty first text stands for the time, so entry k + 1 belongs to MatValues[k + 1].
    // InfoModuls has no such lead.
    cell("InfoSN", "", sn);
    cell("InfoChannelNames", "time", [&](int k) {
        TBufferData* b = list.GetItem(k);
        return b->LinkQir() ? b->LinkQir()->GetChName(uint8_t(b->Channel())) : std::string();
    });
    cell("InfoChannelUnits", "s", [&](int k) {
        TBufferData* b = list.GetItem(k);
        return b->LinkQir() ? b->LinkQir()->GetChFileUnit(uint8_t(b->Channel())) : std::string();
    });
}

bool TSaveMatlabFileThread::WriteDataBlocks(int64_t StartTime)
{
    TBufferDataList& list = List();
    const int n = list.Count();
    MatValues.assign(static_cast<size_t>(n) + 1, 0.0);
    MatBeginMatrix();
    bool result = true;
    try {
        for (;;) {
            const int64_t t = NextTime();
            if (t < 0) break;
            if (InWindow(t)) {
                // Subtracting whole ticks before the conversion keeps the difference exact; 512000
                // ticks after StartTime gives 0.5.
                MatValues[0] = DaysToSeconds(TicksToDays(t - StartTime));
                bool any = false;
                for (int k = 0; k < n; ++k) {
                    TBufferData* b = list.GetItem(k);
                    double& v = MatValues[static_cast<size_t>(k) + 1];
                    // Set first, so both continue statements below leave NaN in place.
                    v = cNaN;
                    int16_t raw;
                    if (!b->GetSaveValue(t, raw)) continue;
                    // A gap counts as a sample here, so a time at which all channels have gaps
                    // still yields a record.
                    any = true;
                    ++FPos;
                    TQir* q = b->LinkQir();
                    const uint8_t ch = static_cast<uint8_t>(b->Channel());
                    // A gap has no value; every other raw value is converted.
                    if (q && q->IsGAPValue(ch, raw)) continue;
                    const float f = q ? q->CalcChValue(ch, raw) : float(raw);
                    v = f;
                }
                if (any && !MatWriteRecord()) {
                    result = false;
                    break;
                }
            } else {
                Skip(t);
            }
            // Reached for skipped times too, so a cancel also takes effect during a long stretch
            // outside the window.
            if (Terminated()) throw EQir(3);
            Progress();
        }
    } catch (...) {
        // The matrix is ended on failure as well, because AbortOutput relies on it being complete.
        MatEndMatrix();
        throw;
    }
    MatEndMatrix();
    return result;
}

} // namespace card
