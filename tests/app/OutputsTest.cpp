/*
 * Drives the main window through its outputs: the text export, every format the outputs' table
 * offers the window, the spreadsheet export, and the printed report or PDF. Each test builds a
 * GuiRig on simulated documents and usually runs a full search first. It then queues the rig's
 * dialog answers (saveNames, pdfPath, printerChoices, answers) and clicks a button. Finally it
 * compares the recorded boxes and the written files with what is decoded independently here.
 * Helpers read results back from outside: xlsx cells through unzip, PDF words and places through
 * pdftotext, and expected places from fixed layout constants. Full-disk cases use /dev/full or a
 * SmallFileSystem that may report a skip reason.
 */
#include "tests/support/Controls.h"
#include "tests/support/GuiRig.h"
#include "journal/LineDecoding.h"
#include "outputs/OutputFormat.h"
#include "outputs/PrintedReport.h"
#include "tests/support/SmallFileSystem.h"
#include "platform/spreadsheet/SpreadsheetDriver.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <QTest>
#include <QXmlStreamReader>
#include <QStandardPaths>
#include <QScopeGuard>
#include <optional>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one compare alike;
// tests that must tell them apart also check QFile::exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the decoded report of the last search must hold.
QByteArray expectedDecoded(const GuiRig &gui)
{
    QByteArray out;
    // Splitting on '\n' leaves an empty element after the final newline; the check below drops it
    // and any blank line.
    for (const QByteArray &raw : fileBytes(gui.journalPath()).split('\n')) {
        if (raw.isEmpty())
            continue;
        // chopped(1) drops the last byte before each '\n'. The width comes from the last search,
        // not the current settings, so the expectation follows the width the lines were read with.
        // Each decoded line ends in CRLF, as the text export writes it.
        out += ConvertJournalLine(raw.chopped(1), gui.main->lastSearch().journal.lineWidth).toUtf8() + "\r\n";
    }
    return out;
}

// Clearing the recorded boxes afterwards leaves only the output's own boxes for the assertions
// that follow.
void searchAll(GuiRig &gui)
{
    gui.tick();
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    gui.dialogs.shown.clear();
}

// Only the document count differs from the default simulator options.
SimulatorOptions documents(quint32 n)
{
    SimulatorOptions o;
    o.documents = n;
    return o;
}

TEST(TextExport, WritesEveryDecodedLine)
{
    // Twelve documents give a non-empty result for the search below.
    GuiRig gui(documents(12));
    searchAll(gui);
    const QString path = gui.dir.filePath(QStringLiteral("report.txt"));
    // Two names, one for each of the two export clicks below.
    gui.dialogs.saveNames = {path, path};
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    // The text file first, then what the outputs' table offers the window.
    QString filters = QStringLiteral("TXT files (*.txt)");
    for (const OutputFormat &format : OutputFormats()) {
        if (format.windowFilter)
            filters += QStringLiteral(";;") + QLatin1String(format.windowFilter);
    }
    // A save dialog is recorded as its title, the filters and the default suffix, separated by " |
    // ", and followed by the result box.
    EXPECT_EQ(gui.dialogs.shown.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("save dialog: Save to file | %1;;All files (*.*) | txt\ninformation: Success.")
                  .arg(filters)
                  .toStdString());
    const QByteArray written = fileBytes(path);
    EXPECT_EQ(written, expectedDecoded(gui));
    // Non-ASCII text of the decoded lines must survive as UTF-8.
    EXPECT_TRUE(QString::fromUtf8(written).contains(QStringLiteral("Ферхадија")));
    EXPECT_TRUE(written.startsWith("(Logo)"));
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    // Exporting again to the same name must replace the file, not append to it.
    EXPECT_EQ(fileBytes(path), written) << "the same file again";
}

// Declared here because they are defined after RecordingSpreadsheet.
QStringList sheetCells(const QString &workbook);
QStringList decodedLines(const GuiRig &gui);

