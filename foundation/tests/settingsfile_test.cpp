// Settings, template and display-settings files are read whole, so only a
// regular file of at most 16 MiB is read: a device, a FIFO, a folder or a huge
// file reads as a missing one (the defaults), with the reason.
#include "foundation/tests/TempDir.h"
#include "foundation/tests/TempSettings.h"
#include "foundation/uIniFile.h"
#include "foundation/uIniReader.h"
#include "foundation/uRegistryStore.h"
#include "foundation/uSettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sparse file of that size whose first line is a valid section.
std::string SparseIni(const TTempDir& Dir, const std::string& sName, off_t Size)
{
    const std::string path = Dir.Touch(sName, "[Main]\r\nKey=from the file\r\n");
    EXPECT_EQ(::truncate(path.c_str(), Size), 0);
    return path;
}

TEST(SettingsFile, OnlyRegularFilesUpTo16MiBAreRead)
{
    TTempDir dir;
    const std::string fifo = dir.Path() + "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // no writer: opening must not wait
    struct TCase {
        std::string sFile;
        TSettingsFileRead Result;
        const char* sWhy;
    };
    const TCase cases[] = {
        {SparseIni(dir, "limit.ini", off_t(cMaxSettingsFileSize)), TSettingsFileRead::Ok, ""},
        {SparseIni(dir, "huge.ini", off_t(cMaxSettingsFileSize) + 1), TSettingsFileRead::Refused, "file too large"},
        {SparseIni(dir, "1g.qis", off_t(1) << 30), TSettingsFileRead::Refused, "file too large"},
        {"/dev/zero", TSettingsFileRead::Refused, "not a file"},
        {fifo, TSettingsFileRead::Refused, "not a file"},
        {dir.Path(), TSettingsFileRead::Refused, "not a file"},
        {dir.Path() + "none.ini", TSettingsFileRead::Missing, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sFile);
        std::string text = "old", why;
        EXPECT_EQ(ReadSettingsFile(c.sFile, text, &why), c.Result);
        EXPECT_EQ(why, c.sWhy);
        if (c.Result == TSettingsFileRead::Ok) { EXPECT_EQ(text.size(), cMaxSettingsFileSize); }
        else EXPECT_TRUE(text.empty());

        // Every reader of whole settings files goes on with its defaults.
        const TWinIniFile ini(c.sFile);
        EXPECT_EQ(ini.ReadString("Main", "Key", "default"), c.Result == TSettingsFileRead::Ok ? "from the file" : "default");
        TIniReader reader;
        reader.Load(c.sFile);
        EXPECT_EQ(reader.SectionExists("Main"), c.Result == TSettingsFileRead::Ok);
    }
}

// A file that is there but cannot be opened (here: no file descriptor left)
// reads as missing, and says why, so a program can tell the user.
TEST(SettingsFile, AFileThatCannotBeOpenedSaysWhy)
{
    TTempDir dir;
    const std::string file = dir.Touch("t.qis", "[Calc0]\r\n");
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    int top = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    ::close(top);
    // A few descriptors above those open now, all taken.
    rlimit low = was;
    low.rlim_cur = static_cast<rlim_t>(top) + 4;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    std::string text, why;
    const TSettingsFileRead read = ReadSettingsFile(file, text, &why);
    for (int fd : taken) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
    EXPECT_EQ(read, TSettingsFileRead::Missing);
    EXPECT_EQ(why, std::strerror(EMFILE));
}

class SettingsStoreFile : public TTempSettings {};

TEST_F(SettingsStoreFile, AnEndlessStoreIsRefusedAndNeverWrittenOver)
{
    TRegistryStore s("\\Software\\Test");
    std::filesystem::create_directories(std::filesystem::path(s.FileName()).parent_path());
    ASSERT_EQ(::symlink("/dev/zero", s.FileName().c_str()), 0);
    EXPECT_FALSE(s.Load()); // unreadable: an empty store
    EXPECT_FALSE(s.KeyExists("\\x"));
    s.SetString("\\x", "v", "1");
    EXPECT_FALSE(s.Flush());
}

} // namespace
