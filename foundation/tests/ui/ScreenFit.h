#pragma once
// Does a window fit a laptop screen and show what it holds?
//
// The checks a window test runs once its window is shown (and after each job
// that may change its pages): its frame lies on the usable part of a
// 1366×768 screen (1366×728, a task bar takes the rest) and it could be made
// that small; no label, button, check box, group title, tab, column head or
// cell text is wider than the widget that shows it; a box opens over the
// window it belongs to.
//
// The test main runs offscreen tests on a screen of that size; a test run on
// another display (xvfb-run for pictures) checks against the same area and is
// skipped by RequireLaptopScreen() when the display is smaller.
//
//   screenfit::ExpectFits(window, "after the read");
//   screenfit::ExpectFitsOnEveryPage(window, "after the read");  // each notebook page, each own dialog
//   screenfit::ExpectOver(box, window);
//   screenfit::ExpectPlaceKeptThrough(window, {100, 60, 900, 600}, [&] { /* run a job */ });
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace screenfit {

inline constexpr int cScreenWidth = 1366;
inline constexpr int cScreenHeight = 768;
inline constexpr int cUsableHeight = 728;
// What a title bar takes beside its text: the icon, the buttons and their
// margins (a window manager's title bar with icon, minimize, maximize and
// close buttons leaves about 110 px less than the frame for the title).
inline constexpr int cTitleBarExtra = 112;
// The property a widget sets that elides its text and shows it whole as its
// tool tip (an elided text is no cut text).
inline constexpr const char* cElidesProperty = "elidesWithToolTip";

// The part of the primary screen a window may take: its top left 1366×728.
inline QRect UsableArea()
{
    QRect screen(0, 0, cScreenWidth, cScreenHeight);
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    return QRect(screen.topLeft(), QSize(std::min(screen.width(), cScreenWidth), std::min(screen.height(), cUsableHeight)));
}

// The primary screen is at least the laptop's.
inline bool OnLaptopScreen()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().width() >= cScreenWidth && s->geometry().height() >= cScreenHeight;
}

// In a test body: skips the test on a display smaller than the laptop's.
#define SCREENFIT_REQUIRE_LAPTOP_SCREEN()                                                         \
    do {                                                                                          \
        if (!screenfit::OnLaptopScreen()) GTEST_SKIP() << "needs a screen of at least 1366x768";  \
    } while (0)

inline std::string Name(const QWidget* w)
{
    std::string n = w->metaObject()->className();
    if (!w->objectName().isEmpty()) n += " " + w->objectName().toStdString();
    return n;
}

