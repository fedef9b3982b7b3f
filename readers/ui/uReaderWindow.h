#pragma once
// What every reader window does alike, the card reader's included: its message
// handle, the task-bar title and its progress, the error boxes, the two worker
// threads it keeps (the job thread and the save thread) and the close that asks
// them to stop first and closes again once they had time.
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/uFiles1V1.h"
#include "foundation/uThreads.h"

class QPushButton;
class QTimer;

// A failure the window shows with its own text.
class EReaderWindow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit TReaderWindow(QWidget* parent = nullptr);
    ~TReaderWindow() override;

    HWND Handle() const { return FHandle; }
    // The application title the window shows now (progress, or the short title).
    const std::string& AppTitle() const { return FAppTitle; }

protected:
    void closeEvent(QCloseEvent* e) override;
    // The close was accepted: what the window stops besides its workers.
    virtual void CloseAccepted() {}
    // A close asked while a worker runs: true tells the workers to stop and
    // closes once they had time; false keeps the window and its job as they
    // were (the exit button enabled again).
    virtual bool StopJobsForClose() { return true; }
    void CloseTimerTimer();

    // The posted messages of the window's handle.
    virtual void OnMessage(const TMessage& m) = 0;
    // Runs a handler and shows its failure as the suite does: the text of an
    // EQir code (none for a user abort or a cancelled dialog), the window's own
    // text, the general text for anything else. False when it failed.
    bool Guarded(const std::function<void()>& Handler);
    // A slot that runs Handler guarded.
    std::function<void()> GuardedSlot(std::function<void()> Handler);

    void SetAppTitle(const std::string& sTitle);
    void ShowTitleProgress(int Percent);
    void ShowError(int iCode, const std::string& sMsg);
    void ShowErrorText(const std::string& sText);
    // sPattern with its "%s" replaced by sValue.
    static std::string FilledText(const std::string& sPattern, const std::string& sValue);

    // Stores a started thread in Field, which is cleared when the thread ends
    // (its OnTerminate runs on this thread just before it frees itself).
    void KeepThread(TThread* Thread, TThread*& Field);
    bool Busy() const { return FJobThread || FSaveFileThread; }
    void TerminateThreads();
    // Asks the threads to end and serves their synchronised calls until they
    // are gone (at most a minute).
    void WaitForThreads();

    // A chosen output name is reserved until its file is saved, so the
    // numbering of the next names passes it by; nothing is put under the name
    // itself before the saved file, so no empty file is left there whatever
    // ends the job (an error with its box up, Cancel, a kill, a power cut).
    // False when the name cannot be reserved (its folder does not allow it,
    // or another program holds it); sWhy, when given, then says why.
    bool ReserveFileName(const std::string& sFile, std::string* sWhy = nullptr);
    // The names are free again: the job saved its files or will not.
    void DropReservedFiles();

    HWND FHandle = 0;
    std::string FTitle; // the caption's first part
    int FCanClose = 0;
    TThread* FJobThread = nullptr; // the reader's or the card's job thread
    TThread* FSaveFileThread = nullptr;
    std::string FAppTitle;
    // Guards the threads' callbacks against a window that is gone.
    std::shared_ptr<bool> FAlive;
    QPushButton* btnExit = nullptr; // disabled by a close request
    QTimer* CloseTimer;

private:
    std::vector<TFileNameReservation> FReserved;
};
