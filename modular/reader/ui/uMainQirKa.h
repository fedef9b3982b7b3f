#pragma once
// The main window of the QirKa reader: the reader window frame
// (readers/ui/uReaderFrame.h) on the modular memory model. READ INFO fills
// the module list; the record list has one row per record index over all
// modules, and its details list picks the modules of a row; READ DATA reads
// the chosen recordings; the window plans one file per record index, names
// the files and hands the plan to the save thread; afterwards the CSV
// converter, the viewer or the output manager get the files.
#include <optional>
#include <string>
#include <vector>

#include "modular/uFile.h"
#include "modular/uModul.h"
#include "foundation/uLanguage1V1.h"
#include "readers/ui/uReaderFrame.h"

#include <span>

class QWidget;

namespace modular {

class TSaveFileThread;

extern TResString rsColModule, rsColModul, rsColFileName, rsColTest, rsStatic, rsDynamic, rsLblInfoDetail, rsOutputActive,
    rsMemoryAnomaly, rsSaveNamedFiles, rsCannotCreateFile, rsPwdReaderCaption, rsPwdReaderPrompt, rsPwdReaderOK,
    rsPwdReaderCancel;

class TfrmMain : public ::TReaderFrame {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadLanguageRes() override;

    TModuls& Moduls() { return FModuls; }
    const TModuls& Moduls() const { return FModuls; }
    TFiles& Files() { return FFiles; }
    const TFiles& Files() const { return FFiles; }
    // The password dialog (tests replace it): the text entered, nothing when cancelled.
    std::function<std::optional<std::string>()> AskPassword;

    QTreeWidget* lvwInfoDetails;
    QLabel *lblInfoDetail, *lblOutput;

protected:
    void OnMessage(const TMessage& m) override;

    void ClearReadOut() override;
    void StartReaderJob(int Job) override;
    TRecordList FillRecordList() override;
    bool FurtherLogger() const override { return false; }
    bool NewestLoggerReadBefore() const override { return false; }
    int SameStartRecord() const override { return -1; }
    void SelectSameStartRecord(int) override {}
    void DropNewestLogger() override {}
    void DropIncompleteLoggers() override {}
    bool LoggersHeld() const override { return false; }
    std::string LoggerRead() override { return {}; }
    bool SelectNewestRecord() override;
    void TakeChoice() override;
    void ReadSelectedRecords() override;
    bool MultipleMode() const override { return false; }
    void AutoFileNames() override;
    void AskFileNames() override;
    void StartSave() override;
    std::vector<TAfterSaveProgram> ProgramsAfterSave() const override;

    // What the Zeb reader's window, derived from this one, does otherwise:
    // the plan of the read-out, the save thread's set-up before it starts,
    // the text of the automatic file names after the family word.
    virtual void PlanReadOut();
    virtual void SaveThreadCreated(TSaveFileThread&) {}
    virtual std::string FileNameText() const { return FFiles.FQirFileNameExt; }
    std::string FileDir() const;

private:
    void BuildDetails();
    void ShowDetails(int Row);
    void DetailTicked();
    void ShowDetailsList(bool bShow);
    std::optional<std::string> RunPasswordDialog();

    TModuls FModuls;
    TFiles FFiles;
    int FInfoDetailsRec = -1;
    std::string FFileDir;
    QWidget* pnlDetails = nullptr;
};

} // namespace modular

// qirka_reader's settings: titles, the device class of the port search.
TReaderProgram QirKaReaderProgram();
::TReaderFrame* CreateQirKaReaderWindow(TReaderProgram Program);
// The two-language text table of qirka_reader.
std::span<const language1v1::TLanguageRes> QirKaReaderLanguageTable();
