#pragma once
// The window of the QirKa online program, on the online window frame: a
// plain list of the system's serial ports; the window opens the chosen port
// itself at 115200 baud when a scan starts and keeps it open for the job
// threads of the scan and of every poll; series titled "module, channel",
// values from raw numbers and decimals; the record state beside the start
// button; no value monitor and no status bar; the rates 0.05 s and 0.1 s;
// curve names editable on the properties page; and the TCP query server,
// whose connection count the caption shows.
#include <atomic>
#include <memory>
#include <string>

#include "online/qirka/uServerData.h"
#include "online/uChannelQirKa.h"
#include "online/ui/uOnlineMain.h"

class QLabel;

namespace online_qirka {

class TQueryServer;

class TForm1 : public online::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TPortHandle PortHandle() const { return FhPort; }
    uint8_t RecState() const { return FRecState; }
    const TServerDataList& ServerData() const { return FServerDataList; }
    const TChannelList& AllQirKaChannels() const;
    const TChannelList& UsedQirKaChannels() const;
    // The query server on Port (0: a port the system picks); false when it
    // cannot listen. The window opens it at start when the setting Port is
    // above 0.
    bool OpenQueryServer(int Port);
    TQueryServer* QueryServer() const { return FServer.get(); }

    // The frame's pages; the caption then shows the connection count.
    void ShowPage(int Page, int State) override;

    QLabel *lblRecord, *lblRecordState;

protected:
    void ScanResult() override;
    void PollResult() override;
    void JobError(int Code, const std::string& sText) override;
    void ViewSeriesMade() override;
    void RefreshPortList() override;
    std::string SelectedPort() const override;
    void closeEvent(QCloseEvent* e) override;

private:
    static online::TOnlineParts MakeParts(TForm1* Self);
    TCommThreadBase* NewJobThread(HWND hWindow);
    TChannelList& All() const;
    TChannelList& Used() const;
    void CaptionChanged();
    // The server's news (its count, an error) reach the caption from the UI
    // thread, at most one call on its way however busy the server is.
    void ServerNews();
    void ServeValues();
    void WaitForSave();
    void MakeCurveNamesEditable();

    TPortHandle FhPort = INVALID_HANDLE_VALUE;
    uint8_t FRecState = 0;
    TServerDataList FServerDataList;
    TServerReply FReply; // what the server's thread answers from
    std::unique_ptr<TQueryServer> FServer;
    std::string FServerError;
    std::atomic<bool> FNewsQueued{false};
    std::atomic<bool> FCountChanged{false};
    std::atomic<int> FPendingError{0};
    const TChannelList* FUsedList = nullptr; // what the frame's device adapter reads
    bool FPortParamApplied = false;
};

// The window as the program and the test driver make it.
std::unique_ptr<TForm1> NewQirKaOnlineWindow();

} // namespace online_qirka
