#pragma once
// The main window of the Zeb reader: the QirKa reader's window (record list,
// details list, file naming) with one module per logger read, the Zeb comm
// thread, the speed texts of its calibration, and the multiple-logger mode:
// further loggers, read one after the other, give the recording that started
// together with the first logger's, and everything goes into one file named
// after the first logger's serial number.
#include <span>
#include <string>

#include "foundation/uLanguage1V1.h"
#include "modular/reader/ui/uMainQirKa.h"

namespace zebreader {

extern TResString rsBaud9600, rsBaud115200, rsBaudCalibration, rsCbxMultipleZeb;

class TfrmMain : public modular::TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadLanguageRes() override;

protected:
    void OnMessage(const TMessage& m) override;

    void InfoJobStarts() override;
    void StartReaderJob(int Job) override;
    bool FurtherLogger() const override;
    bool NewestLoggerReadBefore() const override;
    int SameStartRecord() const override;
    void SelectSameStartRecord(int Index) override;
    void DropNewestLogger() override;
    void DropIncompleteLoggers() override;
    bool LoggersHeld() const override;
    std::string LoggerRead() override;
    bool MultipleMode() const override;
    std::vector<TAfterSaveProgram> ProgramsAfterSave() const override;
    void PlanReadOut() override;
    void SaveThreadCreated(modular::TSaveFileThread& Thread) override;
    std::string FileNameText() const override;
};

} // namespace zebreader

// QirZeb_reader's settings: titles, the device classes of the port search.
TReaderProgram ZebReaderProgram();
::TReaderFrame* CreateZebReaderWindow(TReaderProgram Program);
// The two-language text table of QirZeb_reader.
std::span<const language1v1::TLanguageRes> ZebReaderLanguageTable();
