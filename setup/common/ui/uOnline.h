#pragma once
// The online chart of the QirPe set-up program: polls the connected logger
// once a second on the dialog's own job thread and draws one line per enabled
// channel over the last 30 minutes. Nothing is stored.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

#include "setup/common/uOnlineAxis.h"
#include "setup/common/ui/uDialogJob.h"

class QCustomPlot;
class QCPGraph;

class TfrmOnline : public QDialog {
    Q_OBJECT
public:
    TfrmOnline(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr);

    // Prepare and show modally (maximised); returns when the window closes.
    void Start(const std::string& Port);
    // The steps of Start before the window is shown (tests show it themselves).
    void Prepare(const std::string& Port);
    void Timer1Timer();

    // The audit line sender; SendAuditLogSN unless a test puts its own in.
    std::function<void(int SN, const std::string& Text)> OnAudit;

    QCustomPlot* Chart1;
    QTimer* Timer1;
    int TimerTag() const { return FTag; }
    uint32_t Time() const { return FTime; }
    bool Initialised() const { return FbInit; }
    // The series (graph) of each channel in channel order; their names are the titles.
    int SeriesCount() const;
    QCPGraph* Series(int i) const;
    int SeriesChannel(int i) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void WMCommThread(const TMessage& m);
    void BuildSeries();
    void AddSeries(int ch, const QColor& Color);
    void AddValues(bool Valid);
    void Scroll();

    TQirPe& FModel;
    TJobThreadFactory FThreads;
    TDialogJob FJob;
    std::string sPort;
    bool FbInit = false;
    uint32_t FTime = 0;
    int FTag = 0;
    TOnlineAxis FAxis;
    bool FClosing = false;
};
