#pragma once
// The online view of the Zeb set-up program: a live chart of a class-102
// logger, polled once a second by the value job of TZebSetupCommThread on the
// set-up window's record, one line per channel over the last 1800 seconds.
// Loggers of the other classes get no view.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "modular/zeb/uSetupData.h"

class QCustomPlot;
class QCPGraph;
class QTimer;
class TQtWindowHandle;
namespace zeb {
class TZebSetupCommThread;
}
struct TMessage;

namespace zebui {

class TfrmOnline : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOnline(QWidget* parent = nullptr);
    ~TfrmOnline() override;

    // Class 102: rebuilds the series, restarts the time at 0 and shows the
    // view modally (returns when it closes); other classes return at once.
    void Start(const std::string& Port, zeb::PSetupData SetupData);

    // For tests: the chart, the closing state (timer tag) and the time.
    QCustomPlot* Chart() const { return Chart1; }
    int TimerTag() const { return FTag; }
    unsigned Time() const { return FTime; }
    bool Polling() const { return FPollHandle != nullptr; }
    // The poll period; tests shorten it.
    void SetTimerInterval(int Ms);
    // The view is shown and the first poll is about to start: tests hook here.
    std::function<void()> OnShown;

    static constexpr double cSpan = 1800;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateSeries();
    void TimerTick();
    void PollMessage(TQtWindowHandle* Source, const TMessage& m);
    void AddValues(bool Valid);
    bool CloseRequest();
    void Finish();

    QCustomPlot* Chart1 = nullptr;
    QTimer* Timer1 = nullptr;
    int FTag = 0;
    unsigned FTime = 0;
    std::string sPort;
    zeb::PSetupData FSetupData = nullptr;
    zeb::TZebSetupCommThread* FZebSetupCommThread = nullptr;
    TQtWindowHandle* FPollHandle = nullptr;
    std::shared_ptr<bool> FAlive;
    bool FAutoMinimum = true; // the bottom axis's minimum follows the data
};

} // namespace zebui
