// Message boxes, file, folder and colour dialogs of QirDlg, driven while they
// are open.
#include "foundation/ui/uQirDlg1V0.h"
#include "ColumnsShown.h"
#include "ScreenFit.h"
#include "ShownTexts.h"
#include "UiTestHelpers.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Presses a key on the modal widget's focus widget.
void PressOnModal(Qt::Key key)
{
    // The key press has to be arranged before the dialog is opened, because the call that opens it
    // blocks until the dialog is answered. The same order holds for the two helpers below.
    WhenModal([key](QWidget* w) {
        // Without an active window the application may have no focus widget. The key then goes to
        // the dialog itself, since a key click needs a widget to go to.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, key);
    });
}

void ClickButton(const char* name)
{
    WhenModal([name](QWidget* w) {
        auto* b = w->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    });
}

// Types a name into the open file dialog and confirms it.
void TypeAndAccept(const QString& name, QString* startDir = nullptr, QString* startName = nullptr)
{
    // The lambda runs after this function has returned, so it captures by value. The two pointers
    // are copied as well, and what they point to must live until the dialog call is over.
    WhenModal([=](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        // This is the object name inside Qt's own file dialog. A native dialog of the platform has
        // no such child, and the check below would then fail.
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Folder and name are read before anything is typed, so the caller gets what the dialog
        // proposed when it opened.
        if (startDir) *startDir = d->directory().absolutePath();
        if (startName) *startName = edit->text();
        // A null string stands for cancelling. An empty but non-null string would be typed and
        // confirmed like any other name.
        if (name.isNull()) {
            d->reject();
            return;
        }
        edit->setText(name);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call through
        // the base is virtual and still runs the file dialog's own handling of the typed name.
        static_cast<QDialog*>(d)->accept();
    }, "QFileDialog");
}

} // namespace

TEST(QirDlgMsgBox, EnterPressesTheNamedDefaultButton)
{
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgBtn def;
        int expected;
    } cases[] = {
        {mbYesNo, mbNo, mrNo},                 // 7
        {mbYesNo, mbYes, mrYes},               // 6
        {mbOKCancel, mbCancel, mrCancel},      // 2
        {mbAbortRetryIgnore, mbRetry, mrRetry} // 4
    };
    // Return presses whichever button is the default, so the result tells which one that was: the
    // same Yes/No box answers mrNo with mbNo as default and mrYes with mbYes.
    for (const Case& c : cases) {
        PressOnModal(Qt::Key_Return);
        EXPECT_EQ(QirDlg.ShowMsgBox("Datei überschreiben?", mtConfirmation, c.buttons, c.def), c.expected)
            << "default " << MsgDlgButtonNames[c.def];
    }
}

TEST(QirDlgMsgBox, EscapeAnswersAsCancelThenNoThenOk)
{
    // The default is Yes in both boxes, so an answer of mrCancel or mrNo can only come from the
    // Escape rule and not from the default button.
    PressOnModal(Qt::Key_Escape);
    EXPECT_EQ(QirDlg.ShowMsgBox("x", mtWarning, mbYesNoCancel, mbYes), mrCancel);
    PressOnModal(Qt::Key_Escape);
    EXPECT_EQ(QirDlg.ShowMsgBox("x", mtWarning, mbYesNo, mbYes), mrNo);
    ClickButton("OK");
    QirDlg.ShowErrMsg("Fehler!");
}

TEST(QirDlgMsgBox, KindGivesIconAndCaption)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption, text;
    // Icon and texts are copied while the box is open, because it is gone once ShowErrMsg returns.
    // The click on OK comes last, as it ends the box.
    WhenModal([&](QWidget* w) {
        auto* b = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(b, nullptr);
        icon = b->icon();
        caption = b->windowTitle();
        text = b->text();
        b->findChild<QPushButton*>("OK")->click();
    });
    QirDlg.ShowErrMsg("Kann seriellen Port nicht öffnen !");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, "Fehler");
    EXPECT_EQ(text, "Kann seriellen Port nicht öffnen !");
}

