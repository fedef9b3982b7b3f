// The set-up job thread against the simulated QirKa on a pty: read (4 then 1),
// write (5 then 2), the password decision, the handshake and the faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "device/tests/CommTestSupport.h"
#include "foundation/uDateTime.h"
#include "modular_setup/uSetupCommThread.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modsetup;
using commtest::TFakeClockScope;
using commtest::TLog;
using sim::TFault;

// The dialogs as a script: the password entries in order; what was shown.
class TScriptedDialogs : public ISetupJobDialogs {
public:
    // Each AskPassword call takes the front entry, so the order here is the order of the dialogs.
    std::vector<std::string> Entries;
    std::vector<std::string> Prompts;
    std::vector<std::pair<std::string, std::string>> Boxes;
    // It runs before the entry is handed back, so a test can change the simulated logger while the
    // job is still waiting for the answer.
    std::function<void()> OnAsk; // while the dialog is open
    // It starts false and is only ever or-ed, so a single call from the job thread stays visible
    // until the test checks it.
    bool bOffMainThread = false;

    // Stores the prompt, runs OnAsk, then removes and returns the front entry. With no entries
    // left it returns an empty string, which the job sees as no input.
    std::string AskPassword(const std::string& sPrompt) override
    {
        bOffMainThread |= !IsMainThread();
        Prompts.push_back(sPrompt);
        if (OnAsk) OnAsk();
        std::string e = Entries.empty() ? "" : Entries.front();
        if (!Entries.empty()) Entries.erase(Entries.begin());
        return e;
    }
    void ShowBox(const std::string& sText, const std::string& sCaption) override
    {
        bOffMainThread |= !IsMainThread();
        Boxes.push_back({sText, sCaption});
    }
};

// Built from a count and a character because a literal of NULs would end at the first one and give
// an empty string.
const std::string cNoPassword(5, '\0');

// Shared ground of the job tests: a simulated logger over a model the tests can set and inspect, a
// message queue in place of the window, scripted dialogs, and the lists a job fills or reads. A
// test sets up the model, runs one or more jobs with Run, then checks the lists, the messages and
// the recorded requests.
class SetupJobs : public ::testing::Test {
protected:
    // The logger is built from the model, so model has to stay declared before logger; members are
    // initialised in the order of their declaration, not in the order of this list.
    SetupJobs() : model(sim::MakeQirKa()), logger(sim::TFamily::Crc16, model, 115200)
    {
        // The scripted dialogs compare against this thread through IsMainThread, so it must be set
        // before a job can open one.
        SetMainThread(std::this_thread::get_id());
        dialogs = std::make_shared<TScriptedDialogs>();
    }

