#include "XlsxReport.h"

#include "OutputFormat.h"

#include "journal/AtomicFile.h"
#include "journal/LineDecoding.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace {

// Courier New at 10 pt: a character is one unit of Excel's column width.
constexpr double ColumnPadding = 1.0;

QString SheetName(qint64 first, qint64 last)
{
    return QStringLiteral("Lines %1-%2").arg(first).arg(last);
}

// XML, and so a workbook, cannot carry control characters: they are shown
// as their Unicode pictures, as the spreadsheet export shows them.
QByteArray CellText(QString line)
{
    for (QChar &c : line) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QChar(0xFFFD);
    }
    return line.toUtf8();
}

QString Reason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

void WriteXlsxReport(const JournalFileInfo &journal, const QString &path, qint64 rowsPerSheet, const QString &title)
{
    AtomicFile target(path);
    target.file().close(); // libxlsxwriter opens it by its name
    const QByteArray written = QFile::encodeName(target.writtenPath());

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE; // each row goes to disk as it is written
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(written.constData(), &options);
    if (!workbook)
        throw JournalFileError(
            CannotCreateText(path, QCoreApplication::translate("ejournal", "Cannot create the workbook.")));
    // The result's name, as the printed report's header has it, in the
    // workbook's own properties.
    QByteArray titleText = title.toUtf8(); // libxlsxwriter takes a char *, and copies it
    if (!title.isEmpty()) {
        lxw_doc_properties properties = {};
        properties.title = titleText.data();
        workbook_set_properties(workbook, &properties);
    }
    lxw_format *text = workbook_add_format(workbook);
    format_set_font_name(text, "Courier New");
    format_set_font_size(text, 10);
    format_set_num_format(text, "@");

    rowsPerSheet = qBound<qint64>(1, rowsPerSheet, XlsxRowsPerSheet);
    const qint64 lines = journal.written ? journal.JournalLineCount : 0;
    lxw_worksheet *sheet = nullptr;
    qint64 row = 0;
    lxw_error failed = LXW_NO_ERROR;
    auto openSheet = [&] {
        const qint64 first = row + 1;
        const qint64 last = qMax(first, qMin(lines, row + rowsPerSheet));
        sheet = workbook_add_worksheet(workbook, SheetName(first, last).toUtf8().constData());
        worksheet_set_column(sheet, 0, 0, journal.lineWidth + ColumnPadding, text);
    };
    openSheet();
    try {
        if (lines > 0) {
            ForEachJournalLine(journal, [&](QByteArrayView raw) {
                if (failed != LXW_NO_ERROR)
                    return;
                if (row > 0 && row % rowsPerSheet == 0)
                    openSheet();
                failed = worksheet_write_string(sheet, lxw_row_t(row % rowsPerSheet), 0,
                                                CellText(ConvertJournalLine(raw, journal.lineWidth)).constData(), text);
                ++row;
            });
        }
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int systemError = errno;
    if (failed == LXW_NO_ERROR)
        failed = closed;
    // libxlsxwriter's own words say only which step failed; the file
    // system's (a full disk) say why.
    if (failed != LXW_NO_ERROR)
        throw JournalFileError(CannotWriteText(
            path, systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : Reason(failed)));
    target.commit();
}

void WriteXlsxOutput(const OutputSource &source, const QString &path)
{
    WriteXlsxReport(source.journal, path, XlsxRowsPerSheet, source.title);
}
