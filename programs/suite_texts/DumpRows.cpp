// Writes the rows of SuiteRows() to the file named first on the command line:
// one row a line, German, English and French separated by tabs, with "\n",
// "\r", "\t" and "\\" escaped; a missing French is empty.
#include <cstdio>
#include <fstream>
#include <string>

#include "programs/suite_texts/SuiteRows.h"

namespace {
std::string Escaped(const char* s)
{
    std::string r;
    for (; s && *s; ++s) {
        switch (*s) {
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        case '\\': r += "\\\\"; break;
        default: r += *s;
        }
    }
    return r;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const suitetexts::TSuiteRow& r : suitetexts::SuiteRows())
            out << Escaped(r.G) << '\t' << Escaped(r.E) << '\t' << Escaped(r.F) << '\n';
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    return std::rename(tmp.c_str(), argv[1]) == 0 ? 0 : 1;
}
