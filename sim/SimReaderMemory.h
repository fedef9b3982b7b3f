#pragma once
// The memory side of a simulated small logger for the readers: a model of
// QirPe or QirTa (TBase) that serves its ring memory with request 11 (sub 0,
// D0 0 a stored page, D0 1 the page being filled; D1 D2 page, D3 D4 length),
// reports the newest page and the fill of the live page in 2/1 (bytes 3-4 and
// 5-6 of the base's LastPage and PageWords), and can be told to ignore stop
// requests or to finish its live page while it is being read.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "sim/SimPageEncoder.h"
#include "sim/SimCrc8Model.h"

namespace sim {

template <class TBase>
class TSimReaderMemory : public TBase {
public:
    std::shared_ptr<TSimRing> Ring = std::make_shared<TSimRing>();
    std::vector<uint8_t> LivePage;  // the page being filled
    int StopsIgnored = 0;           // this many 6/1 leave the recording running
    // A live-page read makes the logger finish that page: the newest page moves on.
    bool FinishLivePageOnRead = false;
    // Each reply takes as long as its request and reply would on the line.
    bool PaceAtLineRate = false;

    // Called after each page read (11 with D0 0) with the count so far, on the
    // simulator's thread while the program waits for the reply.
    std::function<void(int PageReads)> OnPageRead;

    int PageReads = 0;     // 11 with D0 0
    int LivePageReads = 0; // 11 with D0 1

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override
    {
        std::optional<TBytes> r;
        if (Req.Cmd() == 11 && Req.Sub() == 0) r = ReadPage(Req);
        else if (Req.Cmd() == 6 && Req.Sub() == 1 && StopsIgnored > 0) {
            --StopsIgnored;
            // Not all zero: the link takes eight zero bytes for no reply.
            r = this->Reply(0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE);
        } else r = TBase::Answer(Req, Line);
        if (PaceAtLineRate && r) {
            const double bits = (8.0 + double(r->size()) + 1.0) * 10.0;
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(bits * 1e6 / Line.LoggerBaud)));
        }
        return r;
    }

private:
    TBytes ReadPage(const TSimRequest& Req)
    {
        const size_t size = size_t(Req.D(3)) | size_t(Req.D(4)) << 8;
        TBytes r(1 + size, 0xFF);
        r[0] = this->GoodStatus;
        if (Req.D(0) == 1) {
            ++LivePageReads;
            std::copy_n(LivePage.begin(), std::min(size, LivePage.size()), r.begin() + 1);
            if (FinishLivePageOnRead) this->LastPage = Ring->Next(this->LastPage);
        } else {
            ++PageReads;
            const uint16_t page = uint16_t(Req.D(1) | Req.D(2) << 8);
            if (page <= Ring->EndPage())
                std::copy_n(Ring->Page(page), std::min<size_t>(size, Ring->PageSize()), r.begin() + 1);
            if (OnPageRead) OnPageRead(PageReads);
        }
        return r;
    }
};

} // namespace sim
