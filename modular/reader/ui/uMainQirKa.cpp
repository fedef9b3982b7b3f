/*
 * Fits the modular memory model into the reader window frame. A reader thread fills FModuls, the
 * record list shows one row per record index, and the details list shows the modules of one row;
 * the ticks of both lists end up in the records' FSelected flags. Saving plans FFiles from
 * FModuls, names the files and hands the plan to the save thread by pointer, so both members must
 * outlive the threads. FInfoDetailsRec ties the details list to its record and is -1 while that
 * list is being filled, so that ticks set by code are ignored.
 */
#include "modular/reader/ui/uMainQirKa.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>


#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uListFit.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "modular/reader/uReaderCommThread.h"
#include "modular/reader/uReaderFiles.h"
#include "modular/reader/uSaveFileThread.h"
#include "modular_setup/ui/uPasswordDlg.h"

namespace modular {

TResString rsColModule("Module");
TResString rsColModul("Modul");
TResString rsColFileName("Dateiname");
TResString rsColTest("Test");
TResString rsStatic("statisch");
TResString rsDynamic("dynamisch");
TResString rsLblInfoDetail("Record");
TResString rsOutputActive("ACHTUNG: Der Ausgabe-Manager ist aktiv !");
TResString rsMemoryAnomaly("ACHTUNG: Der Speicher des Qir weist eine Unregelmässigkeit auf !\n\r\n\rVor der nächsten "
                           "Datenaufzeichnung muss dieser Speicher\n\rmit dem Programm \"Format\" neu formatiert "
                           "werden !");
TResString rsSaveNamedFiles("Sollen bereits benannte Dateien gespeichert werden ?");
TResString rsCannotCreateFile("Datei \"%s\" kann nicht erstellt werden !");
TResString rsPwdReaderCaption("Passwort");
TResString rsPwdReaderPrompt("Bitte Passwort (max. 5 Zeichen) eingeben :");
TResString rsPwdReaderOK("OK");
TResString rsPwdReaderCancel("Abbrechen");

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
void ProcessMessages() { QCoreApplication::processEvents(); }
constexpr int cColModules = 2;
} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent) : ::TReaderFrame(std::move(Program), parent)
{
    // One logger at a time.
    cbxMultipleQir->setChecked(false);
    cbxMultipleQir->hide();
    BuildDetails();
    lblOutput = new QLabel(OvcNotebook1->widget(pgStart));
    lblOutput->setObjectName("lblOutput");
    if (auto* l = qobject_cast<QVBoxLayout*>(OvcNotebook1->widget(pgStart)->layout()))
        l->insertWidget(l->count() - 1, lblOutput);
    lblOutput->setVisible(RegReader.OutputMode == 4);
    AskPassword = [this] { return RunPasswordDialog(); };
    // The override sets texts on the widgets built above, so it runs after them. A call from the
    // frame's own constructor could not reach this override.
    LoadLanguageRes();
}

TfrmMain::~TfrmMain()
{
    // The threads work on the lists: they end before the lists go.
    WaitForThreads();
}

void TfrmMain::BuildDetails()
{
    QWidget* page = OvcNotebook1->widget(pgInfo);
    auto* l = qobject_cast<QVBoxLayout*>(page->layout());
    pnlDetails = new QWidget(page);
    pnlDetails->setObjectName("bvlInfo");
    lblInfoDetail = new QLabel(pnlDetails);
    lblInfoDetail->setObjectName("lblInfoDetail");
    lvwInfoDetails = new QTreeWidget(pnlDetails);
    lvwInfoDetails->setObjectName("lvwInfoDetails");
    lvwInfoDetails->setRootIsDecorated(false);
    lvwInfoDetails->setColumnCount(3);
    auto* dl = new QVBoxLayout(pnlDetails);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(lblInfoDetail);
    dl->addWidget(lvwInfoDetails, 1);
    // The record list and, right of it, the details.
    const int at = l->indexOf(lvwInfoRecords);
    l->removeWidget(lvwInfoRecords);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(lvwInfoRecords, 1);
    row->addWidget(pnlDetails, 1);
    l->insertLayout(at, row, 1);
    pnlDetails->hide();
    cbxInfoDetails->show();

    connect(cbxInfoDetails, &QCheckBox::toggled, this, [this](bool on) { ShowDetailsList(on); });
    // The item is null when the list loses its current row, as on clear().
    connect(lvwInfoRecords, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) Guarded([&] { ShowDetails(lvwInfoRecords->indexOfTopLevelItem(item)); });
    });
    // Qt sends itemChanged for changes made by code as well as by the user; DetailTicked tells
    // them apart by FInfoDetailsRec.
    connect(lvwInfoDetails, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        Guarded([&] { DetailTicked(); });
    });
}

