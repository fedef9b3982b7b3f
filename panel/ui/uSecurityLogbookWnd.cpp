/*
 * Shows audit entries in a grid and keeps it in step with one state: the month chosen, the filter
 * and the shown list. A change of month or filter writes that state and then goes through
 * ApplyFilters, which rebuilds FShown, resets the model reading it, selects the newest row and
 * refreshes the menus. FLogbook does the loading and saving, and new entries reach it through Add
 * even while the window is hidden. The preview hands the shown list, reversed, to the report.
 */
#include "panel/ui/uSecurityLogbookWnd.h"

#include "foundation/ui/uListFit.h"

#include <QAbstractTableModel>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uReportWindow.h"
#include "panel/uLogbookTexts.h"
#include "panel/uPanelReports.h"
#include "panel/ui/uLogbookHistory.h"
#include "panel/ui/uReport.h"

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The grid's columns: Timemark, User, Program, SN, Msg.
class TLogTableModel : public QAbstractTableModel {
public:
    TLogTableModel(const std::vector<TLogEntry>& Rows, QObject* parent) : QAbstractTableModel(parent), FRows(Rows) {}
    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a cell, and cells have no children: the table is flat.
        return parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const auto cells = LogEntryCells(FRows[static_cast<std::size_t>(index.row())]);
        // A column beyond the cells of the entry stays empty instead of reading past them.
        return index.column() < static_cast<int>(cells.size()) ? Q(cells[index.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        const TResString* titles[] = {&rsLogColDate, &rsLogColUser, &rsLogColProgram, &rsLogColSN, &rsLogColText};
        // The title is read on each call, so after a change of language HeadsChanged is enough to
        // renew the heads.
        return section >= 0 && section < 5 ? Q(*titles[section]) : QVariant();
    }
    // Makes the view read the row count and cells anew. It also drops the view's current index, so
    // ApplyFilters has to select a row again afterwards.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void HeadsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1); }

private:
    // Refers to the window's FShown, not to a copy: whoever changes that list must call Reset, or
    // the view goes on with the old row count.
    const std::vector<TLogEntry>& FRows;
};

TfrmSecurityLogbook::TfrmSecurityLogbook(const std::string& sAuditDir, QWidget* parent)
    : QDialog(parent), FLogbook(sAuditDir)
{
    setObjectName("frmSecurityLogbook");
    auto* menu = new QMenuBar(this);
    mnuFile = menu->addMenu(QString());
    mnuFile->setObjectName("mnuFile");
    actCurrent = mnuFile->addAction(QString());
    actCurrent->setObjectName("actCurrent");
    actHistory = mnuFile->addAction(QString());
    actHistory->setObjectName("actHistory");
    for (QAction* a : {actCurrent, actHistory}) a->setCheckable(true);

    mnuFilter = menu->addMenu(QString());
    mnuFilter->setObjectName("mnuFilter");
    // Makes the "all" and "text" items of one filter. Their shared group is exclusive, so checking
    // one unchecks the other; UpdateMenus relies on that and checks just one of the two.
    auto pair = [&](const char* all, const char* text, QAction*& a, QAction*& t) {
        auto* g = new QActionGroup(this);
        a = mnuFilter->addAction(QString());
        a->setObjectName(all);
        t = mnuFilter->addAction(QString());
        t->setObjectName(text);
        for (QAction* x : {a, t}) {
            x->setCheckable(true);
            g->addAction(x);
        }
    };
    pair("actUserAll", "actUserText", actUserAll, actUserText);
    mnuFilter->addSeparator();
    pair("actProgramAll", "actProgramText", actProgramAll, actProgramText);
    mnuFilter->addSeparator();
    pair("actSNAll", "actSNText", actSNAll, actSNText);

    mnuPrint = menu->addMenu(QString());
    mnuPrint->setObjectName("mnuPrint");
    actPrintSetup = mnuPrint->addAction(QString());
    actPrintSetup->setObjectName("actPrintSetup");
    actPreview = mnuPrint->addAction(QString());
    actPreview->setObjectName("actPreview");

    FModel = new TLogTableModel(FShown, this);
    grdLogbook = new QTableView(this);
    grdLogbook->setObjectName("grdLogbook");
    grdLogbook->setModel(FModel);
    grdLogbook->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLogbook->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLogbook->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLogbook->verticalHeader()->hide();
    grdLogbook->horizontalHeader()->setStretchLastSection(true);

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QStyle* st = style();
    btnFirst = makeButton("btnFirst", QString());
    btnFirst->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    btnPrior = makeButton("btnPrior", QString());
    btnPrior->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    btnNext = makeButton("btnNext", QString());
    btnNext->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    btnLast = makeButton("btnLast", QString());
    btnLast->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    btnClose = makeButton("btnClose", QString());
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) nav->addWidget(b);
    nav->addStretch();
    nav->addWidget(btnClose);
    auto* v = new QVBoxLayout(this);
    v->setMenuBar(menu);
    v->addWidget(grdLogbook);
    v->addLayout(nav);

