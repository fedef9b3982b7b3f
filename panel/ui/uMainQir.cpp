/*
 * Builds and runs the control panel's main window, with pages to start programs, change settings,
 * see versions, manage users and open manuals. The constructor creates the pages and, in the
 * validated edition, first brings up the logbook, its socket and the login; what fails there is
 * left in a start state that StartControlPanel and Idle act on. Settings travel between the global
 * RegCommon and RegReader and the controls, and are taken back when the settings page is left, the
 * language changes or the program ends. ExitSteps does its work once, from closeEvent or the
 * destructor, in an order the last log lines depend on.
 */
#include "panel/ui/uMainQir.h"

#include "foundation/ui/uListFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uExeIcon.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "panel/uLogServer.h"
#include "panel/uLogbookTexts.h"
#include "panel/uPanelMain.h"
#include "panel/uSecurityLogbook.h"
#include "panel/uSecurityUsers.h"
#include "panel/ui/uFrmEditor.h"
#include "panel/ui/uFrmTemplate.h"
#include "panel/ui/uSecurityLogbookWnd.h"
#include "panel/ui/uSecurityLogin.h"
#include "panel/ui/uSecurityUsersWnd.h"

using namespace qirmain;

namespace {
// The opener of a manual found no program to show it (sText: the file).
constexpr unsigned cMsgNoDocumentViewer = WM_USER + 200;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// "/opt/qir" becomes "/opt/qir/", so that a file name can be appended directly. An empty path
// stays empty: a slash alone would turn it into the root folder.
std::string WithSlash(std::string s)
{
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// The view is made without a parent; the layout that takes it in later gives it one, and with it
// an owner.
QListWidget* IconView(const char* name, int iIconSize)
{
    auto* v = new QListWidget;
    v->setObjectName(name);
    v->setViewMode(QListView::IconMode);
    v->setIconSize(QSize(iIconSize, iIconSize));
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setWordWrap(true);
    // The cell leaves room beside and under the icon for a wrapped title: an icon of 48 gets a
    // cell of 112 by 88 pixels.
    v->setGridSize(QSize(iIconSize + 64, iIconSize + 40));
    return v;
}

// Hands the widget back in its own type, so that creating, naming and storing it fit into one
// expression.
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

// Passes a click on a label to its button, as a click on the button's own text would.
class TClickForwarder : public QObject {
public:
    // The button is the parent as well as the target, so the filter is deleted together with it
    // and needs no other owner.
    explicit TClickForwarder(QAbstractButton* Button) : QObject(Button), FButton(Button) {}
    bool eventFilter(QObject* Watched, QEvent* e) override
    {
        // The release counts, not the press, as on a real button. A disabled button gets nothing,
        // and the event then takes its normal way through the label.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            FButton->isEnabled()) {
            FButton->setFocus(Qt::MouseFocusReason);
            FButton->click();
            return true;
        }
        return QObject::eventFilter(Watched, e);
    }

private:
    QAbstractButton* FButton;
};

// The first widget takes the spare width; b and c keep their own size, and either may be null.
QHBoxLayout* FieldRow(QWidget* a, QWidget* b, QWidget* c = nullptr)
{
    auto* h = new QHBoxLayout;
    h->addWidget(a, 1);
    if (b) h->addWidget(b);
    if (c) h->addWidget(c);
    return h;
}
} // namespace

// FProgs is set up from FOptions, so FOptions has to be initialised first. The order of the
// members in the class decides that, not the order of this list.
TfrmQir::TfrmQir(TMainQirOptions Options, QWidget* parent)
    : QWidget(parent), FOptions(std::move(Options)), FProgs([this] {
          TProgramList::TOptions o;
          o.sFolder = WithSlash(FOptions.sExeFolder);
          o.bOem = FOptions.bOem;
          o.bValidated = FOptions.bValidated;
          o.Run = FOptions.Run;
          o.Elevation = FOptions.Elevation;
          // The answer is the icon's position in FImages, which the program entry keeps as its
          // number, or -1 for none, which Image turns into an empty icon. With just the six
          // pictures of ResetImages in the list, the first icon added here gets number 6.
          o.AddIcon = [this](const std::string& sPath) {
              const QIcon icon = GetExeIcon(sPath);
              if (icon.isNull()) return -1;
              FImages.push_back(icon);
              return static_cast<int>(FImages.size()) - 1;
          };
          return o;
      }())
{
    // The hooks in FOptions may be supplied by the caller. Those left empty are filled with the
    // desktop's own way below, so that the later code can call them without a test.
    setObjectName("frmQir");
    if (!FOptions.OpenDocument)
        FOptions.OpenDocument = [](const std::string& f, std::function<void()> OnFailed) {
            // The opener's answer is its exit code, which can come late (it may
            // wait for the program it started).
            return RunProcessWatched({"xdg-open", f}, [OnFailed](int code) {
                if (code != 0 && OnFailed) OnFailed();
            });
        };
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) {
        if (m.Msg == cMsgNoDocumentViewer) QirDlg.ShowErrMsg(Format(rsNoPdfViewer, {m.sText}));
    });
    if (!FOptions.RunScript)
        FOptions.RunScript = [](const std::string& f) { return QProcess::startDetached("/bin/sh", {Q(f)}); };
    if (!FOptions.CloseOther) FOptions.CloseOther = [](const std::string& t) { return CloseOtherInstances(t); };

    frmTemplate = std::make_unique<TfrmTemplate>(this);
    frmEditor = std::make_unique<TfrmEditor>(this);

    PageControl = Named(new QTabWidget(this), "PageControl");
    auto* Top = new QVBoxLayout(this);
    Top->addWidget(PageControl);
    auto* p1 = new QWidget;
    auto* p2 = new QWidget;
    auto* p3 = new QWidget;
    auto* p4 = new QWidget;
    auto* p5 = new QWidget;
    BuildProgramsPage(p1);
    BuildSettingsPage(p2);
    BuildInfoPage(p3);
    BuildValidationPage(p4);
    HelpList = IconView("HelpList", 32);
    // A manual's name says what it covers and its language: room for three lines.
    HelpList->setGridSize(QSize(168, 32 + 60));
    (new QVBoxLayout(p5))->addWidget(HelpList);
    // Titles come from LoadLanguageRes, which counts through the tabs in the order they are added
    // here. A new tab therefore has to be entered in both places.
    PageControl->addTab(p1, QString());
    FSettingsTab = PageControl->addTab(p2, QString());
    PageControl->addTab(p3, QString());
    if (FOptions.bValidated) FValidationTab = PageControl->addTab(p4, QString());
    else {
        // The page was never added to the tabs and has no parent, so nothing else would delete it.
        // Its label and buttons go with it, and their pointers are cleared because LoadLanguageRes
        // tests one of them to see whether the page exists.
        delete p4;
        lblSecurityPwdValid = nullptr;
        btnSecurityUsers = btnSecurityLogbook = nullptr;
    }
    PageControl->addTab(p5, QString());
    resize(720, 560);

    // 1.-3.: the program list, the OEM edition's report title, the validated edition's start
    ResetImages();
    // The pictures have to be loaded before this: program icons are numbered by the length of
    // FImages, and clearing that list afterwards would leave the entries with numbers that no
    // longer fit.
    FProgs.FillProgramList(RegPrototype);
    // The title is exchanged only where it is exactly this name; a title entered by the user
    // stays.
    if (FOptions.bOem && RegCommon.sRegValReportFirma == "Qir Electronics GmbH")
        RegCommon.sRegValReportFirma = "QUENDAL JOV-FYN";
    // Three of the outcomes end the construction here, with texts, lists and signals left out, and
    // Idle would then just close the window. An expired password and a first start go on, because
    // Idle still has a dialog to show for them.
    if (FOptions.bValidated) ValidatedStart();
    if (FStartState == ssLogbookFailed || FStartState == ssUsersFailed || FStartState == ssLoginRefused) {
        QTimer::singleShot(0, this, &TfrmQir::Idle);
        return;
    }
    // This comes after the login because the text of the users button depends on
    // CurrentUserIsAdmin, and because the user and logbook windows made in ValidatedStart get
    // their texts from here too.
    LoadLanguageRes();
    // As large as the longest texts of the chosen language need, on the screen.
    GrowToContents(this);
    grpAuditDir->setVisible(FOptions.bValidated && CurrentUserIsAdmin);
    grpTools->setVisible(!FOptions.bValidated && !FOptions.bOem);
    LogbookAdd("QIR", "", "login");

    // The tree decides which settings pages exist and sets FRegGeneral and FRegReader, which
    // SettingsToControls tests below.
    BuildSetupTree();
    FillInfoList();
    PageControl->setCurrentIndex(0);
    Notebook->setCurrentIndex(0);
    // This also reads the visibility marks of the tools, so it runs before FillViews puts them
    // into the check boxes.
    SettingsToControls();
    FillViews();
    FillHelpList();
    // Connected this late so that adding the tabs and choosing the first one do not run
    // PageChanged, which could take settings out of controls not yet filled.
    connect(PageControl, &QTabWidget::currentChanged, this, &TfrmQir::PageChanged);
    // Idle waits for the event loop, since it may open a dialog or close the window, and neither
    // belongs inside the constructor.
    QTimer::singleShot(0, this, &TfrmQir::Idle);
}