// Every format of the outputs' table the window offers, chosen in the
// export's save dialog by the file's suffix, as the reader writes it:
// whole, the result's lines and no more; on a full disk an error, and no
// file left. A format the test cannot read back fails here until it can.
TEST(TextExport, EveryFormatOfTheOutputsTableTheWindowOffers)
{
    GuiRig gui(documents(12));
    searchAll(gui);
    // Each journal line decodes to one line, so the count checks of every format rely on this
    // equality.
    const qint64 lines = gui.main->lastSearch().journal.JournalLineCount;
    const QStringList decoded = decodedLines(gui);
    ASSERT_EQ(decoded.size(), lines);
    SmallFileSystem fs(64);
    for (const OutputFormat &format : OutputFormats()) {
        // Formats without a window filter are not offered by the window and are not tried.
        if (!format.windowFilter)
            continue;
        SCOPED_TRACE(format.name);
        const QString name = QLatin1String(format.name);
        // The suffix is the format's name, and it is what picks the format in the save dialog.
        const QString path = gui.dir.filePath(QStringLiteral("export.") + name);
        gui.dialogs.shown.clear();
        gui.dialogs.saveNames = {path};
        Control<QToolButton>(gui.main, "ExportBtn")->click();
        // Exactly two boxes: the save dialog and the result.
        ASSERT_EQ(gui.dialogs.shown.size(), 2);
        EXPECT_TRUE(gui.dialogs.shown[0].contains(QLatin1String(format.windowFilter))) << "offered in the dialog";
        EXPECT_EQ(gui.dialogs.shown[1], QStringLiteral("information: Success."));
        const QByteArray bytes = fileBytes(path);
        if (name == QLatin1String("csv")) {
            EXPECT_TRUE(bytes.startsWith("number,date,time,type,line\r\n"));
            // A CRLF ends the header and each row: with 12 journal lines that is 13.
            EXPECT_EQ(bytes.count("\r\n"), lines + 1) << "a header and a row a line";
            // Trimmed so the padding of a fixed-width line does not matter inside a CSV field.
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(decoded.last().trimmed()));
        } else if (name == QLatin1String("xlsx")) {
            EXPECT_EQ(sheetCells(path), decoded);
        } else if (name == QLatin1String("pdf")) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
            // pdftotext with -layout and "-" writes the text to standard output; the wait is
            // capped at 60 seconds.
            ASSERT_TRUE(text.waitForFinished(60000)) << "pdftotext (poppler-utils) runs";
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(printed.contains(QStringLiteral("Electronic journal's report")));
            EXPECT_TRUE(printed.contains(decoded.first().trimmed()));
            EXPECT_TRUE(printed.contains(decoded.last().trimmed()));
        } else {
            ADD_FAILURE() << "the window offers " << format.name << ", which this test cannot read back yet";
        }
        // A full disk: said, and nothing left there.
        if (!fs.skipReason().empty()) {
            std::printf("a full file system is not tried: %s\n", fs.skipReason().c_str());
            continue;
        }
        // The listing taken after filling is what must still be there after the failed export.
        fs.fill();
        const QStringList before = QDir(fs.path()).entryList(QDir::Files | QDir::Hidden);
        gui.dialogs.shown.clear();
        gui.dialogs.saveNames = {QDir(fs.path()).filePath(QStringLiteral("full.") + name)};
        Control<QToolButton>(gui.main, "ExportBtn")->click();
        ASSERT_EQ(gui.dialogs.shown.size(), 2);
        // Only the start is fixed, so both a failed create and a failed write pass.
        EXPECT_TRUE(gui.dialogs.shown[1].startsWith(QLatin1String("error: Cannot")))
            << gui.dialogs.shown[1].toStdString();
        // An unchanged listing means neither the target nor any temporary file was left behind.
        EXPECT_EQ(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden), before) << "no file, whole or half";
        // The busy cursor must be restored on the error path too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(TextExport, CancelUnwritableAndNoSearch)
{
    // No options and no search.
    GuiRig gui;
    // No save name is queued, so only the save dialog is recorded and nothing else happens.
    Control<QToolButton>(gui.main, "ExportBtn")->click(); // cancelled: nothing
    EXPECT_EQ(gui.dialogs.shown.size(), 1);

    gui.dialogs.shown.clear();
    // The parent folder does not exist, so creating the file fails and the box names the path and
    // the reason.
    gui.dialogs.saveNames = {QStringLiteral("/nonexistent-folder/r.txt")};
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    ASSERT_EQ(gui.dialogs.shown.size(), 2);
    EXPECT_TRUE(
        gui.dialogs.shown[1].startsWith(QStringLiteral("error: Cannot create file \"/nonexistent-folder/r.txt\". ")));

    gui.dialogs.shown.clear();
    const QString empty = gui.dir.filePath(QStringLiteral("empty.txt"));
    gui.dialogs.saveNames = {empty};
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    // With no search the export still reports success.
    EXPECT_EQ(gui.dialogs.shown.last(), QStringLiteral("information: Success."));
    // Checked separately, because fileBytes would also return empty bytes for a missing file.
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(fileBytes(empty), QByteArray());
}

TEST(TextExport, FullDiskIsAnErrorNotASuccess)
{
    GuiRig gui(documents(12));
    searchAll(gui);
    // /dev/full opens but refuses every write with ENOSPC, so the failure must come from the
    // write, with the system's message.
    gui.dialogs.saveNames = {QStringLiteral("/dev/full")};
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    ASSERT_EQ(gui.dialogs.shown.size(), 2);
    EXPECT_EQ(gui.dialogs.shown[1], QStringLiteral("error: Cannot write file \"/dev/full\". No space left on device"));
}

// The files the user names are replaced only when whole: on a disk that
// fills, the export says why and the earlier file of that name stays as it
// was, with nothing half written beside it. Printed to PDF, the same.
TEST(Outputs, ATextExportOrPdfTheDiskRefusedLeavesTheEarlierFileAsItWas)
{
    struct Case
    {
        const char *button;
        const char *name;
    };
    // Both outputs go through the same steps; the lambda sets the save name and the PDF path so
    // that either button finds its answer.
    for (const Case c : {Case{"ExportBtn", "report.txt"}, Case{"PrintBtn", "report.pdf"}}) {
        // A fresh small file system for each case, so each starts empty.
        SmallFileSystem fs(2048);
        // GTEST_SKIP ends the whole test, so neither case runs when the file system is
        // unavailable.
        if (!fs.skipReason().empty())
            GTEST_SKIP() << fs.skipReason();
        const QString target = fs.filePath(QLatin1String(c.name));
        auto output = [&](GuiRig &gui) {
            gui.dialogs.shown.clear();
            gui.dialogs.saveNames = {target};
            gui.dialogs.pdfPath = target;
            gui.dialogs.printerChoices = {true};
            Control<QToolButton>(gui.main, c.button)->click();
        };
        // A three-document report is written first, while the disk still has room, to serve as the
        // earlier file.
        GuiRig small(documents(3));
        searchAll(small);
        output(small);
        const QByteArray earlier = fileBytes(target);
        ASSERT_FALSE(earlier.isEmpty()) << c.name;

        // A 300-document report after fillLeaving(16 * 1024) is the one the disk must refuse.
        GuiRig large(documents(300));
        searchAll(large);
        fs.fillLeaving(16 * 1024);
        output(large);
        EXPECT_EQ(large.dialogs.shown.last(),
                  QStringLiteral("error: Cannot write file \"%1\". No space left on device").arg(target))
            << large.dialogs.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(fileBytes(target), earlier) << c.name << ": the earlier file is as it was";
        // Only the filler and the earlier target may remain: no temporary file beside them.
        EXPECT_EQ(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("filler"), QLatin1String(c.name)}))
            << c.name << ": no partial file is left";
    }
}

