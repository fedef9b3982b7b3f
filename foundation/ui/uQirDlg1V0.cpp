/*
 * Runs the modal Qt dialogs for files, folders, messages and colours. Calls for one file type fix
 * extension, filter and options and end in the general OpenFile or SaveFile, just as ShowMsg and
 * ShowErrMsg end in ShowMsgBox. Each dialog belongs to the window MainWindow() finds and runs
 * inside WithMouse, which puts the cursor back afterwards. File, folder and colour calls return
 * whether the user confirmed and hand the choice out through a reference parameter. With
 * bUnattended set, message boxes become text on standard error with a computed answer.
 */
#include "foundation/ui/uQirDlg1V0.h"

#include "foundation/uFiles1V1.h"
#include "foundation/ui/uScreenPlace.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <map>


// The order must follow TMsgDlgBtn, as ShowMsgBox picks the name by the button's number. Unlike
// the captions, these names do not change with the language.
const char* const MsgDlgButtonNames[11] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry",
                                           "Ignore", "All", "NoToAll", "YesToAll", "Help"};

TQirDlg QirDlg;

namespace {

// A message box sizes itself to its text only as it is shown: only then can
// it be centred over its window (and kept on the screen).
class TPlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        PlaceOver(this, parentWidget());
    }
};

// Both directions convert as UTF-8, so texts and paths handed to the dialogs must be UTF-8, and
// chosen paths come back that way.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

std::string WithoutDot(const std::string& ext) { return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext; }

// ext needs its dot, as it goes straight behind the star: ".qir" gives "text (*.qir)|*.qir".
std::string TypeFilter(const TResString& text, const std::string& ext)
{
    return text.Text() + " (*" + ext + ")|*" + ext;
}

// Runs a dialog between saving and restoring the mouse position.
template <class F>
auto WithMouse(TQirDlg& dlg, F f)
{
    // The dialog's code comes in as a function so that an early return in it, as on cancel, still
    // passes the line that restores the mouse.
    dlg.SaveMousePos();
    auto r = f();
    dlg.RestoreMousePos();
    return r;
}

void PrepareFileDialog(QFileDialog& d, const std::string& sTitle, const std::string& sDir, const std::string& sDefExt,
                       const std::string& sFilter)
{
    // Qt's own dialog has the child widgets looked up by name, "treeView" below and "fileNameEdit"
    // in TTypedSaveDialog. With a native dialog the column widths and the renaming on confirm
    // would have no effect.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!sTitle.empty()) d.setWindowTitle(Q(sTitle));
    if (!sDir.empty()) d.setDirectory(Q(sDir));
    d.setDefaultSuffix(Q(WithoutDot(sDefExt)));
    d.setNameFilters(Q(QtNameFilters(sFilter)).split(";;", Qt::SkipEmptyParts));
    d.setSizeGripEnabled(true);
    // The detail list's size, type and date columns take the width of their
    // texts (at the dialog's own widths they are elided, "516...tes"), the
    // name the rest, so no column lies beyond the list's edge.
    if (auto* list = d.findChild<QTreeView*>("treeView")) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < list->header()->count(); ++c)
            list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

} // namespace

// Red is the lowest byte: 0x00FF8000 becomes red 0, green 128, blue 255. Bits above the lower 24
// are ignored.
QColor TColorToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColor QColorToTColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
}

// Takes description and pattern in pairs; a last part without a partner is dropped. "Text
// (*.csv)|*.csv" becomes "Text (*.csv)", while "Data|*.a;*.b" becomes "Data (*.a *.b)", since Qt
// separates patterns by blanks. The order of the entries is kept, which lets TSaveType::Index
// count entries of the filter text and of the dialog alike.
std::string QtNameFilters(const std::string& sFilter)
{
    QStringList parts = Q(sFilter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        // Qt takes the patterns from the last parentheses of the description.
        if (!desc.contains('(' + pattern + ')')) desc += " (" + pattern + ")";
        out << desc;
    }
    return S(out.join(";;"));
}

void SaveDialogStart(const std::string& sInFile, const std::string& sDefExt, bool bOnlyDir, std::string& sDir,
                     std::string& sName)
{
    sDir = GetFilePath(sInFile);
    sName = GetFileName(sInFile);
    // With ".qir" as extension the name ".qir" is cleared and "run1.qir" stays. With an empty
    // extension the comparison is with "." alone.
    if (bOnlyDir || sName == "." + WithoutDot(sDefExt)) sName.clear();
}