    // Starts a job; the thread frees itself at its end.
    TSetupCommThread* Start(int job)
    {
        auto* t = new TSetupCommThread(win.Handle(), log.Callback(), logger.PortName());
        // The thread gets its own share of the dialogs. PasswordDecision can therefore put a new
        // object into the fixture for each case, as long as it does so before Start.
        t->Dialogs = dialogs;
        // The two detecting jobs fill detected through a pointer. The others get raw pointers to
        // the lists in frames, so MakeFrames must be called before Start and not again until the
        // job has ended.
        if (job == cJobDetect || job == cJobDetectForWrite)
            t->Parameters(&detected, wish);
        else
            t->Parameters(Lists());
        t->Start(job);
        // The pointer is good only while the job still runs, since the thread deletes itself.
        // SilenceEndedByStop may use it because its job cannot finish before it is told to.
        return t;
    }
    // Runs a job to its end, serving its dialogs on this thread.
    TMessage Run(int job)
    {
        Start(job);
        return WaitEnd();
    }
    // Alternates between running the calls the job thread hands to this thread and reading the
    // window's queue, until a done or error message arrives.
    TMessage WaitEnd()
    {
        // Measured on the steady clock, so the fake clock of the fixture cannot stretch or shorten
        // the 60 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            // The job's dialogs are served here. Without this call a job that asks for a password
            // would wait for this thread while this thread waits for the job's end.
            CheckSynchronize(2);
            TMessage m;
            // Progress messages are passed over here, yet the tests can still list them after the
            // run with commtest::Params, which also covers earlier runs of the same test.
            if (win.Queue().Wait(m, 2) && m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR))
                return m;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "job did not end";
                // ADD_FAILURE only records the failure, so the function still has to return
                // something; the caller gets an empty message.
                return {};
            }
        }
    }
    std::vector<TDataList*> Lists()
    {
        std::vector<TDataList*> r;
        for (auto& l : frames) r.push_back(l.get());
        return r;
    }
    // One data list per detected module, with these addresses.
    void MakeFrames(size_t n)
    {
        // This destroys the previous lists, so pointers obtained earlier from Lists() are no
        // longer valid.
        frames.clear();
        for (size_t i = 0; i < n; ++i) frames.push_back(std::make_unique<TDataList>());
    }
    // Requests (command, P1, P2) in the order they arrived.
    std::vector<std::array<int, 3>> Requests() const
    {
        std::vector<std::array<int, 3>> r;
        // Only the low six bits of the first byte are the command: 0x67 & 0x3F gives 0x27, which
        // is command 39. Answers are left out.
        for (auto& f : logger.Frames())
            if (f.Kind == sim::TFrameKind::Request) r.push_back({f.Bytes[0] & 0x3F, f.Bytes[1], f.Bytes[2]});
        return r;
    }
    std::string Pw(const std::string& s) { return s; }
    std::vector<std::string> Passwords() const
    {
        std::vector<std::string> r;
        for (auto& m : detected) r.push_back(m->FModulePW);
        return r;
    }
    // Puts the five bytes into base parameters 250 to 254. The string must have five characters,
    // hence cNoPassword with its five NULs for a logger without a password. The change goes
    // through Modify because OnAsk calls this in the middle of a job.
    void SetPassword(const std::string& five)
    {
        logger.Modify([&] {
            for (size_t i = 0; i < 5; ++i) model->Params[250 + i] = static_cast<uint8_t>(five[i]);
        });
    }

    TFakeClockScope clock;
    TQueueWindow win;
    TLog log;
    std::shared_ptr<sim::TSimQirKa> model;
    sim::TSimLogger logger;
    std::shared_ptr<TScriptedDialogs> dialogs;
    // Jobs 4 and 5 write into this list: entry 0 is the base, entry 1 the interface, and the
    // modules on the bus follow from entry 2.
    TModuleVersionList detected;
    bool wish = false;
    // The lists are owned here and the job only borrows them, in the same order as the entries of
    // detected.
    std::vector<std::unique_ptr<TDataList>> frames;
};

