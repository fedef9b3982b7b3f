#pragma once
// Helpers of the reader window tests: a private settings and data folder, the
// command line, simulated loggers, message boxes answered and recorded, and a
// look into the measurement files written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datafile/uDataFile1V0.h"
#include "foundation/tests/ChildProcess.h"
#include "device/uBufferData.h"
#include "device/uQir.h"
#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/ui/uMain.h"
#include "readers/uRecord.h"
#include "sim/SimReaderLoggers.h"

namespace readerui {

namespace fs = std::filesystem;

using ::TBoxWatcher;

// The measurement file's block types in order, and its first data rows.
struct TFileLook {
    std::vector<int> Blocks;
    std::vector<std::string> Modules;
    std::vector<std::string> LoggerNames; // block 13
    int Rows = 0;
    double FirstRowTime = -1;
};

inline TFileLook LookAt(const std::string& sFile)
{
    TFileLook look;
    auto f = TDataFile::CreateLoad(sFile);
    if (!f->IsLoadOk()) return look;
    look.Blocks.push_back(f->BlockType());
    while (f->ReadBlock()) {
        const int bt = f->BlockType();
        if (look.Blocks.empty() || look.Blocks.back() != bt || bt != btData) look.Blocks.push_back(bt);
        if (bt == btModule)
            while (f->BlockPos() < f->BlockSize()) look.Modules.push_back(f->ReadString());
        if (bt == btLoggerName)
            while (f->BlockPos() < f->BlockSize()) look.LoggerNames.push_back(f->ReadString());
        if (bt == btData && !look.Modules.empty()) {
            const std::size_t row = 8 + 4 * look.Modules.size();
            if (look.Rows == 0 && f->BlockSize() >= row) look.FirstRowTime = f->ReadDouble();
            look.Rows += static_cast<int>(f->BlockSize() / row);
        }
    }
    return look;
}

// The files in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& sDir, const std::string& sExt = ".qir")
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(sDir, ec))
        if (e.path().extension() == sExt) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A test with its own settings, data folder and command line.
