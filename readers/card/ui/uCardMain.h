#pragma once
// The card reader's main window: a wizard of pages without tabs. The user opens
// a card data file, the directory thread lists its recordings, the user picks
// one, the data thread reads it into the sample buffers, then the user chooses
// channels, a time window, the format (measurement file or MAT file), a size
// limit and, for measurement files, the programs to start afterwards; a save
// thread writes the file(s). The downloaded recording stays for further saves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "readers/ui/uReaderWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TValidateEdit;

namespace card {

extern TResString rsCardLabel5, rsReadCardDir, rsReadCardData, rsNext, rsBack, rsReadNewly, rsDirectory, rsRepeat,
    rsTitleCutChannels, rsColChannel, rsColUnit, rsColValues, rsTitleCutTime, rsCutTimeStart, rsCutTimeBegin,
    rsCutTimeEnd, rsTitleCutFile, rsCutFileFormat, rsCutFileSize, rsCutFileMax, rsCutFileValues, rsTitleOptionFile,
    rsOptionCsv, rsOptionViewer, rsNoData;

// Log lines and names of saved files travel from the save thread to the window
// as posted messages, so a callback never touches a window that is gone.
constexpr unsigned WM_CARD_REPORT = WM_USER + 100;
constexpr unsigned WM_CARD_SAVE_INFO = WM_USER + 101;

// Column widths fitted to contents and titles.
void FitColumns(QTreeWidget* v);

class TfrmMain : public ::TReaderWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    enum TPage {
        pgStart = 0, pgInfo, pgFinish, pgProgress, pgReport, pgSave, pgCutterChannels, pgCutterTime, pgCutterFile,
        pgOptionFile
    };
    int ActivePage() const;

    // Dialogs and program starts; tests replace them. The open dialog gives the
    // chosen card file (false: cancelled), the save dialog the chosen name.
    std::function<bool(const std::string& Dir, std::string& File)> OpenCardFile;
    std::function<bool(int FileType, const std::string& Proposed, std::string& File)> SaveFileDialog;
    std::function<bool(const std::string& ProgramName, const std::vector<std::string>& Params)> RunProgram;

    void LoadLanguageRes();

private:
    void btnStartClick();
    void btnStartReportClick();
    void btnReportOKClick();
    void btnInfoOkClick();
    void btnInfoCancelClick();
    void btnCutChannelsNextClick();
    void btnCutChannelsBackClick();
    void SpeedButtonClick(TValidateEdit* Box);
    void btnCutTimeNextClick();
    void btnCutFileNextClick();
    void btnOptionFileNextClick();
    void btnFinishRepeatClick();
    void btnFinishDirClick();
    void btnProgressCancelClick();
    void btnSaveCancelClick();

    void AddReport(const std::string& sText);
    void AddSaveInfo(const std::string& sText);
    void OnMessage(const TMessage& m) override;
    bool CardThreadMessage(const TMessage& m, const std::string& sInfo);
    void WMCardDirThread(const TMessage& m);
    void WMCardDataThread(const TMessage& m);
    void WMWorkThread(const TMessage& m);

    void ShowPage(int Page);
    // Pages of the save (uCardCutter.cpp).
    void SetCaptionText(const std::string& sText);
    void FillCardRecordList();
    bool FillChannelPage();
    void UpdateChannelsNext();
    void StartDirThread();
    void StartDataThread();
    bool CardFileNames(int FileType);
    void SetCutTimeWindow();
    void StartSave(int TimeMode, int64_t TimeStart, int64_t TimeEnd);
    void StartAfterSavePrograms();
    void RestoreTitle();
    void OpenResultFile(const std::string& FileName);
    void WriteResultLine(const std::string& Text);
    void CloseResultFile();
    // Keeps a new thread in Field and starts it.
    void Track(TThread* t, TThread*& Field);

    TThread*& FCardThread = FJobThread;
    std::string FFileDir;
    double FCutStartTime = 0;
    int FCutFileType = 0;
    std::FILE* FResFile = nullptr;
    bool FResActive = false;

    QStackedWidget* OvcNotebook1;
    QLabel *Label5, *Label6, *Label2, *Label1, *lblInfo, *Label7, *Label8, *lblTitleCutChannels, *lblTitleCutTime,
        *lblCutTimeStart, *lblCutTimeBegin, *lblCutTimeEnd, *lblTitleCutFile, *lblCutFileFormat, *lblCutFileSize,
        *lblCutFileValues, *lblTitleOptionFile;
    QPushButton *btnStart, *btnStartReport, *btnInfoOK, *btnInfoCancel, *btnFinishRepeat, *btnFinishDir,
        *btnFinishClose, *btnProgressCancel, *btnReportOK, *btnSaveCancel, *btnCutChannelsNext, *btnCutChannelsBack,
        *btnCutTimeNext, *btnCutTimeBack, *btnCutFileNext, *btnCutFileBack, *btnOptionFileNext, *btnOptionFileBack;
    QToolButton *SpeedButton1, *SpeedButton2;
    QTreeWidget *lvwInfoRecords, *lvwCutChannels;
    QPlainTextEdit *oedResult, *oedReport;
    QProgressBar *omeProgress, *omeSave;
    QLineEdit* edtCutTimeStart;
    TValidateEdit *vedCutTimeBegin, *vedCutTimeEnd, *vedCutFileUser;
    QComboBox* cbxCutFileFormat;
    QRadioButton *rbnCutFileMax, *rbnCutFileUser;
    QCheckBox *chkOptionCsv, *chkOptionViewer;
};

} // namespace card
