/*
 * Runs a modal dialog with three stacked pages on which the curve entries of a settings file are
 * listed, edited one at a time, or taken over from a second file. ShowQisFile loads the file into
 * FSettings; the handlers change that object in memory, refill the list from it and return to page
 * 0, and the save happens when the list page is accepted. Row i of a list stands for entry i of
 * its CurveList, so a list has to be refilled after each change. FEditIndex ties the entry page to
 * the list: it is set before the page opens and read when the entry is accepted.
 */
#include "panel/ui/uFrmTemplate.h"

#include "foundation/ui/uListFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "foundation/uNumbers.h"
#include "foundation/ui/uQirDlg1V0.h"

using namespace templ;

namespace {
// The settings object holds UTF-8 texts; its file reader and writer convert
// from and to the files' Windows-1252.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The button starts without a text; LoadLanguageRes sets it, except for btnColor, which gets its
// dots in the constructor.
QPushButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

// Least widths in pixels, in the order of the headings that LoadLanguageRes sets; the index is the
// column number.
const int cColumnWidths[8] = {80, 60, 100, 50, 80, 90, 50, 100};

// A column is as wide as its title and cells need in the language shown, at
// least its given width.
void FitColumns(QTreeWidget* v)
{
    for (int i = 0; i < 8; ++i) {
        // The column must be sized to its contents first, because the next line reads that width
        // back. With the given width 50, contents of 72 pixels give 72 and contents of 35 give 50.
        v->resizeColumnToContents(i);
        v->setColumnWidth(i, std::max(cColumnWidths[i], v->columnWidth(i)));
    }
}

QTreeWidget* CurveView(QWidget* parent, const char* name)
{
    auto* v = new QTreeWidget(parent);
    v->setObjectName(name);
    v->setRootIsDecorated(false);
    // Sorting has to stay off: the handlers use a row's position as the index into CurveList.
    v->setSortingEnabled(false);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setColumnCount(8);
    for (int i = 0; i < 8; ++i) v->setColumnWidth(i, cColumnWidths[i]);
    return v;
}

// Refills a combo box and keeps the chosen position, not the chosen text, so a change of language
// keeps the choice as long as the new list has the same order. On the first call the box is empty
// and i is -1; the choice is then left to Qt, which selects the first item added.
void SetItems(QComboBox* c, const std::string& sCommaList)
{
    const int i = c->currentIndex();
    c->clear();
    for (const auto& s : CommaTextToList(sCommaList)) c->addItem(Q(s));
    if (i >= 0) c->setCurrentIndex(i);
}

// With bStretchFirst the widgets are pushed to the right edge. The list page passes false and adds
// its own stretch, which separates the editing buttons on the left from the accept and cancel pair
// on the right.
QHBoxLayout* Row(std::initializer_list<QWidget*> ws, bool bStretchFirst = true)
{
    auto* h = new QHBoxLayout;
    if (bStretchFirst) h->addStretch();
    for (auto* w : ws) h->addWidget(w);
    return h;
}
} // namespace

