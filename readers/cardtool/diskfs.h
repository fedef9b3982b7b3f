#pragma once
// The FAT12/16/32 volume of a card, read sector by sector: boot-sector
// geometry, FAT lookup, directory entries with long names, cluster numbers to
// sectors, and reading a file by its clusters. Every walk over outside bytes
// is bounded: a damaged card ends a walk, it never hangs or overruns a buffer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "readers/cardtool/devices.h"

namespace cardtool {

#pragma pack(push, 1)
// The fields both boot-sector layouts begin with (36 bytes).
struct TBootSecBPB {
    uint8_t BS_jmpBoot[3];
    char BS_OEMName[8];
    uint16_t BPB_BytesPSec;
    uint8_t BPB_SecPerClus;
    uint16_t BPB_RsvdSecCnt;
    uint8_t BPB_NumFATs;
    uint16_t BPB_RootEntCnt;
    uint16_t BPB_TotSec16;
    uint8_t BPB_Media;
    uint16_t BPB_FATsz16;
    uint16_t BPB_SecPerTrk;
    uint16_t BPB_NumHeads;
    uint32_t BPB_HiddSec;
    uint32_t BPB_TotSec32;
};
struct TBootSec : TBootSecBPB {
    uint8_t BS_DrvNum;
    uint8_t BS_Reserved1;
    uint8_t BS_BootSig;
    uint32_t BS_VolID;
    char BS_VolLab[11];
    char BS_FilSysType[8];
};
struct TBootSec32 : TBootSecBPB {
    uint32_t BPB_FATSz32;
    uint16_t BPB_ExtFlags;
    uint16_t BPB_FSVer;
    uint32_t BPB_RootClus;
    uint16_t BPB_FSInfo;
    uint16_t BPB_BkBootSec;
    uint8_t BPB_Reserved[12];
    uint8_t BS32_DrvNum;
    uint8_t BS32_Reserved1_;
    uint8_t BS32_BootSig;
    uint8_t BS32_VolID[4];
    char BS32_VolLab[11];
    char BS32_FilSysType[8];
};
struct TFSInfo {
    uint32_t FSI_LeadSig;
    uint8_t FSI_Reserved1[480];
    uint32_t FSI_StrucSig;
    uint32_t FSI_FreeCount;
    uint32_t FSI_NxtFree;
    uint8_t FSI_Reserved2[12];
    uint32_t FSI_TrailSig;
};
struct TDirEntry {
    uint8_t DIR_Name[11];
    uint8_t DIR_Attr;
    uint8_t DIR_NTRes;
    uint8_t DIR_CrtTimeTenth;
    uint16_t DIR_CrtTime;
    uint16_t DIR_CrtDate;
    uint16_t DIR_LstAccDate;
    uint16_t DIR_FstClusHI;
    uint16_t DIR_WrtTime;
    uint16_t DIR_WrtDate;
    uint16_t DIR_FstClusLO;
    uint32_t DIR_FileSize;
};
#pragma pack(pop)
static_assert(sizeof(TBootSecBPB) == 36);
static_assert(sizeof(TBootSec) == 62);
static_assert(sizeof(TBootSec32) == 90);
static_assert(sizeof(TFSInfo) == 512);
static_assert(sizeof(TDirEntry) == 32);

// Attribute bits of a directory entry.
constexpr uint8_t faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08, faDirectory = 0x10,
                  faArchive = 0x20, faLongName = 0x0F;

// File handle of BlockRead.
struct TFATFileInfo {
    uint32_t FI_FirstClus = 0;
    uint32_t FI_Cluster = 0;
    uint32_t FI_recpos = 0;
    uint32_t FI_size = 0;
    uint32_t FI_LastClus = 0;
};

// Cluster classes.
constexpr uint8_t ctLink = 1, ctFree = 2, ctBad = 4, ctEOC = 8;
uint8_t ClusterType(uint8_t FATtype, uint32_t value);
// The 8.3 name of a directory entry: "QIR     DAT" gives "QIR.DAT".
std::string CnvName(const uint8_t* name11);
// The long-name checksum of the 11 name bytes of an 8.3 entry.
uint8_t LongNameChecksum(const uint8_t* name11);
// Decodes the first 90 bytes of a boot sector; false when fewer are given.
bool DecodeBootSec(const uint8_t* p, size_t n, TBootSec32& bs);

// True when a directory cluster's first sector begins with its "." and ".."
// entries (n bytes, at least two entries).
bool IsDirB(const uint8_t* buf, size_t n);

// Called for each child by ForEachChild; false stops the walk.
using TForEachProc = std::function<bool(TCustomItem& child, void* UserParams)>;

// Deepest folder level ForEachChild descends to.
constexpr int cMaxBrowseDepth = 32;

// A directory of the volume: its first cluster, or 0 with the first sector for
// the fixed root of FAT12/16.
class TFATDirectory : public TCustomDirectory {
public:
    uint32_t cluster = 0, sector = 0;
    uint16_t time = 0, date = 0;

