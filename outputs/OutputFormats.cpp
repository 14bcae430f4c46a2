/*
 * Holds a fixed table of the output formats: each row gives an option name, its help text, whether
 * it paints or needs the document index, its writer function, and the save-dialog filter text
 * marked for translation. Callers walk the whole table through OutputFormats() or find one row by
 * name with OutputFormatNamed().
 */
#include "OutputFormat.h"

#include <QCoreApplication>

// The writers, each in a file of its own.
void WritePdfOutput(const OutputSource &source, const QString &path);    // PrintedReport.cpp
void WriteXlsxOutput(const OutputSource &source, const QString &path);   // XlsxReport.cpp
void WriteCsvOutput(const OutputSource &source, const QString &path);    // CsvOutput.cpp
void WriteBundleOutput(const OutputSource &source, const QString &path); // EvidenceBundle.cpp

namespace {

// clang-format off: one row a format
constexpr OutputFormat Formats[] = {
    {"pdf",
     "Also write the printed report (the window's print: its pages, header and columns) as a PDF file, "
     "without a display.",
     true, false, WritePdfOutput, QT_TRANSLATE_NOOP("TMainForm", "PDF files (*.pdf)")},
    {"xlsx", "Also write the decoded lines as an .xlsx workbook, one text cell a line, without an office suite.", false,
     false, WriteXlsxOutput, QT_TRANSLATE_NOOP("TMainForm", "Excel workbooks (*.xlsx)")},
    {"csv",
     "Also write the result as CSV (RFC 4180, UTF-8): number, date, time, type and the decoded line, one "
     "row a journal line.",
     false, true, WriteCsvOutput, QT_TRANSLATE_NOOP("TMainForm", "CSV files (*.csv)")},
    {"bundle",
     "Also hand the result over as a signed, self-checking bundle: a zipped BagIt bag of the journal file, its "
     "index, the decoded text, JSON Lines, CSV, the PDF and the archive's chain over them, signed with Ed25519; "
     "unzip, sha256sum -c and openssl check it.",
     true, true, WriteBundleOutput, nullptr},
};
// clang-format on

} // namespace

std::span<const OutputFormat> OutputFormats()
{
    // The span views the static array, so it and any row pointer taken from it stay valid for the
    // whole run.
    return Formats;
}

const OutputFormat *OutputFormatNamed(const QString &name)
{
    // A linear search over the rows that returns the first one whose name matches exactly, case
    // included. The name is given without "--".
    for (const OutputFormat &f : Formats) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    // An unknown name gives nullptr.
    return nullptr;
}