// Where a box opens: over the window it belongs to, whether or not a window
// was activated (a display without a window manager activates none), and on
// the screen however near its edge that window lies.
TEST(QirDlgMsgBox, OpensOverTheWindowItBelongsTo)
{
    // The places in the table are meant for the laptop screen of 1366 x 768. The corner case, for
    // instance, reaches to 1000 + 360 = 1360, six pixels from the right edge.
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    struct Case {
        const char* Name;
        QRect Main;          // the main window's place
        bool MainKnown;      // set as the program's main window
        bool DialogOpen;     // the box is asked for from a modal dialog at (40, 60)
    };
    const Case cases[] = {
        {"main window set, none active", {820, 380, 500, 300}, true, false},
        {"no main window set: the one shown", {700, 120, 600, 400}, false, false},
        {"main window at the screen's corner", {1000, 520, 360, 150}, true, false},
        {"from a modal dialog", {600, 300, 700, 400}, true, true},
    };
    for (const Case& c : cases) {
        QWidget main;
        main.setWindowTitle("main");
        main.setGeometry(c.Main);
        main.show();
        QApplication::processEvents();
        if (c.MainKnown) QirDlg.SetMainWindow(&main);
        QDialog dialog(&main);
        dialog.setGeometry(40, 60, 300, 200);
        std::vector<std::string> problems;
        // The list of problems starts out empty, so a box that never opened would look like a well
        // placed one. This flag tells the two apart.
        bool seen = false;
        auto answer = [&] {
            WhenModal(
                [&](QWidget* w) {
                    // Pending show and move events are handled first, so that the box is measured
                    // at its final place.
                    QApplication::processEvents();
                    seen = true;
                    problems = screenfit::OverProblems(*w, c.DialogOpen ? static_cast<QWidget&>(dialog) : main);
                    w->findChild<QPushButton*>("OK")->click();
                },
                "QMessageBox");
        };
        if (c.DialogOpen) {
            // The timer fires inside the event loop of dialog.exec(), so the dialog is already
            // modal when the box is asked for. Two modal windows are then open, and the class name
            // given to WhenModal picks the box. Accepting the dialog afterwards ends exec().
            QTimer::singleShot(0, &dialog, [&] {
                answer();
                QirDlg.ShowMsg("Die Einstellungen wurden geschrieben.", mtInformation);
                dialog.accept();
            });
            dialog.exec();
        } else {
            answer();
            QirDlg.ShowMsg("Die Einstellungen wurden geschrieben.", mtInformation);
        }
        // The main window is destroyed at the end of this pass while QirDlg lives on, so its
        // pointer must not stay behind. The case without a known main window also needs it
        // cleared.
        QirDlg.SetMainWindow(nullptr);
        EXPECT_TRUE(seen) << c.Name;
        EXPECT_TRUE(problems.empty()) << c.Name << ":" << screenfit::Joined(problems);
    }
}

TEST(QirDlgSave, StartNameRules)
{
    struct Case {
        const char* in;
        bool onlyDir;
        const char* dir;
        const char* name;
    } cases[] = {
        {"/data/run/.qir", false, "/data/run/", ""},       // only the extension
        {"/data/run/a.qir", false, "/data/run/", "a.qir"},
        {"/data/run/a.csv", false, "/data/run/", "a.csv"}, // another extension is proposed as it is
        {"/data/run/a.qir", true, "/data/run/", ""},
        {"a.qir", false, "", "a.qir"},
    };
    for (const Case& c : cases) {
        std::string dir, name;
        // The folder part runs up to and including the last slash. For "/data/run/.qir" the rest
        // equals the extension and the name stays empty; "a.csv" differs from it and is kept
        // whole. With onlyDir the name is dropped in any case.
        SaveDialogStart(c.in, ".qir", c.onlyDir, dir, name);
        EXPECT_EQ(dir, c.dir) << c.in;
        EXPECT_EQ(name, c.name) << c.in;
    }
}

