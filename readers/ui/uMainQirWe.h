#pragma once
// The main window of the QirWe reader: the reader wizard of the small loggers
// (uMain.h) on the QirWe data model. READ INFO appends one module per logger,
// READ DATA fills the selected recordings of the last module; the window then
// plans the output files from the downloaded channel lists, names them after
// their data and hands the whole plan to one run of the save thread. In
// multiple-logger mode the loggers' recordings that started together go into
// one file.
#include <string>
#include <vector>

#include "readers/ui/uMain.h"
#include "readers/uQirWeMemory.h"

extern TResString rsColModules, rsColModul, rsSaveNamedFiles, rsCannotCreateFile;

namespace qirwe {

class TfrmMain : public ::TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadLanguageRes() override;

    // The module list and the file plan (tests look at them between jobs).
    TModuls& Moduls() { return FModuls; }
    TFiles& Files() { return FFiles; }

protected:
    void btnInfoOkClick() override;
    void WMCommThread(const TMessage& m) override;
    void WMWorkThread(const TMessage& m) override;
    bool FillRecordList() override;
    void StartFirstLogger(const std::string& sPort, const std::string& sText) override;
    void StartInfoThread(const std::string& sPort, const std::string& sText) override;
    void StartSave() override;
    bool MultipleMode() const override;

    void StartDataThread();
    void StartJob(int Job);
    void AutoFileNames();
    void AskFileNames();
    void StartAfterSavePrograms();
    // Frees the newest module (the logger that failed or did not fit).
    void DropNewestModul();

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
::TfrmMain* CreateQirWeReaderWindow(TReaderProgram Program);
