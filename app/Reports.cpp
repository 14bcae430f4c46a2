// The main window's three outputs: text report, spreadsheet report and
// printed report. All of them read the lines of the last search from the
// journal file, one at a time.
#include "MainUnit.h"

#include "outputs/PrintedReport.h"
#include "outputs/XlsxReport.h"
#include "platform/spreadsheet/SpreadsheetDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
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

void TMainForm::ExportBtnClick()
{
    const QString path = m_dialogs.saveFileName(this, tr("Save to file"), SaveDialogDirectory,
                                                tr("TXT files (*.txt);;All files (*.*)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    try {
        ExportDecodedFile(Search.journal, path);
    } catch (const JournalFileError &e) {
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    m_port.messageBox(MessagePort::Box::Information, tr("Success."));
}

void TMainForm::ExcelBtnClick()
{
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
    const QString report = QDir::current().filePath(QStringLiteral("Report") + stamp() + QStringLiteral(".xlsx"));
    try {
        WriteXlsxReport(Search.journal, report, XlsxRowsPerSheet, Search.Title);
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    const bool shown = m_spreadsheet->show(report);
    m_port.restoreBusyPointer();
    if (!shown) {
        m_port.messageBox(MessagePort::Box::Information,
                          tr("The report was saved as \"%1\"; the spreadsheet program cannot show it here.")
                              .arg(QDir::toNativeSeparators(report)));
    }
}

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
    if (Search.SearchType == SearchRequest::Mode::None) {
        m_port.messageBox(MessagePort::Box::Warning, tr("Please make new search"));
        return;
    }
    const QDateTime printedAt = QDateTime::currentDateTime();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ReportJobTitle());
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
