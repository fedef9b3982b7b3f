/*
 * Runs the card commands find, check, clear and create, on a worker thread through Execute or
 * directly through RunCommand. Find fills the global DeviceList and DriveList, and the other
 * commands work on the drive that SelectedDrive picks from them. They judge qir.dat by reading
 * directory and FAT from the raw volume, while TCardFiles makes, changes and deletes files through
 * the mounted folder; so written files are synced on closing and the volume's buffers dropped
 * before a raw look. A step fails by throwing EQir with the user's text, which RunCommand turns
 * into a result. Progress goes out as posted messages, and Cancel comes in through AbortFlag.
 */
#include "readers/cardtool/uCmdThread.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "foundation/uClock.h"

namespace cardtool {

TResString rsAborted("Die Aktion wurde abgebrochen !");
TResString rsQirDatNotFound("Die Datei qir.dat konnte nicht gefunden werden !");
TResString rsQirCfgNotFound("Die Datei qir.cfg konnte nicht gefunden werden !");
TResString rsNoFATDrive("Das gewählte Laufwerk ist kein FAT-Laufwerk !");
TResString rsQirDatSegmented("Die Datei qir.dat ist segmentiert !");
TResString rsQirDatSegmentedDeleted("Die Datei qir.dat ist segmentiert und wurde daher gelöscht !");
TResString rsQirDatSegmentedNotDeleted("Die Datei qir.dat ist segmentiert und konnte nicht gelöscht werden !");
TResString rsQirCfgWrong("Die Datei qir.cfg enthält fehlerhafte Angaben !");
TResString rsQirCfgNotDeleted("Die Datei qir.cfg konnte nicht gelöscht werden !");
TResString rsQirCfgVersion("Die Version der Datei qir.cfg wird nicht unterstützt !");
TResString rsQirCfgNotCreated("Die Datei qir.cfg konnte nicht erstellt werden !");
TResString rsQirDatNotCreated("Die Datei qir.dat konnte nicht erstellt werden !");
TResString rsQirDatNotCleared("Der Inhalt der Datei qir.dat konnte nicht gelöscht werden !");
TResString rsNoSpace("Der verfügbare Speicherplatz auf dem Laufwerk ist nicht ausreichend !");
TResString rsGeneralError("Es ist ein allgemeiner Fehler aufgetreten !");
TResString rsUnknownCommand("Das Kommando ist nicht bekannt !");
TResString rsSearchDevices("Durchsuche Geräte..");
TResString rsSearchDrives("Durchsuche Laufwerke..");
TResString rsCheckFATDrive("Prüfe FAT-Laufwerk..");
TResString rsSearchQirFiles("Suche qir.dat und qir.cfg..");
TResString rsCheckQirDat("Prüfe qir.dat ..");
TResString rsCheckQirCfg("Prüfe qir.cfg ..");
TResString rsClearQirDat("Lösche Inhalt von qir.dat ..");
TResString rsCreateQirDat("Erzeuge qir.dat (Bitte warten !) ..");
TResString rsCreateQirCfg("Erzeuge qir.cfg..");
TResString rsDirEntryCreated("Verzeichniseintrag erstellt");
TResString rsFileCreated("Datei erstellt");
TResString rsNoDriveFound("Es konnte kein Laufwerk gefunden werden !");
TResString rsCheckDone("Die Dateien qir.dat und qir.cfg wurden erfolgreich geprüft !");
TResString rsClearDone("Die Messdaten wurden erfolgreich gelöscht !");
TResString rsCreateDone("Die Dateien qir.dat und qir.cfg wurden erfolgreich erstellt !");

TDeviceList DeviceList;
TDriveList DriveList;
// An index into DriveList, so it holds only for the latest search; the caller sets it between
// cmdFIND and the next command.
std::atomic<int> SelectedDrive{0};
// The commands only read this flag. One left raised ends the next command at its first CheckAbort.
std::atomic<bool> AbortFlag{false};
std::atomic<int64_t> SwitchUnits{0};
// CmdCreate stores the number of units it chose here; CreateQirDat takes the file size from it and
// the last check of CmdCreate compares with it.
std::atomic<int64_t> DataUnits{2540000};
std::atomic<HWND> hStatusDlg{0};
std::atomic<HWND> hDebugWin{0};
std::atomic<bool> DebugVisible{false};

namespace {
const char* const cQirDat = "qir.dat";
const char* const cQirCfg = "qir.cfg";

TCardFilesFactory& Factory()
{
    static TCardFilesFactory f;
    return f;
}

// A factory that is set takes precedence. Without one, a device that has no mounted folder gives
// null: check can then still read the raw volume, while clear and create refuse.
std::unique_ptr<TCardFiles> MakeFiles(const TDevice& dev)
{
    if (Factory()) return Factory()(dev);
    if (dev.sRoot.empty()) return nullptr;
    return std::make_unique<TCardFiles>(dev.sRoot, BlockDeviceVolume(dev.sPath));
}

std::string Lower(std::string s)
{
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// The bytes are put together lowest first whatever the host's byte order: 01 02 00 00 gives 513.
// PutU32 is the reverse.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Reads or writes n bytes; gives how many went through.
size_t Transfer(int fd, uint8_t* buf, size_t n, bool bWrite)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = bWrite ? ::write(fd, buf + done, n - done) : ::read(fd, buf + done, n - done);
        // An interrupted call is repeated. An error or the end of the file leaves the loop
        // instead, so callers must compare the returned count with n to notice a short transfer.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    return done;
}
} // namespace

void SetCardFilesFactory(TCardFilesFactory f) { Factory() = std::move(f); }

// ---- status and debug output ----

void PostStatus(WPARAM wParam, LPARAM lParam, const std::string& sText)
{
    // wParam tells the dialog what to change: 0 the first line, 1 the second, 2 the position held
    // in lParam. Without a dialog the message is dropped, so commands also run without a window.
    if (HWND h = hStatusDlg.load()) PostMessage(h, WM_STATUS, wParam, lParam, sText);
}
void SetStatusLine1(const std::string& s) { PostStatus(0, 0, s); }
void SetStatusLine2(const std::string& s) { PostStatus(1, 0, s); }
void SetStatusPosition(int64_t n) { PostStatus(2, LPARAM(n)); }

void PostDebug(WPARAM wParam, LPARAM lParam, const std::string& sText)
{
    if (!DebugVisible.load()) return;
    if (HWND h = hDebugWin.load()) PostMessage(h, WM_DEBUG, wParam, lParam, sText);
}
void AddDebugLine(const std::string& s) { PostDebug(0, 0, s); }

// ---- sizing ----

int64_t ParseSwitchUnits(const std::string& sValue)
{
    // A number of at most 18 characters fits int64_t, so stoll below cannot overflow, and a sign
    // alone is refused before it. "+101" gives 101; "100" and "-500" give 0, which means no
    // switch.
    if (sValue.empty() || sValue.size() > 18) return 0;
    size_t i = 0;
    if (sValue[0] == '+' || sValue[0] == '-') i = 1;
    if (i >= sValue.size()) return 0;
    for (size_t k = i; k < sValue.size(); ++k)
        if (!std::isdigit((unsigned char)sValue[k])) return 0;
    const int64_t v = std::stoll(sValue);
    return v > 100 ? v : 0;
}

// Gives -1 when the space does not suffice and 0 when no whole block of units fits or the cluster
// size is unknown; CmdCreate has a different error for each. A switch value needs just its own
// space, while the automatic size leaves 100 units free.
int64_t ComputeDataUnits(int64_t switchUnits, int64_t freeBytes, uint32_t secPerClus)
{
    int64_t units;
    if (switchUnits != 0) {
        units = std::min(switchUnits, cMaxDataUnits);
        if (freeBytes < units * cUnitSize) return -1;
    } else {
        if (freeBytes < cMinFreeBytes) return -1;
        units = std::min<int64_t>(freeBytes / cUnitSize - 100, cMaxDataUnits);
    }
    if (secPerClus == 0) return 0;
    // Rounds down to a multiple of three times the sectors per cluster. 1000 units at 4 sectors:
    // 333, then 83, then 83 * 3 * 4 = 996. 101 units at 64 sectors: 33, then 0, so nothing is
    // left.
    return ((units / 3) / secPerClus) * 3 * secPerClus;
}

// ---- files through the card's folder ----

TVolumeId BlockDeviceVolume(const std::string& sDevice)
{
    // Takes st_rdev, the number of the device itself, which files on its mounted file system show
    // as st_dev; OpenRoot compares the two. The inode stays 0, which OpenRoot reads as any folder
    // of that volume.
    struct stat st{};
    if (sDevice.empty() || ::stat(sDevice.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
    return {true, uint64_t(st.st_rdev), 0};
}

TVolumeId FolderVolume(const std::string& sFolder)
{
    struct stat st{};
    if (sFolder.empty() || ::stat(sFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    // Names one particular folder by device and inode, so OpenRoot refuses another folder of the
    // same file system.
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

TCardFiles::TCardFiles(std::string sRoot, TVolumeId Volume) : FRoot(std::move(sRoot)), FVolume(Volume)
{
    if (!FRoot.empty() && FRoot.back() != '/') FRoot += '/';
}

TCardFiles::~TCardFiles()
{
    // Closing the folder also gives up the lock that Lock took on this descriptor.
    if (FRootFd >= 0) ::close(FRootFd);
}

// Each file operation goes through here first. The descriptor is checked once and then kept, and
// the names are opened relative to it, so a later change of what is mounted at the path does not
// redirect them.
bool TCardFiles::OpenRoot()
{
    if (FRootFd >= 0) return true;
    if (!FVolume.bKnown) return false;
    const int fd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // A folder of another file system (the card was unmounted, or the folder
    // was never the card's) is never written to.
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_dev) != FVolume.Dev || (FVolume.Ino != 0 && uint64_t(st.st_ino) != FVolume.Ino)) {
        ::close(fd);
        return false;
    }
    FRootFd = fd;
    return true;
}

// Check locks shared and clear and create exclusively, so checks can run side by side but not
// beside a change. LOCK_NB fails at once instead of waiting. A lock already held is kept as it is,
// whichever kind is asked for.
bool TCardFiles::Lock(bool bShared)
{
    if (FLocked) return true;
    if (!OpenRoot()) return false;
    // The lock is held on the card's folder itself: a lock file would be a
    // file on the card.
    if (::flock(FRootFd, (bShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) return false;
    FLocked = true;
    return true;
}

bool TCardFiles::Exists(const std::string& sName)
{
    struct stat st{};
    // A symbolic link or a folder of this name counts as missing, since the link is not followed
    // and only a regular file passes.
    return OpenRoot() && ::fstatat(FRootFd, sName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool TCardFiles::Delete(const std::string& sName)
{
    if (!OpenRoot() || ::unlinkat(FRootFd, sName.c_str(), 0) != 0) return false;
    Changed(sName);
    return true;
}

int64_t TCardFiles::FreeSpace()
{
    struct statvfs v{};
    if (!OpenRoot() || ::fstatvfs(FRootFd, &v) != 0) return -1;
    return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}

int TCardFiles::OpenCreate(const std::string& sName)
{
    // Exclusively: a file that came meanwhile (another program) is never
    // truncated or taken over.
    if (!OpenRoot()) return -1;
    return ::openat(FRootFd, sName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

int TCardFiles::OpenNew(const std::string& sName)
{
    if (!OpenRoot()) return -1;
    // CmdCreate has deleted an old qir.cfg before this, so a file found here came in the meantime
    // and makes the open fail.
    return ::openat(FRootFd, sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

int TCardFiles::OpenWrite(const std::string& sName)
{
    if (!OpenRoot()) return -1;
    // Neither O_CREAT nor O_TRUNC: clearing a missing qir.dat must fail rather than make an empty
    // one, and an existing one must keep its size and clusters.
    return ::openat(FRootFd, sName.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
}

int TCardFiles::OpenRead(const std::string& sName)
{
    if (!OpenRoot()) return -1;
    return ::openat(FRootFd, sName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

bool TCardFiles::Close(int fd, const std::string& sName, bool bChanged)
{
    if (fd < 0) return false;
    // The raw volume is read next: what was written must be on the card first.
    const bool synced = !bChanged || ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (bChanged) {
        // The folder is synced as well, since the raw search finds the file by its directory
        // entry.
        if (FRootFd >= 0) ::fsync(FRootFd);
        Changed(sName);
    }
    return synced && closed;
}

bool TCardFiles::Extend(int fd, int64_t Size) { return ::ftruncate(fd, Size) == 0; }

// ---- the worker ----

TCmdThread::TCmdThread(HWND hMainWindow, int cmd) : FCmd(cmd), FhMainWindow(hMainWindow) {}

void TCmdThread::Run(HWND hMainWindow, int cmd)
{
    auto* t = new TCmdThread(hMainWindow, cmd);
    t->FreeOnTerminate = true;
    t->Start();
}

void TCmdThread::Execute()
{
    const TResult r = RunCommand();
    // Success carries the command in lParam, so the window knows which one ended and can go on
    // with the chain; a failure carries the text for the box.
    if (r.Code == tmDONE) PostMessage(FhMainWindow, WM_COMM_THREAD, tmDONE, FCmd);
    else PostMessage(FhMainWindow, WM_COMM_THREAD, tmERROR, 0, r.Text);
}

TCmdThread::TResult TCmdThread::RunCommand()
{
    TResult r;
    try {
        switch (FCmd) {
        case cmdFIND: CmdFind(); break;
        case cmdCHECK: CmdCheck(); break;
        case cmdDELETE: CmdDelete(); break;
        case cmdCREATE: CmdCreate(); break;
        default: throw EQir(rsUnknownCommand);
        }
        // Reached only if the command did not throw. The catch branches set just the text and
        // leave the code TResult starts with.
        r.Code = tmDONE;
    } catch (const EQir& e) {
        r.Text = e.what();
    } catch (...) {
        r.Text = rsGeneralError;
    }
    // Releases the folder and its lock before the caller sees the result, so the next command can
    // lock the card again.
    FFiles.reset();
    return r;
}

void TCmdThread::CheckAbort()
{
    // Thrown like an error, so a cancel also passes the catch blocks that close or delete a file
    // in work.
    if (AbortFlag.load()) throw EQir(rsAborted);
}

void TCmdThread::MarkTime() { FTime = Clock().NowMs(); }

void TCmdThread::LogTime(const std::string& s)
{
    const int64_t now = Clock().NowMs();
    AddDebugLine(s + " [dt= " + std::to_string((now - FTime) / 1000) + "s]");
    FTime = now;
}

std::string TCmdThread::GetCardRoot() const
{
    if (!FDrv || !FDrv->dev) return {};
    std::string s = FDrv->dev->sRoot;
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

void TCmdThread::CmdFind()
{
    AddDebugLine("*** CmdFind ***");
    // Drives refer to their devices through dev, so they go before the device list. Finding no
    // drive is no error here: the caller has to look at the count.
    DriveList.clear();
    DeviceList.clear();
    SetStatusLine1(rsSearchDevices);
    DeviceList.DetectDevices();
    SetStatusLine1(rsSearchDrives);
    DriveList.OnMountMessage = [](const std::string& s) { AddDebugLine(s); };
    for (int i = 0; i < DeviceList.count(); ++i) {
        CheckAbort();
        AddDebugLine("Drive  : " + DeviceList.GetDevice(i)->name);
        DriveList.DetectDrives(DeviceList.GetDevice(i));
        SetStatusPosition(i);
    }
    for (int i = 0; i < DriveList.count(); ++i) {
        const TCustomDrive* d = DriveList.GetDrive(i);
        AddDebugLine("Drive  : " + d->name + "Device : " + (d->dev ? d->dev->name : std::string()));
    }
}

void TCmdThread::CheckFATDrive()
{
    AddDebugLine("*** CheckFATDrive ***");
    TCustomDrive* d = DriveList.GetDrive(SelectedDrive.load());
    auto* fat = d && d->IsFATDrive() ? static_cast<TFATdrive*>(d) : nullptr;
    // A drive whose boot sector did not give a geometry is no FAT drive to work on.
    if (!fat || !fat->bMounted) throw EQir(rsNoFATDrive);
    FDrv = fat;
    // From here on FDrv is set, which the raw steps such as FindQirDatCfg rely on; FFiles may
    // still be null.
    FDrv->useFAT = 1;
    FFiles = FDrv->dev ? MakeFiles(*FDrv->dev) : nullptr;
    AddDebugLine("Name        : " + FDrv->name);
    AddDebugLine("Directory   : " + GetCardRoot());
}

void TCmdThread::LockCard(bool bShared, const TResString& sBusy)
{
    // Without a mounted folder there is nothing to lock and the command goes on; only check gets
    // by without one.
    if (FFiles && !FFiles->Lock(bShared)) throw EQir(sBusy);
}

void TCmdThread::FindQirDatCfg()
{
    AddDebugLine("*** FindQirDatCfg ***");
    // An entry that is not found stays zero, so its size of 0 later fails the callers' minimum
    // size.
    FQirDat = {};
    FQirCfg = {};
    // The files may just have changed through the file system: read afresh.
    FDrv->ForgetBuffers();
    FDrv->StartWalk();
    uint32_t cluster = FDrv->RootClus, sector = FDrv->FirstRootDirSecNum;
    uint16_t recno = 0;
    TDirEntry e{};
    std::string name;
    while (FDrv->FindNextEntry(cluster, sector, recno, e, name, false)) {
        CheckAbort();
        if (e.DIR_Attr & (faVolumeID | faDirectory)) continue;
        if (name == "." || name == "..") continue;
        const std::string n = Lower(name);
        if (n == cQirDat) FQirDat = e;
        else if (n == cQirCfg) FQirCfg = e;
    }
    AddDebugLine("size of qir.dat : " + std::to_string(FQirDat.DIR_FileSize));
    AddDebugLine("size of qir.cfg : " + std::to_string(FQirCfg.DIR_FileSize));
}

// Follows the FAT chain and accepts it only while each cluster is the one after the last. Clusters
// 5, 6, 7 and an end mark give first 5, last 7 and one segment; 5, 6, 9 stops at 9 with FQirDatSeg
// 2. As the number must grow by one each time, a looped chain ends as segmented too.
void TCmdThread::CheckQirDat()
{
    AddDebugLine("*** CheckQirDat ***");
    FQirDatSeg = 1;
    const uint32_t first = uint32_t(FQirDat.DIR_FstClusHI) << 16 | FQirDat.DIR_FstClusLO;
    uint32_t c = first;
    SetStatusPosition(c);
    // The second FAT copy where there is one; a single FAT is followed by data.
    const uint8_t copy = FDrv->NumFATs() >= 2 ? 1 : 0;
    FDrv->ForgetBuffers();
    uint32_t steps = 0;
    for (;;) {
        CheckAbort();
        const uint32_t n = FDrv->GetFAT(c, copy);
        if (FDrv->IsEOF(n) || n == 0) break;
        if (n != c + 1) {
            FQirDatSeg = 2;
            // FQirDatFirst and FQirDatLast are not set on this way out, so callers must look at
            // FQirDatSeg before using them.
            return;
        }
        c = n;
        if (++steps % 10000 == 0) SetStatusPosition(n);
    }
    AddDebugLine("Segment     : 1");
    FQirDatFirst = first;
    AddDebugLine("StartCluster: " + std::to_string(first));
    AddDebugLine("StartSector : " + std::to_string(FDrv->Cluster2Sec(first)));
    FQirDatLast = c;
    AddDebugLine("EndCluster  : " + std::to_string(c));
    AddDebugLine("EndSector   : " + std::to_string(FDrv->Cluster2Sec(c) + FDrv->SecPerClus() - 1));
}

void TCmdThread::ReadQirCfg()
{
    AddDebugLine("*** ReadQirCfg ***");
    AddDebugLine("cfg file    : " + GetCardRoot() + cQirCfg);
    uint8_t buf[cCfgSize] = {};
    if (FFiles) {
        const int fd = FFiles->OpenRead(cQirCfg);
        if (fd < 0) throw std::runtime_error("open");
        const size_t done = Transfer(fd, buf, sizeof buf, false);
        FFiles->Close(fd, cQirCfg, false);
        // Not an EQir, so RunCommand reports a failed or short read as rsGeneralError.
        if (done < sizeof buf) throw std::runtime_error("short");
    } else {
        // No mounted folder: the file is read from the volume by its clusters.
        TFATFileInfo h;
        FDrv->ResetByCluster(uint32_t(FQirCfg.DIR_FstClusHI) << 16 | FQirCfg.DIR_FstClusLO, FQirCfg.DIR_FileSize, h);
        uint32_t got = 0;
        if (!FDrv->BlockRead(h, sizeof buf, buf, 1, got) || got < sizeof buf) throw std::runtime_error("short");
    }
    // Three numbers follow one another, lowest byte first: the version at 0, the first cluster at
    // 4 and the last at 8. CreateQirCfg writes the same layout, and 1 is the only version taken.
    if (U32(buf) != 1) throw EQir(rsQirCfgVersion);
    FQirCfgFirst = U32(buf + 4);
    FQirCfgLast = U32(buf + 8);
    AddDebugLine("First cluster : " + std::to_string(FQirCfgFirst));
    AddDebugLine("Last  cluster : " + std::to_string(FQirCfgLast));
}

void TCmdThread::CmdCheck()
{
    AddDebugLine("*** CmdCheck ***");
    SetStatusLine1(rsCheckFATDrive);
    CheckFATDrive();
    LockCard(true, rsGeneralError);
    CheckCardFiles();
}

// Used by CmdCheck and again by CmdCreate as its confirmation. It needs FDrv from CheckFATDrive
// and reads both entries afresh, overwriting FQirDat and FQirCfg.
void TCmdThread::CheckCardFiles()
{
    SetStatusLine1(rsSearchQirFiles);
    FindQirDatCfg();
    if (FQirDat.DIR_FileSize < cUnitSize) throw EQir(rsQirDatNotFound);
    if (FQirCfg.DIR_FileSize < cCfgSize) throw EQir(rsQirCfgNotFound);
    SetStatusLine1(rsCheckQirDat);
    MarkTime();
    CheckQirDat();
    if (FQirDatSeg != 1) throw EQir(rsQirDatSegmented);
    LogTime("Check");
    SetStatusLine1(rsCheckQirCfg);
    ReadQirCfg();
    // qir.cfg must name exactly the clusters found in the FAT: a qir.dat on 5 to 7 needs 5 and 7.
    // A file of a single cluster is refused even if both agree.
    if (FQirDatFirst != FQirCfgFirst || FQirDatLast != FQirCfgLast || FQirDatFirst == FQirDatLast)
        throw EQir(rsQirCfgWrong);
}

// Overwrites only the first four bytes of a unit with zeros, so size and cluster chain stay and
// little is written. In a file of five units, units 0 to 3 are marked; at the fifth, pos +
// cUnitSize equals the size and the loop ends.
void TCmdThread::DeleteQirDat()
{
    AddDebugLine("*** DeleteQirDat ***");
    AddDebugLine("dat file      : " + GetCardRoot() + cQirDat);
    if (!FFiles) throw EQir(rsQirDatNotCleared);
    const int fd = FFiles->OpenWrite(cQirDat);
    if (fd < 0) throw EQir(rsQirDatNotCleared);
    bool ok = true;
    try {
        struct stat st{};
        if (::fstat(fd, &st) != 0) throw EQir(rsQirDatNotCleared);
        const int64_t size = st.st_size;
        static const uint8_t zero[4] = {};
        int64_t pos = 0, units = 0;
        // The last unit stays as it is.
        while (pos + cUnitSize < size) {
            CheckAbort();
            if (::pwrite(fd, zero, sizeof zero, pos) != ssize_t(sizeof zero)) throw EQir(rsQirDatNotCleared);
            pos += cUnitSize;
            if (++units % 101 == 0) SetStatusPosition(pos);
        }
    } catch (...) {
        // Closed as changed even on a cancel, because units already zeroed have to reach the card;
        // they are not restored.
        FFiles->Close(fd, cQirDat, true);
        throw;
    }
    ok = FFiles->Close(fd, cQirDat, true);
    if (!ok) throw EQir(rsQirDatNotCleared);
}

void TCmdThread::CmdDelete()
{
    SetStatusLine1(rsCheckFATDrive);
    CheckFATDrive();
    LockCard(false, rsQirDatNotCleared);
    SetStatusLine1(rsSearchQirFiles);
    FindQirDatCfg();
    SetStatusLine1(rsClearQirDat);
    MarkTime();
    DeleteQirDat();
    LogTime("Clear");
}

// A cancel or a failed open throws, and a cancel removes the file itself. A wrong size or failed
// close gives false, and then the caller has to delete the file.
bool TCmdThread::CreateQirDat()
{
    AddDebugLine("*** CreateQirDat ***");
    AddDebugLine("dat file      : " + GetCardRoot() + cQirDat);
    const int64_t bytes = DataUnits.load() * cUnitSize;
    AddDebugLine("size          : " + std::to_string(bytes));
    MarkTime();
    const int fd = FFiles->OpenCreate(cQirDat);
    if (fd < 0) throw EQir(rsQirDatNotCreated);
    // The file gets its size without its contents being written: the units
    // keep what the clusters held (or zeros, where the system fills them).
    // It grows step by step, showing how far it got and stopping on Cancel;
    // a file left half made is deleted.
    bool sized = true;
    try {
        // At least one unit, so the loop always moves on. Ten units with a step of four grow to 4,
        // 8 and then 10, as min cuts the last step.
        const int64_t step = std::max<int64_t>(FFiles->ExtendStep(), cUnitSize);
        for (int64_t size = 0; sized && size < bytes;) {
            CheckAbort();
            size = std::min(bytes, size + step);
            sized = FFiles->Extend(fd, size);
            SetStatusPosition(size);
        }
    } catch (...) {
        FFiles->Close(fd, cQirDat, true);
        FFiles->Delete(cQirDat);
        throw;
    }
    if (sized) {
        AddDebugLine("SetFilePointerEx: " + std::to_string(bytes));
        AddDebugLine("SetEndOfFile    : ok");
        struct stat st{};
        sized = ::fstat(fd, &st) == 0 && st.st_size == bytes;
    }
    SetStatusLine2(rsDirEntryCreated);
    LogTime("Create dir");
    const bool closed = FFiles->Close(fd, cQirDat, true);
    SetStatusLine2(rsFileCreated);
    LogTime("Create file");
    return sized && closed;
}

// Writes down what CheckQirDat found, so that must have run on an unsegmented qir.dat before.
void TCmdThread::CreateQirCfg()
{
    AddDebugLine("*** CreateQirCfg ***");
    AddDebugLine("cfg file      : " + GetCardRoot() + cQirCfg);
    AddDebugLine("version       : 1");
    AddDebugLine("First cluster : " + std::to_string(FQirDatFirst));
    AddDebugLine("Last cluster  : " + std::to_string(FQirDatLast));
    uint8_t buf[cCfgSize] = {};
    PutU32(buf, 1);
    PutU32(buf + 4, FQirDatFirst);
    PutU32(buf + 8, FQirDatLast);
    const int fd = FFiles->OpenNew(cQirCfg);
    if (fd < 0) throw EQir(rsQirCfgNotCreated);
    const size_t done = Transfer(fd, buf, sizeof buf, true);
    const bool closed = FFiles->Close(fd, cQirCfg, true);
    if (done != sizeof buf || !closed) throw EQir(rsQirCfgNotCreated);
}

void TCmdThread::CmdCreate()
{
    AddDebugLine("*** CmdCreate ***");
    SetStatusLine1(rsCheckFATDrive);
    CheckFATDrive();
    SetStatusLine1(rsSearchQirFiles);
    if (!FFiles) throw EQir(rsQirDatNotCreated);
    // One card tool at a time from here to the confirmation below.
    LockCard(false, rsQirDatNotCreated);
    // The old qir.cfg goes first: if a later step fails, no file stays behind that names clusters
    // qir.dat may no longer have.
    if (FFiles->Exists(cQirCfg)) {
        AddDebugLine("Delete qir.cfg");
        if (!FFiles->Delete(cQirCfg)) throw EQir(rsQirCfgNotDeleted);
    }
    bool bCreated = false;
    // An existing qir.dat is kept with its size and contents, and the sizing below is skipped;
    // only qir.cfg is made anew.
    if (!FFiles->Exists(cQirDat)) {
        const int64_t units = ComputeDataUnits(SwitchUnits.load(), FFiles->FreeSpace(), FDrv->SecPerClus());
        if (units < 0) throw EQir(rsNoSpace);
        DataUnits = units;
        AddDebugLine("DATA UNITS: " + std::to_string(units));
        // No unit would leave an empty file that a logger cannot record on.
        if (units == 0) throw EQir(rsQirDatNotCreated);
        SetStatusLine1(rsCreateQirDat);
        bCreated = true;
        if (!CreateQirDat()) {
            // A file of the wrong size would pass for a prepared card later.
            FFiles->Delete(cQirDat);
            throw EQir(rsQirDatNotCreated);
        }
    }
    SetStatusLine1(rsSearchQirFiles);
    FindQirDatCfg();
    // As check judges it: a file below one unit is no qir.dat.
    if (FQirDat.DIR_FileSize < cUnitSize) throw EQir(rsQirDatNotCreated);
    SetStatusLine1(rsCheckQirDat);
    MarkTime();
    CheckQirDat();
    LogTime("Check");
    if (FQirDatSeg != 1) {
        // A file that was there before may hold recordings not yet read.
        if (!bCreated) throw EQir(rsQirDatSegmented);
        AddDebugLine("Delete qir.dat");
        if (FFiles->Delete(cQirDat)) throw EQir(rsQirDatSegmentedDeleted);
        throw EQir(rsQirDatSegmentedNotDeleted);
    }
    // A file of one cluster has no first and last cluster apart.
    if (FQirDatFirst == FQirDatLast) throw EQir(rsQirCfgWrong);
    SetStatusLine1(rsCreateQirCfg);
    CreateQirCfg();
    // Done only when the raw volume shows the card as the check accepts it,
    // with a new qir.dat of the size it was given.
    const uint32_t size = FQirDat.DIR_FileSize;
    CheckCardFiles();
    // A new file must have the size asked for, an old one the size it had before qir.cfg was
    // written.
    if (bCreated && FQirDat.DIR_FileSize != DataUnits.load() * cUnitSize) throw EQir(rsQirDatNotCreated);
    if (!bCreated && FQirDat.DIR_FileSize != size) throw EQir(rsQirDatNotCreated);
}

} // namespace cardtool
