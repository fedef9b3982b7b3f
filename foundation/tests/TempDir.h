/*
 * Creates a uniquely named folder on construction, builds file paths by appending names to its
 * stored path, and deletes the tree on destruction.
 */
#pragma once
// A private folder for one test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TTempDir {
public:
    TTempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qir_test_XXXXXX";
        char* p = mkdtemp(tmpl.data());
        // Empty when mkdtemp fails; the destructor then removes nothing.
        FPath = p ? std::string(p) + "/" : std::string();
    }
    ~TTempDir()
    {
        std::error_code ec;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // Folder with a trailing "/".
    const std::string& Path() const { return FPath; }
    std::string Touch(const std::string& name, const std::string& content = {}) const
    {
        // The unnamed stream closes at the end of this statement, so its text is flushed before
        // the caller gets the path.
        std::ofstream(FPath + name) << content;
        return FPath + name;
    }

private:
    std::string FPath;
};