QWidget* TQirDlg::MainWindow() const
{
    // Comes first because an open modal dialog blocks the other windows; a new dialog has to
    // belong to it, not to a window it blocks.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) {
        // A tool window (a list beside a chart) hands its boxes to its window.
        if (active->windowType() == Qt::Tool && active->parentWidget()) return active->parentWidget()->window();
        if (active->windowType() == Qt::Window || active->windowType() == Qt::Dialog) return active;
    }
    // The pointer turns null by itself when the window is destroyed, so a closed main window leads
    // on to the search below.
    if (FMainWindow) return FMainWindow;
    // Where no window was activated (a display without a window manager):
    // the one window shown, or the largest of them.
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)) continue;
        if (!best || w->width() * w->height() > best->width() * best->height()) best = w;
    }
    // Null when no window is shown; the dialog then has no parent.
    return best;
}

void TQirDlg::SaveMousePos() { MousePos = QCursor::pos(); }
void TQirDlg::RestoreMousePos() { QCursor::setPos(MousePos); }

// ---- open ----

bool TQirDlg::OpenFile(const std::string& sTitle, const std::string& sInDir, const std::string& sDefExt,
                       const std::string& sFilter, TOpenOptions oOptions, std::string& sFile)
{
    return WithMouse(*this, [&] {
        QFileDialog d(MainWindow());
        PrepareFileDialog(d, sTitle, GetFilePath(sInDir), sDefExt, sFilter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection is tested first, as its mode also demands existing files. Without
        // either option a name that does not exist yet is accepted, which CreateQisFile relies on.
        if (oOptions & ofAllowMultiSelect)
            d.setFileMode(QFileDialog::ExistingFiles);
        else if (oOptions & ofFileMustExist)
            d.setFileMode(QFileDialog::ExistingFile);
        else
            d.setFileMode(QFileDialog::AnyFile);
        // Cleared after sInDir was used, so one string may serve as both arguments. A cancel
        // leaves it empty, unlike SaveFile.
        sFile.clear();
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        // Several paths are joined by line breaks, which OpenMultipleQirFile splits again; a
        // single path comes out unchanged.
        sFile = S(d.selectedFiles().join('\n'));
        return true;
    });
}

bool TQirDlg::OpenQirFile(const std::string& sInDir, std::string& sOutFile)
{
    // The empty title keeps Qt's own caption. The extension is read at each call, so a changed
    // sFileExt counts from the next dialog on.
    return OpenFile("", sInDir, sFileExt, TypeFilter(rsQirFile, sFileExt),
                    ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing, sOutFile);
}

bool TQirDlg::OpenQisFile(const std::string& sInDir, std::string& sOutFile)
{
    return OpenFile("", sInDir, sTemplateExt, TypeFilter(rsQirTemplate, sTemplateExt),
                    ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing, sOutFile);
}

bool TQirDlg::OpenMultipleQirFile(const std::string& sInDir, std::vector<std::string>& Files)
{
    std::string joined;
    if (!OpenFile("", sInDir, sFileExt, TypeFilter(rsQirFile, sFileExt),
                  ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing | ofAllowMultiSelect, joined))
        return false;
    for (const QString& f : Q(joined).split('\n', Qt::SkipEmptyParts)) Files.push_back(S(f));
    return true;
}

bool TQirDlg::CreateQisFile(const std::string& sInDir, std::string& sOutFile)
{
    if (!OpenFile("", sInDir, sTemplateExt, TypeFilter(rsQirTemplate, sTemplateExt),
                  ofHideReadOnly | ofPathMustExist | ofEnableSizing, sOutFile))
        return false;
    // An existing template must not be opened here: WriteOnly would empty it. A new name is
    // created by the open alone, and the file closes as f goes out of scope. On failure sOutFile
    // still holds the name, so callers must go by the result.
    if (!QFileInfo::exists(Q(sOutFile))) {
        QFile f(Q(sOutFile));
        if (!f.open(QIODevice::WriteOnly)) {
            QString msg = Q(rsCannotOpenFile.Text());
            msg.replace("%s", Q(sOutFile));
            ShowErrMsg(S(msg));
            return false;
        }
    }
    return true;
}

// ---- save ----

bool TQirDlg::SaveFile(const std::string& sTitle, const std::string& sInFile, const std::string& sDefExt,
                       const std::string& sFilter, TOpenOptions, bool bOnlyDir, std::string& sFile)
{
    return WithMouse(*this, [&] {
        std::string sDir, sName;
        SaveDialogStart(sInFile, sDefExt, bOnlyDir, sDir, sName);
        QFileDialog d(MainWindow());
        PrepareFileDialog(d, sTitle, sDir, sDefExt, sFilter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        // The question before replacing a file is on whatever options the caller passed.
        d.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (!sName.empty()) d.selectFile(Q(sName));
        // After a cancel sFile holds the proposed name without its folder, so it counts as a path
        // only when the result is true.
        sFile = sName;
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        sFile = S(d.selectedFiles().first());
        return true;
    });
}

namespace {

// The save dialog of SaveFile with a chosen type: on confirming, the name
// becomes the one written for the chosen filter entry before the dialog's
// own check for a file of that name.
class TTypedSaveDialog : public QFileDialog {
public:
    TTypedSaveDialog(QWidget* Parent, const TQirDlg::TSaveType& Type) : QFileDialog(Parent), FType(Type) {}

    // A selected filter that is not found (-1) counts as entry 0, and of two entries with the same
    // text the first is reported.
    int ChosenIndex() const { return std::max(0, static_cast<int>(nameFilters().indexOf(selectedNameFilter()))); }

    void accept() override
    {
        // Name receives the full path. If the user then declines to replace a file, the dialog
        // stays open and a second confirm passes the name already changed, so Name must leave a
        // fitting name as it is.
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && FType.Name) {
            const QString named = Q(FType.Name(S(files.first()), ChosenIndex()));
            // The name field, not selectFile: that leaves a field with the
            // focus alone, and the field has it when Enter confirmed it.
            if (named != files.first())
                if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(named);
        }
        // The base class reads the name field again, so its question about replacing concerns the
        // new name.
        QFileDialog::accept();
    }

private:
    // A reference, so the caller's TSaveType must outlive the dialog.
    const TQirDlg::TSaveType& FType;
};

} // namespace

bool TQirDlg::SaveFile(const std::string& sTitle, const std::string& sInFile, const std::string& sFilter,
                       bool bOnlyDir, TSaveType& Type, std::string& sFile)
{
    return WithMouse(*this, [&] {
        std::string sDir, sName;
        // With no extension given, names that are only an extension pass this call and are tested
        // next: ".bmp" is cleared, ".a.bmp" has a second dot and stays.
        SaveDialogStart(sInFile, "", bOnlyDir, sDir, sName);
        // a start name that is only an extension (a folder with ".bmp" added) proposes none
        if (!sName.empty() && sName[0] == '.' && sName.find('.', 1) == std::string::npos) sName.clear();
        TTypedSaveDialog d(MainWindow(), Type);
        // No default extension: the chosen type gives the name its own.
        PrepareFileDialog(d, sTitle, sDir, "", sFilter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setOption(QFileDialog::DontConfirmOverwrite, false);
        const QStringList filters = d.nameFilters();
        if (Type.Index >= 0 && Type.Index < filters.size()) d.selectNameFilter(filters[Type.Index]);
        if (!sName.empty()) d.selectFile(Q(sName));
        sFile = sName;
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        sFile = S(d.selectedFiles().first());
        Type.Index = d.ChosenIndex();
        return true;
    });
}

namespace {
constexpr TOpenOptions kSaveOptions = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing;
}

bool TQirDlg::SaveQirFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    return SaveFile("", sInFile, sFileExt, TypeFilter(rsQirFile, sFileExt), kSaveOptions, bOnlyDir, sOutFile);
}

bool TQirDlg::SaveQisFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    return SaveFile("", sInFile, sTemplateExt, TypeFilter(rsQirTemplate, sTemplateExt), kSaveOptions, bOnlyDir,
                    sOutFile);
}

