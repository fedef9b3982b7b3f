#include "foundation/uWinTools1V4.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace {
std::mutex gParamMutex;
std::vector<std::string> gArgs;

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLine(args);
}

void SetCommandLine(const std::vector<std::string>& args)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    gArgs = args;
}

int ParamCount()
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    return gArgs.empty() ? 0 : static_cast<int>(gArgs.size()) - 1;
}

std::string ParamStr(int index)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    if (index < 0 || index >= static_cast<int>(gArgs.size())) return {};
    return gArgs[index];
}

std::string ExeName()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return ParamStr(0);
}

std::string GetParamValue(const std::string& Prefix, const std::string& Default)
{
    std::lock_guard<std::mutex> lock(gParamMutex);
    for (size_t i = 1; i < gArgs.size(); ++i) {
        const std::string& p = gArgs[i];
        if (p.size() > Prefix.size() && StartsWithNoCase(p, Prefix))
            return p.substr(Prefix.size(), 1000);
    }
    return Default;
}
