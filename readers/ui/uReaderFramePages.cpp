// The pages of the reader window frame: their controls, texts and states.
#include "readers/ui/uReaderFrame.h"

#include "foundation/ui/uListFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Decodes the text as UTF-8, the encoding fromStdString expects. Texts in another encoding would
// reach the controls garbled.
QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* Button(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

QLabel* Label(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// A read-only text box that keeps each line whole: a line wider than the box is reached by
// scrolling sideways instead of being wrapped, so lines set out in columns stay aligned.
QPlainTextEdit* Editor(const char* name, QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    return e;
}

// The range 0 to 100 makes the bar take percentages. QProgressBar ignores a value outside its
// range, so 120 would leave the bar where it stood.
QProgressBar* Meter(const char* name, QWidget* parent)
{
    auto* m = new QProgressBar(parent);
    m->setObjectName(name);
    m->setRange(0, 100);
    m->setValue(0);
    return m;
}

QToolButton* RefreshButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("↻"));
    return b;
}

// Lays out widgets that already exist, from left to right. The new layout has no owner yet, so the
// caller has to hand it on with addLayout, which takes it over. With bStretchFirst the free space
// goes in front of the widgets and pushes them to the right edge.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool bStretchFirst = false)
{
    auto* row = new QHBoxLayout;
    if (bStretchFirst) row->addStretch(1);
    for (QWidget* w : widgets) row->addWidget(w);
    return row;
}

} // namespace