// A search whose journal file is /dev/full fails at its first line; reading
// that device gives endless zeros. The text export holds the lines the
// search wrote (none), and ends.
TEST(TextExport, ReadsTheLinesTheSearchWroteNotTheWholeFile)
{
    GuiRig gui(documents(12));
    gui.tick();
    // The journal path becomes a link to /dev/full before the search, so the search's first write
    // fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), gui.journalPath()));
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    gui.dialogs.shown.clear();
    const QString exported = gui.dir.filePath(QStringLiteral("export.txt"));
    gui.dialogs.saveNames = {exported};
    // If the export read the file until it ended, reading /dev/full would never stop; it must read
    // only the lines the search counted.
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    ASSERT_FALSE(gui.dialogs.shown.isEmpty());
    EXPECT_EQ(gui.dialogs.shown.last(), QStringLiteral("information: Success."));
    EXPECT_EQ(fileBytes(exported), QByteArray());
}

// A spreadsheet application that writes down the workbooks it was asked to show.
class RecordingSpreadsheet final : public SpreadsheetDriver
{
public:
    // Shared so the test can still read the log after the window takes ownership of the driver.
    struct Log
    {
        QStringList shown;
    };
    // installed and canShow default to true, which is the usual success path.
    explicit RecordingSpreadsheet(std::shared_ptr<Log> log, bool installed = true, bool canShow = true)
        : m_log(std::move(log))
        , m_installed(installed)
        , m_canShow(canShow)
    {}
    bool isInstalled() const override { return m_installed; }
    // Every request is logged, even when show then reports failure.
    bool show(const QString &workbook) override
    {
        m_log->shown << workbook;
        return m_canShow;
    }

private:
    std::shared_ptr<Log> m_log;
    bool m_installed, m_canShow;
};

// The workbook's first sheet's cells, as the XML inside the .xlsx holds
// them (unzip -p): libxlsxwriter writes each line as an inline string.
QStringList sheetCells(const QString &workbook)
{
    // unzip -p writes the first sheet's XML to standard output.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, QStringLiteral("xl/worksheets/sheet1.xml")});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(unzip.waitForFinished(60000));
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QStringList cells;
    // Each <t> element's text is one cell, taken in document order.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
            cells << xml.readElementText();
    }
    return cells;
}

