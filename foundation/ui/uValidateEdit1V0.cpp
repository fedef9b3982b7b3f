#include "foundation/ui/uValidateEdit1V0.h"

#include "foundation/uFormat.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <charconv>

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

std::string FloatToText(double v) { return FloatToStr(v, FormatSettings); }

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

void TValidateEdit::setMaxLength(int Len) { FMaxLength = std::clamp(Len, 0, 32767); }

void TValidateEdit::setText(const QString& Text)
{
    QLineEdit::setText(Text);
    if (Text.size() > FMaxLength) setCursorPosition(0); // wider than the box was sized for: its sign and first digits
}

int TValidateEdit::Room() const
{
    return FMaxLength - int(text().size() - selectedText().size());
}

void TValidateEdit::InsertTyped(const QString& Text)
{
    const int room = Room();
    if (Text.isEmpty() || room <= 0 || isReadOnly()) return;
    insert(Text.left(room));
}

void TValidateEdit::Paste()
{
    if (isReadOnly()) return;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.size() <= Room()) QLineEdit::paste(); // as the line edit pastes, one step to undo
    else InsertTyped(clip);
}

void TValidateEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        IsValid();
        // Enter inserts nothing; passed on, it still reaches a dialog's default button.
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        Paste();
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool inserts = !t.isEmpty() && t[0] >= QChar(' ') && t[0] != QChar(127) &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (inserts && !isReadOnly() && Room() < t.size()) {
        e->accept(); // the box is full: the key is refused
        return;
    }
    const bool typed = inserts && t.size() == 1;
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
    // Another window in front (a picker of this field, a box) does not leave
    // the field: an entry not yet made is no error.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    IsValid();
}

void TValidateEdit::inputMethodEvent(QInputMethodEvent* e)
{
    const int room = Room() + e->replacementLength();
    if (e->commitString().size() <= room) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(e->commitString().left(std::max(0, room)), e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
    e->setAccepted(cut.isAccepted());
}

namespace {

// A drop inserts at the drop point without replacing the selection; a move
// within the box itself leaves the length as it is. A drop that does not fit
// is refused whole: cut, a move from another box would lose the rest.
bool DropFits(const TValidateEdit* Edit, const QDropEvent* e)
{
    if (e->source() == Edit && e->dropAction() == Qt::MoveAction) return true;
    return e->mimeData()->text().size() <= Edit->maxLength() - Edit->text().size();
}

} // namespace

void TValidateEdit::dragMoveEvent(QDragMoveEvent* e)
{
    QLineEdit::dragMoveEvent(e);
    if (e->isAccepted() && !DropFits(this, e)) e->ignore();
}

void TValidateEdit::dropEvent(QDropEvent* e)
{
    if (!DropFits(this, e)) {
        e->ignore();
        return;
    }
    QLineEdit::dropEvent(e);
}

void TValidateEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // Where the platform pastes the selection with the middle button.
    QClipboard* clip = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && !isReadOnly() && clip->supportsSelection()) {
        deselect();
        InsertTyped(clip->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TValidateEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    // Its Paste item pastes as the keys do.
    for (QAction* a : menu->actions())
        if (disconnect(a, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
            connect(a, &QAction::triggered, this, &TValidateEdit::Paste);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}
