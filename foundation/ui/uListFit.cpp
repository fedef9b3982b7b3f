#include "foundation/ui/uListFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

#include "foundation/ui/uScreenPlace.h"

void GrowToContents(QWidget* Window)
{
    if (!Window || Window->isMaximized() || Window->isFullScreen()) return;
    // Texts just changed ask their layouts to be done again, one level of
    // nested widgets per round of layout requests: those run first.
    for (int level = 0; level < 16; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    FitOnScreen(Window, Window->size().expandedTo(Window->sizeHint()));
}

void ShowAllColumns(QTreeView* View)
{
    if (!View) return;
    const QHeaderView* h = View->header();
    int last = -1;
    for (int c = h->count() - 1; c >= 0 && last < 0; --c)
        if (!h->isSectionHidden(c)) last = c;
    int w = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        // A stretched last column is as wide as the room the list got the
        // last time; counted so, each call would widen the list by its frame
        // and scroll bar once more. Its own need is its texts and its head.
        if (c == last && h->stretchLastSection())
            w += std::max(static_cast<const QAbstractItemView*>(View)->sizeHintForColumn(c), h->sectionSizeHint(c));
        else
            w += h->sectionSize(c);
    }
    w += 2 * View->frameWidth() + View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, View);
    // A list wider than the screen scrolls instead.
    View->setMinimumWidth(std::min(w, UsableScreenArea(View->window()).width() - 80));
}

void FitColumnsToHeads(QHeaderView* h)
{
    if (!h) return;
    for (int c = 0; c < h->count(); ++c) h->resizeSection(c, std::max(h->sectionSize(c), h->sectionSizeHint(c)));
}

void FitColumnsToHeads(QHeaderView* h, std::initializer_list<int> Widths)
{
    if (!h) return;
    int c = 0;
    for (int w : Widths)
        if (c < h->count()) h->resizeSection(c++, w);
    FitColumnsToHeads(h);
}
