#pragma once
// The list of earlier months of the audit trail: the logbook files of the audit
// folder without the current month's, sorted by name.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class TfrmLogbookHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogbookHistory(QWidget* Parent = nullptr);
    // Lists the earlier months (the names of TSecurityLogbook::EarlierFiles,
    // the first one chosen); OK or a double click on an entry gives its name
    // in sFile and true; Cancel, or no earlier months, false.
    bool ShowAndGet(const std::vector<std::string>& Files, std::string& sFile);

private:
    QListWidget* lbxFiles;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
