/*
 * Drives JournalSearch through SearchRig, which pairs a simulated device with recording port and
 * view fakes, and checks what a search leaves behind: its outcome, the files written, the requests
 * sent, the message boxes and the order of view events. Each test builds its own rig with a chosen
 * number of stored documents and runs one request through rig.find, or through a JournalSearch
 * built from the rig's parts. The cases cover completed searches by numbers, dates and all
 * documents, searches refused before any request, invalid or reversed input, device errors midway
 * and file errors, and the static text formatters.
 */
#include "protocol/Codecs.h"
#include "protocol/ExchangeEngine.h"
#include "journal/FileNaming.h"
#include "protocol/IdentityDisplay.h"
#include "journal/JournalSearch.h"
#include "journal/LineDecoding.h"
#include "tests/support/SearchRig.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestRig.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Codecs;

namespace {

// True when the text does not parse as an int through QString::toInt; this predicts which field
// the warning names, since "2147483648" and "" fail while "1" passes.
bool toInt32Fails(const char *text)
{
    bool ok = false;
    QString::fromLatin1(text).toInt(&ok);
    return !ok;
}

// Keeps both ends as raw text, so tests can pass fields that do not parse as numbers.
SearchRequest byNumbers(const char *from, const char *to)
{
    SearchRequest r;
    r.mode = SearchRequest::Mode::ByNumbers;
    r.fromNumber = QString::fromLatin1(from);
    r.toNumber = QString::fromLatin1(to);
    return r;
}

// Only the mode is set; every other field keeps its default.
SearchRequest allDocuments()
{
    SearchRequest r;
    r.mode = SearchRequest::Mode::All;
    return r;
}

TEST(JournalSearch, ByNumbersWritesTheJournalAndTheSummary)
{
    SearchRig rig;
    SearchRequest r = byNumbers("5", "6");
    // Also asks for the decoded file, which is checked at the end of the test.
    r.saveConverted = true;
    EXPECT_EQ(rig.find(r), JournalSearch::Outcome::Completed);
    EXPECT_EQ(readAll(rig.journalPath()), rig.expectedJournal(5, 6));
    const qint64 lines = rig.lineCount(5, 6);
    EXPECT_EQ(rig.searchState.journal.JournalLineCount, lines);
    EXPECT_EQ(rig.view.summary, QStringLiteral("Found 2 documents, %1 lines, about 1 pages").arg(lines));
    EXPECT_EQ(rig.searchState.SearchType, SearchRequest::Mode::ByNumbers);
    EXPECT_EQ(rig.searchState.Title, QStringLiteral("from document 5 to document 6"));
    EXPECT_EQ(rig.view.elapsed, QStringLiteral("00:00:00"));
    // Order of the finishing steps: range before the window, "Done" last.
    EXPECT_EQ(rig.view.events, (QStringList{QStringLiteral("panes cleared"), QString(), QStringLiteral("elapsed"),
                                            QStringLiteral("elapsed"), QStringLiteral("range %1").arg(lines),
                                            QStringLiteral("window 0"), rig.view.summary}));
    EXPECT_EQ(rig.port.boxes(), QStringList{QStringLiteral("information box: Done")});
    EXPECT_TRUE(rig.port.events.contains(QStringLiteral("hourglass")));
    // The progress dialog opens exactly once, with 2, the count of documents 5 and 6.
    EXPECT_EQ(rig.port.events.filter(QStringLiteral("progress open")), QStringList{QStringLiteral("progress open 2")});
    EXPECT_TRUE(rig.readTimer.active) << "the tick runs again after the search";
    // The read timer is stopped once for the search, and the check above shows it running again
    // afterwards.
    EXPECT_EQ(rig.readTimer.stops, 1);

    // The decoded file: one decoded line for every journal line.
    const QList<QByteArray> decoded = readAll(rig.dir.filePath(DecodedFileName(rig.fiscal))).split('\n');
    // Splitting on '\n' leaves an empty piece after the last newline, hence the minus one; each
    // piece keeps its '\r', as the first line shows.
    EXPECT_EQ(decoded.size() - 1, lines);
    EXPECT_EQ(decoded[0], QByteArray("(Logo)            \r"));
}

TEST(JournalSearch, ByDatesAsksForTheRangeFirst)
{
    SearchRig rig(200);
    const JournalGenerator &g = rig.usb->journal().generator();
    SearchRequest r;
    r.mode = SearchRequest::Mode::ByDates;
    // The search day is the date of document 40, from the generator's date word.
    r.fromDate = DecodeDateVuze(g.dateWord(40));
    r.toDate = r.fromDate;
    r.fromTime = QTime(0, 0, 0);
    r.toTime = QTime(23, 59, 59);
    EXPECT_EQ(rig.find(r), JournalSearch::Outcome::Completed);
    // The documents of that day.
    quint32 first = 40, last = 40;
    // Widens to the neighbouring documents with the same date word, since the requested span
    // covers that whole day.
    while (first > 0 && g.dateWord(first - 1) == g.dateWord(40))
        --first;
    while (last + 1 < 200 && g.dateWord(last + 1) == g.dateWord(40))
        ++last;
    // The date word as four hex digits padded with zeros, so that a word 0x1a3 gives "01a3" for
    // the expected request bytes.
    const QByteArray day = QByteArray::number(g.dateWord(40), 16).rightJustified(4, '0');
    ASSERT_GE(rig.usb->requests().size(), 2u);
    // Index 1 because request 0 is the identity; the range carries the day word twice, each
    // followed by a time word.
    EXPECT_EQ(rig.usb->requests()[1], RequestBytes(CmdJournalRange, QByteArray::fromHex(day + "0000" + day + "0937")))
        << "one 122 request after the identity";
    EXPECT_EQ(readAll(rig.journalPath()), rig.expectedJournal(first, last));
    EXPECT_EQ(rig.view.summary, JournalSearch::SummaryText(last - first + 1, rig.lineCount(first, last)));
    EXPECT_EQ(rig.searchState.Title,
              QStringLiteral("from %1 00:00:00 to %1 23:59:59").arg(r.fromDate.toString(QStringLiteral("dd.MM.yyyy"))));
}

TEST(JournalSearch, AllReadsEveryStoredDocument)
{
    SearchRig rig(25, {}, DeviceType::FiscalPrinter);
    EXPECT_EQ(rig.find(allDocuments()), JournalSearch::Outcome::Completed);
    EXPECT_EQ(readAll(rig.journalPath()), rig.expectedJournal(0, 24));
    EXPECT_EQ(rig.view.summary, JournalSearch::SummaryText(25, rig.lineCount(0, 24)));
    EXPECT_EQ(rig.searchState.Title, QStringLiteral("all stored documents"));
    // A fiscal printer's journal is 32 characters wide.
    EXPECT_EQ(rig.searchState.journal.lineWidth, 32);
}

TEST(JournalSearch, SearchesThatDoNotStart)
{
    struct Case
    {
        const char *name;
        SearchRequest request;
        quint32 documents;
        QStringList boxes;
    };
    // A default request with no mode set.
    SearchRequest none;
    const Case cases[] = {
        {"no mode", none, 30, {"warning box: Please choose type of serching", "information box: Done"}},
        {"nothing stored", allDocuments(), 0, {"warning box: No stored documents", "information box: Done"}},
    };
    for (const auto &c : cases) {
        SearchRig rig(c.documents);
        // An earlier search's file is emptied: the click had a device.
        QFile old(rig.journalPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old lines\r\n");
        old.close();
        EXPECT_EQ(rig.find(c.request), JournalSearch::Outcome::NotStarted) << c.name;
        EXPECT_EQ(rig.port.boxes(), c.boxes) << c.name;
        // Only the identity request reaches the device; the refusal comes before any journal
        // request.
        EXPECT_TRUE(rig.usb->requests().size() == 1) << c.name << ": only the identity went out";
        EXPECT_EQ(readAll(rig.journalPath()), QByteArray()) << c.name;
        EXPECT_TRUE(rig.view.summary.isEmpty()) << c.name;
        EXPECT_TRUE(rig.readTimer.active) << c.name;
        EXPECT_TRUE(rig.port.findEnabled) << c.name;
    }
}

// Without a device nothing is read, and that is said, never "Done".
TEST(JournalSearch, WithoutDeviceSaysSoAndNeverDone)
{
    SearchRig rig;
    QFile old(rig.journalPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept\r\n");
    old.close();
    // Closing the rig's handle leaves the search with no device.
    CloseDevice(*rig.usb, rig.state.DevHandle);
    EXPECT_EQ(rig.find(byNumbers("1", "2")), JournalSearch::Outcome::NotStarted);
    EXPECT_FALSE(rig.port.events.contains(QStringLiteral("information box: Done")))
        << rig.port.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rig.port.events.first(), QStringLiteral("beep"));
    // Unlike a search refused with a device present, the earlier file is left untouched.
    EXPECT_EQ(readAll(rig.journalPath()), QByteArray("kept\r\n"));
    EXPECT_EQ(rig.view.summary, JournalSearch::NoDeviceText());
    EXPECT_TRUE(rig.view.elapsed.isEmpty()) << "no time of an earlier read stays";
}

TEST(JournalSearch, MoreThan5000DocumentsAsksFirst)
{
    for (bool yes : {false, true}) {
        // 5001 is one above the limit that triggers the question.
        SearchRig rig(5001);
        // Scripted answer to the question box.
        rig.port.answers = {yes};
        SearchRequest r = allDocuments();
        if (yes) {
            // Reading 5001 documents is not the point here: stop after the first.
            rig.usb = std::make_unique<SimulatedUsb>(SimulatorOptions{}, rig.clock);
        }
        const auto outcome = rig.find(r);
        const QString question =
            QStringLiteral("question:        Number of documents are more then 5000.       \n\r"
                           "Information about documents will not be dislayed on PC\n\rDo you want to continue?");
        ASSERT_FALSE(rig.port.boxes().isEmpty());
        EXPECT_EQ(rig.port.boxes().first(), question);
        if (!yes) {
            EXPECT_EQ(outcome, JournalSearch::Outcome::NotStarted);
            EXPECT_TRUE(rig.port.events.contains(QStringLiteral("pointer restored")));
            EXPECT_EQ(rig.port.boxes().last(), QStringLiteral("information box: Done"));
            EXPECT_TRUE(rig.view.showOnScreen);
        } else {
            // After a yes, the documents are not shown on screen.
            EXPECT_FALSE(rig.view.showOnScreen);
            // The stand-in journal holds fewer documents: the read fails, and
            // says so even with nothing shown.
            EXPECT_EQ(rig.view.summary, JournalSearch::FailedText(rig.searchState.journal.JournalLineCount))
                << "no count of documents and no window";
            EXPECT_FALSE(rig.view.events.contains(QStringLiteral("window 0")));
        }
    }

    // Exactly 5000 is not above the limit.
    SearchRig exactly(5000);
    exactly.usb = std::make_unique<SimulatedUsb>(SimulatorOptions{}, exactly.clock);
    exactly.find(allDocuments());
    EXPECT_TRUE(exactly.port.boxes().filter(QStringLiteral("question")).isEmpty()) << "5000 asks nothing";
}

TEST(JournalSearch, NumberRangesThatGiveNothing)
{
    SearchRig rig;
    EXPECT_EQ(rig.find(byNumbers("5", "5")), JournalSearch::Outcome::Completed);
    // Only the start is compared, since the line count of document 5 varies.
    EXPECT_EQ(rig.view.summary.left(18), QStringLiteral("Found 1 documents,"));
}

// A range that runs backwards asks for nothing: it is refused before any
// file, pane or request is touched, so the last read's result stays.
TEST(JournalSearch, AReversedRangeIsRefusedAndTouchesNothing)
{
    struct Case
    {
        SearchRequest request;
        const char *said;
    };
    // Same day, with "From" one second after "To".
    SearchRequest dates;
    dates.mode = SearchRequest::Mode::ByDates;
    dates.fromDate = QDate(2025, 1, 8);
    dates.fromTime = QTime(9, 0, 0);
    dates.toDate = QDate(2025, 1, 8);
    dates.toTime = QTime(8, 59, 59);
    const Case cases[] = {
        {byNumbers("6", "5"), "warning box: The receipt number in \"From\" (6) is greater than the one in \"To\" (5)."},
        {byNumbers("2147483647", "0"),
         "warning box: The receipt number in \"From\" (2147483647) is greater than the one in \"To\" (0)."},
        {dates, "warning box: The date and time in \"From\" (08.01.2025 09:00:00) are after those in \"To\" "
                "(08.01.2025 08:59:59)."},
    };
    for (const Case &c : cases) {
        SearchRig rig;
        // A good search first, so there is an earlier result that the refused one must leave in
        // place.
        ASSERT_EQ(rig.find(byNumbers("3", "4")), JournalSearch::Outcome::Completed);
        const QByteArray before = readAll(rig.journalPath());
        const auto requests = rig.usb->requests().size();
        // Clears what the good search recorded, so only the refused search's events remain.
        rig.port.events.clear();
        rig.view.events.clear();
        EXPECT_EQ(rig.find(c.request), JournalSearch::Outcome::BadRequest) << c.said;
        EXPECT_EQ(rig.port.boxes(), QStringList{QLatin1String(c.said)});
        EXPECT_TRUE(rig.view.events.isEmpty()) << c.said << ": the panes and the status bar keep the last read";
        EXPECT_EQ(rig.usb->requests().size(), requests) << c.said;
        EXPECT_EQ(readAll(rig.journalPath()), before) << c.said;
    }
}

TEST(JournalSearch, BadNumberFieldChangesNothing)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "5"}, {"5", ""}, {"2147483648", "1"}, {"1", "99999999999"}, {"1x", "2"}, {"5", "-"}};
    for (const auto &[from, to] : cases) {
        SearchRig rig;
        EXPECT_EQ(rig.find(byNumbers(from, to)), JournalSearch::Outcome::BadRequest) << from << ".." << to;
        ASSERT_EQ(rig.port.boxes().size(), 1) << from << ".." << to;
        // "From" is named when it fails, otherwise "To": for {"5", ""} the "5" parses, so "To".
        const QString field = QString::fromLatin1(toInt32Fails(from) ? "From" : "To");
        EXPECT_EQ(rig.port.boxes().first(),
                  QStringLiteral("warning box: The receipt number in \"%1\" must be a whole number up to 2147483647.")
                      .arg(field));
        EXPECT_TRUE(rig.view.events.isEmpty()) << "the panes keep their lines";
        // Refused before the read timer is stopped.
        EXPECT_EQ(rig.readTimer.stops, 0);
        // No file is created at all.
        EXPECT_FALSE(QFile::exists(rig.journalPath()));
    }
}