QStringList decodedLines(const GuiRig &gui)
{
    // Splitting on CRLF leaves one empty element after the last line, which removeLast drops. An
    // empty result splits to one empty string and becomes an empty list.
    QStringList lines = QString::fromUtf8(expectedDecoded(gui)).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Export to Excel writes Report<stamp>.xlsx here, with every decoded line a
// cell, and hands it to the spreadsheet application to show.
TEST(SpreadsheetExport, WritesTheReportWorkbookAndHasItShown)
{
    GuiRig gui(documents(5));
    auto log = std::make_shared<RecordingSpreadsheet::Log>();
    gui.main->setSpreadsheetDriver(std::make_unique<RecordingSpreadsheet>(log));
    searchAll(gui);
    Control<QToolButton>(gui.main, "ExcelBtn")->click();
    EXPECT_TRUE(gui.dialogs.shown.isEmpty()) << gui.dialogs.shown.join(QLatin1Char('\n')).toStdString();
    // Reports are written to the current directory, and exactly one must be there after the click.
    const QStringList reports = QDir::current().entryList({QStringLiteral("Report*")});
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char(' ')).toStdString();
    // Report followed by 14 digits, the yyyyMMddHHmmss stamp the full-disk test also builds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Report\\d{14}\\.xlsx$")).match(reports[0]).hasMatch())
        << reports[0].toStdString();
    // The driver is handed the report's absolute path.
    EXPECT_EQ(log->shown, QStringList{QDir::current().filePath(reports[0])});
    const QStringList cells = sheetCells(QDir::current().filePath(reports[0]));
    EXPECT_EQ(cells, decodedLines(gui));
    // Guards against both sides being empty and matching.
    EXPECT_FALSE(cells.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
}

TEST(SpreadsheetExport, RefusalsAndAReportThatCannotBeShown)
{
    struct Case
    {
        const char *name;
        bool installed, canShow, searched;
        QStringList boxes;
        int reports;
    };
    // A case's boxes are the expected recorded boxes in order; reports is how many Report files
    // must exist afterwards.
    const Case cases[] = {
        {"not installed",
         false,
         true,
         true,
         {"error: Excel is missing. Please install it first",
          "question: Save the result as an .xlsx workbook instead? A spreadsheet program opens it later, here or on "
          "another computer."},
         0},
        {"not installed, no search", false, true, false, {"error: Excel is missing. Please install it first"}, 0},
        {"no search", true, true, false, {"warning: Please make new search"}, 0},
        {"cannot be shown",
         true,
         false,
         true,
         {"information: The report was saved as \"%1\"; the spreadsheet "
          "program cannot show it here."},
         1},
    };
    for (const auto &c : cases) {
        GuiRig gui(documents(3));
        auto log = std::make_shared<RecordingSpreadsheet::Log>();
        gui.main->setSpreadsheetDriver(std::make_unique<RecordingSpreadsheet>(log, c.installed, c.canShow));
        if (c.searched)
            searchAll(gui);
        // The answer false declines the offer to save a workbook, in the case that asks it.
        gui.dialogs.answers = {false};
        Control<QToolButton>(gui.main, "ExcelBtn")->click();
        const QStringList reports = QDir::current().entryList({QStringLiteral("Report*")});
        ASSERT_EQ(reports.size(), c.reports) << c.name;
        QStringList boxes = c.boxes;
        // Only a case that leaves a report fills in its path.
        if (c.reports)
            boxes[0] = boxes[0].arg(QDir::current().filePath(reports[0]));
        EXPECT_EQ(gui.dialogs.shown, boxes) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

// The report on a full disk: the box says which file and why, and no
// report is left behind, none shown.
TEST(SpreadsheetExport, AReportOnAFullDiskIsAnErrorAndGoes)
{
    GuiRig gui(documents(40));
    auto log = std::make_shared<RecordingSpreadsheet::Log>();
    gui.main->setSpreadsheetDriver(std::make_unique<RecordingSpreadsheet>(log));
    searchAll(gui);
    // Both a failed create and a failed write are accepted, with either reason; capture 2 is the
    // report's path.
    const QRegularExpression said(
        QStringLiteral("^error: Cannot (write|create) file \"(.*/Report\\d{14}\\.xlsx)\". (No space left on "
                       "device|Cannot create the workbook.)$"));

    // A full disk in the report's folder: a real one when the test may mount it.
    SmallFileSystem fs(64);
    if (fs.skipReason().empty()) {
        const QString home = QDir::currentPath();
        // The report is written to the current directory, so moving it onto the full file system
        // sends the report there.
        QDir::setCurrent(fs.path());
        fs.fill();
        Control<QToolButton>(gui.main, "ExcelBtn")->click();
        // Restored before any ASSERT, so an early return cannot leave the process inside the full
        // file system.
        QDir::setCurrent(home);
        ASSERT_EQ(gui.dialogs.shown.size(), 1);
        const QRegularExpressionMatch m = said.match(gui.dialogs.shown[0]);
        EXPECT_TRUE(m.hasMatch()) << gui.dialogs.shown[0].toStdString();
        EXPECT_TRUE(m.captured(2).startsWith(fs.path()));
        // Neither the report nor any .tmp file may remain.
        EXPECT_EQ(QDir(fs.path()).entryList({QStringLiteral("Report*"), QStringLiteral("*.tmp")}), QStringList())
            << "nothing is left on the full disk";
        EXPECT_TRUE(log->shown.isEmpty());
    } else {
        std::printf("a full file system is not tried: %s\n", fs.skipReason().c_str());
    }

    // And a name that leads to /dev/full, anywhere.
    gui.dialogs.shown.clear();
    const QDateTime now = QDateTime::currentDateTime();
    // Links for this second and the next four, so any stamp the click picks within that span leads
    // to /dev/full.
    for (int s = 0; s < 5; ++s) {
        const QString name = QStringLiteral("Report") + now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"))
                             + QStringLiteral(".xlsx");
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QDir::current().filePath(name)));
    }
    Control<QToolButton>(gui.main, "ExcelBtn")->click();
    ASSERT_EQ(gui.dialogs.shown.size(), 1);
    EXPECT_TRUE(said.match(gui.dialogs.shown[0]).hasMatch()) << gui.dialogs.shown[0].toStdString();
    // The driver must never be asked to show a report that failed.
    EXPECT_TRUE(log->shown.isEmpty()) << "a report that was not written is not shown";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The desktop's own way, with xdg-utils: a stand-in application registered
// for workbooks in a desktop of the test's own (XDG folders, mimeapps.list)
// is what the window finds, and it is handed the report.
TEST(SpreadsheetExport, TheDesktopsApplicationForWorkbooksGetsTheReport)
{
    // Skipped when xdg-mime cannot be found on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed; scripts/install-deps installs it";
    QTemporaryDir desktop;
    const QDir root(desktop.path());
    root.mkpath(QStringLiteral("data/applications"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("system"));
    const QString opened = root.filePath(QStringLiteral("opened"));
    const QString standIn = root.filePath(QStringLiteral("stand-in"));
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(standIn, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(opened) + "'\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Every XDG folder points into the temporary desktop, so the user's own associations cannot
    // answer.
    const QList<std::pair<const char *, QByteArray>> environment = {
        {"XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data")))},
        {"XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("system")))},
        {"XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config")))},
        {"XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("system")))},
        // xdg-open asks the desktop's applications only where a display is.
        {"DISPLAY", ":ejournal-test"},
    };
    // Earlier values are kept, including whether a variable was set at all, so the guard can
    // restore or unset each one.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> before;
    for (const auto &[name, value] : environment) {
        before.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    // The guard runs at scope exit, also when an ASSERT returns early.
    const auto restore = qScopeGuard([&] {
        for (const auto &[name, value] : before) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    });

    // No desktop entry or default yet, so no application is found for workbooks.
    EXPECT_FALSE(DesktopSpreadsheet().isInstalled()) << "a desktop without an application for workbooks";
    // %f makes the desktop hand the workbook's path as one argument.
    write(root.filePath(QStringLiteral("data/applications/ejournal-stand-in.desktop")),
          "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + QFile::encodeName(standIn)
              + " %f\nMimeType=" + DesktopSpreadsheet::WorkbookType + ";\n");
    write(root.filePath(QStringLiteral("config/mimeapps.list")),
          QByteArray("[Default Applications]\n") + DesktopSpreadsheet::WorkbookType + "=ejournal-stand-in.desktop\n");
    // The mimeapps.list default is what names the application.
    EXPECT_EQ(DesktopSpreadsheet().application(), QStringLiteral("ejournal-stand-in.desktop"));

    GuiRig gui(documents(4));
    gui.main->setSpreadsheetDriver(std::make_unique<DesktopSpreadsheet>());
    searchAll(gui);
    Control<QToolButton>(gui.main, "ExcelBtn")->click();
    EXPECT_TRUE(gui.dialogs.shown.isEmpty()) << gui.dialogs.shown.join(QLatin1Char('\n')).toStdString();
    const QStringList reports = QDir::current().entryList({QStringLiteral("Report*.xlsx")});
    ASSERT_EQ(reports.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 20000)) << "the stand-in was not started";
    // The test waits for the trailing newline so it does not read a line still being written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileBytes(opened).endsWith('\n'); }, 5000));
    EXPECT_EQ(QString::fromLocal8Bit(fileBytes(opened)).trimmed(), QDir::current().filePath(reports[0]));
    EXPECT_EQ(sheetCells(QDir::current().filePath(reports[0])), decodedLines(gui));
}

