#pragma once
// One MAT output at a time, for the export threads: open, variables, the
// record matrix "QIR" written column by column without knowing the number of
// records in advance, close. The file is written beside its target under a
// temporary name and takes the target's name when closed.
//
//   MatOpen(name); MatWriteChar(...); ...
//   MatValues.assign(rows, 0); MatBeginMatrix();
//   per record: fill MatValues; if (!MatWriteRecord()) break;
//   MatEndMatrix(); MatClose();
#include <cstdint>
#include <string>
#include <vector>

// The record buffer: filled before each MatWriteRecord; its length is the
// number of matrix rows.
extern std::vector<double> MatValues;
// Cell contents callers pass to MatWriteCell.
extern std::vector<std::string> MatTexts;

// Header text: "MATLAB 5.0 MAT-file, Platform: PCWIN, Created on: <time> <date> by <program>".
std::string MatHeaderText();

// Limit of columns for the next matrix (0xFFFFFFFF: only the format's own limit).
void MatSetMaxRecords(uint32_t N);
// Creates the file and writes the header; EFCreateError when it cannot be
// created. A file still open is closed first.
bool MatOpen(const std::string& FileName);
// Completes an open matrix, closes the file and gives it its name; EWriteError
// when the file could not be written completely (nothing then takes the name).
bool MatClose();
// Closes the partial file of a failed or cancelled export: completes the
// matrix and puts the file in place only where no file stands under its name
// (a failed job never replaces a file). True when it was put in place.
bool MatClosePartial();
// Drops the open file without putting anything in place (a job that ran
// short of memory or threads leaves no partial output).
void MatDiscard() noexcept;
bool MatIsOpen();

void MatWriteChar(const std::string& Name, const std::string& Text);
// A cell of High + 1 character rows from Strings[0 .. High].
void MatWriteCell(const std::string& Name, const std::vector<std::string>& Strings, int High);
void MatWriteScalar(const std::string& Name, double Value);

// Starts the matrix "QIR" with MatValues.size() rows (at least one).
void MatBeginMatrix();
// Appends MatValues as the next column. False when the column limit is
// reached: the call that writes the last allowed column returns false, and a
// call beyond it writes nothing.
bool MatWriteRecord();
// Patches the column count and the data size and completes the matrix.
void MatEndMatrix();
bool MatMatrixOpen();
// Columns the open (or last) matrix may hold, and columns written.
uint32_t MatMaxColumns();
uint32_t MatColumns();
