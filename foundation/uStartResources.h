#pragma once
// What a program needs of the machine before it can run at all, checked at
// its start so that it ends with a line that names the shortage instead of
// failing somewhere inside the toolkit (an abort, a trap, a window that hangs).
#include <cstddef>
#include <string>

#include "foundation/uResString.h"

// Open files a window program needs for the toolkit, its ports, files and
// pipes, with room to spare.
constexpr long cOpenFilesNeeded = 64;
// The soft limit of open files (ulimit -n) when it is below Needed; 0 when
// it is enough or unlimited.
long OpenFileLimitBelow(long Needed);
// The line a program ends with then: "<program>: the limit of open files
// (ulimit -n) is 8; it needs at least 64 to run".
std::string OpenFileLimitLine(const std::string& sProgram, long Limit, long Needed);

// Starts and joins a thread with a stack of StackBytes; 0 when that worked,
// else the system's error number (EAGAIN: no more threads or processes, or
// no address space for the stack).
int TryStartThread(std::size_t StackBytes);

// Under a limit of the address space (ulimit -v) the C library's memory
// arenas for further threads (64 MB of address space each, taken as soon as
// a thread first asks for memory) would use up the limit for nothing, and a
// window's picture would then find no room: every thread takes its memory
// from the one arena instead. Called first thing in a program.
void ShareMemoryArenaUnderAddressLimit();

// Memory a window program needs beyond what it holds once its toolkit has
// started: its windows, their pictures and the fonts' glyphs.
constexpr std::size_t cStartHeadroomBytes = 32u << 20;

// The box and line of a program that has too little memory to start (what
// is left and what it needs, in MB), and of one that cannot go on because a
// thread or memory was refused while it ran (the system's reason).
extern TResString rsStartNoMemory;
extern TResString rsProgramCannotGoOn;
// Whole MB, rounded up, as those texts give them.
std::string WholeMegabytes(std::size_t Bytes);
