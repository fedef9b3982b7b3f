#pragma once
// Pictures of a program's real windows for the user manuals, made by the
// program itself (scripts/manual-shots starts it with these variables set):
//
//   QIR_SHOT=<prefix>      path without ".png"; without it nothing happens
//   QIR_SHOT_WAIT=<ms>     wait after the window is made (default 3000)
//   QIR_SHOT_UNTIL=name    after the wait, wait on (30 s at most, then exit
//                          code 1 and no picture) until the widget of that
//                          objectName is shown, e.g. a page that a job ends on
//   QIR_SHOT_CLICK=a|b     buttons, actions or tabs to click in order, 800 ms
//                          apart; each item may name alternatives separated
//                          by "~" (one per language), matched against the
//                          objectName, then the text without "&"; "tab:N"
//                          picks tab N (1-based) of the largest tab widget;
//                          "type:TEXT" types TEXT and "key:NAME" presses a
//                          key ("key:Return") where the keyboard focus is
//                          "file:PATH" answers the open file dialog with PATH
//   QIR_SHOT_TABS=1        also one picture per tab of the largest tab widget
//   QIR_SHOT_SIZE=<w>x<h>  the main window resized to this (never below its
//                          minimum size) before the pictures are taken
//   QIR_SHOT_PART=a~b      the main picture (and the tab pictures) show only
//                          this child widget, by objectName (alternatives as
//                          in QIR_SHOT_CLICK), searched in the open modal
//                          dialog, the active window, then the others; a
//                          widget inside a scroll area is drawn whole, also
//                          what is scrolled out of view; "page" is the
//                          shown page of the largest tab widget, whole
//   QIR_SHOT_CROP=x,y,w,h  the main picture (or the part) cut to this
//                          rectangle, in pixels from its top left corner
//   QIR_SHOT_TITLE=1       every picture gets its window's caption drawn as
//                          a title bar above it
//   QIR_SHOT_FIT=<w>       a picture wider than w pixels is scaled down to w
//
// 1500 ms after the last click it writes <prefix>.png (the main window, or
// its part), <prefix>-t<N>.png per enabled, visible tab and <prefix>-w<N>.png
// (N from 2) for every other visible top-level window, then ends the process
// at once with exit code 0, so that no question about unsaved work waits for
// an answer. A part that is not found, or a crop or size that cannot be read,
// writes no main picture and says so on standard error, so the picture run
// fails naming the job.
class QWidget;

// Arms the pictures for the main window when QIR_SHOT is set.
void ArmWindowShots(QWidget* MainWindow);
