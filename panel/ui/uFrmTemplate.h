#pragma once
// The display-template editor: the curve entries of the template file on a
// list page, an entry page for changing or adding (also over a channel range)
// and an import page. Nothing is written before "Übernehmen" on the list page.
#include <QDialog>
#include <string>

#include "datafile/uQisSettings1V2.h"
#include "panel/uTemplateEdit.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

class TfrmTemplate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget* parent = nullptr);
    ~TfrmTemplate() override;

    // Edits the curve entries of sFileName, modal; true when accepted (and written).
    bool ShowQisFile(const std::string& sFileName);
    void LoadLanguageRes();

    TQisSettings& Settings() { return FSettings; }

private:
    void FillList(QTreeWidget* List, const TQisSettings& s, bool bCheckable);
    void UpdateButtons();
    void ShowEntry(const templ::TCurveEntryInput& In, bool bRange);
    templ::TCurveEntryInput EntryFromPage() const;
    void PaintColor();
    void btnModifyClick();
    void btnAddClick();
    void btnImportClick();
    void btnDeleteClick();
    void btnAcceptListClick();
    void btnAcceptEntryClick();
    void btnAcceptImportClick();
    void btnColorClick();

    TQisSettings FSettings, FImportSettings;
    std::string FsFileName, FsFileDir;
    int FEditIndex = -1; // the entry being changed, -1 while adding
    int FColor = 0;

    QStackedWidget* Pages = nullptr;
    QLabel *lblList = nullptr, *lblImport = nullptr;
    QTreeWidget *ListView = nullptr, *ImportView = nullptr;
    QPushButton *btnModify = nullptr, *btnAdd = nullptr, *btnImport = nullptr, *btnDelete = nullptr,
                *btnAcceptList = nullptr, *btnCancelList = nullptr;
    QLabel *lblModul = nullptr, *lblSensor = nullptr;
    QLineEdit *edtModul = nullptr, *edtSensor = nullptr, *edtName = nullptr, *edtColor = nullptr;
    QCheckBox *cbName = nullptr, *cbAxis = nullptr, *cbColor = nullptr, *cbWidth = nullptr, *cbType = nullptr,
              *cbFormat = nullptr;
    QComboBox *cmbAxis = nullptr, *cmbWidth = nullptr, *cmbType = nullptr, *cmbFormat = nullptr;
    QFrame* pnlColor = nullptr;
    QPushButton* btnColor = nullptr;
    QGroupBox* grpRange = nullptr;
    QCheckBox* cbRange = nullptr;
    QLabel *lblFrom = nullptr, *lblTo = nullptr, *lblNote = nullptr;
    QSpinBox *edtFrom = nullptr, *edtTo = nullptr;
    QPushButton *btnAcceptEntry = nullptr, *btnCancelEntry = nullptr;
    QPushButton *btnAcceptImport = nullptr, *btnCancelImport = nullptr;
};