TEST(QirDlgSave, DefaultExtensionOnlyForNamesWithoutOne)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    struct Case {
        const char* typed;
        std::string expected;
    } cases[] = {{"messung", dir + "messung.qir"}, {"messung.txt", dir + "messung.txt"}, {"m.qir", dir + "m.qir"}};
    for (const Case& c : cases) {
        QString startDir, startName;
        TypeAndAccept(c.typed, &startDir, &startName);
        std::string out;
        // The path passed in holds the folder and the bare extension only. Typing "messung" then
        // gives "messung.qir" in that folder, while "messung.txt" keeps its own extension and gets
        // no second one.
        ASSERT_TRUE(QirDlg.SaveQirFile(dir + ".qir", false, out));
        EXPECT_EQ(out, c.expected) << c.typed;
        EXPECT_EQ(startDir, tmp.path());
        EXPECT_EQ(startName, "") << "a name that is only the extension is not proposed";
    }
}

TEST(QirDlgSave, CancelKeepsProposedNameAndReturnsFalse)
{
    QTemporaryDir tmp;
    QString startName;
    TypeAndAccept(QString(), nullptr, &startName);
    std::string out = "x";
    // On cancel the out value is still overwritten: "x" becomes the proposed name, without its
    // folder. A caller has to go by the return value and not by whether the string changed.
    EXPECT_FALSE(QirDlg.SaveCsvFile(tmp.path().toStdString() + "/export.csv", false, out));
    EXPECT_EQ(startName, "export.csv");
    EXPECT_EQ(out, "export.csv");
}

TEST(QirDlgOpen, StartsInFolderPartAndAppendsToList)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("sub");
    for (const char* n : {"a.qir", "b.qir"}) {
        QFile f(tmp.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder without its trailing delimiter: the dialog starts in its parent.
    QString startDir;
    TypeAndAccept("a.qir", &startDir);
    std::string out;
    // Since the path has no trailing slash, "sub" counts as the name part although it is a folder,
    // and the folder part is the temporary folder. The typed "a.qir" is therefore found there.
    ASSERT_TRUE(QirDlg.OpenQirFile(tmp.path().toStdString() + "/sub", out));
    EXPECT_EQ(startDir, tmp.path());
    EXPECT_EQ(out, tmp.path().toStdString() + "/a.qir");

    // The entry already in the list must survive and stay first; the chosen files follow in the
    // order they were typed.
    std::vector<std::string> files{"/earlier.qir"};
    // Several names are typed the way Qt's file dialog writes them itself, each in quotes and
    // separated by a blank.
    TypeAndAccept("\"a.qir\" \"b.qir\"");
    ASSERT_TRUE(QirDlg.OpenMultipleQirFile(tmp.path().toStdString() + "/", files));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], "/earlier.qir");
    EXPECT_EQ(files[1], tmp.path().toStdString() + "/a.qir");
    EXPECT_EQ(files[2], tmp.path().toStdString() + "/b.qir");
}

TEST(QirDlgOpen, DetailColumnsShowTheirTextsUncut)
{
    // A size and a date long enough to be elided at the dialog's own column widths.
    QTemporaryDir tmp;
    for (const char* n : {"QIR4711_240514_133015.qir", "QIR4711_240514_133015_10.qir"}) {
        QFile f(tmp.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1536 bytes are one and a half KiB, so the size is shown with decimals and needs more
        // room than a round number.
        f.write(QByteArray(1536, 'x'));
    }
    std::vector<std::string> cut;
    bool listed = false;
    WhenModal([&](QWidget* w) {
        auto* list = w->findChild<QTreeView*>("treeView");
        if (list) {
            // The file list fills in the background: wait for both rows.
            for (int i = 0; i < 2000 && list->model()->rowCount(list->rootIndex()) < 2; ++i) QTest::qWait(5);
            QApplication::processEvents();
            // With no rows nothing could be found cut, so the row count is recorded and checked as
            // well.
            listed = list->model()->rowCount(list->rootIndex()) == 2;
            ExpectAllColumnsShown(*list, "open dialog");
            // An item view keeps this margin free on both sides of a text. With a frame margin of
            // 2 it is 2 * (2 + 1) = 6 pixels, so a text 100 pixels wide needs a column of at least
            // 106.
            const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            // Column 0 is left out here: it shows an icon beside the name, which this margin does
            // not allow for.
            for (int c = 1; c < list->header()->count(); ++c) {
                if (list->isColumnHidden(c)) continue;
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                    QString text = list->model()->index(r, c, list->rootIndex()).data().toString();
                    if (list->fontMetrics().horizontalAdvance(text) + margin > list->columnWidth(c))
                        cut.push_back(text.toStdString());
                }
            }
        }
        // The dialog is closed whether or not the list was found, as OpenQirFile would otherwise
        // never return.
        qobject_cast<QDialog*>(w)->reject();
    }, "QFileDialog");
    std::string out;
    EXPECT_FALSE(QirDlg.OpenQirFile(tmp.path().toStdString() + "/", out));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(cut.empty()) << "cut: " << (cut.empty() ? "" : cut.front());
}

