#pragma once
// The main window of the QirWe reader: the reader window frame
// (uReaderFrame.h) on the QirWe data model. READ INFO appends one module per logger,
// READ DATA fills the selected recordings of the last module; the window then
// plans the output files from the downloaded channel lists, names them after
// their data and hands the whole plan to one run of the save thread. In
// multiple-logger mode the loggers' recordings that started together go into
// one file.
#include <string>
#include <vector>

#include "readers/ui/uReaderFrame.h"
#include "readers/uQirWeMemory.h"

extern TResString rsColModules, rsColModul, rsSaveNamedFiles;

namespace qirwe {

class TfrmMain : public ::TReaderFrame {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadLanguageRes() override;

    // The module list and the file plan (tests look at them between jobs).
    TModuls& Moduls() { return FModuls; }
    TFiles& Files() { return FFiles; }

protected:
    // A read-out lives in the module list (one module per logger) and the
    // file plan; the window's own reader thread works on the module list.
    void ClearReadOut() override;
    void InfoJobStarts() override;
    void StartReaderJob(int Job) override;
    bool MultipleMode() const override; // the box itself
    // Multiple-logger mode: the newest module is the logger being read;
    // LastValidZeb counts the modules held before it.
    bool FurtherLogger() const override;
    bool NewestLoggerReadBefore() const override;
    int SameStartRecord() const override;
    void SelectSameStartRecord(int Index) override;
    void DropNewestLogger() override;
    void DropIncompleteLoggers() override;
    bool LoggersHeld() const override;
    std::string LoggerRead() override;
    // The record page lists the first module's recordings; the files are
    // planned and named only when saving, and one save thread run writes them.
    TRecordList FillRecordList() override;
    bool SelectNewestRecord() override;
    void TakeChoice() override;
    void ReadSelectedRecords() override;
    void AutoFileNames() override;
    void AskFileNames() override;
    void StartSave() override;
    void FileSaved(int Index) override;
    std::vector<TAfterSaveProgram> ProgramsAfterSave() const override;

    // The folder of the proposals: the data folder, then the folder last
    // chosen in the save dialog (for the rest of the run only).
    std::string FileDir() const;

    TModuls FModuls;
    TFiles FFiles;
    std::string FFileDir;
};

} // namespace qirwe

// qirwe_reader's settings: titles, accepted device classes (by edition).
TReaderProgram QirWeReaderProgram();
::TReaderFrame* CreateQirWeReaderWindow(TReaderProgram Program);
