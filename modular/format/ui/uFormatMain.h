#pragma once
// The window of the format program: the warning, the port, Start and Stop in
// one place, the progress meter (green while the erase runs, red after a stop
// or an error) and the status line. Shift+Ctrl+Alt held on Start asks for one
// module to erase instead of all (an internal function). The erase job is one
// TFormatCommThread; Start stays disabled until the running job has ended, so
// no second job meets the same logger.
#include <span>
#include <string>

#include "foundation/uColor.h"
#include "foundation/uLanguage1V1.h"
#include "readers/ui/uReaderWindow.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace modformat {

// The program's two-language text table (14 rows).
std::span<const language1v1::TLanguageRes> FormatLanguageTable();

// "QirKa Format ": the caption's first part, the application title and the
// single-instance title; the same in every language.
extern const char* const cFormatTitle;

class TForm1 : public TReaderWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // A job was started and its done or error message has not come yet.
    bool JobRunning() const { return FJobRunning; }
    // Its thread has not ended yet (it may still be finishing after its message).
    bool ThreadAlive() const { return Busy(); }
    std::string StatusText() const;
    int MeterPosition() const;
    TColor MeterColor() const { return FMeterColor; }

protected:
    void OnMessage(const TMessage& m) override;
    bool StopJobsForClose() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void LoadLanguageRes();
    void btnStartClick();
    void btnStopClick();
    void WMCommThread(const TMessage& m);
    // Asks for the module of the single-module mode; false when the click ends.
    bool AskModule(int& nModul);
    void SetMeter(int Percent);
    void SetMeterColor(TColor Color);
    void FinishMeter();
    void ShowStart();
    void SetStatus(const std::string& sText);
    // A warning with Yes and No, No the default; true for Yes.
    bool AskYesNo(const std::string& sText);

    QLabel* Label1;
    QComboBox* cbxPort;
    QPlainTextEdit* Memo1;
    QProgressBar* OvcMeter1;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QLabel* StatusBar1;

    bool FJobRunning = false; // from Start to the job's done or error message
    TColor FMeterColor = 0;
    Qt::KeyboardModifiers FClickModifiers;
};

} // namespace modformat
