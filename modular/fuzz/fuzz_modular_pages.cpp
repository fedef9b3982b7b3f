// Memory pages of the QirKa modules and the Zeb loggers on arbitrary bytes.
// Byte 0 picks the reader flavour with a module class and firmware version
// (together they reach every decoder; the page's own header flags choose
// among a class's decoders), byte 1 the cut of the rest into pages of 1 to
// 1056 bytes and the test setting. The pages form one recording, decoded as
// the save thread does. The same bytes then serve as the 12-byte headers of
// a small ring for the record search.
#include "foundation/uQirReg1V0.h"
#include "modular/uModul.h"
#include "modular/uRecordSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace modular;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const struct {
        TFlavour flavour;
        uint16_t cls, ver;
    } kinds[] = {
        {TFlavour::QirKa, 2, 0x0100},  {TFlavour::QirKa, 12, 0x0120}, {TFlavour::QirKa, 4, 0x0100},
        {TFlavour::QirKa, 8, 0x0100},  {TFlavour::QirKa, 8, 0x0120},  {TFlavour::QirKa, 9, 0x0100},
        {TFlavour::QirKa, 11, 0x0100}, {TFlavour::QirKa, 13, 0x0100}, {TFlavour::QirKa, 14, 0x0100},
        {TFlavour::QirKa, 15, 0x0100}, {TFlavour::QirKa, 16, 0x0100}, {TFlavour::QirKa, 1, 0x0100},
        {TFlavour::Zeb, 2, 0x0100},    {TFlavour::Zeb, 4, 0x0120},    {TFlavour::Zeb, 8, 0x0100},
        {TFlavour::Zeb, 9, 0x0100},    {TFlavour::Zeb, 11, 0x0100},   {TFlavour::Zeb, 13, 0x0100},
        {TFlavour::Zeb, 100, 0x0100},  {TFlavour::Zeb, 101, 0x0100},  {TFlavour::Zeb, 102, 0x0110},
        {TFlavour::Zeb, 102, 284},     {TFlavour::Zeb, 102, 288},
    };
    const auto& k = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    RegCommon.iRegTest = data[1] & 1;
    const size_t cut = 1 + (size_t(data[1]) * 1056) / 255;
    const uint8_t lastPage = data[0];
    data += 2;
    size -= 2;

    TRecord rec;
    for (size_t pos = 0, no = 0; pos < size; pos += cut, ++no) {
        // A copy of exactly the page's bytes, so a read past it is caught.
        std::vector<uint8_t> bytes(data + pos, data + std::min(size, pos + cut));
        TPage header(k.flavour);
        header.New(uint16_t(no), bytes.data(), std::min<size_t>(bytes.size(), TPage::cHeaderSize));
        auto page = header.GetPageClass(k.cls, k.ver)(k.flavour);
        page->New(uint16_t(no), bytes.data(), bytes.size());
        page->IsValid();
        for (int i = -1; i <= 64; ++i) page->GetChannelNameExt(i);
        rec.AddPage(std::move(page));
    }
    TChannelInfos infos(40);
    for (size_t i = 0; i < infos.size(); ++i) infos[i].FDecimalPoint = uint8_t(i % 7);
    rec.CreateChannels(infos);
    while (rec.PageCount() > 0) {
        rec.FillData();
        for (int c = 0; c < rec.DataChannelCount(); ++c) {
            TDataChannel& ch = *rec.DataChannel(c);
            for (int i = 0; i < ch.Count(); ++i)
                if (!std::isfinite(ch.GetItem(i).FValue)) abort();
            ch.Clear();
        }
    }

    // Record search over a ring of as many headers as the input holds; the
    // newest-page pointer may lie beyond the ring.
    const size_t pages = std::min<size_t>(size / TPage::cHeaderSize, 300);
    if (pages < 2) return 0;
    TModul modul;
    modul.FMemory = std::make_unique<TMemory2>(k.flavour, uint16_t(pages - 1));
    modul.FLastPageNo = uint16_t(lastPage % (pages + 2));
    TRecordSearch search(k.flavour);
    search.ReadHeader = [&](uint16_t r, TPage& page) {
        if (r >= pages) abort();
        page.New(r, data + size_t(r) * TPage::cHeaderSize, TPage::cHeaderSize);
    };
    search.FnProgressPages = int(pages);
    search.SearchRecords(modul);
    for (int i = 0; i < modul.Count(); ++i) {
        const TRecord& r = *modul.GetItem(i);
        if (r.PageCount() != 2 || r.Page(0)->FNo >= pages || r.Page(1)->FNo >= pages) abort();
    }
    return 0;
}