TEST(PrintedReport, RefusesWithoutASearchAndCancelsQuietly)
{
    GuiRig gui;
    // With no search, only the warning appears.
    Control<QToolButton>(gui.main, "PrintBtn")->click();
    EXPECT_EQ(gui.dialogs.shown, QStringList{QStringLiteral("warning: Please make new search")});
    gui.tick();
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    gui.dialogs.shown.clear();
    // No printer choice is queued, so the print dialog is recorded and printing is cancelled with
    // no further box.
    Control<QToolButton>(gui.main, "PrintBtn")->click();
    EXPECT_EQ(gui.dialogs.shown, QStringList{QStringLiteral("print dialog")});
}

// Qt's PDF writer says nothing of a write that failed; the program does, and
// names the file.
TEST(PrintedReport, APdfFileThatCannotBeWrittenIsAnError)
{
    SmallFileSystem fs(64);
    GuiRig gui(documents(80));
    searchAll(gui);
    // /dev/full is always tried; a file on a full small file system is tried only when one can be
    // made.
    QStringList targets{QStringLiteral("/dev/full")};
    if (fs.skipReason().empty()) {
        fs.fill();
        targets << fs.filePath(QStringLiteral("report.pdf"));
    } else {
        std::printf("a full file system is not tried: %s\n", fs.skipReason().c_str());
    }
    for (const QString &target : targets) {
        gui.dialogs.shown.clear();
        gui.dialogs.pdfPath = target;
        gui.dialogs.printerChoices = {true};
        Control<QToolButton>(gui.main, "PrintBtn")->click();
        // Two boxes: the print dialog and the error.
        ASSERT_EQ(gui.dialogs.shown.size(), 2) << gui.dialogs.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(gui.dialogs.shown[1],
                  QStringLiteral("error: Cannot write file \"%1\". No space left on device").arg(target));
    }
}

int pdfPages(const QByteArray &pdf)
{
    // Each page object has "/Type /Page" followed by a newline, CR, space or slash; requiring one
    // of these keeps "/Type /Pages", the page tree, out of the count.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
               + pdf.count("/Type /Page/"));
}

TEST(PrintedReport, PrintsEveryLineToPdf)
{
    GuiRig gui(documents(80));
    searchAll(gui);
    gui.dialogs.pdfPath = gui.dir.filePath(QStringLiteral("report.pdf"));
    gui.dialogs.printerChoices = {true};
    Control<QToolButton>(gui.main, "PrintBtn")->click();
    const QByteArray pdf = fileBytes(gui.dialogs.pdfPath);
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "a PDF was printed";

    // The same report, counted by the layout: the PDF has its pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(gui.dir.filePath(QStringLiteral("again.pdf")));
    // The same journal laid out again; the returned page count is what both PDFs must hold.
    const int pages = PrintJournalReport(printer, gui.main->lastSearch().journal, gui.main->lastSearch().Title,
                                         QDateTime::currentDateTime());
    // 80 documents must fill more than one page, or the count comparison would prove little.
    EXPECT_GE(pages, 2);
    EXPECT_EQ(pdfPages(pdf), pages);
    EXPECT_EQ(pdfPages(fileBytes(printer.outputFileName())), pages);
}

TEST(PrintedReport, EmptyResultPrintsOnePageWithTheHeader)
{
    GuiRig gui(documents(5));
    gui.tick();
    Control<QRadioButton>(gui.main, "ByDocRadio")->click();
    // A document range from 3 to 2 is expected to find nothing.
    Control<QLineEdit>(gui.main, "FromNumberEdit")->setText(QStringLiteral("3"));
    Control<QLineEdit>(gui.main, "ToNumberEdit")->setText(QStringLiteral("2"));
    Control<QToolButton>(gui.main, "FindBtn")->click();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(gui.dir.filePath(QStringLiteral("empty.pdf")));
    // An empty result still prints one page, holding the header.
    EXPECT_EQ(PrintJournalReport(printer, gui.main->lastSearch().journal, gui.main->lastSearch().Title,
                                 QDateTime::currentDateTime()),
              1);
    EXPECT_EQ(pdfPages(fileBytes(printer.outputFileName())), 1);
}

} // namespace

