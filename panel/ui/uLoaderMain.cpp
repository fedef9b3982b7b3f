/*
 * Builds the loader's window and passes events on, while the decisions are left to TLoader. Clicks
 * and WM_PORT_SEARCH messages go into FLoader, which acts on the window through the ILoaderView
 * methods. Each search is started with FHandle, the handle whose messages arrive in OnMessage. The
 * rows of the device list carry port pointers, by which a selected row finds its way back to
 * FLoader. The constructor needs a fixed order: widgets, handle, FLoader, connections, then
 * Create.
 */
#include "panel/ui/uLoaderMain.h"

#include "foundation/ui/uListFit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "panel/uLoaderTexts.h"

namespace loader {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Two-line texts keep the Windows line break; a Qt text wants "\n".
QString Lines(const std::string& s)
{
    return Q(s).replace("\r\n", "\n");
}

// A read-only text without a frame, which looks like a label but can scroll. The limit of 60
// pixels keeps the three explanations beside the search buttons small.
QPlainTextEdit* Memo(const std::string& Text, const char* Name)
{
    auto* m = new QPlainTextEdit(Lines(Text));
    m->setObjectName(Name);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setMaximumHeight(60);
    return m;
}

QPushButton* Button(const std::string& Text, const char* Name)
{
    auto* b = new QPushButton(Q(Text));
    b->setObjectName(Name);
    return b;
}

} // namespace

// A small modal choice. A click on a list entry accepts at once, so OK serves mainly the keyboard.
// The size is fixed last, because sizeHint needs the finished layout.
TfrmDemo::TfrmDemo(QWidget* Owner) : QDialog(Owner)
{
    setObjectName("frmDemo");
    setWindowTitle(Q(rsDemoCaption));
    Label1 = new QLabel(Lines(rsDemoLabel));
    Label1->setObjectName("Label1");
    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    // The order is part of the result: Execute returns the row number.
    ListBox1->addItems({"QirPe", "QirTa"});
    Button1 = Button(rsMsgDlgOK, "Button1");
    Button2 = Button(rsMsgDlgCancel, "Button2");
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(ListBox1);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemClicked, this, &QDialog::accept);
    setFixedSize(sizeHint());
}

int TfrmDemo::Execute()
{
    // Preselects the first entry, so that OK without any choice gives 0 and not the value used for
    // cancelling.
    ListBox1->setCurrentRow(0);
    return exec() == QDialog::Accepted ? ListBox1->currentRow() : -1;
}