TEST(QirDlgOpen, CreateQisFileMakesAnEmptyFileOrReportsIt)
{
    QTemporaryDir tmp;
    TypeAndAccept("vorlage");
    std::string out;
    ASSERT_TRUE(QirDlg.CreateQisFile(tmp.path().toStdString() + "/", out));
    EXPECT_EQ(out, tmp.path().toStdString() + "/vorlage.qis");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(out)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(out)).size(), 0);

    // A name that cannot be created (a link into a missing folder, which stops
    // root as well): the error box names it and the result is false.
    const QString dangling = tmp.path() + "/neu.qis";
    // The link itself exists but its target's folder does not, so opening the name for writing
    // fails whatever rights the user has.
    ASSERT_TRUE(QFile::link(tmp.path() + "/missing/neu.qis", dangling));
    QString error;
    TypeAndAccept("neu.qis");
    // CreateQisFile opens both windows within one call, so both answers are arranged beforehand.
    // The class names keep them apart: the first waits for the file dialog, this one for the error
    // box.
    WhenModal(
        [&](QWidget* box) {
            error = qobject_cast<QMessageBox*>(box)->text();
            box->findChild<QPushButton*>("OK")->click();
        },
        "QMessageBox");
    EXPECT_FALSE(QirDlg.CreateQisFile(tmp.path().toStdString() + "/", out));
    EXPECT_EQ(error, "Kann Datei \"" + dangling + "\" nicht öffnen !");
}

TEST(QirDlgColor, PresetCustomColourAndResult)
{
    // A TColor holds red in its lowest byte and blue in its highest, the reverse of the usual RGB
    // notation. 255 is therefore pure red, and red 0x12, green 0x34, blue 0x56 become 0x563412.
    EXPECT_EQ(TColorToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(QColorToTColor(QColor(0x12, 0x34, 0x56)), 0x563412u);

    QColor custom, initial;
    // Qt keeps the custom colours for the whole program and not per dialog, so one set here is
    // still there when SelectColor opens its dialog. The check below wants it replaced by white.
    QColorDialog::setCustomColor(1, Qt::black); // as an earlier pick may leave it
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        custom = QColorDialog::customColor(0);
        EXPECT_EQ(QColorDialog::customColor(1), QColor(Qt::white)) << "only one custom colour";
        initial = d->currentColor();
        d->setCurrentColor(QColor(0, 0, 255));
        static_cast<QDialog*>(d)->accept();
    });
    TColor out = 0;
    ASSERT_TRUE(QirDlg.SelectColor(255, out));
    EXPECT_EQ(custom, QColor(255, 0, 0));
    EXPECT_EQ(initial, QColor(255, 0, 0));
    // The blue picked in the dialog comes back with its byte on top, as 0xFF0000.
    EXPECT_EQ(out, 0xFF0000u);

    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    out = 0;
    EXPECT_FALSE(QirDlg.SelectColor(0x00FF00, out));
    // Cancelling returns false but still writes the preset colour to out, replacing the 0 set
    // before the call.
    EXPECT_EQ(out, 0x00FF00u);
}

