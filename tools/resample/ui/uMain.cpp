/*
 * Shows the resampler's window and runs one job at a time from it. StartFile takes period and fill
 * choice from the two lists, stores them in RegResample and hands the file to a TResampleThread.
 * The worker reports back through WMWorkThread, which shows progress, turns the result into a
 * status text and makes the window idle again. Started with an input and an output file, the
 * window does the same without its controls, leaves an exit code in ResampleExitCode and closes.
 */
#include "tools/resample/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "tools/common/uToolTexts.h"
#include "tools/resample/uResampleThread.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

// Set by WMWorkThread in the two-parameter run only; after work in the window it is still 0.
int ResampleExitCode = 0;

namespace {

using toolui::Q;

TResString rsDone("Erfolgreich beendet..");
TResString rsBlockRead("Block %s wird gelesen..");
TResString rsBlockWritten("Block %s wird geschrieben..");
TResString rsAborted("Abbruch..");
TResString rsNoData("Keine Daten zum Schreiben vorhanden !");
TResString rsSameFile("FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !");
TResString rsStart("Starten");
TResString rsCancel("Abbrechen");
TResString rsExit("Beenden");
TResString rsState("Status:");
TResString rsPeriod("Neue Periode");
TResString rsEmpty("Leere Messwerte ersetzen");
TResString rsSecond("s");
TResString rsMinute("min");
TResString rsHour("h");
// from two units on, for the languages that put the unit in the plural
TResString rsSeconds("s");
TResString rsHours("h");
TResString rsNo("nein");
TResString rsYes("ja");

const TLanguageRes cTable[] = {
    {&rsDone, "Successfully completed.", "Erfolgreich beendet..", "Terminé avec succès"},
    {&rsBlockRead, "Reading block no. %s ..", "Block %s wird gelesen..", "Lecture bloc no %s .."},
    {&rsBlockWritten, "Writing block no. %s ..", "Block %s wird geschrieben..", "Enregistrement bloc no. %s .."},
    {&rsAborted, "Cancelled..", "Abbruch..", "Annulé .."},
    {&rsNoData, "ERROR: No data available !", "Keine Daten zum Schreiben vorhanden !",
     "ERREUR : Aucune donnée à enregistrer !"},
    {&rsSameFile, "ERROR: Input and output files must be different!",
     "FEHLER: Eingabe- und Ausgabedatei müssen verschieden sein !",
     "ERREUR : Les fichiers d’entrée et de sortie doivent être différents !"},
    {&rsStart, "Start", "Starten", "Démarrer"},
    {&rsCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsExit, "Exit", "Beenden", "Quitter"},
    {&rsState, "State:", "Status:", "État:"},
    {&rsPeriod, "New period", "Neue Periode", "Nouvelle période"},
    {&rsEmpty, "Replace empty values", "Leere Messwerte ersetzen", "Remplacer valeur mesurée vide"},
    {&rsSecond, "sec", "s", "seconde"},
    {&rsMinute, "min", "min", "min"},
    {&rsHour, "hr", "h", "heure"},
    {&rsSeconds, "sec", "s", "secondes"},
    {&rsHours, "hr", "h", "heures"},
    {&rsNo, "no", "nein", "non"},
    {&rsYes, "yes", "ja", "oui"},
};

} // namespace

std::span<const TLanguageRes> ResampleLanguageTable()
{
    // Kept for the life of the program, since the returned span only points into it.
    static const std::vector<TLanguageRes> table =
        toolui::JoinLanguageTables({cTable, toolui::ToolLanguageTable(), ResampleRunLanguageTable()});
    return table;
}

