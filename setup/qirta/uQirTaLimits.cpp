/*
 * Keeps the limits table of the set-up window and converts it to and from the logger's limit
 * records. The table holds list item indexes, not logger codes, and the meaning of an index
 * depends on the channel's limit kind and on the fast-rate mode in LimitFast. Set that mode before
 * loading limits, because a change of mode clears the items of the affected channels. Writing
 * encodes the items, then composes audit pieces from the stored codes. The remaining functions
 * derive cell kinds, shades and check box states from the same table, so they keep no state of
 * their own.
 */
#include "setup/qirta/uQirTaLimits.h"

#include <vector>

#include "setup/common/uSetupFields.h"

namespace qirtapages {

using namespace qirta;

std::string RecordLimitText(int Code)
{
    switch (Code) {
    case 1: return "<L2";
    case 2: return ">L2";
    case 3: return ">L1 and <L2";
    case 4: return "<L1 or >L2";
    case 5: return "start>L1 stop<L2";
    // Codes 5 and 6 have no list item: EncodeLimit yields at most 4.
    case 6: return "start<L1 stop>L2";
    default: return "";
    }
}

// Not interchangeable with RecordLimitText: code 1 means "<L2" for recording but "<L1" for an
// alarm. Codes 3 and 4 read the same in both.
std::string AlarmLimitText(int Code)
{
    switch (Code) {
    case 1: return "<L1";
    case 2: return ">L1";
    case 3: return ">L1 and <L2";
    case 4: return "<L1 or >L2";
    default: return "";
    }
}

void DecodeLimit(TLIMIT Kind, uint8_t RL, uint8_t AL, uint8_t& RecordIndex, uint8_t& AlarmIndex)
{
    // Zeroing first means that a code the kind does not offer ends as inactive, for example RL 3
    // on a cLT_ADC channel.
    RecordIndex = 0;
    AlarmIndex = 0;
    switch (Kind) {
    case cLT_STD:
        if (RL <= 4) RecordIndex = RL;
        if (AL <= 4) AlarmIndex = AL;
        break;
    case cLT_ADC:
        if (RL <= 2) RecordIndex = RL;
        AlarmIndex = AL > 0 ? 1 : 0;
        break;
    case cLT_ACC:
        // The only record condition offered for this kind is code 4, shown as item 1. RL 4 with AL
        // 4 therefore decodes to 1 and 1, and EncodeLimit turns that back into 4 and 4.
        if (RL == 4) RecordIndex = 1;
        AlarmIndex = AL > 0 ? 1 : 0;
        break;
    }
}

void EncodeLimit(TLIMIT Kind, uint8_t RecordIndex, uint8_t AlarmIndex, uint8_t& RL, uint8_t& AL)
{
    RL = 0;
    AL = 0;
    switch (Kind) {
    case cLT_STD:
        if (RecordIndex <= 4) RL = RecordIndex;
        if (AlarmIndex <= 4) AL = AlarmIndex;
        break;
    case cLT_ADC:
        if (RecordIndex <= 2) RL = RecordIndex;
        AL = AlarmIndex > 0 ? RL : 0; // a fast channel alarms on its record condition
        break;
    case cLT_ACC:
        if (RecordIndex == 1) RL = 4;
        // The alarm copies the record code, so without a record condition there is no alarm
        // either: items 0 and 1 encode to RL 0 and AL 0.
        AL = AlarmIndex > 0 ? RL : 0;
        break;
    }
}

uint8_t LimitFastModeOf(bool AccEnabled, int AccItem, bool AdcEnabled, int AdcItem)
{
    // Must be tested first, since item 9 would also pass the "> 1" test below. It ends the search
    // too: AccItem 9 with AdcItem 5 gives 0, while AccItem 1 with AdcItem 5 gives cFAST_ADC.
    if (AccEnabled && AccItem == cAccPeakItem) return 0;
    if (AccEnabled && AccItem > 1) return cFAST_ACC;
    if (AdcEnabled && AdcItem > 1) return cFAST_ADC;
    return 0;
}

namespace {
bool InFastGroup(uint8_t Mode, int Channel)
{
    if (Mode == cFAST_ACC) return Channel >= 2 && Channel <= 4;
    if (Mode == cFAST_ADC) return Channel >= 9 && Channel <= 12;
    return false;
}

// Clears the list items but keeps Value1 and Value2. An index cannot be carried over between
// lists: item 3 of the standard list does not exist in the shorter fast lists.
void ResetGroup(TLimitTable& t, uint8_t Mode)
{
    for (int c = 0; c < cLimitChannels; ++c)
        if (InFastGroup(Mode, c)) t.RL[size_t(c)] = t.AL[size_t(c)] = 0;
}
} // namespace

bool SetLimitFastMode(TLimitTable& t, uint8_t Mode)
{
    // Setting the same mode again must not clear anything, or each refresh would lose the user's
    // entries.
    if (Mode == t.LimitFast) return false;
    // The old group has to be cleared before LimitFast is overwritten. Going from cFAST_ACC to
    // cFAST_ADC clears channels 2 to 4 here and 9 to 12 below.
    ResetGroup(t, t.LimitFast);
    t.LimitFast = Mode;
    ResetGroup(t, Mode);
    return true;
}

bool IsFastChannel(const TLimitTable& t, int Channel) { return InFastGroup(t.LimitFast, Channel); }

TLimitCell CellKind(const TLimitTable& t, int Channel, TLimitColumn Col)
{
    const bool fast = IsFastChannel(t, Channel);
    switch (Col) {
    case lcRecord:
        if (!fast) return ckRecordStd;
        return t.LimitFast == cFAST_ACC ? ckRecordFastAcc : ckRecordFastAdc;
    case lcAlarm: return fast ? ckAlarmFast : ckAlarmStd;
    // The fast analog record list knows only "<L2" and ">L2", so L1 has no use there.
    case lcL1: return fast && t.LimitFast == cFAST_ADC ? ckEmpty : ckNumber;
    case lcL2: return ckNumber;
    default: return ckText;
    }
}

TLimitShade CellShade(const TLimitTable& t, int Channel, TLimitColumn Col)
{
    // Guards the array accesses below against rows that are not channels.
    if (Channel < 0 || Channel >= cLimitChannels) return shDefault;
    if (Col == lcName) return IsFastChannel(t, Channel) ? shRed : shDefault;
    if (Col == lcUnit) return shDefault;
    // Comes before the item test, so an unused L1 cell is grey even when the channel has limits.
    if (CellKind(t, Channel, Col) == ckEmpty) return shGrey;
    const size_t i = size_t(Channel);
    return t.RL[i] == 0 || t.AL[i] == 0 ? shGrey : shWhite;
}

// These counts have to agree with the index ranges in EncodeLimit: 5 items for 0 to 4, 3 for 0 to
// 2, and 2 for off or on. An extra item would be encoded as 0 on a record list.
int CellItemCount(TLimitCell Kind)
{
    switch (Kind) {
    case ckRecordStd:
    case ckAlarmStd: return 5;
    case ckRecordFastAcc: return 2;
    case ckRecordFastAdc: return 3;
    case ckAlarmFast: return 2;
    default: return 0;
    }
}

void LimitsFromLogger(const TQirTa& Image, TLimitTable& t)
{
    if (Image.STATE & 1) return;
    for (int c = 0; c < cLimitChannels; ++c) {
        const size_t i = size_t(c);
        const TLimitRec& r = Image.LIMITS[i];
        // The kind is asked per channel, as the same code can map to different items: RL 4 is item
        // 4 on a standard channel but item 1 on a cLT_ACC channel.
        DecodeLimit(Image.IsLimit(uint8_t(c)), r.RL, r.AL, t.RL[i], t.AL[i]);
        t.Value1[i] = r.VALUE1;
        t.Value2[i] = r.VALUE2;
    }
}

bool LimitsToLogger(TQirTa& Image, const TLimitTable& t, bool LimitEn, setup::TAuditPieces& Logs)
{
    for (int c = 0; c < cLimitChannels; ++c) {
        const size_t i = size_t(c);
        TLimitRec& r = Image.LIMITS[i];
        if (!Image.CH_EN[i] || !LimitEn) {
            r.RL = r.AL = 0;
            r.VALUE1 = r.VALUE2 = 0;
        } else {
            EncodeLimit(Image.IsLimit(uint8_t(c)), t.RL[i], t.AL[i], r.RL, r.AL);
            r.VALUE1 = t.Value1[i];
            r.VALUE2 = t.Value2[i];
        }
    }
    // A second pass over the stored records, so the audit reports the codes after encoding and not
    // the table's items.
    for (int c = 0; c < cLimitChannels; ++c) {
        const TLimitRec& r = Image.LIMITS[size_t(c)];
        if (r.RL == 0 && r.AL == 0) continue;
        std::string s;
        if (r.RL > 0) s += ", RL:" + RecordLimitText(r.RL);
        if (r.AL > 0) s += ", AL:" + AlarmLimitText(r.AL);
        // Only values that the conditions refer to are logged. Every alarm code uses L1, but
        // record codes use it from 3 upwards; L2 is the reverse, used by every record code and by
        // alarm codes from 3. RL 1 with AL 0 thus logs L2 alone.
        if (r.AL >= 1 || r.RL >= 3) s += ", L1=" + Image.GetValueStr(uint8_t(c), r.VALUE1);
        if (r.AL >= 3 || r.RL >= 1) s += ", L2=" + Image.GetValueStr(uint8_t(c), r.VALUE2);
        Logs.Add(c, s);
    }
    return true;
}

bool ChannelHasLimit(const TQirTa& Image, const TLimitTable& t, int Channel)
{
    if (Channel < 0 || Channel >= cLimitChannels) return false;
    const size_t i = size_t(Channel);
    // Items left in the table for a channel that is switched off do not count as a limit.
    return Image.CH_EN[i] && (t.RL[i] != 0 || t.AL[i] != 0);
}

TLimitChecks LimitChecks(const TQirTa& Image, const TLimitTable& t, bool FromTable, bool LimitEnTicked)
{
    TLimitChecks r;
    r.LimitEn = LimitEnTicked;
    if (FromTable) {
        r.LimitEn = false;
        // Has to be settled before the boxes are worked out, because each of them depends on
        // LimitEn.
        for (int c = 0; c < cLimitChannels; ++c) r.LimitEn = r.LimitEn || ChannelHasLimit(Image, t, c);
    }
    r.PageEnabled = r.LimitEn;
    // The analog box is enabled by the light sensor and the first two inputs
    // but shows the limits of all four.
    static const std::vector<int> enabling[5] = {{0, 1}, {2, 3, 4}, {5, 6}, {7}, {8, 9, 10}};
    static const std::vector<int> ticking[5] = {{0, 1}, {2, 3, 4}, {5, 6}, {7}, {8, 9, 10, 11, 12}};
    for (size_t g = 0; g < 5; ++g) {
        bool present = false, has = false;
        for (int c : enabling[g]) present = present || Image.CH_EN[size_t(c)];
        for (int c : ticking[g]) has = has || ChannelHasLimit(Image, t, c);
        r.Enabled[g] = r.LimitEn && present;
        // A box that is disabled is never ticked. A limit on channel 12 ticks the last box only if
        // channel 8, 9 or 10 is present and limits are active.
        r.Checked[g] = r.Enabled[g] && has;
    }
    return r;
}

TAckAlarmState AckAlarmState(bool LimitEnEnabled, bool LimitEnTicked, bool AckTicked)
{
    TAckAlarmState s;
    s.Enabled = LimitEnEnabled && LimitEnTicked;
    s.Checked = s.Enabled && AckTicked;
    return s;
}

int LimitRowHeight(int ClientHeight, int ShownRows, bool& ScrollBar)
{
    // The namespace qualifier is essential: a plain call would find this function again and
    // recurse without end.
    return setup::LimitRowHeight(ClientHeight, ShownRows, ScrollBar);
}

bool LimitRowShown(const TQirTa& Image, int Channel)
{
    return Channel >= 0 && Channel <= 12 && Image.CH_EN[size_t(Channel)];
}

void LoadLimitDefaults(int Kind, const TRegSetupQirTa& Reg, TLimitTable& t)
{
    if (Kind != 1) return;
    // Stored values are plain numbers, so they are checked before narrowing to 8 bits. Anything
    // outside 0 to 4 turns into 0 and is not pulled to the nearest limit.
    auto code = [](int v) { return uint8_t(v >= 0 && v <= 4 ? v : 0); };
    for (size_t c = 0; c < size_t(cLimitChannels); ++c) {
        if (c <= 14) {
            t.RL[c] = code(Reg.Limit_RL[c]);
            t.AL[c] = code(Reg.Limit_AL[c]);
            t.Value1[c] = Reg.Limit_Value[c];
            t.Value2[c] = Reg.Limit_ValueH[c];
        } else {
            // Zeroed and not skipped, so that entries from a logger loaded earlier do not remain.
            t.RL[c] = t.AL[c] = 0;
            t.Value1[c] = t.Value2[c] = 0;
        }
    }
}

// Stores list item indexes exactly as the table holds them, which is why LoadLimitDefaults takes
// them back without DecodeLimit.
void SaveLimitDefaults(const TLimitTable& t, TRegSetupQirTa& Reg)
{
    for (size_t c = 0; c <= 14; ++c) {
        Reg.Limit_RL[c] = t.RL[c];
        Reg.Limit_AL[c] = t.AL[c];
        Reg.Limit_Value[c] = t.Value1[c];
        Reg.Limit_ValueH[c] = t.Value2[c];
    }
}

bool PageChangeAllowed(bool Frozen, int Index) { return !Frozen || Index == pgBasic; }

std::string SettingsAuditText(TQirTa& Names, const setup::TAuditPieces& Logs)
{
    return Logs.Compose([&](int c) { return Names.GetChName(uint8_t(c)); },
                        [&](int c) { return Names.GetChUnit(uint8_t(c)); });
}

void SendSettingsAudit(const std::string& Prefix, TQirTa& Names, uint32_t SN, setup::TAuditPieces& Logs)
{
    setup::SendSetupAudit(SN, Prefix + SettingsAuditText(Names, Logs));
    // Clearing must follow the send, which composes its text from these pieces; without it the
    // next write would report them again.
    Logs.Clear();
}

} // namespace qirtapages