inline std::string Str(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// What is wrong with the place of Window (a top-level widget): its frame off
// the usable area, or a minimum size that does not fit it. Empty when it fits.
inline std::vector<std::string> PlaceProblems(const QWidget& Window)
{
    std::vector<std::string> out;
    const QRect area = UsableArea();
    const QRect frame = Window.frameGeometry();
    if (!area.contains(frame))
        out.push_back(Name(&Window) + ": frame " + Str(frame) + " outside the usable screen " + Str(area));
    // The frame's margins come on top of the window's own size.
    const QSize margins = frame.size() - Window.geometry().size();
    const QSize least = Window.minimumSize().expandedTo(
        Window.layout() ? Window.layout()->totalMinimumSize() : Window.minimumSizeHint());
    if (least.width() + margins.width() > area.width() || least.height() + margins.height() > area.height())
        out.push_back(Name(&Window) + ": cannot be made smaller than " + std::to_string(least.width()) + "x" +
                      std::to_string(least.height()));
    return out;
}

// Options of CutTexts: object names of widgets whose text may run on (a
// field holding a path), and whether cells of item views are checked.
struct TFitOptions {
    std::set<std::string> Skip;
    bool Cells = true;
};

namespace detail {

inline int TextWidth(const QFontMetrics& fm, const QString& Text, int Flags = 0)
{
    int w = 0;
    for (const QString& line : Text.split('\n')) w = std::max(w, fm.size(Flags | Qt::TextSingleLine, line).width());
    return w;
}

inline void Cut(std::vector<std::string>& out, const QWidget* w, const QString& what, const QString& text, int need,
                int have)
{
    out.push_back(Name(w) + ": " + what.toStdString() + " \"" + text.toStdString() + "\" needs " +
                  std::to_string(need) + " px, has " + std::to_string(have));
}

inline void Label(std::vector<std::string>& out, const QLabel* l)
{
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    // A label that elides its text shows the whole text as its tool tip.
    if (l->property(cElidesProperty).toBool()) return;
    const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const int indent = l->indent() > 0 ? l->indent() : 0;
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (l->wordWrap()) {
        // A wrapped label runs on downwards: all its lines must be seen.
        const int need = l->heightForWidth(l->width());
        if (need > l->height()) Cut(out, l, "wrapped label", l->text(), need, l->height());
        return;
    }
    int need = 0;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        need = static_cast<int>(doc.idealWidth() + 0.999);
    } else {
        need = TextWidth(l->fontMetrics(), l->text(), Qt::TextShowMnemonic);
    }
    if (need > cr.width() - indent) Cut(out, l, "label", l->text(), need, cr.width() - indent);
}

inline void Button(std::vector<std::string>& out, const QAbstractButton* b)
{
    if (b->text().isEmpty()) return;
    QStyle* st = b->style();
    const int text = TextWidth(b->fontMetrics(), b->text(), Qt::TextShowMnemonic);
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    int have = 0;
    const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
    if (check || qobject_cast<const QRadioButton*>(b)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        o.icon = b->icon();
        o.iconSize = b->iconSize();
        have = st->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &o, b).width();
    } else if (auto* p = qobject_cast<const QPushButton*>(b)) {
        QStyleOptionButton o;
        o.initFrom(p);
        o.text = p->text();
        o.features = p->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (p->menu()) o.features |= QStyleOptionButton::HasMenu;
        have = st->subElementRect(QStyle::SE_PushButtonContents, &o, p).width();
        if (p->menu()) have -= st->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, p);
    } else if (auto* t = qobject_cast<const QToolButton*>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) return;
        have = t->width() - 2 * st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, t);
    } else {
        have = b->width();
    }
    if (text + icon > have) Cut(out, b, "button", b->text(), text + icon, have);
}

inline void GroupTitle(std::vector<std::string>& out, const QGroupBox* g)
{
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.lineWidth = 1;
    o.midLineWidth = 0;
    o.textAlignment = g->alignment();
    o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) o.subControls |= QStyle::SC_GroupBoxCheckBox;
    o.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    if (label.right() >= g->width() || label.left() < 0)
        Cut(out, g, "group title", g->title(), label.right() + 1, g->width());
}

inline void Tabs(std::vector<std::string>& out, const QTabBar* t)
{
    // A tab bar wider than its place shows scroll buttons and hides tabs.
    if (t->count() == 0) return;
    const int need = t->sizeHint().width();
    const int have = t->parentWidget() ? t->parentWidget()->width() : t->width();
    if (need > have) Cut(out, t, "tabs", t->tabText(0), need, have);
}

inline void Header(std::vector<std::string>& out, const QHeaderView* h)
{
    if (h->orientation() != Qt::Horizontal || !h->model()) return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics fm(h->font());
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i) || h->sectionSize(i) == 0) continue;
        const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const int need = TextWidth(fm, text) + 2 * margin;
        if (need > h->sectionSize(i)) Cut(out, h, "column head", text, need, h->sectionSize(i));
    }
}

