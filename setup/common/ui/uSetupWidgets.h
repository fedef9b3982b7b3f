#pragma once
// Widget builders and helpers under the set-up window frame (uSetupFrame.h)
// and the set-up pages and dialogs: the groups of the small loggers'
// recording pages that look and behave alike, the format page, button rows,
// the busy state of the frame and the bookkeeping of the job thread. Each
// builder makes the widgets with their object names and hands them back
// through the caller's member pointers; what differs between the windows
// stays with the caller.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/uThreads.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TPortChangeWatcher;
class TPortComboBox;
class TPortSearchOwner;
class TValidateEdit;

namespace setupui {

// Date-time values (days since 1899-12-30) of the date and time boxes.
double PickerDateTime(const QDateEdit* Date, const QTimeEdit* Time);
void SetPickers(QDateEdit* Date, QTimeEdit* Time, double Value);


// A new control of class T in Parent, with its form name.
template <class T>
T* Named(QWidget* Parent, const char* Name)
{
    auto* w = new T(Parent);
    w->setObjectName(Name);
    return w;
}
// The same with its caption.
template <class T>
T* Named(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* w = new T(Text, Parent);
    w->setObjectName(Name);
    return w;
}

// One two-digit field of a rate: hours (0..99) or minutes/seconds (0..59).
TValidateEdit* RateField(QWidget* Parent, const char* Name, bool Hours);

// The rate fields t1 and t2 (vedH..vedS2); t2 sits in Rate2Fields, which
// shares its cell with Label14 ("not available").
struct TRateWidgets {
    TValidateEdit*& vedH;
    TValidateEdit*& vedM;
    TValidateEdit*& vedS;
    TValidateEdit*& vedH2;
    TValidateEdit*& vedM2;
    TValidateEdit*& vedS2;
    QWidget*& Rate2Fields;
    QLabel*& Label14;
};
QGroupBox* BuildRateGroup(QWidget* Parent, const TRateWidgets& W);

// The start-control group: start now / at a time / by button / by input,
// stop time, level and the limits switch, laid out in rows 0..5 of its grid
// (columns 0 and 1 of row 5 hold chkLimitEn and are left to the caller from
// column 1 on, for btnShock and what else the window has there).
struct TStartWidgets {
    QRadioButton*& rbnRecStart0;
    QRadioButton*& rbnRecStart1;
    QRadioButton*& rbnRecStart2;
    QRadioButton*& rbnRecStart3;
    QDateEdit*& DateTimePicker1;
    QTimeEdit*& DateTimePicker2;
    QCheckBox*& chkStopTime;
    QDateEdit*& DateTimePicker3;
    QTimeEdit*& DateTimePicker4;
    QCheckBox*& chkOnlyStart;
    QComboBox*& cbxRecLevel;
    QCheckBox*& chkLimitEn;
    QPushButton*& btnShock;
};
QGroupBox* BuildStartGroup(QWidget* Parent, const TStartWidgets& W, const QString& DateFormat,
                           const QString& TimeFormat, QGridLayout*& Grid);

// The options group with the LED and ring-buffer boxes (CheckBox1, CheckBox2);
// the caller adds its own boxes to Layout and then the closing stretch.
QGroupBox* BuildOptionsGroup(QWidget* Parent, QCheckBox*& CheckBox1, QCheckBox*& CheckBox2, QVBoxLayout*& Layout);

// The page's outer layout with Panel7 over the write and stop buttons.
// BuildPanel makes the page, its layout and Panel7; AddRecordButtons adds
// the button row below it.
QVBoxLayout* BuildPanel(QWidget* Page, QWidget*& Panel7);
void AddRecordButtons(QWidget* Page, QVBoxLayout* Outer, QPushButton*& btnRecStart, QPushButton*& btnRecStop);

// The frame's general group: type, name (hidden until a logger shows one),
// the port box and its refresh button.
struct TGeneralWidgets {
    QGroupBox*& gbxGeneral;
    QLabel*& lblType;
    QLabel*& lblDispName;
    QLabel*& lblName;
    QComboBox*& cbxInterfacePort;
    QToolButton*& sbnInterfaceRefresh;
};
QGroupBox* BuildGeneralGroup(QWidget* Parent, const TGeneralWidgets& W, int PortBoxWidth);

// Looks for ports that come or go once a second; one that does ends a
// drop-down the refresh button asked for (ShowList). Handle is read at each
// look, so it may be registered after this.
QTimer* StartPortWatch(QWidget* Window, TPortSearchOwner& Search, TPortChangeWatcher& Watcher, const HWND& Handle,
                       bool& ShowList);

// The refresh button beside the port box: a search of the port list whose
// result opens the box's drop-down.
void ConnectPortRefresh(QToolButton* Button, QWidget* Window, TPortSearchOwner& Search, const HWND& Handle,
                        bool& ShowList);

// The status bar under the pages (StatusBar1).
QLabel* AddStatusBar(QWidget* Window, QVBoxLayout* Layout);

// A text field that takes at most Chars characters, wide enough to show them
// all (a layout would otherwise give it only what its column has left).
void LimitTextField(QLineEdit* Edit, int Chars);

// The limit value cells L1 and L2 of one row of a limit table: float entries
// that hand an edit on when it ends (Edited gets the column and value).
void AddLimitValueCells(QTableWidget* Table, int Row, int ColL1, int ColL2,
                        const std::function<void(int Col, float Value)>& Edited);
void SetLimitValueCells(QTableWidget* Table, int Row, int ColL1, int ColL2, const std::string& L1,
                        const std::string& L2);

// A limit table's rows: the title row is 40 pixels high and the rows shown
// share what is left of the table's height (setup::LimitRowHeight), with a
// vertical scroll bar when they would be lower than 25 pixels.
// KeepLimitRowsSized fixes the title row and sizes the rows again each time
// the table is shown: laid out on a page never shown, it had no height yet.
void KeepLimitRowsSized(QTableWidget* Table);
void SizeLimitRows(QTableWidget* Table);

// The "<" button under the limit table that leads back to the recording page.
QPushButton* AddLimitsBackButton(QWidget* Page, QVBoxLayout* Layout);

// A row of buttons at the right of a dialog or page (at the left: AtRight false).
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons, bool AtRight = true);
// A dialog's OK (the default button) and cancel buttons, named btnOK and
// btnCancel, in a row at the right.
QHBoxLayout* OkCancelRow(QWidget* Dialog, QPushButton*& btnOK, QPushButton*& btnCancel);

