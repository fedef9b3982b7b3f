// The erase job of the format program: the method and step rules, and the job
// against the simulated QirKa on a pty with each method.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "device/tests/CommTestSupport.h"
#include "foundation/tests/TempDir.h"
#include "modular/format/uFormatCommThread.h"
#include "sim/SimQirKa.h"

namespace {

using namespace modular;
using E = sim::TSimQirKa::TErase;
using W = sim::TSimQirKa::TWrite;

TEST(EraseRules, MethodFromTheFirmwareVersion)
{
    const struct {
        uint16_t version;
        int method;
    } cases[] = {{0, -1}, {523, -1}, {524, 0}, {525, 0}, {526, 0}, {527, 1}, {0xFFFF, 1}};
    for (auto c : cases) EXPECT_EQ(EraseVariation(c.version), c.method) << c.version;
}

// The steps from end page E down to page 0: how many, and the pages counted.
std::pair<int, int> Steps(int method, uint16_t E)
{
    int steps = 0, pages = 0;
    for (uint16_t p = E;;) {
        const TEraseStep s = NextEraseStep(method, p);
        ++steps;
        pages += s.Pages;
        if (s.bLast) break;
        EXPECT_LT(s.Next, p);
        p = s.Next;
    }
    return {steps, pages};
}

TEST(EraseRules, StepsFromTheEndPageDown)
{
    const struct {
        int method;
        uint16_t end;
        int steps, pages;
    } cases[] = {
        {1, 7, 1, 8},   {0, 7, 1, 8},   {-1, 7, 8, 8},  {1, 0, 1, 8},   {-1, 0, 1, 1},
        {1, 8, 2, 16},  {0, 10, 2, 16}, {-1, 10, 11, 11}, {1, 4095, 512, 4096}, {0, 65535, 8192, 65536},
    };
    for (auto c : cases) {
        EXPECT_EQ(Steps(c.method, c.end), std::make_pair(c.steps, c.pages)) << c.method << " " << c.end;
    }
}

TEST(EraseRules, PercentNeverAbove100)
{
    EXPECT_EQ(ErasePercent(0, 12288), 0);
    EXPECT_EQ(ErasePercent(4096, 12288), 33);
    EXPECT_EQ(ErasePercent(12287, 12288), 99);
    EXPECT_EQ(ErasePercent(12288, 12288), 100);
    // end page 10 in eight-page steps counts 16 of 11 pages
    EXPECT_EQ(ErasePercent(16, 11), 100);
}

TEST(EraseRules, ModuleChoice)
{
    const struct {
        int modul, count;
        bool ok;
    } cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, false}, {4, 4, true}, {5, 4, false}, {-1, 4, false}};
    for (auto c : cases) EXPECT_EQ(IsModuleChoiceValid(c.modul, c.count), c.ok) << c.modul << " of " << c.count;
}

class FormatJob : public ::testing::Test {
protected:
    FormatJob() { Reset(); }

    // A fresh logger: two modules of other memories than the default, with
    // recorded pages at both ends of their rings, a password, and erase states
    // and polls that are not finished at once.
    void Reset(const std::function<void(sim::TSimQirKa&)>& Change = {})
    {
        logger.reset();
        model = sim::MakeQirKa();
        auto& a = model->Modules[0];
        a.MemType = 0;
        a.EndPage = 15;
        auto& b = model->Modules[1];
        b.MemType = 2;
        b.EndPage = 20; // a last eight-page step beyond page 0
        for (auto* m : {&a, &b})
            for (uint16_t p : {uint16_t(0), uint16_t(3), m->EndPage})
                m->Pages[p] = sim::TBytes(sim::TSimQirKa::PageSize(m->MemType), 0x5A);
        for (int i = 250; i <= 254; ++i) model->Params[i] = 'a';
        model->ErasePolls = 2;
        model->BusyPolls = 1;
        if (Change) Change(*model);
        win = std::make_unique<TQueueWindow>();
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
    }

