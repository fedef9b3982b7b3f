#pragma once
// The logbook window of the validated edition: it owns the current month's
// logbook for the life of the main window (Open, Add) and, modal, shows the
// current month or an earlier one, newest entry first, filtered by user,
// program and serial number, with the print set-up and the audit-trail report.
#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

#include "panel/uSecurityLogbook.h"

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class TLogTableModel;

class TfrmSecurityLogbook : public QDialog {
    Q_OBJECT
public:
    // sAuditDir: the audit folder.
    explicit TfrmSecurityLogbook(const std::string& sAuditDir, QWidget* parent = nullptr);
    ~TfrmSecurityLogbook() override;

    // Opens the month of today; false when the audit folder is missing or the
    // month file exists but cannot be read or kept. A failed save later is shown
    // once in an error box.
    bool Open();
    // Appends an entry and saves the month.
    bool Add(const std::string& sUser, const std::string& sProgram, const std::string& sMsg, const std::string& sSN,
             TDateTime Timemark);
    TSecurityLogbook& Logbook() { return FLogbook; }
    // Every caption, menu, button and column head in the current language; the
    // control panel calls it again after the user changed the language.
    void LoadLanguageRes();

    // The logbook window, modal on Rect (also its smallest size). Every call
    // starts with the current month and all filters at "all".
    int Execute(const QRect& Rect);

    // What the window shows: newest first, filtered.
    const std::vector<TLogEntry>& Shown() const { return FShown; }
    bool ShowingHistory() const { return FShowHistory; }
    const TLogFilter& Filter() const { return FFilter; }

private:
    enum TField { fUser, fProgram, fSN };
    void ShowCurrent();
    void HistoryClick();
    void ApplyFilters();
    void SetCaption();
    void FilterAll(TField f);
    void FilterText(TField f);
    void UpdateMenus();
    void PreviewClick();
    void PrintSetupClick();
    void SelectRow(int Row);
    int SelectedRow() const;

    TSecurityLogbook FLogbook;
    std::vector<TLogEntry> FHistory; // the earlier month shown
    std::string FsFilename2;
    bool FShowHistory = false;
    TLogFilter FFilter;
    std::vector<TLogEntry> FShown;

    TLogTableModel* FModel;
    QTableView* grdLogbook;
    QMenu *mnuFile, *mnuFilter, *mnuPrint;
    QAction *actCurrent, *actHistory;
    QAction *actUserAll, *actUserText, *actProgramAll, *actProgramText, *actSNAll, *actSNText;
    QAction *actPrintSetup, *actPreview;
    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnClose;
};
