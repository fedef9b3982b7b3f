#pragma once
#include "foundation/uLanguage1V2.h"
// The suite's message, error, question, file, folder and colour dialogs. Every
// program shows them through the one object QirDlg, so captions, filters,
// default extensions and default buttons are the same everywhere.
#include "foundation/uResString.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A colour as the suite stores it: 0x00BBGGRR (red in the lowest byte).
#include "foundation/uColor.h"
QColor TColorToQColor(TColor c);
TColor QColorToTColor(const QColor& c);

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

enum TMsgDlgBtn {
    mbYes = 0, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};
using TMsgDlgButtons = unsigned; // bit (1 << TMsgDlgBtn) per button
constexpr TMsgDlgButtons MsgBtn(TMsgDlgBtn b) { return 1u << b; }
constexpr TMsgDlgButtons mbYesNo = MsgBtn(mbYes) | MsgBtn(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgBtn(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = MsgBtn(mbOK) | MsgBtn(mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = MsgBtn(mbAbort) | MsgBtn(mbRetry) | MsgBtn(mbIgnore);

// Object names of the message box buttons, indexed by TMsgDlgBtn.
extern const char* const MsgDlgButtonNames[11];

// Modal results of dialogs and message boxes.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// Options of the open dialogs (a set of bits).
enum TOpenOption : unsigned {
    ofHideReadOnly = 1u << 0,
    ofPathMustExist = 1u << 1,
    ofFileMustExist = 1u << 2,
    ofEnableSizing = 1u << 3,
    ofAllowMultiSelect = 1u << 4,
    ofOverwritePrompt = 1u << 5,
};
using TOpenOptions = unsigned;

// Texts of the dialogs; the language tables replace them.
// The message-box captions and buttons (rsMsgDlg...), the file types
// (rsQirFile, rsQirTemplate), the folder chooser's title (rsSelectDirectory)
// and the box of a template that cannot be made (rsCannotOpenFile)
// live with the language layer, whose foundation rows every program applies.

class TQirDlg {
public:
    // Measurement and template extensions (with the dot); the start routine sets
    // them from the common settings.
    std::string sFileExt = ".qir";
    std::string sTemplateExt = ".qis";

    // The program's main window. The dialogs and message boxes belong to the
    // window the user works in and open over it: the open modal dialog, else
    // the active window (for a tool window its main window), else this one,
    // else the program's shown window; MainWindow() is that window.
    void SetMainWindow(QWidget* w) { FMainWindow = w; }
    QWidget* MainWindow() const;

    // ---- file dialogs: true when confirmed ----
    bool OpenFile(const std::string& sTitle, const std::string& sInDir, const std::string& sDefExt,
                  const std::string& sFilter, TOpenOptions oOptions, std::string& sFile);
    bool OpenQirFile(const std::string& sInDir, std::string& sOutFile);
    bool OpenQisFile(const std::string& sInDir, std::string& sOutFile);
    // Appends the chosen files to Files.
    bool OpenMultipleQirFile(const std::string& sInDir, std::vector<std::string>& Files);
    // As OpenQisFile, but a new name is accepted and created as an empty file.
    bool CreateQisFile(const std::string& sInDir, std::string& sOutFile);

    bool SaveFile(const std::string& sTitle, const std::string& sInFile, const std::string& sDefExt,
                  const std::string& sFilter, TOpenOptions oOptions, bool bOnlyDir, std::string& sFile);
    // A save dialog whose chosen file type (the filter's entry) decides the
    // name: Type.Index is the entry offered first and, when confirmed, the one
    // chosen; Type.Name turns the name the user gave into the name written
    // for that entry, before the dialog asks whether to replace a file of
    // that name.
    struct TSaveType {
        int Index = 0;
        std::function<std::string(const std::string& sFile, int Index)> Name;
    };
    bool SaveFile(const std::string& sTitle, const std::string& sInFile, const std::string& sFilter,
                  bool bOnlyDir, TSaveType& Type, std::string& sFile);
    bool SaveQirFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);
    bool SaveQisFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);
    bool SaveMatlabFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);
    bool SaveBmpFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);
    bool SaveJpgFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);
    bool SaveCsvFile(const std::string& sInFile, bool bOnlyDir, std::string& sOutFile);

    // ---- message boxes ----
    // A command line run without a display, where no one could answer a box:
    // each box writes its text to standard error and answers as its default
    // button (else its cancel button) would. The program start sets it.
    bool bUnattended = false;
    // The program was started on a platform that shows nothing (offscreen):
    // a box that ends the program or refuses its start could never be seen or
    // closed. The program start sets it.
    bool bNoDisplay = false;
    // A refusal that ends the program or its start (the audit trail, the start
    // gate): with a display a box with OK; where no one can see it
    // (bUnattended, bNoDisplay) the same text on standard error, at once.
    void ShowRefusal(const std::string& Msg, TMsgDlgType DlgType = mtError);
    // Where no one can see a box: writes Msg on standard error (a line break of
    // the box's "\r\n" as "\n") and returns true; otherwise false.
    bool WroteInsteadOfBox(const std::string& Msg, bool bRefusal) const;
    // Returns the modal result of the pressed button (mrYes, mrNo, ...).
    int ShowMsgBox(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);
    void ShowMsg(const std::string& Msg, TMsgDlgType DlgType);
    void ShowErrMsg(const std::string& Msg);

    // ---- folders and colours ----
    // sOut: the chosen folder with a trailing '/', empty when cancelled.
    bool SelectDir(const std::string& sIn, std::string& sOut);
    bool SelectDir(const std::string& sCaption, const std::string& sIn, std::string& sOut);
    // A non-empty sIn is the start folder and the root the browser cannot leave.
    bool SelectDirectory(const std::string& sTitle, const std::string& Caption, const std::string& Root,
                         const std::string& sIn, std::string& sOut, bool EditBox, bool ShowFiles,
                         bool AllowCreateDirs);
    // OutColor is InColor when cancelled; InColor is also the one custom colour.
    bool SelectColor(TColor InColor, TColor& OutColor);

    // The mouse position kept around every dialog.
    void SaveMousePos();
    void RestoreMousePos();

private:
    QPointer<QWidget> FMainWindow;
    QPoint MousePos;
};

extern TQirDlg QirDlg;

// Splits a start name the way the save dialog does: the folder (with trailing
// '/') and the proposed name, which is empty with bOnlyDir or when the name is
// only the default extension.
void SaveDialogStart(const std::string& sInFile, const std::string& sDefExt, bool bOnlyDir,
                     std::string& sDir, std::string& sName);
// "Text (*.csv)|*.csv" (description|pattern pairs) as a Qt name filter list.
std::string QtNameFilters(const std::string& sFilter);