bool TQirDlg::SaveMatlabFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    // Qt adds the default extension to a name typed without one: "run1" becomes "run1.mat".
    return SaveFile("", sInFile, ".mat", "MATLAB (*.mat)|*.mat", kSaveOptions, bOnlyDir, sOutFile);
}

bool TQirDlg::SaveBmpFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    return SaveFile("", sInFile, ".bmp", "Bitmap (*.bmp)|*.bmp", kSaveOptions, bOnlyDir, sOutFile);
}

bool TQirDlg::SaveJpgFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    return SaveFile("", sInFile, ".jpg", "JPEG (*.jpg)|*.jpg", kSaveOptions, bOnlyDir, sOutFile);
}

bool TQirDlg::SaveCsvFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile)
{
    return SaveFile("", sInFile, ".csv", "Text (*.csv)|*.csv", kSaveOptions, bOnlyDir, sOutFile);
}

// ---- message boxes ----

int TQirDlg::ShowMsgBox(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton)
{
    // Indexed by TMsgDlgBtn like the captions, the roles and MsgDlgButtonNames, so a new button
    // needs its entry at the same place in each. mbNo is 1 and gives mrNo; Help gives mrNone.
    static const int results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry,
                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    // A box without buttons gets OK, so there is one to answer with.
    if (Buttons == 0) Buttons = MsgBtn(mbOK);
    if (WroteInsteadOfBox(Msg, false)) {
        // The default button answers only if the box offers it. Yes/No with default mbOK falls
        // through to the list below, which finds no Cancel and answers mrNo; Abort/Retry/Ignore
        // without a fitting default ends as mrCancel.
        if (DefaultButton >= mbYes && DefaultButton <= mbHelp && (Buttons & MsgBtn(DefaultButton)))
            return results[DefaultButton];
        for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
            if (Buttons & MsgBtn(b)) return results[b];
        return int(mrCancel);
    }
    return WithMouse(*this, [&] {
        // Pointers rather than copies, so each box reads the texts as they are when it opens.
        static const TResString* const captions[] = {&rsMsgDlgYes, &rsMsgDlgNo, &rsMsgDlgOK, &rsMsgDlgCancel,
                                                     &rsMsgDlgAbort, &rsMsgDlgRetry, &rsMsgDlgIgnore, &rsMsgDlgAll,
                                                     &rsMsgDlgNoToAll, &rsMsgDlgYesToAll, &rsMsgDlgHelp};
        static const QMessageBox::ButtonRole roles[] = {
            QMessageBox::YesRole, QMessageBox::NoRole, QMessageBox::AcceptRole, QMessageBox::RejectRole,
            QMessageBox::RejectRole, QMessageBox::AcceptRole, QMessageBox::AcceptRole, QMessageBox::YesRole,
            QMessageBox::NoRole, QMessageBox::YesRole, QMessageBox::HelpRole};

        TPlacedMessageBox box(MainWindow());
        box.setText(Q(Msg));
        switch (DlgType) {
        case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(Q(rsMsgDlgWarning)); break;
        case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(Q(rsMsgDlgError)); break;
        case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(Q(rsMsgDlgInformation)); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(Q(rsMsgDlgConfirm)); break;
        }
        // Buttons added with a role have no standard number for exec() to return, so the pressed
        // button is looked up here afterwards.
        std::map<QAbstractButton*, int> resultOf;
        QPushButton* byKind[11] = {};
        for (int b = mbYes; b <= mbHelp; ++b) {
            if (!(Buttons & (1u << b))) continue;
            QPushButton* btn = box.addButton(Q(*captions[b]), roles[b]);
            btn->setObjectName(MsgDlgButtonNames[b]);
            btn->setDefault(false);
            byKind[b] = btn;
            resultOf[btn] = results[b];
        }
        // Escape and the window's close box answer as the cancel button would.
        QPushButton* cancel = byKind[mbCancel] ? byKind[mbCancel] : byKind[mbNo] ? byKind[mbNo] : byKind[mbOK];
        // Same order of choice as the unattended answer above: Cancel, No, OK. With none of them
        // in the box, Escape is left to Qt's own rule.
        if (cancel) box.setEscapeButton(cancel);
        // The named button is the default and has the focus; no other one is default.
        if (DefaultButton >= mbYes && DefaultButton <= mbHelp && byKind[DefaultButton])
            box.setDefaultButton(byKind[DefaultButton]);
        box.exec();
        auto it = resultOf.find(box.clickedButton());
        return it == resultOf.end() ? int(mrCancel) : it->second;
    });
}

