/*
 * Collects numbered, time-stamped blocks of lines and passes them on as channel samples, each with
 * its own time. NewBlock closes the block being filled and opens the next, AddData fills the open
 * one, and Finish closes it and sends out the rest. Closed blocks wait in a time ring and their
 * lines in a line ring, so that the interval can be taken from several stamps; in mdfADC mode the
 * nominal interval is used instead. Start must run first, since it allocates both rings.
 */
#include "device/uFastDataQirTa.h"

#include "device/uBufferData.h"

#include <algorithm>

void TFastData::Start()
{
    FTime.assign(cTimeRing, TFastTimeRec{});
    FData.assign(cDataRing, TFastDataRec{});
    // -1 means that no sequence is running, so Emit takes the time base from the next block's
    // stamp.
    FLastTime = -1;
    FMode = mdfNEW;
    FTimeState = ttsEMPTY;
    FDataNewPtr = 0;
    FFirstGAP = true;
    FTimeFirstPtr = FTimeLastPtr = FTimeNextPtr = 0;
    FLink = false;
    FCanCalcDT = false;
    FTimeNextShock = 0;
    FLinesInUse = 0;
}

bool TFastData::SetMode(TFastDataMode Mode)
{
    if (FMode != mdfNEW) return false;
    FMode = Mode;
    return true;
}

void TFastData::SetChID(uint8_t id1, uint8_t id2, uint8_t id3, uint8_t id4)
{
    FChID[0] = id1;
    FChID[1] = id2;
    FChID[2] = id3;
    FChID[3] = id4;
}

void TFastData::SetChData(const TFastDataLine& data)
{
    // The flags are read when a line is stored and again when it is emitted, so a change also
    // affects lines still pending.
    for (int c = 0; c < 4; ++c) FChValid[c] = data.valid[c];
}

void TFastData::SetInterval(int64_t interval)
{
    FNomDT = interval;
    FLastDT = interval;
}

int TFastData::PendingCount() const
{
    if (FTimeState != ttsREADY || FTime.empty()) return 0;
    if (FTimeFirstPtr == Next(FTimeLastPtr, cTimeRing)) return 0;
    // Adding cTimeRing handles the wrap: first at cTimeRing - 1 and last at 1 gives 3 blocks. A
    // completely full ring would look empty, so it must not fill up.
    return (FTimeLastPtr - FTimeFirstPtr + cTimeRing) % cTimeRing + 1;
}

bool TFastData::NewBlock(const TFastDataHeader& header)
{
    if (FTime.empty()) return true; // not started
    switch (FTimeState) {
    case ttsEMPTY:
        FTimeState = ttsFIRST;
        FTimeLastPtr = 0;
        break;
    case ttsFIRST:
        FTimeState = ttsREADY;
        FTimeLastPtr = Next(FTimeLastPtr, cTimeRing);
        FTimeFirstPtr = FTimeLastPtr;
        break;
    case ttsREADY:
        // Decide must run before FTimeLastPtr moves, because it compares the newest closed block
        // with the one just filled at FTimeNextPtr.
        Decide();
        FTimeLastPtr = Next(FTimeLastPtr, cTimeRing);
        if (FTimeState == ttsFIRST) { // the emission ended a sequence
            FTimeState = ttsREADY;
            FTimeFirstPtr = FTimeLastPtr;
        }
        break;
    }
    FTimeNextPtr = Next(FTimeLastPtr, cTimeRing);
    TFastTimeRec& b = FTime[FTimeNextPtr];
    b = TFastTimeRec{};
    b.ctrl = header.ctrl;
    b.No = header.no;
    b.time = header.time;
    b.dt = header.dt;
    b.dt2 = header.dt2;
    FLinkNo = header.no;
    FLink = false;
    return true;
}

bool TFastData::LinkBlock(const TFastDataHeader& header)
{
    if (FTimeState == ttsEMPTY || FLink || header.no != FLinkNo) return false;
    FLink = true;
    return true;
}

void TFastData::AddData(const TFastDataLine& data)
{
    if (FTimeState == ttsEMPTY || FData.empty()) return;
    // The line ring never overwrites lines not yet emitted: pending blocks go
    // out first; a single block that fills the whole ring keeps its first lines.
    while (FLinesInUse >= cDataRing && PendingCount() > 0) {
        if (FMode == mdfADC) {
            EmitAdc(FTime[FTimeFirstPtr]);
            FTimeFirstPtr = Next(FTimeFirstPtr, cTimeRing);
        } else {
            // Sends the only pending block or the older half of several, so each pass frees a
            // block and the loop ends.
            Emit(false);
        }
    }
    TFastTimeRec& b = FTime[FTimeNextPtr];
    if (FLinesInUse >= cDataRing || b.cntAll == UINT16_MAX) return;
    FDataNewPtr = Next(FDataNewPtr, cDataRing);
    TFastDataRec& rec = FData[FDataNewPtr];
    for (int c = 0; c < 4; ++c)
        if (FChValid[c]) rec.value[c] = data.ch[c];
    if (b.cntAll == 0) b.link = FDataNewPtr;
    ++b.cntAll;
    if (data.pretrigger) ++b.cntPre;
    ++FLinesInUse;
}