TfrmQir::~TfrmQir()
{
    // After a normal close this does nothing more. It matters for a window deleted without being
    // closed, as StartControlPanel does after a failed start. The logbook is unset afterwards
    // because the steps still write to it, and before the members, its window among them, are
    // destroyed.
    ExitSteps();
    SetActiveLogbook(nullptr);
}

std::string TfrmQir::AppTitle() const { return FOptions.bOem ? "JOV-FYN " : "QIR "; }

// Brings up the audit folder, the logbook, the socket, the users file and the login, in that
// order; the first failure sets FStartState and returns. FStartError gets a text for the folder,
// the logbook and the socket, and stays empty for the users file and the login.
void TfrmQir::ValidatedStart()
{
    // The audit folder is a setting of its own; without one the installation's
    // default, which the first start makes.
    const bool bDefault = RegCommon.sRegValAuditDir.empty();
    // The default goes into the setting itself, so the settings page shows it like a chosen
    // folder: "/opt/qir" gives "/opt/qir/audit/".
    if (bDefault) RegCommon.sRegValAuditDir = WithSlash(FOptions.sExeFolder) + "audit/";
    const TAuditFolderState Folder = PrepareAuditFolder(RegCommon.sRegValAuditDir, bDefault);
    frmLogbook = std::make_unique<TfrmSecurityLogbook>(RegCommon.sRegValAuditDir, this);
    // A folder that is not ready is not opened at all, and the reason shown comes from whichever
    // of the two steps failed.
    if (Folder != afReady || !frmLogbook->Open()) {
        const std::string sWhy = Folder != afReady ? AuditFolderReason(Folder, RegCommon.sRegValAuditDir)
                                                   : frmLogbook->Logbook().OpenFailure();
        FStartError = Format(rsAuditDirUnusable, {RegCommon.sRegValAuditDir, sWhy}) + "\n\n" + rsAuditDirQuit.Text();
        FStartState = ssLogbookFailed;
        return;
    }
    // Without its socket the other programs cannot log: they would refuse to
    // run, so the panel does not start either.
    FLogServer = std::make_unique<TLogServer>(LogbookAddLine);
    // The caller's reason is the one shown when there is no socket path, because Listen is then
    // not called.
    std::string sError = FOptions.sNoAuditSocket;
    if (FOptions.sAuditSocket.empty() || !FLogServer->Listen(FOptions.sAuditSocket, sError)) {
        // With the server gone, ExitSteps skips collecting lines from other programs.
        FLogServer.reset();
        FStartError = Format(rsAuditLinkUnusable, {sError});
        FStartState = ssLogbookFailed;
        return;
    }
    SetActiveLogbook(&frmLogbook->Logbook(), true);
    FLogTimer = new QTimer(this);
    connect(FLogTimer, &QTimer::timeout, this, [this] {
        // A burst of lines goes to disk in one write.
        TSecurityLogbook::THold hold(ActiveLogbook());
        FLogServer->Poll(0);
    });
    // That is up to 20 polls a second. The timer fires from whichever event loop is running, so
    // lines of other programs are taken in while a modal dialog is open as well.
    FLogTimer->start(50);
    frmUsers = std::make_unique<TfrmSecurityUsers>(
        FOptions.sUsersFile.empty() ? UsersFileName(WithSlash(FOptions.sExeFolder) + FOptions.sExeName)
                                    : FOptions.sUsersFile,
        this);
    if (!frmUsers->Open()) {
        FStartState = ssUsersFailed;
        return;
    }
    TfrmLogin Login(frmUsers->Users(), this);
    // 1 leaves the start state as it is. 0 and 2 let the window come up and leave the password or
    // first-user dialog to Idle. Every other answer refuses the start.
    switch (Login.Execute()) {
    case 1: break;
    case 0: FStartState = ssPasswordExpired; break;
    case 2: FStartState = ssFirstStart; break;
    default: FStartState = ssLoginRefused; return;
    }
}