inline void Cells(std::vector<std::string>& out, const QAbstractItemView* v)
{
    const QAbstractItemModel* m = v->model();
    if (!m) return;
    const QRect port = v->viewport()->rect();
    const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    // The rows a user sees first: a long list is checked on its first rows.
    std::vector<QModelIndex> parents{QModelIndex()};
    int rows = 0;
    while (!parents.empty() && rows < 200) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int r = 0; r < m->rowCount(parent) && rows < 200; ++r, ++rows) {
            for (int c = 0; c < m->columnCount(parent); ++c) {
                const QModelIndex i = m->index(r, c, parent);
                if (c == 0 && m->hasChildren(i)) parents.push_back(i);
                const QRect rect = v->visualRect(i);
                if (!rect.isValid() || !rect.intersects(port)) continue;
                if (m->data(i, Qt::DecorationRole).isValid() || m->data(i, Qt::CheckStateRole).isValid()) continue;
                // The text the cell's delegate shows (a colour cell shows none).
                const QVariant value = m->data(i, Qt::DisplayRole);
                auto* delegate = qobject_cast<QStyledItemDelegate*>(v->itemDelegateForIndex(i));
                const QString text = delegate ? delegate->displayText(value, v->locale()) : value.toString();
                if (text.isEmpty()) continue;
                QFont font = v->font();
                const QVariant f = m->data(i, Qt::FontRole);
                if (f.isValid()) font = f.value<QFont>();
                const int need = TextWidth(QFontMetrics(font), text) + margin;
                if (need > rect.width()) Cut(out, v, "cell", text, need, rect.width());
            }
        }
    }
}

inline void Field(std::vector<std::string>& out, const QLineEdit* e)
{
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
    QStyleOptionFrame o;
    o.initFrom(e);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
    const QMargins tm = e->textMargins();
    // QLineEdit keeps 2 px of room on each side of its text.
    const int have = r.width() - tm.left() - tm.right() - 4;
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > have) Cut(out, e, "field", e->text(), need, have);
}

inline void Combo(std::vector<std::string>& out, const QComboBox* c)
{
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = false;
    o.frame = c->hasFrame();
    o.currentText = c->currentText();
    const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    const int need = c->fontMetrics().horizontalAdvance(c->currentText());
    if (need > r.width()) Cut(out, c, "choice", c->currentText(), need, r.width());
}

} // namespace detail

// Texts cut by their widgets among the shown widgets of Root (Root too, and
// the title of a window as its title bar shows it).
inline std::vector<std::string> CutTexts(const QWidget& Root, const TFitOptions& Options = {})
{
    std::vector<std::string> out;
    if (Root.isWindow() && !Root.windowTitle().isEmpty()) {
        // Title bars commonly draw their text bold.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int need = QFontMetrics(bold).horizontalAdvance(Root.windowTitle()) + cTitleBarExtra;
        if (need > Root.frameGeometry().width())
            detail::Cut(out, &Root, "window title", Root.windowTitle(), need, Root.frameGeometry().width());
    }
    std::vector<const QWidget*> all{&Root};
    for (const QWidget* w : Root.findChildren<QWidget*>()) all.push_back(w);
    for (const QWidget* w : all) {
        if (!w->isVisible() || (w != &Root && w->window() != Root.window())) continue;
        if (Options.Skip.count(w->objectName().toStdString())) continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) detail::Label(out, l);
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) detail::Button(out, b);
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) detail::GroupTitle(out, g);
        else if (auto* t = qobject_cast<const QTabBar*>(w)) detail::Tabs(out, t);
        else if (auto* h = qobject_cast<const QHeaderView*>(w)) detail::Header(out, h);
        // The field of a spin, date or editable choice box shows what its box holds.
        else if (auto* e = qobject_cast<const QLineEdit*>(w)) detail::Field(out, e);
        else if (auto* c = qobject_cast<const QComboBox*>(w)) detail::Combo(out, c);
        else if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && Options.Cells) detail::Cells(out, v);
    }
    return out;
}

inline std::string Joined(const std::vector<std::string>& Lines)
{
    std::string s;
    for (const auto& l : Lines) s += "\n  " + l;
    return s;
}

// Window lies on the usable screen, could be made that small, and cuts none
// of its texts. Context says in which state it was looked at.
inline void ExpectFits(const QWidget& Window, const std::string& Context, const TFitOptions& Options = {})
{
    QApplication::processEvents();
    const auto place = PlaceProblems(Window);
    EXPECT_TRUE(place.empty()) << Context << ":" << Joined(place);
    const auto cut = CutTexts(Window, Options);
    EXPECT_TRUE(cut.empty()) << Context << ":" << Joined(cut);
}

