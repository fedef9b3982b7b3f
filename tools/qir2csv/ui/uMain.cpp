/*
 * Shows the converter's window, carries the settings between its boxes and RegCsv, and runs one
 * conversion at a time in a TConvertThread. Files named on the command line start a conversion
 * while the window is being built, and its last answer closes the window; otherwise the Start
 * button asks for the input. StartConversion sets FConvertThread and CsvAnswer clears it with the
 * last answer, so the pointer marks a conversion in progress. A close during a conversion first
 * asks the worker to stop and is repeated by ExitTimer.
 */
#include "tools/qir2csv/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "tools/qir2csv/uConvertThread.h"
#include "tools/qir2csv/uCsvBatch.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <vector>

// CsvAnswer stores the index of each answer here: 0 while status texts arrive, the result code
// after the last one.
int ProgramExitCode = 0;

namespace {

using toolui::Q;

// These German texts apply until a language is chosen. The rows of cWindowTable point at the
// objects, so a new text needs a row there to be translated.
TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsLabel1("Status :");
TResString rsGroupBox2("Einstellungen");
TResString rsLblColumn("Spaltentrennzeichen");
TResString rsLblDecimal("Dezimaltrennzeichen");
TResString rsLblNumber("Zahlenformat");
TResString rsLblNaN("fehlende Zahl");
TResString rsLblTimeColumn("Spalten für Datum/Zeit");
TResString rsLblDateFormat("Datumsformat");
TResString rsLblTimeFormat("Zeitformat");
TResString rsLblFileExt("Dateierweiterung");
TResString rsBtnSave("Speichern");
TResString rsSystemSetting("Systemeinstellung");
TResString rsPerTemplate("laut Vorlagendatei");
TResString rsFull("vollständig");
TResString rsEmpty("leer");
// The position is the code stored in RegCsv.iTimeColumn and handed to the converter, so the order
// must not change.
TResString rsTimeLayout[6] = {
    TResString("1 Spalte nach Vorlagendatei"),  TResString("1 Spalte Sekunden"),
    TResString("1 Spalte Datum/Zeit mit ms"),   TResString("1 Spalte Datum/Zeit ohne ms"),
    TResString("2 Spalten Datum/Zeit ohne ms"), TResString("3 Spalten Datum/Zeit/ms"),
};

// Each row holds the text object, then the English, German and French wording.
const TLanguageRes cWindowTable[] = {
    {&rsBtnStart, "&Start", "&Start", "&Démarrer"},
    {&rsBtnExit, "E&xit", "Be&enden", "&Quitter"},
    {&rsLabel1, "Status :", "Status :", "État :"},
    {&rsGroupBox2, "Settings", "Einstellungen", "Paramètres"},
    {&rsLblColumn, "Column separator", "Spaltentrennzeichen", "Séparateur de colonne"},
    {&rsLblDecimal, "Decimal separator", "Dezimaltrennzeichen", "Séparateur décimal"},
    {&rsLblNumber, "Number format", "Zahlenformat", "Format de numéro"},
    {&rsLblNaN, "Missing number", "fehlende Zahl", "Numéro manquant"},
    {&rsLblTimeColumn, "Column for date/time", "Spalten für Datum/Zeit", "Colonne pour date/temps"},
    {&rsLblDateFormat, "Date format", "Datumsformat", "Format de la date"},
    {&rsLblTimeFormat, "Time format", "Zeitformat", "Format de l'heure"},
    {&rsLblFileExt, "File extension", "Dateierweiterung", "Extensions de fichier"},
    {&rsBtnSave, "Save", "Speichern", "Enregistrer"},
    {&rsSystemSetting, "System setting", "Systemeinstellung", "Paramètre système"},
    {&rsPerTemplate, "according to draft data file", "laut Vorlagendatei", "selon fichier modèle"},
    {&rsFull, "complete", "vollständig", "complet"},
    {&rsEmpty, "empty", "leer", "vide"},
    {&rsTimeLayout[0], "1 column according to draft data file", "1 Spalte nach Vorlagendatei", "1 colonne selon fichier modèle"},
    {&rsTimeLayout[1], "1 column second", "1 Spalte Sekunden", "1 colonne secondes"},
    {&rsTimeLayout[2], "1 column date/time with ms", "1 Spalte Datum/Zeit mit ms", "1 colonne date/heure avec ms"},
    {&rsTimeLayout[3], "1 column date/time without ms", "1 Spalte Datum/Zeit ohne ms", "1 colonne date/heure sans ms"},
    {&rsTimeLayout[4], "2 columns date/time without ms", "2 Spalten Datum/Zeit ohne ms", "2 colonnes date/heure sans ms"},
    {&rsTimeLayout[5], "3 columns date/time/ms", "3 Spalten Datum/Zeit/ms", "3 colonnes date/heure/ms"},
};

// With ";" as the value the German entry reads "Systemeinstellung [;]".
std::string SystemEntry(const std::string& sValue) { return rsSystemSetting.Text() + " [" + sValue + "]"; }

// The index of an editable box as the user left it: the entry whose text is
// shown, -1 for a typed text.
int TypedIndex(const QComboBox* c) { return c->findText(c->currentText(), Qt::MatchExactly); }

// An index that selects nothing selects the first entry.
void SelectIndex(QComboBox* c, int Index) { c->setCurrentIndex(Index >= 0 && Index < c->count() ? Index : 0); }

// A typed extension becomes part of the output path: only a plain extension.
bool IsPlainFileExt(const std::string& s)
{
    // "csv" and "tar.gz" pass; "a/b" and "../x" do not. An empty text passes too.
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
}

} // namespace

