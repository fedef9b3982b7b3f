#include "viewer/FileThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uMemoryFigures.h"
#include "foundation/uStreamErrors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <sys/resource.h>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// A record holds a Double time and one Single per channel and must fit in one
// block, so a file cannot carry samples of more channels than this.
constexpr std::size_t cMaxChannels = (cMaxBlockSize - 8) / 4;

// What the loader keeps between blocks.
struct TLoadState {
    std::vector<char> Gap; // a gap is pending on the channel
    std::string sCreator;  // block 1, for block 14
    std::shared_ptr<TTimeBase> Times = std::make_shared<TTimeBase>(); // the file's record times
    std::size_t nBudget = 0; // bytes the samples may take
    std::size_t nBytes = 0;  // bytes they take
    bool bMemoryFull = false; // the next data block would pass the budget
    std::size_t nRefused = 0; // what the block refused would have added at most
    // Under a limit of the process (address space, data), the room left is
    // looked at again whenever the samples grew by cLookEvery: threads of the
    // program reserve room of their own as they come (a malloc arena each).
    bool bProcessLimit = false;
    std::size_t nNextLook = 0;
    // per channel, while a block's records are added
    std::vector<std::size_t> TimeIdx;
    std::vector<TChartSeries*> Ptrs;
    // implausible record times, reported in internal mode
    std::function<void(const std::string&)> OnDefect;
};

// A data block's records as read: X of each, the values row by row.
struct TRecords {
    std::vector<double> RecX;
    std::vector<float> Vals;
    std::size_t R = 0;
};

bool ItemsLeft(const TDataFile& f) { return f.BlockPos() + 1 < f.BlockSize(); }

// The container reads an empty string back as one blank; a logger without a
// name is written that way.
std::string ReadName(TDataFile& f)
{
    std::string s = f.ReadString();
    return s == " " ? std::string() : s;
}


// Worst case of a data block: a time per record, and per sample its value, a
// time index and its kind bits.
std::size_t BlockGrowth(const TDataFile& f, std::size_t Channels)
{
    const std::size_t records = (f.BlockSize() - f.BlockPos()) / (8 + 4 * Channels);
    return records * (8 + 9 * Channels) + 8 * Channels;
}

// The block's records after those gathered, up to the first one cut short (a
// truncated file) or with an invalid time: what was read before it stays.
void ReadRecords(TDataFile& f, std::size_t n, TRecords& rec, int BlockNo, const TLoadState& st)
{
    const std::size_t recSize = 8 + 4 * n;
    const std::size_t records = (f.BlockSize() - f.BlockPos()) / recSize;
    std::size_t R = rec.R;
    rec.RecX.resize(R + records);
    rec.Vals.resize((R + records) * n);
    while (ItemsLeft(f) && R < rec.R + records) {
        if (f.BlockSize() - f.BlockPos() < recSize) break;
        double t = f.ReadDouble();
        if (!IsValidDataTime(BlockNo, t, st.OnDefect)) break;
        rec.RecX[R] = t * 24 * 60 * 60;
        float* row = rec.Vals.data() + R * n;
        for (std::size_t i = 0; i < n; ++i) row[i] = f.ReadSingle();
        ++R;
    }
    rec.R = R;
}

