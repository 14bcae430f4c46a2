/*
 * Google Test cases that drive the main window through GuiRig with the simulated journal and check
 * the archive side. They cover opening a read journal back from the archive or from a journal
 * file, the archive window's completeness check and its reading of missing documents, leaving out
 * documents changed in the archive, handing over a bundle, and the archive window's column widths.
 * Most tests first search the simulated device so the archive holds a journal, then act as a user
 * would. Dialogs are answered by scripts taken in turn from gui.dialogs.dialogScripts, and what
 * was shown is recorded in gui.dialogs.shown. Some tests need pdftotext, sqlite3 and the reader
 * program on hand.
 */
#include "tests/support/Controls.h"
#include "tests/support/GuiRig.h"
#include "app/FindBar.h"
#include "app/OpenArchiveUnit.h"
#include "journal/LineDecoding.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QDate>
#include <QLocale>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

// The window without the device: a journal opened from the archive, or a
// journal file opened as it is, works as a search's result does.
namespace {

// A missing or unreadable file gives an empty array, so a comparison against it fails rather than
// stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the document count and type are set; the seed stays at its default, so the same n and type
// give the same content.
SimulatorOptions documents(quint32 n, DeviceType type = DeviceType::CashRegister)
{
    SimulatorOptions o;
    o.documents = n;
    o.deviceType = type;
    return o;
}

QString summary(const GuiRig &gui)
{
    // StatusPanel0 holds the search summary, such as "Found 120 documents ...".
    return Control<QLabel>(gui.main, "StatusPanel0")->text();
}

// The outputs of the result shown: its text export, and its printed
// report's text but for the time it was printed.
struct Outputs
{
    QByteArray text;
    QString printed;
};

Outputs outputsOf(GuiRig &gui, const QString &name)
{
    Outputs o;
    // The save dialog answers with name.txt in the rig's directory, so the export is written where
    // it is read back.
    gui.dialogs.saveNames = {gui.dir.filePath(name + QStringLiteral(".txt"))};
    Control<QToolButton>(gui.main, "ExportBtn")->click();
    o.text = fileBytes(gui.dir.filePath(name + QStringLiteral(".txt")));
    gui.dialogs.pdfPath = gui.dir.filePath(name + QStringLiteral(".pdf"));
    // The printer dialog is answered with a PDF path, so the printed report can be turned into
    // text.
    gui.dialogs.printerChoices = {true};
    Control<QToolButton>(gui.main, "PrintBtn")->click();
    QProcess p;
    // -layout keeps the columns in place, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), gui.dialogs.pdfPath, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext (poppler-utils) runs";
    // The print time, in the form dd.mm.yyyy hh:mm:ss, is cut out so that two prints made at
    // different moments compare equal.
    o.printed =
        QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d")), QString());
    return o;
}

// Drives the open-archive window as a user does: the keys choose what to
// open, then Enter (its default button) or a click.
using Script = std::function<int(QDialog &)>;

// selectAll before typing replaces what the field held. Return presses the default button, and the
// dialog's result is what the script returns.
Script chooseNumbers(const QString &from, const QString &to)
{
    return [from, to](QDialog &d) {
        auto *fromEdit = Control<QLineEdit>(&d, "FromNumberEdit");
        fromEdit->selectAll();
        QTest::keyClicks(fromEdit, from);
        auto *toEdit = Control<QLineEdit>(&d, "ToNumberEdit");
        toEdit->selectAll();
        QTest::keyClicks(toEdit, to);
        QTest::keyClick(toEdit, Qt::Key_Return);
        return d.result();
    };
}

// Clicks instead of keys: choose all documents, then Open.
Script chooseAll()
{
    return [](QDialog &d) {
        Control<QRadioButton>(&d, "AllRadio")->click();
        Control<QPushButton>(&d, "OpenBtn")->click();
        return d.result();
    };
}

TEST(OpenArchive, AJournalOpenedFromTheArchiveIsTheDevicesReadWithEveryTool)
{
    // The device read of all 120 documents is the result that everything later in this test is
    // compared against.
    GuiRig gui(documents(120));
    gui.main->show();
    gui.main->activateWindow();
    // The keyboard shortcuts need the main window to be active; the wait gives up after 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&gui] { return QApplication::activeWindow() == gui.main; }, 2000));
    gui.tick();
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    const QString deviceSummary = summary(gui);
    ASSERT_TRUE(deviceSummary.startsWith(QLatin1String("Found 120 documents"))) << deviceSummary.toStdString();
    // The read's own file is kept before the archive is opened. This shows that the archived copy
    // has the same bytes and that the read's file is left as it was.
    const QByteArray deviceJournal = fileBytes(gui.journalPath());
    const Outputs device = outputsOf(gui, QStringLiteral("device"));
    ASSERT_FALSE(device.text.isEmpty());
    ASSERT_GT(device.printed.size(), 1000);

    // Ctrl+O: the archive's journal, all of it.
    gui.dialogs.shown.clear();
    gui.dialogs.dialogScripts = {chooseAll()};
    QTest::keyClick(gui.main, Qt::Key_O, Qt::ControlModifier);
    // Only the first dialog recorded after the clear is checked, the open-archive window itself.
    EXPECT_EQ(gui.dialogs.shown.value(0), QStringLiteral("dialog: Open archive"));
    // The title names the journal by the fiscal memory text shown in the info pane.
    const QString fiscal = gui.info->FiscalMemoryEdit->text();
    EXPECT_EQ(gui.main->windowTitle(),
              QStringLiteral("Velmora Tavrello 1.2 - %1 from the archive (simulated journal)").arg(fiscal));
    EXPECT_EQ(summary(gui), deviceSummary);
    // The opened journal is a file of its own, with the same bytes as the device read.
    EXPECT_TRUE(fileBytes(gui.main->lastSearch().journal.path) == deviceJournal);
    EXPECT_NE(gui.main->lastSearch().journal.path, gui.journalPath()) << "the read's own file is left alone";
    EXPECT_TRUE(fileBytes(gui.journalPath()) == deviceJournal);
    const Outputs archived = outputsOf(gui, QStringLiteral("archived"));
    // Export and print of the archived journal must match the device result exactly.
    EXPECT_TRUE(archived.text == device.text);
    EXPECT_EQ(archived.printed, device.printed);

    // The keys go through it; find and go to find their places. The
    // window it opened from had the keyboard; the shortcuts are the main
    // window's.
    gui.main->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&gui] { return QApplication::activeWindow() == gui.main; }, 2000));
    QTextEdit *pane = Control<QTextEdit>(gui.main, "ConvertMemo");
    qint64 top = -1;
    int pages = 0;
    // PgDn is pressed until the top line stops moving, at most 1000 times so a view that never
    // moves cannot loop forever. The last top line is the end.
    while (gui.main->topJournalLine() != top && pages < 1000) {
        top = gui.main->topJournalLine();
        QTest::keyClick(pane, Qt::Key_PageDown);
        ++pages;
    }
    EXPECT_GT(pages, 20) << "PgDn went page by page";
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(gui.main->topJournalLine(), top) << "PgDn reached the end";
    // The last page starts within 60 lines of the journal's end.
    EXPECT_GT(gui.main->topJournalLine(), gui.main->lastSearch().journal.JournalLineCount - 60);
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(gui.main->topJournalLine(), 0);
    auto *bar = Control<FindBar>(gui.main, "ResultFindBar");
    // Ctrl+G opens the go-to bar. Typing 97 and Return must put document 97's first line, as the
    // document index gives it, at the top.
    QTest::keyClick(gui.main, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(bar->Input, QStringLiteral("97"));
    QTest::keyClick(bar->Input, Qt::Key_Return);
    const DocumentIndex &index = gui.main->lastSearch().documents;
    ASSERT_TRUE(index.isOpen());
    EXPECT_EQ(gui.main->topJournalLine(), index.at(index.findNumber(97)).firstLine);
    QTest::keyClick(bar->Input, Qt::Key_Escape);
    // Ctrl+F with "ukupno": an empty outcome label means it was found. The text from the new top
    // line to the end, decoded at 18 characters a line, must hold the word in capitals.
    QTest::keyClick(gui.main, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->Input, QStringLiteral("ukupno"));
    QTest::keyClick(bar->Input, Qt::Key_Return);
    EXPECT_EQ(bar->Outcome->text(), QString()) << bar->Outcome->text().toStdString();
    EXPECT_TRUE(ConvertJournalLine(ReadJournalLines(gui.main->lastSearch().journal, gui.main->topJournalLine(),
                                                    gui.main->lastSearch().journal.JournalLineCount - 1)
                                       .join(),
                                   18)
                    .contains(QLatin1String("UKUPNO")));
    QTest::keyClick(bar->Input, Qt::Key_Escape);

    // Numbers typed in the window; a search of the device afterwards names
    // the device again.
    gui.dialogs.dialogScripts = {chooseNumbers(QStringLiteral("10"), QStringLiteral("14"))};
    QTest::keyClick(gui.main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(summary(gui).startsWith(QLatin1String("Found 5 documents"))) << summary(gui).toStdString();
    EXPECT_EQ(gui.main->lastSearch().Title, QStringLiteral("from document 10 to document 14 (simulated journal)"));
    // A new device search replaces the archive's title with the plain one.
    Control<QToolButton>(gui.main, "FindBtn")->click();
    EXPECT_EQ(gui.main->windowTitle(), QStringLiteral("Velmora Tavrello 1.2 (simulated journal)"));

    // A reversed range is refused and the result shown stays; Cancel
    // changes nothing.
    const QString before = summary(gui);
    gui.dialogs.shown.clear();
    // A From above To is refused with a warning that names the From number, and the summary shown
    // before stays.
    gui.dialogs.dialogScripts = {chooseNumbers(QStringLiteral("14"), QStringLiteral("10"))};
    QTest::keyClick(gui.main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(gui.dialogs.shown.last().startsWith(QLatin1String("warning: The receipt number in \"From\" (14)")))
        << gui.dialogs.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(summary(gui), before);
    QTest::keyClick(gui.main, Qt::Key_O, Qt::ControlModifier); // no script: the window is cancelled
    EXPECT_EQ(summary(gui), before);
    EXPECT_EQ(gui.main->windowTitle(), QStringLiteral("Velmora Tavrello 1.2 (simulated journal)"));
}

// Check: the report of the journal chosen, whole or not, in the window.
TEST(OpenArchive, CheckReportsWhetherTheJournalIsWhole)
{
    // The searches 0 to 19 and 30 to 49 leave documents 20 to 29 missing from the archive's one
    // journal.
    GuiRig gui(documents(50));
    gui.tick();
    Control<QRadioButton>(gui.main, "ByDocRadio")->click();
    for (const auto &[from, to] : {std::pair{"0", "19"}, std::pair{"30", "49"}}) {
        Control<QLineEdit>(gui.main, "FromNumberEdit")->setText(QLatin1String(from));
        Control<QLineEdit>(gui.main, "ToNumberEdit")->setText(QLatin1String(to));
        Control<QToolButton>(gui.main, "FindBtn")->click();
    }
    QString report;
    int rows = 0;
    bool offered = false;
    // The script records the table's row count, runs Check, notes whether reading the missing
    // documents is offered, clicks that button and returns the dialog's result.
    gui.dialogs.dialogScripts = {[&](QDialog &d) {
        rows = Control<QTableWidget>(&d, "JournalsTable")->rowCount();
        Control<QPushButton>(&d, "CheckBtn")->click();
        report = Control<QPlainTextEdit>(&d, "CheckReport")->toPlainText();
        // The device that holds the journal is attached: its missing
        // documents are a click away.
        auto *readMissing = Control<QPushButton>(&d, "ReadMissingBtn");
        offered = readMissing->isVisible() && readMissing->isEnabled();
        readMissing->click();
        return d.result();
    }};
    Control<QToolButton>(gui.main, "OpenArchiveBtn")->click();
    // Both searches went into the same journal, so the table has a single row.
    EXPECT_EQ(rows, 1);
    // The window's words: its own button, not a command line; times in the
    // user's format and zone, not ISO 8601 UTC.
    EXPECT_TRUE(report.contains(QLatin1String("documents 20 to 29 are missing; if the device still holds them, "
                                              "\"Read what is missing\" reads them into the archive")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("ejournal-read"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:"))))
        << report.toStdString();
    // Today's date, in the locale's short format, shows that times are given in the user's format.
    EXPECT_TRUE(report.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QLatin1String("The journal is not whole."))) << report.toStdString();
    ASSERT_TRUE(offered);
    // The click read 20 to 29 from the device into the archive: whole now.
    gui.dialogs.dialogScripts = {[&](QDialog &d) {
        Control<QPushButton>(&d, "CheckBtn")->click();
        report = Control<QPlainTextEdit>(&d, "CheckReport")->toPlainText();
        offered = Control<QPushButton>(&d, "ReadMissingBtn")->isVisible();
        return int(QDialog::Rejected);
    }};
    Control<QToolButton>(gui.main, "OpenArchiveBtn")->click();
    EXPECT_TRUE(report.endsWith(QLatin1String("The journal is whole."))) << report.toStdString();
    EXPECT_FALSE(offered) << "nothing is missing any more";
}

// The button reads only from the device that holds the journal: with
// another journal attached, it is shown but cannot be pressed.
TEST(OpenArchive, ReadWhatIsMissingNeedsTheDeviceThatHoldsTheJournal)
{
    // Searching 0 to 9 and 20 to 29 of 30 documents leaves 10 to 19 missing.
    GuiRig gui(documents(30));
    gui.tick();
    Control<QRadioButton>(gui.main, "ByDocRadio")->click();
    Control<QLineEdit>(gui.main, "FromNumberEdit")->setText(QStringLiteral("0"));
    Control<QLineEdit>(gui.main, "ToNumberEdit")->setText(QStringLiteral("9"));
    Control<QToolButton>(gui.main, "FindBtn")->click();
    Control<QLineEdit>(gui.main, "FromNumberEdit")->setText(QStringLiteral("20"));
    Control<QLineEdit>(gui.main, "ToNumberEdit")->setText(QStringLiteral("29"));
    Control<QToolButton>(gui.main, "FindBtn")->click();
    const QString archive = gui.archiveDir.filePath(QStringLiteral("archive.sqlite"));
    for (const bool sameJournal : {true, false}) {
        // The form is built directly, not through the main window, so the attached journal can be
        // set to match it or not.
        TOpenArchiveForm form(gui.dialogs, archive, gui.dir.path());
        // Any other fiscal memory text means a different journal is attached.
        form.setAttachedJournal(sameJournal ? gui.info->FiscalMemoryEdit->text() : QStringLiteral("ZZ999999"));
        ASSERT_TRUE(form.load());
        Control<QPushButton>(&form, "CheckBtn")->click();
        auto *readMissing = Control<QPushButton>(&form, "ReadMissingBtn");
        EXPECT_FALSE(readMissing->isHidden()) << sameJournal;
        EXPECT_EQ(readMissing->isEnabled(), sameJournal);
        if (sameJournal) {
            readMissing->click();
            // The click records the gap, 10 to 19, as the range to read from the device.
            const TOpenArchiveForm::Choice choice = form.choice();
            ASSERT_TRUE(choice.readFromDevice.has_value());
            EXPECT_EQ(*choice.readFromDevice, (std::pair<qint64, qint64>{10, 19}));
        }
    }
}

// A journal file an earlier version wrote opens as it is, at its own width,
// with its index where it has one.
TEST(OpenArchive, AJournalFileOpensAtTheWidthOfItsLines)
{
    // Each device type runs once: a cash register's lines are 18 characters wide, a fiscal
    // printer's 32.
    for (DeviceType type : {DeviceType::CashRegister, DeviceType::FiscalPrinter}) {
        GuiRig gui(documents(30, type));
        gui.main->chooseDeviceType(type);
        gui.tick();
        Control<QRadioButton>(gui.main, "AllRadio")->click();
        Control<QToolButton>(gui.main, "FindBtn")->click();
        const QString shown = Control<QTextEdit>(gui.main, "ConvertMemo")->toPlainText();
        const QString found = summary(gui);
        // Kept elsewhere, the way an earlier version left it.
        QTemporaryDir old;
        const QString kept = old.filePath(QFileInfo(gui.journalPath()).fileName());
        // The journal and its .idx index are copied side by side; the index's name is made by
        // swapping the four-character extension.
        ASSERT_TRUE(QFile::copy(gui.journalPath(), kept));
        ASSERT_TRUE(QFile::copy(gui.journalPath().chopped(4) + QStringLiteral(".idx"),
                                kept.chopped(4) + QStringLiteral(".idx")));
        // The device type chosen now is the other one: the file says its own.
        gui.main->chooseDeviceType(type == DeviceType::CashRegister ? DeviceType::FiscalPrinter
                                                                    : DeviceType::CashRegister);

        // The open-file dialog answers with the copy, and the script presses the archive window's
        // journal-file button.
        gui.dialogs.openNames = {kept};
        gui.dialogs.dialogScripts = {[](QDialog &d) {
            Control<QPushButton>(&d, "JournalFileBtn")->click();
            return d.result();
        }};
        Control<QToolButton>(gui.main, "OpenArchiveBtn")->click();
        // The width comes from the file, not from the device type chosen in the window.
        EXPECT_EQ(gui.main->lastSearch().journal.lineWidth, type == DeviceType::CashRegister ? 18 : 32);
        EXPECT_EQ(Control<QTextEdit>(gui.main, "ConvertMemo")->toPlainText(), shown);
        EXPECT_EQ(summary(gui), found);
        // The title names the file, without the simulated-journal note.
        EXPECT_EQ(gui.main->windowTitle(), QStringLiteral("Velmora Tavrello 1.2 - ") + QFileInfo(kept).fileName());
        EXPECT_TRUE(gui.main->lastSearch().documents.isOpen());
    }
    // Anything else is refused, naming it.
    GuiRig gui(documents(5));
    QTemporaryDir dir;
    const QString notAJournal = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notAJournal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two lines of unequal length, which the opening must refuse.
        f.write("one line\r\nanother, longer line\r\n");
    }
    gui.dialogs.openNames = {notAJournal};
    gui.dialogs.dialogScripts = {[](QDialog &d) {
        Control<QPushButton>(&d, "JournalFileBtn")->click();
        return d.result();
    }};
    Control<QToolButton>(gui.main, "OpenArchiveBtn")->click();
    EXPECT_TRUE(gui.dialogs.shown.last().contains(QLatin1String("is not a journal file")))
        << gui.dialogs.shown.last().toStdString();
    // The refusal leaves no search in place.
    EXPECT_EQ(gui.main->lastSearch().SearchType, SearchRequest::Mode::None);
}

// ejournal --from-archive: the window opens on the archive's journal, no
// device needed; the archive or the journal missing is said.
TEST(OpenArchive, FromArchiveAtStartNeedsNoDevice)
{
    QString fiscal, shown;
    QTemporaryDir keep;
    const QString archive = keep.filePath(QStringLiteral("kept.sqlite"));
    {
        // The first rig fills an archive. It is closed and its archive released before the copy,
        // so the copied file holds everything written.
        GuiRig gui(documents(40));
        gui.tick();
        Control<QRadioButton>(gui.main, "AllRadio")->click();
        Control<QToolButton>(gui.main, "FindBtn")->click();
        fiscal = gui.info->FiscalMemoryEdit->text();
        shown = Control<QTextEdit>(gui.main, "ConvertMemo")->toPlainText();
        gui.closeProgram();
        gui.archive.reset();
        ASSERT_TRUE(QFile::copy(gui.archiveDir.filePath(QStringLiteral("archive.sqlite")), archive));
    }
    // The second rig opens the copied archive by the fiscal memory text alone.
    GuiRig unplugged(documents(40), false);
    unplugged.main->setArchivePath(archive);
    EXPECT_TRUE(unplugged.main->openFromArchive(fiscal));
    EXPECT_EQ(Control<QTextEdit>(unplugged.main, "ConvertMemo")->toPlainText(), shown);
    EXPECT_TRUE(summary(unplugged).startsWith(QLatin1String("Found 40 documents")));
    // An unknown journal, and then a missing archive file, each fail with an error box. Opening a
    // missing archive must not create the file.
    EXPECT_FALSE(unplugged.main->openFromArchive(QStringLiteral("XX000000")));
    EXPECT_EQ(unplugged.dialogs.shown.last(), QStringLiteral("error: The archive holds no journal XX000000."));
    unplugged.main->setArchivePath(keep.filePath(QStringLiteral("none.sqlite")));
    EXPECT_FALSE(unplugged.main->openFromArchive(fiscal));
    EXPECT_TRUE(unplugged.dialogs.shown.last().startsWith(QLatin1String("error: There is no archive at ")));
    EXPECT_FALSE(QFile::exists(keep.filePath(QStringLiteral("none.sqlite"))));
}

} // namespace

// A document changed in the archive behind the program's back: the window
// names it in a box and in the status bar, and does not show it.
TEST(OpenArchive, ADocumentChangedOutsideTheProgramIsNamedAndNotShown)
{
    QString fiscal;
    QTemporaryDir keep;
    const QString archive = keep.filePath(QStringLiteral("kept.sqlite"));
    {
        GuiRig gui(documents(20));
        gui.tick();
        Control<QRadioButton>(gui.main, "AllRadio")->click();
        Control<QToolButton>(gui.main, "FindBtn")->click();
        fiscal = gui.info->FiscalMemoryEdit->text();
        gui.closeProgram();
        gui.archive.reset();
        ASSERT_TRUE(QFile::copy(gui.archiveDir.filePath(QStringLiteral("archive.sqlite")), archive));
    }
    QProcess sqlite;
    // sqlite3 replaces the first seven bytes of document 7's stored lines and leaves its hash as
    // it was.
    sqlite.start(QStringLiteral("sqlite3"),
                 {archive, QStringLiteral("UPDATE document SET lines = X'5A5A5A5A5A5A5A' || substr(lines, 8) "
                                          "WHERE number = 7")});
    ASSERT_TRUE(sqlite.waitForFinished());
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    GuiRig unplugged(documents(20), false);
    unplugged.main->setArchivePath(archive);
    EXPECT_TRUE(unplugged.main->openFromArchive(fiscal));
    EXPECT_TRUE(unplugged.dialogs.shown.contains(
        QStringLiteral("warning: Documents 7 do not match their hashes: they were changed outside the program and are "
                       "left out.")))
        << unplugged.dialogs.shown.join(QLatin1Char('\n')).toStdString();
    // Of 20 documents, the changed one is left out, so 19 are found.
    EXPECT_TRUE(summary(unplugged).startsWith(QLatin1String("Found 19 documents"))) << summary(unplugged).toStdString();
    EXPECT_TRUE(summary(unplugged).endsWith(QLatin1String("left out, changed outside the program: 7")))
        << summary(unplugged).toStdString();
    // The changed bytes must not reach the data pane.
    EXPECT_FALSE(Control<QTextEdit>(unplugged.main, "DataMemo")->toPlainText().contains(QLatin1String("ZZZZZZZ")));
}

// "Hand over..." in the archive's window: the documents chosen as a bundle
// the reader's --verify-bundle finds whole, the place and the key's
// fingerprint said.
TEST(OpenArchive, HandOverWritesABundleThatHolds)
{
    GuiRig gui(documents(30));
    gui.tick();
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    QTemporaryDir out;
    const QString zip = out.filePath(QStringLiteral("handed.zip"));
    gui.dialogs.saveNames = {zip};
    gui.dialogs.shown.clear();
    // The script types documents 5 to 14, presses the hand-over button and then rejects the
    // archive window, so only the hand-over takes effect.
    gui.dialogs.dialogScripts = {[](QDialog &d) {
        auto *fromEdit = Control<QLineEdit>(&d, "FromNumberEdit");
        fromEdit->selectAll();
        QTest::keyClicks(fromEdit, QStringLiteral("5"));
        auto *toEdit = Control<QLineEdit>(&d, "ToNumberEdit");
        toEdit->selectAll();
        QTest::keyClicks(toEdit, QStringLiteral("14"));
        Control<QPushButton>(&d, "HandOverBtn")->click();
        return int(QDialog::Rejected);
    }};
    QTest::keyClick(gui.main, Qt::Key_O, Qt::ControlModifier);
    const QString said = gui.dialogs.shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("The bundle of 10 documents was written to %1.").arg(zip)))
        << said.toStdString();
    // The key's fingerprint is taken from the messages as 64 hex digits after "SHA256:", and is
    // then looked for in the reader's output.
    const QRegularExpressionMatch key = QRegularExpression(QStringLiteral("SHA256:([0-9a-f]{64})")).match(said);
    ASSERT_TRUE(key.hasMatch()) << said.toStdString();
    QProcess reader;
    // EJOURNAL_READ_PATH is the reader program's path from the build. Its --verify-bundle must
    // exit with 0 and count the 10 documents.
    reader.start(QStringLiteral(EJOURNAL_READ_PATH), {QStringLiteral("--verify-bundle"), zip});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString checked = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(reader.exitCode(), 0) << checked.toStdString();
    EXPECT_TRUE(checked.contains(QLatin1String("documents 5 to 14 (10)"))) << checked.toStdString();
    EXPECT_TRUE(checked.contains(key.captured(1))) << checked.toStdString();
}

