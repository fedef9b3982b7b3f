/*
 * Lets the user list input files, name an output file and run the concatenation in a worker
 * thread, showing its progress and result. The grid holds the inputs in reading order, or one
 * blank row when there are none, and much of the code relies on that blank row. Changes to the
 * list or the output name end in UpdateButtons, which derives the enabled buttons from them. Start
 * locks the controls through SetBusy and hands the file list to the thread; its messages come back
 * to WMWorkThread, which unlocks them on success or failure.
 */
#include "tools/concat/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "tools/common/uToolTexts.h"
#include "tools/concat/uConcatThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using toolui::Fmt;
using toolui::Q;

// These start texts equal the German ones in cTable. A %s is filled by Fmt with a block count or a
// file name.
TResString rsDone("Erfolgreich beendet..");
TResString rsBlockRead("Block %s wird gelesen..");
TResString rsBlockWritten("Block %s wird geschrieben..");
TResString rsAborted("Abbruch..");
TResString rsCannotOpen("Datei [%s] kann nicht geöffnet werden !");
TResString rsTooFew("FEHLER: Zu wenige Dateien angegeben !");
TResString rsOverlap("FEHLER: Zeitüberlappung in Datei [%s] aufgetreten !");
TResString rsNoData("FEHLER: Keine Daten zum Schreiben !");
TResString rsFailed("FEHLER !");
TResString rsLabel1("1. Eingangsdateien wählen :");
TResString rsLabel2("2. Ausgangsdatei wählen :");
TResString rsLabel3("3. Berechnen :");
TResString rsAdd("Hinzufügen");
TResString rsSort("Sortieren");
TResString rsDeleteAll("Alle löschen");
TResString rsDeleteLine("Zeile löschen");
TResString rsSelect("Auswählen");
TResString rsStart("Start");
TResString rsStop("Stopp");
TResString rsNo("Nr.");
TResString rsFile("Datei");
TResString rsTwoHours("2 Stunden bei erster Datei abziehen");

// Each row ties a text, by address, to its English, German and French versions. A %s has to be
// kept in every version of a text.
const TLanguageRes cTable[] = {
    {&rsDone, "Concatenation successfully completed.", "Erfolgreich beendet..", "Procédure achevée avec succès."},
    {&rsBlockRead, "Reading block no. %s ..", "Block %s wird gelesen..", "Lecture bloc no %s .."},
    {&rsBlockWritten, "Writing block no. %s ..", "Block %s wird geschrieben..", "Enregistrement  bloc no. %s .."},
    {&rsAborted, "Cancelled..", "Abbruch..", "Annulé .."},
    {&rsCannotOpen, "Cannot open file [%s] !", "Datei [%s] kann nicht geöffnet werden !",
     "Impossible d’ouvrir le fichier [%s] !"},
    {&rsTooFew, "ERROR: Just 1 file selected.", "FEHLER: Zu wenige Dateien angegeben !",
     "ERREUR : Le nombre de fichiers sélectionnés est insuffisant !"},
    {&rsOverlap, "ERROR: Time overlapping in file [%s] !", "FEHLER: Zeitüberlappung in Datei [%s] aufgetreten !",
     "ERREUR : Chevauchement  de temps dans le fichier [%s] !"},
    {&rsNoData, "ERROR: No data available !", "FEHLER: Keine Daten zum Schreiben !",
     "ERREUR : Aucune donnée à enregistrer !"},
    {&rsFailed, "ERROR !", "FEHLER !", "ERREUR !"},
    {&rsLabel1, "1. Select data source files :", "1. Eingangsdateien wählen :",
     "1. Sélectionner les fichiers de données source :"},
    {&rsLabel2, "2. Define destination file :", "2. Ausgangsdatei wählen :", "2. Définir le fichier de destination :"},
    {&rsLabel3, "3. Calculate :", "3. Berechnen :", "3. Calculer :"},
    {&rsAdd, "Add", "Hinzufügen", "Ajouter"},
    {&rsSort, "Sort", "Sortieren", "Trier"},
    {&rsDeleteAll, "Delete all", "Alle löschen", "Effacer tout"},
    {&rsDeleteLine, "Delete line", "Zeile löschen", "Effacer la ligne"},
    {&rsSelect, "Browse..", "Auswählen", "Parcourir.."},
    {&rsStart, "Start", "Start", "Démarrer"},
    {&rsStop, "Stop", "Stopp", "Arrêter"},
    {&rsNo, "No.", "Nr.", "No"},
    {&rsFile, "File", "Datei", "Fichier"},
    {&rsTwoHours, "subtract 2 hours from first file", "2 Stunden bei erster Datei abziehen",
     "Déduire 2 heures du premier fichier"},
};

using toolui::DataFolder;