namespace {

// One word of a printed page as poppler reads it from the PDF, in points
// from the paper's top-left corner.
struct PdfWord
{
    // The page is 1-based; words before any page mark would get 0.
    int page = 0;
    double xMin = 0, yMin = 0;
    QString text;
};

QList<PdfWord> PdfWords(const QString &pdf)
{
    QProcess p;
    // -bbox writes HTML with one word element per word, carrying its box in points.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext (poppler-utils) runs";
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfWord> words;
    int page = 0;
    // The alternation matches either a page start or a whole word element; only xMin and yMin are
    // captured. Text keeps whatever HTML escapes pdftotext writes.
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return words;
}

// The paper, its margins and the printer's resolution, fixed here, so the
// expected places follow from the report's rules alone: millimetres of the
// printable area scaled to the whole paper's device units, the bottom limit
// four line pitches above the printable area's foot, a new page when the next
// column would reach within 35 mm of the printable area's right edge.
constexpr double PaperW = 210, PaperH = 297; // A4, mm
// HighResolution to PDF gives 1200 device units per inch, the value all the conversions below use.
constexpr int Dpi = 1200;                    // QPrinter::HighResolution to PDF
struct Margins
{
    double left, top, right, bottom;
};
// Top and bottom differ from left and right, so the printable area's
// proportions differ from the paper's: a vertical place computed with the
// horizontal rule lands elsewhere.
constexpr Margins Narrow{5, 30, 25, 25}; // the paper's width and the printable width far apart
constexpr Margins Usual{5, 30, 10, 25};  // the header's right-hand texts stay on the paper

// About 47.24 device units per millimetre.
double UnitsPerMm()
{
    return Dpi / 25.4;
}
// Truncates: 210 mm gives 9921.26, so 9921 units.
int Units(double mm)
{
    return int(mm * UnitsPerMm());
}
// Millimetres of the printable width scaled to the whole paper's units. With Narrow the printable
// width is 180 mm, so XUnits(15) is 15 / 180 * 9921 = 826.75, which rounds to 827.
int XUnits(double mm, const Margins &m)
{
    return int(std::nearbyint(mm / (PaperW - m.left - m.right) * Units(PaperW)));
}
// The same for height. With Narrow the printable height is 242 mm and Units(297) is 14031, so
// YUnits(20) is 1159.6, which rounds to 1160.
int YUnits(double mm, const Margins &m)
{
    return int(std::nearbyint(mm / (PaperH - m.top - m.bottom) * Units(PaperH)));
}
// Adds the left margin in points to units in points. With Narrow, 827 units give 14.17 + 49.62 =
// 63.79 pt.
double PointsX(int units, const Margins &m)
{
    return m.left / 25.4 * 72 + units * 72.0 / Dpi;
}
double PointsY(int units, const Margins &m)
{
    return m.top / 25.4 * 72 + units * 72.0 / Dpi;
}

TEST(PrintedReport, PdfPagesHoldTheLinesWhereTheLayoutPutsThem)
{
    QTemporaryDir dir;
    // The journal's line width is 18, matching the writer below.
    JournalFileInfo journal{dir.filePath(QStringLiteral("Original_X.txt")), 18, 0, true};
    {
        JournalFileWriter w(journal.path, 18);
        // 700 lines Z00000 to Z00699, zero-padded so each word is unique and is found as one word.
        for (int i = 0; i < 700; ++i)
            w.writeLine(QStringLiteral("Z%1").arg(i, 5, 10, QLatin1Char('0')).toLatin1());
        w.close();
        // The line count the writer reports is the count the report prints.
        journal.JournalLineCount = w.lineCount();
    }
    auto print = [&](const QString &name, const Margins &m, int from, int to) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(m.left, m.top, m.right, m.bottom), QPageLayout::Millimeter));
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        // The width of '#' at 8 points on this printer's device serves as the character width of a
        // column.
        const int hash =
            QFontMetrics(QFont(QStringLiteral("Courier New"), 8), &printer).horizontalAdvance(QLatin1Char('#'));
        PrintJournalReport(printer, journal, QStringLiteral("all stored documents"),
                           QDateTime(QDate(2025, 1, 17), QTime(10, 30)));
        return std::make_pair(PdfWords(printer.outputFileName()), hash);
    };
    const Margins &m = Narrow;
    auto [words, hash] = print(QStringLiteral("all.pdf"), m, 0, 0);

    // Body lines of page 1, by column.
    const int pitch = int(std::nearbyint(1.5 * std::floor(8.0 * Dpi / 72 + 0.5)));
    const int top = YUnits(20, m);
    // With Narrow, the printable height is 11433 units, less 4 * 200, so the limit is 10633.
    const int bottom = Units(PaperH - m.top - m.bottom) - 4 * pitch;
    // Rounded up: (10633 - 1160) / 200 = 47.4, so 48 lines a column.
    const int linesPerColumn = (bottom - top + pitch - 1) / pitch;
    const int step = hash * 18 + XUnits(10, m);
    int columns = 1;
    // A column is added while the next one would still start within the limit: with Narrow that
    // limit is 8503 - 1929 = 6574 units, measured from the first column at 827.
    while (XUnits(15, m) + columns * step <= Units(PaperW - m.left - m.right) - XUnits(35, m))
        ++columns;
    const int perPage = linesPerColumn * columns;
    std::map<int, int> perColumn;
    int pages = 0;
    for (const PdfWord &w : words) {
        pages = std::max(pages, w.page);
        if (w.page == 1 && w.text.startsWith(QLatin1Char('Z')))
            ++perColumn[int(std::lround(w.xMin))];
    }
    EXPECT_EQ(pages, (700 + perPage - 1) / perPage);
    ASSERT_EQ(int(perColumn.size()), columns) << "columns on page 1";
    for (const auto &[x, n] : perColumn)
        EXPECT_EQ(n, linesPerColumn) << "lines in the column at x " << x << " pt";
    int k = 0;
    for (const auto &[x, n] : perColumn)
        EXPECT_NEAR(x, PointsX(XUnits(15, m) + k++ * step, m), 1.0);

    auto find = [&](int page, const QString &text) {
        for (const PdfWord &w : words) {
            if (w.page == page && w.text == text)
                return w;
        }
        ADD_FAILURE() << "no \"" << text.toStdString() << "\" on page " << page;
        return PdfWord{};
    };
    // The places of the header and of the first line, in points.
    const PdfWord title = find(1, QStringLiteral("Electronic"));
    // The title starts 25 mm into the printable width and 5 mm down.
    EXPECT_NEAR(title.xMin, PointsX(XUnits(25, m), m), 1.5);
    EXPECT_NEAR(title.yMin, PointsY(YUnits(5, m), m), 2.0);
    const PdfWord first = find(1, QStringLiteral("Z00000"));
    EXPECT_NEAR(first.yMin, PointsY(top, m), 2.0);
    const PdfWord second = find(1, QStringLiteral("Z00001"));
    // Consecutive lines differ by one pitch, 200 units or 12 pt.
    EXPECT_NEAR(second.yMin - first.yMin, pitch * 72.0 / Dpi, 0.2);

    // Pages 2 to 3 of the dialog: two pages, numbered as in the whole report,
    // the page number and the date at their places.
    const Margins &u = Usual;
    // Usual margins keep the header's right-hand texts at 170 mm on the paper.
    const auto [range, unused] = print(QStringLiteral("range.pdf"), u, 2, 3);
    Q_UNUSED(unused);
    words = range;
    const PdfWord number = find(1, QStringLiteral("Page"));
    EXPECT_NEAR(number.xMin, PointsX(XUnits(170, u), u), 1.5);
    EXPECT_NEAR(number.yMin, PointsY(YUnits(5, u), u), 2.0);
    const PdfWord date = find(1, QStringLiteral("17.01.2025"));
    EXPECT_NEAR(date.xMin, PointsX(XUnits(170, u), u), 1.5);
    EXPECT_NEAR(date.yMin, PointsY(YUnits(10, u), u), 2.0);
    QStringList numbers;
    int rangePages = 0;
    // Stops one short so range[i + 1], the word after "Page", always exists.
    for (int i = 0; i + 1 < range.size(); ++i) {
        rangePages = std::max(rangePages, range[i].page);
        if (range[i].text == QLatin1String("Page"))
            numbers << QStringLiteral("%1:%2").arg(range[i].page).arg(range[i + 1].text);
    }
    EXPECT_EQ(rangePages, 2);
    // The two printed pages carry the whole report's numbers 2 and 3.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1:2"), QStringLiteral("2:3")}));
    EXPECT_EQ(range.first().page, 1);
    EXPECT_FALSE(range.isEmpty());
    EXPECT_NE(range.first().text, QStringLiteral("Z00000")) << "the range starts with the report's page 2";
    bool page1Line = false;
    for (const PdfWord &w : range)
        page1Line |= w.text == QLatin1String("Z00000");
    EXPECT_FALSE(page1Line) << "no line of page 1 is printed";
}

} // namespace

