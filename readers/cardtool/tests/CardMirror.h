#pragma once
// The card folder of the card tool's tests and test driver kept in step with
// its FAT image: every file the tool writes or deletes in the folder is also
// written or deleted on the image with mtools, as a mounted volume shows the
// raw sectors what its files became. No test framework here: the test driver
// uses it as well.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <spawn.h>
#include <string>
#include <vector>

#include "readers/cardtool/uCmdThread.h"

extern char** environ;

namespace cardtest {

namespace fs = std::filesystem;

// A tool of the system, also where a normal user's PATH lacks the sbin folders.
inline std::string FindTool(const std::string& sName)
{
    std::vector<std::string> dirs = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
    if (const char* p = std::getenv("PATH")) {
        std::string s = p;
        size_t a = 0;
        while (a <= s.size()) {
            size_t b = s.find(':', a);
            if (b == std::string::npos) b = s.size();
            if (b > a) dirs.push_back(s.substr(a, b - a));
            a = b + 1;
        }
    }
    for (const auto& d : dirs)
        if (::access((d + "/" + sName).c_str(), X_OK) == 0) return d + "/" + sName;
    return {};
}

// Runs a program with arguments (no shell); its output goes to sOutput.
inline int RunTool(const std::vector<std::string>& args, std::string* sOutput = nullptr)
{
    int pipefd[2];
    if (::pipe(pipefd) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // mtools must not ask or read a configuration of the user.
    std::vector<std::string> env = {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=/dev/null", "LC_ALL=C", "HOME=/nonexistent"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    ::close(pipefd[0]);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (sOutput) *sOutput = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One mtools command on an image.
inline int RunMtool(const std::string& sImage, const std::string& sTool, std::vector<std::string> args,
                    std::string* out = nullptr)
{
    static const std::string mtools = FindTool("mtools");
    std::vector<std::string> a = {mtools, "-c", sTool, "-i", sImage};
    a.insert(a.end(), args.begin(), args.end());
    std::string o;
    const int rc = mtools.empty() ? -1 : RunTool(a, &o);
    if (out) *out = o;
    return rc;
}

// Free bytes of the volume as mtools counts them; -1 when unknown.
inline int64_t ImageFreeBytes(const std::string& sImage)
{
    std::string out;
    RunMtool(sImage, "mdir", {"::"}, &out);
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("([0-9 ]+) bytes free"))) return -1;
    std::string d;
    for (char c : m[1].str())
        if (c != ' ') d += c;
    return d.empty() ? -1 : std::stoll(d);
}

// The folder an image is "mounted" on: beside it, named as the image without
// its extension (card.img: card). Only that folder is the image's card; the
// tool refuses any other folder as it refuses a folder off the card.
inline std::string CardFolderOf(const std::string& sImage)
{
    return (fs::path(sImage).parent_path() / fs::path(sImage).stem()).string();
}

// The card files of an image's device as the tool makes them for a card, on
// the image's card folder and not mirrored; none without a folder.
inline std::unique_ptr<cardtool::TCardFiles> ImageCardFiles(const cardtool::TDevice& d)
{
    if (d.sRoot.empty()) return nullptr;
    return std::make_unique<cardtool::TCardFiles>(d.sRoot, cardtool::FolderVolume(CardFolderOf(d.sPath)));
}

class TMirroredCardFiles : public cardtool::TCardFiles {
public:
    TMirroredCardFiles(std::string sImage, const std::string& sFolder)
        : TCardFiles(sFolder, cardtool::FolderVolume(CardFolderOf(sImage))), FImage(std::move(sImage))
    {
    }

    int64_t FreeSpace() override { return ImageFreeBytes(FImage); }

protected:
    void Changed(const std::string& sName) override
    {
        if (fs::exists(Path(sName))) RunMtool(FImage, "mcopy", {"-o", Path(sName), "::" + sName});
        else RunMtool(FImage, "mdel", {"::" + sName});
    }

private:
    std::string FImage;
};

} // namespace cardtest
