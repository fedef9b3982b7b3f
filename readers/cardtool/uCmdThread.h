#pragma once
// The card tool's worker: one command per thread. 0 finds the card drives,
// 1 checks "qir.dat" and "qir.cfg", 2 clears the recorded data, 3 creates the
// card files. The FAT volume is only read, to learn where "qir.dat" lies; the
// files themselves are made, sized, cleared and deleted through the folder the
// card is mounted on, and only the two fixed names in its root are written.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "readers/cardtool/devices.h"
#include "readers/cardtool/diskfs.h"

namespace cardtool {

// The tool's own exception: it carries only a message.
class EQir : public std::runtime_error {
public:
    explicit EQir(const std::string& s) : std::runtime_error(s) {}
};

// Texts of the worker and of the results the windows show.
extern TResString rsAborted, rsQirDatNotFound, rsQirCfgNotFound, rsNoFATDrive, rsQirDatSegmented,
    rsQirDatSegmentedDeleted, rsQirDatSegmentedNotDeleted, rsQirCfgWrong, rsQirCfgNotDeleted, rsQirCfgVersion,
    rsQirCfgNotCreated, rsQirDatNotCreated, rsQirDatNotCleared, rsNoSpace, rsGeneralError, rsUnknownCommand;
extern TResString rsSearchDevices, rsSearchDrives, rsCheckFATDrive, rsSearchQirFiles, rsCheckQirDat, rsCheckQirCfg,
    rsClearQirDat, rsCreateQirDat, rsCreateQirCfg, rsDirEntryCreated, rsFileCreated;
extern TResString rsNoDriveFound, rsCheckDone, rsClearDone, rsCreateDone;

constexpr int cmdFIND = 0, cmdCHECK = 1, cmdDELETE = 2, cmdCREATE = 3;
constexpr uint32_t cUnitSize = 1536;          // one unit of "qir.dat"
constexpr uint32_t cCfgSize = 512;            // "qir.cfg"
constexpr int64_t cMaxDataUnits = 2540000;    // 3,901,440,000 bytes
constexpr int64_t cMinFreeBytes = 153600000;  // 100,000 units

// Messages of the worker to the status dialog and the debug window.
constexpr unsigned WM_STATUS = WM_USER + 1;
constexpr unsigned WM_DEBUG = WM_USER + 2;

// Process-wide state shared by the window and the worker.
extern TDeviceList DeviceList;
extern TDriveList DriveList;
extern std::atomic<int> SelectedDrive;
extern std::atomic<bool> AbortFlag;
extern std::atomic<int64_t> SwitchUnits;
extern std::atomic<int64_t> DataUnits;
extern std::atomic<HWND> hStatusDlg;   // 0: none
extern std::atomic<HWND> hDebugWin;    // 0: none
extern std::atomic<bool> DebugVisible; // debug lines are made only while it shows

void PostStatus(WPARAM wParam, LPARAM lParam, const std::string& sText = {});
void SetStatusLine1(const std::string& s);
void SetStatusLine2(const std::string& s);
void SetStatusPosition(int64_t n);
void PostDebug(WPARAM wParam, LPARAM lParam, const std::string& sText = {});
void AddDebugLine(const std::string& s);

// The "s:" switch: an integer above 100 is the unit count, anything else 0.
int64_t ParseSwitchUnits(const std::string& sValue);
// Units of a new "qir.dat": from the switch or the free space, at most
// cMaxDataUnits, rounded down to whole groups of 3 units per sector of a
// cluster. -1 when the free space is too small.
int64_t ComputeDataUnits(int64_t switchUnits, int64_t freeBytes, uint32_t secPerClus);

// Where the card's volume must lie: its device number (st_dev of the files on
// it) and, where one folder is meant, that folder's inode (0: any folder on it).
struct TVolumeId {
    bool bKnown = false;
    uint64_t Dev = 0;
    uint64_t Ino = 0;
};
// The volume of a block device: its device number; unknown for anything else.
TVolumeId BlockDeviceVolume(const std::string& sDevice);
// The volume of an existing folder: its device number and inode.
TVolumeId FolderVolume(const std::string& sFolder);

// The card's files, reached through the folder its volume is mounted on. The
// folder is opened once, checked to lie on the card's volume (it may have
// been unmounted since the drive search, or be any other folder), and every
// file is made, opened and deleted below that handle.
class TCardFiles {
public:
    TCardFiles(std::string sRoot, TVolumeId Volume);
    virtual ~TCardFiles();
    TCardFiles(const TCardFiles&) = delete;
    TCardFiles& operator=(const TCardFiles&) = delete;
    const std::string& Root() const { return FRoot; }
    std::string Path(const std::string& sName) const { return FRoot + sName; }