// A picture of Window as <QIR_SCREENSHOT_DIR>/<Name>.png, for looking, not
// asserting; nothing without the variable.
inline void SaveShot(QWidget& Window, const std::string& Name)
{
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        Window.grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
}

// What is wrong with the place of Box (a dialog or message box) that should
// open over Owner: its centre off the owner's frame (for a box larger than
// its owner: the owner's centre off the box), or the box off the usable
// screen. Empty when it is over its owner.
inline std::vector<std::string> OverProblems(const QWidget& Box, const QWidget& Owner)
{
    std::vector<std::string> out;
    const QRect box = Box.frameGeometry();
    const QRect owner = Owner.window()->frameGeometry();
    if (!owner.contains(box.center()) && !box.contains(owner.center()))
        out.push_back(Name(&Box) + " at " + Str(box) + " is not over " + Name(Owner.window()) + " at " + Str(owner));
    if (!UsableArea().contains(box))
        out.push_back(Name(&Box) + " at " + Str(box) + " leaves the usable screen " + Str(UsableArea()));
    return out;
}

inline void ExpectOver(const QWidget& Box, const QWidget& Owner)
{
    const auto problems = OverProblems(Box, Owner);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Turns each notebook of Window to each of its pages in turn (the notebooks
// it lies in turned to it first) and calls Visit(notebook, page index).
inline void ForEveryPage(QWidget& Window, const std::function<void(QTabWidget&, int)>& Visit)
{
    for (QTabWidget* tabs : Window.findChildren<QTabWidget*>()) {
        for (QWidget* p = tabs; p && p != &Window; p = p->parentWidget())
            if (auto* outer = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (outer->indexOf(p) >= 0) outer->setCurrentIndex(outer->indexOf(p));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            Visit(*tabs, i);
        }
    }
}

// The dialogs and windows Window made (but those named in Skip); a combo's
// list and a tool tip are no windows of their own: their widget places them.
inline std::vector<QWidget*> OwnWindows(QWidget& Window, const std::set<std::string>& Skip = {})
{
    std::vector<QWidget*> out;
    for (QWidget* d : Window.findChildren<QWidget*>())
        if (d->isWindow() && d->windowType() != Qt::Popup && d->windowType() != Qt::ToolTip &&
            !Skip.count(d->objectName().toStdString()))
            out.push_back(d);
    return out;
}

// On every page of every notebook Window fits the laptop's screen and cuts
// no text; then each of its dialogs (but those named in Skip), shown for it,
// fits, cuts no text and opens over Window.
inline void ExpectFitsOnEveryPage(QWidget& Window, const std::string& Context, const std::set<std::string>& Skip = {},
                                  const TFitOptions& Options = {})
{
    ExpectFits(Window, Context);
    ForEveryPage(Window, [&](QTabWidget& tabs, int i) {
        if (!tabs.isTabVisible(i)) return;
        ExpectFits(Window, Context + ", " + tabs.objectName().toStdString() + " page " +
                                          std::to_string(i) + " \"" + tabs.tabText(i).toStdString() + "\"",
                              Options);
    });
    for (QWidget* d : OwnWindows(Window, Skip)) {
        d->show();
        QApplication::processEvents();
        ExpectFits(*d, Context + ", " + Name(d), Options);
        ExpectOver(*d, Window);
        d->hide();
    }
}

// The user puts Window at Place (its own geometry); Job starts a job and
// waits for its end. The window stays where the user put it, as large as
// the user made it, and still fits the screen.
inline void ExpectPlaceKeptThrough(QWidget& Window, const QRect& Place, const std::function<void()>& Job)
{
    Window.setGeometry(Place);
    QApplication::processEvents();
    const QRect place = Window.geometry();
    Job();
    QApplication::processEvents();
    EXPECT_EQ(Window.geometry(), place) << "the window moved or changed its size after a job";
    ExpectFits(Window, "after the next job");
}

} // namespace screenfit
