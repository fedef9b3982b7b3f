/*
 * Lets the tool start for root or for a user who can open at least one detected card device.
 * CheckAdminRights runs the test it is given and makes the exit code of it; the test without
 * arguments collects the device paths and hands them, with a trial open, to the one that decides.
 */
#include "readers/cardtool/uAdmin.h"

#include <fcntl.h>
#include <unistd.h>

#include "readers/cardtool/devices.h"

namespace cardtool {

TResString rsNoAdminRights("Das Programm kann nicht ausgeführt werden, da es Administrator-Rechte benötigt ! ");

bool IsUserAdmin(unsigned euid, const std::vector<std::string>& cardDevices,
                 const std::function<bool(const std::string&)>& canRead)
{
    if (euid == 0) return true;
    // With no card mounted the list is empty, so only root gets in.
    for (const auto& d : cardDevices)
        if (canRead && canRead(d)) return true;
    return false;
}

bool IsUserAdmin()
{
    TDeviceList list;
    list.DetectDevices();
    std::vector<std::string> paths;
    for (const auto& d : list.devices) paths.push_back(d->sPath);
    return IsUserAdmin(unsigned(::geteuid()), paths, [](const std::string& p) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    });
}

int CheckAdminRights(const std::function<bool()>& isAdmin, const std::function<void(const std::string&)>& showError)
{
    if (isAdmin && isAdmin()) return 0;
    if (showError) showError(rsNoAdminRights);
    return 1;
}

} // namespace cardtool