    virtual bool Exists(const std::string& sName);
    virtual bool Delete(const std::string& sName);
    // Bytes available to the user, -1 when unknown.
    virtual int64_t FreeSpace();
    // Descriptors; Close flushes them to the card and tells Changed.
    // The card for one command: another card tool at work on the same card
    // is refused (false) until this object is gone. bShared for a command
    // that only reads.
    bool Lock(bool bShared);
    // Opens the card's folder once; false when it cannot be opened or does not
    // lie on the card's volume. Every file operation fails until this succeeds.
    bool OpenRoot();
    virtual int OpenCreate(const std::string& sName);   // read/write, the file must not exist
    virtual int OpenNew(const std::string& sName);      // write, the file must not exist
    virtual int OpenWrite(const std::string& sName);
    virtual int OpenRead(const std::string& sName);
    virtual bool Close(int fd, const std::string& sName, bool bChanged);
    // A new file grows to Size (a FAT volume fills what it grows by with
    // zeros, which takes long on a large card: the file grows in steps).
    virtual bool Extend(int fd, int64_t Size);
    virtual int64_t ExtendStep() const { return int64_t(64) << 20; }

protected:
    // A file was written or deleted; the volume shows it from now on.
    virtual void Changed(const std::string& sName) { (void)sName; }

private:
    std::string FRoot;
    TVolumeId FVolume;
    int FRootFd = -1;
    bool FLocked = false;
};

// How the worker reaches a device's files; the default uses its mount folder
// and gives null for a device without one (then "qir.cfg" is read from the volume).
using TCardFilesFactory = std::function<std::unique_ptr<TCardFiles>(const TDevice&)>;
void SetCardFilesFactory(TCardFilesFactory f); // null restores the default

class TCmdThread : public TThread {
public:
    TCmdThread(HWND hMainWindow, int cmd);

    // Makes the worker, starts it; it frees itself when it ends.
    static void Run(HWND hMainWindow, int cmd);

    // Runs the command here; tmDONE with the command or tmERROR with the text.
    struct TResult {
        int Code = tmERROR;
        std::string Text;
    };
    TResult RunCommand();

    TDirEntry FQirDat{}, FQirCfg{};
    uint32_t FQirDatSeg = 0, FQirDatFirst = 0, FQirDatLast = 0, FQirCfgFirst = 0, FQirCfgLast = 0;

protected:
    void Execute() override;

private:
    void CmdFind();
    void CmdCheck();
    void CmdDelete();
    void CmdCreate();
    void CheckFATDrive();
    void LockCard(bool bShared, const TResString& sBusy);
    void CheckCardFiles();
    void FindQirDatCfg();
    void CheckQirDat();
    void ReadQirCfg();
    void DeleteQirDat();
    bool CreateQirDat();
    void CreateQirCfg();
    void CheckAbort();
    void MarkTime();
    void LogTime(const std::string& s);
    std::string GetCardRoot() const;

    int FCmd;
    HWND FhMainWindow;
    TFATdrive* FDrv = nullptr;
    std::unique_ptr<TCardFiles> FFiles;
    int64_t FTime = 0;
};

} // namespace cardtool
