#pragma once
// The loader's window: three pages without tabs (choice, device list, wait),
// the port search's reports and the buttons, handed to loader::TLoader.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "panel/uLoader.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
struct TMessage;

namespace loader {

class TfrmDemo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDemo(QWidget* Owner = nullptr);
    // 0 QirPe, 1 QirTa; -1 when the dialog ends otherwise than with OK.
    int Execute();

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
};

class TForm1 : public QWidget, public ILoaderView {
    Q_OBJECT
public:
    // Options.sExeFolder and the settings come from the caller (the program passes its own).
    explicit TForm1(TLoaderOptions Options, QWidget* Parent = nullptr);
    ~TForm1() override;

    TLoader& Loader() { return *FLoader; }
    HWND Handle() const { return FHandle; }
    std::string AppTitle() const { return "Loader "; }

    // ILoaderView
    void ShowPage(TLoaderPage Page) override;
    void SetHint(const std::string& Text) override;
    void SetListNote(const std::string& Text) override;
    void SetSearchLabel(const std::string& Text) override;
    void SetProgress(int Position, int Maximum) override;
    void ClearRows() override;
    void AddRow(int Row, const std::string& Port, const std::string& Device, const std::string& Sn,
                const std::string& Name, TQirPort* Data) override;
    void AutoSizeColumns() override;
    void Beep() override;
    void ShowMessage(const std::string& Text) override;
    int ExecuteDemo() override;
    bool AskShockDemo() override;
    void CloseLater() override;

    QStackedWidget* onbPage;
    QPlainTextEdit *Memo1, *Memo2, *Memo3, *Memo4;
    QPushButton *btnClose, *btnSerachAll, *btnSearchFast, *btnSearchList;
    QLabel* lblListNote;
    QTreeWidget* lvwComport;
    QPushButton *btnSearchOK, *btnSearchRepeat, *btnSearchBack;
    QLabel *Label1, *lblSearch;
    QProgressBar* ProgressBar1;
    TfrmDemo* frmDemo;

private:
    void OnMessage(const TMessage& m);
    TQirPort* SelectedPort() const;
    void ChooseSelected();

    std::unique_ptr<TLoader> FLoader;
    HWND FHandle = 0;
};

} // namespace loader
