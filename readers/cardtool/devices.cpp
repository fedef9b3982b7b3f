/*
 * Finds mounted FAT cards, reads their sectors and locates the FAT volumes on them. DetectDevices
 * turns mount table entries into TDevice objects; DetectDrives then reads such a device and mounts
 * either the whole of it or each FAT partition found in its tables. All sector reads go through
 * one process-wide file handle, guarded by a mutex and kept open between calls. The file also
 * holds the small operations of the directory tree, such as building a path and copying fields.
 */
#include "readers/cardtool/devices.h"

#include "foundation/uCardDisk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "foundation/uFormat.h"
#include "readers/cardtool/diskfs.h"

namespace cardtool {

// ---- sector reads ----

namespace {
// The one open device file, shared by all TDevice objects. The mutex guards the other fields; fd
// is -1 while nothing is open, and opens counts successful opens and is not reset on closing.
struct TSectorHandle {
    std::mutex Mutex;
    int fd = -1;
    std::string sPath;
    int opens = 0;
};
TSectorHandle& Handle()
{
    static TSectorHandle h;
    return h;
}
} // namespace

int SectorHandleOpenCount()
{
    std::lock_guard lock(Handle().Mutex);
    return Handle().opens;
}

// ReadSec goes by the path alone when it decides whether to reuse the handle, so this call is what
// forces a fresh open of the same path.
void CloseSectorHandle()
{
    auto& h = Handle();
    std::lock_guard lock(h.Mutex);
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.sPath.clear();
}

// Fills buf with whole sectors or returns false; buf must hold blocks times BytesPerSec bytes and
// may be partly written after a failure. The lock is held for the entire read, so another thread
// cannot close or switch the handle in between.
bool TDevice::ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool) const
{
    if (driver > 1 || LBA < 0 || BytesPerSec == 0 || buf == nullptr) return false;
    auto& h = Handle();
    std::lock_guard lock(h.Mutex);
    if (h.fd < 0 || h.sPath != sPath) {
        if (h.fd >= 0) ::close(h.fd);
        // The path is cleared before the open, so a failed attempt leaves no name behind that does
        // not belong to an open handle.
        h.sPath.clear();
        // Read only: this layer never writes a sector.
        h.fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (h.fd < 0) return false;
        h.sPath = sPath;
        ++h.opens;
    }
    // Pieces of at most 128 sectors; every piece must be read whole.
    auto* p = static_cast<uint8_t*>(buf);
    uint64_t sec = static_cast<uint64_t>(LBA);
    uint32_t left = blocks;
    while (left > 0) {
        // A request for 300 sectors is read as 128, 128 and 44. With 512-byte sectors the first
        // piece is 65536 bytes.
        const uint32_t n = std::min<uint32_t>(left, 128);
        const size_t bytes = size_t(n) * BytesPerSec;
        size_t done = 0;
        while (done < bytes) {
            // pread is given the position with each call and does not depend on the file offset. A
            // short read is no error: the loop asks for the rest, starting at the bytes already
            // done.
            const ssize_t r = ::pread(h.fd, p + done, bytes - done, off_t(sec * BytesPerSec + done));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the end of the device, which counts as a failure because the sectors
            // asked for are not all there.
            if (r <= 0) return false;
            done += size_t(r);
        }
        p += bytes;
        sec += n;
        left -= n;
    }
    return true;
}

// ---- drives and directories ----

TCustomDrive::~TCustomDrive() = default;

TCustomDirectory::~TCustomDirectory() { DeleteChildren(); }

void TCustomDirectory::DeleteChildren()
{
    if (Children) Children->clear();
}

std::string TCustomItem::GetPath(const TCustomDirectory* RelativeToDir) const
{
    std::string s = name;
    // Bounded: a tree is built top-down, but the walk must end on any chain.
    int depth = 0;
    // Walks up through the parents and puts each name in front; RelativeToDir itself is left out.
    // For a file F in directory B below A, the result relative to A is "B\F", and with null it is
    // "A\B\F".
    for (const TCustomDirectory* d = parent; d && d != RelativeToDir && depth < 1024; d = d->parent, ++depth)
        s = d->name + "\\" + s;
    return s;
}

