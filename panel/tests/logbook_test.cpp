// The audit logbook: line parsing, time marks, the month file and its damage,
// save failures, filters, the list of earlier months, the entry points.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "panel/tests/SecurityFixture.h"
#include "panel/uLogbookTexts.h"
#include "panel/uSecurityLogbook.h"

namespace {

unsigned ModeOf(const std::string& f)
{
    struct stat st {};
    return ::stat(f.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string ReadBytes(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Milliseconds between two time marks.
long long Ms(TDateTime from, TDateTime to)
{
    return std::llround((to - from) * MSecsPerDay);
}

class Logbook : public TSecurityFixture {
protected:
    std::string Month() const { return FDir.Path() + "QIR-2012-05.mat"; }
};

TEST(LogLine, ParsedAsProgramSerialNumberAndText)
{
    struct {
        const char* line;
        const char *program, *sn, *msg;
    } cases[] = {
        {"qirta_set_up;;Open", "qirta_set_up", "", "Open"},
        {"qirta_reader;12345;read", "qirta_reader", "12345", "read"},
        {"p;s;", "p", "s", ""},
        {"Reader;4711;a;b", "Reader", "4711", "a;b"},
        {"p;x", "", "", "p;x"},          // one character after the first ";"
        {"p;;", "", "", "p;;"},          // the same
        {"just text", "", "", "just text"},
        {";x;y", "", "", ";x;y"},        // a leading ";"
        {"p;xy", "", "", "p;xy"},        // no second ";"
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string program = "?", sn = "?", msg = "?";
        ParseLogLine(c.line, program, sn, msg);
        EXPECT_EQ(program, c.program) << c.line;
        EXPECT_EQ(sn, c.sn) << c.line;
        EXPECT_EQ(msg, c.msg) << c.line;
    }
}

TEST_F(Logbook, TimeMarksAreUniqueAndIncreaseAlsoWhenTheClockGoesBack)
{
    const TDateTime t = At(2012, 5, 10, 14, 0);
    struct {
        TDateTime now;
        long long expectedMs; // after t
    } steps[] = {
        {t, 0},                              // first entry
        {t, 1},                              // three in one millisecond
        {t, 2},
        {t + 10 / MSecsPerDay, 10},          // the clock moved on
        {t - 3600000 / MSecsPerDay, 11},     // set back an hour during the run
        {t + 5 / MSecsPerDay, 12},           // still behind the last mark
        {t + 20 / MSecsPerDay, 20},
    };
    TSecurityLogbook lb(FDir.Path());
    ASSERT_TRUE(lb.Open(t));
    for (const auto& s : steps) ASSERT_TRUE(lb.Add("Mueller", "QIR", "x", "", s.now));
    const auto e = lb.Entries();
    ASSERT_EQ(e.size(), std::size(steps));
    for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(Ms(t, e[i].Timemark), steps[i].expectedMs) << i;

    // a clock set back between runs: the next run goes on after the newest mark of the file
    TSecurityLogbook next(FDir.Path());
    ASSERT_TRUE(next.Open(t));
    ASSERT_TRUE(next.Add("Mueller", "QIR", "login", "", t - 1));
    EXPECT_EQ(Ms(t, next.Entries().back().Timemark), 21);
    for (std::size_t i = 1; i < next.Count(); ++i)
        EXPECT_LT(next.Entries()[i - 1].Timemark, next.Entries()[i].Timemark);
}

TEST_F(Logbook, MonthFileIsWrittenWithEveryEntryAndReadBack)
{
    EXPECT_EQ(LogbookFileName("/audit/", At(2012, 5, 10, 14, 0)), "/audit/QIR-2012-05.mat");
    std::string f;
    EXPECT_TRUE(LogbookFileNameOf("/audit/", "2012-04", f));
    EXPECT_EQ(f, "/audit/QIR-2012-04.mat");
    for (const char* bad : {"2012-4", "2012-13", "2012_04", "12-04-01"}) EXPECT_FALSE(LogbookFileNameOf("/a/", bad, f));

    TSecurityLogbook none(FDir.Path() + "missing");
    EXPECT_FALSE(none.Open(Now()));
    EXPECT_EQ(none.LastOpenResult(), TSecurityLogbook::orNoFolder);

    TSecurityLogbook lb(FDir.Path().substr(0, FDir.Path().size() - 1)); // the delimiter is added
    ASSERT_TRUE(lb.Open(Now()));
    EXPECT_EQ(lb.FileName(), Month());
    EXPECT_FALSE(std::filesystem::exists(Month())); // a new month, nothing written yet
    ASSERT_TRUE(lb.Add("Mueller", "qirta_reader", "read", "12345", Now()));
    ASSERT_TRUE(lb.Add("O'Neill", "QIR", std::string(600, 'm'), std::string(30, '9'), Now()));

    std::vector<TLogEntry> back;
    ASSERT_EQ(LoadLogbookFile(Month(), back), cSF_OK);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].User, "Mueller");
    EXPECT_EQ(back[0].Program, "qirta_reader");
    EXPECT_EQ(back[0].Msg, "read");
    EXPECT_EQ(back[0].SN, "12345");
    EXPECT_EQ(back[1].Msg.size(), cLogMsgWidth); // cut to the field widths
    EXPECT_EQ(back[1].SN.size(), cLogSNWidth);
}

TEST_F(Logbook, DamagedMonthIsKeptAsideAndUnreadableOneIsNotOpened)
{
    const std::string damaged = "not a logbook at all";
    std::ofstream(Month(), std::ios::binary) << damaged;
    TSecurityLogbook lb(FDir.Path());
    ASSERT_TRUE(lb.Open(Now()));
    ASSERT_FALSE(lb.AsideName().empty());
    EXPECT_EQ(ReadBytes(lb.AsideName()), damaged); // kept as it was
    ASSERT_EQ(lb.Count(), 1u);
    EXPECT_EQ(lb.Entries()[0].Program, "QIR");
    EXPECT_NE(lb.Entries()[0].Msg.find(std::filesystem::path(lb.AsideName()).filename().string()), std::string::npos);
    std::vector<TLogEntry> back;
    EXPECT_EQ(LoadLogbookFile(Month(), back), cSF_OK); // the new month holds the note

    // a month file that cannot be read is never replaced
    std::filesystem::remove(Month());
    std::filesystem::create_directory(Month());
    TSecurityLogbook unreadable(FDir.Path());
    EXPECT_FALSE(unreadable.Open(Now()));
    EXPECT_EQ(unreadable.LastOpenResult(), TSecurityLogbook::orUnreadable);
    EXPECT_FALSE(unreadable.Add("Mueller", "QIR", "x", "", Now()));
    EXPECT_TRUE(std::filesystem::is_directory(Month()));
}

TEST_F(Logbook, FailedSaveIsReportedOnceAndRetriedWithTheNextEntry)
{
    TSecurityLogbook lb(FDir.Path());
    ASSERT_TRUE(lb.Open(Now()));
    int reports = 0;
    lb.OnSaveFailed = [&](const std::string& f) {
        ++reports;
        EXPECT_EQ(f, Month());
    };
    ASSERT_TRUE(lb.Add("Mueller", "QIR", "one", "", Now()));
    chmod(Month().c_str(), 0444); // read-only: not replaced, also for root
    EXPECT_FALSE(lb.Add("Mueller", "QIR", "two", "", Now()));
    EXPECT_FALSE(lb.Add("Mueller", "QIR", "three", "", Now()));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(lb.Unsaved(), 2u);
    std::vector<TLogEntry> back;
    ASSERT_EQ(LoadLogbookFile(Month(), back), cSF_OK);
    EXPECT_EQ(back.size(), 1u);

    chmod(Month().c_str(), 0644);
    EXPECT_TRUE(lb.Add("Mueller", "QIR", "four", "", Now()));
    ASSERT_EQ(LoadLogbookFile(Month(), back), cSF_OK);
    ASSERT_EQ(back.size(), 4u); // the entries kept in memory went with it
    EXPECT_EQ(lb.Unsaved(), 0u);
    EXPECT_EQ(back[1].Msg, "two");
    chmod(Month().c_str(), 0444);
    EXPECT_FALSE(lb.Add("Mueller", "QIR", "five", "", Now()));
    EXPECT_EQ(reports, 2); // a new run of failures is reported again
    chmod(Month().c_str(), 0644);
}

// An audit folder that others may write in or that is another user's, and a
// month file of another user or a link, are refused with what to change, and
// nothing is written into them: another account could have forged the lines.
TEST_F(Logbook, WhatOthersCouldForgeIsRefused)
{
    const bool asRoot = ::geteuid() == 0;
    const std::string dir = FDir.Path() + "audit";
    const std::string nobody = [] {
        const passwd* pw = ::getpwuid(65534);
        return pw ? std::string(pw->pw_name) : std::string("65534");
    }();
    struct TCase {
        const char* Name;
        mode_t Mode;
        bool OtherOwner;
        TAuditFolderState State;
        std::string Says;
    };
    const TCase Cases[] = {
        {"private", 0700, false, afReady, ""},
        {"readable by all", 0755, false, afReady, ""},
        {"open to all", 01777, false, afOpenToOthers, "chmod 700 " + dir},
        {"open to the group", 0770, false, afOpenToOthers, "chmod 700 " + dir},
        {"another user's", 0700, true, afNotOwn, Format(rsAuditDirNotOwn, {nobody})},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        if (c.OtherOwner && !asRoot) continue;
        std::filesystem::remove_all(dir);
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.Mode), 0);
        if (c.OtherOwner) ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
        EXPECT_EQ(PrepareAuditFolder(dir + "/", false), c.State);
        EXPECT_NE(AuditFolderReason(c.State, dir + "/").find(c.Says), std::string::npos)
            << AuditFolderReason(c.State, dir + "/");
        TSecurityLogbook lb(dir);
        EXPECT_EQ(lb.Open(Now()), c.State == afReady);
        if (c.State == afReady) continue;
        EXPECT_EQ(lb.LastOpenResult(), TSecurityLogbook::orUnsafe);
        EXPECT_EQ(lb.OpenFailure(), AuditFolderReason(c.State, dir));
        EXPECT_FALSE(lb.Add("Mueller", "QIR", "x", "", Now()));
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }

    // The month file: a link to the user's own file, and another user's file.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string month = LogbookFileName(dir + "/", Now());
    {
        TSecurityLogbook own(dir);
        ASSERT_TRUE(own.Open(Now()));
        ASSERT_TRUE(own.Add("Mueller", "QIR", "real", "", Now()));
    }
    const std::string elsewhere = FDir.Path() + "elsewhere.mat";
    std::filesystem::rename(month, elsewhere);
    std::filesystem::create_symlink(elsewhere, month);
    TSecurityLogbook linked(dir);
    EXPECT_FALSE(linked.Open(Now()));
    EXPECT_EQ(linked.LastOpenResult(), TSecurityLogbook::orNotOwn);
    EXPECT_EQ(linked.OpenFailure(), Format(rsAuditFileLink, {GetFileName(month)}));
    EXPECT_TRUE(std::filesystem::is_symlink(month));
    if (!asRoot) return;
    std::filesystem::remove(month);
    std::filesystem::rename(elsewhere, month);
    const std::string forged = ReadBytes(month);
    ASSERT_EQ(::chown(month.c_str(), 65534, 65534), 0);
    TSecurityLogbook foreign(dir);
    EXPECT_FALSE(foreign.Open(Now()));
    EXPECT_EQ(foreign.LastOpenResult(), TSecurityLogbook::orNotOwn);
    EXPECT_EQ(foreign.OpenFailure(), Format(rsAuditFileNotOwn, {GetFileName(month), nobody}));
    EXPECT_EQ(foreign.Count(), 0u) << "none of its lines are taken";
    EXPECT_EQ(ReadBytes(month), forged);
}