TEST_F(SetupJobs, DetectThenRead)
{
    model->BusyPolls = 2;
    model->Params[250] = 65; // password "AB", three NUL
    model->Params[251] = 66;
    // Modules[1] is the second module on the bus and so entry 3 of the list. The value comes back
    // below in frames[3] at address 10, just as Registers[9] comes back in frames[1] at address 9.
    model->Modules[1].Params[10] = 0x5A;
    model->Registers[9] = 0x77;
    ASSERT_EQ(Run(cJobDetect).wParam, tmDONE);
    ASSERT_EQ(detected.Count(), 4);
    // The versions are 16-bit numbers written in hex: 0x0212 is 2 * 256 + 18 = 530, 0x0122 is 290
    // and 0x0118 is 280.
    struct {
        uint16_t cls, ver, pc;
    } want[] = {{0, 0x0100, 0x0100}, {1, 0x0212, 0x0212}, {2, 0x0122, 0x0122}, {8, 0x0118, 0x0118}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(detected.GetItem(i)->FModuleClass, want[i].cls);
        EXPECT_EQ(detected.GetItem(i)->FModuleVersion, want[i].ver);
        EXPECT_EQ(detected.GetItem(i)->FModulePCVersion, want[i].pc);
        // Job 4 hands over the five stored bytes as they are, NULs included, and gives the same
        // password to all four entries. The length is needed so that the comparison does not stop
        // after "AB".
        EXPECT_EQ(detected.GetItem(i)->FModulePW, std::string("AB\0\0\0", 5));
    }
    // The meter counts only the modules on the bus: four entries less base and interface leave 2.
    EXPECT_EQ(commtest::Params(win, tmPROGRESS_MAX), (std::vector<LPARAM>{2}));
    EXPECT_EQ(commtest::Params(win, tmPROGRESS), (std::vector<LPARAM>{1, 2}));
    EXPECT_TRUE(log.Has("Record State= 0"));
    // The handshake first, then the job.
    auto req = Requests();
    // An ASSERT, because the lines below index into the list and would read past its end if
    // requests were missing.
    ASSERT_GE(req.size(), 5u);
    EXPECT_EQ(req[0], (std::array<int, 3>{0, 1, 11}));
    EXPECT_EQ(req[1], (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(req[2], (std::array<int, 3>{11, 0, 0}));
    EXPECT_EQ(req[3], (std::array<int, 3>{32, 1, 11}));
    EXPECT_EQ(model->BusResets, 1);
    EXPECT_EQ(model->Locks, (std::vector<std::array<uint8_t, 2>>{{0, 1}}));

    // Job 1 on the frames' address lists.
    clock.clock->SetDateTime(EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0));
    logger.Modify([&] { model->BusyPolls = 0; });
    MakeFrames(4);
    // The four lists hold 13, 5, 6 and 6 addresses, 30 in all, which is the progress maximum
    // expected further down. The negative ones are pseudo addresses for the clock.
    for (int16_t a : {0, 1, 2, 3, 4, 80, 81, -2, -3, -4, -5, -6, -7}) frames[0]->Add(a);
    for (int16_t a : {1, 2, 3, 4, 9}) frames[1]->Add(a);
    for (auto k : {2, 3})
        for (int16_t a : {0, 1, 2, 3, 4, 10}) frames[k]->Add(a);
    ASSERT_EQ(Run(cJobRead).wParam, tmDONE);
    EXPECT_EQ(frames[0]->GetValue(1), 'W');
    EXPECT_EQ(frames[0]->GetValue(80), 'Q');
    EXPECT_EQ(frames[0]->GetValue(81), 'i');
    EXPECT_EQ(frames[1]->GetValue(1), 'Z');
    EXPECT_EQ(frames[1]->GetValue(9), 0x77);
    EXPECT_EQ(frames[2]->GetValue(0), 1);
    EXPECT_EQ(frames[2]->GetValue(1), 'G');
    EXPECT_EQ(frames[3]->GetValue(0), 2);
    EXPECT_EQ(frames[3]->GetValue(4), '2');
    EXPECT_EQ(frames[3]->GetValue(10), 0x5A);
    // Addresses -2 to -7 give year, month, day, hour, minute and second. Year is two digits, month
    // and day count from 0: 1 March 2026 becomes 26, 2, 0.
    const int clockFields[] = {26, 2, 0, 10, 20, 30};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frames[0]->GetValue(static_cast<int16_t>(-2 - i)), clockFields[i]) << i;
    // Progress of job 1 after that of job 4: one step per item, then 0.
    EXPECT_EQ(commtest::Params(win, tmPROGRESS_MAX), (std::vector<LPARAM>{2, 30}));
    auto progress = commtest::Params(win, tmPROGRESS);
    // The messages of both jobs are in one list: 2 from the detection, then 30 steps and the
    // closing 0. Step 1 is therefore at index 2 and step 30 at index 31.
    ASSERT_EQ(progress.size(), 2u + 31u);
    EXPECT_EQ(progress[2], 1);
    EXPECT_EQ(progress[31], 30);
    EXPECT_EQ(progress.back(), 0);
    // Negative base addresses are not sent to the logger.
    int baseReads = 0;
    for (auto& r : Requests())
        if (r[0] == 39) ++baseReads;
    // Of the 13 addresses in frames[0] seven are not negative (0 to 4, 80 and 81), and each costs
    // one request. The clock values come by another way.
    EXPECT_EQ(baseReads, 2 /* password in job 4 */ + 7);
}