void TfrmMain::LoadLanguageRes()
{
    ::TReaderFrame::LoadLanguageRes();
    QStringList cols{Q(rsColRecord), Q(rsColStartTime), Q(rsColModule), Q(rsColPages), Q(rsColStatus)};
    // Five columns, or seven with the air box. The flag belongs to the read-out, so FillRecordList
    // calls this method again.
    if (FModuls.bGulvoAirBox) cols << Q(rsColFileName) << Q(rsColTest);
    lvwInfoRecords->setColumnCount(int(cols.size()));
    lvwInfoRecords->setHeaderLabels(cols);
    lvwInfoDetails->setHeaderLabels({Q(rsColModul), Q(rsColStartTime), Q(rsColPages)});
    FitColumnsToHeads(lvwInfoRecords->header());
    FitColumnsToHeads(lvwInfoDetails->header());
    lblOutput->setText(Q(rsOutputActive));
}

void TfrmMain::OnMessage(const TMessage& m)
{
    if (m.Msg == WM_COMM_THREAD && m.wParam == cMsgMemoryAnomaly) {
        ShowErrorText(rsMemoryAnomaly);
        return;
    }
    ::TReaderFrame::OnMessage(m);
}

std::optional<std::string> TfrmMain::RunPasswordDialog()
{
    ProcessMessages();
    modsetup::TPasswordDlg dlg(this);
    dlg.setWindowTitle(Q(rsPwdReaderCaption));
    dlg.Label1->setText(Q(rsPwdReaderPrompt));
    dlg.OKBtn->setText(Q(rsPwdReaderOK));
    dlg.CancelBtn->setText(Q(rsPwdReaderCancel));
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Taken and cleared before the result is looked at, so a cancelled entry does not stay in the
    // field either.
    std::string entry = dlg.Password->text().toStdString();
    dlg.Password->clear();
    // Cancel gives nullopt, which keeps it apart from a confirmed empty entry.
    if (!ok) return std::nullopt;
    return entry;
}

// ---- reading ----

void TfrmMain::ClearReadOut() { FModuls.Clear(); }

void TfrmMain::StartReaderJob(int Job)
{
    auto* t = new TReaderCommThread(FHandle, ReportPoster(), FsPort);
    // The callback captures the window, so it tests this flag before it touches a member. The weak
    // pointer does not keep the flag alive by itself.
    std::weak_ptr<bool> alive = FAlive;
    t->OnAskPassword = [this, alive]() -> std::optional<std::string> {
        auto a = alive.lock();
        // A window that is closing asks nothing.
        if (!a || !*a || FCanClose != 0 || !AskPassword) return std::nullopt;
        return AskPassword();
    };
    // Callback and bookkeeping are in place before Start, since the job may ask for the password
    // as soon as it runs.
    KeepThread(t, FReaderCommThread);
    t->Start(Job, &FModuls);
}

// Selects record 0 of each module that has one and leaves the flags of all other records as they
// are. False means that no module had a record 0.
bool TfrmMain::SelectNewestRecord()
{
    bool any = false;
    for (int m = 0; m < FModuls.Count(); ++m)
        if (TRecord* r = FModuls.GetItem(m)->GetItem(0)) any = r->FSelected = true;
    return any;
}

// ---- the record page ----

