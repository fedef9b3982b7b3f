// Test driver of the card reader, headless:
//   qir_cardjob list QIR.DAT
//     one line per recording: index, serial number, start time, units (tabs)
//   qir_cardjob save QIR.DAT REC qir|mat FOLDER
//     saves recording REC (1 = the first) with every channel, no time window and
//     the largest file size, and prints the names of the files written.
//   qir_cardjob sample QIR.DAT
//     writes a card data file as a card-recording QirTa (SN 4711) leaves it:
//     one recording of pressure and temperature, an hour at 10 s, started
//     2024-05-14 13:30:15 (the manuals' pictures open it).
// Exit code 0 on success, 1 on a failure (its text on stderr), 2 on bad usage.
#include "device/uBufferData.h"
#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uThreads.h"
#include "foundation/uWinTools1V4.h"
#include "readers/card/uCardJob.h"
#include "readers/card/uCardThreads.h"
#include "readers/card/uSaveMatlabFileThread.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThread.h"
#include "sim/SimCardFile.h"
#include "sim/SimReaderLoggers.h"
#include "tools/mat/uMat2.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: qir_cardjob list QIR.DAT\n"
                 "       qir_cardjob save QIR.DAT REC qir|mat FOLDER\n"
                 "       qir_cardjob sample QIR.DAT\n";
    return 2;
}

// Runs a started thread to its end; false (text on stderr) for tmERROR.
bool WaitEnd(TQueueWindow& Win, unsigned Msg)
{
    for (;;) {
        TMessage m;
        if (!Win.Queue().Wait(m, 600000)) {
            std::cerr << "no answer from the worker\n";
            return false;
        }
        if (m.Msg != Msg) continue;
        if (m.wParam == tmDONE) return true;
        if (m.wParam == tmERROR) {
            std::cerr << GetExceptionText(int(m.lParam), m.sText) << "\n";
            return false;
        }
    }
}

int WriteSample(const std::string& sFile)
{
    constexpr int64_t cSec = 1024000;
    sim::TSimCardIdentity ta;
    ta.SN = 4711;
    ta.MaskA = 0x0081; // p and T
    // Whole seconds: the logger's clock counts in units the samples fall on.
    const int64_t t0 = std::llround(sim::SimDays(2024, 5, 14, 13, 30, 15) * 86400.0) * cSec;
    std::vector<sim::TSimSample> s;
    for (int i = 0; i < 360; ++i) {
        const int64_t t = t0 + int64_t(i) * 10 * cSec;
        s.push_back({0, int16_t(9650 + (i % 60) - 30), t});              // 965.0 mbar, a little wave
        s.push_back({7, int16_t(int(16 * (21.5 + (i % 36) / 12.0))), t}); // about 22 °C
    }
    // As small as the recording: the pictures' jobs each copy it.
    sim::TSimCardFile probe(256);
    const int pages = sim::WriteCardRecording(probe, 0, ta, sim::TSimPageFormat::QirTa, 0, t0, s).Pages;
    sim::TSimCardFile card(pages + 2);
    sim::WriteCardRecording(card, 0, ta, sim::TSimPageFormat::QirTa, 0, t0, s);
    card.Save(sFile);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 2 || (a[0] == "list" && a.size() != 2) || (a[0] == "save" && a.size() != 5) ||
        (a[0] == "sample" && a.size() != 2) || (a[0] != "list" && a[0] != "save" && a[0] != "sample"))
        return Usage();
    if (a[0] == "sample") return WriteSample(a[1]);
    qirpe::RegisterQirPeModel();
    qirta::RegisterQirTaModel();
    TQueueWindow win;
    card::CardFileName() = a[1];
    TRecInfoList& recs = RecInfoList();
    auto* dir = new card::TReadCardDirThread(win.Handle());
    dir->Start();
    if (!WaitEnd(win, WM_CARD_DIR_THREAD)) return 1;

    if (a[0] == "list") {
        for (int i = 0; i < recs.Count(); ++i) {
            auto& r = dynamic_cast<card::TCardRecord&>(*recs.GetItem(i));
            std::cout << i + 1 << '\t' << r.Info.QIR_SN << '\t' << card::CardRecordStartText(r) << '\t' << r.Units()
                      << '\n';
        }
        return 0;
    }

    int no = 0;
    try {
        no = std::stoi(a[2]);
    } catch (...) {
        return Usage();
    }
    const bool mat = a[3] == "mat";
    if (!mat && a[3] != "qir") return Usage();
    if (no < 1 || no > recs.Count()) {
        std::cerr << "no recording " << a[2] << "\n";
        return 1;
    }
    try {
        for (int i = 0; i < recs.Count(); ++i) recs.GetItem(i)->Selected = i == no - 1;
        recs.Start();
        auto& rec = dynamic_cast<card::TCardRecord&>(*recs.ActiveRec());
        TBufferDataList& reads = ReadBufferList();
        reads.ClearAll();
        TQir* model = card::CreateCardModel(QirList(), rec);
        reads.ActiveQir = model;
        auto* data = new card::TReadCardDataThread(win.Handle());
        data->Start();
        if (!WaitEnd(win, WM_CARD_DATA_THREAD)) return 1;
        int64_t tmin = 0, tmax = 0;
        if (!reads.GetTMinTMax(tmin, tmax)) {
            std::cerr << "no data\n";
            return 1;
        }
        TBufferDataList& save = SaveBufferList();
        save.Clear();
        for (int k = 0; k < reads.Count(); ++k) save.Add(reads.GetItem(k));
        save.CopyFrom(reads);
        const uint32_t limit = card::CardFileLimit(true, 0);
        recs.SetMaxSize(limit);
        MatSetMaxRecords(limit);
        const std::string sQir = SettingQuendalEdition() ? "JOV" : "QIR";
        rec.FileNameEx = card::ProposeCardFileName(rec, model->SN, a[4], mat ? ".mat" : ".qir", sQir);
        // Held until the job ends, as the window holds it until its save ends;
        // the folder is made when missing.
        TFileNameReservation reserved;
        reserved.Reserve(GetFileNameEx(rec.FileNameEx));
        save.FileNameEx = rec.FileNameEx;
        std::mutex out;
        TAddReport info = [&out](const std::string& s) {
            std::lock_guard<std::mutex> g(out);
            std::cout << s << '\n';
        };
        TSaveFileThread* t = mat ? new card::TSaveMatlabFileThread(win.Handle(), {}, info)
                                 : GetSaveFileThreadClass(model->ID_CLASS)(win.Handle(), {}, info);
        // The files name the card reader as their creator, as the window's do.
        t->ProgramFile = GetFilePath(ExeName()) + "QirKoda_reader";
        t->Start();
        if (!WaitEnd(win, WM_WORK_THREAD)) return 1;
        reads.EndSave();
        std::cout.flush();
    } catch (...) {
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        std::cerr << GetExceptionText(code, msg) << "\n";
        return 1;
    }
    return 0;
}