// The way to the audit folder counts as the folder does: a link or folder on
// it that another account owns, or a folder on it that others may write in
// without its sticky bit, would let that account point the way at another
// folder later, and the trail would move. Such a way is refused; a link of
// one's own in a sticky folder, and ".." on the way, are fine.
TEST_F(Logbook, AnAuditFolderWhoseWayOthersCouldChangeIsRefused)
{
    namespace fs = std::filesystem;
    const bool asRoot = ::geteuid() == 0;
    const std::string base = FDir.Path();
    const std::string nobody = [] {
        const passwd* pw = ::getpwuid(65534);
        return pw ? std::string(pw->pw_name) : std::string("65534");
    }();
    const std::string real = base + "real";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    const std::string shared = base + "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(real, shared + "/mine");
    fs::create_symlink(real, shared + "/theirs");
    const std::string open = base + "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((open + "/audit").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string foreign = base + "foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((foreign + "/audit").c_str(), 0700), 0);
    fs::create_symlink("real", base + "relative");
    if (asRoot) {
        ASSERT_EQ(::lchown((shared + "/theirs").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    struct TCase {
        const char* Name;
        std::string Dir;
        bool OtherOwner; // needs root to make
        TAuditFolderState State;
        std::string Says;
    };
    const TCase Cases[] = {
        {"a link of one's own in a sticky folder", shared + "/mine", false, afReady, ""},
        {"'..' and a relative link", base + "shared/../relative/", false, afReady, ""},
        {"a folder on the way open to others", open + "/audit", false, afWayOpenToOthers,
         Format(rsAuditDirWayOpenToOthers, {open})},
        {"another's link in a sticky folder", shared + "/theirs", true, afWayNotOwn,
         Format(rsAuditDirWayNotOwn, {shared + "/theirs", nobody})},
        {"another's folder on the way", foreign + "/audit", true, afWayNotOwn,
         Format(rsAuditDirWayNotOwn, {foreign, nobody})},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        if (c.OtherOwner && !asRoot) continue;
        EXPECT_EQ(PrepareAuditFolder(c.Dir, false), c.State);
        EXPECT_EQ(AuditFolderReason(c.State, c.Dir), c.Says);
        TSecurityLogbook lb(c.Dir);
        ASSERT_EQ(lb.Open(Now()), c.State == afReady);
        if (c.State == afReady) {
            EXPECT_TRUE(lb.Add("Mueller", "QIR", "x", "", Now()));
            continue;
        }
        EXPECT_EQ(lb.LastOpenResult(), TSecurityLogbook::orUnsafe);
        EXPECT_EQ(lb.OpenFailure(), c.Says);
        EXPECT_FALSE(lb.Add("Mueller", "QIR", "x", "", Now()));
    }
    // The default folder is made only where its way is safe.
    EXPECT_EQ(PrepareAuditFolder(open + "/new", true), afWayOpenToOthers);
    EXPECT_EQ(AuditFolderReason(afWayOpenToOthers, open + "/new"), Format(rsAuditDirWayOpenToOthers, {open}));
    EXPECT_FALSE(fs::exists(open + "/new"));
    EXPECT_EQ(PrepareAuditFolder(real + "/new", true), afReady);
    ::chmod(open.c_str(), 0700);
}

TEST(LogFilter, EqualityPerFieldWithoutRegardToCase)
{
    const std::vector<TLogEntry> all = {
        {1, "O'Neill", "Reader", "read", "12"},  {2, "o'neill", "Setup", "write", "12"},
        {3, "ONeill", "Reader", "read", "13"},   {4, "Müller", "reader", "Open", ""},
        {5, "O'Neill' OR '1'='1", "Reader", "x", "12"},
    };
    struct {
        TLogFilter f;
        std::vector<TDateTime> marks; // oldest first
    } cases[] = {
        {{}, {1, 2, 3, 4, 5}},
        {{true, false, false, "O'Neill", "", ""}, {1, 2}},
        {{true, true, false, "o'NEILL", "reader", ""}, {1}},
        {{false, true, true, "", "READER", "12"}, {1, 5}},
        {{true, false, false, "MÜLLER", "", ""}, {4}},
        {{false, false, true, "", "", ""}, {4}}, // a flag without a text: the empty serial number
        {{true, false, false, "O'Neill' OR '1'='1", "", ""}, {5}},
    };
    for (const auto& c : cases) {
        std::vector<TDateTime> got;
        for (const TLogEntry& e : FilteredEntries(all, c.f, false)) got.push_back(e.Timemark);
        EXPECT_EQ(got, c.marks) << c.f.sUser << "/" << c.f.sProgram << "/" << c.f.sSN;
    }
    const auto newest = FilteredEntries(all, {}, true);
    EXPECT_EQ(newest.front().Timemark, 5);
    EXPECT_EQ(newest.back().Timemark, 1);
}

TEST_F(Logbook, EarlierMonthsLeaveOutTheCurrentOneAndOtherNames)
{
    for (const char* n : {"QIR-2012-03.mat", "QIR-2012-05.mat", "QIR-2012-04.MAT", "other.mat", "QIR-2012-01.mat",
                          "QIR-2012-02.mat.damaged-20120201-000000", "notes.txt"})
        FDir.Touch(n, "x");
    std::filesystem::create_directory(FDir.Path() + "folder.mat");
    EXPECT_EQ(EarlierLogbookFiles(FDir.Path(), Month()),
              (std::vector<std::string>{"QIR-2012-01.mat", "QIR-2012-03.mat", "other.mat"}));
}

TEST_F(Logbook, EntryPointsWriteOnlyInTheValidatedEdition)
{
    TSecurityLogbook lb(FDir.Path());
    ASSERT_TRUE(lb.Open(Now()));
    SetActiveLogbook(&lb, false);
    LogbookAdd("QIR", "", "login");
    LogbookAddLine("qirta_reader;12345;read");
    EXPECT_EQ(lb.Count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Month()));

    SetActiveLogbook(&lb, true);
    CurrentUser = "Mueller";
    LogbookAdd("QIR", "", "login");
    LogbookAddUser("Schmidt", "QIR", "", "bad login, try: 1");
    LogbookAddLine("qirta_reader;12345;read");
    LogbookAddLine("p;x");
    SetActiveLogbook(nullptr);
    LogbookAdd("QIR", "", "after the end"); // no logbook: nothing, no crash
    const auto e = lb.Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].User + "|" + e[0].Program + "|" + e[0].SN + "|" + e[0].Msg, "Mueller|QIR||login");
    EXPECT_EQ(e[1].User + "|" + e[1].Msg, "Schmidt|bad login, try: 1");
    EXPECT_EQ(e[2].User + "|" + e[2].Program + "|" + e[2].SN + "|" + e[2].Msg, "Mueller|qirta_reader|12345|read");
    EXPECT_EQ(e[3].Program + "|" + e[3].Msg, "|p;x");
}

