// The loader against simulated loggers on pseudo-terminals: the window with the
// real port search and probes, and the built program from a folder of its own
// with stand-ins that write down the parameters they were started with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/tests/ui/ShownTexts.h"
#include "device/uQirPortList.h"
#include "foundation/tests/ChildProcess.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/ColumnsShown.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"
#include "panel/uLoaderTexts.h"
#include "panel/ui/uLoaderMain.h"
#include "panel/uLoaderTexts.h"
#include "foundation/uLanguage1V2.h"
#include "sim/SimCrc8Model.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirKaRecordings.h"
#include "sim/SimQirTa.h"
#include "sim/SimZebRecordings.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

std::string Padded(const std::string& s)
{
    return s + std::string(24 - s.size(), ' ');
}

std::unique_ptr<sim::TSimLogger> QirTa(uint32_t sn, const std::string& name)
{
    auto m = std::make_shared<sim::TSimQirTa>();
    m->SerialNumber = sn;
    m->TextArea = Padded(name);
    return std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, m);
}

std::unique_ptr<sim::TSimLogger> QirPe(uint32_t sn, const std::string& name, uint16_t verPc)
{
    auto m = std::make_shared<sim::TSimQirPe>();
    m->IdClass = 0x6601;
    m->IdVersionPc = verPc;
    m->SerialNumber = sn;
    m->TextArea = Padded(name);
    return std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, m);
}

// A logger of a class the search accepts and the loader has no program for.
std::unique_ptr<sim::TSimLogger> Unknown()
{
    auto m = std::make_shared<sim::TSimCrc8Model>();
    m->IdClass = 0x6610;
    return std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, m);
}

std::string PortList(const std::vector<const sim::TSimLogger*>& loggers)
{
    std::string s;
    for (auto* l : loggers) s += (s.empty() ? "" : ";") + l->PortName();
    return s;
}

V Lines(const std::string& sFile)
{
    V lines;
    std::ifstream in(sFile);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The window in this process, searching only the simulated loggers' ports.
class LoaderWindow : public ::testing::Test {
protected:
    void SetUp() override { ResetPortSearch(); }
    void TearDown() override
    {
        FForm.reset();
        ResetPortSearch();
        SetCommandLine(V{"prog"});
    }
    loader::TForm1& Open(V args, const std::vector<const sim::TSimLogger*>& loggers, int iPortSearch = 2,
                         bool bValidated = false)
    {
        const std::string ports = PortList(loggers);
        PortSearchHooks().EnumPorts = [ports] { return ParseExtraPorts(ports); };
        args.insert(args.begin(), "Loader");
        SetCommandLine(args);
        loader::TLoaderOptions o;
        o.iPortSearch = iPortSearch;
        o.Edition.bValidated = bValidated;
        o.sExeFolder = FDir.Path();
        o.Run = [this](const V& a) {
            Started.push_back(a);
            return true;
        };
        FForm = std::make_unique<loader::TForm1>(o);
        FForm->show();
        return *FForm;
    }
    // Until the window has closed itself, or the search is over and the list shows.
    bool WaitClosed() { return SpinUntil([this] { return !FForm->isVisible(); }, 20000); }
    bool WaitList()
    {
        return SpinUntil([this] { return FForm->onbPage->currentIndex() == loader::lpLIST; }, 20000);
    }
    // Answers the next message box and keeps its text.
    void AnswerBox()
    {
        WhenModal(
            [this](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                Boxes.push_back(box->text().toStdString());
                box->accept();
            },
            "QMessageBox");
    }

    TTempDir FDir;
    std::vector<V> Started;
    V Boxes;
    std::unique_ptr<loader::TForm1> FForm;
};

TEST_F(LoaderWindow, OneQirTaStartsItsReaderWithPortAndDescription)
{
    auto ta = QirTa(4711, "Lager1");
    FDir.Touch("qirta_reader");
    Open({"r:s", "a:0"}, {ta.get()});
    ASSERT_TRUE(WaitClosed());
    const std::string p = ta->PortName();
    EXPECT_EQ(Started, (std::vector<V>{{FDir.Path() + "qirta_reader", "r:r", "p:" + p, "n:" + p + ", SN4711, Lager1"}}));
}

TEST_F(LoaderWindow, AnUnknownLoggerIsNothingFoundAndAMissingProgramIsNamed)
{
    {
        auto other = Unknown();
        AnswerBox();
        Open({"r:s", "a:0"}, {other.get()});
        ASSERT_TRUE(WaitClosed());
        EXPECT_EQ(Boxes, V{"Es konnte kein Gerät gefunden werden !"});
    }
    ResetPortSearch();
    Boxes.clear();
    auto ta = QirTa(4711, "Lager1");
    AnswerBox();
    Open({"r:s", "a:1"}, {ta.get()});
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Boxes, V{"Programm [" + FDir.Path() + "qirta_online] nicht vorhanden !"});
    EXPECT_TRUE(Started.empty());
}

