#pragma once
// Windows that grow with what they show: a list asks for the width that
// shows all its columns, and a window grows to hold its pages, never past the
// usable screen and never smaller than it is.
#include <initializer_list>

class QHeaderView;
class QTreeView;
class QWidget;

// Grows the top-level Window to its size hint where it is smaller (it never
// shrinks), no further than the usable screen, and keeps it on the screen.
void GrowToContents(QWidget* Window);
// The list's minimum width becomes that of all its columns as sized now,
// its frame and its vertical scroll bar (at most about the screen's width).
void ShowAllColumns(QTreeView* View);
// Each column at least as wide as its head (an empty list shows its heads whole).
void FitColumnsToHeads(QHeaderView* Header);
// The same from the widths the columns start with (the first ones given), so
// that heads of another language find their columns as at the start.
void FitColumnsToHeads(QHeaderView* Header, std::initializer_list<int> Widths);
