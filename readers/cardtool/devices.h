#pragma once
// Read-only sector access to the card's FAT volume and the lists of devices and
// drives the card tool may use. A device is a block device (a removable disk's
// partition, or a whole removable disk) or an image file; sectors are read with
// pread and never written. The tool learns from the raw volume where its data
// file lies; it writes the card only through the mounted folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cardtool {

class TCustomDirectory;
class TCustomFile;

// One storage device. `driver` 0 = a whole disk (physical), 1 = a volume
// (logical). On this system a device is reached by its path; `sRoot` is the
// folder where its volume is mounted (the card root), empty when it is not.
class TDevice {
public:
    TDevice() = default;
    virtual ~TDevice() = default;

    std::string name;          // display name (GetDeviceText)
    uint8_t driver = 1;        // 0 physical, 1 logical
    uint8_t DevType = 0;       // 1 floppy, 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk, 0 unknown
    uint16_t Attr = 0;         // bit 0: removable medium
    uint32_t TotalSec = 0;     // number of sectors
    uint16_t BytesPerSec = 512;
    uint16_t InfoFlags = 0;    // bit 0: the device carries a partition table
    uint8_t drv = 0;           // number of the device in its detection (index + 1)
    std::string sPath;         // block device or image file
    std::string sRoot;         // mount point (card root), empty when not mounted

    // Reads `blocks` sectors from device sector LBA into buf (blocks × BytesPerSec
    // bytes). False on any failure, a short read, or an unknown driver.
    virtual bool ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool ErrorDlg = false) const;
};

// Shared state of the sector reads: one open handle, kept between calls and
// reopened when another device is read. Not meant for use from several threads
// at once (the worker runs alone), but guarded all the same.
int SectorHandleOpenCount();   // how often a handle was opened (for tests)
void CloseSectorHandle();

// A volume. Sector numbers passed to ReadSec are relative to PartOfs.
class TCustomDrive {
public:
    explicit TCustomDrive(TDevice* d) : dev(d) {}
    virtual ~TCustomDrive();
    TCustomDrive(const TCustomDrive&) = delete;
    TCustomDrive& operator=(const TCustomDrive&) = delete;

    TDevice* dev = nullptr;    // not owned
    std::string name;
    uint8_t condition = 0;     // 0 found, 1 added by hand, 3 rebuilt; +4 FAT looks empty
    uint32_t PosBootSec = 0;   // device sector of the boot sector
    uint32_t PartOfs = 0;      // device sector where the volume starts
    uint32_t PartSectors = 0;  // size of the volume in sectors
    std::unique_ptr<TCustomDirectory> RootDir, RootDirDeleted, RootDirLost, RootDirSearched;

    virtual bool ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool ErrorDlg) = 0;
    virtual bool MountDrive(bool quiet) = 0;
    virtual bool IsFATDrive() const { return false; }
};

// What a directory holds: a directory or a file of the browsing tree.
class TCustomItem {
public:
    virtual ~TCustomItem() = default;
    std::string name;
    TCustomDrive* drive = nullptr;
    uint8_t flags = 0;         // bit 0 deleted
    uint8_t condition = 0;
    TCustomDirectory* parent = nullptr;

    virtual bool IsDirectory() const = 0;
    // The names from below RelativeToDir down to this item, joined with "\";
    // RelativeToDir null: up to the top of the tree.
    virtual std::string GetPath(const TCustomDirectory* RelativeToDir) const;
    // Sets the name only; nothing on the volume changes.
    virtual bool Rename(const std::string& aname);

protected:
    void CopyFields(TCustomItem& dest) const;
};

class TCustomDirectory : public TCustomItem {
public:
    ~TCustomDirectory() override;
    bool expanded = false;
    // Owned children; null until read.
    std::unique_ptr<std::vector<std::unique_ptr<TCustomItem>>> Children;

    bool IsDirectory() const override { return true; }
    void DeleteChildren();
    // Copies the fields but not the children, which stay owned by this directory.
    virtual void duplicate(TCustomDirectory& dest) const;
    // Order of two children in a list: negative, 0 or positive.
    virtual int CompareChildren(const TCustomItem& item1, const TCustomItem& item2, int useIdx) const = 0;
    virtual bool ChildIsSubDir() = 0;
};

class TCustomFile : public TCustomItem {
public:
    uint32_t size = 0;
    bool IsDirectory() const override { return false; }
    virtual void duplicate(TCustomFile& dest) const;
};

// A device the detection may take: a volume, its kind as the system tells it.
struct TDeviceCandidate {
    std::string sPath;         // block device (or image file)
    std::string sRoot;         // mount point
    std::string sFsType;       // file system name as the mount table gives it
    bool bRemovable = false;
    uint8_t DevType = 0;
    uint64_t Bytes = 0;        // size in bytes (0: ask the device itself)
    uint16_t BytesPerSec = 512;
};

// Mounted volumes of removable disks, from the mount table and sysfs.
std::vector<TDeviceCandidate> SystemDeviceCandidates(const std::string& sMountInfo = "/proc/self/mountinfo",
                                                     const std::string& sSysBlock = "/sys/class/block");

class TDeviceList {
public:
    std::vector<std::unique_ptr<TDevice>> devices;

    // Where DetectDevices gets its candidates; empty: SystemDeviceCandidates().
    std::function<std::vector<TDeviceCandidate>()> Source;

    // Adds a logical device for every removable candidate formatted with FAT.
    void DetectDevices();
    void clear() { devices.clear(); }
    int count() const { return static_cast<int>(devices.size()); }
    TDevice* GetDevice(int i) const;
    int IndexOf(const TDevice* dev) const;
    std::string GetDeviceText(int devno, bool sizetext) const;
};

// "1.84 GB" or "488.28 MB" for a number of 512-byte sectors, the user's decimal separator.
std::string DeviceSizeText(uint32_t TotalSec);

class TDriveList {
public:
    std::vector<std::unique_ptr<TCustomDrive>> drives;

    void DetectDrives(TDevice* dev);
    void DetectPartitions(TDevice* dev, uint32_t physsec, uint32_t firstExtended);
    void AddVirtualDrive(TDevice* dev, uint32_t posBootSec, uint32_t physsec, uint32_t seccount, bool quiet);
    void clear() { drives.clear(); }
    int count() const { return static_cast<int>(drives.size()); }
    TCustomDrive* GetDrive(int i) const;

    // Messages of mounting (the boxes of the FAT layer when not quiet); the
    // worker hands them to its debug window. May be empty.
    std::function<void(const std::string&)> OnMountMessage;

private:
    void AddFATDrive(TDevice* dev, uint8_t condition, uint32_t posBootSec, uint32_t partOfs, uint32_t sectors,
                     bool quiet);
    void WalkPartitions(TDevice* dev, uint32_t physsec, uint32_t firstExtended, std::vector<uint32_t>& visited);
};

// Longest chain of extended partition tables followed.
constexpr int cMaxPartitionLinks = 64;

} // namespace cardtool