// Builds all pages once. The order of the addWidget calls on Pages fixes the page numbers used
// throughout: 0 list, 1 entry, 2 import. The widgets belong to their Qt parents, so nothing is
// deleted by hand. LoadLanguageRes comes last because it touches widgets on all three pages.
TfrmTemplate::TfrmTemplate(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmTemplate");
    resize(660, 420);
    Pages = new QStackedWidget(this);
    Pages->setObjectName("Pages");
    auto* Top = new QVBoxLayout(this);
    Top->addWidget(Pages);

    // page 0: the list
    auto* p0 = new QWidget;
    lblList = new QLabel(p0);
    ListView = CurveView(p0, "ListView");
    btnModify = Button(p0, "btnModify");
    btnAdd = Button(p0, "btnAdd");
    btnImport = Button(p0, "btnImport");
    btnDelete = Button(p0, "btnDelete");
    btnAcceptList = Button(p0, "btnAcceptList");
    btnCancelList = Button(p0, "btnCancelList");
    auto* v0 = new QVBoxLayout(p0);
    v0->addWidget(lblList);
    v0->addWidget(ListView);
    auto* h0 = Row({btnModify, btnAdd, btnImport, btnDelete}, false);
    h0->addStretch();
    h0->addWidget(btnAcceptList);
    h0->addWidget(btnCancelList);
    v0->addLayout(h0);
    Pages->addWidget(p0);

    // page 1: one entry
    auto* p1 = new QWidget;
    lblModul = new QLabel(p1);
    edtModul = new QLineEdit(p1);
    edtModul->setObjectName("edtModul");
    lblSensor = new QLabel(p1);
    edtSensor = new QLineEdit(p1);
    edtSensor->setObjectName("edtSensor");
    const auto Check = [p1](const char* name) {
        auto* c = new QCheckBox(p1);
        c->setObjectName(name);
        return c;
    };
    const auto Combo = [p1](const char* name, bool bEditable) {
        auto* c = new QComboBox(p1);
        c->setObjectName(name);
        c->setEditable(bEditable);
        return c;
    };
    // The check boxes serve as the captions of the fields beside them. The tick and the value are
    // separate members of TCurveEntryInput and are both handed on, so a value is kept even when
    // its box is not ticked.
    cbName = Check("cbName");
    edtName = new QLineEdit(p1);
    edtName->setObjectName("edtName");
    cbAxis = Check("cbAxis");
    cmbAxis = Combo("cmbAxis", false);
    cbColor = Check("cbColor");
    pnlColor = new QFrame(p1);
    pnlColor->setObjectName("pnlColor");
    pnlColor->setFrameShape(QFrame::Box);
    pnlColor->setMinimumSize(40, 20);
    // The panel paints its own background only with this set; without it the colour that
    // PaintColor puts into the palette would not show.
    pnlColor->setAutoFillBackground(true);
    edtColor = new QLineEdit(p1);
    edtColor->setObjectName("edtColor");
    // Display only: EntryFromPage takes the colour from FColor and never reads this text.
    edtColor->setReadOnly(true);
    btnColor = Button(p1, "btnColor");
    btnColor->setText("...");
    cbWidth = Check("cbWidth");
    cmbWidth = Combo("cmbWidth", false);
    cbType = Check("cbType");
    cmbType = Combo("cmbType", false);
    cbFormat = Check("cbFormat");
    cmbFormat = Combo("cmbFormat", true);
    // Pressing Enter in the box must not add an item by itself; btnAcceptEntryClick adds a typed
    // format.
    cmbFormat->setInsertPolicy(QComboBox::NoInsert);
    // Filled once here and not in LoadLanguageRes, so formats added while the dialog exists
    // survive a change of language.
    for (const auto& s : CommaTextToList(GetNumberFormatList())) cmbFormat->addItem(Q(s));

    auto* g = new QGridLayout;
    g->addWidget(lblModul, 0, 0);
    g->addWidget(edtModul, 0, 1, 1, 3);
    g->addWidget(lblSensor, 1, 0);
    g->addWidget(edtSensor, 1, 1, 1, 3);
    g->addWidget(cbName, 2, 0);
    g->addWidget(edtName, 2, 1, 1, 3);
    g->addWidget(cbAxis, 3, 0);
    g->addWidget(cmbAxis, 3, 1, 1, 3);
    g->addWidget(cbColor, 4, 0);
    g->addWidget(pnlColor, 4, 1);
    g->addWidget(edtColor, 4, 2);
    g->addWidget(btnColor, 4, 3);
    g->addWidget(cbWidth, 5, 0);
    g->addWidget(cmbWidth, 5, 1, 1, 3);
    g->addWidget(cbType, 6, 0);
    g->addWidget(cmbType, 6, 1, 1, 3);
    g->addWidget(cbFormat, 7, 0);
    g->addWidget(cmbFormat, 7, 1, 1, 3);

    grpRange = new QGroupBox(p1);
    grpRange->setObjectName("grpRange");
    cbRange = new QCheckBox(grpRange);
    cbRange->setObjectName("cbRange");
    lblFrom = new QLabel(grpRange);
    lblTo = new QLabel(grpRange);
    edtFrom = new QSpinBox(grpRange);
    edtFrom->setObjectName("edtFrom");
    edtTo = new QSpinBox(grpRange);
    edtTo->setObjectName("edtTo");
    // The spin boxes hold both ends of the range to 0..255; setValue in ShowEntry is limited to
    // the same bounds.
    for (auto* e : {edtFrom, edtTo}) e->setRange(0, 255);
    lblNote = new QLabel(grpRange);
    lblNote->setWordWrap(true);
    auto* gr = new QGridLayout(grpRange);
    gr->addWidget(cbRange, 0, 0, 1, 4);
    gr->addWidget(lblFrom, 1, 0);
    gr->addWidget(edtFrom, 1, 1);
    gr->addWidget(lblTo, 1, 2);
    gr->addWidget(edtTo, 1, 3);
    gr->addWidget(lblNote, 2, 0, 1, 4);

    btnAcceptEntry = Button(p1, "btnAcceptEntry");
    btnCancelEntry = Button(p1, "btnCancelEntry");
    auto* v1 = new QVBoxLayout(p1);
    v1->addLayout(g);
    v1->addWidget(grpRange);
    v1->addStretch();
    v1->addLayout(Row({btnAcceptEntry, btnCancelEntry}));
    Pages->addWidget(p1);

    // page 2: import
    auto* p2 = new QWidget;
    lblImport = new QLabel(p2);
    ImportView = CurveView(p2, "ImportView");
    btnAcceptImport = Button(p2, "btnAcceptImport");
    btnCancelImport = Button(p2, "btnCancelImport");
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(lblImport);
    v2->addWidget(ImportView);
    v2->addLayout(Row({btnAcceptImport, btnCancelImport}));
    Pages->addWidget(p2);

    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TfrmTemplate::UpdateButtons);
    connect(btnModify, &QPushButton::clicked, this, &TfrmTemplate::btnModifyClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmTemplate::btnAddClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmTemplate::btnImportClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTemplate::btnDeleteClick);
    connect(btnAcceptList, &QPushButton::clicked, this, &TfrmTemplate::btnAcceptListClick);
    connect(btnCancelList, &QPushButton::clicked, this, &TfrmTemplate::reject);
    connect(btnAcceptEntry, &QPushButton::clicked, this, &TfrmTemplate::btnAcceptEntryClick);
    // Cancelling only turns back the page. The input left in the widgets does no harm, since
    // ShowEntry sets the fields anew before the page is shown again.
    connect(btnCancelEntry, &QPushButton::clicked, this, [this] { Pages->setCurrentIndex(0); });
    connect(btnAcceptImport, &QPushButton::clicked, this, &TfrmTemplate::btnAcceptImportClick);
    connect(btnCancelImport, &QPushButton::clicked, this, [this] { Pages->setCurrentIndex(0); });
    connect(btnColor, &QPushButton::clicked, this, &TfrmTemplate::btnColorClick);
    connect(cbRange, &QCheckBox::toggled, this, [this](bool b) {
        edtFrom->setEnabled(b);
        edtTo->setEnabled(b);
    });
    LoadLanguageRes();
}