void TQirDlg::ShowMsg(const std::string& Msg, TMsgDlgType DlgType) { ShowMsgBox(Msg, DlgType, MsgBtn(mbOK), mbOK); }

void TQirDlg::ShowErrMsg(const std::string& Msg) { ShowMsg(Msg, mtError); }

bool TQirDlg::WroteInsteadOfBox(const std::string& Msg, bool bRefusal) const
{
    // bUnattended silences each box, bNoDisplay only refusals, so an ordinary message still opens
    // as a box on a platform without display.
    if (!bUnattended && !(bRefusal && bNoDisplay)) return false;
    std::string sLine;
    sLine.reserve(Msg.size() + 1);
    // Drops a '\r' only directly before '\n': "a\r\nb" is written as "a\nb" and a closing line
    // break; a lone '\r' stays.
    for (std::size_t i = 0; i < Msg.size(); ++i)
        if (!(Msg[i] == '\r' && i + 1 < Msg.size() && Msg[i + 1] == '\n')) sLine += Msg[i];
    sLine += '\n';
    std::fputs(sLine.c_str(), stderr);
    std::fflush(stderr);
    return true;
}

void TQirDlg::ShowRefusal(const std::string& Msg, TMsgDlgType DlgType)
{
    // When this returns false, bUnattended is off, so ShowMsgBox does not write the text a second
    // time.
    if (WroteInsteadOfBox(Msg, true)) return;
    ShowMsgBox(Msg, DlgType, MsgBtn(mbOK), mbOK);
}