// The device type chosen after a read is for the next read: the result on
// screen, the text export and the printed report keep the width its lines
// were read with. (A fiscal printer's 32-character lines printed in columns
// 18 characters wide were cut.)
TEST(Outputs, KeepTheWidthTheResultWasReadWithWhenTheDeviceTypeChanges)
{
    SimulatorOptions printer = documents(60);
    // A fiscal printer's simulator, read with its 32-character lines.
    printer.deviceType = DeviceType::FiscalPrinter;
    GuiRig gui(printer);
    gui.main->chooseDeviceType(DeviceType::FiscalPrinter);
    searchAll(gui);
    ASSERT_EQ(gui.main->lastSearch().journal.lineWidth, 32);
    auto *decoded = Control<QTextEdit>(gui.main, "ConvertMemo");
    auto *bar = Control<QScrollBar>(gui.main, "OriginalScrollBar");
    // There must be more than one window to scroll, or setting the bar to its maximum and back
    // would not load the first window again.
    ASSERT_GT(bar->maximum(), 0);
    auto outputs = [&](const QString &name) {
        bar->setValue(bar->maximum());
        bar->setValue(0); // the first window, loaded again
        gui.dialogs.saveNames = {gui.dir.filePath(name + QStringLiteral(".txt"))};
        Control<QToolButton>(gui.main, "ExportBtn")->click();
        gui.dialogs.pdfPath = gui.dir.filePath(name + QStringLiteral(".pdf"));
        gui.dialogs.printerChoices = {true};
        Control<QToolButton>(gui.main, "PrintBtn")->click();
        return decoded->toPlainText();
    };
    const QString shownAsRead = outputs(QStringLiteral("read"));

    Control<QRadioButton>(gui.main, "CashRegisterItem")->click();
    // The setting now holds 18, yet every output must keep the 32 the result was read with.
    ASSERT_EQ(gui.main->settings().LineWidth, 18);
    EXPECT_EQ(outputs(QStringLiteral("switched")), shownAsRead);
    const QByteArray text = fileBytes(gui.dir.filePath(QStringLiteral("switched.txt")));
    EXPECT_EQ(text, expectedDecoded(gui));
    EXPECT_EQ(text, fileBytes(gui.dir.filePath(QStringLiteral("read.txt"))));

    const QList<PdfWord> asRead = PdfWords(gui.dir.filePath(QStringLiteral("read.pdf")));
    const QList<PdfWord> switched = PdfWords(gui.dir.filePath(QStringLiteral("switched.pdf")));
    ASSERT_FALSE(asRead.isEmpty());
    ASSERT_EQ(switched.size(), asRead.size());
    for (qsizetype i = 0; i < asRead.size(); ++i) {
        EXPECT_EQ(switched[i].page, asRead[i].page) << i;
        // Places are compared exactly, since the same layout must give the same numbers.
        EXPECT_EQ(switched[i].xMin, asRead[i].xMin) << i << " " << asRead[i].text.toStdString();
        // Words containing ':' are time stamps that can differ between the two prints; the loop
        // stops at the first other difference.
        if (switched[i].text != asRead[i].text && !asRead[i].text.contains(QLatin1Char(':'))) {
            ADD_FAILURE() << "word " << i << ": " << switched[i].text.toStdString() << " against "
                          << asRead[i].text.toStdString();
            break;
        }
    }
}