    // Reads the entries into new children (replacing any). Live entries always
    // (folders too, so deleted entries further down stay reachable); with
    // findDeleted also deleted ones, only deleted files when exclusive. False
    // when the directory cannot be read at all.
    bool ReadChildren(bool findDeleted, bool exclusive);
    // Calls proc for every child until it returns false; reads the children
    // when they are not read yet and frees them afterwards; with recursive,
    // descends into subfolders, each folder once and at most cMaxBrowseDepth
    // levels deep. False when proc stopped the walk.
    virtual bool ForEachChild(const TForEachProc& proc, bool deleted, bool exclusive, bool recursive,
                              void* UserParams);
    // Folders before files, then by list column: 0 name, 1 size, 2 date, 3 cluster.
    int CompareChildren(const TCustomItem& item1, const TCustomItem& item2, int useIdx) const override;
    // Whether a child is a folder (the children are read for it if needed).
    bool ChildIsSubDir() override;

private:
    bool Walk(const TForEachProc& proc, bool deleted, bool exclusive, bool recursive, void* UserParams, int depth,
              std::vector<uint32_t>& visited);
};

class TFATFile : public TCustomFile {
public:
    uint8_t attr = 0;
    uint32_t cluster = 0;
    uint16_t time = 0, date = 0;
};

// The columns of the browsing list: caption and width in pixels.
struct TListViewColumn {
    const char* Caption;
    int Width;
};
// The texts of a child in the list columns: the size (files) in column 1 and
// the first cluster in column 3; the other columns stay empty.
std::vector<std::string> ListViewItemTexts(const TCustomItem& item);

class TFATdrive;

// Searches a volume whose boot sector is lost for its FATs, root and data area,
// fed the device's sectors in ascending order, and rebuilds a boot sector from
// what it found.
class TFATAnalyser {
public:
    TDevice* AnalyseDev = nullptr;
    uint32_t LastFATsec = 0, MaxFATclus = 0;
    std::vector<uint8_t> FirstFATsecbuf;
    uint32_t FATstartsec = 0, FATendsec = 0;
    uint8_t NumberOfFATsFound = 0;
    uint32_t OneFATsecsize = 0;
    uint8_t fattype = 0;               // 1 FAT12, 2 FAT16, 3 FAT32
    bool FATAreafound = false, DataAreaFound = false, RootAreaFound = false;
    uint8_t SecPerClus = 0;
    uint32_t ClusterCount = 0, FirstDirClus = 0, FirstDirSec = 0, FirstDataSec = 0;
    uint32_t RootSec = 0, RootClus = 0;
    uint16_t RootEntCnt = 0;
    // The boot sector RebuildBootSec made; the card is never written, so it is
    // held here and read in place of the volume's first sector.
    std::vector<uint8_t> RebuiltBootSec;

    void AnalyseSecStart(TDevice* dev);
    // bufsize bytes of device sectors from physsec on.
    void AnalyseSec(TDevice* dev, uint32_t physsec, const uint8_t* buf, size_t bufsize);
    void AnalyseRestart();
    // Rebuilds the boot sector when the root and the cluster size were found and
    // returns the drive mounted from it ("DRIVE (without BootSec)", condition 3);
    // null when too little was found or it does not mount.
    std::unique_ptr<TFATdrive> AnalyseSecStop();

    // The FAT type (3, 2, 1) a sector of n bytes is a FAT sector of, 0 none;
    // start tells whether it begins a FAT.
    uint8_t IsFATB(const uint8_t* buf, size_t n, bool& start);
    bool DirEntriesValidB(const uint8_t* buf, size_t n) const;
    bool IsRootB(const uint8_t* buf, size_t n) const;
    bool RebuildBootSec();

    static std::string CnvName(const uint8_t* name11);
    static uint8_t ClusterType(uint8_t FATtype, uint32_t value);

private:
    uint32_t MaxClusters() const;      // cluster count, or a bound from the device while unknown
};

class TFATdrive : public TCustomDrive {
public:
    explicit TFATdrive(TDevice* d);
    ~TFATdrive() override;

