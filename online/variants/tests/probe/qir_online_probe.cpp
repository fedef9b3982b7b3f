// Test driver: one online program's window, offscreen, through the steps a
// user takes: scan, tick every channel, start, poll at the build's default
// rate for SECONDS, stop, save as OUT.qir.
//
//   qir_online_probe BUILD p:PORT SECONDS OUT.qir [--backup FILE.csv] [--tcp N] [--lang de|en|fr]
//
// BUILD is qirpeb, qirsu, qirta, qirwe, qirxa or qirka. --backup (qirxa) ticks
// "Backup file" and gives FILE.csv to its dialog. --tcp N (qirka only) opens
// the query server on loopback port N while it polls. Prints one JSON line
//   {"channels": [[module, channel, unit], ...], "points": N, "status": TEXT, "saved": OUT}
// where points counts the points of all curves. Relative paths are taken from
// the working folder. Exit 0 when saved; 1 on a device or file error, with the
// error text on standard error, also when OUT.qir or FILE.csv exists already
// (nothing is overwritten, and no question waits for an answer); 2 for bad
// arguments.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/uQirID.h"
#include "device/uQirPortList.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "online/variants/ui/uOnlineBuildTexts.h"
#include "online/variants/ui/uOnlinePrograms.h"
#include "online/variants/ui/uQirXaOnline.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/qirka/ui/uQirKaMain.h"
#include "foundation/uFormat.h"

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "qir_online_probe: %s\nusage: qir_online_probe BUILD p:PORT SECONDS OUT.qir [--backup FILE.csv] "
                 "[--tcp N] [--lang de|en|fr]\n",
                 why);
    return 2;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

