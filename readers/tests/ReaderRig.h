#pragma once
// The reader's jobs against a simulated small logger on a pty, as the reader
// window runs them (the stop question answered on the test's thread), and the
// save thread on what they read.
#include "readers/uReaderCommThread.h"
#include "readers/uSaveFileThread.h"
#include "readers/tests/ReaderTestSupport.h"

#include "device/tests/CommTestSupport.h"
#include "device/uMemory.h"
#include "sim/SimReaderMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace readertest {

// What a test sets on a new reader job as the window does: the line speed,
// the stop question (answered with Answer on the test's thread, counted in
// Asked), and Thread, which the job lets go when it ends.
template <class TJob, class TPtr>
void PrepareReaderJob(TJob& Job, bool bLowSpeed, int& Asked, const bool& Answer, TPtr& Thread)
{
    Job.bLowSpeed = bLowSpeed;
    Job.OnAskStopRecording = [&Asked, &Answer] {
        ++Asked;
        return Answer;
    };
    Job.OnTerminate = [&Thread](TThread* done) {
        if (Thread == done) Thread = nullptr;
    };
}

// Waits for the end message of a reader job on Win's queue and then for the
// thread itself (Alive gives it while it is there: its OnTerminate lets it
// go), serving its synchronised calls; EachTurn runs between the turns (where
// a test cancels). A job that has not ended within a minute fails the test,
// with what Why adds, and is terminated.
inline TMessage WaitForReaderJob(TQueueWindow& Win, const std::function<TThread*()>& Alive,
                                 const std::function<std::string()>& Why = {},
                                 const std::function<void()>& EachTurn = {})
{
    const TMessage end = commtest::WaitJobEndServing(Win, [&] { return !Alive(); }, 60000, EachTurn);
    if (end.Msg == 0) {
        ADD_FAILURE() << "job did not end; " << (Why ? Why() : std::string());
        if (TThread* alive = Alive()) alive->Terminate();
        WaitForThreadsToEnd(60000);
    }
    return end;
}

// The save thread of the model's class on every buffer of the read list, as
// the window hands them over; the files it wrote.
inline std::vector<std::string> SaveBuffers(TBufferDataList& Reads, TRecInfoList& Records, TQir& Model,
                                     const std::string& Dir, const std::string& Name, uint32_t MaxRows)
{
    TBufferDataList save(false);
    for (int k = 0; k < Reads.Count(); ++k) save.Add(Reads.GetItem(k));
    save.FileNameEx = TFileNameEx{Dir + "/", Name, "", ".qir"};
    Records.SetMaxSize(MaxRows);
    std::vector<std::string> files;
    TQueueWindow win;
    TSaveFileThread* t = GetSaveFileThreadClass(Model.ID_CLASS)(
        win.Handle(), nullptr, [&files](const std::string& f) { files.push_back(f); });
    t->SaveList = &save;
    t->Records = &Records;
    t->Start();
    TMessage m;
    EXPECT_TRUE(win.Queue().WaitFor(WM_WORK_THREAD, tmDONE, m, 20000));
    return files;
}

template <class TSim, class TReader>
class TRig {
public:
    explicit TRig(std::shared_ptr<sim::TSimReaderMemory<TSim>> Model = std::make_shared<sim::TSimReaderMemory<TSim>>())
        : model(std::move(Model))
    {
        SetMainThread(std::this_thread::get_id());
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
    }
    template <class F>
    auto Modify(F&& f)
    {
        return logger->Modify([&] { return f(*model); });
    }
    // Runs one job to its end, answering the stop question on this thread.
    // The thread frees itself: as in the window, `thread` is let go by its
    // OnTerminate (on this thread), so while it is set the thread is there.
    TMessage Job(int Cmd, bool bLowSpeed = false)
    {
        auto* t = new TReader(win.Handle(), log.Callback(), logger->PortName());
        thread = t;
        t->Models = &models;
        t->Records = &records;
        t->Buffers = &buffers;
        PrepareReaderJob(*t, bLowSpeed, asked, answer, thread);
        t->Start(Cmd);
        return WaitForReaderJob(win, [this]() -> TThread* { return thread; },
                                [this] { return "last log lines and frames:\n" + Tail(); });
    }
    // Cancels the job as the window does: on this thread, while it is there.
    void Cancel()
    {
        if (TReaderCommThread* alive = thread) alive->Terminate();
    }
    // The job has ended with the request back to 9600 baud, which awaits no
    // reply: the simulator may take it off the line after the job's end.
    bool BackTo9600Last() const { return readertest::BackTo9600Last(*logger); }
    // The end of the log and of the frames, to show where a job got stuck.
    std::string Tail() const
    {
        std::string r;
        auto lines = log.Lines();
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) r += lines[i] + "\n";
        auto fr = logger->Frames();
        for (size_t i = fr.size() > 10 ? fr.size() - 10 : 0; i < fr.size(); ++i) {
            char b[80];
            std::snprintf(b, sizeof b, "cmd %d sub %d d0 %d kind %d baud %d answered %d\n", fr[i].Bytes[0] & 0x3F,
                          fr[i].Bytes[1], fr[i].Bytes[2], int(fr[i].Kind), fr[i].Baud, int(fr[i].Answered));
            r += b;
        }
        return r;
    }
    std::vector<LPARAM> Params(TThreadMsg code) { return commtest::Params(win, code); }
    // Page requests (11 with D0 0) as (page, baud).
    std::vector<std::pair<int, int>> PageRequests() const
    {
        std::vector<std::pair<int, int>> r;
        for (auto& f : logger->Frames())
            if (f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) == 11 && f.Bytes[2] == 0)
                r.push_back({f.Bytes[3] | f.Bytes[4] << 8, f.Baud});
        return r;
    }
    const TRecInfoQir& Rec(int i) const { return dynamic_cast<const TRecInfoQir&>(*records.GetItem(i)); }
    uint16_t Virtual(uint16_t Real) const { return models.Active()->MEMORY->GetVirtualPageNo(Real); }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimReaderMemory<TSim>> model;
    std::unique_ptr<sim::TSimLogger> logger;
    TQueueWindow win;
    commtest::TLog log;
    TQirList models;
    TRecInfoList records;
    TBufferDataList buffers;
    // Read by a simulated logger's hook too.
    std::atomic<TReaderCommThread*> thread{nullptr};
    bool answer = false;
    int asked = 0;
};

} // namespace readertest