    connect(btnFirst, &QPushButton::clicked, this, [this] { SelectRow(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { SelectRow(std::max(0, SelectedRow() - 1)); });
    // SelectRow does the limiting: on the last of 5 rows this asks for row 5 and gets 4. With no
    // current row SelectedRow is -1, so Next goes to row 0.
    connect(btnNext, &QPushButton::clicked, this, [this] { SelectRow(SelectedRow() + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { SelectRow(static_cast<int>(FShown.size()) - 1); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(actCurrent, &QAction::triggered, this, &TfrmSecurityLogbook::ShowCurrent);
    connect(actHistory, &QAction::triggered, this, &TfrmSecurityLogbook::HistoryClick);
    // These two items are in no exclusive group, so a click toggles just the one clicked; their
    // checks are set again from the state before the menu opens.
    connect(mnuFile, &QMenu::aboutToShow, this, &TfrmSecurityLogbook::UpdateMenus);
    connect(actUserAll, &QAction::triggered, this, [this] { FilterAll(fUser); });
    connect(actProgramAll, &QAction::triggered, this, [this] { FilterAll(fProgram); });
    connect(actSNAll, &QAction::triggered, this, [this] { FilterAll(fSN); });
    connect(actUserText, &QAction::triggered, this, [this] { FilterText(fUser); });
    connect(actProgramText, &QAction::triggered, this, [this] { FilterText(fProgram); });
    connect(actSNText, &QAction::triggered, this, [this] { FilterText(fSN); });
    connect(actPrintSetup, &QAction::triggered, this, &TfrmSecurityLogbook::PrintSetupClick);
    connect(actPreview, &QAction::triggered, this, &TfrmSecurityLogbook::PreviewClick);
    // The menus, actions and close button were made without text and get it here, so this call
    // must come after the last of them and after FModel.
    LoadLanguageRes();

    // Shown once for a run of failed saves, after the entry that met it.
    FLogbook.OnSaveFailed = [this](const std::string& sFile) {
        // The zero timer shows the box from the event loop, once the failing call has returned.
        // The file name is captured by value because the reference may not last that long, and
        // with this window as context the box is dropped if the window goes first.
        QTimer::singleShot(0, this, [sFile] { QirDlg.ShowErrMsg(Format(rsLogNotSaved, {sFile})); });
    };
}

TfrmSecurityLogbook::~TfrmSecurityLogbook()
{
    // The logbook is a member and ends with the window, so the active pointer must not outlast it.
    // Another logbook made active meanwhile is left alone.
    if (ActiveLogbook() == &FLogbook) SetActiveLogbook(nullptr);
}

void TfrmSecurityLogbook::LoadLanguageRes()
{
    mnuFile->setTitle(Q(rsLogMenuFile));
    actCurrent->setText(Q(rsLogCurrent));
    actHistory->setText(Q(rsLogHistory));
    mnuFilter->setTitle(Q(rsLogMenuFilter));
    mnuPrint->setTitle(Q(rsLogMenuPrint));
    actPrintSetup->setText(Q(rsLogPrintSetup));
    actPreview->setText(Q(rsLogPreview));
    btnClose->setText(Q(rsLogClose));
    SetCaption(); // also the filter items
    FModel->HeadsChanged();
    // Four widths for five columns: the last one, the message, stretches over the rest.
    FitColumnsToHeads(grdLogbook->horizontalHeader(), {170, 110, 110, 90});
}

bool TfrmSecurityLogbook::Open()
{
    return FLogbook.Open(Now());
}

bool TfrmSecurityLogbook::Add(const std::string& sUser, const std::string& sProgram, const std::string& sMsg,
                              const std::string& sSN, TDateTime Timemark)
{
    const bool ok = FLogbook.Add(sUser, sProgram, sMsg, sSN, Timemark);
    // A new entry cannot alter an earlier month on view, so the grid is rebuilt just for the
    // current one. This happens even if Add returned false, and it moves the selection back to the
    // top row.
    if (isVisible() && !FShowHistory) ApplyFilters();
    return ok;
}

int TfrmSecurityLogbook::Execute(const QRect& Rect)
{
    if (!Rect.isNull()) {
        // A null Rect leaves size and position as they are.
        setMinimumSize(Rect.size());
        setGeometry(Rect);
    }
    // All filters to "all"; the user text stays as the next query's default.
    FFilter.bUser = FFilter.bProgram = FFilter.bSN = false;
    FFilter.sProgram.clear();
    FFilter.sSN.clear();
    ShowCurrent();
    return exec();
}

// Leaves FFilter alone, as HistoryClick does: switching between months keeps the filters set, and
// it is Execute that puts them back to "all".
void TfrmSecurityLogbook::ShowCurrent()
{
    FShowHistory = false;
    FHistory.clear();
    SetCaption();
    ApplyFilters();
}

void TfrmSecurityLogbook::HistoryClick()
{
    // The click has already toggled the item, while FShowHistory still tells what is on view; the
    // checks are put back from it before the dialog opens.
    UpdateMenus(); // a cancelled choice keeps the check where it was
    TfrmLogbookHistory dlg(this);
    std::string name;
    if (!dlg.ShowAndGet(FLogbook.EarlierFiles(), name)) return;
    std::vector<TLogEntry> entries;
    // A month that does not load changes nothing.
    if (FLogbook.LoadEarlier(name, entries) != cSF_OK) return;
    FsFilename2 = FLogbook.Dir() + name;
    // FShowHistory and FHistory change together, ahead of SetCaption and ApplyFilters, which both
    // choose their source by the flag.
    FHistory = std::move(entries);
    FShowHistory = true;
    SetCaption();
    ApplyFilters();
}

void TfrmSecurityLogbook::SetCaption()
{
    // The logbook is asked for its file name each time; FsFilename2 counts only while an earlier
    // month is shown. The caption drops the folder.
    const std::string file = FShowHistory ? FsFilename2 : FLogbook.FileName();
    setWindowTitle(Q(rsLogCaption.Text() + " [" + GetFileName(file) + "]"));
    UpdateMenus();
}

void TfrmSecurityLogbook::ApplyFilters()
{
    // Builds a new list from the chosen month, whose own entries stay complete, so a filter can be
    // widened again without loading anything. If nothing matches, no row is selected and
    // SelectedRow gives -1.
    FShown = FilteredEntries(FShowHistory ? FHistory : FLogbook.Entries(), FFilter, true);
    FModel->Reset();
    if (!FShown.empty()) SelectRow(0);
    UpdateMenus();
}

void TfrmSecurityLogbook::UpdateMenus()
{
    // setChecked does not emit triggered, so bringing the checks up to date here cannot start
    // ShowCurrent, HistoryClick or a filter again.
    actCurrent->setChecked(!FShowHistory);
    actHistory->setChecked(FShowHistory);
    // One row for each filter, with references to the live names and texts; the table is used
    // within this call only.
    struct {
        QAction *all, *text;
        const TResString& name;
        bool on;
        const std::string& s;
    } items[] = {{actUserAll, actUserText, rsLogColUser, FFilter.bUser, FFilter.sUser},
                 {actProgramAll, actProgramText, rsLogColProgram, FFilter.bProgram, FFilter.sProgram},
                 {actSNAll, actSNText, rsLogColSN, FFilter.bSN, FFilter.sSN}};
    for (const auto& i : items) {
        i.all->setText(Q(i.name.Text() + " (" + rsLogAll.Text() + ")"));
        // The item shows the stored text even while its filter is off: with the text ab it ends in
        // ('ab').
        i.text->setText(Q(i.name.Text() + " ('" + i.s + "')"));
        (i.on ? i.text : i.all)->setChecked(true);
    }
}

void TfrmSecurityLogbook::FilterAll(TField f)
{
    (f == fUser ? FFilter.bUser : f == fProgram ? FFilter.bProgram : FFilter.bSN) = false;
    // Only the flag was cleared. The text stays in its menu item and is offered again by the next
    // FilterText.
    ApplyFilters();
}

void TfrmSecurityLogbook::FilterText(TField f)
{
    // A reference into FFilter, so accepting the dialog writes the filter itself, and the old text
    // serves as the default.
    std::string& s = f == fUser ? FFilter.sUser : f == fProgram ? FFilter.sProgram : FFilter.sSN;
    const TResString& prompt = f == fUser ? rsLogSelectUser : f == fProgram ? rsLogSelectProgram : rsLogSelectSN;
    QInputDialog dlg(this);
    dlg.setObjectName("dlgFilter");
    dlg.setWindowTitle(Q(rsLogMenuFilter));
    dlg.setLabelText(Q(prompt));
    dlg.setTextValue(Q(s));
    // Cancel keeps the previous text, and the filter is set all the same.
    if (dlg.exec() == QDialog::Accepted) s = dlg.textValue().toStdString();
    (f == fUser ? FFilter.bUser : f == fProgram ? FFilter.bProgram : FFilter.bSN) = true;
    ApplyFilters();
}

void TfrmSecurityLogbook::PreviewClick()
{
    // The report reads what the window shows, oldest first.
    const std::vector<TLogEntry> ascending(FShown.rbegin(), FShown.rend());
    // No user record set is needed, since MakePages does not touch it for the logbook. FShown runs
    // newest first, so entries 3, 2, 1 go to the report as 1, 2, 3.
    panel::TfrmReport report(nullptr, this);
    report.Execute(geometry(), cReportLogbook, ascending);
}

void TfrmSecurityLogbook::PrintSetupClick()
{
    // The dialog works on the program's printer itself, so the choice outlives this call.
    QPageSetupDialog dlg(&ProgramPrinter(), this);
    dlg.exec();
}

int TfrmSecurityLogbook::SelectedRow() const
{
    const QModelIndex c = grdLogbook->currentIndex();
    // -1 means no current row, as in an empty grid.
    return c.isValid() ? c.row() : -1;
}

void TfrmSecurityLogbook::SelectRow(int Row)
{
    const int n = static_cast<int>(FShown.size());
    // Must come before the clamp, which is undefined when its upper bound, here -1, lies below the
    // lower.
    if (n == 0) return;
    Row = std::clamp(Row, 0, n - 1);
    // The current index is what SelectedRow reads, and so where Prior and Next count from;
    // selectRow marks the whole row.
    grdLogbook->setCurrentIndex(FModel->index(Row, 0));
    grdLogbook->selectRow(Row);
}
