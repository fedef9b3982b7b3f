#pragma once
// A list shows all its columns: the last one ends inside the list's viewport,
// so no column lies beyond its right edge, to be scrolled to.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeView>
#include <string>

inline void ExpectAllColumnsShown(const QTreeView& List, const std::string& Context)
{
    const QHeaderView* h = List.header();
    int right = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c)) right = std::max(right, h->sectionPosition(c) + h->sectionSize(c));
    EXPECT_LE(right, List.viewport()->width()) << Context << ": " << List.objectName().toStdString()
                                                << " has columns beyond its right edge";
}