// Creates the three pages, then the link to TLoader. The caption reads Options near the top,
// before the object is moved into FLoader; code that needs Options has to stay above that move.
TForm1::TForm1(TLoaderOptions Options, QWidget* Parent) : QWidget(Parent)
{
    setObjectName("Form1");
    setWindowTitle(Q(LoaderCaption(Options.Edition.bOem, Options.Edition.bValidated, GetFileVersionStr(ExeName()))));
    setWindowIconText(Q(AppTitle()));

    onbPage = new QStackedWidget;
    onbPage->setObjectName("onbPage");

    // Page 0: choice
    auto* page0 = new QWidget;
    page0->setObjectName("Auswahl");
    Memo1 = Memo("", "Memo1");
    // The hint after a failed search may name the loggers that answered: it
    // takes the room the page has.
    Memo1->setMaximumHeight(QWIDGETSIZE_MAX);
    btnClose = Button(rsBtnClose, "btnClose");
    btnSerachAll = Button(rsBtnSearchAll, "btnSerachAll");
    btnSearchFast = Button(rsBtnSearchFast, "btnSearchFast");
    btnSearchList = Button(rsBtnSearchList, "btnSearchList");
    Memo2 = Memo(rsMemoAll, "Memo2");
    Memo3 = Memo(rsMemoFast, "Memo3");
    Memo4 = Memo(rsMemoList, "Memo4");
    auto* l0 = new QVBoxLayout(page0);
    l0->addWidget(Memo1);
    // The three search buttons get the width of the widest one, so that the texts beside them line
    // up: hints of 90, 120 and 105 pixels make all of them 120 wide.
    int buttonWidth = 0;
    for (auto* b : {btnSerachAll, btnSearchFast, btnSearchList}) buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    for (auto [b, m] : {std::pair{btnSerachAll, Memo2}, {btnSearchFast, Memo3}, {btnSearchList, Memo4}}) {
        b->setFixedWidth(buttonWidth);
        auto* row = new QHBoxLayout;
        row->addWidget(b);
        row->addWidget(m, 1);
        l0->addLayout(row);
    }
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);
    l0->addLayout(closeRow);

    // Page 1: device list
    auto* page1 = new QWidget;
    page1->setObjectName("ComportListe");
    lvwComport = new QTreeWidget;
    lvwComport->setObjectName("lvwComport");
    lvwComport->setRootIsDecorated(false);
    lvwComport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwComport->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwComport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwComport->header()->setSectionsClickable(false);
    lvwComport->setHeaderLabels({Q(rsColPort), Q(rsColDevice), Q(rsColSn), Q(rsColName)});
    btnSearchOK = Button("&OK", "btnSearchOK");
    btnSearchRepeat = Button(rsBtnRepeat, "btnSearchRepeat");
    btnSearchBack = Button(rsBtnBack, "btnSearchBack");
    // Stays disabled until a row is selected whose port TLoader::CanChoose accepts.
    btnSearchOK->setEnabled(false);
    lblListNote = new QLabel;
    lblListNote->setObjectName("lblListNote");
    lblListNote->setWordWrap(true);
    lblListNote->hide();
    auto* l1 = new QVBoxLayout(page1);
    l1->addWidget(lblListNote);
    l1->addWidget(lvwComport);
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(btnSearchOK);
    b1->addWidget(btnSearchRepeat);
    b1->addWidget(btnSearchBack);
    l1->addLayout(b1);

    // Page 2: wait
    auto* page2 = new QWidget;
    page2->setObjectName("Warten");
    Label1 = new QLabel(Q(rsWait));
    Label1->setObjectName("Label1");
    lblSearch = new QLabel;
    lblSearch->setObjectName("lblSearch");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    auto* l2 = new QVBoxLayout(page2);
    l2->addStretch();
    l2->addWidget(Label1);
    l2->addWidget(lblSearch);
    l2->addWidget(ProgressBar1);
    l2->addStretch();

    // The order must match the values of TLoaderPage, since ShowPage uses them directly as the
    // page index.
    onbPage->addWidget(page0);
    onbPage->addWidget(page1);
    onbPage->addWidget(page2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(onbPage);
    resize(480, 340);

    frmDemo = new TfrmDemo(this);
    // The handle has to exist before a search can start, because StartSearch and FirstIdle take it
    // as the address for the answers.
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
    FLoader = std::make_unique<TLoader>(*this, std::move(Options));

    connect(btnSerachAll, &QPushButton::clicked, this, [this] { FLoader->StartSearch(FHandle, mptSEARCH_ALL); });
    connect(btnSearchFast, &QPushButton::clicked, this, [this] { FLoader->StartSearch(FHandle, mptSEARCH_FAST); });
    connect(btnSearchList, &QPushButton::clicked, this, [this] { FLoader->StartSearch(FHandle, mptSEARCH_LIST); });
    // Repeating uses the list search, whichever button led to the present list.
    connect(btnSearchRepeat, &QPushButton::clicked, this, [this] { FLoader->StartSearch(FHandle, mptSEARCH_LIST); });
    connect(btnSearchBack, &QPushButton::clicked, this, [this] { ShowPage(lpSELECT); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSearchOK, &QPushButton::clicked, this, &TForm1::ChooseSelected);
    connect(lvwComport, &QTreeWidget::itemDoubleClicked, this, &TForm1::ChooseSelected);
    connect(lvwComport, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnSearchOK->setEnabled(TLoader::CanChoose(SelectedPort())); });

    // Comes after all widgets and connections, as TLoader may call the view methods from here on.
    // The timer with 0 ms below fires only once the event loop runs, so the first search does not
    // start inside the constructor.
    FLoader->Create();
    // The first idle event: the search the command line asks for.
    QTimer::singleShot(0, this, [this] { FLoader->FirstIdle(FHandle); });
}

TForm1::~TForm1() = default;

// Messages other than WM_PORT_SEARCH are ignored.
void TForm1::OnMessage(const TMessage& m)
{
    if (m.Msg == WM_PORT_SEARCH) FLoader->PortSearchAnswer(m.wParam, m.lParam);
}