// Creates the controls page by page, without texts; LoadLanguageRes fills those in. It has to run
// before LoadLanguageRes, ShowPage and FitPage, which use the control pointers set here. The pages
// must be created in the order of TPage, because ShowPage uses the enum value as the index into
// the stack.
void TReaderFrame::BuildPages()
{
    OvcNotebook1 = new QStackedWidget(this);
    OvcNotebook1->setObjectName("OvcNotebook1");
    auto* top = new QVBoxLayout(this);
    top->addWidget(OvcNotebook1);

    auto page = [this](const char* name) {
        auto* w = new QWidget(OvcNotebook1);
        w->setObjectName(name);
        // Appends the page, so its index is the number of pages created before it: pgStart gets 0
        // and pgNext, the seventh, gets 6. A page inserted in between needs the same place in
        // TPage.
        OvcNotebook1->addWidget(w);
        return w;
    };

    // Inside this method the local pointer hides the enum value of the same name; the same goes
    // for the other pages below.
    QWidget* pgStart = page("pgStart");
    Label5 = Label("Label5", pgStart);
    sbnInterfaceRefresh = RefreshButton("sbnInterfaceRefresh", pgStart);
    cbxPort = new QComboBox(pgStart);
    cbxPort->setObjectName("cbxPort");
    cbxPort->setMinimumWidth(320);
    btnStart = Button("btnStart", pgStart);
    btnExit = Button("btnExit", pgStart);
    btnStartReport = Button("btnStartReport", pgStart);
    {
        auto* l = new QVBoxLayout(pgStart);
        l->addWidget(Label5);
        // Each port box lies right of its refresh button, as high as the button.
        auto* portRow = Row({sbnInterfaceRefresh, cbxPort});
        // Item 1 is the port box and item 0 the button, so the box takes all the extra width.
        portRow->setStretch(1, 1);
        l->addLayout(portRow);
        // After a search that found no port: what the user can do.
        lblNoPort = Label("lblNoPort", pgStart);
        lblNoPort->setWordWrap(true);
        lblNoPort->hide();
        l->addWidget(lblNoPort);
        l->addStretch(1);
        l->addLayout(Row({btnStartReport, btnStart, btnExit}, true));
    }

    QWidget* pgInfo = page("pgInfo");
    Label6 = Label("Label6", pgInfo);
    lvwInfoRecords = new QTreeWidget(pgInfo);
    lvwInfoRecords->setObjectName("lvwInfoRecords");
    // The list is flat, so the space for expand marks is left out.
    lvwInfoRecords->setRootIsDecorated(false);
    // Must match the number of head texts LoadLanguageRes sets, which is four.
    lvwInfoRecords->setColumnCount(4);
    lvwInfoRecords->header()->setSectionsClickable(false);
    btnInfoSelect = Button("btnInfoSelect", pgInfo);
    btnInfoDeselect = Button("btnInfoDeselect", pgInfo);
    btnInfoOK = Button("btnInfoOK", pgInfo);
    btnInfoCancel = Button("btnInfoCancel", pgInfo);
    cbxInfoDetails = new QCheckBox(pgInfo);
    cbxInfoDetails->setObjectName("cbxInfoDetails");
    // A hidden widget takes no room in the layout, so the list reaches down to the next box until
    // this one is shown.
    cbxInfoDetails->hide();
    cbxMultipleQir = new QCheckBox(pgInfo);
    cbxMultipleQir->setObjectName("cbxMultipleQir");
    {
        auto* l = new QVBoxLayout(pgInfo);
        l->addWidget(Label6);
        l->addWidget(lvwInfoRecords, 1);
        l->addWidget(cbxInfoDetails);
        l->addWidget(cbxMultipleQir);
        auto* buttons = Row({btnInfoSelect, btnInfoDeselect});
        // The stretch parts the row: the two selection buttons stay left, OK and Cancel go to the
        // right.
        buttons->addStretch(1);
        buttons->addWidget(btnInfoOK);
        buttons->addWidget(btnInfoCancel);
        l->addLayout(buttons);
    }

    QWidget* pgFinish = page("pgFinish");
    Label2 = Label("Label2", pgFinish);
    Label1 = Label("Label1", pgFinish);
    Label1->setWordWrap(true);
    Label1->setVisible(FProgram.bAccelerationNote);
    oedResult = Editor("oedResult", pgFinish);
    btnFinishOk = Button("btnFinishOk", pgFinish);
    {
        auto* l = new QVBoxLayout(pgFinish);
        l->addWidget(Label2);
        l->addWidget(oedResult, 1);
        l->addWidget(Label1);
        l->addLayout(Row({btnFinishOk}, true));
    }

    QWidget* pgProgress = page("pgProgress");
    omeProgress = Meter("omeProgress", pgProgress);
    lblInfo = Label("lblInfo", pgProgress);
    lblBaudrate = Label("lblBaudrate", pgProgress);
    btnProgressCancel = Button("btnProgressCancel", pgProgress);
    {
        auto* l = new QVBoxLayout(pgProgress);
        // Equal stretches above and below keep the text and the bar in the middle of the page,
        // with Cancel at the bottom.
        l->addStretch(1);
        l->addWidget(lblInfo);
        l->addWidget(omeProgress);
        l->addWidget(lblBaudrate);
        l->addStretch(1);
        l->addLayout(Row({btnProgressCancel}, true));
    }

    QWidget* pgReport = page("pgReport");
    Label7 = Label("Label7", pgReport);
    oedReport = Editor("oedReport", pgReport);
    btnReportOK = Button("btnReportOK", pgReport);
    {
        auto* l = new QVBoxLayout(pgReport);
        l->addWidget(Label7);
        l->addWidget(oedReport, 1);
        l->addLayout(Row({btnReportOK}, true));
    }

    QWidget* pgSave = page("pgSave");
    Label8 = Label("Label8", pgSave);
    omeSave = Meter("omeSave", pgSave);
    btnSaveCancel = Button("btnSaveCancel", pgSave);
    {
        auto* l = new QVBoxLayout(pgSave);
        l->addStretch(1);
        l->addWidget(Label8);
        l->addWidget(omeSave);
        l->addStretch(1);
        l->addLayout(Row({btnSaveCancel}, true));
    }

    QWidget* pgNext = page("pgNext");
    lblNextTitle = Label("lblNextTitle", pgNext);
    oedNext = Editor("oedNext", pgNext);
    sbnInterfaceRefresh2 = RefreshButton("sbnInterfaceRefresh2", pgNext);
    cbxPort2 = new QComboBox(pgNext);
    cbxPort2->setObjectName("cbxPort2");
    btnNextContinue = Button("btnNextContinue", pgNext);
    btnNextSave = Button("btnNextSave", pgNext);
    btnNextCancel = Button("btnNextCancel", pgNext);
    {
        auto* l = new QVBoxLayout(pgNext);
        l->addWidget(lblNextTitle);
        l->addWidget(oedNext, 1);
        auto* portRow = Row({sbnInterfaceRefresh2, cbxPort2});
        portRow->setStretch(1, 1);
        l->addLayout(portRow);
        l->addLayout(Row({btnNextContinue, btnNextSave, btnNextCancel}, true));
    }
    // The port boxes take the height of their refresh buttons.
    for (QToolButton* b : {sbnInterfaceRefresh, sbnInterfaceRefresh2})
        b->setFixedHeight(cbxPort->sizeHint().height());
}