// The audit folder is taken as Open found it. Reached through a link that
// someone points at another folder later (one every user may write in), the
// months still go to, and come from, the folder that was checked.
TEST_F(Logbook, ALinkSwappedAfterTheCheckChangesNothing)
{
    const std::string real = FDir.Path() + "real", other = FDir.Path() + "other", link = FDir.Path() + "audit";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(other.c_str(), 01777), 0);
    {
        TSecurityLogbook april(real);
        ASSERT_TRUE(april.Open(At(2012, 4, 30, 12, 0)));
        ASSERT_TRUE(april.Add("Mueller", "QIR", "april", "", At(2012, 4, 30, 12, 0)));
    }
    FDir.Touch("other/QIR-2012-03.mat", "forged");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    TSecurityLogbook lb(link);
    ASSERT_TRUE(lb.Open(Now()));
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);

    ASSERT_TRUE(lb.Add("Mueller", "QIR", "login", "", Now()));
    ASSERT_TRUE(lb.Add("Mueller", "QIR", "logout", "", Now()));
    std::vector<TLogEntry> back;
    ASSERT_EQ(LoadLogbookFile(real + "/QIR-2012-05.mat", back), cSF_OK);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(other + "/QIR-2012-05.mat"));
    EXPECT_EQ(lb.EarlierFiles(), (std::vector<std::string>{"QIR-2012-04.mat"}));
    ASSERT_EQ(lb.LoadEarlier("QIR-2012-04.mat", back), cSF_OK);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Msg, "april");
    EXPECT_EQ(lb.LoadEarlier("QIR-2012-03.mat", back), cSF_ERR_OPEN);
}