// ---- folders ----

namespace {

bool RunFolderDialog(QWidget* owner, const QString& title, const std::string& sIn, bool bRoot, bool ShowFiles,
                     bool AllowCreateDirs, std::string& sOut)
{
    QFileDialog d(owner);
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, !ShowFiles);
    // Takes away the dialog's means to create folders, and also to rename or delete.
    d.setOption(QFileDialog::ReadOnly, !AllowCreateDirs);
    d.setWindowTitle(title);
    if (!sIn.empty()) {
        // Cleaning removes a trailing '/' and steps such as "..", so that folders can be compared
        // as text.
        const QString root = QDir::cleanPath(Q(sIn));
        d.setDirectory(root);
        if (bRoot) {
            // The start folder is the root of the browser: the user cannot leave it upwards.
            const QString prefix = root.endsWith('/') ? root : root + '/';
            QObject::connect(&d, &QFileDialog::directoryEntered, &d, [&d, root, prefix](const QString& dir) {
                QString clean = QDir::cleanPath(dir);
                // The '/' in the prefix keeps neighbours apart: with root "/data", "/data/x" is
                // allowed while "/data2" leads back to the root.
                if (clean != root && !clean.startsWith(prefix)) d.setDirectory(root);
            });
        }
    }
    sOut.clear();
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    QString dir = d.selectedFiles().first();
    // The root folder "/" already ends this way and must not get a second one.
    if (!dir.endsWith('/')) dir += '/';
    sOut = S(dir);
    return true;
}

} // namespace

bool TQirDlg::SelectDir(const std::string& sIn, std::string& sOut)
{
    return WithMouse(*this, [&] {
        // Here sIn is just the start and the user may go above it; the call with a caption goes
        // through SelectDirectory, where sIn is also the upper limit.
        return RunFolderDialog(MainWindow(), Q(rsSelectDirectory), sIn, false, false, true, sOut);
    });
}

bool TQirDlg::SelectDir(const std::string& sCaption, const std::string& sIn, std::string& sOut)
{
    return SelectDirectory(rsSelectDirectory, sCaption, "", sIn, sOut, false, false, true);
}

// The browser has no line above its tree here: Caption becomes the window title.
// The edit field of the Qt dialog is always there.
bool TQirDlg::SelectDirectory(const std::string& sTitle, const std::string& Caption, const std::string&,
                              const std::string& sIn, std::string& sOut, bool, bool ShowFiles, bool AllowCreateDirs)
{
    return WithMouse(*this, [&] {
        QString title = Q(!Caption.empty() ? Caption : !sTitle.empty() ? sTitle : rsSelectDirectory.Text());
        return RunFolderDialog(MainWindow(), title, sIn, true, ShowFiles, AllowCreateDirs, sOut);
    });
}

// ---- colour ----

bool TQirDlg::SelectColor(TColor InColor, TColor& OutColor)
{
    return WithMouse(*this, [&] {
        // Exactly one custom colour: InColor; the other slots as Qt starts them.
        QColorDialog::setCustomColor(0, TColorToQColor(InColor));
        // Qt shares the custom colours among its colour dialogs, so those left by an earlier one
        // are overwritten.
        for (int i = 1; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
        QColorDialog d(TColorToQColor(InColor), MainWindow());
        d.setOption(QColorDialog::DontUseNativeDialog, true);
        OutColor = InColor;
        if (d.exec() != QDialog::Accepted) return false;
        // The conversion takes red, green and blue; transparency is not kept.
        OutColor = QColorToTColor(d.currentColor());
        return true;
    });
}