TEST(QirDlgFolder, ChosenFolderHasTrailingDelimiterAndRootHolds)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("root");
    const QString root = tmp.path() + "/root";
    QString title, afterUp;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        // Emitting the signal stands in for the user's click. The folder is read right after it,
        // so the dialog must have gone back to the root by the time the emit returns.
        emit d->directoryEntered(tmp.path()); // as when the user goes up
        afterUp = d->directory().absolutePath();
        static_cast<QDialog*>(d)->accept();
    });
    std::string out;
    ASSERT_TRUE(QirDlg.SelectDir("Datenverzeichnis", root.toStdString(), out));
    EXPECT_EQ(title, "Datenverzeichnis");
    EXPECT_EQ(afterUp, root);
    // The root was passed without a trailing slash and the result has one, so callers can append a
    // file name directly.
    EXPECT_EQ(out, root.toStdString() + "/");

    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    out = "x";
    EXPECT_FALSE(QirDlg.SelectDir(root.toStdString(), out));
    // A cancelled folder choice empties the string, unlike the save and colour dialogs, which hand
    // back what was proposed.
    EXPECT_EQ(out, "");
}

// The file types of the open and save dialogs and the folder chooser's title
// follow the program's language: in English and French no dialog shows a
// German row of the foundation's table.
TEST(QirDlgLanguage, FileTypesAndFolderTitleInEnglishAndFrench)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    std::vector<shown::TTableRow> rows;
    shown::AddRows(rows, FoundationLanguageTable());
    const shown::TGermanRows german(rows);
    // Each call serves one dialog and has to come right before it. It checks the texts shown, adds
    // the entries of the file type box to the list and cancels, which is why every dialog call
    // below returns false.
    const auto look = [&](std::vector<std::string>& Types) {
        WhenModal([&](QWidget* w) {
            shown::ExpectNoGermanRow(shown::Walk({w}), german);
            if (auto* types = w->findChild<QComboBox*>("fileTypeCombo"))
                for (int i = 0; i < types->count(); ++i) Types.push_back(types->itemText(i).toStdString());
            qobject_cast<QDialog*>(w)->reject();
        }, "QFileDialog");
    };
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        ApplyLanguageTexts(FoundationLanguageTable(), language);
        // The list collects the file types of all four dialogs but starts anew for each language,
        // so an English entry cannot satisfy the French check.
        std::vector<std::string> types;
        std::string out;
        look(types);
        EXPECT_FALSE(QirDlg.OpenQirFile(dir, out));
        look(types);
        EXPECT_FALSE(QirDlg.OpenQisFile(dir, out));
        look(types);
        EXPECT_FALSE(QirDlg.SaveQirFile(dir, true, out));
        look(types);
        EXPECT_FALSE(QirDlg.SelectDir("", dir, out));
        const auto has = [&](const std::string& t) { return std::find(types.begin(), types.end(), t) != types.end(); };
        EXPECT_TRUE(has(language == 1 ? "QIR file (*.qir)" : "Fichier QIR (*.qir)"));
        EXPECT_TRUE(has(language == 1 ? "QIR template (*.qis)" : "Modèle QIR (*.qis)"));
    }
    // The texts are shared by the whole program. Other tests here expect German ones such as
    // "Fehler", so the language is set back at the end.
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
}

TEST(QirDlgFilters, DelphiPairsBecomeQtFilters)
{
    // The input alternates description and pattern, separated by bars. A description that already
    // ends in its pattern stays as it is, while "Alle" gets "(*.*)" added; the resulting filters
    // are joined by two semicolons.
    EXPECT_EQ(QtNameFilters("Text (*.csv)|*.csv"), "Text (*.csv)");
    EXPECT_EQ(QtNameFilters("QIR Datei (*.qir)|*.qir|Alle|*.*"), "QIR Datei (*.qir);;Alle (*.*)");
}