::TReaderFrame::TRecordList TfrmMain::FillRecordList()
{
    FInfoDetailsRec = -1;
    LoadLanguageRes(); // the air-box columns
    lvwInfoRecords->clear();
    lvwInfoDetails->clear();
    const std::vector<TRecordRow> rows = RecordRows(FModuls);
    for (const TRecordRow& row : rows) {
        auto* item = new QTreeWidgetItem(lvwInfoRecords);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, QString::number(row.Index + 1));
        item->setText(1, Q(FormatDateTime("ddddd tt", Date2000 + TicksToDays(row.StartTime))));
        item->setText(cColModules, QString::number(row.Modules));
        item->setText(3, QString::number(row.Pages));
        item->setText(4, row.SameStart ? Q(rsOK) : "t");
        if (FModuls.bGulvoAirBox && row.bAirBox) {
            item->setText(5, Q(row.AirBox.sFileName));
            item->setText(6, Q(row.AirBox.bStatic ? rsStatic : rsDynamic));
        }
        item->setCheckState(0, row.Index == 0 ? Qt::Checked : Qt::Unchecked);
    }
    // Every record starts selected although only row 0 is ticked: FSelected carries the choice of
    // modules within a row, and TakeChoice later clears it for the rows left unticked. This must
    // precede setCurrentItem, whose signal fills the details list from these flags.
    for (int m = 0; m < FModuls.Count(); ++m)
        for (int i = 0; i < FModuls.GetItem(m)->Count(); ++i)
            if (TRecord* r = FModuls.GetItem(m)->GetItem(i)) r->FSelected = true;
    for (int c = 0; c < lvwInfoRecords->columnCount(); ++c) lvwInfoRecords->resizeColumnToContents(c);
    if (rows.empty()) return TRecordList::NoRecording;
    QTreeWidgetItem* first = lvwInfoRecords->topLevelItem(0);
    lvwInfoRecords->setCurrentItem(first);
    first->setSelected(true);
    lvwInfoRecords->setFocus();
    return TRecordList::Filled;
}

void TfrmMain::ShowDetailsList(bool bShow)
{
    // An empty record list has no row to detail, so the panel stays hidden whatever the box says.
    if (lvwInfoRecords->topLevelItemCount() == 0) bShow = false;
    pnlDetails->setVisible(bShow);
    FitPage();
}

void TfrmMain::ShowDetails(int Row)
{
    // Each setCheckState below emits itemChanged. Without this guard DetailTicked would count a
    // half-filled list and show the wrong number of modules in the record row.
    FInfoDetailsRec = -1;
    lblInfoDetail->setText(Q(std::string(LoadResText(rsLblInfoDetail)) + " " + std::to_string(Row + 1)));
    lvwInfoDetails->clear();
    for (int m = 0; m < FModuls.Count(); ++m) {
        const TModul& mod = *FModuls.GetItem(m);
        // The row number is the record index in every module; a module without that record gives
        // null and gets no line.
        const TRecord* rec = mod.GetItem(Row);
        if (!rec) continue;
        auto* item = new QTreeWidgetItem(lvwInfoDetails);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, Q(mod.FID_Name));
        item->setText(1, Q(FormatDateTime("ddddd tt", Date2000 + TicksToDays(RecordStartTime(*rec)))));
        item->setText(2, QString::number(RecordPages(mod, *rec)));
        item->setData(0, Qt::UserRole, m);
        item->setCheckState(0, rec->FSelected ? Qt::Checked : Qt::Unchecked);
    }
    for (int c = 0; c < 3; ++c) lvwInfoDetails->resizeColumnToContents(c);
    if (pnlDetails->isVisible()) FitPage();
    FInfoDetailsRec = Row;
}

void TfrmMain::DetailTicked()
{
    if (FInfoDetailsRec < 0) return;
    // The ticks go to the records at once, and the row shows how many modules
    // it keeps ("2/3" when not all).
    const int total = lvwInfoDetails->topLevelItemCount();
    int ticked = 0;
    for (int k = 0; k < total; ++k) {
        QTreeWidgetItem* item = lvwInfoDetails->topLevelItem(k);
        const bool on = item->checkState(0) == Qt::Checked;
        ticked += on ? 1 : 0;
        if (TModul* mod = FModuls.GetItem(item->data(0, Qt::UserRole).toInt()))
            if (TRecord* rec = mod->GetItem(FInfoDetailsRec)) rec->FSelected = on;
    }
    if (QTreeWidgetItem* row = lvwInfoRecords->topLevelItem(FInfoDetailsRec))
        row->setText(cColModules,
                     ticked == total ? QString::number(total) : QString("%1/%2").arg(ticked).arg(total));
}

