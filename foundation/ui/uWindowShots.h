#pragma once
// Pictures of a program's real windows for the user manuals, made by the
// program itself (scripts/manual-shots starts it with these variables set):
//
//   QIR_SHOT=<prefix>      path without ".png"; without it nothing happens
//   QIR_SHOT_WAIT=<ms>     wait after the window is made (default 3000)
//   QIR_SHOT_CLICK=a|b     buttons, actions or tabs to click in order, 800 ms
//                          apart; each item may name alternatives separated
//                          by "~" (one per language), matched against the
//                          objectName, then the text without "&"; "tab:N"
//                          picks tab N (1-based) of the largest tab widget;
//                          "file:PATH" answers the open file dialog with PATH
//   QIR_SHOT_TABS=1        also one picture per tab of the largest tab widget
//
// 1500 ms after the last click it writes <prefix>.png (the main window),
// <prefix>-t<N>.png per enabled, visible tab and <prefix>-w<N>.png (N from 2) for every other
// visible top-level window, then ends the process at once with exit code 0,
// so that no question about unsaved work waits for an answer.
class QWidget;

// Arms the pictures for the main window when QIR_SHOT is set.
void ArmWindowShots(QWidget* MainWindow);