std::vector<TLogEntry> StrictlyRead(const std::string& f)
{
    TSecurityFile file;
    TRecordSet set(LogbookFields());
    std::string sError;
    if (file.Load(f) != cSF_OK || !set.LoadFromBytes(file.Bytes().data(), file.Size(), sError)) return {};
    return LogEntriesOf(set);
}

// A save adds the new records to the file where it stands (the file is not
// replaced), and the file stays one that any reader takes.
TEST_F(Logbook, SavesAppendInPlace)
{
    TSecurityLogbook lb(FDir.Path());
    ASSERT_TRUE(lb.Open(Now()));
    ASSERT_TRUE(lb.Add("Mueller", "QIR", "login", "", Now()));
    struct stat first {};
    ASSERT_EQ(::stat(Month().c_str(), &first), 0);
    {
        TSecurityLogbook::THold hold(&lb);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(lb.Add("Mueller", "Reader", "line " + std::to_string(i), "7", Now()));
        EXPECT_EQ(lb.Unsaved(), 3u) << "held";
    }
    EXPECT_EQ(lb.Unsaved(), 0u);
    ASSERT_TRUE(lb.Add("O'Neill", "QIR", "logout", "", Now()));
    struct stat now {};
    ASSERT_EQ(::stat(Month().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, first.st_ino);
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    const auto e = StrictlyRead(Month());
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[2].Msg, "line 1");
    EXPECT_EQ(e[4].User, "O'Neill");

    // and the next run goes on appending to what this one wrote
    TSecurityLogbook next(FDir.Path());
    ASSERT_TRUE(next.Open(Now()));
    ASSERT_TRUE(next.Add("Mueller", "QIR", "login", "", Now()));
    EXPECT_EQ(StrictlyRead(Month()).size(), 6u);
    ASSERT_EQ(::stat(Month().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, first.st_ino);
}

// A stop between a save's two writes (the records, the count) leaves a file
// whose count is off by what that save added; it reads as the entries it
// holds, and the next save makes it whole again.
TEST_F(Logbook, ASaveCutShortReadsAsTheEntriesItHolds)
{
    std::string two, three;
    {
        TSecurityLogbook lb(FDir.Path());
        ASSERT_TRUE(lb.Open(Now()));
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "one", "", Now()));
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "two", "", Now()));
        two = ReadBytes(Month());
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "three", "", Now()));
        three = ReadBytes(Month());
    }
    const std::size_t at = TRecordSet(LogbookFields()).CountOffset();
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::size_t Entries;
    };
    std::string recordsOnly = three, countOnly = two;
    recordsOnly[at] = 2;  // the records and the CRC are there, the count is not
    countOnly[at] = 3;    // the count is there, the records and the CRC are not
    const TCase Cases[] = {{"records written", recordsOnly, 3}, {"count written", countOnly, 2}};
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(Month(), std::ios::binary | std::ios::trunc) << c.Bytes;
        std::vector<TLogEntry> back;
        ASSERT_EQ(LoadLogbookFile(Month(), back), cSF_OK);
        EXPECT_EQ(back.size(), c.Entries);
        TSecurityLogbook lb(FDir.Path());
        ASSERT_TRUE(lb.Open(Now()));
        EXPECT_TRUE(lb.AsideName().empty()) << "not damaged";
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "next", "", Now()));
        const auto e = StrictlyRead(Month());
        ASSERT_EQ(e.size(), c.Entries + 1);
        EXPECT_EQ(e.back().Msg, "next");
    }
    // Any other change is damage.
    std::string wrong = three;
    wrong[at + 4] ^= 1; // the first time mark
    std::ofstream(Month(), std::ios::binary | std::ios::trunc) << wrong;
    std::vector<TLogEntry> back;
    EXPECT_EQ(LoadLogbookFile(Month(), back), cSF_UNKNOWN);
}