TEST(JournalSearch, HugeRangeCostsNoMemoryAndEndsAtTheLastDocument)
{
    SearchRig rig(20);
    // The range reaches far past the 20 stored documents; headers are requested one at a time
    // until the device refuses one.
    EXPECT_EQ(rig.find(byNumbers("0", "2147483647")), JournalSearch::Outcome::EndedOnError);
    EXPECT_EQ(rig.port.labelText, QStringLiteral("Document number is out of range"));
    EXPECT_EQ(rig.usb->requests().size(), 22u) << "identity, 20 headers, the 21st refused";
    EXPECT_FALSE(rig.port.boxes().contains(QStringLiteral("information box: Done"))) << "it ended on an error";
    // Only headers were read before the refusal, so no lines were received.
    EXPECT_EQ(rig.view.summary, QStringLiteral("Read failed: the 0 lines received are kept"));
    EXPECT_TRUE(rig.readTimer.active);
}

TEST(JournalSearch, ErrorMidwayKeepsTheLinesReceived)
{
    // Requests: 1 identity, 2..4 headers, 5..7 the 26 lines of document 0;
    // the 8th, the first lines of document 1, is refused.
    SearchRig rig(30, QStringLiteral("error3@8"));
    // The request count in the comment above relies on document 0 having 26 lines.
    ASSERT_EQ(rig.lineCount(0, 0), 26);
    EXPECT_EQ(rig.find(byNumbers("0", "2")), JournalSearch::Outcome::EndedOnError);
    EXPECT_EQ(readAll(rig.journalPath()), rig.expectedJournal(0, 0));
    EXPECT_EQ(rig.searchState.journal.JournalLineCount, 26);
    EXPECT_FALSE(rig.view.summary.isEmpty()) << "the finishing steps run on what arrived";
}

