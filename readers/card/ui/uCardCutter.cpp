// The card reader window's save pages: channels, time window, file format and
// size, options, and the save thread with the programs started after it.
#include "readers/card/ui/uCardMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "device/uBufferData.h"
#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "readers/card/uCardJob.h"
#include "readers/card/uSaveMatlabFileThread.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThread.h"
#include "tools/mat/uMat2.h"

namespace card {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

bool TfrmMain::FillChannelPage()
{
    TBufferDataList& reads = ReadBufferList();
    int64_t tmin = 0, tmax = 0;
    lvwCutChannels->clear();
    if (!reads.GetTMinTMax(tmin, tmax)) return false;
    FCutStartTime = Date2000 + TicksToDays(tmin);
    edtCutTimeStart->setText(Q(FormatDateTimeType(0, FCutStartTime)));
    vedCutTimeBegin->SetFloatValue(0);
    vedCutTimeEnd->SetFloatValue(DaysToSeconds(TicksToDays(tmax - tmin)));
    QSignalBlocker block(lvwCutChannels);
    for (int k = 0; k < reads.Count(); ++k) {
        TBufferData* b = reads.GetItem(k);
        TQir* q = b->LinkQir();
        const uint8_t ch = uint8_t(b->Channel());
        auto* item = new QTreeWidgetItem(lvwCutChannels, {"", QString::number(q ? q->SN : 0),
                                                          Q(q ? q->GetChName(ch) : ""), Q(q ? q->GetChUnit(ch) : ""),
                                                          QString::number(b->Cnt())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    FitColumns(lvwCutChannels);
    UpdateChannelsNext();
    return true;
}

// A save without any channel would write a file without data.
void TfrmMain::UpdateChannelsNext()
{
    bool any = false;
    for (int i = 0; i < lvwCutChannels->topLevelItemCount(); ++i)
        any = any || lvwCutChannels->topLevelItem(i)->checkState(0) == Qt::Checked;
    btnCutChannelsNext->setEnabled(any);
}

// ---- channels, time, format ----

void TfrmMain::btnCutChannelsNextClick()
{
    TBufferDataList& save = SaveBufferList();
    TBufferDataList& reads = ReadBufferList();
    save.Clear();
    for (int i = 0; i < lvwCutChannels->topLevelItemCount(); ++i)
        if (lvwCutChannels->topLevelItem(i)->checkState(0) == Qt::Checked && reads.GetItem(i))
            save.Add(reads.GetItem(i));
    if (save.Count() == 0) return;
    save.CopyFrom(reads);
    ShowPage(pgCutterTime);
}

void TfrmMain::SpeedButtonClick(TValidateEdit* Box)
{
    double t = Box->FloatValue();
    const QPoint at = Box->mapToGlobal(QPoint(0, Box->height()));
    if (ShowDateInput(at, FCutStartTime, t) == 1) Box->SetFloatValue(t);
}

void TfrmMain::btnCutFileNextClick()
{
    const uint32_t limit = CardFileLimit(rbnCutFileMax->isChecked(),
                                         static_cast<uint32_t>(std::max(0, vedCutFileUser->IntValue())));
    RecInfoList().SetMaxSize(limit);
    MatSetMaxRecords(limit);
    if (cbxCutFileFormat->currentIndex() == 1) {
        FCutFileType = 1;
        SetCutTimeWindow();
    } else {
        FCutFileType = 0;
        ShowPage(pgOptionFile);
    }
}

bool TfrmMain::CardFileNames(int FileType)
{
    const std::string folder = GetFilePath(RegCommon.sRegFileDir);
    const std::string ext = FileType == 1 ? ".mat" : ".qir";
    TQir* model = QirList().Active();
    // The names of an earlier naming that never came to a save are free again.
    DropReservedFiles();
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        auto* r = dynamic_cast<TCardRecord*>(RecInfoList().GetItem(i));
        if (!r || !r->Selected) continue;
        QCoreApplication::processEvents();
        const std::string sQir = RegCommon.sQir.empty() ? (SettingQuendalEdition() ? "JOV" : "QIR") : RegCommon.sQir;
        r->FileNameEx = ProposeCardFileName(*r, model ? model->SN : 0, folder, ext, sQir);
        std::string chosen;
        if (!SaveFileDialog(FileType, GetFileNameEx(r->FileNameEx), chosen)) {
            DropReservedFiles();
            throw EQir(21);
        }
        SplitFileNameEx(r->FileNameEx, chosen);
        // Reserved beside it, not emptied: an existing file chosen again keeps
        // its contents until the save replaces it, and a save that fails or
        // a program that is killed leaves nothing of length 0 under the name.
        // A name that cannot be reserved is left to the save, which says why
        // it cannot create the file.
        ReserveFileName(GetFileNameEx(r->FileNameEx));
    }
    return true;
}

void TfrmMain::SetCutTimeWindow()
{
    RecInfoList().Start();
    CardFileNames(FCutFileType);
    int64_t tmin = 0, tmax = 0;
    ReadBufferList().GetTMinTMax(tmin, tmax);
    const TCutWindow w = CutTimeWindow(vedCutTimeBegin->FloatValue(), vedCutTimeEnd->FloatValue(), tmin, tmax);
    StartSave(w.TimeMode, w.Start, w.End);
}

void TfrmMain::StartSave(int TimeMode, int64_t TimeStart, int64_t TimeEnd)
{
    ShowPage(pgSave);
    oedResult->clear();
    TRecInfo* rec = RecInfoList().ActiveRec();
    SaveBufferList().FileNameEx = rec->FileNameEx;
    TAddReport report = [h = FHandle](const std::string& s) { PostMessage(h, WM_CARD_REPORT, 0, 0, s); };
    TAddReport info = [this](const std::string& s) { AddSaveInfo(s); };
    TSaveFileThread* t = FCutFileType == 1
                             ? new TSaveMatlabFileThread(FHandle, report, info)
                             : GetSaveFileThreadClass(QirList().Active()->ID_CLASS)(FHandle, report, info);
    t->TimeMode = TimeMode;
    t->TimeStart = TimeStart;
    t->TimeEnd = TimeEnd;
    Track(t, FSaveFileThread);
}

void TfrmMain::WMWorkThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmPROGRESS:
        omeSave->setValue(int(m.lParam));
        ShowTitleProgress(int(m.lParam));
        break;
    case tmDONE:
        FSaveFileThread = nullptr;
        RestoreTitle();
        ReadBufferList().EndSave();
        DropReservedFiles();
        if (FCutFileType == 0) {
            try {
                StartAfterSavePrograms();
            } catch (...) {
                // A program that cannot be started is no failure of the save.
            }
        }
        ShowPage(pgFinish);
        break;
    case tmERROR:
        FSaveFileThread = nullptr;
        RestoreTitle();
        if (m.lParam != 3 && m.lParam != 21) ShowError(int(m.lParam), m.sText);
        DropReservedFiles();
        ShowPage(pgStart);
        break;
    default: break;
    }
}

void TfrmMain::StartAfterSavePrograms()
{
    TRecInfo* rec = RecInfoList().ActiveRec();
    if (!rec) return;
    const std::string f = GetFileNameEx(rec->FileNameEx);
    QCoreApplication::processEvents();
    // Names go as arguments of their own: no shell, no quoting.
    if (chkOptionCsv->isChecked()) RunProgram("qir2csv.exe", {f, ReplaceFileExt(f, ".csv")});
    if (chkOptionViewer->isChecked()) RunProgram("qir_viewer.exe", {f});
}

} // namespace card