// The handshake is skipped when no interface answers the hello.
TEST_F(SetupJobs, HelloWithoutInterface)
{
    // With no echo to the hello the job leaves out identification and bus reset altogether and
    // goes straight to its own requests; the detection still finds all four modules.
    model->HelloEcho = false;
    ASSERT_EQ(Run(cJobDetect).wParam, tmDONE);
    auto req = Requests();
    ASSERT_GE(req.size(), 2u);
    EXPECT_EQ(req[1][0], 43); // the job's first request follows the hello
    EXPECT_EQ(model->BusResets, 0);
    EXPECT_EQ(logger.CountRequests(32), 0);
    EXPECT_EQ(detected.Count(), 4);
}

// A module this set-up does not know ends the job with error 30, not "done".
TEST_F(SetupJobs, UnknownInterfaceOrBaseGivesError30)
{
    // lastCmd is the request after which the job gives up: 1 when the interface is refused, 33
    // when the interface passed and the base is refused. Version 531 is just one above the 530
    // that DetectThenRead accepts.
    struct {
        const char* what;
        std::function<void(sim::TSimQirKa&)> set;
        int lastCmd;
    } cases[] = {{"interface PC version 531", [](sim::TSimQirKa& k) { k.IdVersionPc = 531; }, 1},
                 {"interface of class 2", [](sim::TSimQirKa& k) { k.IdClass = 2; }, 1},
                 {"base of class 5", [](sim::TSimQirKa& k) { k.BaseClass = 5; }, 33},
                 {"base PC version 257", [](sim::TSimQirKa& k) { k.BaseVersionPc = 257; }, 33}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto k = sim::MakeQirKa();
        c.set(*k);
        sim::TSimLogger l(sim::TFamily::Crc16, k, 115200);
        for (int job : {cJobDetect, cJobDetectForWrite}) {
            // An old entry is put in first, so that the count of 0 below shows that the job
            // empties the list even when it fails.
            detected.Add(0, 0, 0, "stale");
            auto* t = new TSetupCommThread(win.Handle(), nullptr, l.PortName());
            t->Parameters(&detected, true);
            t->Dialogs = dialogs;
            t->Start(job);
            TMessage m = WaitEnd();
            EXPECT_EQ(m.wParam, tmERROR);
            EXPECT_EQ(m.lParam, 30);
            EXPECT_EQ(detected.Count(), 0);
            auto fr = l.Frames();
            int last = 0;
            // Requests with command 10 are passed over, so one that follows the refused answer
            // does not hide the request that led to the error.
            for (auto& f : fr)
                if (f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) != 10) last = f.Bytes[0] & 0x3F;
            EXPECT_EQ(last, c.lastCmd);
        }
    }
    // Although the wish for a password is set, job 5 has to fail before it asks the user anything.
    EXPECT_TRUE(dialogs->Prompts.empty());
}

TEST_F(SetupJobs, RecordRunningShowsTheBoxAndDetectsNothing)
{
    model->RecordState = 2;
    for (int job : {cJobDetect, cJobDetectForWrite}) {
        wish = true;
        // A running record is no error for the window: the job ends with "done", an empty list and
        // one box.
        EXPECT_EQ(Run(job).wParam, tmDONE);
        EXPECT_EQ(detected.Count(), 0);
    }
    ASSERT_EQ(dialogs->Boxes.size(), 2u);
    EXPECT_EQ(dialogs->Boxes[0], (std::pair<std::string, std::string>{"Bitte zuerst den Record beenden.", "Record ist aktiv !"}));
    EXPECT_FALSE(dialogs->bOffMainThread);
    // The lock request 44 must not go out, so the check of the record state has to come before it.
    EXPECT_EQ(logger.CountRequests(44), 0);
    EXPECT_TRUE(dialogs->Prompts.empty());
}