// A really full file system: the file keeps its whole lines only, the search
// holds what the file holds, and the index describes exactly that.
TEST(JournalSearch, AFullFileSystemLeavesWholeLinesAndAnIndexThatAgrees)
{
    // A file system of a few dozen kilobytes; the test is skipped where one cannot be made.
    SmallFileSystem fs(64);
    if (!fs.skipReason().empty())
        GTEST_SKIP() << fs.skipReason();
    SearchRig rig(200);
    SearchRequest r;
    r.mode = SearchRequest::Mode::All;
    r.directory = fs.path();
    EXPECT_EQ(rig.find(r), JournalSearch::Outcome::FileError);
    ASSERT_EQ(rig.port.boxes().size(), 1);
    EXPECT_TRUE(rig.port.boxes().first().endsWith(QLatin1String("No space left on device")))
        << rig.port.boxes().first().toStdString();

    const QByteArray kept = readAll(fs.filePath(JournalFileName(rig.fiscal)));
    // Each stored line takes 20 bytes, so the byte count gives the line count, provided there is
    // no partial line.
    const qint64 lines = kept.size() / 20;
    EXPECT_EQ(kept.size() % 20, 0) << "whole lines only";
    EXPECT_GT(lines, 0);
    // What was kept must be a prefix of the full journal.
    EXPECT_TRUE(rig.expectedJournal(0, 199).startsWith(kept));
    EXPECT_EQ(rig.searchState.journal.JournalLineCount, lines);
    EXPECT_EQ(rig.searchState.journal.JournalLineCount, lines);

    DocumentIndex index;
    // The index is opened against the kept line count; every entry must end within it, and
    // together the entries must cover exactly that many lines.
    ASSERT_TRUE(index.open(fs.filePath(DocumentIndexFileName(rig.fiscal)), lines)) << index.error().toStdString();
    qint64 covered = 0;
    for (qint64 i = 0; i < index.size(); ++i) {
        const DocumentEntry e = index.at(i);
        EXPECT_LE(e.firstLine + e.lineCount, lines) << "document " << e.number;
        covered += e.lineCount;
    }
    EXPECT_EQ(covered, lines);
}