// Ctrl+O opens the archive's window once, wherever the focus is: the key
// passes through every control up to the window, and each used to open it
// again after the last one closed.
TEST(OpenArchive, CtrlOOpensTheArchiveWindowOnceWhereverTheFocusIs)
{
    GuiRig gui(documents(10));
    gui.main->show();
    gui.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&gui] { return QApplication::activeWindow() == gui.main; }, 2000));
    // An empty name means the main window itself gets the key.
    for (const char *focus : {"", "DataMemo", "ConvertMemo", "FromNumberEdit"}) {
        QWidget *target = gui.main;
        if (*focus) {
            target = gui.main->findChild<QWidget *>(QLatin1String(focus));
            ASSERT_NE(target, nullptr) << focus;
            target->setFocus();
        }
        gui.dialogs.shown.clear();
        // Three rejecting scripts let up to three openings run and be counted; exactly one must
        // have been shown.
        gui.dialogs.dialogScripts = {[](QDialog &) { return int(QDialog::Rejected); },
                                     [](QDialog &) { return int(QDialog::Rejected); },
                                     [](QDialog &) { return int(QDialog::Rejected); }};
        QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(gui.dialogs.shown.count(QStringLiteral("dialog: Open archive")), 1)
            << (*focus ? focus : "the window") << ": " << gui.dialogs.shown.join(QLatin1Char('\n')).toStdString();
    }
}