// Sets only texts and column widths, not which page is shown or what is checked, so it can run
// again after the language has changed.
void TReaderFrame::LoadLanguageRes()
{
    Label5->setText(Q(rsLabel5));
    lblNoPort->setText(Q(rsNoPortFound));
    btnStart->setText(Q(rsBtnStart));
    btnExit->setText(Q(rsBtnExit));
    btnStartReport->setText(Q(rsBtnStartReport));
    Label7->setText(Q(rsLabel7));
    Label8->setText(Q(rsLabel8));
    Label6->setText(Q(rsLabel6));
    btnInfoSelect->setText(Q(rsBtnInfoSelect));
    btnInfoDeselect->setText(Q(rsBtnInfoDeselect));
    lvwInfoRecords->setHeaderLabels({Q(rsColRecord), Q(rsColStartTime), Q(rsColPages), Q(rsColStatus)});
    // Has to follow the head texts, since the columns are fitted to them.
    FitColumnsToHeads(lvwInfoRecords->header());
    btnInfoOK->setText(Q(rsOK));
    btnFinishOk->setText(Q(rsOK));
    btnReportOK->setText(Q(rsOK));
    btnInfoCancel->setText(Q(rsCancel));
    btnProgressCancel->setText(Q(rsCancel));
    btnSaveCancel->setText(Q(rsCancel));
    btnNextCancel->setText(Q(rsCancel));
    cbxMultipleQir->setText(Q(rsCbxMultipleQir));
    cbxInfoDetails->setText(Q(rsCbxInfoDetails));
    lblNextTitle->setText(Q(rsLblNextTitle));
    btnNextContinue->setText(Q(rsBtnNextContinue));
    btnNextSave->setText(Q(rsBtnNextSave));
    Label2->setText(Q(rsLabel2));
    // The note only where it is shown (the programs without it have no row).
    Label1->setText(FProgram.bAccelerationNote ? Q(rsAccelerationNote) : QString());
}

// Prepares the page first, then makes it current, fits the window and sets the focus. The buttons
// are enabled before the focus is set because Qt gives no focus to a disabled widget.
void TReaderFrame::ShowPage(int Page)
{
    switch (Page) {
    case pgStart:
        // Back at the start without saving: the reserved names are free again.
        DropReservedFiles();
        // Takes back the wait cursor that the progress and save pages set on the whole window.
        unsetCursor();
        btnStart->setEnabled(true);
        btnStartReport->setEnabled(true);
        // The search runs beside the window and reports by a posted message to FHandle, so the
        // page appears without waiting for the ports.
        FPortSearch.StartListOnce(FHandle);
        setWindowTitle(Q(FTitle + "  "));
        break;
    case pgInfo:
        unsetCursor();
        for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(true);
        cbxInfoDetails->setChecked(false);
        break;
    case pgFinish:
        // The read-out ends on this page, so names still reserved are freed here as well. The
        // pages in between keep them, as the files may still have to be written.
        DropReservedFiles();
        unsetCursor();
        btnFinishOk->setEnabled(true);
        break;
    case pgProgress:
        setCursor(Qt::WaitCursor);
        btnProgressCancel->setEnabled(true);
        // Otherwise the bar would open at the value the last run left.
        omeProgress->setValue(0);
        break;
    case pgSave:
        setCursor(Qt::WaitCursor);
        btnSaveCancel->setEnabled(true);
        omeSave->setValue(0);
        break;
    case pgNext:
        unsetCursor();
        for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(true);
        break;
    default:
        break;
    }
    // Must come before FitPage, which works on the current page.
    OvcNotebook1->setCurrentIndex(Page);
    FitPage();
    // Indexed by page: Page 3, pgProgress, gives btnProgressCancel. A change in the order of TPage
    // needs the same change here.
    QWidget* focus[] = {btnStart, btnInfoOK, btnFinishOk, btnProgressCancel, btnReportOK, btnSaveCancel};
    // pgNext is 6 and has no entry, so the check keeps it from reading past the array and the
    // focus is left alone.
    if (Page >= 0 && Page < 6) focus[Page]->setFocus();
}

void TReaderFrame::FitPage()
{
    QWidget* page = OvcNotebook1->currentWidget();
    // A stack without pages has no current widget, so there is nothing to fit.
    if (!page) return;
    // Finds QTreeWidget lists too, as they derive from QTreeView, at any depth in the page. The
    // test against the page, not the screen, also counts lists while the window itself is not
    // shown yet, and leaves out those hidden on purpose.
    for (QTreeView* list : page->findChildren<QTreeView*>())
        if (list->isVisibleTo(page)) ShowAllColumns(list);
    // Comes last, because the widened columns decide how much room the contents need.
    GrowToContents(this);
}
