#pragma once
// The files a running program made for itself and removes at its end: the
// writers' hidden temporary files and locks, the name reservations, the
// folder of its buffer files. Each is noted here for as long as it exists, so
// that a stop that can no longer wait for the program's own clean-up (the
// stop watchdog of uStopSignal) removes them from its signal handler right
// before the process ends: a stopped program leaves nothing hidden behind,
// whatever it was stuck in.
//
//     int note = NoteOwnFile(sTemp);   // once the file exists
//     ...
//     ForgetOwnFile(note);             // removed or kept by its holder
#include <string>

// Notes a file; returns its note, or -1 when the path is too long or the
// list is full (the file is then removed by its holder only).
int NoteOwnFile(const std::string& sPath);
// Notes a folder of the program's own: its plain files go, then the folder.
int NoteOwnFolder(const std::string& sPath);
// The holder has removed or kept the file: the note goes and is set to -1;
// -1 does nothing.
void ForgetOwnFile(int& iNote) noexcept;
// Removes every noted file and folder. Async-signal-safe: only system calls,
// no memory taken; a note being written by a thread that the signal
// interrupted is waited for a short while, then passed by.
void RemoveOwnFilesNow() noexcept;