namespace {

// The headless reader's PDF is the window's print: the same pages, with
// every word where the window puts it (but the time it was printed).
TEST(PrintedReport, TheReadersPdfIsTheWindowsPrint)
{
    GuiRig gui(documents(80));
    searchAll(gui);
    gui.dialogs.pdfPath = gui.dir.filePath(QStringLiteral("window.pdf"));
    gui.dialogs.printerChoices = {true};
    Control<QToolButton>(gui.main, "PrintBtn")->click();

    QTemporaryDir headless;
    const QString pdf = headless.filePath(QStringLiteral("reader.pdf"));
    QProcess reader;
    // The headless reader runs its own simulator with the same 80 documents and writes its PDF to
    // a temporary folder.
    reader.start(QStringLiteral(EJOURNAL_READ_PATH),
                 {QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("80"),
                  QStringLiteral("--no-archive"), QStringLiteral("--directory"), headless.path(),
                  QStringLiteral("--all"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();

    const QList<PdfWord> window = PdfWords(gui.dialogs.pdfPath);
    const QList<PdfWord> written = PdfWords(pdf);
    // More than 1000 words, so the comparison covers a real multi-page report.
    ASSERT_GT(window.size(), 1000);
    ASSERT_EQ(written.size(), window.size());
    EXPECT_GE(written.last().page, 2);
    // Dates and times in either form are allowed to differ; only the window's word is checked
    // against the pattern.
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d[.:]\\d\\d[.:]\\d\\d(\\d\\d)?$"));
    for (qsizetype i = 0; i < window.size(); ++i) {
        const bool same = written[i].page == window[i].page && written[i].xMin == window[i].xMin
                          && written[i].yMin == window[i].yMin
                          && (written[i].text == window[i].text || stamp.match(window[i].text).hasMatch());
        if (!same) {
            ADD_FAILURE() << "word " << i << ": " << written[i].text.toStdString() << " on page " << written[i].page
                          << " against " << window[i].text.toStdString() << " on page " << window[i].page;
            break;
        }
    }
}

} // namespace

namespace {

// No spreadsheet program: the result can still be handed over, as a
// workbook the program writes itself.
TEST(SpreadsheetExport, WithoutCalcTheResultIsSavedAsAWorkbook)
{
    GuiRig gui(documents(20));
    // The driver is not installed, so the window offers to save a workbook instead.
    gui.main->setSpreadsheetDriver(
        std::make_unique<RecordingSpreadsheet>(std::make_shared<RecordingSpreadsheet::Log>(), false));
    searchAll(gui);
    const QString workbook = gui.dir.filePath(QStringLiteral("kept.xlsx"));
    // The answer true accepts the offer, and the queued name is where the workbook goes.
    gui.dialogs.answers = {true};
    gui.dialogs.saveNames = {workbook};
    Control<QToolButton>(gui.main, "ExcelBtn")->click();
    EXPECT_EQ(gui.dialogs.shown.last(), QStringLiteral("information: The workbook was saved as \"%1\".").arg(workbook));
    // An .xlsx file is a zip archive, so it starts with a zip entry header.
    EXPECT_TRUE(fileBytes(workbook).startsWith("PK\x03\x04"));
    // A disk that refuses it is said, and nothing is called saved.
    gui.dialogs.answers = {true};
    // The same offer accepted again, now aimed at /dev/full, whose writes always fail.
    gui.dialogs.saveNames = {QStringLiteral("/dev/full")};
    Control<QToolButton>(gui.main, "ExcelBtn")->click();
    EXPECT_TRUE(gui.dialogs.shown.last().startsWith(QLatin1String("error: Cannot write file \"/dev/full\"")))
        << gui.dialogs.shown.last().toStdString();
}

} // namespace