namespace resampleui {

// The order matters: widgets first, then their texts, then the lists with the stored choices, and
// only then a job, which reads its settings from the lists.
TForm1::TForm1(QWidget* parent) : TJobWindow(parent)
{
    auto* main = toolui::ToolWindowLayout(this);
    Panel1 = new QWidget(this);
    auto* top = toolui::PanelGrid(Panel1);
    btnStart = new QPushButton(Panel1);
    btnExit = new QPushButton(Panel1);
    btnCancel = new QPushButton(Panel1);
    lblPeriod = new QLabel(Panel1);
    cbxPeriod = new QComboBox(Panel1);
    lblEmpty = new QLabel(Panel1);
    cbxEmpty = new QComboBox(Panel1);
    top->addWidget(btnStart, 0, 0);
    top->addWidget(btnExit, 0, 1);
    // Shares its cell with btnExit; SetBusy shows one of the two at a time.
    top->addWidget(btnCancel, 0, 1);
    top->addWidget(lblPeriod, 1, 0);
    top->addWidget(cbxPeriod, 1, 1);
    top->addWidget(lblEmpty, 2, 0);
    top->addWidget(cbxEmpty, 2, 1);
    Panel2 = new QWidget(this);
    toolui::StatusLine(Panel2, lblState, edtState, 260)->setContentsMargins(0, 0, 0, 0);
    main->addWidget(Panel1);
    main->addWidget(Panel2);
    // The window always takes the size its layout asks for, so longer words in another language
    // widen it and a hidden Panel1 leaves just the status line.
    main->setSizeConstraint(QLayout::SetFixedSize);

    btnStart->setObjectName("btnStart");
    btnCancel->setObjectName("btnCancel");
    edtState->setObjectName("edtState");

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    // Only asks the job to stop. The window stays busy until the worker reports code 3 to
    // WMWorkThread.
    connect(btnCancel, &QPushButton::clicked, this, [this] { StopJob(); });

    LoadLanguageRes();
    SetToolTitle("Resample", nullptr);
    for (int i = 0; i < cPeriodCount; ++i) {
        const TResamplePeriod& p = ResamplePeriod(i);
        // Plural from two units on: 2000 ms for seconds, 7200000 ms for hours. "0.1" and "1" thus
        // get the singular. For minutes the result is not used, as they have a single word.
        const bool plural = p.Millis >= (p.Unit == puSecond ? 2000 : 7200000);
        const TResString& unit = p.Unit == puMinute ? rsMinute
                                 : p.Unit == puSecond ? (plural ? rsSeconds : rsSecond)
                                                      : (plural ? rsHours : rsHour);
        cbxPeriod->addItem(Q(std::string(p.sNumber) + " " + unit.Text()));
    }
    // A stored period that matches no entry selects entry 1, one second.
    cbxPeriod->setCurrentIndex(FindPeriodIndex(RegResample.Period));
    cbxEmpty->addItem(Q(rsNo));
    cbxEmpty->addItem(Q(rsYes));
    // The list and the setting run opposite ways: "no" (0) means do not replace, so empty places
    // stay empty and Empty is true.
    cbxEmpty->setCurrentIndex(RegResample.Empty ? 0 : 1);

    if (ParamCount() == 2 && !ParamStr(2).empty()) {
        // Input and output: at once, with the stored settings, then close.
        FAutoExit = 1;
        Panel1->setVisible(false);
        // StartFile reads both lists, so they must be filled and set by now; with no entry
        // selected it would return without a job.
        StartFile(ParamStr(1), ParamStr(2));
    } else {
        FAutoExit = 0;
        SetBusy(false);
    }
}

// Covers the buttons and labels only. The words in the two lists are put in by the constructor and
// do not change with a later call.
void TForm1::LoadLanguageRes()
{
    toolui::SetTexts({{btnStart, rsStart}, {btnCancel, rsCancel}, {btnExit, rsExit}, {lblState, rsState},
                      {lblPeriod, rsPeriod}, {lblEmpty, rsEmpty}});
}

// Sets the flag that btnStartClick and StartFile test together with the controls, so that neither
// a click nor a call starts a second job, and the choices stay as the running job took them.
void TForm1::SetBusy(bool bBusy)
{
    FbWait = bBusy;
    btnStart->setEnabled(!bBusy);
    btnExit->setVisible(!bBusy);
    btnCancel->setVisible(bBusy);
    cbxPeriod->setEnabled(!bBusy);
    cbxEmpty->setEnabled(!bBusy);
}

void TForm1::btnStartClick()
{
    if (FbWait) return;
    std::string file;
    if (!QirDlg.OpenQirFile(RegCommon.sRegFileDir, file)) return;
    // Holds the whole name of the chosen file, not only its folder.
    RegCommon.sRegFileDir = file;
    StartFile(file);
}

// Both the button and the two-parameter run end up here. An empty sOutFile lets the job form the
// output name from the input, as in.qir to in_r.qir.
void TForm1::StartFile(const std::string& sFile, const std::string& sOutFile)
{
    const int period = cbxPeriod->currentIndex();
    const int empty = cbxEmpty->currentIndex();
    // currentIndex is -1 when a list has no selection, and ResamplePeriodDays takes its index
    // unchecked.
    if (FbWait || period < 0 || empty < 0) return;
    // Before the thread is created, so that the message that ends the job is the later step and
    // leaves the window idle.
    SetBusy(true);
    edtState->setText("Start..");
    // Changes the settings in memory even if the job fails later; the next window opens with these
    // choices.
    RegResample.Period = ResamplePeriodDays(period);
    RegResample.Empty = empty == 0;
    TResampleThread::Create(Handle(), sFile, ResamplePeriodDays(period), empty == 0, NewJob(), sOutFile);
}

// tmDONE and tmERROR both end the job and share one path. For tmERROR lParam is the error code,
// for the progress messages the running block count.
void TForm1::WMWorkThread(const TMessage& m)
{
    const std::string n = std::to_string(m.lParam);
    switch (m.wParam) {
    case tmDONE:
    case tmERROR: {
        ForgetJob();
        std::string s;
        // Set only for codes without a status text of their own; the expected failures stay in the
        // status line and open no message box.
        bool box = false;
        int code = 0;
        if (m.wParam == tmDONE) {
            s = rsDone.Text();
        } else {
            code = static_cast<int>(m.lParam);
            switch (code) {
            case 3: s = rsAborted.Text(); break;
            // The input, and why it cannot be read: missing, being written,
            // no measurement file, where it breaks off.
            case resInputOpen: s = m.sText; break;
            case resSameFile: s = rsSameFile.Text(); break;
            case resOutputCreate: s = m.sText; break; // the output, what failed and why: a folder, a full disk
            case resNoData: s = rsNoData.Text(); break;
            default:
                s = GetExceptionText(code, m.sText);
                box = true;
                break;
            }
        }
        edtState->setText(Q(s));
        SetBusy(false);
        if (FAutoExit) {
            // 0 is kept for success: an error that comes with code 0 becomes 1. Other codes are
            // cut to the eight bits an exit status holds, so 1001 leaves as 233 and a stopped job
            // as 3.
            ResampleExitCode = code == 0 ? (m.wParam == tmDONE ? 0 : 1) : (code & 0xFF);
            // The window closes by itself: why there is no output goes to standard error.
            if (m.wParam != tmDONE) std::fprintf(stderr, "%s\n", s.c_str());
            CloseWhenDone();
        } else if (box && !ClosingWhenDone()) {
            // Only for a window that stays open. In the two-parameter run nobody may be there to
            // answer a box, and the program would never end.
            QirDlg.ShowErrMsg(s);
        }
        JobEnded();
        break;
    }
    case tmPROGRESS: edtState->setText(Q(toolui::Fmt(rsBlockRead, n))); break;
    case tmCALC_PROGRESS: edtState->setText(Q(toolui::Fmt(rsBlockWritten, n))); break;
    default: break;
    }
}

} // namespace resampleui