bool TCustomItem::Rename(const std::string& aname)
{
    // Only the name in memory changes; nothing is written to the card.
    name = aname;
    return true;
}

// The drive and the parent are copied as plain pointers. The copy points to the same parent, but
// that parent's list of children is not changed.
void TCustomItem::CopyFields(TCustomItem& dest) const
{
    dest.name = name;
    dest.drive = drive;
    dest.flags = flags;
    dest.condition = condition;
    dest.parent = parent;
}

void TCustomDirectory::duplicate(TCustomDirectory& dest) const
{
    CopyFields(dest);
    // The children are not copied; the duplicate stands for the directory entry alone.
    dest.expanded = expanded;
}

void TCustomFile::duplicate(TCustomFile& dest) const
{
    CopyFields(dest);
    dest.size = size;
}

// ---- device detection ----

namespace {
// A file that is missing or cannot be read gives an empty string, which the callers take as "no
// value" and replace with a default.
std::string ReadFirstLine(const std::string& sPath)
{
    std::ifstream f(sPath);
    std::string s;
    std::getline(f, s);
    return s;
}

// Mount-table fields escape blanks and the like as \ooo.
std::string Unescape(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1]) &&
            std::isdigit((unsigned char)s[i + 2]) && std::isdigit((unsigned char)s[i + 3])) {
            // The three digits are octal: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A
            // backslash without three digits after it is kept as it is.
            r += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            r += s[i];
        }
    }
    return r;
}

std::string Upper(std::string s)
{
    for (auto& c : s) c = char(std::toupper((unsigned char)c));
    return s;
}
} // namespace