TEST_F(LoaderWindow, NoLoggerAnswersThenTheListAndTheHintOrTheDemonstration)
{
    auto quiet = QirTa(1, "");
    quiet->SetSilent(true);
    auto& f = Open({"r:s", "a:0"}, {quiet.get()});
    ASSERT_TRUE(WaitList());
    ASSERT_EQ(f.lvwComport->topLevelItemCount(), 1);
    EXPECT_EQ(f.lvwComport->topLevelItem(0)->text(1).toStdString(), "Es konnte kein Gerät gefunden werden !");
    EXPECT_EQ(f.Memo1->toPlainText().toStdString(),
              "Es konnte kein Gerät gefunden werden !\nBitte schalten Sie den QIR-Datenlogger ein und verbinden Sie "
              "ihn mit dem PC. Versuchen Sie es dann bitte erneut.");
    EXPECT_TRUE(f.isVisible());

    // With no serial port at all the set-up kind offers the demonstration; a
    // click on QirTa takes it.
    ResetPortSearch();
    WhenModal(
        [](QWidget* w) {
            auto* demo = static_cast<loader::TfrmDemo*>(w);
            QListWidgetItem* item = demo->ListBox1->item(1);
            demo->ListBox1->setCurrentItem(item);
            emit demo->ListBox1->itemClicked(item);
        },
        "loader::TfrmDemo");
    FDir.Touch("qirta_set_up");
    Open({"r:s", "a:2"}, {});
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Started, (std::vector<V>{{FDir.Path() + "qirta_set_up", "r:d"}}));
}

// In English and French the list of a search that found nothing, with its
// hint, and the demonstration's choice show no German row of any table.
TEST_F(LoaderWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    auto quiet = QirTa(1, "");
    quiet->SetSilent(true);
    shown::InEnglishAndFrench(loader::LoaderLanguageTable(), [&](int) {
        Open({"r:s", "a:0"}, {quiet.get()});
        ASSERT_TRUE(WaitList());
        shown::ExpectWindowsShowNoGermanRow();
        FForm.reset();
        loader::TfrmDemo demo;
        shown::ExpectWindowsShowNoGermanRow();
    });
}

TEST_F(LoaderWindow, SeveralLoggersAreListedAndTheChosenOneStarts)
{
    auto ta = QirTa(4711, "Lager1");
    auto pe = QirPe(815, "Kuehl2", 0x0600);
    auto other = Unknown();
    FDir.Touch("qirpe_set_up");
    auto& f = Open({"r:l", "a:2"}, {ta.get(), pe.get(), other.get()}, 0);
    ASSERT_TRUE(WaitList());
    ASSERT_EQ(f.lvwComport->topLevelItemCount(), 3);
    V rows;
    QTreeWidgetItem* peRow = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* it = f.lvwComport->topLevelItem(i);
        rows.push_back((it->text(1) + "|" + it->text(2) + "|" + it->text(3)).toStdString());
        if (it->text(0).toStdString() == pe->PortName()) peRow = it;
    }
    // The rows stand in the order of their port names, whichever probe answered first.
    V ports;
    for (int i = 0; i < 3; ++i) ports.push_back(f.lvwComport->topLevelItem(i)->text(0).toStdString());
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(), NaturalPortLess)) << ::testing::PrintToString(ports);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (V{"? [26128]|4711|", "QirPeB|815|Kuehl2", "QirTa|4711|Lager1"}));
    ASSERT_NE(peRow, nullptr);
    EXPECT_FALSE(f.btnSearchOK->isEnabled());
    f.lvwComport->setCurrentItem(peRow);
    EXPECT_TRUE(f.btnSearchOK->isEnabled());
    f.btnSearchOK->click();
    ASSERT_TRUE(WaitClosed());
    const std::string p = pe->PortName();
    EXPECT_EQ(Started,
              (std::vector<V>{{FDir.Path() + "qirpe_set_up", "r:s", "p:" + p, "n:" + p + ", SN815, Kuehl2"}}));
}