// The lines of a text file.
inline std::vector<std::string> Lines(const std::string& sFile)
{
    std::vector<std::string> lines;
    std::ifstream in(sFile);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The save dialogs that come next, one after the other, each answered with
// the next of Names (typed into its name field); what each proposed goes to
// Proposals.
inline void AnswerSaveDialogs(std::vector<std::string> Names, std::shared_ptr<std::vector<std::string>> Proposals)
{
    if (Names.empty()) return;
    WhenModal(
        [Names, Proposals](QWidget* w) mutable {
            auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
            if (!edit) return;
            Proposals->push_back(edit->text().toStdString());
            edit->setText(QString::fromStdString(Names.front()));
            Names.erase(Names.begin());
            AnswerSaveDialogs(Names, Proposals);
            static_cast<QDialog*>(w)->accept();
        },
        "QFileDialog");
}

inline bool WaitForFile(const std::string& sFile, int TimeoutMs)
{
    return SpinUntil([&] { return fs::exists(sFile); }, TimeoutMs);
}

// A folder of its own for a reader program as the loader starts it: the
// built program in bin/ beside stand-ins of the output programs that write
// their arguments, one a line, to "<name>.args"; the data folder; the
// settings with that folder, "FileMode" and "OutputMode".
struct TProgramFolder {
    TTempDir Tmp;
    std::string Bin = Tmp.Path() + "bin/", Data = Tmp.Path() + "data/", Config = Tmp.Path() + "config";
    std::string Program;

    TProgramFolder(const std::string& BuiltProgram, const std::vector<std::string>& StandIns, int FileMode,
                   int OutputMode)
    {
        fs::create_directories(Bin);
        fs::create_directories(Data);
        fs::create_directories(Tmp.Path() + "run");
        fs::permissions(Tmp.Path() + "run", fs::perms::owner_all);
        Program = Bin + fs::path(BuiltProgram).filename().string();
        fs::copy_file(BuiltProgram, Program);
        for (const std::string& name : StandIns) {
            std::ofstream(Bin + name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
            fs::permissions(Bin + name, fs::perms::owner_all);
        }
        const char* old = std::getenv("QIR_CONFIG_HOME");
        const std::string keep = old ? old : "";
        setenv("QIR_CONFIG_HOME", Config.c_str(), 1);
        TQirRegistry reg(cRegRootNormal);
        reg.OpenKeyWrite("");
        reg.WriteS("FileDir", Data);
        reg.CloseKey();
        reg.OpenKeyWrite("\\reader");
        reg.WriteI("FileMode", FileMode);
        reg.WriteI("OutputMode", OutputMode);
        reg.CloseKey();
        if (old) setenv("QIR_CONFIG_HOME", keep.c_str(), 1);
        else unsetenv("QIR_CONFIG_HOME");
    }
    // The program with Args, offscreen, on these settings.
    pid_t Start(const std::vector<std::string>& Args) const
    {
        std::vector<std::string> argv{Program};
        argv.insert(argv.end(), Args.begin(), Args.end());
        return SpawnQuiet(argv, {"QIR_CONFIG_HOME=" + Config, "XDG_RUNTIME_DIR=" + Tmp.Path() + "run",
                                 "QT_QPA_PLATFORM=offscreen"});
    }
    // The converter of the build on File into Csv, on these settings.
    int Convert(const std::string& Converter, const std::string& File, const std::string& Csv) const
    {
        return WaitExit(SpawnQuiet({Converter, File, Csv}, {"QIR_CONFIG_HOME=" + Config, "QT_QPA_PLATFORM=offscreen"}),
                        60000);
    }
};

class TReaderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateUserFolders(FTemp.Path());
        fs::create_directories(DataDir());
        SetDefaultSettings();
        RegCommon.sRegFileDir = DataDir();
        RegReader.FileMode = 1;
        RegReader.OutputMode = 0;
        InstallQtSynchronize();
        ResetPortSearch();
        SimPortSearch();
        QirList().Clear();
        RecInfoList().Clear();
        ReadBufferList().ClearAll();
    }
    void TearDown() override
    {
        FWindow.reset();
        // The probes read this fixture's loggers: none may run once it goes,
        // whoever started the search.
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        QirList().Clear();
        RecInfoList().Clear();
        ReadBufferList().ClearAll();
        ResetPortSearch();
    }

    // Only the simulated loggers are ports, and the search knows them without
    // touching their ports (a probe would hold a port the window is opening).
    void SimPortSearch()
    {
        PortSearchHooks().EnumPorts = [this] {
            std::vector<TQirPortEntry> ports;
            for (auto& s : FSims) ports.push_back({s->PortName(), true});
            return ports;
        };
        PortSearchHooks().Prober = std::make_shared<TSimProber>(this);
    }

    class TSimProber : public IQirPortProber {
    public:
        explicit TSimProber(TReaderWindowTest* Test) : FTest(Test) {}
        void ProbeCrc8(TQirPort& p) override
        {
            p.error = mpeCOM;
            for (size_t i = 0; i < FTest->FSims.size(); ++i)
                if (FTest->FSims[i]->PortName() == p.port) {
                    p.id_class = FTest->FIdentities[i]->IdClass;
                    p.id_ver_pc = FTest->FIdentities[i]->IdVersionPc;
                    p.id_sn = FTest->FIdentities[i]->SerialNumber;
                    p.error = mpeOK;
                }
        }
        void ProbeCrc16(TQirPort& p) override { p.error = mpeCOM; }

    private:
        TReaderWindowTest* FTest;
    };

    std::string DataDir() const { return FTemp.Path() + "data/"; }

    // A simulated QirTa on a pty, served until the test ends.
    sim::TSimLogger& AddLogger(std::shared_ptr<sim::TSimQirTaMemory> Model)
    {
        FModels.push_back(Model);
        return AddSim(Model);
    }
    sim::TSimLogger& AddLogger(std::shared_ptr<sim::TSimQirPeMemory> Model) { return AddSim(Model); }
    sim::TSimLogger& AddSim(std::shared_ptr<sim::TSimCrc8Model> Model)
    {
        FIdentities.push_back(Model);
        FSims.push_back(std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, Model));
        return *FSims.back();
    }

    void CommandLine(std::vector<std::string> Args)
    {
        Args.insert(Args.begin(), "qirta_reader");
        SetCommandLine(Args);
        ResetPortSearch(); // the remembered port comes from the new "p:"
        SimPortSearch();
    }

    TfrmMain& OpenWindow(TReaderProgram Program = QirTaReaderProgram())
    {
        auto* w = new TfrmMain(std::move(Program));
        FWindow.reset(w);
        FWindow->RunProgram = [this](const std::string& sName, const std::vector<std::string>& Params) {
            Started.push_back({sName, Params});
            return true;
        };
        FWindow->show();
        return *w;
    }

    template <class T = QPushButton>
    T* Find(const char* name)
    {
        return FWindow->findChild<T*>(name);
    }
    void Click(const char* name)
    {
        QPushButton* b = Find(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    bool WaitPage(int Page, int TimeoutMs = 30000)
    {
        return SpinUntil([&] { return FWindow->ActivePage() == Page; }, TimeoutMs);
    }
    // The windows show no German row of any table (in English or French);
    // Picture names the window's picture when QIR_SCREENSHOT_DIR is set.
    void ExpectNoGermanShown(const std::string& Picture)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            FWindow->grab().save(QString::fromStdString(std::string(dir) + "/" + Picture + ".png"));
        shown::ExpectWindowsShowNoGermanRow();
    }
    // In English: the window's error box (here the one of a port that cannot
    // be opened, as the window shows it) is titled and worded in English.
    void ExpectErrorBoxInEnglish(TBoxWatcher& boxes)
    {
        boxes.Texts.clear();
        boxes.Titles.clear();
        QirDlg.ShowErrMsg(GetExceptionText(2));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Titles[0], "Error");
        EXPECT_TRUE(shown::SuiteGermanRows().RowOf(boxes.Texts[0]).empty()) << boxes.Texts[0];
    }

    // File mode 2, the window on its record page with the logger's one
    // recording (of Rows rows) ticked: OK, and a name through a file is
    // refused with the reason, the dialog comes again with that name, and the
    // next name, in the data folder, takes the recording.
    void ExpectANameThatCannotBeWrittenAskedForAgain(int Rows)
    {
        std::ofstream(DataDir() + "afile") << "x";
        const std::string refused = DataDir() + "afile/mine.qir";
        TBoxWatcher boxes;
        auto proposals = std::make_shared<std::vector<std::string>>();
        AnswerSaveDialogs({refused, DataDir() + "mine.qir"}, proposals);
        Click("btnInfoOK");
        ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish));
        EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Datei [" + refused + "] kann nicht erstellt werden !\n" +
                                                        std::strerror(ENOTDIR)});
        ASSERT_EQ(proposals->size(), 2u);
        EXPECT_EQ((*proposals)[1], "mine.qir") << "the refused name is offered again";
        EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{"mine.qir"});
        EXPECT_EQ(LookAt(DataDir() + "mine.qir").Rows, Rows);
    }

    struct TStart {
        std::string sName;
        std::vector<std::string> Params;
    };
    std::vector<TStart> Started;
    TTempDir FTemp;
    std::vector<std::shared_ptr<sim::TSimQirTaMemory>> FModels;      // the QirTa loggers
    std::vector<std::shared_ptr<sim::TSimCrc8Model>> FIdentities; // every logger, in port order
    std::vector<std::unique_ptr<sim::TSimLogger>> FSims;
    std::unique_ptr<TReaderFrame> FWindow;
};

} // namespace readerui
