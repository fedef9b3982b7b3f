#pragma once
// The main window of the readers of the small loggers (QirTa, QirPe, QirSu):
// the reader window frame (uReaderFrame.h) on the small loggers' data model.
// READ INFO fills the model list and the record list, the window names a
// file for each chosen record before READ DATA downloads it into the read
// buffer list, and the save thread of the logger's class writes it; a
// TReaderProgram plugs in what differs between the three programs. In
// multiple-logger mode the read buffer list collects the channels of every
// logger, and one file takes them all.
#include "foundation/uFiles1V1.h"
#include "readers/ui/uReaderFrame.h"

TReaderProgram QirTaReaderProgram();
TReaderProgram QirPeReaderProgram();
TReaderProgram QirSuReaderProgram();

class TfrmMain : public TReaderFrame {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);

protected:
    // A read-out lives in the model list, the record list and the read buffer
    // list; READ DATA reads into the buffers of the active model.
    void ClearReadOut() override;
    void StartDataThread() override;
    // Set by OK on the record page (the read list's MultipleQir.bActive).
    bool MultipleMode() const override;
    // Multiple-logger mode: FCompleteLoggers counts the loggers whose data
    // are read; the reference start time is that of the first one's recording.
    bool FurtherLogger() const override;
    bool NewestLoggerReadBefore() const override;
    int SameStartRecord() const override;
    void SelectSameStartRecord(int Index) override;
    void DropNewestLogger() override;
    void DropIncompleteLoggers() override;
    bool LoggersHeld() const override;
    std::string LoggerRead() override;
    // The record page lists the record list; the files are named before the
    // download, and after each save the next selected record is read.
    TRecordList FillRecordList() override;
    bool SelectNewestRecord() override;
    void TakeChoice() override;
    void ReadSelectedRecords() override;
    void AutoFileNames() override;
    void AskFileNames() override;
    void StartSave() override;
    bool ContinueAfterSave() override;
    std::vector<TAfterSaveProgram> ProgramsAfterSave() const override;

    // Names the files of the selected records, then reads the first of them.
    void StartReadData();
    // Multiple-logger mode: forget the newest logger and its buffers.
    void RemoveLastLogger();

    int FCompleteLoggers = 0; // multiple-logger mode: loggers whose data are in the read list
};