// The records into the series: the record times, then channel by channel.
void AddRecords(TDataBase& db, TLoadState& st, const TRecords& rec)
{
    auto& series = db.Chart().Series;
    const std::size_t n = series.size(), R = rec.R;
    if (R == 0) return;
    TSampleArray<double>& times = st.Times->T;
    times.reserve(times.size() + R);
    std::vector<TChartSeries*>& ps = st.Ptrs;
    ps.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        ps[i] = series[i].get();
        ps[i]->Reserve(R);
    }
    const std::vector<double>& recX = rec.RecX;
    const std::vector<float>& vals = rec.Vals;

    // A record's time is kept once some channel has a sample in it.
    constexpr std::size_t npos = SIZE_MAX;
    std::vector<std::size_t>& timeIdx = st.TimeIdx;
    timeIdx.assign(R, npos);
    double xLo = recX[0], xHi = recX[0];
    for (std::size_t r = 0; r < R; ++r) {
        const float* row = vals.data() + r * n;
        for (std::size_t i = 0; i < n; ++i)
            if (SampleBits(row[i]) != cNoValueBits) {
                times.push_back(recX[r]);
                timeIdx[r] = times.size() - 1;
                break;
            }
        xLo = std::min(xLo, recX[r]);
        xHi = std::max(xHi, recX[r]);
    }

    // Then channel by channel. A column of plain values (the usual case) has a
    // sample in every record, so its times are consecutive entries.
    char* gap = st.Gap.data();
    for (std::size_t i = 0; i < n; ++i) {
        TChartSeries& s = *ps[i];
        bool bPlain = !gap[i];
        for (std::size_t r = 0; bPlain && r < R; ++r) {
            const uint32_t bits = SampleBits(vals[r * n + i]);
            bPlain = bits != cNoValueBits && bits != cGapValueBits;
        }
        if (bPlain) {
            s.AddRun(timeIdx[0], vals.data() + i, n, R, xLo, xHi);
            continue;
        }
        for (std::size_t r = 0; r < R; ++r) {
            const float v = vals[r * n + i];
            const uint32_t bits = SampleBits(v);
            if (bits == cNoValueBits) continue;
            const std::size_t ti = timeIdx[r];
            const double x = recX[r];
            if (bits == cGapValueBits) {
                s.AddAt(ti, x, 0.0f, pkGap);
                s.bBreakAtNulls = true;
                gap[i] = true;
            } else if (gap[i]) {
                gap[i] = false;
                s.AddAt(ti, x, v, pkAfterGap);
            } else {
                s.AddAt(ti, x, v, pkValue);
            }
        }
    }
    st.nBytes = SampleBytes(db);
}

// Adds the records of a few data blocks to the model on a thread of its own
// while the loader inflates and reads the next ones, so the file is taken
// apart about as fast as it can be read. The gatherings are added in the order
// of the file; a few may wait, so a builder held up for a moment does not hold
// up the reading. Everything else the loader does to the model (other blocks,
// the budget near its end, the end of the load) waits for the builder first
// (Wait). An error of the builder comes back from Wait or Hand, and after it
// nothing more is added, as a load block by block would have stopped there.
class TRecordBuilder {
public:
    TRecordBuilder(TDataBase& db, TLoadState& st) : FDb(db), FSt(st) {}
    ~TRecordBuilder()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
        }
        FCond.notify_all();
        if (FThread.joinable()) FThread.join();
    }

    // The records to add; Rec is given emptied buffers back.
    void Hand(TRecords& Rec)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FCond.wait(lock, [this] { return FQueue.size() + (FBusy ? 1 : 0) < cDepth; });
        Rethrow();
        if (FFailed) {
            Rec.R = 0;
            return;
        }
        FQueue.push_back(std::move(Rec));
        if (FFree.empty()) {
            Rec = TRecords();
        } else {
            Rec = std::move(FFree.back());
            FFree.pop_back();
        }
        Rec.R = 0;
        if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
        lock.unlock();
        FCond.notify_all();
    }

    // Every record handed is in the model.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FCond.wait(lock, [this] { return FQueue.empty() && !FBusy; });
        Rethrow();
    }

private:
    static constexpr std::size_t cDepth = 3; // gatherings waiting or being added

    void Rethrow()
    {
        if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FCond.wait(lock, [this] { return !FQueue.empty() || FQuit; });
            if (FQueue.empty()) return;
            TRecords rec = std::move(FQueue.front());
            FQueue.pop_front();
            FBusy = true;
            lock.unlock();
            std::exception_ptr error;
            try {
                AddRecords(FDb, FSt, rec);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            FFree.push_back(std::move(rec));
            if (error) {
                FError = error;
                FFailed = true;
                FQueue.clear();
            }
            FBusy = false;
            FCond.notify_all();
        }
    }

    TDataBase& FDb;
    TLoadState& FSt;
    std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TRecords> FQueue;  // handed, not yet being added
    std::vector<TRecords> FFree;  // buffers to hand back
    bool FBusy = false;           // a gathering is being added
    bool FQuit = false, FFailed = false;
    std::exception_ptr FError;
    std::thread FThread;
};

// Records gathered from the data blocks for the builder: enough that handing
// them over costs little against reading them, few enough that the buffers
// are small beside the samples.
constexpr std::size_t cGatherRecords = 2048;

// What the loader keeps of the blocks it hands to the builder: Known is the
// bytes the samples took when the builder was last waited for, Pending what
// the blocks read since may add at most.
struct TGathering {
    TRecords Rec;
    std::size_t Known = 0, Pending = 0;

    void Hand(TRecordBuilder& Builder)
    {
        if (Rec.R > 0) Builder.Hand(Rec);
    }
    // Every record read is in the model.
    void Settle(TRecordBuilder& Builder, const TLoadState& st)
    {
        Hand(Builder);
        Builder.Wait();
        Known = st.nBytes;
        Pending = 0;
    }
};