// Clears the records of unticked rows and sets none, so modules dropped in the details list stay
// dropped in a ticked row. With the first and third of three rows ticked, record index 1 loses its
// flag in each module that has it.
void TfrmMain::TakeChoice()
{
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i) {
        if (lvwInfoRecords->topLevelItem(i)->checkState(0) == Qt::Checked) continue;
        for (int m = 0; m < FModuls.Count(); ++m)
            if (TRecord* r = FModuls.GetItem(m)->GetItem(i)) r->FSelected = false;
    }
}

void TfrmMain::ReadSelectedRecords() { StartDataThread(); }

// ---- saving ----

void TfrmMain::StartSave()
{
    ShowPage(pgSave);
    try {
        PlanReadOut();
        NameFiles();
    } catch (...) {
        // Planning or naming failed and no save thread exists yet, so the window goes back to the
        // start page; the exception goes on to the caller.
        ShowPage(pgStart);
        throw;
    }
    oedResult->clear();
    auto* t = new TSaveFileThread(FHandle, ReportPoster(), SaveInfoPoster());
    // The thread has not been started yet, so a derived window can set its options, such as the
    // extra blocks, without a race.
    SaveThreadCreated(*t);
    KeepThread(t, FSaveFileThread);
    // The thread works on FFiles itself, not on a copy, and clears each file after writing it.
    t->Start(&FFiles);
}

void TfrmMain::PlanReadOut() { PlanFiles(FModuls, FFiles, ProcessMessages); }

std::string TfrmMain::FileDir() const
{
    const std::string d = FFileDir.empty() ? RegCommon.sRegFileDir : FFileDir;
    // An empty path stays empty, as a lone delimiter would name the root directory.
    return d.empty() ? d : AddPathDelimiter(d);
}

void TfrmMain::AutoFileNames()
{
    // The names given so far are handed to MakeFileName, since none of this plan's files has been
    // written yet and a look at the disk would not show them.
    std::vector<std::string> taken;
    for (int i = 0; i < FFiles.Count(); ++i) {
        ProcessMessages();
        FFiles.GetItem(i)->FName =
            MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, FileNameText(), RegCommon.sRegFileExt, taken);
        taken.push_back(FFiles.GetItem(i)->FName);
    }
}

void TfrmMain::AskFileNames()
{
    AskEachFileName(
        FFiles.Count(),
        [this](int i) {
            return MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, FileNameText(), RegCommon.sRegFileExt);
        },
        [this](int i, const std::string& sName) { FFiles.GetItem(i)->FName = sName; },
        [this](int i) { FFiles.GetItem(i)->bInvalid = true; }, rsCannotCreateFile, rsSaveNamedFiles, FFileDir);
    // Files not to be written leave the plan.
    TFiles kept;
    for (int i = 0; i < FFiles.Count(); ++i)
        if (!FFiles.GetItem(i)->bInvalid) kept.Add(std::make_unique<TFile>(std::move(*FFiles.GetItem(i))));
    // A new TFiles starts without the fields that belong to the plan as a whole, so they are
    // carried over one by one; the save thread writes name, serial number and revision into the
    // logger block, and FileNameText uses the name extension.
    kept.FQirName = FFiles.FQirName;
    kept.FQirFileNameExt = FFiles.FQirFileNameExt;
    kept.FQirSN = FFiles.FQirSN;
    kept.FQirRev = FFiles.FQirRev;
    kept.bGulvoAirBox = FFiles.bGulvoAirBox;
    FFiles = std::move(kept);
}

std::vector<TAfterSaveProgram> TfrmMain::ProgramsAfterSave() const
{
    return AfterSavePrograms(FFiles, RegReader.OutputMode);
}

} // namespace modular

TReaderProgram QirKaReaderProgram()
{
    TReaderProgram p;
    p.sProgramTitle = "QirKa Reader ";
    p.sAppTitle = "QirKa Reader ";
    p.ValidClasses = {{1, 0, 0}};
    p.sReadAtOnce = "y";
    return p;
}

::TReaderFrame* CreateQirKaReaderWindow(TReaderProgram Program) { return new modular::TfrmMain(std::move(Program)); }
