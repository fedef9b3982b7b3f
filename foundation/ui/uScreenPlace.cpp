#include "foundation/ui/uScreenPlace.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace {
// What a task bar takes where the screen does not say.
constexpr int cTaskBarHeight = 40;

QScreen* ScreenOf(const QWidget* Window)
{
    if (Window && Window->screen()) return Window->screen();
    return QGuiApplication::primaryScreen();
}

// The frame's size beyond the window's own: known once the window was shown,
// else that of a usual title bar and border.
QSize FrameExtra(const QWidget* Window)
{
    const QSize extra = Window->frameGeometry().size() - Window->geometry().size();
    if (Window->isVisible() && (extra.width() > 0 || extra.height() > 0)) return extra;
    return QSize(2 * 4, 30 + 4);
}
} // namespace

QRect UsableScreenArea(const QWidget* Window)
{
    QScreen* s = ScreenOf(Window);
    if (!s) return QRect(0, 0, 1366, 728);
    QRect area = s->availableGeometry();
    if (area == s->geometry() && area.height() > 2 * cTaskBarHeight) area.setBottom(area.bottom() - cTaskBarHeight);
    return area;
}

void KeepOnScreen(QWidget* Window)
{
    if (!Window) return;
    const QRect area = UsableScreenArea(Window);
    const QSize extra = FrameExtra(Window);
    const QSize most = area.size() - extra;
    if (Window->width() > most.width() || Window->height() > most.height())
        Window->resize(Window->size().boundedTo(most).expandedTo(Window->minimumSize().boundedTo(most)));
    const QSize frame = Window->size() + extra;
    QPoint p = Window->frameGeometry().topLeft();
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - frame.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - frame.height())));
    if (p != Window->frameGeometry().topLeft()) Window->move(p);
}

void FitOnScreen(QWidget* Window, QSize Wanted)
{
    if (!Window) return;
    const QSize most = UsableScreenArea(Window).size() - FrameExtra(Window);
    Window->resize(Wanted.boundedTo(most).expandedTo(Window->minimumSize().boundedTo(most)));
    KeepOnScreen(Window);
}

void PlaceOver(QWidget* Window, const QWidget* Owner)
{
    if (!Window) return;
    if (Owner) {
        const QRect o = Owner->window()->frameGeometry();
        const QSize frame = Window->size() + FrameExtra(Window);
        Window->move(o.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    KeepOnScreen(Window);
}

namespace {
// The rule of KeepEveryWindowOnScreen, as an event filter of the application.
class TScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || !Object->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(Object);
        if (!w->isWindow() || !Kept(w)) return false;
        if (type == QEvent::Resize && !w->isVisible()) return false;
        if (type == QEvent::Show && !w->testAttribute(Qt::WA_Moved)) {
            const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            if (owner && owner->isVisible()) {
                PlaceOver(w, owner);
            } else {
                const QRect area = UsableScreenArea(w);
                const QSize frame = w->size() + FrameExtra(w);
                w->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
            }
        }
        KeepOnScreen(w);
        return false;
    }

private:
    static bool Kept(const QWidget* w)
    {
        switch (w->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool: break;
        default: return false;
        }
        return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    }
};
} // namespace

void KeepEveryWindowOnScreen()
{
    static QPointer<TScreenKeeper> keeper;
    if (keeper || !qApp) return;
    keeper = new TScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

void KeepTitleSeen(QWidget* Window)
{
    if (!Window) return;
    // The title bar's own font is the desktop's: the application's, bold as
    // title bars commonly draw it, is its size. Beside the text the bar holds
    // the icon and the minimize, maximize and close buttons with their margins.
    constexpr int cTitleBarExtra = 112;
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(Window->windowTitle()) + cTitleBarExtra;
    if (Window->minimumWidth() < need) Window->setMinimumWidth(need);
    if (Window->maximumWidth() < need) Window->setMaximumWidth(need);
}

// ---- scrolled pages ----

TPageScroll::TPageScroll(QWidget* Page)
{
    setObjectName(Page->objectName().isEmpty() ? QString("PageScroll") : Page->objectName() + "Scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The page keeps the look of a notebook page.
    viewport()->setAutoFillBackground(false);
    setWidget(Page);
    Page->setAutoFillBackground(false);
}

QSize TPageScroll::sizeHint() const
{
    if (!widget()) return QScrollArea::sizeHint();
    // Room for a vertical scroll bar, so that a lower window scrolls only downwards.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return widget()->minimumSizeHint() + QSize(bar + 2 * frameWidth(), 2 * frameWidth());
}

void ScrollTabPages(QTabWidget* Tabs)
{
    const QSignalBlocker block(Tabs);
    const int current = Tabs->currentIndex();
    for (int i = 0; i < Tabs->count(); ++i) {
        QWidget* page = Tabs->widget(i);
        if (qobject_cast<QScrollArea*>(page)) continue;
        const QString text = Tabs->tabText(i), tip = Tabs->tabToolTip(i);
        const QIcon icon = Tabs->tabIcon(i);
        const bool visible = Tabs->isTabVisible(i), enabled = Tabs->isTabEnabled(i);
        Tabs->removeTab(i);
        auto* scroll = new TPageScroll(page);
        Tabs->insertTab(i, scroll, icon, text);
        Tabs->setTabToolTip(i, tip);
        Tabs->setTabVisible(i, visible);
        Tabs->setTabEnabled(i, enabled);
    }
    Tabs->setCurrentIndex(current);
}

// ---- TElidedLabel ----

namespace {
// The text as the label's one line shows it: each line break (CR, LF or a
// pair of them) one blank.
QString OneLine(QString Text)
{
    Text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1String("\n\r"), QLatin1String(" "));
    Text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return Text;
}
} // namespace

TElidedLabel::TElidedLabel(QWidget* Parent) : QLabel(Parent)
{
    // The screen-fit checks of the tests read this: an elided text is not cut.
    setProperty("elidesWithToolTip", true);
}

int TElidedLabel::LineHeight() const
{
    // One line whatever the text holds: a text with line breaks is drawn on
    // one line, and the label keeps its height, so nothing below it moves.
    const QMargins m = contentsMargins();
    return std::max(minimumHeight(), fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
}

QSize TElidedLabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    s.setWidth(std::min(s.width(), fontMetrics().averageCharWidth() * 6 + 2 * frameWidth()));
    s.setHeight(LineHeight());
    return s;
}

QSize TElidedLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    s.setWidth(minimumSizeHint().width());
    s.setHeight(LineHeight());
    return s;
}

bool TElidedLabel::Elided() const
{
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().horizontalAdvance(OneLine(text())) > r.width();
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(OneLine(text()), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

bool TElidedLabel::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        if (Elided()) QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(Event);
}
