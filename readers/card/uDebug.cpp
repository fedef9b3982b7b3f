/*
 * Keeps one trace file behind a single mutex-guarded state and writes the directory scan's events
 * to it. Opening ends an earlier trace, creates the file and sets the mode last; the line writer
 * tests that mode, so it writes nothing when the file could not be created.
 */
#include "readers/card/uDebug.h"

#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace card {

namespace {

struct TTrace {
    std::mutex Lock;
    int Mode = 0;
    std::ofstream File;
    uint8_t LastKind = ddkNone;
    uint16_t LastPage = 0;
    ~TTrace()
    {
        if (File.is_open()) File.close();
    }
};

TTrace& Trace()
{
    static TTrace t;
    return t;
}

} // namespace

std::string GetDebugModeName(int Mode)
{
    switch (Mode) {
    case dbmDir: return "dbm_dir";
    case dbmPage: return "dbm_page";
    case dbmFastData: return "dbm_fastdata";
    case dbmTime: return "dbm_time";
    case dbmDt: return "dbm_dt";
    default: return {};
    }
}

std::string DebugFileName(const std::string& Name)
{
    return GetFilePath(RegCommon.sRegFileDir) + Name + "_0.csv";
}

void OpenDebugFile(int Mode, const std::string& Name)
{
    // Mode 0 leaves a running trace as it is; CloseDebugFile is what ends one.
    if (Mode == 0) return;
    // Must come before the lock below: CloseDebugFile takes the same mutex, which is not
    // recursive.
    CloseDebugFile();
    TTrace& t = Trace();
    std::lock_guard<std::mutex> g(t.Lock);
    const std::string file = DebugFileName(Name);
    t.File.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!t.File.is_open())
        throw std::runtime_error("Cannot create file \"" + file + "\". " + std::strerror(errno));
    t.Mode = Mode;
    t.File << Mode << ';' << FormatDateTimeType(0, Now()) << '\n';
    t.File.flush();
}

void StartDebugMode(int Mode)
{
    OpenDebugFile(Mode, GetDebugModeName(Mode));
    // LastKind and LastPage outlive a closed trace. Without this reset, a failing first unit could
    // pass for the tail of an old run and get no line.
    if (Mode == dbmDir) {
        std::lock_guard<std::mutex> g(Trace().Lock);
        Trace().LastKind = ddkNone;
        Trace().LastPage = 0;
    }
}

int GetDebugMode()
{
    std::lock_guard<std::mutex> g(Trace().Lock);
    return Trace().Mode;
}

void CloseDebugFile()
{
    TTrace& t = Trace();
    std::lock_guard<std::mutex> g(t.Lock);
    if (t.Mode == 0) return;
    t.Mode = 0;
    t.File.close();
}

void WriteDebugDirLine(int Index, uint8_t Kind, const TCardClusterInfo& Info, const TCardCluster& Buffer)
{
    TTrace& t = Trace();
    std::lock_guard<std::mutex> g(t.Lock);
    if (t.Mode != dbmDir) return;
    switch (Kind) {
    case ddkNew:
        t.File << Index << ";new;" << Info.Page << ';' << Info.Code;
        for (int o = 6; o <= 12; o += 2) t.File << ';' << UnitWord(Buffer, o);
        t.File << '\n';
        t.LastPage = Info.Page;
        break;
    case ddkNext:
        t.LastPage = Info.Page;
        break;
    case ddkError:
        // The kinds new, error, error, next, error give lines for the first, second and fifth
        // unit; next writes nothing but updates the page shown in a later error line.
        if (t.LastKind != ddkError) t.File << Index << ";error;" << t.LastPage << ';' << Info.Code << '\n';
        break;
    default:
        break;
    }
    t.File.flush();
    t.LastKind = Kind;
}

} // namespace card
