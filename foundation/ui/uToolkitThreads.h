#pragma once
// Qt's painting spreads a wide fill over the threads of its global pool and
// waits for them. A pool thread that the system refuses to start leaves that
// wait without an end: the window freezes, deaf to its stop signals. So the
// pool gets its threads at the start, with small stacks, keeps them for the
// whole run, and never asks for more than those it got: a shortage of
// threads later on then slows no paint and hangs none.
#include <string>

// Starts up to Wanted pool threads; the system's reason when not even one
// could be had (the program cannot paint a window then), else empty.
std::string PrepareToolkitThreads(int Wanted = 4);
