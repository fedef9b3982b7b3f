/*
 * Lets the user edit one value in a modal frameless window, as a date and time, a time span or a
 * fixed interval. An Execute method calls Setup to prepare the field, fills it from Time and runs
 * the dialog; the OK handler parses the text into FDateTime and ends the dialog only if that
 * succeeds. Callers deal in seconds while FDateTime holds days, so the conversions sit in
 * ExecuteDate and ExecuteTime. Intervals bypass FDateTime and go by list row.
 */
#include "foundation/ui/uDateTimeInput.h"

#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "foundation/uDateTime.h"
#include "foundation/uLanguage1V2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <cstdio>

TResString rsIntervalList("00:00:30,00:01:00,00:05:00,00:10:00,00:30:00,01:00:00,02:00:00,12:00:00,24:00:00");

// Runs parallel to rsIntervalList: the row chosen there indexes this array, so both must change
// together, as must the limit of 9 in ExecuteInterval.
const int IntervalSeconds[9] = {30, 60, 300, 600, 1800, 3600, 7200, 43200, 86400};

namespace {

constexpr long long kMSecsPerDay = 86400000LL;

// Takes exactly len digits, so a sign or blank fails. v may be overwritten even when the result is
// false.
bool Field(const std::string& s, size_t pos, size_t len, int lo, int hi, int& v)
{
    if (pos + len > s.size()) return false;
    v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return v >= lo && v <= hi;
}

// Removes the tiny errors left by dividing seconds by 86400 and multiplying back.
double RoundToMs(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

} // namespace

std::string FormatTimeSpan(double days)
{
    if (days < 0) return {};
    // Rounding before the split lets a carry reach the days: 0.999999999999 becomes 86400000 ms,
    // hence one day and time zero, not 24 hours.
    long long ms = std::llround(days * kMSecsPerDay);
    // Only the day count is capped; the time of day stays, so 1000.5 days shows 999 days and 12
    // hours.
    long long d = std::min(ms / kMSecsPerDay, 999LL);
    // The days as the viewer's tables and axes write them ("0+00:00:00.000"),
    // then format type 3: long time, decimal separator, milliseconds.
    return std::to_string(d) + "+" + FormatDateTimeType(3, double(ms % kMSecsPerDay) / kMSecsPerDay);
}

bool ParseTimeSpan(const std::string& s, double& days)
{
    // one to three digits of days, then "+HH:mm:ss.zzz"
    const std::size_t plus = s.find('+');
    if (plus == std::string::npos || plus < 1 || plus > 3) return false;
    // Padding the days to three digits fixes every column: "5+01:02:03.004" becomes
    // "005+01:02:03.004", 16 characters.
    const std::string t = std::string(3 - plus, '0') + s;
    int d, h, m, sec, ms;
    // The separators at positions 6, 9 and 12 are not compared, so a decimal comma passes as well
    // as a point. On failure days keeps its value.
    if (t.size() != 16 || t[3] != '+' || !Field(t, 0, 3, 0, 999, d) || !Field(t, 4, 2, 0, 23, h) ||
        !Field(t, 7, 2, 0, 59, m) || !Field(t, 10, 2, 0, 59, sec) || !Field(t, 13, 3, 0, 999, ms))
        return false;
    // For "1+12:00:00.000" this is 1 + 43200000 / 86400000 = 1.5.
    days = d + (((h * 60.0 + m) * 60.0 + sec) * 1000.0 + ms) / kMSecsPerDay;
    return true;
}

TDateTimeInput::TDateTimeInput(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    medDateTime = new QLineEdit(this);
    medDateTime->setObjectName("medDateTime");
    cbxInterval = new QComboBox(this);
    cbxInterval->setObjectName("cbxInterval");
    cbxInterval->hide();
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    medDateTime->setGeometry(4, 4, 202, 24);
    cbxInterval->setGeometry(4, 4, 202, 24);
    btnOK->setGeometry(4, 34, 97, 26);
    btnCancel->setGeometry(109, 34, 97, 26);
    setFixedSize(210, 64);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// QDialog's own reject would end with 0, not mrCancel.
void TDateTimeInput::reject() { done(mrCancel); }

void TDateTimeInput::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(Qt::black);
    // The outline is drawn one pixel beyond the rectangle's width and height, so without the
    // adjustment the right and bottom edges would be clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDateTimeInput::ShowInputState(bool bValid)
{
    QPalette p = medDateTime->palette();
    p.setColor(QPalette::Base, bValid ? Qt::white : Qt::red);
    medDateTime->setPalette(p);
}

void TDateTimeInput::Setup(int type, QPoint Position)
{
    FType = type;
    // The message boxes' OK and Cancel rows, which every program's start applies.
    btnOK->setText(QString::fromStdString(rsMsgDlgOK));
    btnCancel->setText(QString::fromStdString(rsMsgDlgCancel));
    move(Position);
    // The backslash makes the input mask take the separator literally.
    const QString sep = QString("\\") + QChar(TValidateEdit::DecimalSeparator());
    if (type == 0) {
        // The mask follows the fixed year-first date format that the text uses.
        medDateTime->setInputMask("9999-99-99 99:99:99" + sep + "999;_");
        ShowInputState(true);
    } else if (type == 1) {
        // no mask: the days take one to three digits
        medDateTime->setInputMask(QString());
        ShowInputState(true);
    } else {
        medDateTime->hide();
        cbxInterval->move(4, 4);
        cbxInterval->clear();
        cbxInterval->addItems(QString::fromStdString(rsIntervalList).split(','));
        cbxInterval->setCurrentIndex(0);
        cbxInterval->show();
    }
}

// Text that does not parse turns the field red and keeps the window open, with FDateTime
// unchanged. An interval has nothing to parse and is accepted at once.
void TDateTimeInput::btnOKClick()
{
    bool ok = true;
    if (FType == 0)
    {
        TDateTime v;
        ok = StrToDateTimeEx(medDateTime->text().toStdString(), v);
        if (ok) FDateTime = v;
    }
    else if (FType == 1)
        ok = ParseTimeSpan(medDateTime->text().toStdString(), FDateTime);
    if (!ok) {
        ShowInputState(false);
        return;
    }
    done(mrOk);
}

int TDateTimeInput::ExecuteDate(QPoint Position, double StartTime, double& Time)
{
    Setup(0, Position);
    FDateTime = StartTime + Time / 86400.0;
    medDateTime->setText(QString::fromStdString(FormatDateTimeType(1, FDateTime)));
    int r = exec();
    // With Time 3600 the field opens one hour after StartTime; a date entered before StartTime
    // gives a negative Time.
    if (r == mrOk) Time = RoundToMs((FDateTime - StartTime) * 86400.0);
    return r;
}

int TDateTimeInput::ExecuteTime(QPoint Position, double& Time)
{
    Setup(1, Position);
    FDateTime = Time / 86400.0;
    // A negative Time leaves the field empty, and OK is then refused until a span is typed.
    medDateTime->setText(QString::fromStdString(FormatTimeSpan(FDateTime)));
    int r = exec();
    if (r == mrOk) Time = RoundToMs(FDateTime * 86400.0);
    return r;
}

int TDateTimeInput::ExecuteInterval(QPoint Position, double& Time)
{
    Setup(2, Position);
    // Only an exact match selects a row: 300 picks the third, while 45 matches none and stays on
    // the first, so OK would return 30.
    for (int i = 0; i < 9 && i < cbxInterval->count(); ++i)
        if (IntervalSeconds[i] == Time) {
            cbxInterval->setCurrentIndex(i);
            break;
        }
    int r = exec();
    if (r == mrOk) {
        int i = cbxInterval->currentIndex();
        Time = IntervalSeconds[i >= 0 && i < 9 ? i : 0];
    }
    return r;
}

int ShowDateInput(QPoint Position, double StartTime, double& Time)
{
    TDateTimeInput f;
    return f.ExecuteDate(Position, StartTime, Time);
}

int ShowTimeInput(QPoint Position, double& Time)
{
    TDateTimeInput f;
    return f.ExecuteTime(Position, Time);
}

int ShowIntervalInput(QPoint Position, double& Time)
{
    TDateTimeInput f;
    return f.ExecuteInterval(Position, Time);
}
