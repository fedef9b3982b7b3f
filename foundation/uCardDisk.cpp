/*
 * Decides from a block device's sysfs folder whether it may hold a memory card, by its name first
 * and its removable flag second.
 */
#include "foundation/uCardDisk.h"

#include <fstream>

namespace {

std::string FirstWord(const std::string& sFile)
{
    std::string s;
    std::ifstream(sFile) >> s;
    return s;
}

} // namespace

bool MayHoldCard(const std::string& sBlockFolder)
{
    // A trailing slash would leave the name empty.
    std::string folder = sBlockFolder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string name = folder.substr(folder.rfind('/') + 1);
    if (name.rfind("mmcblk", 0) == 0) return true;
    std::string removable = FirstWord(folder + "/removable");
    if (removable.empty()) removable = FirstWord(folder + "/../removable");
    return removable == "1";
}