std::vector<TDeviceCandidate> SystemDeviceCandidates(const std::string& sMountInfo, const std::string& sSysBlock)
{
    std::vector<TDeviceCandidate> out;
    std::ifstream f(sMountInfo);
    std::string line;
    while (std::getline(f, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::istringstream in(line);
        std::vector<std::string> w;
        std::string t;
        while (in >> t) w.push_back(t);
        // The number of optional fields varies, so the type and the source are found by counting
        // from the lone dash and not from the start of the line. The dash and both fields must be
        // present, hence the distance of at least 3.
        auto dash = std::find(w.begin(), w.end(), "-");
        if (w.size() < 5 || dash == w.end() || std::distance(dash, w.end()) < 3) continue;
        TDeviceCandidate c;
        c.sRoot = Unescape(w[4]);
        c.sFsType = *(dash + 1);
        c.sPath = Unescape(*(dash + 2));
        // A partition's entry has no "removable" of its own: its disk's tells.
        const std::string sBlock = sSysBlock + "/" + c.sPath.substr(c.sPath.rfind('/') + 1);
        struct stat st{};
        // Keeps only sources under /dev/ that have an entry in the block directory, which leaves
        // out network shares and memory file systems. For "/dev/sdb1" the entry looked up is
        // "sdb1".
        if (c.sPath.rfind("/dev/", 0) != 0 || ::stat(sBlock.c_str(), &st) != 0) continue;
        c.bRemovable = MayHoldCard(sBlock);
        c.DevType = c.bRemovable ? 2 : 3;
        const std::string sSize = ReadFirstLine(sBlock + "/size"); // in 512-byte units
        // The unit stays 512 bytes whatever the sector size of the device is. A value of 7800832
        // gives 3994025984 bytes.
        c.Bytes = sSize.empty() ? 0 : std::stoull(sSize) * 512ull;
        const std::string sSs = ReadFirstLine(sBlock + "/queue/logical_block_size");
        // A partition has no queue directory of its own; the entry's parent directory is its disk,
        // which has one.
        const std::string sSs2 = sSs.empty() ? ReadFirstLine(sBlock + "/../queue/logical_block_size") : sSs;
        c.BytesPerSec = sSs2.empty() ? 512 : uint16_t(std::stoul(sSs2));
        out.push_back(c);
    }
    return out;
}

void TDeviceList::DetectDevices()
{
    // A Source function, when set, takes the place of the system's mount table.
    const auto candidates = Source ? Source() : SystemDeviceCandidates();
    for (const auto& c : candidates) {
        // "vfat" and "msdos" are the names this system gives FAT volumes.
        const std::string fs = Upper(c.sFsType);
        if (fs.find("FAT") == std::string::npos && fs != "MSDOS") continue;
        if (!c.bRemovable) continue;
        auto d = std::make_unique<TDevice>();
        d->InfoFlags = 0;
        d->driver = 1;
        d->DevType = c.DevType;
        d->Attr = c.bRemovable ? 1 : 0;
        d->BytesPerSec = c.BytesPerSec ? c.BytesPerSec : 512;
        d->sPath = c.sPath;
        d->sRoot = c.sRoot;
        uint64_t bytes = c.Bytes;
        if (bytes == 0) {
            // An image file or a device the table gave no size for: ask it.
            int fd = ::open(c.sPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st{};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes = uint64_t(st.st_size);
            else if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) bytes = 0;
            ::close(fd);
        }
        // The sector count has 32 bits, so a larger device is capped at the highest value instead
        // of wrapping round to a small one. If no size could be found, the count is 0.
        d->TotalSec = uint32_t(std::min<uint64_t>(bytes / d->BytesPerSec, 0xFFFFFFFFu));
        d->drv = uint8_t(std::min<size_t>(devices.size() + 1, 255));
        devices.push_back(std::move(d));
    }
    // Names are given last because the text needs the final index and the sector count of each
    // device.
    for (int i = 0; i < count(); ++i) devices[size_t(i)]->name = GetDeviceText(i, true);
}

TDevice* TDeviceList::GetDevice(int i) const
{
    return i >= 0 && i < count() ? devices[size_t(i)].get() : nullptr;
}

int TDeviceList::IndexOf(const TDevice* dev) const
{
    for (int i = 0; i < count(); ++i)
        if (devices[size_t(i)].get() == dev) return i;
    return -1;
}

std::string DeviceSizeText(uint32_t TotalSec)
{
    // 2048 sectors of 512 bytes make one MB. 7800832 sectors give 3809 MB, which is over the limit
    // of 1000 and is shown as 3.72 GB.
    const double s = double(TotalSec) / 2048.0;
    // Two decimals with the user's separator.
    auto two = [](double v) { return FormatFloat("0.00", v); };
    if (s >= 1000) return two(s / 1024.0) + " GB";
    return two(s) + " MB";
}

std::string TDeviceList::GetDeviceText(int devno, bool sizetext) const
{
    const TDevice* d = GetDevice(devno);
    if (!d) return {};
    std::string s;
    if (d->driver == 0) {
        switch (d->DevType) {
        case 1: s = "floppy disk #"; break;
        case 2: s = "removable disk #"; break;
        case 3: s = "fixed disk #"; break;
        case 5: s = "CD-ROM #"; break;
        default: s = "unknown disk #"; break;
        }
        s += std::to_string(devno + 1);
    } else {
        // In place of a drive letter: where the card is mounted.
        s = "drive " + (d->sRoot.empty() ? d->sPath : d->sRoot);
    }
    if (sizetext) s += "   (" + DeviceSizeText(d->TotalSec) + ")";
    return s;
}

// ---- drive detection ----

TCustomDrive* TDriveList::GetDrive(int i) const
{
    return i >= 0 && i < count() ? drives[size_t(i)].get() : nullptr;
}

// The fields describing the position must be set before MountDrive, which is called without them.
// The drive joins the list whatever the mount brings, as its result is not looked at here.
void TDriveList::AddFATDrive(TDevice* dev, uint8_t condition, uint32_t posBootSec, uint32_t partOfs,
                             uint32_t sectors, bool quiet)
{
    auto drive = std::make_unique<TFATdrive>(dev);
    drive->condition = condition;
    drive->PosBootSec = posBootSec;
    drive->PartOfs = partOfs;
    drive->PartSectors = sectors;
    if (OnMountMessage) {
        // The drive gets its own copy of the callback, so it does not depend on this list or on
        // later changes to OnMountMessage. The second text of the message is dropped.
        auto cb = OnMountMessage;
        drive->OnMessage = [cb](const std::string& sText, const std::string&) { cb(sText); };
    }
    drive->MountDrive(quiet);
    drives.push_back(std::move(drive));
}

void TDriveList::DetectDrives(TDevice* dev)
{
    if (!dev || dev->BytesPerSec == 0) return;
    std::vector<uint8_t> sec(dev->BytesPerSec);
    // Sector 0 serves as a test of whether the device can be read at all; its content is not used
    // here. On failure no drive is added.
    if (!dev->ReadSec(0, 1, sec.data(), dev->Attr != 1)) return;
    // Bit 0 of InfoFlags says that the device starts with a partition table. Without it the whole
    // device is one volume that begins at sector 0.
    if (dev->InfoFlags & 1) {
        DetectPartitions(dev, 0, 0);
    } else {
        AddFATDrive(dev, 0, 0, 0, dev->TotalSec, false);
    }
}

void TDriveList::DetectPartitions(TDevice* dev, uint32_t physsec, uint32_t firstExtended)
{
    std::vector<uint32_t> visited;
    WalkPartitions(dev, physsec, firstExtended, visited);
}

void TDriveList::WalkPartitions(TDevice* dev, uint32_t physsec, uint32_t firstExtended,
                                std::vector<uint32_t>& visited)
{
    // A damaged or crafted chain of extended tables may loop or run on: stop
    // at a table seen before and after a fixed number of links.
    if (visited.size() > size_t(cMaxPartitionLinks)) return;
    if (std::find(visited.begin(), visited.end(), physsec) != visited.end()) return;
    visited.push_back(physsec);
    // The table's last entry ends at byte 446 + 4 * 16 = 510, so a sector of less than 512 bytes
    // could not hold it.
    if (!dev || dev->BytesPerSec < 512) return;
    std::vector<uint8_t> sec(dev->BytesPerSec);
    if (!dev->ReadSec(physsec, 1, sec.data(), false)) return;
    // Numbers in the table are little-endian: the bytes 00 08 00 00 give 2048. Building them byte
    // by byte works on any processor and at any alignment.
    auto u32 = [&](size_t o) { return uint32_t(sec[o]) | uint32_t(sec[o + 1]) << 8 | uint32_t(sec[o + 2]) << 16 |
                                      uint32_t(sec[o + 3]) << 24; };
    struct TEntry {
        uint8_t type;
        uint32_t first, count;
    };
    TEntry e[4];
    for (int i = 0; i < 4; ++i) {
        // The four entries start at bytes 446, 462, 478 and 494. Within each, the type is at 4,
        // the first sector at 8 and the sector count at 12.
        const size_t o = 446 + size_t(i) * 16;
        e[i] = {sec[o + 4], u32(o + 8), u32(o + 12)};
    }
    for (const auto& x : e) {
        switch (x.type) {
        case 1: case 4: case 6: case 11: case 12: case 14:
            // The first sector is counted from the table that holds the entry. In a table at
            // sector 15000, a first sector of 63 puts the volume at 15063; for the main table at 0
            // nothing is added.
            AddFATDrive(dev, 0, x.first + physsec, x.first + physsec, x.count, false);
            break;
        default: break;
        }
    }
    // Linked tables are followed in a second pass, so the volumes of this table come before those
    // of deeper ones in the list.
    for (const auto& x : e) {
        if (x.type != 5 && x.type != 15) continue;
        // Links inside the extended area count from its start, not from the current table. If that
        // area begins at 10000, a link of 5000 leads to the table at 15000. The first link, found
        // while firstExtended is 0, is absolute and becomes that start.
        if (firstExtended != 0) WalkPartitions(dev, x.first + firstExtended, firstExtended, visited);
        else WalkPartitions(dev, x.first, x.first, visited);
    }
}

void TDriveList::AddVirtualDrive(TDevice* dev, uint32_t posBootSec, uint32_t physsec, uint32_t seccount, bool quiet)
{
    AddFATDrive(dev, 1, posBootSec, physsec, seccount, quiet);
    // AddFATDrive appends on every call, so the last element is the drive just made.
    drives.back()->name += " (lost)";
}

} // namespace cardtool
