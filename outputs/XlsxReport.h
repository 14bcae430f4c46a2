#pragma once

#include "journal/JournalFile.h"

#include <QString>

// The decoded lines of a journal file as an .xlsx workbook, written directly
// (libxlsxwriter), with no office suite: one text cell a line in column A,
// never a number or a formula, in Courier New (Liberation Mono where that is
// missing), the column as wide as a journal line. A sheet holds
// XlsxRowsPerSheet rows; a longer report goes on in further sheets, named by
// the lines they hold ("Lines 1-1048576", "Lines 1048577-1200000") as the
// spreadsheet export names its sheets. The rows are written as they are
// read, so memory stays flat whatever the size of the result. The workbook
// is written beside path and takes its place only when whole. Throws
// JournalFileError naming path and the reason.
inline constexpr qint64 XlsxRowsPerSheet = 1048576;

// title goes into the workbook's properties (a simulated journal's says so).
void WriteXlsxReport(const JournalFileInfo &journal, const QString &path, qint64 rowsPerSheet = XlsxRowsPerSheet,
                     const QString &title = {});