    static const std::vector<TListViewColumn>& AddListViewColumns();
    std::unique_ptr<TFATAnalyser> FFATAnalyser;

    uint8_t useFAT = 1;            // 0 consecutive clusters, n >= 1 FAT copy n - 1
    bool skipBadMarkedClus = false;
    TBootSec32 BootSec{};
    TFSInfo FSInfo{};
    uint8_t FATtype = 0;           // 1 FAT12, 2 FAT16, 3 FAT32
    uint32_t TotSec = 0, RootClus = 0, FirstRootDirSecNum = 0, FATsz = 0, FATSectors = 0, FirstDataSector = 0,
             TotDataSec = 0, CountOfClusters = 0;
    // 32 bits: 128 sectors of 512 bytes make 65536, which a 16-bit count wraps to 0.
    uint32_t BytePerClus = 0;
    uint16_t RootDirSectors = 0;
    bool bMounted = false;

    // Boxes shown when not quiet (text, title); the tool hands them to its log.
    std::function<void(const std::string& sText, const std::string& sTitle)> OnMessage;

    bool ReadSec(int64_t LBA, uint32_t blocks, void* buf, bool ErrorDlg) override;
    bool MountDrive(bool quiet) override;
    bool IsFATDrive() const override { return true; }
    bool CalcDriveInfo(const uint8_t* pbs, size_t n, bool quiet);

    uint32_t GetFAT(uint32_t N, uint8_t FATno);
    bool IsEOF(uint32_t value) const { return ClusterType(FATtype, value) == ctEOC; }
    uint32_t GetClusterMask(uint8_t clustype) const;
    uint32_t Cluster2Sec(uint32_t cluster) const;
    uint32_t Sec2Cluster(uint32_t sec) const;

    // Directory walk: start with cluster = RootClus, sector = FirstRootDirSecNum, recno = 0.
    bool GetNextRecord(uint32_t& cluster, uint32_t& sector, uint16_t& recno, TDirEntry& entry);
    bool FindNextEntry(uint32_t& cluster, uint32_t& recsec, uint16_t& recno, TDirEntry& entry, std::string& name,
                       bool findDeleted);
    bool GetLongName(uint32_t& cluster, uint32_t& recsec, uint16_t& recno, TDirEntry& entry, std::string& longname);
    bool ReadDataSec(uint32_t& cluster, uint32_t& sector, uint16_t& clussec, uint8_t* xferbuf);

    void ResetByCluster(uint32_t cluster, uint32_t size, TFATFileInfo& handle) const;
    bool BlockRead(TFATFileInfo& handle, uint32_t count, uint8_t* buf, uint8_t FATno, uint32_t& bytesread);
    bool Seek(TFATFileInfo& handle, uint32_t N, uint8_t FATno);
    bool GetRecPosCluster(uint32_t& N, uint32_t recpos, uint32_t size, uint8_t FATno);
    uint32_t filepos(const TFATFileInfo& handle) const { return handle.FI_FirstClus; }
    uint32_t filesize(const TFATFileInfo& handle) const { return handle.FI_size; }

    // Starts counting the cluster steps of a directory walk; a walk that moves on
    // more often than the volume has clusters runs in a loop and ends.
    void StartWalk() { FWalkSteps = 0; }

    // Forgets the buffered sectors, so the next reads see what changed on the card.
    void ForgetBuffers();

    uint16_t BytesPSec() const { return BootSec.BPB_BytesPSec; }
    uint8_t SecPerClus() const { return BootSec.BPB_SecPerClus; }
    uint8_t NumFATs() const { return BootSec.BPB_NumFATs; }
    bool ValidCluster(uint32_t c) const { return c >= 2 && uint64_t(c) <= uint64_t(CountOfClusters) + 1; }

private:
    uint32_t NextCluster(uint32_t cluster, uint8_t fatSel); // fatSel 0: cluster + 1, else copy fatSel - 1
    bool LoadSector(uint32_t sec, std::vector<uint8_t>& buf, uint32_t& held, bool& valid);

    std::vector<uint8_t> FFATSecBuf;   // two sectors: a FAT12 entry may straddle them
    uint32_t FFATSec = 0;
    bool FFATValid = false, FFATNextValid = false;
    std::vector<uint8_t> FWorkSecBuf;
    uint32_t FWorkSec = 0;
    bool FWorkValid = false;
    std::vector<uint8_t> FDataSecBuf;
    uint32_t FDataSec = 0;
    bool FDataValid = false;
    uint32_t FWalkSteps = 0;           // clusters moved on since StartWalk
};

} // namespace cardtool