// Reads back the pointer that AddRow stored in column 0, as void* and under the same role; both
// places must agree on this. Gives null without a selection. The row does not own the port, so the
// pointer is good only as long as the port exists.
TQirPort* TForm1::SelectedPort() const
{
    const auto items = lvwComport->selectedItems();
    if (items.isEmpty()) return nullptr;
    return static_cast<TQirPort*>(items.front()->data(0, Qt::UserRole).value<void*>());
}

// Serves both OK and the double click. A double click arrives here even while btnSearchOK is
// disabled, so the state of the button guarantees nothing to ChooseRow.
void TForm1::ChooseSelected()
{
    FLoader->ChooseRow(SelectedPort());
}

void TForm1::ShowPage(TLoaderPage Page)
{
    onbPage->setCurrentIndex(Page);
    // Checked again on entering the list, as the button otherwise follows only changes of the
    // selection.
    if (Page == lpLIST) btnSearchOK->setEnabled(TLoader::CanChoose(SelectedPort()));
}

void TForm1::SetHint(const std::string& Text)
{
    Memo1->setPlainText(Lines(Text));
}

void TForm1::SetListNote(const std::string& Text)
{
    lblListNote->setText(Lines(Text));
    // An empty text hides the label, which gives its room back to the list.
    lblListNote->setVisible(!Text.empty());
}

void TForm1::SetSearchLabel(const std::string& Text)
{
    lblSearch->setText(Q(Text));
}

// The maximum is set first, because QProgressBar ignores a value outside its range. Position 12 of
// 10 shows 10; a negative maximum becomes 0, and with 0 as both limits Qt shows a busy bar without
// a percentage.
void TForm1::SetProgress(int Position, int Maximum)
{
    ProgressBar1->setMaximum(std::max(Maximum, 0));
    ProgressBar1->setValue(std::min(Position, std::max(Maximum, 0)));
}

// Deletes the rows only; the ports they point to are left alone.
void TForm1::ClearRows()
{
    lvwComport->clear();
}

// Row must lie between 0 and the present number of rows, as Qt does not insert an item at any
// other place. Data is kept only as a pointer for SelectedPort.
void TForm1::AddRow(int Row, const std::string& Port, const std::string& Device, const std::string& Sn,
                    const std::string& Name, TQirPort* Data)
{
    auto* item = new QTreeWidgetItem({Q(Port), Q(Device), Q(Sn), Q(Name)});
    lvwComport->insertTopLevelItem(Row, item);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(Data)));
}

void TForm1::AutoSizeColumns()
{
    auto* h = lvwComport->header();
    const int n = lvwComport->columnCount();
    // While the last column stretches, its width is the room left over and not what its contents
    // need, so this is off during measuring and on again at the end.
    h->setStretchLastSection(false);
    for (int c = 0; c < n; ++c) {
        // The 12 pixels leave room around the title. A title of 48 pixels counts as 60; cells
        // needing 75 then make the column 80 wide with the 5 added below, and cells needing 40
        // make it 65.
        const int header = h->fontMetrics().horizontalAdvance(lvwComport->headerItem()->text(c)) + 12;
        lvwComport->resizeColumnToContents(c);
        lvwComport->setColumnWidth(c, std::max(header, lvwComport->columnWidth(c)) + 5);
    }
    // The window grows, where the screen has room, until every column is seen;
    // the last one takes what is left.
    ShowAllColumns(lvwComport);
    GrowToContents(this);
    h->setStretchLastSection(true);
}

void TForm1::Beep()
{
    QApplication::beep();
}

// Blocks the caller until the box is closed, while the event loop goes on running, so messages can
// still reach OnMessage meanwhile.
void TForm1::ShowMessage(const std::string& Text)
{
    QMessageBox box(QMessageBox::NoIcon, Q(AppTitle()), Lines(Text), QMessageBox::Ok, this);
    box.setObjectName("ShowMessage");
    box.exec();
}

int TForm1::ExecuteDemo()
{
    return frmDemo->Execute();
}

// Only Yes counts as agreement; every other result gives false.
bool TForm1::AskShockDemo()
{
    return QirDlg.ShowMsgBox(rsShockDemoQuestion, mtInformation, mbYesNo, mbYes) == mrYes;
}

// The close is queued and runs when control is back in the event loop, so the TLoader method that
// asked for it can finish first.
void TForm1::CloseLater()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace loader