constexpr std::size_t cLookEvery = 16u << 20;

// What the samples may take under a limit of the process with Left bytes of
// it free while they take Held: an eighth of what is free stays for the rest
// of the program, and as the arrays grow by doubling, growing to B bytes may
// reserve 2B of which Held are reserved already: 2B - Held <= Left * 7/8. With
// nothing held this is the budget the load starts with.
std::size_t ProcessLimitBudget(std::size_t Held, std::size_t Left) { return (Held + Left / 8 * 7) / 2; }

// A data block: its records read here and added by the builder. The budget
// check waits for the builder unless even the most the samples can take
// passes it, so the load stops at the block it stops at without the builder.
// False for a damaged block: its payload is no whole number of records (a
// record cut short, as every program reads it, or no records at all, such as
// zero filler). Nothing of it is added.
bool HandleData(TDataFile& f, TDataBase& db, TLoadState& st, TRecordBuilder& Builder, TGathering& g, int BlockNo)
{
    const std::size_t n = db.Chart().Series.size();
    if (n == 0) return true; // records of no channel add nothing
    // one byte left over is no item; two or more begin a record that is not there
    if ((f.BlockSize() - f.BlockPos()) % (8 + 4 * n) > 1) return false;
    const std::size_t growth = BlockGrowth(f, n);
    // kinds begun late cover the samples before them at once: a sixteenth of
    // the bytes at most
    if (g.Known + g.Known / 16 + g.Pending + growth > st.nBudget) {
        g.Settle(Builder, st);
        if (g.Known + growth > st.nBudget) {
            st.bMemoryFull = true;
            st.nRefused = growth;
            return true;
        }
    }
    if (st.bProcessLimit && g.Known + g.Pending >= st.nNextLook) {
        g.Settle(Builder, st);
        st.nNextLook = g.Known + cLookEvery;
        // What the process has used meanwhile (the threads' own room, the
        // window) leaves less for the samples: the budget follows, and the
        // samples stop where they would pass it, as they do at the budget.
        const TMemoryAvailable left = MemoryAvailableNow();
        if (left.bAddressSpace) st.nBudget = std::min(st.nBudget, ProcessLimitBudget(g.Known, left.nBytes));
        if (g.Known + growth > st.nBudget) {
            st.bMemoryFull = true;
            st.nRefused = growth;
            return true;
        }
    }
    ReadRecords(f, n, g.Rec, BlockNo, st);
    g.Pending += growth;
    if (g.Rec.R >= cGatherRecords) g.Hand(Builder);
    return true;
}

void AddLimitLine(TDataBase& db, double Value, TPenStyle Style, int& LTool)
{
    TChartTool t;
    t.Kind = tkLimitLine;
    t.Value = Value;
    t.nPenStyle = Style;
    t.nPenWidth = 2;
    t.bDraggable = false;
    // Hidden until Curve_SetLimitLines binds it to its curve, so the line of a
    // channel without samples never shows.
    t.bActive = false;
    LTool = db.Chart().AddTool(t);
}

