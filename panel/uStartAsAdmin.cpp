/*
 * Decides whether a program is started directly or handed to pkexec, depending on whether the
 * process can already read a memory-card device. StartAsAdmin puts the question to the IElevation
 * it is given. The system form answers with the caller's own function or, without one, with the
 * device test, and builds the pkexec command line from the display variables of the current
 * environment.
 */
#include "panel/uStartAsAdmin.h"

#include "panel/uProgramNames.h"

#include "foundation/uCardDisk.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

bool HasCardDeviceRights(const std::string& sSysBlockDir, const std::string& sDevDir)
{
    if (geteuid() == 0) return true;
    std::error_code ec;
    // Errors land in ec instead of being thrown: a missing or unreadable directory ends the loop,
    // and the answer is then no rights.
    for (fs::directory_iterator it(sSysBlockDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MayHoldCard(it->path().string())) continue;
        // euidaccess checks the effective user, as opening the device would; access would check
        // the real one.
        if (euidaccess((fs::path(sDevDir) / name).c_str(), R_OK) == 0) return true;
    }
    return false;
}

std::vector<std::string> PkexecArgs(const std::string& sPkexec, const std::string& sProgramPath,
                                    const std::vector<std::pair<std::string, std::string>>& Environment)
{
    std::vector<std::string> args{sPkexec, "env"};
    // The outer loop fixes the order of the output whatever the order in Environment. DISPLAY=:0
    // with an empty XAUTHORITY gives pkexec, env, DISPLAY=:0, program path.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
        for (const auto& [k, v] : Environment)
            if (k == name && !v.empty()) args.push_back(k + "=" + v);
    args.push_back(sProgramPath);
    return args;
}

namespace {

class TSystemElevation : public IElevation {
public:
    explicit TSystemElevation(std::function<bool()> IsAdmin) : FIsAdmin(std::move(IsAdmin)) {}
    bool IsAdministrator() override { return FIsAdmin ? FIsAdmin() : HasCardDeviceRights(); }
    bool RunDirect(const std::vector<std::string>& Args) override { return RunDetached(Args); }
    bool RunElevated(const std::vector<std::string>& Args) override
    {
        std::string pkexec;
        for (const char* p : {"/usr/bin/pkexec", "/bin/pkexec"})
            if (access(p, X_OK) == 0) {
                pkexec = p;
                break;
            }
        if (pkexec.empty() || Args.empty()) return false;
        std::vector<std::pair<std::string, std::string>> env;
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
            if (const char* v = std::getenv(name)) env.emplace_back(name, v);
        std::vector<std::string> args = PkexecArgs(pkexec, Args[0], env);
        // PkexecArgs has already placed Args[0] last, so the remaining parameters land right
        // behind the program.
        args.insert(args.end(), Args.begin() + 1, Args.end());
        return RunDetached(args);
    }

private:
    std::function<bool()> FIsAdmin;
};

} // namespace

std::shared_ptr<IElevation> SystemElevation(std::function<bool()> IsAdministrator)
{
    return std::make_shared<TSystemElevation>(std::move(IsAdministrator));
}

int StartAsAdmin(const std::string& sProgramPath, IElevation& Elevation)
{
    if (Elevation.IsAdministrator()) return Elevation.RunDirect({sProgramPath}) ? 1 : 0;
    return Elevation.RunElevated({sProgramPath}) ? 2 : 0;
}