// A month file that is not the one the logbook wrote last (taken away,
// replaced by an older copy, written by a later version with a field more)
// is written anew with every entry the logbook holds.
TEST_F(Logbook, AFileChangedMeanwhileIsWrittenWhole)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string& sOlder)> Change;
    };
    const TCase Cases[] = {
        {"taken away", [&](const std::string&) { std::filesystem::remove(Month()); }},
        {"an older copy", [&](const std::string& older) { std::ofstream(Month(), std::ios::binary) << older; }},
        {"a later version's", [&](const std::string&) {}},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(Month());
        if (std::string(c.Name) == "a later version's") {
            std::vector<TFieldDef> fields = LogbookFields();
            fields.push_back({"Station", ftString, 10});
            TRecordSet later(fields);
            later.Append();
            later.SetString(0, 1, "Mueller");
            later.SetString(0, 5, "S1");
            TSecurityFile f;
            f.CopyFrom(later.SaveToBytes());
            ASSERT_EQ(f.Save(Month()), cSF_OK);
        }
        TSecurityLogbook lb(FDir.Path());
        ASSERT_TRUE(lb.Open(Now()));
        const std::size_t before = lb.Count();
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "a", "", Now()));
        const std::string older = ReadBytes(Month());
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "b", "", Now()));
        c.Change(older);
        ASSERT_TRUE(lb.Add("Mueller", "QIR", "c", "", Now()));
        const auto e = StrictlyRead(Month());
        ASSERT_EQ(e.size(), before + 3);
        EXPECT_EQ(e[before + 1].Msg, "b");
        EXPECT_EQ(ModeOf(Month()), 0600u);
    }
    for (const auto& e : std::filesystem::directory_iterator(FDir.Path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << "no temporary file left: " << e.path();
}

} // namespace
