// The main window's three outputs: text report, spreadsheet report and
// printed report. All of them read the lines of the last search from the
// journal file, one at a time.
#include "MainUnit.h"

#include "outputs/OutputFormat.h"
#include "outputs/PrintedReport.h"
#include "outputs/XlsxReport.h"
#include "platform/spreadsheet/SpreadsheetDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace {

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

void TMainForm::setSpreadsheetDriver(std::unique_ptr<SpreadsheetDriver> driver)
{
    m_spreadsheet = std::move(driver);
}

// The file's suffix, not the filter the user picked, chooses the writer: "x.XLSX" is lowercased to
// xlsx. A suffix with no format, or one whose format offers no window filter, writes the decoded
// text instead.
void TMainForm::ExportBtnClick()
{
    // The decoded text first, as the design has it, then every format of the
    // outputs' table the window offers, the reader's writers: the file's
    // suffix says which.
    QStringList filters{tr("TXT files (*.txt)")};
    // Only the formats that have a window filter are offered; the filter is translated in the
    // TMainForm context.
    for (const OutputFormat &format : OutputFormats()) {
        if (format.windowFilter)
            filters << QCoreApplication::translate("TMainForm", format.windowFilter);
    }
    filters << tr("All files (*.*)");
    const QString path = m_dialogs.saveFileName(this, tr("Save to file"), SaveDialogDirectory,
                                                filters.join(QStringLiteral(";;")), QStringLiteral("txt"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const OutputFormat *format = OutputFormatNamed(suffix);
    if (format && !format->windowFilter)
        format = nullptr;
    // The busy pointer is restored on both the error path and the success path before any message
    // box is shown.
    m_port.showBusyPointer();
    try {
        if (!format) {
            ExportDecodedFile(Search.journal, path);
        } else {
            // A format that needs the documents index reports why the index is not open, through
            // the same catch as a write failure.
            if (format->needsIndex && !Search.documents.isOpen())
                throw JournalFileError(Search.documentsError);
            const ServiceLines service(Requests.StrList);
            format->write(OutputSource{Search.journal, Search.documents, service, Search.Title}, path);
        }
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    m_port.restoreBusyPointer();
    m_port.messageBox(MessagePort::Box::Information, tr("Success."));
}

void TMainForm::ExcelBtnClick()
{
    // A null driver counts the same as a spreadsheet program that is not installed.
    if (!m_spreadsheet || !m_spreadsheet->isInstalled()) {
        m_port.messageBox(MessagePort::Box::Error, tr("Excel is missing. Please install it first"));
        // The workbook needs no spreadsheet program to be written.
        if (Search.journal.written && Search.journal.JournalLineCount > 0
            && m_port.askYesNo(tr("Save the result as an .xlsx workbook instead? A spreadsheet program opens it "
                                  "later, here or on another computer.")))
            saveWorkbook();
        return;
    }
    if (!Search.journal.written || Search.journal.JournalLineCount == 0) {
        m_port.messageBox(MessagePort::Box::Warning, tr("Please make new search"));
        return;
    }
    // The report is written here, as the reader's --xlsx writes it, and the
    // user's spreadsheet application shows it.
    m_port.showBusyPointer();
    // Written in the process's current directory; the fourteen-digit, year-first stamp makes the
    // names sort by time.
    const QString report = QDir::current().filePath(QStringLiteral("Report") + stamp() + QStringLiteral(".xlsx"));
    try {
        WriteXlsxReport(Search.journal, report, XlsxRowsPerSheet, Search.Title);
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    // A false result leaves the report on disk, so the user is told where it is.
    const bool shown = m_spreadsheet->show(report);
    m_port.restoreBusyPointer();
    if (!shown) {
        m_port.messageBox(MessagePort::Box::Information,
                          tr("The report was saved as \"%1\"; the spreadsheet program cannot show it here.")
                              .arg(QDir::toNativeSeparators(report)));
    }
}

// Writes the same workbook as ExcelBtnClick, but to the path the user chooses and with no
// spreadsheet program needed.
void TMainForm::saveWorkbook()
{
    const QString path =
        m_dialogs.saveFileName(this, tr("Save as a workbook"), SaveDialogDirectory,
                               tr("Excel workbooks (*.xlsx);;All files (*.*)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    m_port.showBusyPointer();
    try {
        WriteXlsxReport(Search.journal, path, XlsxRowsPerSheet, Search.Title);
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    m_port.restoreBusyPointer();
    m_port.messageBox(MessagePort::Box::Information,
                      tr("The workbook was saved as \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void TMainForm::PrintBtnClick()
{
    // Only the search mode is checked here; an empty or unwritten journal is left for
    // PrintJournalReport to handle.
    if (Search.SearchType == SearchRequest::Mode::None) {
        m_port.messageBox(MessagePort::Box::Warning, tr("Please make new search"));
        return;
    }
    // Taken before the printer dialog, so the report shows when the user asked to print.
    const QDateTime printedAt = QDateTime::currentDateTime();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ReportJobTitle());
    // A cancelled dialog returns before the busy pointer is shown.
    if (!m_dialogs.choosePrinter(this, printer))
        return;
    m_port.showBusyPointer();
    try {
        PrintJournalReport(printer, Search.journal, Search.Title, printedAt);
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    m_port.restoreBusyPointer();
}
