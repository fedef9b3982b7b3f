#pragma once
// Whether this user may run the card tool: it reads the card's volume sector
// by sector, which takes the administrator (root) or a user who may read the
// card's block device (as the members of the group owning the disks may).
#include <functional>
#include <string>
#include <vector>

#include "foundation/uResString.h"

namespace cardtool {

extern TResString rsNoAdminRights;

// True for root, or when one of the card devices opens for reading.
bool IsUserAdmin(unsigned euid, const std::vector<std::string>& cardDevices,
                 const std::function<bool(const std::string&)>& canRead);
// The same for this process and the removable FAT volumes mounted now.
bool IsUserAdmin();
// Shows the refusal box (through `showError`) and gives exit code 1 unless
// the user may run the tool; 0 lets it start.
int CheckAdminRights(const std::function<bool()>& isAdmin, const std::function<void(const std::string&)>& showError);

} // namespace cardtool