// The validated edition takes only the QirPe B. Started from the panel with a
// QirTa attached, the search ends in the list: above it the QirTa is named with
// its own serial number and the reason it is not started, in each language and
// on the screen; "Zurück" finds the same on the first page.
TEST_F(LoaderWindow, TheValidatedEditionSaysOnTheListWhyTheQirTaIsNotStarted)
{
    auto ta = QirTa(4711, "Lager1");
    FDir.Touch("qirta_reader");
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(loader::LoaderLanguageTable(), lang);
        auto& f = Open({"v:+", "r:s", "a:0"}, {ta.get()}, 2, true);
        ASSERT_TRUE(WaitList());
        const std::string p = ta->PortName();
        const std::string note = Format(loader::rsEditionRefuses, {"QirTa", "4711", p});
        if (lang == 0) {
            EXPECT_EQ(note, "Gefunden: QirTa (SN 4711) an " + p +
                                ". Diese Ausgabe des Programms arbeitet nicht mit diesem Datenlogger.");
        }
        EXPECT_TRUE(f.lblListNote->isVisible());
        EXPECT_EQ(f.lblListNote->text().toStdString(), note);
        ASSERT_EQ(f.lvwComport->topLevelItemCount(), 1);
        EXPECT_EQ(f.lvwComport->topLevelItem(0)->text(1).toStdString(), "QirTa");
        f.lvwComport->setCurrentItem(f.lvwComport->topLevelItem(0));
        EXPECT_FALSE(f.btnSearchOK->isEnabled());
        screenfit::ExpectFits(f, "list with the note");
        const char* dir = std::getenv("QIR_SCREENSHOT_DIR");
        auto shoot = [&](const std::string& name) {
            if (dir) f.grab().save(QString::fromStdString(std::string(dir) + "/" + name + std::to_string(lang) + ".png"));
        };
        shoot("loader_refused_");
        QTest::mouseClick(f.btnSearchBack, Qt::LeftButton);
        EXPECT_EQ(f.onbPage->currentIndex(), loader::lpSELECT);
        shoot("loader_refused_back_");
        const std::string hint = f.Memo1->toPlainText().toStdString();
        EXPECT_NE(hint.find(note), std::string::npos) << hint;
        // A search again starts without the note of the last one.
        QTest::mouseClick(f.btnSearchList, Qt::LeftButton);
        EXPECT_FALSE(f.lblListNote->isVisible());
        ASSERT_TRUE(WaitList());
        EXPECT_TRUE(f.lblListNote->isVisible());
        EXPECT_TRUE(Started.empty());
        FForm.reset();
        ResetPortSearch();
    }
    ApplyLanguage(loader::LoaderLanguageTable(), 0);
}

TEST_F(LoaderWindow, ClosedDuringASearchTheWindowGoesOnlyAfterItsProbes)
{
    // A logger that never answers, probed with both families as on an old
    // system: more than five seconds in tries of three frames uncancelled.
    // Closed, no try begins after the one under way.
    auto quiet = QirTa(1, "");
    quiet->SetSilent(true);
    PortSearchHooks().WindowsVersion = [] { return 5; };
    auto& f = Open({"r:s", "a:0"}, {quiet.get()}, 1);
    SpinUntil([] { return false; }, 300);
    ASSERT_EQ(f.onbPage->currentIndex(), loader::lpWAIT);
    ASSERT_FALSE(WaitForPortSearch(0));
    const size_t heard = quiet->Frames().size();
    f.close();
    FForm.reset();
    EXPECT_TRUE(WaitForPortSearch(0));
    EXPECT_LE(quiet->Frames().size(), heard + 3);
    EXPECT_TRUE(Started.empty());
}

// The built loader from a folder of its own, with private settings and runtime
// folder, the simulated loggers named in QIR_EXTRA_PORTS.
class LoaderProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bin = FTmp.Path() + "bin/";
        fs::create_directories(Bin);
        fs::create_directories(FTmp.Path() + "run");
        fs::permissions(FTmp.Path() + "run", fs::perms::owner_all);
        fs::copy_file(QIR_BIN_DIR "/Loader", Bin + "Loader");
    }
    // A stand-in that writes its parameters, one per line, to <name>.args.
    void Stub(const std::string& name)
    {
        std::ofstream(Bin + name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
        fs::permissions(Bin + name, fs::perms::owner_all);
    }
    // On the offscreen platform, or with no display at all when bNoDisplay.
    pid_t Spawn(const V& params, const std::string& ports, const std::string& stdoutFile = "/dev/null",
                bool bNoDisplay = false)
    {
        V args{Bin + "Loader"};
        args.insert(args.end(), params.begin(), params.end());
        V env{"QIR_CONFIG_HOME=" + FTmp.Path() + "config", "XDG_RUNTIME_DIR=" + FTmp.Path() + "run",
              std::string("QT_QPA_PLATFORM=") + (bNoDisplay ? "" : "offscreen"), "QIR_EXTRA_PORTS=" + ports};
        if (bNoDisplay) env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
        return SpawnQuiet(args, env, stdoutFile);
    }
    // Runs the loader to its end; its exit code, or -1 when it did not end in time.
    int Run(const V& params, const std::string& ports)
    {
        const pid_t pid = Spawn(params, ports);
        return pid > 0 ? WaitExit(pid, 30000) : -3;
    }
    bool WaitForFile(const std::string& sFile)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(sFile))
            if (std::chrono::steady_clock::now() > end) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

    TTempDir FTmp;
    std::string Bin;
};

