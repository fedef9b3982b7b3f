#pragma once
// A private settings, home and runtime folder for one test: the settings store,
// the documents folder and sockets all land below a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uQirReg1V0.h"

class TTempSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qir-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        FDir = tmpl;
        LiveDirs().push_back(FDir);
        static const bool atExit = (std::atexit(RemoveLiveDirs), true);
        (void)atExit;
        std::filesystem::create_directories(FDir + "/config");
        std::filesystem::create_directories(FDir + "/home");
        std::filesystem::create_directories(FDir + "/run");
        chmod((FDir + "/run").c_str(), 0700);
        Save("QIR_CONFIG_HOME", FDir + "/config");
        Save("HOME", FDir + "/home");
        Save("XDG_RUNTIME_DIR", FDir + "/run");
        Save("XDG_CONFIG_HOME", "");
        Save("XDG_DOCUMENTS_DIR", "");
        SetRegRoot(cRegRootNormal);
        SetDefaultSettings();
    }
    void TearDown() override
    {
        // Backwards: a variable set twice gets its first value back.
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            const auto& [name, value] = *it;
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
        auto& live = LiveDirs();
        live.erase(std::remove(live.begin(), live.end(), FDir), live.end());
    }
    const std::string& Dir() const { return FDir; }
    // Sets (an empty value: removes) an environment variable until TearDown.
    void Save(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        FSaved.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    // As on a server or in a cron job: no display at all, and no platform named
    // (restored at TearDown), for the programs this test starts.
    void WithoutDisplay()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) Save(name, "");
    }

private:
    // A death test's child ends with exit() and never reaches TearDown; its
    // folder goes when the process ends.
    static std::vector<std::string>& LiveDirs()
    {
        static std::vector<std::string> dirs;
        return dirs;
    }
    static void RemoveLiveDirs()
    {
        std::error_code ec;
        for (const auto& dir : LiveDirs()) std::filesystem::remove_all(dir, ec);
    }
    std::string FDir;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> FSaved;
};