void HandleBlock(TDataFile& f, TDataBase& db, TLoadState& st)
{
    TQisSettingsCurveList& curves = db.Settings().CurveList;
    TChartState& chart = db.Chart();
    switch (f.BlockType()) {
    case btCreator:
        st.sCreator = f.ReadString();
        db.sValCreator = st.sCreator;
        break;
    case btSerialNo:
        // the first channel's, for the report
        if (ItemsLeft(f) && curves.Count() > 0) db.sValSerialNo = std::to_string(f.ReadLongint());
        break;
    case btStart: {
        double start = f.ReadDouble();
        db.SetStartTime(start);
        chart.SubFoot.Lines = {rsStartTime.Text() + " " + FormatDateTimeType(0, Date2000 + start)};
        break;
    }
    case btModule:
        // A repeated module block starts the channel list anew: it replaces
        // the channels (and what was read for them), it does not add to them.
        if (chart.SeriesCount() > 0 || curves.Count() > 0) {
            chart.Series.clear();
            curves.Clear();
            db.ClearLimitLines();
            st.Gap.clear();
            st.Times = std::make_shared<TTimeBase>();
            st.nBytes = 0;
            db.sValSN.clear();
            db.sValSerialNo.clear();
        }
        while (ItemsLeft(f) && static_cast<std::size_t>(chart.SeriesCount()) < cMaxChannels) {
            // a name that runs past the block's end makes no channel
            std::string name = f.ReadString();
            TChartSeries& s = chart.AddSeries();
            s.SetTimeBase(st.Times);
            st.Gap.push_back(false);
            s.nTag = chart.SeriesCount() - 1;
            s.bActive = false;
            s.sValueFormat.clear();
            TQisSettingsCurve* c = curves.Add();
            if (s.nTag == 0) db.sValSN = name;
            c->sModulName.Value = name;
            db.nFileChannels = chart.SeriesCount();
        }
        db.nFileChannels = chart.SeriesCount();
        break;
    case btChannel:
    case btUnit:
        for (int k = 0; ItemsLeft(f) && k < curves.Count(); ++k) {
            TQisSettingsCurve* c = curves.GetItem(k);
            (f.BlockType() == btChannel ? c->sChannelName : c->sUnit).Value = f.ReadString();
        }
        break;
    case btData: // by HandleData
        break;
    case btLogger:
        chart.SubTitle.Lines = {rsQirName.Text() + " " + f.ReadString()};
        break;
    case btLimits:
        // A repeated limits block replaces the limits and lines of the one before.
        db.ClearLimitLines();
        for (int j = 0; j < curves.Count(); ++j) {
            TQisSettingsCurve* c = curves.GetItem(j);
            c->LAlarm.Value = c->LRecord.Value = 0;
            c->LValue1.Value = c->LValue2.Value = 0;
        }
        for (int k = 0; ItemsLeft(f); ++k) {
            if (k >= curves.Count()) {
                // More entries than channels: the block cannot be trusted.
                for (int j = 0; j < curves.Count(); ++j) {
                    curves.GetItem(j)->LAlarm.Value = 0;
                    curves.GetItem(j)->LRecord.Value = 0;
                }
                db.ClearLimitLines();
                break;
            }
            TQisSettingsCurve* c = curves.GetItem(k);
            c->LAlarm.Value = f.ReadWord();
            c->LRecord.Value = f.ReadWord();
            c->LValue1.Value = f.ReadSingle();
            c->LValue2.Value = f.ReadSingle();
            if (c->IsAlarmLine1()) AddLimitLine(db, c->LValue1.Value, psDashDotDot, c->LTool1);
            if (c->IsAlarmLine2()) AddLimitLine(db, c->LValue2.Value, psDash, c->LTool2);
        }
        break;
    case btLoggerName: {
        db.ViewExt = tvxDIFF_NAME;
        int read = 0;
        for (int k = 0; ItemsLeft(f) && k < curves.Count(); ++k, ++read)
            curves.GetItem(k)->sLoggername.Value = ReadName(f);
        db.sValNAME = read > 0 ? curves.GetItem(0)->sLoggername.Value : "";
        break;
    }
    case btValidated:
        if (st.sCreator == cValidatedCreator) db.ValidateSW = true;
        break;
    default:
        break;
    }
}

} // namespace

std::size_t SampleBytes(const TDataBase& DataBase)
{
    const auto& series = DataBase.Chart().Series;
    // one time base for all
    std::size_t n = series.empty() || !series[0]->TimeBase() ? 0 : series[0]->TimeBase()->T.Bytes();
    for (const auto& s : series) n += s->Bytes();
    return n;
}