TfrmTemplate::~TfrmTemplate() = default;

// Can be called again at any time after construction to change the language. Once a file name is
// set, the lists are refilled too, which drops the selection in ListView and the ticks in
// ImportView. Before that there are no entries to show.
void TfrmTemplate::LoadLanguageRes()
{
    lblList->setText(Q(rsHeadList));
    lblImport->setText(Q(rsHeadImport));
    btnModify->setText(Q(rsBtnModify));
    btnAdd->setText(Q(rsBtnAdd));
    btnImport->setText(Q(rsBtnImport));
    btnDelete->setText(Q(rsBtnDelete));
    for (auto* b : {btnAcceptList, btnAcceptEntry, btnAcceptImport}) b->setText(Q(rsBtnAccept));
    for (auto* b : {btnCancelList, btnCancelEntry, btnCancelImport}) b->setText(Q(rsBtnCancel));
    // The order must match the cells from CurveRowTexts and cColumnWidths. The same eight texts
    // also label the fields of the entry page, by index.
    const QStringList Heads = {Q(rsColModul), Q(rsColSensor), Q(rsColName),  Q(rsColAxis),
                               Q(rsColColour), Q(rsColWidth), Q(rsColStyle), Q(rsColFormat)};
    ListView->setHeaderLabels(Heads);
    ImportView->setHeaderLabels(Heads);
    for (QTreeWidget* v : {ListView, ImportView}) FitColumnsToHeads(v->header());
    lblModul->setText(Heads[0]);
    lblSensor->setText(Heads[1]);
    cbName->setText(Heads[2]);
    cbAxis->setText(Heads[3]);
    cbColor->setText(Heads[4]);
    cbWidth->setText(Heads[5]);
    cbType->setText(Heads[6]);
    cbFormat->setText(Heads[7]);
    cbRange->setText(Q(rsRange));
    lblFrom->setText(Q(rsRangeFrom));
    lblTo->setText(Q(rsRangeTo));
    lblNote->setText(Q(rsNote1) + "\n" + Q(rsNote2));
    SetItems(cmbAxis, GetAxisSideList());
    SetItems(cmbWidth, GetWidthList());
    SetItems(cmbType, GetLineTypeList());
    if (!FsFileName.empty()) {
        FillList(ListView, FSettings, false);
        FillList(ImportView, FImportSettings, true);
    }
}

