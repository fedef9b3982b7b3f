#pragma once
// Starting the memory-card tool with the rights it needs. A process that has
// them starts the tool itself; otherwise the start is handed to polkit's
// pkexec, whose agent asks for the password, so no password passes through
// this process.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IElevation {
public:
    virtual ~IElevation() = default;
    // The process has the rights the card tool needs.
    virtual bool IsAdministrator() = 0;
    // Starts Args (a program path and its parameters) with the process's own rights; no wait.
    virtual bool RunDirect(const std::vector<std::string>& Args) = 0;
    // Starts Args with administrator rights after the system's authentication; no wait.
    virtual bool RunElevated(const std::vector<std::string>& Args) = 0;
};

// The card tool's own test: the effective user is root, or it may read the
// block device of a removable disk (or an SD/MMC card) that sysfs lists.
bool HasCardDeviceRights(const std::string& sSysBlockDir = "/sys/block", const std::string& sDevDir = "/dev");

// The system's form: the rights test (default HasCardDeviceRights), RunProcessEx,
// and pkexec with the display variables the tool's window needs.
std::shared_ptr<IElevation> SystemElevation(std::function<bool()> IsAdministrator = {});

// 1 started directly, 2 handed to the authentication, 0 nothing started.
int StartAsAdmin(const std::string& sProgramPath, IElevation& Elevation);

// The parameters pkexec gets for a program path: the program runs through
// env with only the display variables of Environment that are set, since
// pkexec clears the environment.
std::vector<std::string> PkexecArgs(const std::string& sPkexec, const std::string& sProgramPath,
                                    const std::vector<std::pair<std::string, std::string>>& Environment);
