/*
 * Collects the channel declarations of input files, matches them to a growing list of output
 * channels and merges the samples into records ordered by time. An input's declaration blocks
 * first fill a TFileChannels; EnterFileChannels then ties its channel numbers to output channels,
 * and that tie holds until NewFile. The writer expects WriteHeader, then WriteSettled as often as
 * samples arrive, then EndData. A record holds one value per output channel, by position only, so
 * the channel list must not change once the header is written.
 */
#include "tools/concat/uMergeData.h"

#include "foundation/uExceptions1V0.h"

#include <limits>

int TMergeChannelsBase::AddChannel(int FileChannel, const std::string& _sModul, const std::string& _sSensor,
                                   const std::string& _sUnit, const TChannelLimits& Limits, const std::string& _sName)
{
    int found = -1;
    for (int i = 0; i < Count(); ++i) {
        const TMergeChannel& c = Base(i);
        // A channel the current file has already taken is passed over. If a file declares the same
        // channel as numbers 0 and 1, number 0 takes the existing one and number 1 finds no free
        // match, so it is appended.
        if (c.nFileChannel < 0 && c.sModul == _sModul && c.sSensor == _sSensor && c.sUnit == _sUnit &&
            c.sQirPeName == _sName) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        std::unique_ptr<TMergeChannel> c = NewChannel();
        c->sModul = _sModul;
        c->sSensor = _sSensor;
        c->sUnit = _sUnit;
        c->sQirPeName = _sName;
        // Limits are stored only here, at creation. A later file that matches the channel does not
        // change them.
        c->lmAlarm = Limits.Alarm;
        c->lmRecord = Limits.Record;
        c->lmValue1 = Limits.Value1;
        c->lmValue2 = Limits.Value2;
        FList.push_back(std::move(c));
        found = Count() - 1;
    }
    Base(found).nFileChannel = FileChannel;
    if (FileChannel >= 0) {
        // The map grows to the highest number seen, with -1 in the gaps: number 3 entered into an
        // empty map gives four entries, the first three -1.
        if (static_cast<std::size_t>(FileChannel) >= FByFileChannel.size())
            FByFileChannel.resize(static_cast<std::size_t>(FileChannel) + 1, -1);
        FByFileChannel[static_cast<std::size_t>(FileChannel)] = found;
    }
    return found;
}

TMergeChannel* TMergeChannelsBase::FileChannel(int FileChannel)
{
    const int i = FileChannelIndex(FileChannel);
    return i < 0 ? nullptr : &Base(i);
}

int TMergeChannelsBase::FileChannelIndex(int FileChannel) const
{
    // Also the way out after NewFile, when the map is empty and no number is known.
    if (FileChannel < 0 || static_cast<std::size_t>(FileChannel) >= FByFileChannel.size()) return -1;
    return FByFileChannel[static_cast<std::size_t>(FileChannel)];
}

void TMergeChannelsBase::NewFile()
{
    // Both directions are reset together: a mark left on a channel would keep the next file from
    // matching it. Channels and samples stay.
    for (auto& c : FList) c->nFileChannel = -1;
    FByFileChannel.clear();
}

void TMergeChannelsBase::Clear()
{
    FList.clear();
    FByFileChannel.clear();
    dStartTime = 0;
    sQirName.clear();
    sQirSN.clear();
    sQirRev.clear();
}

bool TMergeChannelsBase::HasData() const
{
    // Written samples are erased by WriteSettled, so this can be false although records went out;
    // Records() counts those.
    for (const auto& c : FList)
        if (!c->Items.empty()) return true;
    return false;
}

bool ReadChannelBlock(TDataFile& f, TFileChannels& Channels)
{
    auto& items = Channels.Items;
    switch (f.BlockType()) {
    case btStart: Channels.dStartTime = f.ReadDouble(); return true;
    // Creates the channel entries. The other per-channel blocks fill them by position, so they
    // have no effect when they come before this one.
    case btModule:
        while (BlockHasData(f)) items.push_back(TFileChannel{f.ReadString(), {}, {}, {}, {}});
        return true;
    case btChannel:
    case btUnit:
    case btLoggerName: {
        const Word type = f.BlockType();
        if (type == btLoggerName) Channels.bLoggerNames = true;
        // Stops at the shorter of block and channel list: missing texts stay empty, surplus ones
        // are not read.
        for (std::size_t k = 0; BlockHasData(f) && k < items.size(); ++k) {
            std::string s = f.ReadString();
            if (type == btChannel) items[k].sSensor = std::move(s);
            else if (type == btUnit) items[k].sUnit = std::move(s);
            else items[k].sQirPeName = std::move(s);
        }
        return true;
    }
    case btLogger:
        if (BlockHasData(f)) Channels.sQirName = f.ReadString();
        if (BlockHasData(f)) Channels.sQirSN = f.ReadString();
        if (BlockHasData(f)) Channels.sQirRev = f.ReadString();
        return true;
    case btLimits:
        for (std::size_t k = 0; BlockHasData(f) && k < items.size(); ++k) {
            TChannelLimits& l = items[k].Limits;
            // The field order must match the one in WriteHeader.
            l.Alarm = f.ReadWord();
            l.Record = f.ReadWord();
            l.Value1 = f.ReadSingle();
            l.Value2 = f.ReadSingle();
        }
        return true;
    default: return false;
    }
}

