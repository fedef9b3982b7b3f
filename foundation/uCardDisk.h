#pragma once
// Which block devices may hold a memory card: the one rule of the card tool's
// drive search and of the control panel's start test.
#include <string>

// sBlockFolder: the sysfs folder of a disk or a partition (/sys/class/block/sdb1,
// /sys/block/mmcblk0). A disk that says it is removable holds cards; so does a
// built-in SD slot (mmcblk), which says removable 0. A partition's folder has no
// "removable" of its own: its disk's tells.
bool MayHoldCard(const std::string& sBlockFolder);