// Top-level rows only: a row dropped on another goes before or after it.
class TFileGrid : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> OnMoved;

protected:
    void dropEvent(QDropEvent* e) override
    {
        // The base class moves the row first, so OnMoved sees the new order.
        QTreeWidget::dropEvent(e);
        if (OnMoved) OnMoved();
    }
};

} // namespace

std::span<const TLanguageRes> ConcatLanguageTable()
{
    // Static because the returned span points into this vector, which must outlive the call; it is
    // built on the first call.
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables({cTable, toolui::ToolLanguageTable(), ToolTextsLanguageTable()});
    return table;
}

namespace concatui {

// The order matters at the end: the texts need the finished widgets, DeleteAll puts in the blank
// row that stands for an empty list, and SetBusy then sets the buttons to match it.
TForm1::TForm1(QWidget* parent) : TJobWindow(parent)
{
    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    main->addWidget(Label1);
    auto* grid = new TFileGrid(this);
    // The local pointer keeps the derived type, which OnMoved needs below.
    StringGrid1 = grid;
    StringGrid1->setColumnCount(2);
    StringGrid1->setRootIsDecorated(false);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setDragDropMode(QAbstractItemView::InternalMove);
    StringGrid1->setDefaultDropAction(Qt::MoveAction);
    // Only the invisible root accepts drops. As the rows themselves lack that flag (see NewRow), a
    // dragged row can land between rows but not become a child of one.
    StringGrid1->invisibleRootItem()->setFlags(Qt::ItemIsDropEnabled);
    StringGrid1->header()->setSectionsMovable(false);
    StringGrid1->header()->setStretchLastSection(true);
    StringGrid1->header()->resizeSection(0, 40);
    auto* rows = new QHBoxLayout;
    rows->addWidget(StringGrid1, 1);
    auto* side = new QVBoxLayout;
    btnAdd = new QPushButton(this);
    btnSort = new QPushButton(this);
    btnDeleteAll = new QPushButton(this);
    btnDeleteLine = new QPushButton(this);
    for (QPushButton* b : {btnAdd, btnSort, btnDeleteAll, btnDeleteLine}) side->addWidget(b);
    side->addStretch(1);
    rows->addLayout(side);
    main->addLayout(rows, 1);
    Label2 = new QLabel(this);
    main->addWidget(Label2);
    auto* out = new QHBoxLayout;
    edtOutName = new QLineEdit(this);
    btnSelect = new QPushButton(this);
    out->addWidget(edtOutName, 1);
    out->addWidget(btnSelect);
    main->addLayout(out);
    Label3 = new QLabel(this);
    main->addWidget(Label3);
    auto* run = new QHBoxLayout;
    btnStart = new QPushButton(this);
    btnStop = new QPushButton(this);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    CheckBox1 = new QCheckBox(this);
    // Hidden from the start, yet Start reads its state; unchecked means no time shift.
    CheckBox1->setVisible(false);
    run->addWidget(btnStart);
    run->addWidget(btnStop);
    run->addWidget(Edit2, 1);
    run->addWidget(CheckBox1);
    main->addLayout(run);
    setFixedSize(793, 495);

    btnAdd->setObjectName("btnAdd");
    btnStart->setObjectName("btnStart");
    btnStop->setObjectName("btnStop");
    Edit2->setObjectName("Edit2");

    grid->OnMoved = [this] { UpdateButtons(); };
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnSort, &QPushButton::clicked, this, [this] { SortFiles(); });
    connect(btnDeleteAll, &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(btnDeleteLine, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopJob(); });
    connect(StringGrid1, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(edtOutName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // The marked row stays marked only for "Zeile löschen".
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal covers the whole application, so a push button in a dialog clears the marking
        // too. When the application loses the focus, now is null and the marking stays.
        if (now && now != btnDeleteLine && now != StringGrid1 && (now == edtOutName || now == Edit2 ||
                                                                  qobject_cast<QPushButton*>(now))) {
            StringGrid1->clearSelection();
            UpdateButtons();
        }
    });

    LoadLanguageRes();
    SetToolTitle("Concat", "Jov-Fyn "); // the edition's title has two blanks
    DeleteAll();
    SetBusy(false);
}

void TForm1::LoadLanguageRes()
{
    toolui::SetTexts({{Label1, rsLabel1}, {Label2, rsLabel2}, {Label3, rsLabel3}, {btnAdd, rsAdd}, {btnSort, rsSort},
                      {btnDeleteAll, rsDeleteAll}, {btnDeleteLine, rsDeleteLine}, {btnSelect, rsSelect},
                      {btnStart, rsStart}, {btnStop, rsStop}, {CheckBox1, rsTwoHours}});
    StringGrid1->setHeaderLabels({Q(rsNo), Q(rsFile)});
}

