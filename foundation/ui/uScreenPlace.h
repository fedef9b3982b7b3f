#pragma once
// Where windows go on the screen: every window and dialog of the suite lies
// on the usable part of its screen, opens over the window it belongs to and
// is never made larger than that part.
#include <QLabel>
#include <QRect>
#include <QScrollArea>
#include <QSize>

class QTabWidget;
class QWidget;

// The part of Window's screen (the primary screen without a window) that
// windows may take. A screen that reports no reserved area (an X server
// without a desktop's panel information) keeps the height of a task bar free.
QRect UsableScreenArea(const QWidget* Window = nullptr);

// Moves the top-level Window so that its frame lies on the usable area;
// a window larger than the area is made smaller first.
void KeepOnScreen(QWidget* Window);

// Resizes the top-level Window to Wanted (its own size, without the frame),
// at most the usable area less the frame, and keeps it on the screen.
void FitOnScreen(QWidget* Window, QSize Wanted);

// Centres the top-level Window over Owner's window and keeps it on the screen.
void PlaceOver(QWidget* Window, const QWidget* Owner);

// The one rule for every top-level window and dialog of the program, from the
// moment it is called: a window or dialog being shown, and one that is resized
// while shown (a page that grows), has its frame kept on the usable area of
// its screen (made smaller first where it would not fit), whatever place it
// was given (a stored one, a window manager's cascade) or size it has. One
// shown without a place of its own is given one, so that no window manager
// cascades it off the screen: over the window it belongs to, or in the middle
// of the usable area. Maximized and full-screen windows, menus and tool tips
// are left to the system. The program start installs it, the window tests'
// main too.
void KeepEveryWindowOnScreen();

// Makes the top-level Window at least as wide as its title bar needs to show
// its title (its text, the icon and the buttons); call it whenever the
// title is set.
void KeepTitleSeen(QWidget* Window);

// A page of a notebook that scrolls inside it when the window is smaller
// than the page: it asks for the room the page needs to show all of it (so
// a window opens showing its pages whole where the screen has room) but
// needs only a little.
class TPageScroll : public QScrollArea {
public:
    explicit TPageScroll(QWidget* Page);
    QSize sizeHint() const override;
};

// Puts every page of Tabs into a TPageScroll (its tab's text, state and
// place kept; no page change is signalled).
void ScrollTabPages(QTabWidget* Tabs);

// A label that shows as much of its text as fits, elided with "…", and then
// the whole text as its tool tip. text() is always the whole text; it asks
// for no more width than a few letters and the height of one line, so a long
// text never widens its window and a text with line breaks never heightens it.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* Parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text is shown shortened.
    bool Elided() const;
    // The height it asks for: one line of text, line breaks or not.
    int LineHeight() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;
};
