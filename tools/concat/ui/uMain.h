#pragma once
// The concatenation's window: the input files in a grid (rows can be dragged
// into another reading order), the output file, Start and Stopp, and the
// status line with the worker's messages.
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "tools/common/ui/uToolWindow.h"

#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TLanguageRes;

std::span<const TLanguageRes> ConcatLanguageTable();

namespace concatui {

class TForm1 : public toolui::TJobWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    bool Busy() const { return FbWait; }
    // The input files from top to bottom (none when the grid is empty).
    std::vector<std::string> GridFiles() const;
    // The window operations, also for tests (the dialogs are left out).
    void AddFiles(std::vector<std::string> Files);
    void SortFiles();
    void DeleteAll();
    void DeleteLine();
    void MoveRow(int From, int To);
    void Start();
    void UpdateButtons();

    QLabel *Label1, *Label2, *Label3;
    QTreeWidget* StringGrid1;
    QPushButton *btnAdd, *btnSort, *btnDeleteAll, *btnDeleteLine, *btnSelect, *btnStart, *btnStop;
    QLineEdit *edtOutName, *Edit2;
    QCheckBox* CheckBox1;

private:
    void LoadLanguageRes();
    bool GridEmpty() const;
    void Renumber();
    void SetBusy(bool bBusy);
    void WMWorkThread(const TMessage& m) override;
    void btnAddClick();
    void btnSelectClick();

    std::string FsInDir, FsOutDir;
    std::vector<std::string> FFiles;
    bool FbWait = false;
};

} // namespace concatui