// The format page's warning text, progress bar and "format" button (named
// btnFormat) in the page's layout; the caller names the first two.
struct TFormatWidgets {
    QPlainTextEdit*& Memo;
    QProgressBar*& Bar;
    QPushButton*& btnFormat;
};
void AddFormatControls(QWidget* Page, QVBoxLayout* Layout, const TFormatWidgets& W, const char* MemoName,
                       const char* BarName);

// The frame while a job runs: the locked controls go grey, the cancel button
// takes the exit button's place and the cursor waits.
// Frozen: Area is locked and tinted ($F0D28E), and its texts stay as dark as
// when it can be edited, so what will be written reads clearly; thawed: the
// inherited look and enabled.
void ShowFrozen(QWidget* Area, bool Frozen);
// Frozen: every tab of Tabs but Kept shows as unavailable, and the enabled
// state of each is kept in Before; thawed: each tab as Before kept it.
void FreezeOtherTabs(QTabWidget* Tabs, int Kept, bool Frozen, std::vector<bool>& Before);

void SetFrameBusy(QWidget* Window, std::initializer_list<QWidget*> Locked, QWidget* Cancel, QWidget* Exit, bool Busy);

// After a port search: the port box is filled anew, and its list opens when
// the refresh button asked for it.
void ShowPortSearchResult(TPortComboBox& Ports, QComboBox* Box, bool ShowList);

// A job that failed: a beep, the error as the status text and, where the
// error wants one, a message box.
void ShowJobError(int Code, const std::function<void(const std::string&)>& ShowStatus);