// The second half of the start, run from the event loop. A normal start goes straight to
// ssRunning; a first start or an expired password gets there only through its dialog, and a dialog
// given up closes the window.
void TfrmQir::Idle()
{
    switch (FStartState) {
    case ssNormal: FStartState = ssRunning; break;
    case ssFirstStart:
        // This state falls under default in the switch, so another call of Idle while the dialog
        // is open does not open a second one.
        FStartState = ssDialogOpen;
        if (frmUsers->ShowFirstUserDlg(geometry())) FStartState = ssRunning;
        else close();
        break;
    case ssPasswordExpired:
        FStartState = ssDialogOpen;
        if (frmUsers->ShowActiveUserDlg(geometry(), true)) FStartState = ssRunning;
        else close();
        break;
    case ssLogbookFailed:
    case ssUsersFailed:
    case ssLoginRefused: close(); break;
    default: break;
    }
    // In the validated edition a user without administrator rights can look at the settings but
    // not change them: the page stack is disabled, while the tree beside it still switches the
    // pages.
    if (FStartState == ssRunning) Notebook->setEnabled(!FOptions.bValidated || CurrentUserIsAdmin);
}

// ---- pages ----

void TfrmQir::BuildProgramsPage(QWidget* p)
{
    lblMain = Named(new QLabel, "lblMain");
    lblApps = Named(new QLabel, "lblApps");
    lblTools = Named(new QLabel, "lblTools");
    ListProg = IconView("ListProg", 48);
    ListApp = IconView("ListApp", 48);
    ListTools = IconView("ListTools", 32);
    pnlApp = new QWidget;
    // The heading goes with its view: both are hidden when no application is there.
    auto* apps = new QVBoxLayout(pnlApp);
    apps->addWidget(lblApps);
    apps->addWidget(ListApp);
    pnlApp->layout()->setContentsMargins(0, 0, 0, 0);
    auto* l = new QVBoxLayout;
    l->addWidget(lblMain);
    l->addWidget(ListProg);
    auto* r = new QVBoxLayout;
    r->addWidget(pnlApp);
    r->addWidget(lblTools);
    // The tools take the height that is left, also when the application panel above them is
    // hidden.
    r->addWidget(ListTools, 1);
    auto* h = new QHBoxLayout(p);
    h->addLayout(l, 1);
    h->addLayout(r, 1);
    // One slot serves the three views, because each entry carries the index of its program.
    // Activation covers the Enter key as well as the mouse.
    for (auto* v : {ListProg, ListApp, ListTools}) {
        connect(v, &QListWidget::itemActivated, this, &TfrmQir::ProgramActivated);
    }
}

void TfrmQir::BuildSettingsPage(QWidget* p)
{
    TreeViewSetup = Named(new QTreeWidget, "TreeViewSetup");
    TreeViewSetup->setHeaderHidden(true);
    TreeViewSetup->setRootIsDecorated(false);
    TreeViewSetup->setMaximumWidth(170);
    Notebook = Named(new QStackedWidget, "Notebook");
    // Page 0 is empty and stands for "nothing selected". TreeChanged works out the page from its
    // position, so the general page has to stay at 1 and the reader page at 2.
    Notebook->addWidget(new QWidget);
    Notebook->addWidget(BuildGeneralPage());
    Notebook->addWidget(BuildReaderPage());
    auto* h = new QHBoxLayout(p);
    h->addWidget(TreeViewSetup);
    h->addWidget(Notebook, 1);
    connect(TreeViewSetup, &QTreeWidget::currentItemChanged, this, &TfrmQir::TreeChanged);
}

