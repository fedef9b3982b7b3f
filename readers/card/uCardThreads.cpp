/*
 * Runs the card reader's two background passes over the data file, one 1536-byte unit at a time.
 * The directory pass decodes unit heads and either extends the current recording or closes it and
 * begins another. The data pass needs an active recording and an active model; it seeks to that
 * recording's units and hands their memory pages to a page decoder that fills the sample buffers.
 * Execute wraps both bodies, so a body reports failure by throwing.
 */
#include "readers/card/uCardThreads.h"

#include "device/uBufferData.h"
#include "device/uFastDataQirTa.h"
#include "device/uQir.h"
#include "foundation/uExceptions1V0.h"
#include "readers/card/uDebug.h"
#include "readers/uPage.h"
#include "readers/uRecord.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace card {

void TCardThread::Execute()
{
    FreeOnTerminate = true;
    try {
        Body();
    } catch (...) {
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        Post(tmERROR, code, msg);
    }
}

void TCardThread::Post(TThreadMsg Code, LPARAM lParam, const std::string& sText) const
{
    PostMessage(FhWindow, FMsg, Code, lParam, sText);
}

void TCardThread::Progress(int64_t Done)
{
    // A size of 0 counts as finished, which avoids a division by zero. FLast starts at -1 so that
    // a first result of 0 is posted too.
    const int64_t p = FSize > 0 ? Done * 100 / FSize : 100;
    if (p == FLast) return;
    FLast = p;
    Post(tmPROGRESS, static_cast<LPARAM>(p));
}

void TCardThread::OpenFile(std::ifstream& f, int64_t& Size)
{
    const std::string name = FileName.empty() ? CardFileName() : FileName;
    f.open(name, std::ios::binary);
    if (!f.is_open()) throw std::runtime_error("Cannot open file \"" + name + "\". " + std::strerror(errno));
    f.seekg(0, std::ios::end);
    Size = static_cast<int64_t>(f.tellg());
    f.seekg(0);
    // A failed tellg returns -1 and a failed seek sets the stream's fail state, hence both tests.
    if (Size < 0 || !f) throw std::runtime_error("Cannot read file \"" + name + "\".");
}

TRecInfoList& TCardThread::RecList() const { return Records ? *Records : RecInfoList(); }

void TReadCardDirThread::Body()
{
    Post(tmSTARTED, 0);
    std::ifstream f;
    int64_t fileSize = 0;
    OpenFile(f, fileSize);
    FSize = fileSize;
    FLast = -1;
    TRecInfoList& list = RecList();
    // The recording being built; discarded when the scan fails.
    std::unique_ptr<TCardRecord> current;
    // Read once, so the chaining rule cannot change in mid-scan. Tracing affects the list itself:
    // every page gap then ends a recording.
    const bool debugDir = GetDebugMode() == dbmDir;
    // In a file of three units, 4608 bytes, units 0 and 1 are taken; at pos 3072 the unit's end
    // equals the file size and the loop stops.
    int64_t pos = 0;
    // The last unit of the file is never examined: a unit is taken only while
    // its end lies before the end of the file.
    for (int i = 0; pos + cUnitSize < fileSize; ++i) {
        if (Terminated()) throw EQir(3);
        if (!f.read(reinterpret_cast<char*>(FCluster.data()), cUnitSize))
            throw std::runtime_error("Read error in the card data file.");
        pos += cUnitSize;
        TCardClusterInfo info;
        // A unit that does not decode leaves the current recording open, so a later unit may still
        // continue it. FirstCluster to LastCluster can therefore enclose units without valid data.
        if (!DecodeCardCluster(FCluster, info)) {
            WriteDebugDirLine(i, ddkError, info, FCluster);
        } else if (IsNextCardCluster(current.get(), info, debugDir)) {
            current->LastCluster = i;
            current->LastPage = info.Page;
            current->LastTime = info.Time;
            WriteDebugDirLine(i, ddkNext, info, FCluster);
        } else {
            if (current) list.Add(std::move(current));
            current = std::make_unique<TCardRecord>();
            // Info stays that of the first unit; the last unit, page and time move on with the
            // chain.
            current->Info = info;
            current->FirstCluster = current->LastCluster = i;
            current->LastPage = info.Page;
            current->LastTime = info.Time;
            WriteDebugDirLine(i, ddkNew, info, FCluster);
        }
        Progress(pos);
    }
    // No later unit closes the final recording, so it is added here. Recordings added before a
    // failure stay in the list.
    if (current) list.Add(std::move(current));
    Post(tmDONE, 0);
}

void TReadCardDataThread::Body()
{
    Post(tmSTARTED, 0);
    std::ifstream f;
    int64_t fileSize = 0;
    OpenFile(f, fileSize);
    FLast = -1;
    auto* rec = dynamic_cast<TCardRecord*>(RecList().ActiveRec());
    TQir* model = (Models ? *Models : QirList()).Active();
    if (!rec || !model) throw std::runtime_error("No recording chosen.");
    TBufferDataList& buffers = Buffers ? *Buffers : ReadBufferList();

    // Fast data of this read goes to the same buffers as the other samples.
    TFastData fast;
    fast.SetSink([&buffers](uint32_t Ch, int64_t Time, int16_t Value) { buffers.AddData(Ch, Time, Value); });
    // Declared after fast, so it is destroyed first even when the loop throws; it holds pointers
    // to fast, the model and the buffers.
    std::unique_ptr<TPage> page = GetPageClass(model->ID_CLASS, model->ID_VER_PC)();
    page->Buffers = &buffers;
    page->Model = model;
    page->Fast = &fast;
    page->BeginRead();

    // Units 2 to 4 span bytes 3072 to 7680, the end exclusive. Widening before the multiplication
    // keeps large offsets from overflowing int.
    const int64_t start = int64_t(rec->FirstCluster) * cUnitSize;
    const int64_t end = (int64_t(rec->LastCluster) + 1) * cUnitSize;
    FSize = end - start;
    f.seekg(start);
    bool first = true;
    bool known = true;
    for (int64_t pos = start; pos + cUnitSize <= end;) {
        if (Terminated()) throw EQir(3);
        if (!f.read(reinterpret_cast<char*>(FCluster.data()), cUnitSize))
            throw std::runtime_error("Read error in the card data file.");
        pos += cUnitSize;
        TCardClusterInfo info;
        // Units inside the range that do not decode are passed over but still count as progress.
        if (DecodeCardCluster(FCluster, info)) {
            if (first) {
                first = false;
                switch (model->ID_CLASS) {
                case 0x6601: known = ReadCardSettingsQirPe(rec->Info, FCluster, model); break;
                case 0x6606:
                case 0x6607: known = ReadCardSettingsQirTa(rec->Info, FCluster, model); break;
                default: known = false;
                }
                // An unknown class or a refused snapshot leaves the page loop before a page is
                // decoded. FinishRead is then skipped, while EndRead and tmDONE still follow.
                if (!known) break;
                buffers.ActiveQir = model;
            }
            page->New(0, FCluster.data() + cPageOffset, cPageBytes);
            page->ReadData();
        }
        Progress(pos - start);
    }
    if (known) page->FinishRead();
    page.reset();
    buffers.EndRead();
    Post(tmDONE, 0);
}

} // namespace card