// Keeps Thread in Slot until it ends; a thread that ends after its window
// has gone touches nothing.
template <class T>
void TrackJobThread(T*& Slot, const std::shared_ptr<bool>& Alive, T* Thread)
{
    std::weak_ptr<bool> alive = Alive;
    T** slot = &Slot;
    Thread->OnTerminate = [slot, alive](TThread* done) {
        auto a = alive.lock();
        if (a && *a && static_cast<TThread*>(*slot) == done) *slot = nullptr;
    };
    Slot = Thread;
}

// The start-mode radio buttons 0..3 (at once, at a time, push-button, control
// input): a click hands on its mode.
void ConnectStartModes(QWidget* Owner, const std::array<QRadioButton*, 4>& Buttons,
                       const std::function<void(int Mode)>& Clicked);

// The control's own enabled state: a disabled panel around it does not
// count. What a recording page offers (a sensor choice, a start mode) is
// asked this way, since freezing locks the page's panel as a whole and a
// frozen page still offers, and writes, what it shows.
inline bool OwnEnabled(const QWidget* w) { return w && !w->testAttribute(Qt::WA_ForceDisabled); }

// The rate t1, the start group and the options group's two boxes of a
// recording page into the page record and back. W is the window holding the
// controls under their form names, F its page record: the families name these
// fields alike. "nur Start", t2 and what else differs stay with the window.
template <class W, class F>
void ReadRecordingGroups(const W& w, F& f)
{
    f.H = w.vedH->text().toStdString(), f.M = w.vedM->text().toStdString(), f.S = w.vedS->text().toStdString();
    f.StartMode = w.rbnRecStart1->isChecked() ? 1 : w.rbnRecStart2->isChecked() ? 2 : w.rbnRecStart3->isChecked() ? 3 : 0;
    f.InputStartEnabled = OwnEnabled(w.rbnRecStart3);
    f.StopAt = w.chkStopTime->isChecked();
    f.StartTime = PickerDateTime(w.DateTimePicker1, w.DateTimePicker2);
    f.StopTime = PickerDateTime(w.DateTimePicker3, w.DateTimePicker4);
    f.Led = w.CheckBox1->isChecked();
    f.Ring = w.CheckBox2->isChecked();
    f.LevelHigh = w.cbxRecLevel->currentIndex() == 1;
}

template <class W, class F>
void ShowRecordingGroups(const W& w, const F& f)
{
    w.vedH->setText(QString::fromStdString(f.H));
    w.vedM->setText(QString::fromStdString(f.M));
    w.vedS->setText(QString::fromStdString(f.S));
    QRadioButton* r[4] = {w.rbnRecStart0, w.rbnRecStart1, w.rbnRecStart2, w.rbnRecStart3};
    r[f.StartMode >= 0 && f.StartMode < 4 ? f.StartMode : 0]->setChecked(true);
    w.chkStopTime->setChecked(f.StopAt);
    SetPickers(w.DateTimePicker1, w.DateTimePicker2, f.StartTime);
    SetPickers(w.DateTimePicker3, w.DateTimePicker4, f.StopTime);
    w.CheckBox1->setChecked(f.Led);
    w.CheckBox2->setChecked(f.Ring);
    w.cbxRecLevel->setCurrentIndex(f.LevelHigh ? 1 : 0);
}

// The second rate t2 (vedH2, vedM2, vedS2) of the windows that have it.
template <class W, class F>
void ReadRate2(const W& w, F& f)
{
    f.H2 = w.vedH2->text().toStdString(), f.M2 = w.vedM2->text().toStdString(), f.S2 = w.vedS2->text().toStdString();
}

template <class W, class F>
void ShowRate2(const W& w, const F& f)
{
    w.vedH2->setText(QString::fromStdString(f.H2));
    w.vedM2->setText(QString::fromStdString(f.M2));
    w.vedS2->setText(QString::fromStdString(f.S2));
}

} // namespace setupui