namespace {

// A refused allocation, as the library and the system report it.
bool IsOutOfMemory(std::exception_ptr Error)
{
    try {
        if (Error) std::rethrow_exception(Error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::system_error& e) {
        return e.code() == std::errc::not_enough_memory;
    } catch (...) {
    }
    return false;
}

// What the whole file's samples need, from what those read so far took and
// how much of the compressed file gave them: the stream says its inflated size
// only at its end.
uint64_t NeededEstimate(const TDataFile& File, const std::string& FileName, std::size_t Kept)
{
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(FileName, ec);
    const uint64_t in = File.StreamBytesIn();
    if (ec || in == 0 || size <= in) return Kept;
    return uint64_t(double(Kept) * double(size) / double(in));
}

} // namespace

std::string TMemoryShortage::Encode() const
{
    return std::to_string(nBlock) + "\n" + std::to_string(nNeeded) + "\n" + std::to_string(nAvailable) + "\n" +
           sReason;
}

TMemoryShortage TMemoryShortage::Decode(const std::string& sText)
{
    TMemoryShortage m;
    std::istringstream in(sText);
    std::string line;
    auto number = [&](auto& v) {
        if (std::getline(in, line)) std::from_chars(line.data(), line.data() + line.size(), v);
    };
    number(m.nBlock);
    number(m.nNeeded);
    number(m.nAvailable);
    std::getline(in, m.sReason, '\0');
    return m;
}

std::string MemoryText(uint64_t Bytes)
{
    if (Bytes < 1000000000ull) return std::to_string((Bytes + 500000) / 1000000) + " MB";
    return FormatFloat("0.0", double(Bytes) / 1e9) + " GB";
}

std::string SystemReason(std::exception_ptr Error)
{
    try {
        if (Error) std::rethrow_exception(Error);
    } catch (const EStreamError& e) {
        return e.Reason();
    } catch (const std::system_error& e) {
        return e.code().message();
    } catch (const std::bad_alloc&) {
        return std::strerror(ENOMEM);
    } catch (...) {
    }
    return {};
}

void TFileThread::Load(TDataBase& DataBase, const TAnswerProc& AnswerProc,
                       const std::function<bool()>& Terminated, const TLoadLimits& Limits,
                       const std::function<void(const std::string&)>& OnDefect)
{
    auto answer = [&](int Index, const std::string& sText) {
        if (AnswerProc) AnswerProc(Index, sText);
    };
    int final = faFAILED;
    int blocks = 0;
    DataBase.sValNAME.clear();
    DataBase.sValSN.clear();
    DataBase.sValSerialNo.clear();
    DataBase.sValCreator.clear();
    DataBase.ViewExt = tvxNONE;
    DataBase.nFileChannels = 0;

    std::unique_ptr<TDataFile> file;
    std::string sReason;
    try {
        file = TDataFile::CreateLoad(DataBase.sFilename());
        if (!file->IsLoadOk()) file.reset();
    } catch (...) {
        sReason = StreamErrorReason(std::current_exception());
        file.reset();
    }
    if (!file) {
        if (!sReason.empty()) answer(faOPEN_REASON, sReason);
        answer(faNOT_OPENED, DataBase.sFilename());
        answer(faNO_FILE, "");
        return;
    }

    bool bMemoryFull = false;
    std::exception_ptr error;
    TMemoryShortage shortage;
    std::size_t nKept = 0; // bytes the samples took when the load ended
    std::size_t nBudget = 0; // what they were allowed when it ended
    // A damaged or cut-short file: the last block that could be read. What was
    // read before stays, as every program reads such a file up to there.
    int readable = -1;
    try {
        TLoadState st;
        st.OnDefect = OnDefect;
        // The rest of the program, its drawing and the other programs keep an
        // eighth of what is free. Under a limit of the process's address space
        // the arrays' room counts too, and they grow by doubling: half of that.
        const TMemoryAvailable avail = Limits.Available.nBytes ? Limits.Available : MemoryAvailableNow();
        st.nBudget = Limits.nSampleBytes ? Limits.nSampleBytes
                     : avail.nBytes      ? (avail.bAddressSpace ? ProcessLimitBudget(0, avail.nBytes)
                                                                : avail.nBytes / 8 * 7)
                                         : SIZE_MAX;
        st.bProcessLimit = !Limits.nSampleBytes && !Limits.Available.nBytes && avail.bAddressSpace;
        TRecordBuilder builder(DataBase, st);
        TGathering gathering;
        try {
            for (;;) {
                if (!file->ReadBlock()) {
                    gathering.Settle(builder, st);
                    // the header is no block of the load's count
                    if (file->IsStreamCut()) readable = static_cast<int>(file->WholeBlocks()) - 1;
                    final = faCOMPLETE;
                    break;
                }
                if (Terminated()) break;
                ++blocks;
                answer(faBLOCK, std::to_string(blocks));
                bool bWhole = true;
                if (file->BlockType() == btData) {
                    bWhole = HandleData(*file, DataBase, st, builder, gathering, blocks);
                } else {
                    // the other blocks change the model: the records before them are in
                    gathering.Settle(builder, st);
                    try {
                        HandleBlock(*file, DataBase, st);
                    } catch (const EReadError&) {
                        bWhole = false; // its items run past its end
                    }
                    gathering.Known = st.nBytes;
                }
                if (!bWhole) {
                    gathering.Settle(builder, st);
                    readable = blocks - 1;
                    final = faCOMPLETE;
                    break;
                }
                if (st.bMemoryFull) {
                    bMemoryFull = true;
                    final = faCOMPLETE;
                    break;
                }
            }
        } catch (...) {
            // what was read before the fault stays, as it would block by block
            try {
                gathering.Settle(builder, st);
            } catch (...) {
            }
            nKept = st.nBytes;
            nBudget = st.nBudget;
            throw;
        }
        gathering.Settle(builder, st);
        nKept = st.nBytes + st.nRefused;
        nBudget = st.nBudget;
    } catch (...) {
        // Reported below as an interrupted load.
        error = std::current_exception();
    }
    if (bMemoryFull || IsOutOfMemory(error)) shortage.nNeeded = NeededEstimate(*file, DataBase.sFilename(), nKept);
    // the budget the samples were refused at, so the need reads above it
    shortage.nAvailable = nBudget == SIZE_MAX ? 0 : nBudget;
    if (bMemoryFull) {
        shortage.nBlock = blocks - 1;
        answer(faMEMORY, shortage.Encode());
    } else if (final == faCOMPLETE) {
        if (readable >= 0)
            answer(faDEFECT, QirFileBreaksOffText(DataBase.sFilename(), static_cast<std::size_t>(readable)));
        answer(faEND, "");
    } else if (Terminated()) {
        answer(faSTOPPED, "");
        final = faCANCELLED;
    } else if (IsOutOfMemory(error)) {
        shortage.sReason = SystemReason(error);
        answer(faNO_MEMORY, shortage.Encode());
    } else {
        answer(faERROR, SystemReason(error));
    }
    file.reset();
    answer(final, "");
}

TFileThread::TFileThread(TDataBase& DataBase, TAnswerProc AnswerProc, const TLoadLimits& Limits,
                         std::function<void(const std::string&)> DefectBox)
    : FAnswerProc(std::move(AnswerProc)), FDefectBox(std::move(DefectBox)), FDataBase(DataBase), FLimits(Limits)
{
}

TFileThread* TFileThread::Create(TDataBase& DataBase, TAnswerProc AnswerProc, const TLoadLimits& Limits,
                                 std::function<void(const std::string&)> DefectBox)
{
    auto t = std::unique_ptr<TFileThread>(new TFileThread(DataBase, std::move(AnswerProc), Limits, std::move(DefectBox)));
    DataBase.ValidateSW = false;
    t->FreeOnTerminate = true;
    t->Start(); // a thread that cannot be started throws, and nothing is left
    return t.release();
}

void TFileThread::Answer(int Index, const std::string& sText)
{
    // Answers are posted, the loader does not wait for the window (but for the
    // final one). Block answers are transient: a fast loader neither floods the
    // window's queue nor waits for it, and the window learns the last block
    // before how the load ended.
    auto call = [proc = FAnswerProc, Index, sText] {
        if (proc) proc(Index, sText);
    };
    if (Index == faBLOCK) FPosted.Transient(std::move(call));
    else if (Index < 0) FPosted.Wait(call);
    else FPosted.Post(std::move(call));
}

void TFileThread::Execute()
{
    // A defect report is posted like the answers: the box shows on the window's
    // thread while the load goes on.
    std::function<void(const std::string&)> defect;
    if (FDefectBox)
        defect = [box = FDefectBox](const std::string& sText) { QueueCall([box, sText] { box(sText); }); };
    Load(FDataBase, [this](int Index, const std::string& sText) { Answer(Index, sText); },
         [this] { return Terminated(); }, FLimits, defect);
}

void FileLoadStart(TDataBase& DataBase, const std::string& FileName)
{
    DataBase.Repaint(false);
    DataBase.SetFilename(FileName);
}

TLoadSettings FileLoadComplete(TDataBase& DataBase, const std::string& TemplateExt,
                               const std::string& TemplateFile)
{
    DataBase.DeleteEmptyCurves();
    DataBase.CheckExtView();
    DataBase.Ini_CreateOriginalNames();
    if (DataBase.Curve_Count() > 0) DataBase.Curve_AxisSet(0, 1);
    DataBase.Ini_Store(-1);
    std::string beside = ReplaceFileExt(DataBase.sFilename(), TemplateExt);
    if (!DataBase.sFilename().empty() && CheckFileExists(beside)) {
        DataBase.Ini_FileOpen(beside);
        return lsBESIDE;
    }
    if (!TemplateFile.empty() && CheckFileExists(TemplateFile)) {
        DataBase.Ini_FileOpen(TemplateFile);
        return lsTEMPLATE;
    }
    DataBase.Ini_Update();
    return lsDEFAULTS;
}

void FileLoadReset(TDataBase& DataBase)
{
    DataBase.ValidateSW = false;
    DataBase.SetFilename("");
}
