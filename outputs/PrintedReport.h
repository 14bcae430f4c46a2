#pragma once

#include "journal/JournalFile.h"
#include "journal/ReportLayout.h"

#include <QDateTime>
#include <QString>

class QPrinter;

// The printer's page as the report's layout measures it.
PageGeometry PrinterGeometry(const QPrinter &printer);

// Prints the lines of a journal file, decoded, as the paged multi-column
// report, on a printer already chosen. Streams the file: memory stays flat
// whatever the size of the result. Returns the number of pages.
int PrintJournalReport(QPrinter &printer, const JournalFileInfo &journal, const QString &title,
                       const QDateTime &printedAt);

// The same report as a PDF file, as the print dialog's "Print to File"
// writes it, for the headless reader: written beside path and put in its
// place only when whole. Needs a QGuiApplication (the offscreen platform
// will do). Returns the number of pages; throws JournalFileError.
int WriteReportPdf(const JournalFileInfo &journal, const QString &title, const QDateTime &printedAt,
                   const QString &path);

// The report's title, at the head of every page and as the print job's
// name, in the user's language.
QString ReportJobTitle();