void TFastData::Finish()
{
    if (!FTime.empty()) {
        switch (FTimeState) {
        case ttsEMPTY: break;
        case ttsFIRST:
            FTimeState = ttsREADY;
            FTimeLastPtr = Next(FTimeLastPtr, cTimeRing);
            FTimeFirstPtr = FTimeLastPtr;
            break;
        case ttsREADY: FTimeLastPtr = Next(FTimeLastPtr, cTimeRing); break;
        }
        FTimeNextShock = 0;
        if (FMode == mdfADC) {
            while (PendingCount() > 0) {
                EmitAdc(FTime[FTimeFirstPtr]);
                FTimeFirstPtr = Next(FTimeFirstPtr, cTimeRing);
            }
        } else {
            Emit(true);
        }
    }
    FTimeState = ttsEMPTY;
    FTime = {};
    FData = {};
    FLinesInUse = 0;
}

void TFastData::Decide()
{
    if (PendingCount() == 0) return;
    if (FMode == mdfADC) {
        EmitAdc(FTime[FTimeFirstPtr]);
        FTimeFirstPtr = Next(FTimeFirstPtr, cTimeRing);
        return;
    }
    const TFastTimeRec& last = FTime[FTimeLastPtr];
    const TFastTimeRec& next = FTime[FTimeNextPtr];
    if (FMode == mdfSHOCK) {
        // After block 100 with 50 lines, 10 of them pre-trigger, the same event goes on with
        // number 140 (50 + 100 - 10). Another number, or ctrl bit 1, starts a new event.
        const bool continues = !(next.ctrl & 2) && uint32_t(last.cntAll + last.No - last.cntPre) == next.No;
        if (!continues) {
            // Earlier lines only up to the first pre-trigger line of the new event.
            FTimeNextShock = std::max<int64_t>(0, next.time - int64_t(next.cntPre) * FNomDT);
            Emit(true);
            // The limit belongs to this emission only: the new event's own lines
            // lie after it and must not be cut when they are emitted later.
            FTimeNextShock = 0;
            return;
        }
    }
    if (next.time > last.time + cPauseTicks) Emit(true);
    else if (PendingCount() > cMaxPending) Emit(false);
}

void TFastData::Emit(bool bAll)
{
    int p = PendingCount();
    if (p == 0) return;
    auto at = [this](int k) -> TFastTimeRec& { return FTime[(FTimeFirstPtr + k) % cTimeRing]; };

    // The interval of each pending block.
    if (p == 1) {
        FCanCalcDT = false;
        TFastTimeRec& b = at(0);
        b.dt_ok = false;
        const int n = int(b.cntAll) - int(b.cntPre);
        if (FLastTime == -1 && n != 0) {
            // A lone block has no neighbour to measure against, so its own dt2 is spread over the
            // lines after the pre-trigger: 50 over 50 lines gives 1000. It counts only within 10 %
            // of FNomDT.
            b.calc_dt = int64_t(b.dt2) * 1000 / n;
            const int64_t tol = FNomDT / 10;
            b.dt_ok = b.calc_dt >= FNomDT - tol && b.calc_dt <= FNomDT + tol;
            if (b.dt_ok) FLastDT = b.calc_dt;
        }
    } else {
        for (int k = 0; k < p; ++k) at(k).dt_ok = false;
        // With two pending blocks none gets a value.
        if (p > 2) {
            for (int k = 0; k < p - 1; ++k) {
                TFastTimeRec& a = at(k);
                const TFastTimeRec& b = at(k + 1);
                const int64_t dn = int64_t(b.No) - int64_t(a.No);
                if (dn == 0) continue;
                // Stamps 50000 apart with numbers 50 apart give 1000. The newest block has no
                // successor and so gets no interval.
                a.calc_dt = (b.time - a.time) / dn;
                a.dt_ok = a.calc_dt >= 0;
            }
        }
        std::vector<int64_t> usable;
        for (int k = 0; k < p; ++k)
            if (at(k).dt_ok) usable.push_back(at(k).calc_dt);
        int64_t median = 0;
        if (usable.size() == 1) median = usable[0];
        else if (usable.size() > 1) {
            std::sort(usable.begin(), usable.end());
            // From 990, 1000 and 1400 the median is 1000 and the tolerance 100, so the 1400 block
            // cannot become the reference.
            median = usable[usable.size() / 2];
        }
        const int64_t tol = median / 10;
        for (int k = 0; k < p; ++k) {
            TFastTimeRec& b = at(k);
            if (b.dt_ok && (b.calc_dt < median - tol || b.calc_dt > median + tol)) b.dt_ok = false;
        }
    }

    if (!bAll && p > 1) p /= 2; // the newer half stays pending as context

    // The reference point: the latest usable block before the newest closed one.
    if (p > 1) {
        FCanCalcDT = false;
        // p may already be halved here, so the reference can be a block that stays pending.
        int q = Prev(FTimeLastPtr, cTimeRing);
        for (int k = 0; k < p - 1; ++k, q = Prev(q, cTimeRing)) {
            if (FTime[q].dt_ok) {
                FRefTime = FTime[q].time;
                FRefNo = FTime[q].No;
                FCanCalcDT = true;
                break;
            }
        }
    }

    for (int k = 0; k < p; ++k) {
        TFastTimeRec& b = FTime[FTimeFirstPtr];
        bool bFirst = false;
        if (FLastTime == -1) {
            FLastTime = b.time;
            FLastNo = b.No;
            FLastDT = Interpolated();
            // EmitLines adds the interval before each line, hence the extra step back: stamp
            // 10000, 2 pre-trigger lines and interval 1000 give 7000, and the lines fall on 8000,
            // 9000 and 10000.
            FLastTime = b.time - (int64_t(b.cntPre) + 1) * FLastDT;
            bFirst = true;
        } else {
            FLastDT = Interpolated();
        }
        EmitLines(b, FLastDT, bFirst);
        // A full emission keeps its first interval for all its blocks; a partial one works it out
        // again for each block.
        if (bAll) FCanCalcDT = false;
        FTimeFirstPtr = Next(FTimeFirstPtr, cTimeRing);
    }

    if (bAll) {
        FLastTime = -1;
        // Tells NewBlock that the sequence has ended and the pending range must start afresh.
        FTimeState = ttsFIRST;
    }
}

