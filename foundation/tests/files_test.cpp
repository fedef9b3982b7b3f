#include "foundation/uFiles1V1.h"

#include <gtest/gtest.h>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/tests/AsUser.h"
#include "foundation/tests/TempDir.h"

namespace {

// A reservation of sFile made by a program that then ended without releasing
// it (a killed reader): its hidden file, held by no one. True when it is there.
bool LeaveDeadReservation(const std::string& sFile)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Never released: _exit runs no destructor.
        auto* r = new TFileNameReservation;
        _exit(r->Reserve(sFile) ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FileText(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Name (".qir" in Dir) is taken for the numbering and for a reservation, and
// what stands at its reservation's name stays exactly as it was.
void ExpectTakenAndLeftAsItIs(const std::string& Dir, const std::string& Name)
{
    const std::string file = Dir + Name + ".qir", side = Dir + "." + Name + ".qir.reserved";
    struct stat before{}, after{};
    ASSERT_EQ(::lstat(side.c_str(), &before), 0);
    const std::string text = S_ISREG(before.st_mode) ? FileText(side) : std::string();
    EXPECT_TRUE(IsFileNameReserved(file));
    TFileNameEx F{Dir, Name, "", ".qir"};
    ASSERT_TRUE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, Name + "_1");
    TFileNameReservation r;
    EXPECT_FALSE(r.Reserve(file));
    r.Release();
    ASSERT_EQ(::lstat(side.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(FileText(side), text);
    }
}

TEST(FilePaths, PartsOfNames)
{
    struct TCase {
        const char* Name;
        const char* Path;
        const char* File;
        const char* Ext;
        const char* NoDot;
    };
    const TCase cases[] = {
        {"/data/x.qir", "/data/", "x.qir", ".qir", "qir"},
        {"/data/a.b.qir", "/data/", "a.b.qir", ".qir", "qir"},
        {"/data.d/x", "/data.d/", "x", "", ""},
        {"x.qir", "", "x.qir", ".qir", "qir"},
        {"/data/", "/data/", "", "", ""},
        {"/data/.qir", "/data/", ".qir", ".qir", "qir"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFilePath(c.Name), c.Path) << c.Name;
        EXPECT_EQ(GetFileName(c.Name), c.File) << c.Name;
        EXPECT_EQ(GetFileExt(c.Name), c.Ext) << c.Name;
        EXPECT_EQ(GetFileExtNoDot(c.Name), c.NoDot) << c.Name;
    }
    EXPECT_EQ(ReplaceFileExt("/d/x.qir", ".csv"), "/d/x.csv");
    EXPECT_EQ(ReplaceFileExt("/d/x", ".csv"), "/d/x.csv");
    EXPECT_EQ(ReplaceFileExt("/d.x/y.qir", ""), "/d.x/y");
    EXPECT_EQ(AddPathDelimiter("/d"), "/d/");
    EXPECT_EQ(AddPathDelimiter("/d/"), "/d/");
    EXPECT_EQ(AddPathDelimiter(""), "/");
    EXPECT_EQ(RemovePathDelimiter("/d/"), "/d");
    EXPECT_EQ(RemovePathDelimiter("/d"), "/d");
}

TEST(FilePaths, ExistenceAndFolders)
{
    TTempDir tmp;
    const std::string f = tmp.Touch("a.qir");
    EXPECT_TRUE(CheckFileExists(f));
    EXPECT_FALSE(CheckFileExists(tmp.Path()));
    EXPECT_TRUE(CheckDirExists(tmp.Path()));
    EXPECT_FALSE(CheckDirExists(f));
    std::filesystem::create_symlink(f, tmp.Path() + "link.qir");
    EXPECT_TRUE(CheckFileExists(tmp.Path() + "link.qir"));
    EXPECT_TRUE(CreateDirPath(tmp.Path() + "x/y/z"));
    EXPECT_TRUE(CheckDirExists(tmp.Path() + "x/y/z/"));
    EXPECT_FALSE(CreateDirPath(f + "/sub"));
    EXPECT_FALSE(CreateDirPath(""));
}

TEST(FileNameEx, SplitAndJoin)
{
    TFileNameEx F;
    EXPECT_TRUE(SplitFileNameEx(F, "/data/run.1.qir"));
    EXPECT_EQ(F.path, "/data/");
    EXPECT_EQ(F.name, "run.1");
    EXPECT_EQ(F.cnt, "");
    EXPECT_EQ(F.ext, ".qir");
    EXPECT_EQ(GetFileNameEx(F), "/data/run.1.qir");
    F.path = "/data";
    F.cnt = "-7";
    EXPECT_EQ(GetFileNameEx(F), "/data/run.1-7.qir");
}

TEST(FileNameEx, UniqueNames)
{
    TTempDir tmp;
    TFileNameEx F;
    SplitFileNameEx(F, tmp.Path() + "a.qir");
    F.cnt = "x";
    EXPECT_TRUE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, "a");
    EXPECT_EQ(F.cnt, "");

    tmp.Touch("a.qir");
    EXPECT_TRUE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, "a_1");

    for (int i = 1; i <= 98; ++i) tmp.Touch("a_" + std::to_string(i) + ".qir");
    SplitFileNameEx(F, tmp.Path() + "a.qir");
    EXPECT_TRUE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, "a_99");

    tmp.Touch("a_99.qir");
    SplitFileNameEx(F, tmp.Path() + "a.qir");
    EXPECT_FALSE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, "a"); // _100 is never tried
}

