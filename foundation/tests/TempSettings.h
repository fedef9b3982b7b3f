#pragma once
// A private settings, home and runtime folder for one test: the settings store,
// the documents folder and sockets all land below a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/uQirReg1V0.h"

class TTempSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qir-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        FDir = tmpl;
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
        for (auto& [name, value] : FSaved) {
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    const std::string& Dir() const { return FDir; }

private:
    void Save(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        FSaved.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    std::string FDir;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> FSaved;
};
