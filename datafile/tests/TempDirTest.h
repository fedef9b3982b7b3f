/*
 * Makes a folder with mkdtemp in SetUp and deletes it with its whole content in TearDown. Path,
 * Write and Read resolve names against FDir, so a derived fixture that overrides SetUp must call
 * this one before it uses them.
 */
#pragma once
// A fixture with a private temporary folder, removed after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the template must be a writable string.
        std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "qirtestXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        FDir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& name) const { return (FDir / name).string(); }
    std::string Write(const std::string& bytes, const std::string& name)
    {
        std::ofstream(FDir / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(FDir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path FDir;
};