TEST_F(LoaderProgram, StartsTheProgramOfTheAcceptedLoggerWithItsParameters)
{
    auto ta = QirTa(4711, "Lager1");
    auto pe = QirPe(815, "Kuehl2", 0x0563);
    auto protoModel = std::make_shared<sim::TSimCrc8Model>();
    protoModel->IdClass = 26000;
    protoModel->IdVersionPc = 0x0105;
    protoModel->SerialNumber = 42;
    sim::TSimLogger proto(sim::TFamily::Crc8, protoModel);
    // The prototype is accepted by its PC version whatever "t:" says, so it has a search of its own.
    const std::string ports = PortList({ta.get(), pe.get()}), protoPort = PortList({&proto});
    const std::string t = ta->PortName(), p = pe->PortName(), x = proto.PortName();

    // The prototype programs and the PC version it is accepted with come from the settings.
    const char* oldConfig = std::getenv("QIR_CONFIG_HOME");
    const std::string keepConfig = oldConfig ? oldConfig : "";
    setenv("QIR_CONFIG_HOME", (FTmp.Path() + "config").c_str(), 1);
    {
        TQirRegistry reg(cRegRootNormal);
        reg.OpenKeyWrite("\\Prototype");
        reg.WriteI("VersionPC", 0x0105);
        reg.WriteS("ReaderExe", "proto_reader.exe");
        reg.CloseKey();
    }
    if (oldConfig) setenv("QIR_CONFIG_HOME", keepConfig.c_str(), 1);
    else unsetenv("QIR_CONFIG_HOME");
    struct TCase {
        V params;
        const char* stub;
        V args;
        std::string ports;
    };
    std::vector<TCase> cases = {
        {{"r:s", "a:0", "t:26118"}, "qirta_reader", {"r:r", "p:" + t, "n:" + t + ", SN4711, Lager1"}, ports},
        {{"r:s", "a:4", "t:26118"}, "qirta_shock", {"r:y", "p:" + t, "n:" + t + ", SN4711, Lager1"}, ports},
        {{"r:s", "a:1", "t:26113"}, "qirpeb_online", {"r:o", "p:" + p, "n:" + p + ", SN815, Kuehl2"}, ports},
        {{"r:s", "a:3", "t:26113"}, "qirpeb_set_up", {"r:f", "p:" + p, "n:" + p + ", SN815, Kuehl2"}, ports},
        {{"r:s", "a:0", "t:26000"}, "proto_reader", {"r:r", "p:" + x, "n:" + x + ", SN42"}, protoPort},
    };
    // The validated edition's loader runs only when started with "v:+", takes
    // only the QirPe and passes "v:+" on.
    if (IsValidatedBuild)
        cases = {
            {{"v:+", "r:s", "a:0"}, "qirpeb_reader", {"v:+", "r:y", "p:" + p, "n:" + p + ", SN815, Kuehl2"}, ports},
            {{"v:+", "r:s", "a:3"}, "qirpeb_set_up", {"v:+", "r:f", "p:" + p, "n:" + p + ", SN815, Kuehl2"}, ports},
        };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.stub);
        Stub(c.stub);
        EXPECT_EQ(Run(c.params, c.ports), 0);
        ASSERT_TRUE(WaitForFile(Bin + c.stub + ".args"));
        EXPECT_EQ(Lines(Bin + c.stub + ".args"), c.args);
    }
}

