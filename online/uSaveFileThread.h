#pragma once
// The save thread of the online programs: one measurement file (.qir) of what
// the chart holds, then the display template beside it (same name, template
// extension).
//
// The window takes a snapshot on its own thread (TakeSaveSnapshot: the points
// of every curve, the channel records, the start time, the device name and the
// template as FileSave would write it); the thread writes only that, so it
// never reads the chart, the channel lists or the settings.
//
// File: blocks 1 (program file and version), 9 (device name), 2 (start time),
// 3, 4, 5, 6, 7 (per curve: module name, serial number, class and version,
// channel name, unit), then data blocks 8: records of the time in days after
// the start and one Single per curve, merged by time (a curve whose next point
// lies at another time gives NoValue). A data block is closed once it holds
// more than 10000 bytes; the last one is written also when empty.
//
// Messages to the window (WM_WORK_THREAD): tmSTARTED; tmPROGRESS (percent of
// the points written) for the first record and whenever it changes; tmDONE
// when the file and the template are written, also after a cancel (the file
// then ends with the last closed data block, and the template is written);
// tmERROR with the EQir code (0 for any other failure) and the message when
// the file or the template cannot be created or written: an existing file of
// that name stays as it was. The thread frees itself: a window that keeps it
// to cancel it clears that reference in OnTerminate (run on the UI thread
// before the thread is freed), not on tmDONE, so a cancel never reaches a
// freed thread.
#include "foundation/uThreads.h"
#include "online/uChart.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQisSettings;

namespace online {

class TSettings;

struct TSaveCurve {
    std::string sModulName, sChannelName, sUnitName;
    uint32_t SN = 0;
    int16_t ModulClass = 0;
    int16_t ModulVersion = 0;
    std::vector<TChartPoint> Points; // x seconds since StartTime, y the value
    std::size_t Pos = 0;             // next point to write
};

struct TSaveSnapshot {
    TSaveSnapshot();
    TSaveSnapshot(TSaveSnapshot&&) noexcept;
    TSaveSnapshot& operator=(TSaveSnapshot&&) noexcept;
    ~TSaveSnapshot();
    double StartTime = -1;   // date-time of the view's first poll
    std::string sDeviceName; // block 9
    std::vector<TSaveCurve> Curves;
    std::unique_ptr<TQisSettings> Template; // written beside the file; none: no template
};

// On the UI thread: curves 0 .. Curve_Count-1 with their channel records and
// points, Settings' start time, and the template (Settings.StoreChart, so the
// window's settings hold it afterwards, as after FileSave).
std::unique_ptr<TSaveSnapshot> TakeSaveSnapshot(TSettings& Settings, const std::string& sDeviceName);

// What the writer tells its caller.
struct TSaveWriterHooks {
    std::function<bool()> Terminated;         // asked after every record
    std::function<void(int Percent)> Progress; // first record, then on change
};

// Writes the measurement file of Snapshot (its curves' Pos are advanced):
// true when complete, false when cancelled (the file then holds the blocks
// closed before). Stream and file errors are thrown.
bool WriteDataFile(TSaveSnapshot& Snapshot, const std::string& sFileName, const std::string& ProgramFile,
                   const TSaveWriterHooks& Hooks = {});

class TSaveFileThread : public TThread {
public:
    // Suspended.
    explicit TSaveFileThread(HWND hWindow);
    ~TSaveFileThread() override;

    // On the UI thread: takes the snapshot of Settings (the device name from
    // the field below) and starts the thread on it.
    void Start(TSettings& Settings, const std::string& sFileName);
    void Start(std::unique_ptr<TSaveSnapshot> Snapshot, const std::string& sFileName);

    // Set before Start: the device name of block 9 (by program: the logger's
    // NAME, the QirXa system's NAME, the QirKa used list's sQirName); the
    // program file of block 1 (the running program unless set; stored with
    // ".exe"); the template extension (the common settings' one).
    std::string sDeviceName;
    std::string ProgramFile;
    std::string sTemplateExt;

    const std::string& FileName() const { return FFileName; }

protected:
    void Execute() override;
    void Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText = {}) const;

    HWND FhWindow;
    std::string FFileName;
    std::unique_ptr<TSaveSnapshot> FSnapshot;
};

} // namespace online