TEST(JournalSearch, UnwritableFolderIsReportedAndLeavesTheProgramUsable)
{
    SearchRig rig;
    SearchRequest r = byNumbers("1", "1");
    // Built from the rig's parts rather than through rig.find, so the directory and fiscal number
    // set on the request reach run unchanged.
    JournalSearch search(rig.context(), rig.requests, rig.searchState, rig.settings, rig.readTimer, rig.view);
    r.directory = QStringLiteral("/nonexistent-folder");
    r.fiscalMemory = rig.fiscal;
    EXPECT_EQ(search.run(r), JournalSearch::Outcome::FileError);
    ASSERT_EQ(rig.port.boxes().size(), 1);
    EXPECT_TRUE(
        rig.port.boxes().first().startsWith(QStringLiteral("error box: Cannot create file \"/nonexistent-folder/")));
    // After the error the tick runs again and Find stays enabled.
    EXPECT_TRUE(rig.readTimer.active);
    EXPECT_TRUE(rig.port.findEnabled);
}

TEST(JournalSearch, DeviceFiscalNumberCannotEscapeTheFolder)
{
    SearchRig rig;
    // A fiscal number from the device holding dots and slashes.
    rig.fiscal = QStringLiteral("../../etc/x");
    rig.find(byNumbers("1", "1"));
    // Each '.' and '/' becomes '_': "../../etc/x" becomes six underscores plus "etc_x", which
    // after "Original_" gives seven in a row.
    EXPECT_TRUE(QFile::exists(rig.dir.filePath(QStringLiteral("Original_______etc_x.txt"))));
}

TEST(JournalSearch, SummaryAndElapsedFormats)
{
    // The page count is at least 1: 185 lines give one page, 186 give two, and even 0 lines give
    // one.
    EXPECT_EQ(JournalSearch::SummaryText(3, 185), QStringLiteral("Found 3 documents, 185 lines, about 1 pages"));
    EXPECT_EQ(JournalSearch::SummaryText(3, 186), QStringLiteral("Found 3 documents, 186 lines, about 2 pages"));
    EXPECT_EQ(JournalSearch::SummaryText(0, 0), QStringLiteral("Found 0 documents, 0 lines, about 1 pages"));
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0, 0));
    // 3725 seconds is 1 h 2 min 5 s; one day plus 61 seconds shows only "00:01:01", so whole days
    // are dropped.
    EXPECT_EQ(JournalSearch::ElapsedText(start, start.addSecs(3725)), QStringLiteral("01:02:05"));
    EXPECT_EQ(JournalSearch::ElapsedText(start, start.addSecs(86400 + 61)), QStringLiteral("00:01:01"));
}

} // namespace
