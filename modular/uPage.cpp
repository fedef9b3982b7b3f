/*
 * Stores page bytes, decodes the generic header and sample rows, and selects the decoder class for
 * other layouts. ReadData takes mask, first channel, time and interval through virtual getters, so
 * a derived page can replace one and keep the shared row loop.
 */
#include "modular/uPage.h"

#include "modular/uPageQirKa.h"
#include "modular/uPageZeb.h"

namespace modular {

void TPage::New(const TPage& Page)
{
    // The flavour is not copied; it stays as constructed.
    FNo = Page.FNo;
    FLatestDay = Page.FLatestDay;
    FBytes = Page.FBytes;
}

void TPage::New(uint16_t No, const uint8_t* Bytes, size_t Amount)
{
    FNo = No;
    if (Bytes) FBytes.assign(Bytes, Bytes + Amount);
    else FBytes.clear();
}

int64_t TPage::GetChannelMask() { return Byte(1); }
std::string TPage::GetChannelNameExt(int) { return {}; }
uint8_t TPage::GetFirstChannel() { return Byte(0) & 0x07; }
int64_t TPage::GetInterval() { return HeaderInterval(); }
int64_t TPage::GetTime() { return HeaderTime(); }

bool TPage::IsValid()
{
    if (Size() < cHeaderSize || GetOvfCnt() > 2) return false;
    // Only a start page can be checked against its own number; for other pages the start page
    // number is accepted as it stands.
    return !IsStartPage() || GetStartPageNo() == FNo;
}

void TPage::ReadData(TDataChannels& DataChannels)
{
    ReadRows(DataChannels, GetChannelMask(), cHeaderSize, GetFirstChannel(), GetTime(), GetInterval(), false);
}

int64_t TPage::HeaderTime() const
{
    uint64_t v = 0;
    for (size_t i = 4; i <= 8; ++i) v = v << 8 | Byte(i);
    // The day is the top 13 of 40 bits. With FLatestDay 9000 and stored day 100, 8900 % 8192 =
    // 708, giving day 8292, which is 100 + 8192.
    int64_t d = int64_t(v >> 27);
    // A day beyond the latest one (the remainder is then negative) stays.
    if (FLatestDay >= 0) d = FLatestDay - (FLatestDay - d) % 8192;
    const int64_t h = int64_t(v >> 22 & 0x1F);
    const int64_t m = int64_t(v >> 16 & 0x3F);
    const int64_t s = int64_t(v >> 10 & 0x3F);
    const int64_t f = int64_t(v & 0x3FF);
    // One 1/1024 s step is 1000 ticks.
    return ((((d * 24 + h) * 60 + m) * 60 + s) * 1024 + f) * 1000;
}

int64_t TPage::HeaderInterval() const
{
    // Divider 4 with interval 256 gives 1,024,000 ticks, one second.
    const int64_t divider = Byte(9) == 0 ? 256 : Byte(9);
    const int64_t interval = Word(10) == 0 ? 65536 : Word(10);
    return divider * interval * 1000;
}

void TPage::ReadRows(TDataChannels& DataChannels, int64_t Mask, size_t Start, int FirstChannel, int64_t Time,
                     int64_t Interval, bool Filter)
{
    if (Mask == 0 || Interval == 0) return;
    const int count = CountBits64(Mask);
    // i counts ranks within Mask, not channel numbers. With mask 0b1011 and first channel 1, the
    // first row holds channels 1 and 3 only; channel 0 then opens the next row, one Interval
    // later.
    int i = StartRank(FirstChannel, Mask);
    for (TPageCursor c(*this, Start); c.Fits(2);) {
        const int16_t w = c.Smallint();
        if (IsEndRawValue(w)) return;
        if (!Filter || IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(i, Mask), w, Time);
        if (++i >= count) {
            Time += Interval;
            i = 0;
        }
    }
}

namespace {
template <class T>
std::unique_ptr<TPage> Make(TFlavour Flavour)
{
    return std::make_unique<T>(Flavour);
}
} // namespace

TPageClass TPage::GetPageClass(uint16_t ModuleClass, uint16_t ModuleVersion) const
{
    // Class 2 or 12 with both flags set, or neither, gets the generic page.
    const bool zeb = FFlavour == TFlavour::Zeb;
    const bool ext = IsExtendedHeader(), group = IsGroup();
    switch (ModuleClass) {
    case 2:
    case 12:
        if (ext && !group) return &Make<TPresExtPage>;
        if (group && !ext) return ModuleVersion < 268 ? &Make<TPresGroupPage> : &Make<TPresGroup2Page>;
        return &Make<TPage>;
    case 4: return zeb || ModuleVersion < 260 ? &Make<TOmtkPage> : &Make<TPage>;
    case 8:
        // These versions are chosen before the group flag is looked at.
        if (!zeb && ModuleVersion > 275) return &Make<T_QEL2_A_Page>;
        return group ? &Make<T_QEL2_GroupPage> : &Make<T_QEL2_StdPage>;
    case 9: return &Make<TR59Page>;
    case 11: return &Make<T_VVV_StdPage>;
    case 13: return ext || group ? &Make<T_LAPK_ExtPage> : &Make<TPage>;
    case 14: return zeb ? &Make<TPage> : &Make<T_UZD2_Page>;
    case 15: return zeb ? &Make<TPage> : &Make<T_K7W4_ExtPage>;
    case 16: return !zeb && ext ? &Make<T_DRUV_ExtPage> : &Make<TPage>;
    case 100: return zeb ? &Make<T_Zeb_HT_Page> : &Make<TPage>;
    case 101: return zeb ? &Make<T_Zeb_WAP_Page> : &Make<TPage>;
    case 102:
        if (!zeb) return &Make<TPage>;
        if (ModuleVersion < 284) return &Make<T_S_Page>;
        return ModuleVersion < 288 ? &Make<T_QirPe_Page> : &Make<T_QirPe_2_Page>;
    default: return &Make<TPage>;
    }
}

} // namespace modular