// At its default size, in English and in Bosnian, the archive window shows
// every column of its table whole: none is cut ("Last r...") and the table
// does not scroll sideways. Where the screen is narrower than the columns
// (the offscreen screen is 800 pixels wide) it takes the screen's width; a
// smaller font shows the columns whole within it.
TEST(OpenArchive, EveryColumnIsWholeAtTheDefaultSizeInBothLanguages)
{
    GuiRig gui(documents(30));
    gui.tick();
    Control<QRadioButton>(gui.main, "AllRadio")->click();
    Control<QToolButton>(gui.main, "FindBtn")->click();
    const QString archive = gui.archiveDir.filePath(QStringLiteral("archive.sqlite"));
    QTranslator bosnian;
    // The Bosnian translation is loaded from the build's .qm directory, and the test stops if it
    // is not there.
    ASSERT_TRUE(bosnian.load(QLocale(QLocale::Bosnian), QStringLiteral("ejournal"), QStringLiteral("_"),
                             QStringLiteral(EJOURNAL_BUILD_QM_DIR)));
    for (const bool inBosnian : {false, true}) {
        if (inBosnian)
            QCoreApplication::installTranslator(&bosnian);
        // A point size of 0 keeps the form's default font; 6 is the small font.
        for (const int pointSize : {0, 6}) {
            const std::string what =
                std::string(inBosnian ? "in Bosnian" : "in English") + (pointSize ? ", small font" : ", default font");
            TOpenArchiveForm form(gui.dialogs, archive, gui.dir.path());
            if (pointSize) {
                QFont small = form.font();
                small.setPointSize(pointSize);
                form.setFont(small);
            }
            ASSERT_TRUE(form.load()) << gui.dialogs.shown.join(QLatin1Char('\n')).toStdString();
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            auto *table = Control<QTableWidget>(&form, "JournalsTable");
            const QHeaderView *header = table->horizontalHeader();
            ASSERT_EQ(table->rowCount(), 1);
            const int screen = form.screen()->availableGeometry().width();
            // When the header is wider than the viewport, the only check is that the window took
            // the screen's full available width.
            if (header->length() > table->viewport()->width()) {
                EXPECT_EQ(form.width(), screen) << what
                                                << ": the columns do not fit, and the window is narrower "
                                                   "than the screen";
                continue;
            }
            // Each column must end inside the viewport and be at least as wide as its first row's
            // text in the table's font.
            for (int column = 0; column < table->columnCount(); ++column) {
                const QString title = table->horizontalHeaderItem(column)->text();
                EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                          table->viewport()->width())
                    << title.toStdString() << " " << what;
                EXPECT_GE(header->sectionSize(column),
                          table->fontMetrics().horizontalAdvance(table->item(0, column)->text()))
                    << title.toStdString() << " " << what;
            }
            // A scroll bar maximum of 0 means the table has no sideways scrolling range.
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << what;
            EXPECT_LE(form.width(), screen) << what;
        }
        // The translator is removed so the later passes, and later tests, run in English.
        if (inBosnian)
            QCoreApplication::removeTranslator(&bosnian);
    }
}