// The dialog can be used for several files in turn, so FSettings is cleared before loading. The
// result is true only through accept(), which btnAcceptListClick calls after SaveTemplate has
// returned without an exception.
bool TfrmTemplate::ShowQisFile(const std::string& sFileName)
{
    FsFileName = sFileName;
    setWindowTitle(Q(sFileName));
    // Handed to the file dialog of the import. A file name without a folder gives an empty text
    // here.
    FsFileDir = std::filesystem::path(sFileName).parent_path().string();
    FSettings.Clear();
    FSettings.OpenCurveFile(sFileName);
    FillList(ListView, FSettings, false);
    UpdateButtons();
    Pages->setCurrentIndex(0);
    // Wide enough for the list's columns, as far as the screen allows.
    const QScreen* Screen = parentWidget() ? parentWidget()->screen() : screen();
    const int iList = ListView->header()->length() + 2 * ListView->frameWidth() + 2;
    // The 80 pixels keep the dialog's own margins on the screen. A list needing 900 pixels gets
    // 900 on a screen 1920 wide (limit 1840), but 720 on one 800 wide.
    ListView->setMinimumWidth(Screen ? std::min(iList, Screen->availableGeometry().width() - 80) : iList);
    // Only ever widens the dialog; the height stays. This has to come before the move, which
    // centres by the final size.
    resize(std::max(width(), minimumSizeHint().width()), height());
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    // Push buttons in a QDialog react to Enter when they have the focus, so an Enter pressed right
    // after opening leaves the file unchanged.
    btnCancelList->setFocus();
    return exec() == QDialog::Accepted;
}

// Rebuilds the list from scratch, one row per entry in the order of CurveList, which is what makes
// row numbers usable as entry indexes. Clearing drops the selection, so UpdateButtons follows at
// the end.
void TfrmTemplate::FillList(QTreeWidget* List, const TQisSettings& s, bool bCheckable)
{
    List->clear();
    for (int i = 0; i < s.CurveList.Count(); ++i) {
        auto* it = new QTreeWidgetItem(List);
        const auto Cells = CurveRowTexts(*s.CurveList.GetItem(i));
        for (int c = 0; c < static_cast<int>(Cells.size()); ++c) it->setText(c, Q(Cells[c]));
        // An item shows a check box only once it has a check state. btnAcceptImportClick reads the
        // ticks from this first column.
        if (bCheckable) it->setCheckState(0, Qt::Unchecked);
    }
    FitColumns(List);
    UpdateButtons();
}

// Changing and deleting need a selected row in ListView; ImportView has no part in this, even when
// its filling led here.
void TfrmTemplate::UpdateButtons()
{
    const bool b = !ListView->selectedItems().isEmpty();
    btnModify->setEnabled(b);
    btnDelete->setEnabled(b);
}

// Copies an entry into the widgets and opens page 1; EntryFromPage is the way back, so a new field
// has to be added to both. bRange shows or hides the range group, which is offered only while
// adding.
void TfrmTemplate::ShowEntry(const TCurveEntryInput& In, bool bRange)
{
    edtModul->setText(Q(In.sModulName));
    edtSensor->setText(Q(In.sChannelName));
    edtName->setText(Q(In.sName));
    cbName->setChecked(In.bName);
    cmbAxis->setCurrentIndex(In.iAxis);
    cbAxis->setChecked(In.bAxis);
    FColor = In.nColor;
    PaintColor();
    cbColor->setChecked(In.bColor);
    cmbWidth->setCurrentIndex(In.iWidth);
    cbWidth->setChecked(In.bWidth);
    cmbType->setCurrentIndex(In.iType);
    cbType->setChecked(In.bType);
    // A format from the file that is not among the items is added, since setCurrentText on an
    // editable box changes only the edit line and would not make it selectable again later.
    if (cmbFormat->findText(Q(In.sFormat)) < 0) cmbFormat->addItem(Q(In.sFormat));
    cmbFormat->setCurrentText(Q(In.sFormat));
    cbFormat->setChecked(In.bFormat);
    grpRange->setVisible(bRange);
    cbRange->setChecked(In.bRange);
    edtFrom->setValue(In.iFrom);
    edtTo->setValue(In.iTo);
    // Set directly as well, because toggled is sent only when the tick changes and would not come
    // if cbRange already had the wanted state.
    edtFrom->setEnabled(In.bRange);
    edtTo->setEnabled(In.bRange);
    Pages->setCurrentIndex(1);
    edtModul->setFocus();
}

