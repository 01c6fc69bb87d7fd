#pragma once
// Printing a list: the rows on show go into a new spreadsheet file, which the desktop's
// spreadsheet program then opens; the operator prints or saves from there.
#include "data/record_set.h"

#include <QString>
#include <functional>
#include <span>

// Records a sheet can take below its header row.
constexpr int kMaxPrintRecords = 1048575;

// Writes the field names into row 1 and one record per row below, in the given order: numbers
// as numbers, dates as the text "yyyy-mm-dd hh:mm:ss", other values as text, a null as no cell.
// The file is written under a temporary name beside path and renamed into place: an existing
// file (the one reserved for it) is replaced, but never a database of this system. Memory stays
// the same however many rows are written. On failure returns false with the reason, and path is
// as it was.
// A progress callback, when given, is told the records written so far every few hundred
// records; returning false stops the writing, which then fails with no file left and
// *cancelled set.
using WriteProgress = std::function<bool(qint64 recordsWritten)>;
bool writeWorkbook(const RecordSet& rs, std::span<const int> rows, const QString& path, QString* error,
                   int* truncatedCells = nullptr, const WriteProgress& progress = {}, bool* cancelled = nullptr);

// Above this many records a print shows its progress, with 取消.
constexpr int kProgressRecords = 5000;

// Writes the rows into a new file with a unique name in the documents folder (the temporary
// folder where there is none) and opens it. Nothing happens for no rows. Every failure is
// told to the operator. The windows keep repainting while it writes; above kProgressRecords a
// modal progress dialog shows the records written, and its 取消 stops the print and removes the
// unfinished file. Returns the file written, or an empty text.
QString PrintRecordset(const RecordSet& rs, std::span<const int> rows, const QString& title = QString());
// All records in the record set's order.
QString PrintRecordset(const RecordSet& rs, const QString& title = QString());

// Where printed files go (empty: the documents folder) and what opens them (empty: the
// desktop's program for the file; it returns false when nothing could). Tests replace both.
void setPrintFolder(const QString& folder);
// A new empty file "<title> <yyyyMMdd-hhmmss>[-n]<suffix>" in that folder, never one that
// exists; empty with the reason on failure.
QString reservePrintFile(const QString& title, const QString& suffix, QString* error);
// Opens a printed file with the opener; false when nothing could.
bool openPrintedFile(const QString& path);
void setPrintOpener(std::function<bool(const QString& path)> opener);
