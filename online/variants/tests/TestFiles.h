#pragma once
// Files of the online programs' tests: a file's bytes, and a file of tests/.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace onlinevariantstest {

inline std::string ReadBytes(const std::string& File)
{
    std::ifstream f(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string SourceFile(const std::string& Rel)
{
    const char* src = std::getenv("QIR_TEST_SOURCE_DIR");
    return std::string(src ? src : ".") + "/online/variants/tests/" + Rel;
}

} // namespace onlinevariantstest
