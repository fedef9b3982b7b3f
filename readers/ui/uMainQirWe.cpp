#include "readers/ui/uMainQirWe.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "device/uDeviceSettings.h"
#include "device/uQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "readers/uQirWeFiles.h"
#include "readers/uReaderCommThreadB.h"
#include "readers/uSaveFileThreadQirWe.h"

TResString rsColModules("Module");
TResString rsColModul("Modul");
TResString rsSaveNamedFiles("Sollen bereits benannte Dateien gespeichert werden ?");
TResString rsCannotCreateFile("Datei [%s] kann nicht erstellt werden !");

namespace qirwe {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Filled(const std::string& sPattern, const std::string& sValue)
{
    std::string s = sPattern;
    if (const auto pos = s.find("%s"); pos != std::string::npos) s.replace(pos, 2, sValue);
    return s;
}

void ProcessMessages() { QCoreApplication::processEvents(); }

} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent) : ::TfrmMain(std::move(Program), parent)
{
    cbxMultipleQir->setObjectName("cbxMultipleZeb");
    lvwInfoRecords->setColumnCount(5);
    LoadLanguageRes();
}

TfrmMain::~TfrmMain()
{
    // The threads hold the lists: they end before the lists go.
    WaitForThreads();
}

void TfrmMain::LoadLanguageRes()
{
    ::TfrmMain::LoadLanguageRes();
    lvwInfoRecords->setHeaderLabels(
        {Q(rsColRecord), Q(rsColStartTime), Q(rsColModules), Q(rsColPages), Q(rsColStatus)});
}

bool TfrmMain::MultipleMode() const { return cbxMultipleQir->isChecked(); }

// ---- reading ----

void TfrmMain::StartFirstLogger(const std::string& sPort, const std::string& sText)
{
    FModuls.Clear();
    FFiles.Clear();
    StartInfoThread(sPort, sText);
}

void TfrmMain::StartInfoThread(const std::string& sPort, const std::string& sText)
{
    if (FModuls.Count() == 0) QirWeList().Clear();
    FsPort = sPort;
    SetCaptionText("[" + sText + "]");
    FModuls.LastValidZeb = FModuls.Count();
    StartJob(cmdREAD_INFO);
}

void TfrmMain::StartDataThread() { StartJob(cmdREAD_DATA); }

void TfrmMain::StartJob(int Job)
{
    auto* t = new TReaderCommThread(FHandle, ReportPoster(), FsPort);
    t->bLowSpeed = F9600;
    t->OnAskStopRecording = AskStopRecordingBox;
    KeepThread(t, &TfrmMain::FReaderCommThread);
    t->Start(Job, &FModuls);
}

void TfrmMain::DropNewestModul() { FModuls.Delete(FModuls.Count() - 1); }

void TfrmMain::WMCommThread(const TMessage& m)
{
    if (m.wParam != tmDONE && m.wParam != tmERROR) {
        ::TfrmMain::WMCommThread(m);
        return;
    }
    FReaderCommThread = nullptr;
    RestoreTitle();
    if (m.wParam == tmERROR) {
        if (m.lParam != 3) ShowError(static_cast<int>(m.lParam), m.sText);
        if (MultipleMode() && FModuls.Count() > FModuls.LastValidZeb) DropNewestModul();
        ShowPage(MultipleMode() && FModuls.Count() >= 1 ? pgNext : pgStart);
        return;
    }
    if (m.lParam == cmdREAD_INFO) {
        if (MultipleMode() && FModuls.Count() > 1) {
            const bool bReadBefore = IsReadBefore(FModuls);
            const int found = bReadBefore ? -1 : FindSameStart(FModuls);
            if (found >= 0) {
                FModuls.GetItem(FModuls.Count() - 1)->GetItem(found)->FSelected = true;
                StartDataThread();
            } else {
                ShowErrorText(bReadBefore ? rsAlreadyRead : rsNoMatchingRecord);
                DropNewestModul();
                ShowPage(pgNext);
            }
        } else if (RegReader.FileMode != 0) {
            if (FillRecordList()) {
                ShowPage(pgInfo);
            } else {
                ShowErrorText(rsRecordListError);
                ShowPage(pgStart);
            }
        } else {
            for (int i = 0; i < FModuls.Count(); ++i)
                if (TRecord* r = FModuls.GetItem(i)->GetItem(0)) r->FSelected = true;
            StartDataThread();
        }
    } else if (m.lParam == cmdREAD_DATA) {
        if (MultipleMode()) {
            if (TModul* newest = FModuls.GetItem(FModuls.Count() - 1); newest && newest->FQir) {
                std::string line = "SN" + std::to_string(newest->FQir->SN);
                if (!newest->FQir->NAME.empty()) line += ", " + newest->FQir->NAME;
                oedNext->appendPlainText(Q(line));
            }
            ShowPage(pgNext);
        } else {
            StartSave();
        }
    }
}

bool TfrmMain::FillRecordList()
{
    lvwInfoRecords->clear();
    TModul* modul = FModuls.GetItem(0);
    if (!modul || modul->Count() == 0) return false;
    for (int i = 0; i < modul->Count(); ++i) {
        TRecord& r = *modul->GetItem(i);
        auto* item = new QTreeWidgetItem(lvwInfoRecords);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, QString::number(i + 1));
        item->setText(1, Q(FormatDateTimeType(0, Date2000 + r.GetStartTime())));
        item->setText(2, "1");
        item->setText(3, QString::number(modul->GetPageCount(i)));
        item->setText(4, Q(rsOK));
        item->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
        r.FSelected = true;
    }
    for (int c = 0; c < 5; ++c) lvwInfoRecords->resizeColumnToContents(c);
    QTreeWidgetItem* first = lvwInfoRecords->topLevelItem(0);
    lvwInfoRecords->setCurrentItem(first);
    first->setSelected(true);
    return true;
}

