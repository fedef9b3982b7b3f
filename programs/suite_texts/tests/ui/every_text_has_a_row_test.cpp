// Every text of the suite that a language table can replace (a TResString
// with its built-in text) has a row: a table names it, and its built-in text is
// the German or the English of a row the build dumps. A text no table names
// stays German in English and French wherever a window shows it, also in the
// dialogs that no window test opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/tests/ui/ShownTexts.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void AppendUtf8(std::string& s, unsigned cp)
{
    if (cp < 0x80) s += char(cp);
    else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// The C++ string literals from At on, joined ("a" "b"), with their escapes
// decoded, and End just after the last; false when no literal starts there.
bool ReadLiterals(const std::string& t, size_t At, std::string& Text, size_t& End)
{
    size_t i = At;
    bool any = false;
    for (;;) {
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        End = i;
        if (i >= t.size() || t[i] != '"') return any;
        any = true;
        for (++i; i < t.size() && t[i] != '"'; ++i) {
            if (t[i] != '\\' || i + 1 >= t.size()) {
                Text += t[i];
                continue;
            }
            const char e = t[++i];
            if (e == 'n') Text += '\n';
            else if (e == 'r') Text += '\r';
            else if (e == 't') Text += '\t';
            else if (e == 'u' && i + 4 < t.size()) {
                AppendUtf8(Text, unsigned(std::stoul(t.substr(i + 1, 4), nullptr, 16)));
                i += 4;
            } else if (e == 'x') {
                size_t n = 0;
                const unsigned v = unsigned(std::stoul(t.substr(i + 1, 2), &n, 16));
                Text += char(v);
                i += n;
            } else Text += e;
        }
        ++i;
    }
}

// Line ends as one form: the tables write "\r\n" where a built-in text may
// have "\n\r" or "\n".
std::string Lines(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != s[i]) ++i;
            r += '\n';
        } else r += s[i];
    }
    return r;
}

struct TDefinition {
    std::string Name, Text, Where;
};

// The source files of the programs (no tests, fuzz targets or benchmarks).
std::vector<fs::path> ProgramSources(const fs::path& Root)
{
    std::vector<fs::path> r;
    for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name.starts_with(".") || name.starts_with("build") || name == "tests" || name == "fuzz" ||
                name == "bench" || name == "manuals" || name == "docs")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext == ".cpp" || ext == ".h") r.push_back(it->path());
    }
    return r;
}

// The TResString globals defined with a built-in text, and every name that
// the sources take the address of (a table row: {&rsX, ...}).
void Scan(const std::vector<fs::path>& Files, const fs::path& Root, std::vector<TDefinition>& Defs,
          std::set<std::string>& Addressed)
{
    static const std::string kType = "TResString";
    for (const fs::path& f : Files) {
        const std::string t = ReadAll(f);
        for (size_t i = t.find('&'); i != std::string::npos; i = t.find('&', i + 1)) {
            size_t j = i + 1;
            while (j < t.size() && t[j] == ' ') ++j;
            std::string name;
            while (j < t.size() && (IsIdentChar(t[j]) || t[j] == ':')) name += t[j++];
            if (const size_t c = name.rfind(':'); c != std::string::npos) name = name.substr(c + 1);
            if (!name.empty()) Addressed.insert(name);
        }
        for (size_t i = t.find(kType); i != std::string::npos; i = t.find(kType, i + 1)) {
            if (i > 0 && IsIdentChar(t[i - 1])) continue;
            size_t j = i + kType.size();
            if (j >= t.size() || t[j] != ' ') continue;
            // one or more declarators: TResString rsA("..."), rsB("...");
            for (;;) {
                while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
                std::string name;
                while (j < t.size() && IsIdentChar(t[j])) name += t[j++];
                if (name.empty() || j >= t.size() || (t[j] != '(' && t[j] != '{')) break;
                TDefinition d{name, "", fs::relative(f, Root).string()};
                size_t end = j + 1;
                if (!ReadLiterals(t, j + 1, d.Text, end)) break; // made from a constant
                Defs.push_back(std::move(d));
                if (end >= t.size() || (t[end] != ')' && t[end] != '}')) break;
                j = end + 1;
                while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
                if (j >= t.size() || t[j] != ',') break;
                ++j;
            }
        }
    }
}

} // namespace

TEST(SuiteTexts, EveryReplaceableTextHasARow)
{
    const char* src = std::getenv("QIR_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::set<std::string> rowTexts;
    for (const char* file : {"all.tsv", "qir2csv.tsv"})
        for (const shown::TTableRow& r : shown::ReadRowFile(std::string(QIR_SUITE_TEXTS_DIR) + "/" + file)) {
            rowTexts.insert(Lines(r.G));
            rowTexts.insert(Lines(r.E));
        }
    ASSERT_GT(rowTexts.size(), 100u);
    // A row whose German was taken from a global not made yet reads empty.
    for (const char* file : {"all.tsv", "qir2csv.tsv"})
        for (const shown::TTableRow& r : shown::ReadRowFile(std::string(QIR_SUITE_TEXTS_DIR) + "/" + file))
            EXPECT_FALSE(r.G.empty() && !r.E.empty()) << file << ": the row \"" << r.E << "\" has no German";

    std::vector<TDefinition> defs;
    std::set<std::string> addressed;
    Scan(ProgramSources(src), src, defs, addressed);
    ASSERT_GT(defs.size(), 100u);

    // Texts that read the same in every language: the internal mode's
    // calibration box (German, as the factory page it belongs to), the
    // forecast's internal error and the internal mode's defect box (English),
    // the viewer's names.
    const std::set<std::string> same = {"rsCalibDiffers", "rsCalibOverwrite", "rsForecastInternalError",
                                        "rsQirFileDefect", "rsViewerName", "rsViewerOemName"};
    for (const TDefinition& d : defs) {
        if (same.count(d.Name)) continue;
        if (d.Text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos)
            continue; // numbers only
        EXPECT_TRUE(addressed.count(d.Name)) << d.Name << " (" << d.Where << ") is in no language table: \""
                                             << d.Text << "\"";
        EXPECT_TRUE(rowTexts.count(Lines(d.Text)))
            << d.Name << " (" << d.Where << "): \"" << d.Text << "\" is the German or English of no dumped row";
    }
}
