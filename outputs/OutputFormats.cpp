#include "OutputFormat.h"

// The writers, each in a file of its own.
void WritePdfOutput(const OutputSource &source, const QString &path);  // PrintedReport.cpp
void WriteXlsxOutput(const OutputSource &source, const QString &path); // XlsxReport.cpp
void WriteCsvOutput(const OutputSource &source, const QString &path);  // CsvOutput.cpp

namespace {

// clang-format off: one row a format
constexpr OutputFormat Formats[] = {
    {"pdf",
     "Also write the printed report (the window's print: its pages, header and columns) as a PDF file, "
     "without a display.",
     true, false, WritePdfOutput},
    {"xlsx", "Also write the decoded lines as an .xlsx workbook, one text cell a line, without an office suite.", false,
     false, WriteXlsxOutput},
    {"csv",
     "Also write the result as CSV (RFC 4180, UTF-8): number, date, time, type and the decoded line, one "
     "row a journal line.",
     false, true, WriteCsvOutput},
};
// clang-format on

} // namespace

std::span<const OutputFormat> OutputFormats()
{
    return Formats;
}

const OutputFormat *OutputFormatNamed(const QString &name)
{
    for (const OutputFormat &f : Formats) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}