// Collects the page into a new input object without changing FSettings. A combo box with nothing
// chosen gives the index -1.
TCurveEntryInput TfrmTemplate::EntryFromPage() const
{
    TCurveEntryInput In;
    In.sModulName = S(edtModul->text());
    In.sChannelName = S(edtSensor->text());
    In.sName = S(edtName->text());
    In.bName = cbName->isChecked();
    In.iAxis = cmbAxis->currentIndex();
    In.bAxis = cbAxis->isChecked();
    In.nColor = FColor;
    In.bColor = cbColor->isChecked();
    In.iWidth = cmbWidth->currentIndex();
    In.bWidth = cbWidth->isChecked();
    In.iType = cmbType->currentIndex();
    In.bType = cbType->isChecked();
    In.sFormat = S(cmbFormat->currentText());
    In.bFormat = cbFormat->isChecked();
    // A range counts only while adding. With FEditIndex 2 the result is false whatever the hidden
    // box says; with -1 the tick decides.
    In.bRange = FEditIndex < 0 && cbRange->isChecked();
    In.iFrom = edtFrom->value();
    In.iTo = edtTo->value();
    return In;
}

// Brings the panel and the number into line with FColor, so it has to be called after each change
// of that field. The palette is copied, changed and set again, as Qt gives it out read-only.
void TfrmTemplate::PaintColor()
{
    QPalette pal = pnlColor->palette();
    pal.setColor(QPalette::Window, TColorToQColor(FColor));
    pnlColor->setPalette(pal);
    edtColor->setText(QString::number(FColor));
}

// Without a current item indexOfTopLevelItem gives -1 and nothing happens. The entry in FSettings
// stays as it is until btnAcceptEntryClick.
void TfrmTemplate::btnModifyClick()
{
    const int i = ListView->indexOfTopLevelItem(ListView->currentItem());
    if (i < 0 || i >= FSettings.CurveList.Count()) return;
    FEditIndex = i;
    ShowEntry(EntryInputOf(*FSettings.CurveList.GetItem(i)), false);
}

void TfrmTemplate::btnAddClick()
{
    // Marks the entry as new. It must be set here, as the index of an earlier change would
    // otherwise still be in place when the page is accepted.
    FEditIndex = -1;
    ShowEntry(NewEntryInput(), true);
}

void TfrmTemplate::btnDeleteClick()
{
    const int i = ListView->indexOfTopLevelItem(ListView->currentItem());
    if (i < 0) return;
    FSettings.DeleteCurve(i);
    // Brings the row numbers back in line with CurveList. The selection is gone afterwards, so the
    // next deletion needs a new choice.
    FillList(ListView, FSettings, false);
}

// AcceptEntry checks the input and gives back a message if it refuses it. The entry page then
// stays open with everything typed, so the user can correct it; otherwise the list is refilled and
// shown.
void TfrmTemplate::btnAcceptEntryClick()
{
    const TCurveEntryInput In = EntryFromPage();
    // A format typed in is offered from now on.
    if (cmbFormat->findText(cmbFormat->currentText()) < 0) cmbFormat->addItem(cmbFormat->currentText());
    if (const auto Err = AcceptEntry(FSettings, FEditIndex, In)) {
        QirDlg.ShowErrMsg(*Err);
        return;
    }
    FillList(ListView, FSettings, false);
    Pages->setCurrentIndex(0);
}

void TfrmTemplate::btnImportClick()
{
    std::string sFile;
    // Cancelling the file dialog leaves the previous import data and the page untouched.
    if (!QirDlg.OpenQisFile(FsFileDir, sFile)) return;
    FImportSettings.Clear();
    FImportSettings.OpenCurveFile(sFile);
    FillList(ImportView, FImportSettings, true);
    Pages->setCurrentIndex(2);
}

void TfrmTemplate::btnAcceptImportClick()
{
    // The ticks exist only in the widget, so they are gathered before FillList clears it. Element
    // i belongs to row i: three rows with only the middle one ticked give false, true, false.
    std::vector<bool> Checked;
    for (int i = 0; i < ImportView->topLevelItemCount(); ++i)
        Checked.push_back(ImportView->topLevelItem(i)->checkState(0) == Qt::Checked);
    MoveImported(FImportSettings, Checked, FSettings);
    FillList(ImportView, FImportSettings, true);
    FillList(ListView, FSettings, false);
    Pages->setCurrentIndex(0);
}

// The dialog closes only after a successful save. If SaveTemplate throws, the message is shown and
// the dialog stays open with all changes still in FSettings.
void TfrmTemplate::btnAcceptListClick()
{
    try {
        SaveTemplate(FSettings, FsFileName);
        accept();
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(e.what());
    }
}

void TfrmTemplate::btnColorClick()
{
    // The dialog writes to a copy, so FColor changes only on a confirmed choice. The entry itself
    // gets the colour when the page is accepted.
    TColor c = FColor;
    if (!QirDlg.SelectColor(FColor, c)) return;
    FColor = c;
    PaintColor();
}