void ReadMergeInput(TDataFile& f, TFileChannels& Channels, const std::function<bool()>& OnTerminated,
                    const std::function<void(TDataFile& f, bool bFirst)>& OnData)
{
    bool first = true;
    while (true) {
        if (OnTerminated && OnTerminated()) throw EQir(3);
        if (!f.ReadBlock()) break;
        // A declaration after the first data block still changes Channels, but bFirst does not
        // become true again.
        if (ReadChannelBlock(f, Channels) || f.BlockType() != btData) continue;
        OnData(f, first);
        first = false;
    }
}

void EnterFileChannels(TMergeChannelsBase& Out, const TFileChannels& File)
{
    for (int k = 0; k < File.Count(); ++k) {
        const TFileChannel& c = File.Items[static_cast<std::size_t>(k)];
        Out.AddChannel(k, c.sModul, c.sSensor, c.sUnit, c.Limits, c.sQirPeName);
    }
}

void TakeLogger(TMergeChannelsBase& Out, const TFileChannels& File)
{
    Out.sQirName = File.sQirName;
    Out.sQirSN = File.sQirSN;
    Out.sQirRev = File.sQirRev;
}

void TMergeWriter::WriteHeader(TDataFile& f, const TMergeChannelsBase& Channels) const
{
    const int n = Channels.Count();
    f.NewBlock(btCreator);
    f.WriteString(sProgramName);
    f.WriteWord(wMajor);
    f.WriteWord(wMinor);
    f.WriteBlock();
    f.NewBlock(btLogger);
    f.WriteString(Channels.sQirName);
    f.WriteString(Channels.sQirSN);
    f.WriteString(Channels.sQirRev);
    f.WriteBlock();
    f.NewBlock(btStart);
    f.WriteDouble(Channels.dStartTime);
    f.WriteBlock();
    // Writes one text per channel in output order, the order the values of a data record follow
    // too.
    auto texts = [&](Word Type, std::string TMergeChannel::*Field) {
        f.NewBlock(Type);
        for (int i = 0; i < n; ++i) f.WriteString(Channels.Base(i).*Field);
        f.WriteBlock();
    };
    texts(btModule, &TMergeChannel::sModul);
    if (bLoggerNames) texts(btLoggerName, &TMergeChannel::sQirPeName);
    texts(btChannel, &TMergeChannel::sSensor);
    texts(btUnit, &TMergeChannel::sUnit);
    f.NewBlock(btLimits);
    for (int i = 0; i < n; ++i) {
        const TMergeChannel& c = Channels.Base(i);
        f.WriteWord(c.lmAlarm);
        f.WriteWord(c.lmRecord);
        f.WriteSingle(c.lmValue1);
        f.WriteSingle(c.lmValue2);
    }
    f.WriteBlock();
}

void TMergeWriter::WriteSettled(TDataFile& f, TMergeChannelsBase& Channels)
{
    const int n = Channels.Count();
    for (;;) {
        double t = std::numeric_limits<double>::infinity();
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const TMergeChannel& c = Channels.Base(i);
            if (c.ReadPtr < c.Items.size()) {
                const double ct = c.Items[c.ReadPtr].Time;
                // The earliest unwritten sample among the channels gives the next record's time.
                if (!any || ct < t) t = ct;
                any = true;
            }
        }
        if (!any) break;
        bool settled = true;
        for (int i = 0; i < n && settled; ++i) {
            const TMergeChannel& c = Channels.Base(i);
            // Only channels without a waiting sample are asked, as a waiting one already shows its
            // next time. With A at 1.0 and 2.0 and B at 1.5, the record at 2.0 must wait until B
            // is settled up to 2.0.
            if (c.ReadPtr >= c.Items.size() && Settled) settled = Settled(c, t);
        }
        if (!settled) break;
        if (FRecords == 0 && BeforeFirstRecord) BeforeFirstRecord();
        // The open block outlives the call, so a later call goes on filling it.
        if (!bBlockOpen) {
            f.NewBlock(btData);
            bBlockOpen = true;
        }
        f.WriteDouble(t);
        for (int i = 0; i < n; ++i) {
            TMergeChannel& c = Channels.Base(i);
            // Exact comparison works because t is a copy of one of these times. Two samples of one
            // channel at the same time give two records.
            if (c.ReadPtr < c.Items.size() && c.Items[c.ReadPtr].Time == t) f.WriteSingle(c.Items[c.ReadPtr++].Value);
            else f.WriteSingle(EmptyValue ? EmptyValue(c) : NoValue);
        }
        ++FRecords;
        // Tested after a whole record, so no record is split between blocks.
        if (f.BlockSize() > cDataBlockLimit) {
            f.WriteBlock();
            if (OnBlockWritten) OnBlockWritten(++FBlocks);
            f.NewBlock(btData);
        }
        if (OnTerminated && OnTerminated()) throw EQir(3);
    }
    // Done once per call, not per record, to avoid shifting the vectors each time.
    for (int i = 0; i < n; ++i) {
        TMergeChannel& c = Channels.Base(i);
        c.Items.erase(c.Items.begin(), c.Items.begin() + static_cast<std::ptrdiff_t>(c.ReadPtr));
        c.ReadPtr = 0;
    }
}

void TMergeWriter::EndData(TDataFile& f)
{
    // The block begun after a full one may have received no record; it is then not written.
    if (bBlockOpen && f.BlockSize() > 0) {
        f.WriteBlock();
        if (OnBlockWritten) OnBlockWritten(++FBlocks);
    }
    bBlockOpen = false;
}
