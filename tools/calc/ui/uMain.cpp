#include "tools/calc/ui/uMain.h"

#include "foundation/ui/uListFit.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uSettingsFile.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "tools/calc/uCalcExpress.h"
#include "tools/calc/uCalcThread.h"
#include "tools/common/uToolTexts.h"
#include "tools/calc/ui/uHelp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace calcui {

int ProgramExitCode = 0;

namespace {

using toolui::Fmt;
using toolui::Q;

TResString rsLabel1("gelesene Kurven");
TResString rsLabel2("zu schreibende Kurven");
TResString rsLabel3("Status:");
TResString rsBtnOpen("Öffnen");
TResString rsBtnCalc("Berechnen");
TResString rsBtnCancel("Abbrechen");
TResString rsBtnClose("Beenden");
TResString rsMenTemplate("Vorlage");
TResString rsMenTemplateRead("Lesen");
TResString rsMenTemplateWrite("Schreiben");
TResString rsMenTemplateDelete("Löschen der zu schreibenden Kurve");
TResString rsColCurve("Kurve");
TResString rsColModul("Modul");
TResString rsColSensor("Sensor");
TResString rsColUnit("Einheit");
TResString rsColFormula("Berechnungsformel");
TResString rsDeleteLine("Kurve %s löschen");
TResString rsFileOpened("Datei geöffnet..");
TResString rsCalcDone("Berechnung erfolgreich durchgeführt..");
TResString rsCalcErrors("Berechnung mit %s Fehler(n) durchgeführt..");
TResString rsAborted("Abbruch..");
TResString rsBlockRead("Block %s wird gelesen..");
TResString rsValueCalc("Wert %s wird berechnet..");
TResString rsBlockWritten("Block %s wird geschrieben..");
TResString rsFormulaError("Formel-Fehler in Kurve %s");
TResString rsVariableError("Variablen-Fehler in Kurve %s");
TResString rsCalcCannotWrite("Datei [%s] kann nicht geschrieben werden !");
TResString rsNoCalcTemplate("Keine Vorlage mit berechneten Kurven für [%s] !");
TResString rsNoCurveError("Die Formel der Kurve %s verwendet keine Kurve !");
TResString rsCalcSameFile("Eingabe- und Ausgabedatei müssen verschieden sein !");
TResString rsNoValuesError("Die Kurve %s in der Formel der Kurve %s enthält keinen Wert !");
TResString rsFirstCalcError("Erster Fehler in Kurve %s bei %s s: %s.");
TResString rsWhyRange("ein Wert außerhalb des Bereichs einer Funktion (etwa die Wurzel oder der Logarithmus einer "
                      "negativen Zahl)");
TResString rsWhyZeroDivide("eine Division durch 0");
TResString rsWhyOverflow("ein zu großes Ergebnis");
TResString rsWhyUnknown("ein Wert außerhalb des Bereichs einer Funktion, eine Division durch 0 oder ein zu großes "
                        "Ergebnis");
TResString rsCannotReadTemplate("Kann Vorlage [%s] nicht lesen !");

const TLanguageRes cTable[] = {
    {&rsLabel1, "imported curves", "gelesene Kurven", "Courbes enregistrées"},
    {&rsLabel2, "curves to be plotted", "zu schreibende Kurven", "Courbes à enregistrer"},
    {&rsLabel3, "State:", "Status:", "État :"},
    {&rsBtnOpen, "Open", "Öffnen", "Ouvrir"},
    {&rsBtnCalc, "Calculate", "Berechnen", "Calculer"},
    {&rsBtnCancel, "Cancel", "Abbrechen", "Annuler"},
    {&rsBtnClose, "Exit", "Beenden", "Quitter"},
    {&rsMenTemplate, "Template", "Vorlage", "Modèle"},
    {&rsMenTemplateRead, "Read", "Lesen", "Lecture"},
    {&rsMenTemplateWrite, "Write", "Schreiben", "Enregistrer"},
    {&rsMenTemplateDelete, "Delete plotted curve", "Löschen der zu schreibenden Kurve", "Effacer la courbe à enregistrer"},
    {&rsHelpTitle, "Help", "Hilfe", "Aide"},
    {&rsHelpClose, "Close", "Schliessen", "Fermer"},
    {&rsColCurve, "Curve", "Kurve", "Courbes"},
    {&rsColModul, "Module", "Modul", "Module"},
    {&rsColSensor, "Sensor", "Sensor", "Capteur"},
    {&rsColUnit, "Unit", "Einheit", "Unité"},
    {&rsColFormula, "Formula", "Berechnungsformel", "Formule de calcul"},
    {&rsFileOpened, "File opened..", "Datei geöffnet..", "Fichier ouvert.."},
    {&rsCalcDone, "Calculation completed successfully..", "Berechnung erfolgreich durchgeführt..",
     "Calcul effectué avec succès.."},
    {&rsCalcErrors, "Calculation completed with %s error(s) ..", "Berechnung mit %s Fehler(n) durchgeführt..",
     "Calcul effectué avec %s erreur(s) .."},
    {&rsAborted, "Aborted..", "Abbruch..", "Annulé .."},
    {&rsBlockRead, "Reading block %s..", "Block %s wird gelesen..", "Lecture du bloc %s en cours.."},
    {&rsValueCalc, "Calculating value %s..", "Wert %s wird berechnet..", "Calcul de valeur %s en cours.."},
    {&rsBlockWritten, "Writing block %s..", "Block %s wird geschrieben..", "Enregistrement du bloc %s en cours.."},
    {&rsFormulaError, "Formula error in curve %s", "Formel-Fehler in Kurve %s", "Erreur de formule sur courbe %s"},
    {&rsVariableError, "Variable error in curve %s", "Variablen-Fehler in Kurve %s", "Erreur de variable sur courbe %s"},
    {&rsCannotOpenFile, "Cannot open file [%s] !", "Kann Datei [%s] nicht öffnen !", "Impossible d’ouvrir le fichier [%s] !"},
    {&rsDeleteLine, "Delete curve %s", "Kurve %s löschen", "Supprimer la courbe %s"},
    {&rsCalcCannotWrite, "File [%s] cannot be written !", "Datei [%s] kann nicht geschrieben werden !",
     "Impossible d’écrire le fichier [%s] !"},
    {&rsNoCalcTemplate, "No template with calculated curves for [%s] !",
     "Keine Vorlage mit berechneten Kurven für [%s] !", "Aucun modèle avec des courbes calculées pour [%s] !"},
    {&rsNoCurveError, "The formula of curve %s uses no curve !", "Die Formel der Kurve %s verwendet keine Kurve !",
     "La formule de la courbe %s n’utilise aucune courbe !"},
    {&rsCalcSameFile, "Input and output files must be different !",
     "Eingabe- und Ausgabedatei müssen verschieden sein !",
     "Les fichiers d’entrée et de sortie doivent être différents !"},
    {&rsNoValuesError, "Curve %s in the formula of curve %s holds no value !",
     "Die Kurve %s in der Formel der Kurve %s enthält keinen Wert !",
     "La courbe %s de la formule de la courbe %s ne contient aucune valeur !"},
    {&rsFirstCalcError, "First error in curve %s at %s s: %s.", "Erster Fehler in Kurve %s bei %s s: %s.",
     "Première erreur sur la courbe %s à %s s : %s."},
    {&rsWhyRange, "a value outside the range of a function (such as the square root or the logarithm of a negative "
                  "number)",
     "ein Wert außerhalb des Bereichs einer Funktion (etwa die Wurzel oder der Logarithmus einer negativen Zahl)",
     "une valeur hors du domaine d’une fonction (comme la racine carrée ou le logarithme d’un nombre négatif)"},
    {&rsWhyZeroDivide, "a division by 0", "eine Division durch 0", "une division par 0"},
    {&rsWhyOverflow, "a result that is too large", "ein zu großes Ergebnis", "un résultat trop grand"},
    {&rsWhyUnknown, "a value outside the range of a function, a division by 0 or a result that is too large",
     "ein Wert außerhalb des Bereichs einer Funktion, eine Division durch 0 oder ein zu großes Ergebnis",
     "une valeur hors du domaine d’une fonction, une division par 0 ou un résultat trop grand"},
    {&rsCannotReadTemplate, "Cannot read template [%s] !", "Kann Vorlage [%s] nicht lesen !",
     "Impossible de lire le modèle [%s] !"},
    {&rsHelpText,
     "This program calculates new curves from the existing curves of a measurement file.\n"
     "\n"
     "1. Open a measurement file.\n"
     "2. Drag the wanted curves from the imported curves to the curves to be plotted.\n"
     "3. Adjust the curves to be plotted (module, sensor, unit, formula);\n"
     "   they can be saved as a template.\n"
     "4. Calculate and save the new measurement file.\n"
     "\n"
     "The capital letters of the imported curves link the two lists: A is the first curve, B the second, ...\n"
     "\n"
     "Operators: +  -  *  /  ^\n"
     "Instead of x^y with an expression as exponent write exp(y*ln(x)).\n"
     "Brackets: ( )\n"
     "\n"
     "Functions: sqrt, ln, exp, abs, sgn, cos, sin, tan, ctg, arcsin, arccos, arctan, arcctg,\n"
     "sinh, cosh, tanh, ctgh, togglesign\n",
     cHelpTextGerman,
     "Ce programme calcule de nouvelles courbes à partir des courbes d'un fichier de mesure.\n"
     "\n"
     "1. Ouvrez un fichier de mesure.\n"
     "2. Faites glisser les courbes voulues des courbes enregistrées vers les courbes à enregistrer.\n"
     "3. Adaptez les courbes à enregistrer (module, capteur, unité, formule de calcul) ;\n"
     "   elles peuvent être sauvegardées comme modèle.\n"
     "4. Calculez et enregistrez le nouveau fichier de mesure.\n"
     "\n"
     "Les lettres majuscules des courbes enregistrées relient les deux listes : A est la première courbe, B la deuxième, ...\n"
     "\n"
     "Opérateurs : +  -  *  /  ^\n"
     "Au lieu de x^y avec une expression comme exposant, écrivez exp(y*ln(x)).\n"
     "Parenthèses : ( )\n"
     "\n"
     "Fonctions : sqrt, ln, exp, abs, sgn, cos, sin, tan, ctg, arcsin, arccos, arctan, arcctg,\n"
     "sinh, cosh, tanh, ctgh, togglesign\n"},
};

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The formula text for the calculation: every "=" a blank, trimmed.
std::string FormulaText(const std::string& sCell)
{
    std::string s = sCell;
    for (char& c : s)
        if (c == '=') c = ' ';
    return Trim(s);
}

std::string CellText(const QTableWidget* g, int Row, int Col)
{
    const QTableWidgetItem* it = g->item(Row, Col);
    return it ? it->text().toStdString() : std::string();
}

void SetCell(QTableWidget* g, int Row, int Col, const std::string& sText, bool bEditable = false)
{
    auto* it = new QTableWidgetItem(Q(sText));
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (bEditable) f |= Qt::ItemIsEditable;
    it->setFlags(f);
    g->setItem(Row, Col, it);
}

} // namespace