TEST(FileNameEx, CreateMakesFolderAndEmptyFile)
{
    TTempDir tmp;
    TFileNameEx F{tmp.Path() + "new/sub", "r", "", ".qir"};
    EXPECT_TRUE(CreateFileNameEx(F));
    EXPECT_TRUE(CheckFileExists(tmp.Path() + "new/sub/r.qir"));
    EXPECT_EQ(std::filesystem::file_size(tmp.Path() + "new/sub/r.qir"), 0u);
    tmp.Touch("new/sub/t.qir", "old content");
    F.name = "t";
    EXPECT_TRUE(CreateFileNameEx(F));
    EXPECT_EQ(std::filesystem::file_size(tmp.Path() + "new/sub/t.qir"), 0u);
    TFileNameEx bad{tmp.Touch("plain") + "/under", "r", "", ".qir"};
    EXPECT_FALSE(CreateFileNameEx(bad));
}

// A reserved name puts nothing under the name itself, and the numbering passes
// it by while it is held; one whose holder ended without releasing it counts
// for nothing.
TEST(FileNameEx, ReservationKeepsTheNameForTheNumberingOnly)
{
    TTempDir tmp;
    const std::string dir = tmp.Path() + "new/sub/";
    TFileNameEx F{dir, "r", "", ".qir"};
    {
        TFileNameReservation r;
        ASSERT_TRUE(r.Reserve(dir + "r.qir")); // the folder is made
        EXPECT_FALSE(std::filesystem::exists(dir + "r.qir"));
        EXPECT_TRUE(IsFileNameReserved(dir + "r.qir"));
        TFileNameReservation again;
        EXPECT_FALSE(again.Reserve(dir + "r.qir"));
        ASSERT_TRUE(MakeUniqueFileName(F));
        EXPECT_EQ(F.name, "r_1");
        // Moved, it is still held.
        TFileNameReservation moved = std::move(r);
        EXPECT_TRUE(IsFileNameReserved(dir + "r.qir"));
    }
    EXPECT_FALSE(IsFileNameReserved(dir + "r.qir"));
    F.name = "r";
    ASSERT_TRUE(MakeUniqueFileName(F));
    EXPECT_EQ(F.name, "r");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();

    // A killed reader's reservation: the hidden file, held by no one.
    ASSERT_TRUE(LeaveDeadReservation(dir + "s.qir"));
    ASSERT_TRUE(std::filesystem::exists(dir + ".s.qir.reserved"));
    EXPECT_FALSE(IsFileNameReserved(dir + "s.qir"));
    EXPECT_FALSE(std::filesystem::exists(dir + ".s.qir.reserved"));
    ASSERT_TRUE(LeaveDeadReservation(dir + "s.qir"));
    TFileNameReservation r;
    EXPECT_TRUE(r.Reserve(dir + "s.qir")) << "a dead reservation is taken over";
    r.Release();
    EXPECT_FALSE(std::filesystem::exists(dir + ".s.qir.reserved"));
    EXPECT_FALSE(r.Reserve(tmp.Touch("plain") + "/under.qir"));
}

// Only what the suite can tell for a dead reservation of its own (its mark,
// the user's own regular file by one name, held by no one) is cleared; any
// other file at a reservation's name stays exactly as it is and keeps the
// name taken: the numbering passes it by and it is not reserved over.
TEST(FileNameEx, WhatIsNoDeadReservationOfTheSuitesStaysAndKeepsTheName)
{
    TTempDir tmp;
    const std::string dir = tmp.Path();
    tmp.Touch(".notes.qir.reserved", "the user's notes\n");
    ASSERT_TRUE(LeaveDeadReservation(dir + "dead.qir"));
    ASSERT_EQ(::link((dir + ".dead.qir.reserved").c_str(), (dir + ".twice.qir.reserved").c_str()), 0);
    ASSERT_TRUE(LeaveDeadReservation(dir + "target.qir"));
    ASSERT_EQ(::symlink(".target.qir.reserved", (dir + ".link.qir.reserved").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + ".fifo.qir.reserved").c_str(), 0600), 0);
    for (const char* name : {"notes", "twice", "dead", "link", "fifo"}) {
        SCOPED_TRACE(name);
        ExpectTakenAndLeftAsItIs(dir, name);
    }
    EXPECT_TRUE(std::filesystem::exists(dir + ".target.qir.reserved"));

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another account";
    // Another account's in a folder that everyone may write: a dead
    // reservation of its own and a file of notes.
    constexpr uid_t cOther = 65534;
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::string shared = dir + "shared/";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    EXPECT_EQ(AsUser(cOther, cOther, [&] {
                  std::ofstream(shared + ".notes.qir.reserved") << "another account's notes\n";
                  return LeaveDeadReservation(shared + "dead.qir") ? "made" : "";
              }),
              "made");
    for (const char* name : {"notes", "dead"}) {
        SCOPED_TRACE(std::string("another account's ") + name);
        ExpectTakenAndLeftAsItIs(shared, name);
    }
}

TEST(FileNameEx, TimeAndNumberedNames)
{
    EXPECT_EQ(MakeTimeFileName("QirTa", 12345, "", 4500.5), "QirTa12345_120427_120000");
    EXPECT_EQ(MakeTimeFileName("P", 4294967295u, "_K1", 0), "P4294967295_K1_000101_000000");
    TTempDir tmp;
    const std::string base = tmp.Path() + "m";
    EXPECT_EQ(MakeNumberedFileName(base, ".qir"), base + ".qir");
    tmp.Touch("m.qir");
    tmp.Touch("m_1.qir");
    EXPECT_EQ(MakeNumberedFileName(base, ".qir"), base + "_2.qir");
}

} // namespace