// The next file dialog takes File.
void AnswerFileDialog(const std::string& File)
{
    WhenModal(
        [File](QWidget* d) {
            if (auto* e = d->findChild<QLineEdit*>("fileNameEdit")) e->setText(QString::fromStdString(File));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
}

// A text as a JSON string.
std::string JsonString(const std::string& s)
{
    const QByteArray a = QJsonDocument(QJsonArray{QString::fromStdString(s)}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2).toStdString();
}

// Waits for Done while the window works; the deadline is only a failsafe.
bool Wait(const std::function<bool()>& Done) { return SpinUntil(Done, 120000); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) return Usage("BUILD, p:PORT, SECONDS and OUT.qir are needed");
    const std::string buildName = argv[1], portArg = argv[2];
    std::string out = argv[4];
    char* end = nullptr;
    const long seconds = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || seconds < 0) return Usage("SECONDS is a whole number");
    if (portArg.size() <= 2 || portArg.compare(0, 2, "p:") != 0) return Usage("the port is given as p:PORT");
    std::string backup;
    bool tcp = false;
    int tcpPort = 0;
    int language = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--backup" && i + 1 < argc) {
            backup = argv[++i];
        } else if (a == "--tcp" && i + 1 < argc) {
            tcp = true;
            char* e = nullptr;
            const long n = std::strtol(argv[++i], &e, 10);
            if (*e != '\0' || n < 0 || n > 65535) return Usage("--tcp takes a port number");
            tcpPort = static_cast<int>(n);
        } else if (a == "--lang" && i + 1 < argc) {
            const std::string l = argv[++i];
            if (l == "de") language = 0;
            else if (l == "en") language = 1;
            else if (l == "fr") language = 2;
            else return Usage("--lang is de, en or fr");
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    const bool qirka = buildName == "qirka";
    online::TOnlineBuildId id{};
    if (!qirka && !online::OnlineBuildByName(buildName, id))
        return Usage("BUILD is qirpeb, qirsu, qirta, qirwe, qirxa or qirka");
    if (tcp && !qirka) return Usage("--tcp is for qirka only");
    if (!backup.empty() && (qirka || id != online::TOnlineBuildId::QirXa)) return Usage("--backup is for qirxa only");
    // The file dialogs start in the data folder: a name is given to them whole.
    // One that is there would bring up the overwrite question, which no one answers.
    for (std::string* file : {&out, &backup}) {
        if (file->empty()) continue;
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(*file, ec);
        if (ec) return Fail("cannot resolve " + *file + ": " + ec.message());
        *file = whole.lexically_normal().string();
        if (std::filesystem::symlink_status(whole, ec).type() != std::filesystem::file_type::not_found)
            return Fail(*file + " exists already; remove it or give another name");
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepClassicNumericLocale();
    // The defaults, not the user's settings; the window is never closed, so nothing is written back.
    SetDefaultSettings();
    SetCommandLine({"qir_online_probe", portArg});
    if (qirka) {
        ApplyLanguage(online_qirka::QirKaOnlineLanguageTable(), language);
        FormatSettings = LocaleFormatSettings();
    } else {
        ApplyLanguage(OnlineLanguageTable(id), language);
    }
    UpdateLanguageFlag();
    InstallQtSynchronize();
    // The port is the one given: no search over the machine's ports.
    PortSearchHooks().EnumPorts = [] { return std::vector<TQirPortEntry>{}; };

    TBoxWatcher boxes;
    std::unique_ptr<online::TForm1> w;
    if (qirka) {
        auto ka = online_qirka::NewQirKaOnlineWindow();
        if (tcp && !ka->OpenQueryServer(tcpPort)) return Fail("the query server could not listen");
        w = std::move(ka);
    } else {
        w = online::NewOnlineWindow(online::OnlineBuildConfig(id));
    }
    QirDlg.SetMainWindow(w.get());
    w->resize(900, 600);
    w->show();
    auto failed = [&] { return !boxes.Texts.empty(); };
    auto boxText = [&] { return boxes.Texts.front(); };
    auto finish = [&](int code) {
        w.reset();
        return code;
    };

    // QirKa's port box is filled as the first thing the event loop does.
    if (auto* ka = dynamic_cast<online_qirka::TForm1*>(w.get()))
        if (!Wait([&] { return ka->cbxPort->currentText().toStdString() == portArg.substr(2); }))
            return finish(Fail("the port box does not offer the port"));
    // Scan.
    w->btnScanStopClick();
    if (!Wait([&] { return failed() || (!w->JobRunning() && w->ScanButtonState() == 0); }) || failed())
        return finish(Fail(failed() ? boxText() : "the scan did not end"));
    if (w->ListView1->topLevelItemCount() == 0) return finish(Fail("the logger has no channels"));
    // Tick every channel, then start.
    w->btnSelectClick();
    if (auto* xa = dynamic_cast<online::TQirXaForm*>(w.get())) {
        xa->chkBackupFile->setChecked(!backup.empty());
        if (!backup.empty()) AnswerFileDialog(backup);
    }
    w->btnShowClick();
    if (failed()) return finish(Fail(boxText()));
    if (w->Page() != online::TForm1::pgOnline || w->StartStopState() != 1) return finish(Fail("polling did not start"));
    // Poll for SECONDS, and on a busy machine until the first poll has come.
    auto points = [&] {
        int n = 0;
        for (int i = 0; i < w->Chart1->graphCount(); ++i) n += w->Chart1->graph(i)->dataCount();
        return n;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Wait([&] { return failed() || std::chrono::steady_clock::now() >= until; });
    Wait([&] { return failed() || w->Settings().StartTime != -1; });
    if (failed()) return finish(Fail(boxText()));
    // Stop (an outstanding poll job is ended and waited for), then save.
    // QirKa's window has no status bar; its record state stands in a label.
    const auto* ka = dynamic_cast<online_qirka::TForm1*>(w.get());
    const std::string status = ka ? ka->lblRecordState->text().toStdString() : w->StatusText();
    w->btnStartStopClick();
    if (w->StartStopState() != 0) return finish(Fail("polling did not stop"));
    AnswerFileDialog(out);
    w->meFileSaveAsClick();
    if (!Wait([&] { return failed() || (!w->SaveRunning() && w->Page() == online::TForm1::pgOnline); }) || failed())
        return finish(Fail(failed() ? boxText() : "the save did not end"));
    if (w->DataFile() != out) return finish(Fail("the file was not saved"));

    // The fields in the order the line gives them.
    std::string line = "{\"channels\": [";
    for (int i = 0; i < w->UsedChannels().Count(); ++i) {
        const online::TChannelBase& c = *w->UsedChannels().Channel(i);
        line += (i ? ", [" : "[") + JsonString(c.sModulName) + ", " + JsonString(c.sChannelName) + ", " +
                JsonString(c.sUnitName) + "]";
    }
    line += "], \"points\": " + std::to_string(points()) + ", \"status\": " + JsonString(status) +
            ", \"saved\": " + JsonString(out) + "}";
    std::printf("%s\n", line.c_str());
    return finish(0);
}