std::span<const TLanguageRes> Qir2CsvLanguageTable()
{
    // Static, because the returned span only points at the rows and they must outlive the call.
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(
        {cWindowTable, toolui::ToolLanguageTable(), ConvertThreadLanguageTable()});
    return table;
}

TForm1::TForm1(QWidget* parent) : TToolWindow(parent)
{
    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize); // fixed-size window that follows the shown groups

    GroupBox1 = new QGroupBox(this);
    auto* l1 = new QHBoxLayout(GroupBox1);
    btnStart = new QPushButton(GroupBox1);
    btnExit = new QPushButton(GroupBox1);
    l1->addWidget(btnStart);
    l1->addWidget(btnExit);

    GroupBox3 = new QGroupBox(this);
    toolui::StatusLine(GroupBox3, Label1, Edit1, 320);

    GroupBox2 = new QGroupBox(this);
    auto* l2 = new QGridLayout(GroupBox2);
    int row = 0;
    // Each call takes the next grid row, so the order of the calls is the order on the screen.
    auto addRow = [&](QLabel*& lbl, QComboBox*& cbx, bool bEditable) {
        lbl = new QLabel(GroupBox2);
        cbx = new QComboBox(GroupBox2);
        cbx->setEditable(bEditable);
        // Keeps typed texts out of the list; otherwise TypedIndex would find them there and no
        // longer return -1.
        if (bEditable) cbx->setInsertPolicy(QComboBox::NoInsert);
        lbl->setBuddy(cbx);
        l2->addWidget(lbl, row, 0);
        l2->addWidget(cbx, row, 1);
        ++row;
    };
    addRow(lblColumn, cbxColumn, false);
    addRow(lblDecimal, cbxDecimal, false);
    addRow(lblNumber, cbxNumber, false);
    addRow(lblNaN, cbxNaN, false);
    addRow(lblTimeColumn, cbxTimeColumn, false);
    addRow(lblDateFormat, cbxDateFormat, true);
    addRow(lblTimeFormat, cbxTimeFormat, true);
    addRow(lblFileExt, cbxFileExt, true);
    btnSave = new QPushButton(GroupBox2);
    // The eight calls above used rows 0 to 7, so the button lands in row 8.
    l2->addWidget(btnSave, row, 1, Qt::AlignRight);

    main->addWidget(GroupBox1);
    main->addWidget(GroupBox3);
    main->addWidget(GroupBox2);

    btnStart->setObjectName("btnStart");
    btnExit->setObjectName("btnExit");
    btnSave->setObjectName("btnSave");
    Edit1->setObjectName("Edit1");
    cbxTimeColumn->setObjectName("cbxTimeColumn");
    cbxFileExt->setObjectName("cbxFileExt");

    // Started by closeEvent. One second later it calls close() again, and that second request goes
    // through even if the worker has not answered.
    ExitTimer.setInterval(1000);
    connect(&ExitTimer, &QTimer::timeout, this, [this] { close(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(cbxTimeColumn, &QComboBox::currentIndexChanged, this, [this] { cbxTimeColumnChange(); });

    // Has to be last: it fills the boxes and may start a conversion at once, which needs the
    // controls and connections above.
    FormCreate();
}

TForm1::~TForm1()
{
    // The window may go before the conversion has answered (a forced close):
    // no answer may reach it afterwards.
    if (FConvertThread) FConvertThread->DetachAnswerProc();
}

// Clearing a box drops its selection, so whoever calls this must select the choices again
// afterwards, as FormCreate does.
void TForm1::LoadLanguageRes()
{
    toolui::SetTexts({{btnStart, rsBtnStart}, {btnExit, rsBtnExit}, {Label1, rsLabel1}, {GroupBox2, rsGroupBox2},
                      {lblColumn, rsLblColumn}, {lblDecimal, rsLblDecimal}, {lblNumber, rsLblNumber},
                      {lblNaN, rsLblNaN}, {lblTimeColumn, rsLblTimeColumn}, {lblDateFormat, rsLblDateFormat},
                      {lblTimeFormat, rsLblTimeFormat}, {lblFileExt, rsLblFileExt}, {btnSave, rsBtnSave}});

    const TFormatSettings& fs = FormatSettings;
    // The position of an entry in the boxes below is the number ApplyCsvSettings expects: here 0
    // is the system's separator, 1 ";", 2 the tab and 3 ",". A new entry must fit the cases there.
    cbxColumn->clear();
    cbxColumn->addItems({Q(SystemEntry(std::string(1, fs.ListSeparator))), ";", "TAB", ","});
    cbxDecimal->clear();
    cbxDecimal->addItems({Q(SystemEntry(std::string(1, fs.DecimalSeparator))), ".", ","});
    cbxNumber->clear();
    cbxNumber->addItems({Q(rsPerTemplate), "0.000", "0.000E+00", Q(rsFull)});
    cbxNaN->clear();
    cbxNaN->addItems({Q(rsEmpty), "0", "NaN"});
    cbxTimeColumn->clear();
    for (const TResString& s : rsTimeLayout) cbxTimeColumn->addItem(Q(s));
    // The system's format is the only entry; another one is typed and gets index -1.
    cbxDateFormat->clear();
    cbxDateFormat->addItem(Q(SystemEntry(fs.ShortDateFormat)));
    cbxTimeFormat->clear();
    cbxTimeFormat->addItem(Q(SystemEntry(fs.LongTimeFormat)));
    cbxFileExt->clear();
    cbxFileExt->addItems({"csv", "txt"});
}

void TForm1::FormCreate()
{
    // Must be saved before the first ApplySettings, which overwrites
    // FormatSettings.DecimalSeparator with the chosen one.
    FStartDecimalSeparator = FormatSettings.DecimalSeparator;
    LoadLanguageRes();

    SelectIndex(cbxColumn, RegCsv.iListSeparator);
    SelectIndex(cbxDecimal, RegCsv.iDecimalSeparator);
    SelectIndex(cbxNumber, RegCsv.iNumberFormat);
    SelectIndex(cbxNaN, RegCsv.iNanFormat);
    SelectIndex(cbxTimeColumn, RegCsv.iTimeColumn);
    // A stored index other than 0 stands for a typed format, which is no entry of the box and so
    // is restored as text.
    if (RegCsv.iDateFormat != 0) cbxDateFormat->setEditText(Q(RegCsv.sDateFormat));
    else cbxDateFormat->setCurrentIndex(0);
    if (RegCsv.iTimeFormat != 0) cbxTimeFormat->setEditText(Q(RegCsv.sTimeFormat));
    else cbxTimeFormat->setCurrentIndex(0);
    // 0 is "csv" and 1 is "txt"; with any other index the stored text is shown.
    if (RegCsv.iFileExt == 0 || RegCsv.iFileExt == 1) cbxFileExt->setCurrentIndex(RegCsv.iFileExt);
    else cbxFileExt->setEditText(Q(RegCsv.sFileExt));

    SetToolTitle("Csv");

    // Two arguments are the input and the output. With three, the first is a switch and the files
    // move to places 2 and 3.
    if (ParamCount() == 2 && !ParamStr(2).empty()) {
        FAutoExit = true;
        ShowSettings(false);
        // The converter copies CsvOptions when it is created, so the settings must be applied
        // before StartConversion.
        ApplySettings();
        StartConversion(ParamStr(1), ParamStr(2));
    } else if (ParamCount() == 3) {
        // Must be set before StartConversion, which chooses by it where defect reports go.
        if (GetParamValue("q:", "") == "y") FShowMainForm = false;
        FAutoExit = true;
        ApplySettings();
        StartConversion(ParamStr(2), ParamStr(3));
    } else {
        FAutoExit = false;
        // The box signals only a change of its index, so this call makes the format rows fit
        // whatever choice was restored.
        cbxTimeColumnChange();
        ShowSettings(true);
    }
}

// GroupBox3 is left alone, so the status line stays visible during a conversion started from the
// command line.
void TForm1::ShowSettings(bool Show)
{
    GroupBox1->setVisible(Show);
    GroupBox2->setVisible(Show);
}

void TForm1::cbxTimeColumnChange()
{
    // Only the layouts 2 to 5 write a date and time. For 0 (per template) and 1 (seconds) the two
    // format rows are hidden, but ApplySettings still reads their boxes.
    const bool bDateTime = cbxTimeColumn->currentIndex() > 1;
    for (QWidget* w : std::initializer_list<QWidget*>{lblDateFormat, cbxDateFormat, lblTimeFormat, cbxTimeFormat})
        w->setVisible(bDateTime);
}

void TForm1::ApplySettings()
{
    RegCsv.iListSeparator = cbxColumn->currentIndex();
    RegCsv.iDecimalSeparator = cbxDecimal->currentIndex();
    RegCsv.iNumberFormat = cbxNumber->currentIndex();
    RegCsv.iNanFormat = cbxNaN->currentIndex();
    RegCsv.iTimeColumn = cbxTimeColumn->currentIndex();
    // In an editable box currentIndex can still name the old entry after the user has typed
    // something else, so the index is looked up by the shown text.
    RegCsv.iDateFormat = TypedIndex(cbxDateFormat);
    // For the system entry this is the whole label, such as "Systemeinstellung [...]";
    // ApplyCsvSettings below replaces it with the real format because the index is 0.
    RegCsv.sDateFormat = cbxDateFormat->currentText().toStdString();
    RegCsv.iTimeFormat = TypedIndex(cbxTimeFormat);
    RegCsv.sTimeFormat = cbxTimeFormat->currentText().toStdString();
    // Gets the separator saved at the start, because FormatSettings may already hold the choice of
    // an earlier call.
    ApplyCsvSettings(RegCsv, CsvOptions, FormatSettings, FStartDecimalSeparator);

    // Comes before the two reads below, so that a refused extension is stored as index 0 with the
    // text "csv".
    if (!IsPlainFileExt(cbxFileExt->currentText().toStdString())) cbxFileExt->setCurrentIndex(0);
    RegCsv.iFileExt = TypedIndex(cbxFileExt);
    RegCsv.sFileExt = cbxFileExt->currentText().toStdString();
}

void TForm1::btnStartClick()
{
    // The pointer stays set until the last answer; a second start would overwrite it and lose the
    // running worker.
    if (FConvertThread) return;
    ApplySettings();
    std::string sFile;
    if (!QirDlg.OpenQirFile(RegCommon.sRegFileDir, sFile)) return;
    // Keeps the full name of the chosen file, which is handed to OpenQirFile the next time.
    RegCommon.sRegFileDir = sFile;
    // With "txt" chosen, "a.qir" is converted into "a.txt". Outputs named on the command line do
    // not use this extension.
    StartConversion(sFile, ReplaceFileExt(sFile, "." + RegCsv.sFileExt));
}

void TForm1::btnSaveClick()
{
    // Takes over what the boxes show now, so changes made since the last conversion are saved too.
    ApplySettings();
    WriteSettings("qir2csv.exe");
}

// Expects the settings to be applied already. The defect flag and the last status belong to one
// conversion and are reset, so that an earlier run cannot affect this one's exit code or message.
void TForm1::StartConversion(const std::string& sInpFile, const std::string& sOutFile)
{
    SetIdle(false);
    FDefect = false;
    FLastStatus.clear();
    // Without a window (or a display) nobody could close a box: the defect goes
    // to standard error and into the exit code instead.
    std::function<void(const std::string&)> defect = [](const std::string& sText) { QirDlg.ShowErrMsg(sText); };
    if (!FShowMainForm || QirDlg.bUnattended)
        defect = [this](const std::string& sText) {
            std::fprintf(stderr, "%s\n", sText.c_str());
            FDefect = true;
        };
    // The worker starts at once, but its answers run in the main thread, which is still busy here,
    // so FConvertThread is set before CsvAnswer uses it. The handler holds this window, which is
    // why the destructor detaches it.
    FConvertThread = TConvertThread::Create([this](unsigned Index, const std::string& sText) { CsvAnswer(Index, sText); },
                                            sInpFile, sOutFile, std::move(defect));
}

// The Exit button is left enabled, since closing the window is how the user stops a conversion.
void TForm1::SetIdle(bool bIdle)
{
    btnStart->setEnabled(bIdle);
    btnSave->setEnabled(bIdle);
    GroupBox2->setEnabled(bIdle);
}

void TForm1::CsvAnswer(unsigned Index, const std::string& sText)
{
    // Also runs for status texts, so the code goes back to 0 until the final result overwrites it.
    ProgramExitCode = static_cast<int>(Index);
    if (Index == 0) {
        Edit1->setText(Q(sText));
        FLastStatus = sText;
        return;
    }
    // The status line names the file written, or says why there is none.
    const TCsvConverter& c = FConvertThread->Converter();
    // The last status text stays in front, so "X" becomes "X [out.csv]".
    if (Index == csvDone) Edit1->setText(Edit1->text() + " [" + Q(c.OutFile()) + "]");
    else if (Index >= csvFailed && FLastStatus.empty()) Edit1->setText(Q(Format(rsCsvInputOpen, {c.InpFile()})));
    if (!FShowMainForm || QirDlg.bUnattended) {
        // No status line to read: a failure's text goes to standard error.
        if (Index != csvDone) std::fprintf(stderr, "%s\n", Edit1->text().toStdString().c_str());
        // A finished conversion with a defect report ends with 1000 instead of 1, as in
        // RunCsvBatch.
        if (Index == csvDone && FDefect) ProgramExitCode = static_cast<int>(csvFailed);
    }
    // Not earlier, because c above refers to the converter inside the thread object. The thread
    // frees itself after this answer, so the pointer must not be kept.
    FConvertThread = nullptr;
    SetIdle(true);
    // Comes after the pointer is dropped and the window is idle, so that the close meets a
    // finished conversion.
    if (FAutoExit) close();
}

// Needs a running conversion, since the pointer is not checked. It only asks: the worker stops
// before its next block and still sends its last answer.
void TForm1::StopJob() { FConvertThread->Terminate(); }

// The first request during a conversion is refused: it asks the worker to stop and starts the
// timer. The next one, from the timer or the user, is accepted whether or not the answer has come;
// if it has not, the destructor detaches the handler.
void TForm1::closeEvent(QCloseEvent* e)
{
    if (JobRunning()) {
        if (!ExitTimer.isActive()) {
            StopJob();
            ExitTimer.start();
            e->ignore();
            return;
        }
        // Asked again (or the timer ran out): close without the answer.
    }
    // The timer repeats, so without this it would call close() again every second.
    ExitTimer.stop();
    e->accept();
    emit Closed();
}