int64_t TFastData::Interpolated()
{
    if (!FCanCalcDT) return FLastDT;
    if (FRefTime <= FLastTime) {
        FCanCalcDT = false;
        return FLastDT;
    }
    const int64_t dn = int64_t(FRefNo) - int64_t(FLastNo);
    if (dn <= 0) return FLastDT;
    return (FRefTime - FLastTime) / dn;
}

void TFastData::EmitLines(TFastTimeRec& b, int64_t dt, bool bFirst)
{
    const uint32_t first = b.No - b.cntPre;
    const uint32_t d = first - FLastNo; // 1: no sample is missing
    FLastNo = first - 1;
    if (!bFirst && (FMode == mdfACC || FMode == mdfADC) && d > 1) FLastTime += int64_t(d - 1) * dt;
    // d is unsigned, so a first number below FLastNo wraps to a large value and also asks for a
    // marker, placed one tick before the block's first line.
    if (d > 10 || (FMode == mdfSHOCK && (b.ctrl & 2))) AddGap(FLastTime + dt - 1);
    int line = b.link;
    for (int i = 0; i < b.cntAll; ++i) {
        FLastTime += dt;
        ++FLastNo;
        // Cut lines still advance time, number and ring index, which keeps the lines after them in
        // step.
        const bool cut = FMode == mdfSHOCK && FTimeNextShock != 0 && FLastTime >= FTimeNextShock;
        if (!cut) PutLine(line);
        line = Next(line, cDataRing);
    }
    FLinesInUse -= b.cntAll;
}

void TFastData::EmitAdc(TFastTimeRec& b)
{
    const uint32_t first = b.No - b.cntPre;
    const uint32_t d = first - FLastNo;
    // Here FLastNo and FLastTime stand for the next expected line, so unbroken data gives d = 0.
    // The marker must be set before the block's own stamp replaces FLastTime.
    if (d > 10) AddGap(FLastTime - 1);
    FLastTime = b.time - int64_t(b.cntPre) * FNomDT;
    FLastNo = first;
    int line = b.link;
    for (int i = 0; i < b.cntAll; ++i) {
        PutLine(line);
        FLastTime += FNomDT;
        ++FLastNo;
        line = Next(line, cDataRing);
    }
    FLinesInUse -= b.cntAll;
}

void TFastData::AddGap(int64_t time)
{
    // Never a marker before the first samples; once samples went out, every gap
    // is marked (the flag also falls with the first sample, so that a read whose
    // first block asks for no marker does not lose the marker of its first gap).
    if (FFirstGAP) {
        FFirstGAP = false;
        return;
    }
    for (int c = 0; c < 4; ++c)
        if (FChValid[c]) Put(FChID[c], time, cGapValue);
}

void TFastData::PutLine(int line)
{
    for (int c = 0; c < 4; ++c)
        if (FChValid[c]) Put(FChID[c], FLastTime, FData[line].value[c]);
    FFirstGAP = false;
}

void TFastData::Put(uint32_t ch, int64_t time, int16_t value)
{
    if (FSink) FSink(ch, time, value);
    else ReadBufferList().AddData(ch, time, value);
}

TFastData& FastData()
{
    static TFastData data;
    return data;
}
