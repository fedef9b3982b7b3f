#pragma once
// Helpers of the reader tests: decoding pages into a private buffer list and
// reading the samples back as (channel, value, time) tuples.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "device/uBufferData.h"
#include "device/uFastDataQirTa.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "readers/uPage.h"
#include "sim/SimLogger.h"
#include "sim/SimPageEncoder.h"

namespace sim {
inline std::ostream& operator<<(std::ostream& os, const TSimSample& s)
{
    return os << "(ch " << s.Ch << ", " << s.Value << ", t " << s.Time << ")";
}
} // namespace sim

namespace readertest {

using sim::TSimSample;

// Whether the logger's last frame is the request back to 9600 baud (5 with
// D0 0) that ends a download. It awaits no reply, so the simulator may take it
// off the line after the job's end message arrived: this waits for it.
inline bool BackTo9600Last(const sim::TSimLogger& Logger)
{
    return Logger.WaitFrames(
        [](const std::vector<sim::TSimFrame>& frames) {
            return !frames.empty() && (frames.back().Bytes[0] & 0x3F) == 5 && frames.back().Bytes[2] == 0;
        },
        20000);
}

// Every sample of the list, ordered by time, then channel (stable within).
inline std::vector<TSimSample> Collect(TBufferDataList& list)
{
    std::vector<TSimSample> out;
    list.BeginSave();
    for (int k = 0; k < list.Count(); ++k) {
        TBufferData& b = *list.GetItem(k);
        for (int64_t t; (t = b.GetSaveTime()) != -1;) {
            int16_t v;
            if (!b.GetSaveValue(t, v)) break;
            out.push_back({b.Channel(), v, t});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TSimSample& a, const TSimSample& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Ch < b.Ch;
    });
    return out;
}

// The samples of channel Ch, in their order.
inline std::vector<TSimSample> OfChannel(const std::vector<TSimSample>& All, uint32_t Ch)
{
    std::vector<TSimSample> r;
    for (const TSimSample& s : All)
        if (s.Ch == Ch) r.push_back(s);
    return r;
}

// A page decoder of one class with its own model, buffers and fast-data assembler.
struct TDecoder {
    TDecoder(uint16_t IdClass, uint16_t Version)
    {
        if (IdClass == 0x6601) {
            auto m = std::make_unique<TQirPe>();
            m->ID_CLASS = IdClass;
            m->ID_VER = Version;
            pe = m.get();
            model = std::move(m);
        } else {
            auto m = std::make_unique<TQirTa>();
            m->ID_CLASS = IdClass;
            m->ID_VER = Version;
            ta = m.get();
            model = std::move(m);
        }
        buffers.ActiveQir = model.get();
        fast.SetSink([this](uint32_t ch, int64_t t, int16_t v) { buffers.AddData(ch, t, v); });
        page = GetPageClass(IdClass, Version)();
        page->Buffers = &buffers;
        page->Model = model.get();
        page->Fast = &fast;
    }
    // Decodes the pages as one read.
    std::vector<TSimSample> Read(const std::vector<std::vector<uint8_t>>& pages)
    {
        page->BeginRead();
        for (size_t i = 0; i < pages.size(); ++i) {
            page->New(static_cast<uint16_t>(i), pages[i].data(), static_cast<uint16_t>(pages[i].size()));
            page->ReadData();
        }
        page->FinishRead();
        buffers.EndRead();
        return Collect(buffers);
    }
    std::vector<TSimSample> Read(const sim::TPageEncoder& e) { return Read(std::vector<std::vector<uint8_t>>{e.Bytes()}); }

    std::unique_ptr<TQir> model;
    TQirPe* pe = nullptr;
    TQirTa* ta = nullptr;
    TBufferDataList buffers;
    TFastData fast;
    std::unique_ptr<TPage> page;
};

} // namespace readertest