std::span<const TLanguageRes> CalcLanguageTable()
{
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(cTable, toolui::ToolLanguageTable());
    return table;
}

std::string TForm1::NormaliseFormula(const std::string& sText) { return "=" + FormulaText(sText); }

TForm1::TForm1(QWidget* parent) : TJobWindow(parent)
{
    auto* main = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    menTemplate = MainMenu->addMenu(QString());
    menTemplateRead = menTemplate->addAction(QString());
    menTemplateWrite = menTemplate->addAction(QString());
    menTemplate->addSeparator();
    menTemplateDelete = menTemplate->addAction(QString());
    menHelp = MainMenu->addAction(QString());
    menPopup = new QMenu(this);
    menDeleteLine = menPopup->addAction(QString());

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Panel2 = new QWidget(Splitter1);
    auto* l2 = new QVBoxLayout(Panel2);
    Label1 = new QLabel(Panel2);
    sgdIn = new TCalcGrid(false, Panel2);
    l2->addWidget(Label1);
    l2->addWidget(sgdIn, 1);
    Panel3 = new QWidget(Splitter1);
    auto* l3 = new QVBoxLayout(Panel3);
    Label2 = new QLabel(Panel3);
    sgdOut = new TCalcGrid(true, Panel3);
    sgdOut->Source = sgdIn;
    l3->addWidget(Label2);
    l3->addWidget(sgdOut, 1);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(1, 2);

    Panel1 = new QWidget(this);
    auto* l1 = toolui::PanelRow(Panel1);
    Panel7 = new QWidget(Panel1);
    auto* l7 = toolui::PanelRow(Panel7);
    btnOpen = new QPushButton(Panel7);
    btnCalc = new QPushButton(Panel7);
    l7->addWidget(btnOpen);
    l7->addWidget(btnCalc);
    Panel6 = new QWidget(Panel1);
    auto* l6 = toolui::PanelRow(Panel6);
    Label3 = new QLabel(Panel6);
    Edit1 = new QLineEdit(Panel6);
    Edit1->setReadOnly(true);
    btnClose = new QPushButton(Panel6);
    btnCancel = new QPushButton(Panel6); // at the place of btnClose, one of them shown
    l6->addWidget(Label3);
    l6->addWidget(Edit1, 1);
    l6->addWidget(btnClose);
    l6->addWidget(btnCancel);
    l1->addWidget(Panel7);
    l1->addWidget(Panel6, 1);

    main->setMenuBar(MainMenu);
    main->addWidget(Splitter1, 1);
    main->addWidget(Panel1);

    for (auto [w, name] : std::initializer_list<std::pair<QObject*, const char*>>{
             {sgdIn, "sgdIn"}, {sgdOut, "sgdOut"}, {Edit1, "Edit1"}, {btnOpen, "btnOpen"}, {btnCalc, "btnCalc"},
             {btnCancel, "btnCancel"}, {btnClose, "btnClose"}, {Panel2, "Panel2"}, {Panel3, "Panel3"},
             {Panel7, "Panel7"}, {MainMenu, "MainMenu"}})
        w->setObjectName(name);

    Form2 = new TForm2(this);
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnCalc, &QPushButton::clicked, this, [this] { btnCalcClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(menTemplate, &QMenu::aboutToShow, this, [this] {
        menTemplateWrite->setEnabled(OutHasRows());
        menTemplateDelete->setEnabled(OutHasRows());
    });
    connect(menTemplateRead, &QAction::triggered, this, [this] { menTemplateReadClick(); });
    connect(menTemplateWrite, &QAction::triggered, this, [this] { menTemplateWriteClick(); });
    connect(menTemplateDelete, &QAction::triggered, this, [this] { DeleteTemplateRows(); });
    connect(menHelp, &QAction::triggered, this, [this] { Form2->ShowHelp(); });
    connect(menDeleteLine, &QAction::triggered, this, [this] { DeleteRow(FPopupRow); });
    connect(sgdOut, &TCalcGrid::CurveDropped, this, [this](int s, int t) { DropCurve(s, t); });
    connect(sgdOut, &TCalcGrid::RowMoved, this, [this](int f, int t) { MoveRow(f, t); });
    connect(sgdOut, &TCalcGrid::DeletePressed, this, [this] {
        if (OutHasRows()) DeleteRow(sgdOut->currentRow());
    });
    connect(sgdOut, &TCalcGrid::NumberCellMenu, this, [this](int row, const QPoint& pos) {
        FPopupRow = row;
        menDeleteLine->setText(Q(Fmt(rsDeleteLine, std::to_string(row + 1))));
        menPopup->popup(pos);
    });
    connect(sgdOut, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    connect(sgdOut, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) { ItemChanged(it); });

    resize(900, 420);
    FormCreate();
}

TForm1::~TForm1()
{
    StopJob();
    ForgetJob(true);
}

void TForm1::LoadLanguageRes()
{
    toolui::SetTexts({{Label1, rsLabel1}, {Label2, rsLabel2}, {Label3, rsLabel3}, {btnOpen, rsBtnOpen},
                      {btnCalc, rsBtnCalc}, {btnCancel, rsBtnCancel}, {btnClose, rsBtnClose},
                      {menTemplate, rsMenTemplate}, {menTemplateRead, rsMenTemplateRead},
                      {menTemplateWrite, rsMenTemplateWrite}, {menTemplateDelete, rsMenTemplateDelete},
                      {menHelp, rsHelpTitle}});
}

void TForm1::FormCreate()
{
    LoadLanguageRes();
    FSettings = std::make_unique<TQisSettings>();
    FsTemplateFile = CheckFileExists(RegCommon.sRegTemplateFile) ? RegCommon.sRegTemplateFile : RegCommon.sRegFileDir;
    FInChannels = std::make_unique<TCalcChannels>();
    FOutChannels = std::make_unique<TCalcChannels>();
    FInChannels->sFilename = GetFilePath(RegCommon.sRegFileDir);
    FOutChannels->sFilename = GetFilePath(RegCommon.sRegFileDir);
    SetToolTitle("Calc");
    InitGrids();
    SetIdle(true);
    ReadCommandLine();
}

void TForm1::InitGrids()
{
    sgdIn->setColumnCount(4);
    sgdIn->setHorizontalHeaderLabels({Q(rsColCurve), Q(rsColModul), Q(rsColSensor), Q(rsColUnit)});
    sgdIn->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgdIn->setSelectionMode(QAbstractItemView::SingleSelection);
    sgdIn->setRowCount(1);
    sgdIn->setProperty("Tag", 0);
    sgdIn->setColumnWidth(0, 50);
    sgdOut->setColumnCount(5);
    sgdOut->setHorizontalHeaderLabels({Q(rsColCurve), Q(rsColModul), Q(rsColSensor), Q(rsColUnit), Q(rsColFormula)});
    sgdOut->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    sgdOut->setColumnWidth(0, 50);
    // Each head whole in every language.
    for (TCalcGrid* g : {sgdIn, sgdOut}) FitColumnsToHeads(g->horizontalHeader());
    // Both grids at least as wide as all their columns (the formula column as
    // its head), so the splitter's first place shows every column whole; the
    // window grows by what that needs.
    for (TCalcGrid* g : {sgdIn, sgdOut}) {
        const QHeaderView* h = g->horizontalHeader();
        int w = 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
        if (g->verticalHeader()->isVisible()) w += g->verticalHeader()->sizeHint().width();
        for (int c = 0; c < h->count(); ++c) w += std::max(h->sectionSize(c), h->sectionSizeHint(c));
        g->setMinimumWidth(w);
    }
    // The formula column takes the width that is left: no sideways scrolling.
    sgdOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgdOut->setSelectionMode(QAbstractItemView::SingleSelection);
    ResetOut();
    sgdIn->clearSelection();
    sgdOut->clearSelection();
}

bool AsksForCommandLineRun()
{
    for (const char* s : {"-i:", "-o:", "-t:"})
        if (!GetParamValue(s, "").empty()) return true;
    return false;
}

void TForm1::ReadCommandLine()
{
    const std::string sIn = GetParamValue("-i:", "");
    // A template that is there but cannot be read (no access, no file
    // descriptor left): the reason why no run starts.
    std::string unread, why;
    if (!sIn.empty() && CheckFileExists(sIn)) {
        const std::string candidates[] = {GetParamValue("-t:", ""), ReplaceFileExt(sIn, RegCommon.sRegTemplateExt),
                                          FsTemplateFile};
        for (const std::string& t : candidates) {
            if (t.empty() || !CheckFileExists(t)) continue;
            std::string text, w;
            if (ReadSettingsFile(t, text, &w) != TSettingsFileRead::Ok && !w.empty()) {
                if (unread.empty()) {
                    unread = t;
                    why = w;
                }
                continue;
            }
            FSettings->CalcList.Clear();
            FSettings->OpenCalcFile(t);
            if (FSettings->CalcList.Count() > 0) break;
        }
        if (FSettings->CalcList.Count() > 0) {
            FbAutoRun = true;
            FsAutoSaveFile = GetParamValue("-o:", "");
            MainMenu->hide();
            Splitter1->hide();
            Panel7->hide();
            resize(500, sizeHint().height());
            FillOut();
            OpenInput(sIn);
            return;
        }
        FSettings->CalcList.Clear();
    }
    FbAutoRun = false;
    // The window opens for the user, who learns why the command line did not run.
    if (!unread.empty()) Edit1->setText(Q(WithReason(Fmt(rsCannotReadTemplate, unread), why)));
    // Without a display no one can use the window that would open now: the
    // program says why there is no run and ends (exit code 0).
    if (QirDlg.bUnattended) {
        std::string s = unread.empty() ? Fmt(rsNoCalcTemplate, sIn) : WithReason(Fmt(rsCannotReadTemplate, unread), why);
        if (!CheckFileExists(sIn)) {
            // Why, in the words the calculation would give: missing, a folder, no access.
            std::string reason;
            try {
                TDataFile::CreateLoad(sIn);
            } catch (...) {
                reason = StreamErrorReason(std::current_exception());
            }
            s = WithReason(Fmt(rsCannotOpenFile, sIn), reason);
        }
        Edit1->setText(Q(s));
        std::fprintf(stderr, "%s\n", s.c_str());
        ProgramExitCode = 0;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// ---- grids ----

void TForm1::SetOutRows(bool bRows)
{
    sgdOut->setProperty("Tag", bRows ? 1 : 0);
    sgdIn->setProperty("Tag", FInChannels->Count() > 0 ? 1 : 0);
}

void TForm1::ResetOut()
{
    FbFilling = true;
    sgdOut->setRowCount(0);
    sgdOut->setRowCount(1);
    for (int c = 0; c < 5; ++c) SetCell(sgdOut, 0, c, "");
    FbFilling = false;
    SetOutRows(false);
}

void TForm1::Renumber()
{
    FbFilling = true;
    for (int r = 0; r < sgdOut->rowCount(); ++r) SetCell(sgdOut, r, 0, std::to_string(r + 1));
    FbFilling = false;
}

void TForm1::FillIn()
{
    const TCalcChannels& in = *FInChannels;
    sgdIn->setRowCount(std::max(1, in.Count()));
    for (int i = 0; i < in.Count(); ++i) {
        SetCell(sgdIn, i, 0, in[i].sCalcName);
        SetCell(sgdIn, i, 1, in[i].sModul);
        SetCell(sgdIn, i, 2, in[i].sSensor);
        SetCell(sgdIn, i, 3, in[i].sUnit);
    }
    SetOutRows(OutHasRows());
}

// sgdOut from the list of calculated channels.
void TForm1::FillOut()
{
    const TQisCalcList& l = FSettings->CalcList;
    if (l.Count() == 0) {
        ResetOut();
        return;
    }
    FbFilling = true;
    sgdOut->setRowCount(l.Count());
    for (int i = 0; i < l.Count(); ++i) {
        const TQisCalc& c = *l[i];
        SetCell(sgdOut, i, 1, c.sModulName.Value, true);
        SetCell(sgdOut, i, 2, c.sChannelName.Value, true);
        SetCell(sgdOut, i, 3, c.sUnit.Value, true);
        SetCell(sgdOut, i, 4, NormaliseFormula(c.sFormula.Value), true);
    }
    FbFilling = false;
    Renumber();
    SetOutRows(true);
}

void TForm1::DropCurve(int SourceRow, int TargetRow)
{
    if (SourceRow < 0 || SourceRow >= FInChannels->Count()) return;
    int target = 0;
    FbFilling = true;
    if (OutHasRows()) {
        target = TargetRow < 0 ? 0 : std::min(TargetRow, sgdOut->rowCount());
        sgdOut->insertRow(target);
    }
    const TCalcChannel& c = (*FInChannels)[SourceRow];
    SetCell(sgdOut, target, 1, c.sModul, true);
    SetCell(sgdOut, target, 2, c.sSensor, true);
    SetCell(sgdOut, target, 3, c.sUnit, true);
    SetCell(sgdOut, target, 4, NormaliseFormula(c.sCalcName), true);
    FbFilling = false;
    SetOutRows(true);
    Renumber();
    UpdateIdle();
}

void TForm1::MoveRow(int FromRow, int ToRow)
{
    const int n = sgdOut->rowCount();
    if (!OutHasRows() || FromRow < 0 || FromRow >= n || ToRow < 0 || ToRow >= n || FromRow == ToRow) return;
    FbFilling = true;
    std::vector<QTableWidgetItem*> items;
    for (int c = 0; c < 5; ++c) items.push_back(sgdOut->takeItem(FromRow, c));
    sgdOut->removeRow(FromRow);
    sgdOut->insertRow(ToRow);
    for (int c = 0; c < 5; ++c) sgdOut->setItem(ToRow, c, items[static_cast<std::size_t>(c)]);
    FbFilling = false;
    Renumber();
}

void TForm1::DeleteRow(int Row)
{
    if (!OutHasRows() || Row < 0 || Row >= sgdOut->rowCount()) return;
    if (sgdOut->rowCount() == 1) {
        ResetOut();
    } else {
        sgdOut->removeRow(Row);
        Renumber();
    }
    UpdateIdle();
}

void TForm1::CellClicked(int Row, int Col)
{
    if (!OutHasRows() || Col < 1 || Col > 4) return;
    FnGridCol = Col;
    FnGridRow = Row;
    FsGridText = CellText(sgdOut, Row, Col);
    if (QTableWidgetItem* it = sgdOut->item(Row, Col)) sgdOut->editItem(it);
}

void TForm1::ItemChanged(QTableWidgetItem* Item)
{
    if (FbFilling || Item->column() != 4) return;
    const std::string s = NormaliseFormula(Item->text().toStdString());
    if (Item->text().toStdString() == s) return;
    FbFilling = true;
    Item->setText(Q(s));
    FbFilling = false;
}

// ---- templates ----

void TForm1::ReadTemplate(const std::string& sFile)
{
    FsTemplateFile = sFile;
    FSettings->OpenCalcFile(sFile); // appends to what was read before
    FillOut();
    UpdateIdle();
}

void TForm1::WriteTemplate(const std::string& sFile)
{
    FsTemplateFile = sFile;
    FSettings->CalcList.Clear();
    if (OutHasRows()) {
        for (int r = 0; r < sgdOut->rowCount(); ++r) {
            TQisCalc* c = FSettings->CalcList.Add();
            c->sModulName.Value = CellText(sgdOut, r, 1);
            c->sChannelName.Value = CellText(sgdOut, r, 2);
            c->sUnit.Value = CellText(sgdOut, r, 3);
            c->sFormula.Value = CellText(sgdOut, r, 4);
        }
    }
    FSettings->SaveCalcFile(sFile);
}

void TForm1::DeleteTemplateRows()
{
    ResetOut();
    FSettings->CalcList.Clear();
    UpdateIdle();
}

void TForm1::menTemplateReadClick()
{
    std::string sFile;
    if (!QirDlg.OpenQisFile(FsTemplateFile, sFile)) return;
    ReadTemplate(sFile);
}

void TForm1::menTemplateWriteClick()
{
    std::string sFile;
    if (!QirDlg.SaveQisFile(FsTemplateFile, false, sFile)) return;
    WriteTemplate(sFile);
}

// ---- calculation ----

void TForm1::btnOpenClick()
{
    std::string sFile;
    if (!QirDlg.OpenQirFile(FInChannels->sFilename, sFile)) return;
    OpenInput(sFile);
}

void TForm1::btnCalcClick()
{
    std::string sFile;
    if (!QirDlg.SaveQirFile(FInChannels->sFilename, true, sFile)) return;
    StartCalculation(sFile);
}

void TForm1::OpenInput(const std::string& sFile)
{
    sgdIn->setRowCount(0);
    sgdIn->setRowCount(1);
    FInChannels->Clear();
    FInChannels->sFilename = sFile;
    SetOutRows(OutHasRows());
    StartThread(TCalcThread::cmReadList);
}

void TForm1::StartCalculation(const std::string& sFile)
{
    TCalcChannels& out = *FOutChannels;
    out.Clear();
    out.sFilename = sFile;
    if (OutHasRows()) {
        for (int r = 0; r < sgdOut->rowCount(); ++r) {
            TCalcChannel& c = out.Add();
            c.sModul = CellText(sgdOut, r, 1);
            c.sSensor = CellText(sgdOut, r, 2);
            c.sUnit = CellText(sgdOut, r, 3);
            c.sFormel = FormulaText(CellText(sgdOut, r, 4));
        }
    }
    StartThread(TCalcThread::cmCalculate);
}

void TForm1::StartThread(int Mode)
{
    SetIdle(false);
    FnJobMode = Mode;
    TCalcThread::Create(Handle(), Mode, *FInChannels, *FOutChannels, NewJob());
}

void TForm1::btnCancelClick()
{
    if (Busy()) {
        StopJob();
        return;
    }
    QApplication::beep();
    SetIdle(true);
}

void TForm1::SetIdle(bool bIdle)
{
    btnOpen->setEnabled(bIdle);
    btnClose->setVisible(bIdle);
    btnCancel->setVisible(!bIdle);
    Panel2->setEnabled(bIdle);
    Panel3->setEnabled(bIdle);
    UpdateIdle();
}

void TForm1::UpdateIdle()
{
    const bool bCurves = FInChannels && FInChannels->Count() > 0;
    sgdIn->setEnabled(bCurves);
    btnCalc->setEnabled(bCurves && OutHasRows() && !Busy());
}

void TForm1::ShowError(const std::string& sText)
{
    Edit1->setText(Q(sText));
    // A command-line run closes by itself: its failure goes to standard error.
    if (!FbAutoRun) QirDlg.ShowErrMsg(sText);
    else std::fprintf(stderr, "%s\n", sText.c_str());
}

void TForm1::ShowCancelled()
{
    // A stopped run is no success and no failure of the calculation: the code
    // of a cancelled job, as the other tools end with, and a command-line run
    // says so on standard error.
    ProgramExitCode = cCalcCancelled;
    Edit1->setText(Q(rsAborted));
    if (FbAutoRun) std::fprintf(stderr, "%s\n", rsAborted.Text().c_str());
}

std::string TForm1::FirstCalcErrorText()
{
    if (CalcErrors.nFirstChannel < 0) return {};
    const std::optional<TCalcMathKind>& kind = CalcErrors.FirstWhy;
    const TResString& why = kind == TCalcMathKind::Range        ? rsWhyRange
                            : kind == TCalcMathKind::ZeroDivide ? rsWhyZeroDivide
                            : kind == TCalcMathKind::Overflow   ? rsWhyOverflow
                                                                : rsWhyUnknown;
    return Format(rsFirstCalcError,
                  {std::to_string(CalcErrors.nFirstChannel + 1), FloatToStr(CalcErrors.dFirstSeconds), why.Text()});
}

bool TForm1::UsesCurve(int Row) const
{
    if (Row < 0 || Row >= FOutChannels->Count()) return true;
    TCalcExpress e;
    try {
        e.SetFormula((*FOutChannels)[Row].sFormel);
    } catch (...) {
        return true;
    }
    return e.Variables.Count() > 0;
}

void TForm1::WMWorkThread(const TMessage& m)
{
    const std::string n = std::to_string(m.lParam);
    switch (m.wParam) {
    case tmDONE:
        // The lists are the window's again once the thread says it is done.
        ForgetJob(true);
        if (m.lParam == TCalcThread::cmReadList) {
            FillIn();
            Edit1->setText(Q(rsFileOpened));
            SetIdle(true);
            // A close asked meanwhile (a stop) ends the run here, cancelled.
            if (FbAutoRun) {
                if (ClosingWhenDone()) ShowCancelled();
                else StartCalculation(FsAutoSaveFile);
            }
        } else {
            if (CalcErrors.Math > 0) {
                // Values that could not be computed are no failure, but the
                // user learns where the first one is and why.
                const std::string s =
                    WithReason(Fmt(rsCalcErrors, std::to_string(CalcErrors.Math)), FirstCalcErrorText());
                Edit1->setText(Q(s));
                if (FbAutoRun) std::fprintf(stderr, "%s\n", s.c_str());
            } else {
                Edit1->setText(Q(rsCalcDone.Text()));
            }
            ProgramExitCode = 1;
            SetIdle(true);
            if (FbAutoRun) CloseWhenDone();
        }
        JobEnded();
        break;
    case tmERROR: {
        ForgetJob(true);
        std::string s;
        if (m.lParam == 40 && CalcErrors.nType == ceFormula) {
            s = Fmt(rsFormulaError, std::to_string(CalcErrors.nChannel + 1));
        } else if (m.lParam == 40 && CalcErrors.nType == ceVariable) {
            s = Fmt(rsVariableError, std::to_string(CalcErrors.nChannel + 1));
        } else if (m.lParam == 40 && CalcErrors.nType == ceInput) {
            s = WithReason(Fmt(rsCannotOpenFile, FInChannels->sFilename), CalcErrors.sReason);
        } else if (m.lParam == 40 && CalcErrors.nType == ceOutput && CalcErrors.bSameFile) {
            s = rsCalcSameFile.Text();
        } else if (m.lParam == 40 && CalcErrors.nType == ceOutput) {
            s = WithReason(Fmt(rsCalcCannotWrite, FOutChannels->sFilename), m.sText);
        } else if (m.lParam == 40 && CalcErrors.nType == ceMerge && !UsesCurve(CalcErrors.nChannel)) {
            s = Fmt(rsNoCurveError, std::to_string(CalcErrors.nChannel + 1));
        } else if (m.lParam == 40 && CalcErrors.nType == ceMerge && CalcErrors.nInput >= 0) {
            s = Format(rsNoValuesError, {CalcName(CalcErrors.nInput), std::to_string(CalcErrors.nChannel + 1)});
        } else if (m.lParam == 40 && CalcErrors.nType == ceDamaged) {
            s = CalcErrors.sReason; // the input and where it breaks off
        } else if (m.lParam == 40 && CalcErrors.nType == ceResources) {
            // The output was not written, for the system's reason; a list
            // being read has no output to name.
            const std::string out = FnJobMode == TCalcThread::cmCalculate ? FOutChannels->sFilename
                                    : FbAutoRun                            ? FsAutoSaveFile
                                                                           : std::string();
            s = out.empty() ? CalcErrors.sReason : WithReason(Fmt(rsCalcCannotWrite, out), CalcErrors.sReason);
        } else {
            s = GetExceptionText(static_cast<int>(m.lParam), m.sText);
        }
        SetIdle(true);
        if (m.lParam == 3) {
            ShowCancelled();
        } else {
            ProgramExitCode = 0;
            ShowError(s);
        }
        if (FbAutoRun) CloseWhenDone();
        JobEnded();
        break;
    }
    case tmPROGRESS: Edit1->setText(Q(Fmt(rsBlockRead, n))); break;
    case tmCALC_PROGRESS: Edit1->setText(Q(Fmt(rsValueCalc, n))); break;
    case tmBLOCK_WRITTEN: Edit1->setText(Q(Fmt(rsBlockWritten, n))); break;
    default: break;
    }
}

} // namespace calcui