TEST_F(SetupJobs, ModuleCountIsTheByteSum)
{
    model->Modules.resize(44, model->Modules[0]);
    // 200 + 100 is 300, and a sum kept in one byte leaves 300 - 256 = 44, the number of modules
    // set up above. With base and interface the list then has 46 entries.
    model->CountBytes = std::array<uint8_t, 2>{200, 100};
    ASSERT_EQ(Run(cJobDetect).wParam, tmDONE);
    EXPECT_EQ(detected.Count(), 46);
    EXPECT_EQ(commtest::Params(win, tmPROGRESS_MAX), (std::vector<LPARAM>{44}));
}

// The password decision of job 5: what the base entry carries and which
// dialogs came.
TEST_F(SetupJobs, PasswordDecision)
{
    // The base entry is five password characters and a letter. "w" means the five are to be
    // written, "f" that the input was empty or wrong, "d" that nothing changes. A typed password
    // is trimmed, then filled with blanks: " q5 " gives "q5", then "q5   w". Deleting is writing
    // five NULs, so its entry is cNoPassword plus "w".
    struct {
        const char* what;
        bool wish;
        std::string stored;
        std::vector<std::string> entries;
        std::string base;
        std::vector<std::string> prompts;
        std::vector<std::string> boxes;
    } cases[] = {
        {"new password", true, cNoPassword, {"xy"}, "xy   w", {"geben Sie das neue Passwort ein"}, {}},
        {"new password padded and trimmed", true, cNoPassword, {" q5 "}, "q5   w", {"geben Sie das neue Passwort ein"}, {}},
        {"no new password", true, cNoPassword, {""}, cNoPassword + "f", {"geben Sie das neue Passwort ein"},
         {"Es wird kein neues Passwort geschrieben!|Keine Eingabe"}},
        {"delete with the right password", false, "ABCDE", {"ABCDE"}, cNoPassword + "w", {"falsches Passwort"}, {}},
        {"delete with a wrong password", false, "ABCDE", {"abcde"}, cNoPassword + "f", {"falsches Passwort"},
         {"Das Passwort wird nicht gelöscht!|falsches Passwort"}},
        {"protected and has one", true, "ABCDE", {}, cNoPassword + "d", {}, {}},
        {"neither", false, cNoPassword, {}, cNoPassword + "d", {}, {}},
        {"a short stored password is trimmed", false, std::string("AB\0\0\0", 5), {"AB"}, cNoPassword + "w",
         {"falsches Passwort"}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetPassword(c.stored);
        // A new script for each case, so prompts and boxes of the case before do not count again.
        dialogs = std::make_shared<TScriptedDialogs>();
        dialogs->Entries = c.entries;
        wish = c.wish;
        ASSERT_EQ(Run(cJobDetectForWrite).wParam, tmDONE);
        ASSERT_EQ(detected.Count(), 4);
        EXPECT_EQ(detected.GetItem(0)->FModulePW, c.base);
        // The other three entries carry the stored password without its NULs: "AB" and three NULs
        // become "AB", five NULs become an empty string. Job 4, by contrast, keeps all five bytes.
        const std::string current = c.stored == "ABCDE" ? "ABCDE" : (c.stored[0] ? "AB" : "");
        for (int i = 1; i < 4; ++i) EXPECT_EQ(detected.GetItem(i)->FModulePW, current);
        EXPECT_EQ(dialogs->Prompts, c.prompts);
        std::vector<std::string> boxes;
        // Text and caption are joined with a bar to match the way the table writes them.
        for (auto& [t, cap] : dialogs->Boxes) boxes.push_back(t + "|" + cap);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_FALSE(dialogs->bOffMainThread);
    }
    // The typed password never reaches the log.
    for (auto& line : log.Lines()) {
        EXPECT_EQ(line.find("xy"), std::string::npos) << line;
        EXPECT_EQ(line.find("ABCDE"), std::string::npos) << line;
    }
}

// Another logger was connected while the dialog was open.
TEST_F(SetupJobs, DeviceChangedDuringTheDialog)
{
    wish = true;
    dialogs->Entries = {"xy"};
    // Only the five stored password bytes change while the dialog is open, so they are what the
    // job has to look at again after the answer.
    dialogs->OnAsk = [this] { SetPassword("OTHER"); };
    ASSERT_EQ(Run(cJobDetectForWrite).wParam, tmDONE);
    // The typed password stays in the entry, filled to five characters; the last "x" is the letter
    // for a changed device and not part of it.
    EXPECT_EQ(detected.GetItem(0)->FModulePW, "xy   x");
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    EXPECT_EQ(dialogs->Boxes[0], (std::pair<std::string, std::string>{"Das Passwort wird nicht geändert!", "Gerät gewechselt"}));
}

TEST_F(SetupJobs, WriteBytesClockAndReset)
{
    // 11:59:59.3 (and the 500 ms pause of the port's opening) rounds to
    // 12:00:00; the shift byte 0x83 takes 3 hours off.
    clock.clock->SetDateTime(EncodeDate(2026, 3, 1) + (12 * 3600 - 0.7) / 86400.0);
    MakeFrames(4);
    const std::string pw = "xy   ";
    for (int i = 0; i < 5; ++i) frames[0]->Add(static_cast<int16_t>(250 + i), pw[size_t(i)]);
    for (int i = 0; i < 4; ++i) frames[0]->Add(static_cast<int16_t>(1 + i), "BASE"[i]);
    // In the base's list -1 carries the clock shift, whereas in the interface's list -1 below asks
    // for a reset.
    frames[0]->Add(-1, 0x83);
    frames[0]->Add(-4, 9); // another pseudo address: nothing is sent
    frames[1]->Add(1, 'I');
    frames[1]->Add(-1, 2);
    // Value 2 gives a reset with 0 in the model, and value 1, used in the second run, a reset with
    // 1.
    frames[2]->Add(1, 'P');
    frames[2]->Add(10, 0x1234); // a wider value is cut to its low byte
    frames[3]->Add(4, '9');
    ASSERT_EQ(Run(cJobWrite).wParam, tmDONE);
    using W = sim::TSimQirKa::TWrite;
    // The writes follow the order of the lists and, within a list, the order of the items. The
    // first number is the target: 0 for the base, -1 for the interface, then 1 and 2 for frames[2]
    // and frames[3].
    EXPECT_EQ(model->Writes, (std::vector<W>{{0, 250, 'x'}, {0, 251, 'y'}, {0, 252, ' '}, {0, 253, ' '},
                                             {0, 254, ' '}, {0, 1, 'B'}, {0, 2, 'A'}, {0, 3, 'S'},
                                             {0, 4, 'E'}, {-1, 1, 'I'}, {1, 1, 'P'}, {1, 10, 0x34},
                                             {2, 4, '9'}}));
    // The clock goes out in two parts: 12:00:00 less 3 hours is 9, 0, 0, and the date is 26, 2, 0
    // with month and day counted from 0.
    EXPECT_EQ(model->ClockSets, (std::vector<sim::TSimQirKa::TClockSet>{{0, 9, 0, 0}, {3, 26, 2, 0}}));
    EXPECT_EQ(model->Resets, (std::vector<uint8_t>{0}));
    // Command 16 comes after everything else.
    auto req = Requests();
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req.back()[0], 16);
    EXPECT_EQ(logger.Frames().back().Bytes[5], 0);
    // All items count, also those that send nothing: 11 for the base, 2 for the interface, 2 and 1
    // for the modules make 16.
    EXPECT_EQ(commtest::Params(win, tmPROGRESS_MAX), (std::vector<LPARAM>{16}));

    // A reset with take-over, and no clock set.
    MakeFrames(2);
    frames[1]->Add(-1, 1);
    ASSERT_EQ(Run(cJobWrite).wParam, tmDONE);
    // The model keeps the entries of the first run, so the new reset is the second one, while the
    // number of clock sets stays at 2.
    EXPECT_EQ(model->Resets, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(model->ClockSets.size(), 2u);
}

// A write as the window runs it: job 5 settles a new password, job 2 writes it
// with the frames' bytes; the next detection reads it back.
TEST_F(SetupJobs, DetectForWriteThenWrite)
{
    wish = true;
    dialogs->Entries = {"xy"};
    ASSERT_EQ(Run(cJobDetectForWrite).wParam, tmDONE);
    // Copied out, because the detection at the end of the test fills the list again.
    const std::string entry = detected.GetItem(0)->FModulePW;
    ASSERT_EQ(entry, "xy   w");
    MakeFrames(4);
    // The loop stops at five, so the letter "w" at index 5 is not written to the logger.
    for (int i = 0; i < 5; ++i) frames[0]->Add(static_cast<int16_t>(250 + i), static_cast<uint8_t>(entry[size_t(i)]));
    for (int i = 0; i < 4; ++i) frames[0]->Add(static_cast<int16_t>(1 + i), "WEK1"[i]);
    frames[1]->Add(7, 0x42);
    frames[3]->Add(12, 0x99);
    ASSERT_EQ(Run(cJobWrite).wParam, tmDONE);
    logger.Modify([&] {
        EXPECT_EQ(std::string(model->Params.begin() + 250, model->Params.begin() + 255), "xy   ");
        EXPECT_EQ(std::string(model->Params.begin() + 1, model->Params.begin() + 5), "WEK1");
        EXPECT_EQ(model->Registers[7], 0x42);
        EXPECT_EQ(model->Modules[1].Params[12], 0x99);
        // No list had an item at address -1, so the write may neither set the clock nor reset the
        // logger.
        EXPECT_TRUE(model->ClockSets.empty());
        EXPECT_TRUE(model->Resets.empty());
    });
    ASSERT_EQ(Run(cJobDetect).wParam, tmDONE);
    // Entry 2 is a module on the bus; it shows the new password too, with its blanks, since job 4
    // does not trim.
    EXPECT_EQ(detected.GetItem(2)->FModulePW, "xy   ");
}

// Wrong CRCs, busy answers and a short reply are retried; the job still gives
// the same list.
TEST_F(SetupJobs, LinkFaultsAreRetried)
{
    model->BusyRequests = 1;
    model->BusyPolls = 1;
    // Faults are used up one per answer in the order they are injected, and None lets answers
    // through. Here three pass, two have a bad CRC, five pass, one is short and one lacks the
    // answer bit.
    logger.Inject(TFault::None, 3);
    logger.Inject(TFault::CorruptCrc);
    logger.Inject(TFault::SwapCrc);
    logger.Inject(TFault::None, 5);
    logger.Inject(TFault::Short);
    logger.Inject(TFault::NoAnswerBit);
    ASSERT_EQ(Run(cJobDetect).wParam, tmDONE);
    EXPECT_EQ(detected.Count(), 4);
    EXPECT_TRUE(log.Has("bad crc H"));
    EXPECT_TRUE(log.Has("bad length"));
    EXPECT_TRUE(log.Has("no answer bit"));
    // No exception is injected in this test, so this line stems from the busy answers set at the
    // top.
    EXPECT_TRUE(log.Has("Exception= 4"));
}

TEST_F(SetupJobs, DeviceExceptionEndsTheJob)
{
    logger.Inject(TFault::None, 4); // hello, identify, reset, the echo's accept
    // The fifth answer is an exception the job does not retry, unlike the link faults above: it
    // ends at once with error 13.
    logger.Inject(TFault::Exception, 1, 5);
    TMessage m = Run(cJobDetect);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 13);
}

// A silent logger: the job retries until Stop, which ends it with code 3.
TEST_F(SetupJobs, SilenceEndedByStop)
{
    logger.SetSilent(true);
    auto* t = Start(cJobDetect);
    // Waiting for a second hello proves that the job is repeating its request before it is
    // stopped.
    ASSERT_TRUE(logger.WaitRequests(0, 2, 20000));
    t->Terminate();
    TMessage m = WaitEnd();
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 3);
    EXPECT_EQ(detected.Count(), 0);
}

TEST_F(SetupJobs, UnknownJob)
{
    // Jobs 1, 2, 4 and 5 exist; another number ends with error 4 instead of hanging.
    EXPECT_EQ(Run(3).lParam, 4);
}

} // namespace