bool TForm1::GridEmpty() const
{
    // Empty means exactly one row with both columns blank. A grid without rows would not count as
    // empty, so code that clears the grid must add a row afterwards.
    return StringGrid1->topLevelItemCount() == 1 && StringGrid1->topLevelItem(0)->text(0).isEmpty() &&
           StringGrid1->topLevelItem(0)->text(1).isEmpty();
}

std::vector<std::string> TForm1::GridFiles() const
{
    std::vector<std::string> files;
    // Keeps the blank row from being passed on as a file without a name.
    if (GridEmpty()) return files;
    for (int i = 0; i < StringGrid1->topLevelItemCount(); ++i)
        files.push_back(StringGrid1->topLevelItem(i)->text(1).toStdString());
    return files;
}

void TForm1::Renumber()
{
    // The blank row must stay without a number, or GridEmpty would no longer recognise it.
    if (GridEmpty()) return;
    for (int i = 0; i < StringGrid1->topLevelItemCount(); ++i)
        StringGrid1->topLevelItem(i)->setText(0, QString::number(i + 1));
}

static QTreeWidgetItem* NewRow(const QString& sFile)
{
    // Has no owner yet; the tree takes it over when the caller adds it.
    auto* item = new QTreeWidgetItem;
    item->setText(1, sFile);
    // Rows move, but nothing is dropped into a row.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    return item;
}

void TForm1::AddFiles(std::vector<std::string> Files)
{
    if (Files.empty()) return;
    // Taken before sorting, so it is the first file as the dialog returned it. The next dialog
    // gets this path as its starting place.
    FsInDir = Files.front();
    // Only the new files are sorted, and they go after the rows already there: adding c and a to a
    // list with b gives b, a, c.
    std::sort(Files.begin(), Files.end());
    // Removes the blank row, which would otherwise stay as a first input without a name.
    if (GridEmpty()) StringGrid1->clear();
    for (const std::string& f : Files) StringGrid1->addTopLevelItem(NewRow(Q(f)));
    Renumber();
    UpdateButtons();
}

void TForm1::SortFiles()
{
    if (GridEmpty()) return;
    std::vector<std::string> files = GridFiles();
    // Compares character by character, not by number: file10 comes before file9.
    std::sort(files.begin(), files.end());
    // The row count has not changed since GridFiles, so there is one name for each row.
    for (int i = 0; i < StringGrid1->topLevelItemCount(); ++i)
        StringGrid1->topLevelItem(i)->setText(1, Q(files[static_cast<std::size_t>(i)]));
    UpdateButtons();
}

void TForm1::DeleteAll()
{
    StringGrid1->clear();
    // Restores the blank row that GridEmpty looks for.
    StringGrid1->addTopLevelItem(NewRow(""));
    StringGrid1->clearSelection();
    UpdateButtons();
}

void TForm1::DeleteLine()
{
    QTreeWidgetItem* item = StringGrid1->currentItem();
    // An item can stay current after its selection was cleared, so being current is not enough to
    // delete it.
    if (!item || !item->isSelected() || GridEmpty()) return;
    // Deleting the last row would leave a grid without rows, which is not the empty state;
    // DeleteAll puts the blank row in its place.
    if (StringGrid1->topLevelItemCount() == 1) {
        DeleteAll();
        return;
    }
    // Deleting the item also takes it out of the tree.
    delete item;
    StringGrid1->clearSelection();
    Renumber();
    UpdateButtons();
}

void TForm1::MoveRow(int From, int To)
{
    const int n = StringGrid1->topLevelItemCount();
    if (From < 0 || From >= n || To < 0 || To >= n || From == To) return;
    // Taking the item out does not delete it, and the rows behind it move up, so To is its final
    // place: with A, B, C, moving 0 to 2 leaves B, C and then gives B, C, A.
    QTreeWidgetItem* item = StringGrid1->takeTopLevelItem(From);
    StringGrid1->insertTopLevelItem(To, item);
    UpdateButtons();
}

void TForm1::UpdateButtons()
{
    // While a job runs, SetBusy alone decides. Without this return, a change of selection or text
    // could enable Start in the middle of a run.
    if (FbWait) return;
    const bool empty = GridEmpty();
    QTreeWidgetItem* item = StringGrid1->currentItem();
    btnDeleteAll->setEnabled(!empty);
    btnSort->setEnabled(!empty);
    btnDeleteLine->setEnabled(!empty && item && item->isSelected());
    // One input is enough to enable the button; the run itself reports too few files with
    // ckTooFew.
    btnStart->setEnabled(!empty && !edtOutName->text().isEmpty());
}

