#pragma once
// The list of earlier months of the audit trail: the logbook files of the audit
// folder without the current month's, sorted by name.
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

class TfrmLogbookHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogbookHistory(QWidget* Parent = nullptr);
    // Lists the earlier months of sDir (the first one chosen); OK or a double
    // click on an entry gives its name in sFile and true; Cancel, or a folder
    // without earlier months, false.
    bool ShowAndGet(const std::string& sDir, const std::string& sActiveFile, std::string& sFile);

private:
    QListWidget* lbxFiles;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
