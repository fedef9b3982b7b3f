#pragma once
// The control panel's main window: the program views, the settings tree with
// the general and reader pages, the info list, the validation page and the
// manuals; the start states of the validated edition and the exit steps.
#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uThreads.h"
#include "panel/uProgramList.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TLogServer;
class TfrmEditor;
class TfrmSecurityLogbook;
class TfrmSecurityUsers;
class TfrmTemplate;

struct TMainQirOptions {
    std::string sExeFolder;          // the control panel's folder
    std::string sExeName = "qir.exe"; // its logical name, as the program list looks for it
    bool bOem = false;
    bool bValidated = false;
    std::string sUsersFile;          // validated edition: the users file
    std::string sAuditSocket;        // validated edition: where the other programs' lines arrive
    std::string sNoAuditSocket;      // why there is none (sAuditSocket empty), as AuditSocketPath says
    // Program starts and elevation of the program list (defaults as there).
    std::function<bool(const std::vector<std::string>&)> Run;
    std::shared_ptr<IElevation> Elevation;
    // Opens a document with the desktop's opener; false when none could be
    // started. OnFailed (callable from any thread) when the opener ends
    // saying it could not show the file. Default xdg-open.
    std::function<bool(const std::string& sFile, std::function<void()> OnFailed)> OpenDocument;
    // Runs the exit script; false when it could not start. Default /bin/sh, no wait.
    std::function<bool(const std::string& sScript)> RunScript;
    // Asks the running programs with a title to end. Default CloseOtherInstances.
    std::function<int(const std::string& sTitle)> CloseOther;
};

class TfrmQir : public QWidget {
    Q_OBJECT
public:
    enum TStartState { ssNormal = 0, ssRunning = 2, ssLogbookFailed = -1, ssUsersFailed = -2, ssLoginRefused = -3,
                       ssPasswordExpired = -4, ssDialogOpen = -5, ssFirstStart = -6 };

    explicit TfrmQir(TMainQirOptions Options, QWidget* parent = nullptr);
    ~TfrmQir() override;

    void LoadLanguageRes();
    int StartState() const { return FStartState; }
    // Why the validated start failed (the audit folder or its logbook); empty otherwise.
    const std::string& StartError() const { return FStartError; }
    TProgramList& Programs() { return FProgs; }
    std::string AppTitle() const;

    // Settings into the controls and back (the settings tab's enter and leave).
    void SettingsToControls();
    void ControlsToSettings();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildProgramsPage(QWidget* p);
    void BuildSettingsPage(QWidget* p);
    QWidget* BuildGeneralPage();
    QWidget* BuildReaderPage();
    void BuildInfoPage(QWidget* p);
    void BuildValidationPage(QWidget* p);
    void ValidatedStart();
    void Idle();
    void FillViews();
    void FillView(QListWidget* View, int nView);
    void FillToolChecks();
    void TakeToolChecks();
    void BuildSetupTree();
    void FillInfoList();
    void FillHelpList();
    void PageChanged(int Index);
    void TreeChanged();
    // The settings page's controls into the settings and the tool view, as
    // leaving the page does.
    void TakeSettingsPage();
    void LanguageChanged(int Index);
    void OutputChanged(int Index);
    void TemplateEditClick();
    void TemplateChooseClick();
    void FileDirChooseClick();
    void AuditDirChooseClick();
    void HelpListDblClick(QListWidgetItem* Item);
    void ProgramActivated(QListWidgetItem* Item);
    void SecurityUsersClick();
    void SecurityLogbookClick();
    void ExitSteps();
    void TakeAuditDir();
    void ResetImages();
    QIcon Image(int nIcon) const;

    TMainQirOptions FOptions;
    // The program image list: the fixed pictures (format, reader, set-up,
    // online, and the OEM edition's reader and set-up), then the icons of the
    // program files as the list adds them.
    std::vector<QIcon> FImages;
    TProgramList FProgs;
    int FStartState = ssNormal;
    std::string FStartError;
    int FSettingsTab = -1, FValidationTab = -1;
    int FPreviousTab = 0;
    bool FExitDone = false;
    bool FRegGeneral = false, FRegReader = false; // settings nodes present
    std::unique_ptr<TfrmTemplate> frmTemplate;
    std::unique_ptr<TfrmEditor> frmEditor;
    std::unique_ptr<TfrmSecurityLogbook> frmLogbook;
    std::unique_ptr<TfrmSecurityUsers> frmUsers;
    std::unique_ptr<TLogServer> FLogServer;
    QTimer* FLogTimer = nullptr;
    std::string FHelpFolder;
    HWND FHandle = 0; // the opener's late answer arrives here

    QTabWidget* PageControl = nullptr;
    QLabel *lblMain = nullptr, *lblApps = nullptr, *lblTools = nullptr;
    QListWidget *ListProg = nullptr, *ListApp = nullptr, *ListTools = nullptr;
    QWidget* pnlApp = nullptr;
    QTreeWidget* TreeViewSetup = nullptr;
    QStackedWidget* Notebook = nullptr;
    QGroupBox *grpComm = nullptr, *grpFileDir = nullptr, *grpTemplate = nullptr, *grpAuditDir = nullptr,
              *grpReport = nullptr, *grpMisc = nullptr, *grpTools = nullptr, *grpReaderFile = nullptr,
              *grpOutput = nullptr;
    QComboBox *cbxGeneralSearch = nullptr, *cbxGeneralComport = nullptr, *cbxGeneralLanguage = nullptr,
              *cbxReaderOut = nullptr;
    QPushButton *btnLoader = nullptr, *btnFileDir = nullptr, *btnTempFile = nullptr, *BitBtn1 = nullptr,
                *btnAuditDir = nullptr;
    QLineEdit *edtGeneralFileDir = nullptr, *edtGeneralTempFile = nullptr, *edtGeneralAuditDir = nullptr,
              *edtGeneralAuditFirma = nullptr;
    QLabel *lblLanguage = nullptr, *lblReaderNote = nullptr, *lblStandardTools = nullptr, *lblUserTools = nullptr;
    QLabel* lblFileMode[3] = {};
    QListWidget *lstStandardTools = nullptr, *lstUserTools = nullptr;
    QRadioButton* rbFileMode[3] = {};
    QPlainTextEdit* memReaderOut = nullptr;
    QTreeWidget* ListViewInfo = nullptr;
    QLabel *lblOem = nullptr, *lblMaker = nullptr, *lblWeb = nullptr, *lblMail = nullptr;
    QLabel* lblSecurityPwdValid = nullptr;
    QPushButton *btnSecurityUsers = nullptr, *btnSecurityLogbook = nullptr;
    QListWidget* HelpList = nullptr;
    std::vector<int> FStandardBox, FUserBox;
};

// The control panel's exit code when its validated start failed on the audit
// trail (the box said why).
constexpr int cExitAuditTrailUnusable = 1;
// How long the validated panel's end waits for the programs it asked to close
// to send their last audit lines.
constexpr int cLastLinesWaitMs = 1000;

// Makes the main window of the program. A failed validated start ends before
// anything is shown: null, after the box that says why when the audit trail
// cannot be used (the audit folder, its month file, or the socket the other
// programs log through: iExitCode cExitAuditTrailUnusable); a refused login
// gives null with iExitCode 0.
TfrmQir* StartControlPanel(const TMainQirOptions& Options, int& iExitCode);
