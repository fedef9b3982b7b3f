#pragma once
// A folder of its own for the files of one benchmark (open to this account
// only), removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TBenchDir {
public:
    TBenchDir(const std::string& sBench, const char* sTag)
    {
        const char* tmp = std::getenv("TMPDIR");
        FDir = std::string(tmp ? tmp : "/tmp") + "/qir_" + sBench + "_" + std::to_string(getpid()) + "_" + sTag;
        std::filesystem::create_directories(FDir);
        std::filesystem::permissions(FDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    }
    ~TBenchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TBenchDir(const TBenchDir&) = delete;
    TBenchDir& operator=(const TBenchDir&) = delete;
    const std::string& Path() const { return FDir; }
    std::string File(const std::string& name) const { return FDir + "/" + name; }

private:
    std::string FDir;
};