// "Loader r:l" in a terminal, with no display or on the offscreen platform:
// a QirKa and a class-102 Zeb named as in PATH are both found and listed on
// standard output, the QirKa with its serial number as the set-up program
// shows it, and the loader ends by itself.
TEST_F(LoaderProgram, ListSearchPrintsTheLoggersOfColonSeparatedExtraPorts)
{
    sim::TSimLogger ka(sim::TFamily::Crc16, sim::MakeQirKaWithRecordings(), 115200);
    sim::TSimLogger zeb(sim::TFamily::Crc8, sim::MakeZebWithRecordings(102, 4711));
    // The validated edition accepts only the QirPe B class: a Zeb logger is
    // listed all the same, with its serial number.
    const std::string kaRow = ka.PortName() + "\tQirKa\t123456\t", zebRow = zeb.PortName() + "\tQirPeA\t4711\t";
    for (bool noDisplay : {true, false}) {
        SCOPED_TRACE(noDisplay ? "no display" : "offscreen");
        const std::string out = FTmp.Path() + "stdout.txt";
        // The validated edition's loader runs only when started with "v:+".
        const pid_t pid = Spawn(IsValidatedBuild ? V{"v:+", "r:l"} : V{"r:l"}, ka.PortName() + ":" + zeb.PortName(),
                                out, noDisplay);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitExit(pid, 60000), 0);
        const V lines = Lines(out);
        auto listed = [&](const std::string& row) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(row, 0) == 0; });
        };
        EXPECT_TRUE(listed(kaRow)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(listed(zebRow)) << ::testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 3) << lines[0]; // the column heads
    }
}

} // namespace

namespace {

// Pictures of the loader's pages and its demonstration dialog for a person to
// look at (xvfb-run with QIR_SCREENSHOT_DIR set); nothing is asserted.
TEST_F(LoaderWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    auto shoot = [&](QWidget* w, const char* name) {
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    };
    auto ta = QirTa(4711, "Lager1");
    auto pe = QirPe(815, "Kuehl2", 0x0600);
    auto other = Unknown();
    auto& f = Open({"a:0"}, {ta.get(), pe.get(), other.get()}, 0);
    shoot(&f, "loader_choice");
    f.btnSearchList->click();
    ASSERT_TRUE(WaitList());
    f.lvwComport->setCurrentItem(f.lvwComport->topLevelItem(0));
    shoot(&f, "loader_list");
    f.ShowPage(loader::lpWAIT);
    f.SetSearchLabel(ta->PortName());
    f.SetProgress(1, 3);
    shoot(&f, "loader_wait");
    WhenModal([&](QWidget* w) {
        shoot(w, "loader_demo");
        static_cast<QDialog*>(w)->reject();
    });
    f.frmDemo->Execute();
}


// Every page of the loader and its demonstration dialog on a laptop screen, in
// each language, with the list of a search that found a logger, a port that
// cannot be opened and one that does not answer: each column as wide as its
// longest text.
TEST_F(LoaderWindow, EveryPageFitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    auto ta = QirTa(4711, "Lager1");
    auto other = Unknown();
    const std::string missing = "ttyQIR9"; // a bare name: /dev/ttyQIR9, which does not exist
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(loader::LoaderLanguageTable(), lang);
        const std::string ports = ta->PortName() + ";" + missing + ";" + other->PortName();
        auto& f = Open({"a:0"}, {ta.get(), other.get()}, 0);
        PortSearchHooks().EnumPorts = [ports] { return ParseExtraPorts(ports); };
        screenfit::ExpectFits(f, "choice");
        f.btnSearchList->click();
        ASSERT_TRUE(WaitList());
        ASSERT_EQ(f.lvwComport->topLevelItemCount(), 3);
        f.lvwComport->setCurrentItem(f.lvwComport->topLevelItem(0));
        screenfit::ExpectFits(f, "list");
        ExpectAllColumnsShown(*f.lvwComport, "list");
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            f.grab().save(QString::fromStdString(std::string(dir) + "/loader_list_" + std::to_string(lang) + ".png"));
        f.ShowPage(loader::lpWAIT);
        f.SetSearchLabel(ta->PortName());
        screenfit::ExpectFits(f, "wait");
        WhenModal([&](QWidget* w) {
            screenfit::ExpectFits(*w, "demonstration dialog");
            screenfit::ExpectOver(*w, f);
            static_cast<QDialog*>(w)->reject();
        });
        f.frmDemo->Execute();
        // Shown again where a window manager once put its wait page, half
        // under the task bar: it opens on the screen.
        f.hide();
        f.move(f.x(), 404);
        f.show();
        QApplication::processEvents();
        screenfit::ExpectFits(f, "wait, shown low");
        FForm.reset();
        ResetPortSearch();
    }
    ApplyLanguage(loader::LoaderLanguageTable(), 0);
}

} // namespace
