// Memory pages of the small loggers on arbitrary bytes. Byte 0 picks the page
// class (QirPe before and from 3.06, both QirTa layouts), the rest is cut into
// pages of 1 to 1056 bytes (byte 1 sets the cut) decoded as one read, as the
// reader thread and the card reader do. The same bytes then serve as the 8-byte
// headers of a small ring for the record search. Byte 0 may also pick the
// QirWe decoder, which decodes the pages into one recording.
#include "device/uBufferData.h"
#include "device/uFastDataQirTa.h"
#include "device/uMemory.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "device/uQirWe.h"
#include "readers/uPage.h"
#include "readers/uQirWeMemory.h"
#include "readers/uReaderCommThread.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const struct {
        uint16_t cls, ver;
    } kinds[] = {{0x6601, 0x0300}, {0x6601, 0x0306}, {0x6606, 0x0110}, {0x6607, 0x0122}, {0x6640, 0}};
    const bool qirwe = data[0] % 6 == 5;
    const auto& k = kinds[data[0] % 6 % 5];
    const size_t cut = 1 + (size_t(data[1]) * 1056) / 255;
    data += 2;
    size -= 2;

    if (qirwe) {
        qirwe::TQir we;
        for (auto& c : we.CHANNELS) c.Info.dGain = 0.5;
        qirwe::TRecord rec;
        qirwe::TPageV3_6 page;
        for (size_t pos = 0, no = 0; pos < size; pos += cut, ++no) {
            std::vector<uint8_t> bytes(data + pos, data + std::min(size, pos + cut));
            page.New(uint16_t(no), bytes.data(), uint16_t(bytes.size()));
            const int start = page.GetStartPageNo();
            page.ReadData(rec, we, INT64_MAX, start);
        }
        return 0;
    }

    std::unique_ptr<TQir> model;
    if (k.cls == 0x6601) model = std::make_unique<TQirPe>();
    else model = std::make_unique<TQirTa>();
    model->ID_CLASS = k.cls;
    model->ID_VER = k.ver;
    TBufferDataList buffers;
    buffers.ActiveQir = model.get();
    TFastData fast;
    size_t fastSamples = 0;
    fast.SetSink([&](uint32_t, int64_t, int16_t) { ++fastSamples; });

    auto page = GetPageClass(k.cls, k.ver)();
    page->Buffers = &buffers;
    page->Model = model.get();
    page->Fast = &fast;
    page->BeginRead();
    for (size_t pos = 0, no = 0; pos < size; pos += cut, ++no) {
        // A copy of exactly the page's bytes, so a read past it is caught.
        std::vector<uint8_t> bytes(data + pos, data + std::min(size, pos + cut));
        page->New(uint16_t(no), bytes.data(), uint16_t(bytes.size()));
        page->IsValid();
        page->ReadData();
    }
    page->FinishRead();
    buffers.EndRead();

    // Record search over a ring of as many headers as the input holds.
    const size_t pages = std::min<size_t>(size / 8, 300);
    if (pages < 2) return 0;
    TMemory2 mem(uint16_t(pages - 1));
    mem.SetLastPageNo(uint16_t(data[0] % pages));
    TRecInfoList list;
    TRecordSearch search(mem, GetPageClass(k.cls, k.ver), list);
    search.ReadHeader = [&](uint16_t tx) { return data + size_t(tx) * 8; };
    search.ProgressTotal = int(pages);
    search.Run();
    for (int i = 0; i < list.Count(); ++i) {
        auto& r = dynamic_cast<TRecInfoQir&>(*list.GetItem(i));
        if (r.FirstPage() > r.LastPage() || r.LastPage() >= pages) abort();
    }
    return 0;
}