// Makes the controls without texts or values: LoadLanguageRes supplies the texts,
// SettingsToControls the values. Validated and OEM differences are settled in the constructor by
// hiding whole groups.
QWidget* TfrmQir::BuildGeneralPage()
{
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->setSpacing(4);
    const auto Group = [v](const char* name) {
        auto* g = Named(new QGroupBox, name);
        v->addWidget(g);
        return g;
    };
    grpComm = Group("grpComm");
    cbxGeneralSearch = Named(new QComboBox, "cbxGeneralSearch");
    btnLoader = Named(new QPushButton, "btnLoader");
    // Though hidden, the box carries the port: SettingsToControls puts the stored one in and
    // ControlsToSettings reads it back, so removing it would lose the setting.
    cbxGeneralComport = Named(new QComboBox, "cbxGeneralComport");
    cbxGeneralComport->hide(); // kept for the port setting, never shown
    (new QHBoxLayout(grpComm))->addLayout(FieldRow(cbxGeneralSearch, btnLoader, cbxGeneralComport));
    connect(btnLoader, &QPushButton::clicked, this, [this] { FProgs.StartLoaderList(); });

    grpFileDir = Group("grpFileDir");
    edtGeneralFileDir = Named(new QLineEdit, "edtGeneralFileDir");
    btnFileDir = Named(new QPushButton("..."), "btnFileDir");
    (new QHBoxLayout(grpFileDir))->addLayout(FieldRow(edtGeneralFileDir, btnFileDir));
    connect(btnFileDir, &QPushButton::clicked, this, &TfrmQir::FileDirChooseClick);

    grpTemplate = Group("grpTemplate");
    edtGeneralTempFile = Named(new QLineEdit, "edtGeneralTempFile");
    btnTempFile = Named(new QPushButton("..."), "btnTempFile");
    BitBtn1 = Named(new QPushButton, "BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    (new QHBoxLayout(grpTemplate))->addLayout(FieldRow(edtGeneralTempFile, btnTempFile, BitBtn1));
    connect(btnTempFile, &QPushButton::clicked, this, &TfrmQir::TemplateChooseClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmQir::TemplateEditClick);

    grpAuditDir = Group("grpAuditDir");
    edtGeneralAuditDir = Named(new QLineEdit, "edtGeneralAuditDir");
    btnAuditDir = Named(new QPushButton("..."), "btnAuditDir");
    btnAuditDir->setFixedWidth(32);
    (new QHBoxLayout(grpAuditDir))->addLayout(FieldRow(edtGeneralAuditDir, btnAuditDir));
    connect(btnAuditDir, &QPushButton::clicked, this, &TfrmQir::AuditDirChooseClick);

    for (auto* b : {btnFileDir, btnTempFile}) b->setFixedWidth(32);
    grpReport = Group("grpReport");
    edtGeneralAuditFirma = Named(new QLineEdit, "edtGeneralAuditFirma");
    (new QHBoxLayout(grpReport))->addWidget(edtGeneralAuditFirma);

    grpMisc = Group("grpMisc");
    lblLanguage = new QLabel;
    cbxGeneralLanguage = Named(new QComboBox, "cbxGeneralLanguage");
    (new QHBoxLayout(grpMisc))->addLayout(FieldRow(lblLanguage, cbxGeneralLanguage));
    // The activated signal comes from a choice by the user and not from code, so
    // SettingsToControls can refill the box without starting another change of language.
    connect(cbxGeneralLanguage, &QComboBox::activated, this, &TfrmQir::LanguageChanged);

    grpTools = Group("grpTools");
    lstStandardTools = Named(new QListWidget, "lstStandardTools");
    lstUserTools = Named(new QListWidget, "lstUserTools");
    lblStandardTools = Named(new QLabel, "lblStandardTools");
    lblUserTools = Named(new QLabel, "lblUserTools");
    auto* h = new QHBoxLayout(grpTools);
    for (auto [head, list] : {std::pair{lblStandardTools, lstStandardTools}, std::pair{lblUserTools, lstUserTools}}) {
        // The buddy gives a shortcut letter in the heading a target: it moves the focus to the
        // list.
        head->setBuddy(list);
        auto* column = new QVBoxLayout;
        column->addWidget(head);
        column->addWidget(list);
        h->addLayout(column);
    }
    v->addStretch();
    return p;
}

QWidget* TfrmQir::BuildReaderPage()
{
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    grpReaderFile = Named(new QGroupBox, "grpReaderFile");
    auto* g = new QVBoxLayout(grpReaderFile);
    lblReaderNote = new QLabel;
    lblReaderNote->setWordWrap(true);
    g->addWidget(lblReaderNote);
    for (int i = 0; i < 3; ++i) {
        // A radio button does not wrap its text: the text is a wrapping label
        // beside it that passes its clicks on.
        rbFileMode[i] = new QRadioButton;
        rbFileMode[i]->setObjectName(QString("rbFileMode%1").arg(i));
        lblFileMode[i] = new QLabel;
        lblFileMode[i]->setObjectName(QString("lblFileMode%1").arg(i));
        lblFileMode[i]->setWordWrap(true);
        lblFileMode[i]->installEventFilter(new TClickForwarder(rbFileMode[i]));
        auto* row = new QHBoxLayout;
        row->addWidget(rbFileMode[i], 0, Qt::AlignTop);
        row->addWidget(lblFileMode[i], 1);
        // The rows end up with grpReaderFile as the common parent of the three buttons, which is
        // what makes them exclude one another.
        g->addLayout(row);
    }
    grpOutput = Named(new QGroupBox, "grpOutput");
    auto* o = new QVBoxLayout(grpOutput);
    cbxReaderOut = Named(new QComboBox, "cbxReaderOut");
    memReaderOut = Named(new QPlainTextEdit, "memReaderOut");
    memReaderOut->setReadOnly(true);
    o->addWidget(cbxReaderOut);
    o->addWidget(memReaderOut);
    v->addWidget(grpReaderFile);
    v->addWidget(grpOutput);
    v->addStretch();
    // This signal, unlike activated, also fires when code changes the index, so LoadLanguageRes
    // has to block it while it refills the box.
    connect(cbxReaderOut, &QComboBox::currentIndexChanged, this, &TfrmQir::OutputChanged);
    return p;
}

void TfrmQir::BuildInfoPage(QWidget* p)
{
    ListViewInfo = Named(new QTreeWidget, "ListViewInfo");
    ListViewInfo->setRootIsDecorated(false);
    ListViewInfo->setColumnCount(3);
    ListViewInfo->setColumnWidth(0, 150);
    ListViewInfo->setColumnWidth(1, 150);
    ListViewInfo->setColumnWidth(2, 100);
    // The about panel: the maker's name line and contact links (as the
    // installation sets them), and the OEM edition's label.
    auto* about = Named(new QFrame, "pnlAbout");
    about->setFrameShape(QFrame::StyledPanel);
    lblMaker = Named(new QLabel(cMakerName), "lblMaker");
    QFont bold = lblMaker->font();
    bold.setBold(true);
    lblMaker->setFont(bold);
    // Without an address the label gets no text and is hidden, and the panel closes up around it.
    // With one, a click is handed to the desktop's browser or mail program.
    const auto Link = [](const char* name, const std::string& sHref, const std::string& sText) {
        auto* l = Named(new QLabel, name);
        if (!sHref.empty()) {
            l->setText(QString("<a href=\"%1\">%2</a>").arg(Q(sHref), Q(sText).toHtmlEscaped()));
            l->setTextInteractionFlags(Qt::TextBrowserInteraction);
            l->setOpenExternalLinks(true);
        }
        l->setVisible(!sHref.empty());
        return l;
    };
    const std::string sWeb = AboutWebAddress(), sMail = AboutMailAddress();
    lblWeb = Link("lblWeb", sWeb, sWeb);
    // The prefix is left off an empty address, as "mailto:" alone would count as a link and keep
    // the label visible.
    lblMail = Link("lblMail", sMail.empty() ? "" : "mailto:" + sMail, sMail);
    lblOem = Named(new QLabel(FOptions.bOem ? "Quendal AG" : ""), "lblOem");
    lblOem->setVisible(FOptions.bOem);
    auto* a = new QVBoxLayout(about);
    for (auto* l : {lblMaker, lblWeb, lblMail, lblOem}) a->addWidget(l);
    auto* v = new QVBoxLayout(p);
    v->addWidget(ListViewInfo, 1);
    v->addWidget(about);
}

void TfrmQir::BuildValidationPage(QWidget* p)
{
    lblSecurityPwdValid = Named(new QLabel(p), "lblSecurityPwdValid");
    btnSecurityUsers = Named(new QPushButton(p), "btnSecurityUsers");
    btnSecurityLogbook = Named(new QPushButton(p), "btnSecurityLogbook");
    auto* v = new QVBoxLayout(p);
    v->addWidget(lblSecurityPwdValid);
    v->addWidget(btnSecurityUsers);
    v->addWidget(btnSecurityLogbook);
    v->addStretch();
    connect(btnSecurityUsers, &QPushButton::clicked, this, &TfrmQir::SecurityUsersClick);
    connect(btnSecurityLogbook, &QPushButton::clicked, this, &TfrmQir::SecurityLogbookClick);
}

// ---- texts ----

void TfrmQir::LoadLanguageRes()
{
    // Runs at the start and again after each change of language. The search and output boxes are
    // emptied and refilled here and lose their choice, so SettingsToControls has to follow.
    const std::string sVersion = GetFileVersionStr(ExeName());
    const std::string sCaption = FOptions.bOem ? "Jov-Fyn " + rsVersion.Text() + sVersion
                                               : rsCaption.Text() + " " + rsVersion.Text() + sVersion;
    setWindowTitle(Q(ValidatedCaption(FOptions.bValidated, sCaption)));
    // t follows the tabs as they were added: the manuals are tab 4 when the validation page is
    // there and tab 3 when it is not.
    int t = 0;
    PageControl->setTabText(t++, Q(rsTabPrograms));
    PageControl->setTabText(t++, Q(rsTabSettings));
    PageControl->setTabText(t++, Q(rsTabInfo));
    if (FValidationTab >= 0) PageControl->setTabText(t++, Q(rsTabValidation));
    PageControl->setTabText(t, Q(rsTabManuals));
    lblMain->setText(Q(rsHeadMain));
    lblApps->setText(Q(rsHeadApps));
    lblTools->setText(Q(rsHeadTools));
    grpComm->setTitle(Q(rsGrpComm));
    grpFileDir->setTitle(Q(rsGrpFileDir));
    grpTemplate->setTitle(Q(rsGrpTemplate));
    grpAuditDir->setTitle(Q(rsGrpAuditDir));
    grpReport->setTitle(Q(rsGrpReport));
    grpMisc->setTitle(Q(rsGrpMisc));
    grpTools->setTitle(Q(rsGrpTools));
    lblLanguage->setText(Q(rsLanguageLabel));
    lblStandardTools->setText(Q(rsHeadStandardTools));
    lblUserTools->setText(Q(rsHeadUserTools));
    btnLoader->setText(Q(rsSearch3));
    cbxGeneralSearch->clear();
    for (const TResString* s : {&rsSearch0, &rsSearch1, &rsSearch2, &rsSearch3}) cbxGeneralSearch->addItem(Q(*s));
    grpReaderFile->setTitle(Q(rsGrpReaderFile));
    lblReaderNote->setText(Q(rsReaderNote));
    lblFileMode[0]->setText(Q(rsFileMode0));
    lblFileMode[1]->setText(Q(rsFileMode1));
    lblFileMode[2]->setText(Q(rsFileMode2));
    // The buttons carry no text of their own, so a screen reader would have nothing to say for
    // them without this name.
    for (int i = 0; i < 3; ++i) rbFileMode[i]->setAccessibleName(lblFileMode[i]->text());
    grpOutput->setTitle(Q(rsGrpOutput));
    // Clearing the box and adding its first entry both change the index, and each change would
    // rewrite the text below through OutputChanged.
    cbxReaderOut->blockSignals(true);
    cbxReaderOut->clear();
    for (const TResString* s : {&rsOutMode0, &rsOutMode1, &rsOutMode2, &rsOutMode3}) cbxReaderOut->addItem(Q(*s));
    cbxReaderOut->blockSignals(false);
    ListViewInfo->setHeaderLabels({Q(rsColProgram), Q(rsColFile), Q(rsColVersion)});
    // The buttons are null when there is no validation page. The caption follows the user's role
    // in the same way as the action in SecurityUsersClick.
    if (btnSecurityUsers) {
        btnSecurityUsers->setText(Q(CurrentUserIsAdmin ? rsBtnUsers : rsBtnChangePwd));
        btnSecurityLogbook->setText(Q(rsBtnAudit));
    }
    frmTemplate->LoadLanguageRes();
    frmEditor->LoadLanguageRes();
    if (frmUsers) frmUsers->LoadLanguageRes();
    if (frmLogbook) frmLogbook->LoadLanguageRes();
}

// ---- lists ----

void TfrmQir::ResetImages()
{
    // Installed beside the control panel; a missing picture leaves its place empty.
    const std::string sFolder = WithSlash(FOptions.sExeFolder);
    FImages.clear();
    // The position is the number that program entries refer to. Two pictures stand in the list
    // twice, at 1 and 4 and at 2 and 5, so none may be dropped as a duplicate without renumbering
    // the rest.
    for (const char* name : {"panel_format", "panel_reader", "panel_setup", "panel_online", "panel_reader", "panel_setup"})
        FImages.push_back(LoadIconFile(sFolder + name + ".svg"));
}

QIcon TfrmQir::Image(int nIcon) const
{
    return nIcon >= 0 && nIcon < static_cast<int>(FImages.size()) ? FImages[static_cast<size_t>(nIcon)] : QIcon();
}

void TfrmQir::FillView(QListWidget* View, int nView)
{
    View->clear();
    for (int i : FProgs.ViewEntries(nView)) {
        const TProgram& p = FProgs.Items()[i];
        auto* it = new QListWidgetItem(Image(p.nIcon), Q(p.sTitle), View);
        // A row is not the program's index: for the entries 4 and 7, row 0 has to start program 4.
        // The index is therefore kept with the item, where ProgramActivated reads it.
        it->setData(Qt::UserRole, i);
    }
}

void TfrmQir::FillViews()
{
    FillView(ListProg, 0);
    FillView(ListApp, 3);
    FillView(ListTools, 1);
    pnlApp->setVisible(ListApp->count() > 0);
    FillToolChecks();
}

// Each list shows its programs in the order FillToolBoxes gives. TakeToolChecks later hands the
// marks back by row, without any index, so rows must not be sorted or removed in between.
void TfrmQir::FillToolChecks()
{
    FProgs.FillToolBoxes(FStandardBox, FUserBox);
    const auto Fill = [this](QListWidget* l, const std::vector<int>& Entries) {
        l->clear();
        for (int i : Entries) {
            auto* it = new QListWidgetItem(Q(FProgs.Items()[i].sTitle), l);
            it->setCheckState(FProgs.Items()[i].bVisible ? Qt::Checked : Qt::Unchecked);
        }
    };
    Fill(lstStandardTools, FStandardBox);
    Fill(lstUserTools, FUserBox);
}

void TfrmQir::TakeToolChecks()
{
    // One mark for each row, from the top: checked, unchecked, checked gives true, false, true.
    const auto Marks = [](QListWidget* l) {
        std::vector<bool> v;
        for (int i = 0; i < l->count(); ++i) v.push_back(l->item(i)->checkState() == Qt::Checked);
        return v;
    };
    FProgs.TakeToolChecks(Marks(lstStandardTools), Marks(lstUserTools));
}

void TfrmQir::ProgramActivated(QListWidgetItem* Item)
{
    if (Item) FProgs.StartProgram(Item->data(Qt::UserRole).toInt());
}

// Makes at most one entry for each settings page, taken from the first program with that nCfg.
// FRegGeneral and FRegReader record which pages came about; for a missing page the settings are
// neither shown nor taken back, so its empty controls cannot overwrite stored values.
void TfrmQir::BuildSetupTree()
{
    TreeViewSetup->clear();
    FRegGeneral = FRegReader = false;
    for (int nCfg : {0, 1}) {
        // The validated edition gets no reader page, whatever the program list holds.
        if (nCfg == 1 && FOptions.bValidated) continue;
        for (const TProgram& p : FProgs.Items()) {
            if (p.nCfg != nCfg) continue;
            auto* it = new QTreeWidgetItem(TreeViewSetup, {Q(p.sTitle)});
            it->setIcon(0, Image(p.nIcon));
            it->setData(0, Qt::UserRole, nCfg);
            (nCfg == 0 ? FRegGeneral : FRegReader) = true;
            break;
        }
    }
}

void TfrmQir::TreeChanged()
{
    auto* it = TreeViewSetup->currentItem();
    // The stored nCfg is moved up by one to skip the empty page: 0 shows page 1, 1 shows page 2,
    // and no current entry shows page 0. The tree has no current entry while it is being cleared.
    const int Page = it ? it->data(0, Qt::UserRole).toInt() + 1 : 0;
    Notebook->setCurrentIndex(Page >= 0 && Page < Notebook->count() ? Page : 0);
}

void TfrmQir::FillInfoList()
{
    ListViewInfo->clear();
    for (const TProgram& p : FProgs.Items()) {
        // A program needs both an info text and a file that is there, since its version is read
        // from that file.
        if (p.sInfo.empty() || !FProgs.ProgramExists(p.sExe)) continue;
        auto* it = new QTreeWidgetItem(ListViewInfo, {Q(p.sInfo), Q(p.sExe), Q(GetFileVersionStr(FProgs.ProgramPath(p.sExe)))});
        it->setIcon(0, Image(p.nIcon));
    }
}

void TfrmQir::FillHelpList()
{
    // The folder is remembered because the list entries hold bare file names, which
    // HelpListDblClick appends to it.
    FHelpFolder = ManualsFolder(FOptions.sExeFolder);
    HelpList->clear();
    QIcon manual = LoadIconFile(WithSlash(FOptions.sExeFolder) + "panel_manual.svg");
    if (manual.isNull()) manual = style()->standardIcon(QStyle::SP_FileIcon);
    // File names on Linux are UTF-8 as they stand.
    for (const auto& f : ListManuals(FHelpFolder, CurrentLanguage)) new QListWidgetItem(manual, Q(f), HelpList);
    // This method runs again after each change of language. Without the unique connection every
    // run would add another one, and a manual would open as many times.
    connect(HelpList, &QListWidget::itemActivated, this, &TfrmQir::HelpListDblClick, Qt::UniqueConnection);
}

void TfrmQir::HelpListDblClick(QListWidgetItem* Item)
{
    if (!Item) return;
    const std::string sFile = FHelpFolder + S(Item->text());
    // The failure may be reported long after the click, so the lambda holds the handle and the
    // file name by value and not a pointer to the window.
    const HWND h = FHandle;
    const auto failed = [h, sFile] { PostMessage(h, cMsgNoDocumentViewer, 0, 0, sFile); };
    // An opener that cannot be started is known at once by the return value, one that fails later
    // by its exit code; both lead to the same message.
    if (!FOptions.OpenDocument(sFile, failed)) failed();
}

// ---- settings ----

void TfrmQir::SettingsToControls()
{
    if (FRegGeneral) {
        const int iSearch = RegCommon.iRegPortSearch;
        // A stored value outside the four entries falls back to the first.
        cbxGeneralSearch->setCurrentIndex(iSearch >= 0 && iSearch <= 3 ? iSearch : 0);
        cbxGeneralComport->clear();
        std::vector<std::string> Ports;
        GetSerialPorts(Ports);
        CompletePortList(Ports, RegCommon.sRegPort);
        for (const auto& p : Ports) cbxGeneralComport->addItem(Q(p));
        // In a box that is not editable this only picks an entry that exists. Were the stored port
        // missing from the list, the first one would stay chosen and ControlsToSettings would
        // store that instead.
        cbxGeneralComport->setCurrentText(Q(NormalPortName(RegCommon.sRegPort)));
        edtGeneralFileDir->setText(Q(RegCommon.sRegFileDir));
        edtGeneralTempFile->setText(Q(RegCommon.sRegTemplateFile));
        edtGeneralAuditFirma->setText(Q(RegCommon.sRegValReportFirma));
        edtGeneralAuditDir->setText(Q(RegCommon.sRegValAuditDir));
        cbxGeneralLanguage->clear();
        // The position in the box is the language number that LanguageChanged stores, so the order
        // is fixed: 0 German, 1 English, 2 French.
        cbxGeneralLanguage->addItems({"Deutsch", "English", "Français"});
        // Without a choice of its own the panel speaks the desktop's language; the box shows that one.
        cbxGeneralLanguage->setCurrentIndex(ResolveLanguage(RegCommon.iRegLanguage));
    }
    if (FRegReader) {
        // Exclusive buttons cannot all be cleared: a stored mode outside 0..2 sets none.
        for (int i = 0; i < 3; ++i) {
            rbFileMode[i]->setAutoExclusive(false);
            rbFileMode[i]->setChecked(RegReader.FileMode == i);
        }
        // Exclusion comes back only after all three are set, so that setting one cannot be undone
        // by the others.
        for (auto* r : rbFileMode) r->setAutoExclusive(true);
        // Here a stored value outside 0..3 leaves the box without a choice. ControlsToSettings
        // would then store the index -1.
        cbxReaderOut->setCurrentIndex(RegReader.OutputMode >= 0 && RegReader.OutputMode <= 3 ? RegReader.OutputMode : -1);
        // Called directly because the box gives no signal when the index stays the same. After a
        // change of language the index may already be right while the text is still in the old
        // language.
        OutputChanged(cbxReaderOut->currentIndex());
    }
    FProgs.ReadVisibility();
}

void TfrmQir::ControlsToSettings()
{
    if (FRegGeneral) {
        // A box without a choice has the index -1, which is stored as 0.
        RegCommon.iRegPortSearch = std::max(0, cbxGeneralSearch->currentIndex());
        RegCommon.sRegPort = S(cbxGeneralComport->currentText());
        RegCommon.sRegFileDir = S(edtGeneralFileDir->text());
        RegCommon.sRegTemplateFile = S(edtGeneralTempFile->text());
        // The desktop's language shown for "none chosen" is not stored as a choice.
        if (cbxGeneralLanguage->currentIndex() != ResolveLanguage(RegCommon.iRegLanguage))
            RegCommon.iRegLanguage = cbxGeneralLanguage->currentIndex();
        // Unlike the other fields this one is checked before it is stored. It happens ahead of
        // WriteSettings, so a refused folder is not among the values written.
        if (FOptions.bValidated) TakeAuditDir();
        RegCommon.sRegValReportFirma = S(edtGeneralAuditFirma->text());
    }
    if (FRegReader) {
        // No button checked counts as mode 0: a stored mode of 5 checks none in SettingsToControls
        // and comes back from here as 0.
        RegReader.FileMode = rbFileMode[2]->isChecked() ? 2 : rbFileMode[1]->isChecked() ? 1 : 0;
        RegReader.OutputMode = cbxReaderOut->currentIndex();
    }
    // Saves the marks held in the program list, not those on the screen. TakeToolChecks has to run
    // first, as TakeSettingsPage and closeEvent see to.
    FProgs.WriteVisibility();
    WriteSettings("qir.exe");
}

// A folder that cannot take the logbook would lock everyone out at the next
// start: it is refused, and the field shows the folder that stays.
void TfrmQir::TakeAuditDir()
{
    const std::string sDir = S(edtGeneralAuditDir->text());
    // The comparison is by text. The stored folder typed without its last slash counts as a
    // change, is checked again and comes back with the slash.
    if (sDir == RegCommon.sRegValAuditDir) return;
    const TAuditFolderState State = PrepareAuditFolder(sDir, false);
    if (State == afReady) {
        // The running logbook is not reopened here; ValidatedStart takes up the new folder at the
        // next start.
        RegCommon.sRegValAuditDir = WithSlash(sDir);
        edtGeneralAuditDir->setText(Q(RegCommon.sRegValAuditDir));
        return;
    }
    edtGeneralAuditDir->setText(Q(RegCommon.sRegValAuditDir));
    // At the end of the program, with the window gone, the folder stays without a word.
    if (isVisible())
        QirDlg.ShowErrMsg(Format(rsAuditDirUnusable, {sDir, AuditFolderReason(State, sDir)}) + "\n\n" +
                          Format(rsAuditDirStays, {RegCommon.sRegValAuditDir}));
}

void TfrmQir::OutputChanged(int Index) { memReaderOut->setPlainText(Q(OutputModeText(Index))); }

// What was typed on the page is taken in before its controls are filled
// again in the new language, as leaving the page takes it.
void TfrmQir::LanguageChanged(int Index)
{
    TakeSettingsPage();
    // An index outside the three languages is stored as -1, the value for "none chosen". iApplied
    // below is the language really in use, which the Qt and system texts then follow.
    RegCommon.iRegLanguage = Index >= 0 && Index <= 2 ? Index : -1;
    const int iApplied =
        LanguageCallback ? LanguageCallback(RegCommon.iRegLanguage) : ApplyPanelLanguage(RegCommon.iRegLanguage);
    // Qt's own dialogs (the folder and file choosers, the printer set-up) and
    // the system's reasons follow as well.
    InstallQtTranslations(iApplied);
    UseLanguageForSystemMessages(iApplied);
    // The texts come first because they empty boxes whose choice SettingsToControls sets again.
    // Growing the window comes last, when the new texts are in place.
    LoadLanguageRes();
    FillToolChecks();
    FillHelpList();
    SettingsToControls();
    GrowToContents(this);
}

// The marks go into the program list before ControlsToSettings saves them, and the tools view is
// then rebuilt from the changed list.
void TfrmQir::TakeSettingsPage()
{
    TakeToolChecks();
    ControlsToSettings();
    FillView(ListTools, 1);
}

void TfrmQir::PageChanged(int Index)
{
    // The signal names just the new tab, so the old one is remembered in FPreviousTab to notice
    // that the settings page is being left.
    if (FPreviousTab == FSettingsTab && Index != FSettingsTab) TakeSettingsPage();
    FPreviousTab = Index;
    if (Index == 0) {
        for (auto* v : {ListProg, ListApp, ListTools}) v->clearSelection();
    }
    if (Index == FSettingsTab && TreeViewSetup->topLevelItemCount() > 0) {
        TreeViewSetup->setCurrentItem(TreeViewSetup->topLevelItem(0));
        // Called directly because setCurrentItem gives no signal when the first entry was already
        // the current one.
        TreeChanged();
    }
    if (PageControl->widget(Index)->isAncestorOf(ListViewInfo)) ListViewInfo->clearSelection();
    // The second test matters where there is no validation page and FValidationTab is negative:
    // Index is -1 when no tab is current. The text is set at each visit, as the date can change
    // with a new password.
    if (Index == FValidationTab && FValidationTab >= 0) {
        lblSecurityPwdValid->setText(
            CurrentUserValidTill != 0
                ? Q(Format(rsPwdValidTill, {FormatDateTimeType(4, CurrentUserValidTill)}))
                : Q(rsPwdUnlimited));
    }
}

// ---- buttons ----

void TfrmQir::TemplateEditClick()
{
    QirDlg.SaveMousePos();
    // The name comes from the field, so a template just typed in is opened even before it is
    // stored. With Shift held the click opens it in frmEditor, otherwise in frmTemplate.
    const std::string sFile = S(edtGeneralTempFile->text());
    // A template that cannot be opened says why: missing, no file, no access.
    if (const std::string sWhy = TemplateUnusableReason(sFile); !sWhy.empty())
        QirDlg.ShowErrMsg(Format(rsCannotOpen, {sFile}) + "\r\n" + sWhy);
    else if (QApplication::keyboardModifiers() & Qt::ShiftModifier) frmEditor->ShowQisFile(sFile);
    else frmTemplate->ShowQisFile(sFile);
    QirDlg.RestoreMousePos();
}

// The choice goes into the field alone, and a cancelled dialog leaves it as it was. Storing waits
// for ControlsToSettings; the two folder choosers below work the same way.
void TfrmQir::TemplateChooseClick()
{
    std::string sOut;
    if (QirDlg.CreateQisFile(S(edtGeneralTempFile->text()), sOut)) edtGeneralTempFile->setText(Q(sOut));
}

void TfrmQir::FileDirChooseClick()
{
    std::string sOut;
    if (QirDlg.SelectDir("", S(edtGeneralFileDir->text()), sOut)) edtGeneralFileDir->setText(Q(sOut));
}

// Whether the folder can be used is not checked here but in TakeAuditDir, when the page is taken
// in.
void TfrmQir::AuditDirChooseClick()
{
    std::string sOut;
    if (QirDlg.SelectDir(S(edtGeneralAuditDir->text()), sOut)) edtGeneralAuditDir->setText(Q(sOut));
}

void TfrmQir::SecurityUsersClick()
{
    if (!frmUsers) return;
    // An administrator gets the list of users, anyone else the dialog for the own account. Idle
    // opens that same dialog with true when the password has expired.
    if (CurrentUserIsAdmin) frmUsers->Execute(geometry());
    else frmUsers->ShowActiveUserDlg(geometry(), false);
}

void TfrmQir::SecurityLogbookClick()
{
    if (frmLogbook) frmLogbook->Execute(geometry());
}

// ---- exit ----

void TfrmQir::closeEvent(QCloseEvent* e)
{
    // Closing from the settings page brings no change of tab, so PageChanged does not collect the
    // marks. The other controls are read by ControlsToSettings within ExitSteps.
    if (PageControl->currentIndex() == FSettingsTab) TakeToolChecks();
    ExitSteps();
    e->accept();
}

void TfrmQir::ExitSteps()
{
    if (FExitDone) return;
    // Set before the work starts, because the message boxes below can let a second close come in
    // while the steps are still running.
    FExitDone = true;
    // After a refused login there is no session to end: no logout entry is written, no settings
    // are saved and no programs are closed.
    if (FStartState == ssLoginRefused) return;
    // Entries that fail to be saved from here on are told once, below, with
    // what they lose: there is no next entry to take them along.
    TSecurityLogbook* Logbook = ActiveLogbook();
    if (Logbook) Logbook->OnSaveFailed = nullptr;
    // The lines the programs have sent come before the panel's own last ones.
    if (FLogTimer) FLogTimer->stop();
    if (FLogServer) {
        TSecurityLogbook::THold hold(Logbook);
        FLogServer->TakeAll();
    }
    const std::string sName = cExitScript;
    const std::string sScript = WithSlash(FOptions.sExeFolder) + sName;
    std::error_code ec;
    // With ec passed, a folder that cannot be read counts as "no script" instead of throwing. The
    // permission is tested before the start, so a script that is not allowed is never run, and
    // each of the three outcomes leaves its own entry.
    if (!std::filesystem::exists(sScript, ec)) LogbookAdd("QIR", "", "don't run " + sName);
    else if (ExitScriptAllowed(sScript, FOptions.sExeFolder) && FOptions.RunScript(sScript))
        LogbookAdd("QIR", "", "run " + sName);
    else LogbookAdd("QIR", "", "can't run " + sName);
    LogbookAdd("QIR", "", "logout");
    // After these failures the constructor stopped before the settings reached the controls, so
    // there is nothing on the pages to take back.
    if (FStartState != ssLogbookFailed && FStartState != ssUsersFailed) ControlsToSettings();
    // The poll timer is already stopped, so what these programs log while closing waits for the
    // Drain below.
    FProgs.CloseSuitePrograms(FOptions.CloseOther);
    // Their "Close" and every line they sent before it still go in.
    if (FLogServer) {
        TSecurityLogbook::THold hold(Logbook);
        FLogServer->Drain(cLastLinesWaitMs);
    }
    // Counted after the last lines are in, so that the number shown includes them.
    if (Logbook && Logbook->Unsaved() > 0)
        QirDlg.ShowRefusal(Format(rsLogLost, {Logbook->FileName(), int(Logbook->Unsaved())}));
}

// Makes the window and judges its start. On success the caller gets a window without a parent, to
// show and to delete. After a failure the result is null, and iExitCode differs from 0 only if
// there was an error text to show; a refused login or an unusable users file gives null and 0.
TfrmQir* StartControlPanel(const TMainQirOptions& Options, int& iExitCode)
{
    iExitCode = 0;
    auto* w = new TfrmQir(Options);
    SetInstanceMainWindow(w);
    QirDlg.SetMainWindow(w);
    // A first start and an expired password count as started, since Idle opens the dialog they
    // need.
    const int iState = w->StartState();
    if (iState != TfrmQir::ssLogbookFailed && iState != TfrmQir::ssUsersFailed && iState != TfrmQir::ssLoginRefused)
        return w;
    // The window was never shown: the box stands on its own.
    QirDlg.SetMainWindow(nullptr);
    SetInstanceMainWindow(nullptr);
    if (!w->StartError().empty()) {
        QirDlg.ShowRefusal(w->StartError());
        iExitCode = cExitAuditTrailUnusable;
    }
    delete w; // its exit steps still run
    return nullptr;
}