void TForm1::SetBusy(bool bBusy)
{
    // Has to be set before UpdateButtons is called below, which returns at once while it is true.
    FbWait = bBusy;
    for (QPushButton* b : {btnAdd, btnSort, btnDeleteAll, btnDeleteLine, btnSelect, btnStart}) b->setEnabled(!bBusy);
    btnStop->setEnabled(bBusy);
    StringGrid1->setEnabled(!bBusy);
    edtOutName->setReadOnly(bBusy);
    if (!bBusy) {
        // The loop above has just enabled these; they depend on the list and the selection, so
        // UpdateButtons decides on them again, as it does for Start.
        btnSort->setEnabled(false);
        btnDeleteAll->setEnabled(false);
        btnDeleteLine->setEnabled(false);
        UpdateButtons();
    }
}

void TForm1::btnAddClick()
{
    std::vector<std::string> files;
    // When the dialog gives no files, the list and the remembered path stay as they are.
    if (!QirDlg.OpenMultipleQirFile(FsInDir.empty() ? DataFolder() : FsInDir, files)) return;
    AddFiles(files);
}

void TForm1::btnSelectClick()
{
    // Starts at the last output chosen here, else at the last inputs added, else in the data
    // folder.
    const std::string dir = !FsOutDir.empty() ? FsOutDir : !FsInDir.empty() ? FsInDir : DataFolder();
    std::string file;
    if (!QirDlg.SaveQirFile(dir, true, file)) return;
    edtOutName->setText(Q(file));
    FsOutDir = file;
}

void TForm1::Start()
{
    // Tests the conditions itself, so a call that does not come from the button cannot start a
    // second job or one without files.
    if (FbWait || GridEmpty() || edtOutName->text().isEmpty()) return;
    SetBusy(true);
    Edit2->setText("Start..");
    // Entry 0 is the output and the inputs follow from 1, the numbering of ConcatErrors.nIndex.
    // The list is kept in a member so that WMWorkThread can find the failing file's name even
    // though the run is over.
    FFiles = {edtOutName->text().toStdString()};
    for (const std::string& f : GridFiles()) FFiles.push_back(f);
    // The shift is in days: -1.0 / 12 of a day is -2 hours. The returned thread pointer is not
    // kept; the job control from NewJob goes along with the call.
    TConcatThread::Create(Handle(), FFiles, CheckBox1->isChecked() ? -1.0 / 12 : 0, NewJob());
}

void TForm1::WMWorkThread(const TMessage& m)
{
    // For the progress messages lParam is the running block count; for tmERROR it is the error
    // code.
    const std::string n = std::to_string(m.lParam);
    switch (m.wParam) {
    case tmDONE:
    case tmERROR: {
        // Done and failed share this path, so the job is forgotten and the controls are unlocked
        // whichever way the run ends.
        ForgetJob();
        std::string s;
        bool box = false;
        if (m.wParam == tmDONE) {
            s = rsDone.Text();
        } else if (m.lParam == 3) {
            // A stop is shown in the status line only, without a beep or a box.
            s = rsAborted.Text();
        } else if (m.lParam == 40) {
            QApplication::beep();
            QApplication::beep();
            const int i = ConcatErrors.nIndex;
            // An index outside the list gives an empty name instead of reading past its end.
            const std::string file = i >= 0 && i < static_cast<int>(FFiles.size()) ? FFiles[static_cast<std::size_t>(i)] : "";
            switch (ConcatErrors.nKind) {
            // The output's failures with the system's reason.
            case ckOpen: s = WithReason(Fmt(rsCannotOpen, file), m.sText); break;
            case ckWrite: s = WithReason(Fmt(rsToolOutputWrite, file), m.sText); break;
            case ckTooFew: s = rsTooFew.Text(); break;
            case ckOverlap: s = Fmt(rsOverlap, file); break;
            case ckNoData: s = rsNoData.Text(); break;
            case ckDamaged: s = m.sText; break; // the input, where it breaks off
            default: s = rsFailed.Text(); break;
            }
        } else {
            s = GetExceptionText(static_cast<int>(m.lParam), m.sText);
            // Only errors other than a stop or a concatenation failure also get a message box.
            box = true;
        }
        Edit2->setText(Q(s));
        // Comes before the box and before JobEnded, so the window is no longer marked busy when
        // either of them runs.
        SetBusy(false);
        // When the window was only waiting for the job in order to close, the box is left out and
        // the closing goes on.
        if (ClosingWhenDone()) JobEnded();
        else if (box) QirDlg.ShowErrMsg(s);
        break;
    }
    case tmPROGRESS: Edit2->setText(Q(Fmt(rsBlockRead, n))); break;
    case tmCALC_PROGRESS: Edit2->setText(Q(Fmt(rsBlockWritten, n))); break;
    default: break;
    }
}

} // namespace concatui