    TMessage Run(int nModul = 0, std::function<void(TFormatCommThread&)> before = {})
    {
        auto* t = new TFormatCommThread(win->Handle(), nullptr, logger->PortName());
        if (before) before(*t);
        t->Start(nModul);
        return commtest::WaitJobEnd(*win, 120000);
    }
    static std::function<void(sim::TSimQirKa&)> Firmware(uint16_t Version)
    {
        return [Version](sim::TSimQirKa& k) { k.IdVersion = Version; };
    }
    bool AllErased(const sim::TSimQirKa::TModule& m) const
    {
        for (uint32_t p = 0; p <= m.EndPage; ++p)
            if (model->Page(m, uint16_t(p)) != sim::TBytes(sim::TSimQirKa::PageSize(m.MemType), 0xFF)) return false;
        return true;
    }
    // Every page 0..End of module m in the erase log, and nothing beyond it.
    bool Covered(int m, uint16_t End) const
    {
        std::vector<bool> seen(End + 1u, false);
        for (const E& e : model->Erases) {
            if (e.Module != m) continue;
            if (e.Last > End) return false;
            for (uint32_t p = e.First; p <= e.Last; ++p) seen[p] = true;
        }
        return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
    }
    // Requests [command, P1, P2] in order.
    std::vector<std::array<int, 3>> Requests() const
    {
        std::vector<std::array<int, 3>> r;
        for (auto& f : logger->Frames())
            if (f.Kind == sim::TFrameKind::Request) r.push_back({f.Bytes[0] & 0x3F, f.Bytes[1], f.Bytes[2]});
        return r;
    }
    int Count(int cmd, int p1 = -1, int p2 = -1) const
    {
        int n = 0;
        for (auto& q : Requests()) n += q[0] == cmd && (p1 < 0 || q[1] == p1) && (p2 < 0 || q[2] == p2);
        return n;
    }
    std::vector<LPARAM> Progress() { return commtest::Params(*win, tmPROGRESS); }
    bool PasswordCleared() const
    {
        for (uint8_t a = 250; a <= 254; ++a) {
            if (model->Params[a] != 0) return false;
            if (std::find(model->Writes.begin(), model->Writes.end(), W{0, a, 0}) == model->Writes.end()) return false;
        }
        return true;
    }
    void ExpectFormatted()
    {
        for (size_t i = 0; i < model->Modules.size(); ++i) {
            const auto& m = model->Modules[i];
            SCOPED_TRACE(testing::Message() << "module " << i + 1);
            EXPECT_TRUE(AllErased(m));
            EXPECT_TRUE(Covered(int(i) + 1, m.EndPage));
            EXPECT_FALSE(m.External);
            EXPECT_EQ(m.Releases, 1);
        }
        EXPECT_TRUE(PasswordCleared());
        EXPECT_EQ(model->Resets, (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(model->RecordState, 0);
        const auto p = Progress();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.front(), 256);
        EXPECT_EQ(p.back(), 100);
        for (LPARAM v : p) EXPECT_TRUE(v % 256 == 0 || v <= 100) << v;
    }

    commtest::TFakeClockScope clock;
    TTempDir FTemp;
    std::unique_ptr<TQueueWindow> win;
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
};

TEST_F(FormatJob, EightPageErase)
{
    Reset(Firmware(527));
    ASSERT_EQ(Run().wParam, tmDONE);
    ExpectFormatted();
    // 16 pages in two steps, 21 pages in three; each step polls its state
    // until the finished bit, by memory type.
    EXPECT_EQ(model->Erases, (std::vector<E>{{1, 'E', 8, 15}, {1, 'E', 0, 7}, {2, 'E', 13, 20}, {2, 'E', 5, 12}, {2, 'E', 0, 4}}));
    EXPECT_EQ(Count(22, 0, 0), 2 * 3);
    EXPECT_EQ(Count(22, 2, 0), 3 * 3);
    EXPECT_EQ(Count(25) + Count(29) + Count(30) + Count(27), 0);
}

TEST_F(FormatJob, BlockErase)
{
    for (uint16_t v : {524, 526}) {
        SCOPED_TRACE(v);
        Reset(Firmware(v));
        ASSERT_EQ(Run().wParam, tmDONE);
        ExpectFormatted();
        // by transfer page: page * 4 of memory type 0, page * 8 of type 2
        EXPECT_EQ(model->Erases, (std::vector<E>{{1, 'B', 8, 15}, {1, 'B', 0, 7}, {2, 'B', 13, 20}, {2, 'B', 5, 12}, {2, 'B', 0, 4}}));
        EXPECT_EQ(Count(30, 0, 60), 1);
        EXPECT_EQ(Count(30, 0, 160), 1);
        EXPECT_EQ(Count(25), 5 * 3);
        EXPECT_EQ(Count(22) + Count(29) + Count(27), 0);
    }
}

TEST_F(FormatJob, PageProgramming)
{
    Reset(Firmware(523));
    ASSERT_EQ(Run().wParam, tmDONE);
    ExpectFormatted();
    EXPECT_EQ(model->Programs, 16 + 21);
    // the page buffer filled with $FF at every address of the module's page size
    EXPECT_EQ(Count(27), 528 + 1056);
    EXPECT_EQ(Count(27, 0, 0x02), 16 + 256);
    EXPECT_EQ(Count(27, 0, 0x04), 32);
    EXPECT_EQ(model->Erases.front(), (E{1, 'P', 15, 15}));
    EXPECT_EQ(model->Erases.back(), (E{2, 'P', 0, 0}));
    EXPECT_EQ(Count(22) + Count(25) + Count(30), 0);
    EXPECT_GE(clock.clock->TotalSleptMs(), 37 * 50 + 2 * 2000);
}

// End page 7: one eight-page or block erase, or eight page programs.
TEST_F(FormatJob, EndPage7)
{
    const struct {
        uint16_t version;
        int erases;
    } cases[] = {{527, 1}, {524, 1}, {523, 8}};
    for (auto c : cases) {
        SCOPED_TRACE(c.version);
        Reset([&](sim::TSimQirKa& k) {
            k.IdVersion = c.version;
            k.Modules.resize(1);
            k.Modules[0].EndPage = 7;
        });
        ASSERT_EQ(Run().wParam, tmDONE);
        EXPECT_EQ(int(model->Erases.size()), c.erases);
        EXPECT_TRUE(AllErased(model->Modules[0]));
        EXPECT_EQ(Progress().back(), 100);
    }
}

// 4096 and 8192 pages: 12288 pages in all; module 1 ends at a third, and 100 %
// comes only with the last page of module 2.
TEST_F(FormatJob, ProgressOverAllModules)
{
    Reset([](sim::TSimQirKa& k) {
        k.ErasePolls = 0;
        k.BusyPolls = 0;
        k.Modules[0].MemType = 2;
        k.Modules[0].EndPage = 4095;
        k.Modules[1].EndPage = 8191;
    });
    ASSERT_EQ(Run().wParam, tmDONE);
    const auto p = Progress();
    const auto second = std::find(p.begin(), p.end(), 512);
    ASSERT_NE(second, p.end());
    EXPECT_EQ(*(second - 1), 33);
    EXPECT_EQ(std::count(p.begin(), p.end(), 100), 1);
    EXPECT_EQ(model->Erases.back(), (E{2, 'E', 0, 7}));
    // each percentage once, rising
    std::vector<LPARAM> percents;
    for (LPARAM v : p)
        if (v % 256 != 0 || v == 0) percents.push_back(v);
    EXPECT_EQ(percents.size(), 100u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST_F(FormatJob, SingleModule)
{
    ASSERT_EQ(Run(2).wParam, tmDONE);
    EXPECT_TRUE(AllErased(model->Modules[1]));
    EXPECT_FALSE(AllErased(model->Modules[0]));
    EXPECT_EQ(Count(47, 1), 0) << "module 1 is not touched";
    EXPECT_EQ(model->Modules[1].Releases, 1);
    EXPECT_EQ(Progress().front(), 512);
    EXPECT_TRUE(PasswordCleared());
}

// Refusals before anything is erased: no access is taken, nothing cleared.
TEST_F(FormatJob, RefusedBeforeAnyErase)
{
    const struct {
        const char* what;
        int modul;
        std::function<void(sim::TSimQirKa&)> set;
        int code;
    } cases[] = {
        {"module 5 of 2", 5, {}, 6},
        {"module -1", -1, {}, 6},
        {"no module", 0, [](sim::TSimQirKa& k) { k.Modules.clear(); }, 6},
        {"record running", 0, [](sim::TSimQirKa& k) { k.RecordState = 2; }, 7},
        {"interface of another class", 0, [](sim::TSimQirKa& k) { k.IdClass = 2; }, 30},
        {"interface too new", 0, [](sim::TSimQirKa& k) { k.IdVersionPc = 0x0213; }, 30},
        {"base module too new", 0, [](sim::TSimQirKa& k) { k.BaseVersionPc = 0x0101; }, 30},
        {"base module of no known class", 0, [](sim::TSimQirKa& k) { k.BaseClass = 19; }, 30},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.set);
        const TMessage m = Run(c.modul);
        EXPECT_EQ(m.wParam, tmERROR);
        EXPECT_EQ(m.lParam, c.code);
        EXPECT_TRUE(model->Erases.empty());
        EXPECT_EQ(Count(47), 0);
        EXPECT_TRUE(model->Writes.empty());
        EXPECT_TRUE(model->Resets.empty());
    }
}

// A greeting that no interface answers skips the class and version checks.
TEST_F(FormatJob, NoInterfaceEchoSkipsTheChecks)
{
    Reset([](sim::TSimQirKa& k) {
        k.HelloEcho = false;
        k.IdClass = 2;
        k.IdVersionPc = 0x0300;
        k.BaseVersionPc = 0x0300;
    });
    ASSERT_EQ(Run().wParam, tmDONE);
    EXPECT_EQ(Count(11) + Count(32) + Count(33), 0);
    ExpectFormatted();
}

// Memory type 1 is numbered like type 2 (page * 8), so a block erase reaches
// every page; another type goes to the eight-page erase as 132.
TEST_F(FormatJob, MemoryTypes1And132)
{
    auto types = [](uint16_t Version) {
        return [Version](sim::TSimQirKa& k) {
            k.IdVersion = Version;
            k.Modules[0].MemType = 1;
            k.Modules[0].EndPage = 23;
            k.Modules[1].MemType = 7;
        };
    };
    Reset(types(524));
    ASSERT_EQ(Run().wParam, tmDONE);
    EXPECT_TRUE(Covered(1, 23));
    EXPECT_TRUE(AllErased(model->Modules[0]));
    EXPECT_EQ(Count(30, 0, 184), 1) << "page 23 as transfer page 184";
    EXPECT_EQ(Count(30, 0, 40), 1) << "page 20 of type 132 as transfer page 40";

    Reset(types(527));
    ASSERT_EQ(Run().wParam, tmDONE);
    EXPECT_EQ(Count(22, 132, 2), 3);
    EXPECT_TRUE(AllErased(model->Modules[1]));
    EXPECT_TRUE(Covered(2, 20));
}

// A stop request ends the job at its next request with error 3: the module
// being erased keeps the PC's access, no password or recording request follows.
TEST_F(FormatJob, StopDuringTheErase)
{
    auto job = std::make_shared<std::atomic<TFormatCommThread*>>(nullptr);
    Reset([job](sim::TSimQirKa& k) {
        k.OnRequest = [job](sim::TSimQirKa& kk, const sim::TSimRequest& r) {
            if (r.Cmd() == 22 && r.P(2) == 2 && kk.Erases.size() == 3 && *job) (*job).load()->Terminate();
        };
    });
    const TMessage m = Run(0, [&](TFormatCommThread& t) { *job = &t; });
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 3);
    logger->Modify([&] {
        model->OnRequest = nullptr;
        *job = nullptr;
    });
    EXPECT_EQ(model->Erases.size(), 4u);
    EXPECT_TRUE(model->Modules[1].External);
    EXPECT_TRUE(model->Writes.empty());
    EXPECT_TRUE(model->Resets.empty());
}

// No logger answers: the greeting is repeated until the stop request ends the
// job with error 3; a port that cannot be opened is error 2.
TEST_F(FormatJob, SilentLoggerAndMissingPort)
{
    logger->SetSilent(true);
    auto* t = new TFormatCommThread(win->Handle(), nullptr, logger->PortName());
    t->Start(0);
    ASSERT_TRUE(logger->WaitRequests(0, 2, 30000));
    t->Terminate();
    TMessage m = commtest::WaitJobEnd(*win);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 3);
    EXPECT_EQ(size_t(Count(0)), Requests().size()) << "only greetings";

    Reset();
    (new TFormatCommThread(win->Handle(), nullptr, FTemp.Path() + "no-such-port"))->Start(0);
    m = commtest::WaitJobEnd(*win);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 2);
}

// The port is held for one job: a second one on the same port is refused
// with error 2 and sends nothing.
TEST_F(FormatJob, PortHeldExclusively)
{
    TPortHandle held = OpenPort(logger->PortName(), 115200, cPortModeModular);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    (new TFormatCommThread(win->Handle(), nullptr, logger->PortName()))->Start(0);
    const TMessage m = commtest::WaitJobEnd(*win);
    ClosePort(held);
    EXPECT_EQ(m.wParam, tmERROR);
    EXPECT_EQ(m.lParam, 2);
    EXPECT_TRUE(Requests().empty());
}

} // namespace
