#pragma once
// The online window of the QirXa radio system: channels per sensor, a value
// valid while its sensor is in radio reach, the reset of the radio system, a
// CSV backup of every poll, a question before the program closes and a save
// that also converts the file to CSV.
#include "online/variants/uBackupCsv.h"
#include "online/variants/uOnlineDevices.h"
#include "online/ui/uOnlineMain.h"

class QCheckBox;

namespace online {

class TQirXaForm : public TForm1 {
    Q_OBJECT
public:
    TQirXaForm(TOnlineParts Parts, std::shared_ptr<TQirXaDevice> Device, int ResetJob, QWidget* parent = nullptr);

    QPushButton* btnReset = nullptr;
    QCheckBox* chkBackupFile = nullptr;
    QAction* meFileSaveConvAs = nullptr;

    void ShowPage(int Page, int State) override;
    void btnResetClick();
    // Asks for the backup file and writes its head; false when cancelled or
    // when the file cannot be made (an error box then).
    bool CreateBackupCsv();
    // One record; a failure is reported once per backup file, later records are still tried.
    void AppendBackupLine(const std::string& Line);
    const std::string& BackupFile() const { return FsBCKFile; }

protected:
    void ScanResult() override;
    void PollResult() override;
    void OtherJobDone(int Job) override;
    void JobError(int Code, const std::string& sText) override;
    bool BeforeViewStart() override;
    void SaveDone() override;
    bool CloseQuery() override;
    std::string SeriesStartTitle(const TChannelBase& Channel) const override;
    std::string MonitorName(const TChannelBase& Channel) const override;

private:
    std::shared_ptr<TQirXaDevice> FDevice;
    int FResetJob;
    bool FbSaveConv = false;
    bool FKeepSearchPage = false; // the view start stopped before polling
    bool FBackupFailed = false;
    online_qirxa::TBackupCsv FBackupFile;
    std::string FsBCKFile;
};

} // namespace online