void TfrmMain::btnInfoOkClick()
{
    int checked = 0;
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        if (lvwInfoRecords->topLevelItem(i)->checkState(0) == Qt::Checked) ++checked;
    if (MultipleMode() && checked > 1) {
        ShowErrorText(rsOnlyOneRecord);
        return;
    }
    for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(false);
    int N = 0;
    for (int m = 0; m < FModuls.Count(); ++m) N = std::max(N, FModuls.GetItem(m)->Count());
    for (int i = 0; i < N; ++i) {
        QTreeWidgetItem* item = lvwInfoRecords->topLevelItem(i);
        if (item && item->checkState(0) == Qt::Checked) continue;
        for (int m = 0; m < FModuls.Count(); ++m)
            if (TRecord* r = FModuls.GetItem(m)->GetItem(i)) r->FSelected = false;
    }
    StartDataThread();
}

// ---- saving ----

void TfrmMain::StartSave()
{
    ShowPage(pgSave);
    try {
        PlanFiles(FModuls, FFiles, MultipleMode(), ProcessMessages);
        if (RegReader.FileMode == 2) AskFileNames();
        else AutoFileNames();
    } catch (...) {
        ShowPage(pgStart);
        throw;
    }
    oedResult->clear();
    auto* t = new TSaveFileThread(FHandle, SaveInfoPoster(), ReportPoster());
    t->sQir = RegCommon.sQir;
    t->bValidated = IsValidatedBuild;
    t->ProgramFile = ExeName();
    KeepThread(t, &TfrmMain::FSaveFileThread);
    t->Start(&FFiles);
}

std::string TfrmMain::FileDir() const
{
    std::string d = FFileDir.empty() ? RegCommon.sRegFileDir : FFileDir;
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

void TfrmMain::AutoFileNames()
{
    for (int i = 0; i < FFiles.Count(); ++i) {
        ProcessMessages();
        FFiles.GetItem(i)->FName =
            MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, RegCommon.sRegFileExt);
    }
}

void TfrmMain::AskFileNames()
{
    // The empty files that reserve the chosen names; they go again when the
    // naming is cancelled, so no empty measurement file stays behind.
    std::vector<std::string> created;
    auto cancel = [&created] {
        std::error_code ec;
        for (const std::string& f : created)
            if (std::filesystem::is_regular_file(f, ec) && std::filesystem::file_size(f, ec) == 0)
                std::filesystem::remove(f, ec);
        throw EQir(21);
    };
    bool bRestInvalid = false;
    for (int i = 0; i < FFiles.Count(); ++i) {
        TFile& file = *FFiles.GetItem(i);
        if (bRestInvalid) {
            file.bInvalid = true;
            continue;
        }
        std::string sChosen;
        const std::string proposal =
            MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, RegCommon.sRegFileExt);
        if (!QirDlg.SaveQirFile(proposal, false, sChosen)) {
            if (i == 0) cancel();
            if (QirDlg.ShowMsgBox(rsSaveNamedFiles, mtConfirmation, mbYesNo, mbYes) != mrYes) cancel();
            bRestInvalid = true;
            file.bInvalid = true;
            continue;
        }
        const bool existed = std::filesystem::exists(sChosen);
        if (std::ofstream out(sChosen, std::ios::binary | std::ios::trunc); out) {
            file.FName = sChosen;
            if (!existed) created.push_back(sChosen);
        } else {
            file.bInvalid = true;
            ShowErrorText(Filled(rsCannotCreateFile, sChosen));
        }
        FFileDir = GetFilePath(sChosen);
    }
    for (int i = 0; i < FFiles.Count(); ++i)
        if (FFiles.GetItem(i)->bInvalid) FFiles.GetItem(i)->Clear();
}

void TfrmMain::WMWorkThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmFILE_SAVED:
        if (TFile* f = FFiles.GetItem(static_cast<int>(m.lParam))) SendAuditLog("Save file [" + f->FName + "]");
        break;
    case tmDONE:
        FSaveFileThread = nullptr;
        RestoreTitle();
        try {
            StartAfterSavePrograms();
        } catch (...) {
            // A program that cannot be started is no failure of the read-out.
        }
        ShowPage(pgFinish);
        break;
    default: ::TfrmMain::WMWorkThread(m); break;
    }
}

void TfrmMain::StartAfterSavePrograms()
{
    const auto programs = AfterSavePrograms(FFiles, RegReader.OutputMode, SettingQuendalEdition());
    if (programs.empty()) return;
    ProcessMessages();
    for (const TAfterSaveProgram& p : programs) RunProgram(p.sProgram, p.Params);
}

} // namespace qirwe

TReaderProgram QirWeReaderProgram()
{
    TReaderProgram p;
    const bool oem = SettingQuendalEdition();
    p.sProgramTitle = oem ? "Jov-Fyn Reader " : "QirWe Reader ";
    p.sAppTitle = oem ? "Reader " : "QirWe Reader ";
    p.ValidClasses = {{oem ? qirwe::cClassQirVo : qirwe::cClassQirWe, 0x0106, 0}};
    p.bAccelerationNote = false;
    return p;
}

::TfrmMain* CreateQirWeReaderWindow(TReaderProgram Program) { return new qirwe::TfrmMain(std::move(Program)); }
