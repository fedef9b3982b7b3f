#include "foundation/ui/uValidateEdit1V0.h"

#include "foundation/uFormat.h"

#include <QKeyEvent>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

bool TryTextToFloat(const std::string& s, double& v)
{
    v = 0;
    return TryStrToFloat(s, v, FormatSettings);
}

bool TryTextToInt(const std::string& s, int& v)
{
    v = 0;
    size_t b = 0;
    const size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b; // leading blanks only, as the platform's conversion
    if (b == e) return false;
    const char* first = s.data() + b;
    if (*first == '+') ++first;
    long long r = 0;
    auto res = std::from_chars(first, s.data() + e, r);
    if (res.ec != std::errc() || res.ptr != s.data() + e || r < INT32_MIN || r > INT32_MAX) return false;
    v = static_cast<int>(r);
    return true;
}

std::string FloatToText(double v)
{
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    if (v == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v); // 15 significant digits: [-]d.dddddddddddddde±x
    std::string m(buf);
    std::string sign;
    if (m[0] == '-') sign = "-", m.erase(0, 1);
    auto ePos = m.find('e');
    int exp = std::atoi(m.c_str() + ePos + 1);
    std::string digits = m.substr(0, 1) + m.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const char sep = FormatSettings.DecimalSeparator;
    std::string out;
    if (exp >= 15 || exp < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += sep + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp >= 0) {
        std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
        intPart.append(exp + 1 - intPart.size(), '0');
        out = intPart;
        if (digits.size() > size_t(exp + 1)) out += sep + digits.substr(exp + 1);
    } else {
        out = std::string("0") + sep + std::string(-exp - 1, '0') + digits;
    }
    return sign + out;
}

char TValidateEdit::DecimalSeparator() { return FormatSettings.DecimalSeparator; }
void TValidateEdit::SetDecimalSeparator(char c) { FormatSettings.DecimalSeparator = c; }

TValidateEdit::TValidateEdit(QWidget* parent) : QLineEdit(parent) { ShowVerdict(true); }

void TValidateEdit::ShowVerdict(bool bValid)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, bValid ? FColorOk : FColorError);
    setPalette(p);
}

bool TValidateEdit::IsValid()
{
    std::string sText = text().toStdString();
    bool bValid = true;
    double f;
    int i;
    switch (FMode) {
    case vmString: bValid = true; break;
    case vmFloat: bValid = TryTextToFloat(sText, f); break;
    case vmSigned: bValid = TryTextToInt(sText, i); break;
    case vmUnsigned: bValid = TryTextToInt(sText, i) && i >= 0; break;
    }
    bool bChange = false;
    if (OnValidInput) OnValidInput(this, sText, bChange, bValid);
    if (bChange) setText(QString::fromStdString(sText));
    ShowVerdict(bValid);
    return bValid;
}

double TValidateEdit::FloatValue() const
{
    double v;
    TryTextToFloat(text().toStdString(), v);
    return v;
}

void TValidateEdit::SetFloatValue(double v)
{
    setText(QString::fromStdString(FloatToText(v)));
    IsValid();
}

int TValidateEdit::IntValue() const
{
    int v;
    TryTextToInt(text().toStdString(), v);
    return v;
}

void TValidateEdit::SetIntValue(int v)
{
    setText(QString::number(v));
    IsValid();
}

void TValidateEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        IsValid();
        // Enter inserts nothing; passed on, it still reaches a dialog's default button.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    const bool typed = t.size() == 1 && t[0] >= QChar(' ') &&
                       !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed || FMode == vmString) {
        // Editing and navigation keys and shortcuts are the line edit's own.
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = t[0];
    bool pass = c.isDigit() && c.unicode() < 128;
    switch (FMode) {
    case vmFloat:
        if (c == '.' || c == ',') c = QChar(FormatSettings.DecimalSeparator);
        pass = pass || c == '-' || c == 'E' || c == 'e' || c == QChar(FormatSettings.DecimalSeparator);
        break;
    case vmSigned: pass = pass || c == '-'; break;
    default: break;
    }
    if (!pass) {
        e->accept();
        return;
    }
    if (c != t[0]) {
        QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(c), e->isAutoRepeat(), e->count());
        QLineEdit::keyPressEvent(&replaced);
        e->setAccepted(replaced.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TValidateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    IsValid();
}
