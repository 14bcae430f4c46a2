/*
 * Runs ejournal-read as a child process against simulated devices and checks the SQLite archive it
 * keeps, by querying it with Sql and comparing journal files byte for byte. The tests cover what a
 * read stores and records, --new, documents that come back with other content, kills mid-read, a
 * full disk, an archive that cannot be opened, two readers at once, --list-archive and --verify
 * over an archive edited with SQL, and --from-archive, which must rebuild the device read's files
 * and output. Each test uses the ArchiveTest fixture's dir and archive, and most begin with a read
 * that fills the archive.
 */
#include "tests/support/SmallFileSystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

#include "tests/support/JournalFiles.h"

#include <gtest/gtest.h>

#include "tests/support/ArchivePrograms.h"

namespace {

TEST_F(ArchiveTest, EveryReadLandsAndSqlite3ReadsItBack)
{
    // 40 simulated documents, all read into the fixture's archive.
    const ProgramRun r = Reader(Simulated(40, withArchive() + QStringList{QStringLiteral("--all")}), dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // integrity_check returns the single row ok only when SQLite finds the file sound.
    EXPECT_EQ(Sql(archive, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Numbers 0 to 39, each stored once: a first read makes version 1 only.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*), min(number), max(number), max(version) FROM document")),
              QStringLiteral("40|0|39|1"));
    // The lines, document after document, are the journal file's bytes.
    const QByteArray journal = FileBytes(JournalFileIn(dir.path()));
    ASSERT_FALSE(journal.isEmpty());
    // group_concat over the ordered subquery joins the lines in number order; hex() gives
    // upper-case hex, hence toUpper on the file's side, whose CR LF line ends the archive does not
    // keep.
    const QString archived =
        Sql(archive, QStringLiteral("SELECT hex(group_concat(lines, '')) FROM (SELECT lines FROM document "
                                    "ORDER BY number)"));
    EXPECT_EQ(archived.toLatin1(), WithoutLineEnds(journal).toHex().toUpper());
    // Each CR LF ends one line, so their count is the journal file's line count, and the
    // per-document line counts must add up to it.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT sum(line_count) FROM document")),
              QString::number(journal.count("\r\n")));
    // The read's record: what was asked, how it ended, chained.
    const QStringList read =
        Sql(archive, QStringLiteral("SELECT mode, range_from, range_to, outcome, documents, lines, length(hash), "
                                    "program_version FROM journal_read"))
            .split(QLatin1Char('|'));
    // Eight columns asked, so eight fields.
    ASSERT_EQ(read.size(), 8);
    // An --all read of 40 records the range 0 to 39, completed, 40 documents and as many lines as
    // the file has.
    EXPECT_EQ(read.mid(0, 6),
              (QStringList{QStringLiteral("all"), QStringLiteral("0"), QStringLiteral("39"),
                           QStringLiteral("completed"), QStringLiteral("40"), QString::number(journal.count("\r\n"))}));
    // Only the length is checked: 64 characters, not the value.
    EXPECT_EQ(read[6], QStringLiteral("64"));
    EXPECT_TRUE(read[7].startsWith(QLatin1String("ejournal-read "))) << read[7].toStdString();
    // The journal it belongs to.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*), line_width FROM journal")), QStringLiteral("1|18"));

    // Read again with the same content: nothing new is kept, the read is.
    const ProgramRun again =
        Reader(Simulated(40, withArchive()
                                 + QStringList{QStringLiteral("--numbers"), QStringLiteral("3"), QStringLiteral("7")}),
               dir.path());
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // Only the progress text may appear on stderr; any message about a changed document would fail
    // here.
    EXPECT_TRUE(again.err.isEmpty() || again.err == QLatin1String("Done\n")) << again.err.toStdString();
    // Still 40 documents, but a second completed read: the read is recorded even when it stores
    // nothing.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*) FROM document")), QStringLiteral("40"));
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*) FROM journal_read WHERE outcome = 'completed'")),
              QStringLiteral("2"));
}

// The journal grew: --new reads what came since, exactly as a full read has it.
TEST_F(ArchiveTest, NewReadsOnlyWhatCameSinceAndNothingNewTouchesNothing)
{
    // 500 documents archived first; the device then grows to 600.
    ASSERT_EQ(Reader(Simulated(500, withArchive() + QStringList{QStringLiteral("--all")}), dir.path()).status, 0);
    const ProgramRun grown = Reader(Simulated(600, withArchive() + QStringList{QStringLiteral("--new")}), dir.path());
    ASSERT_EQ(grown.status, 0) << grown.err.toStdString();
    // 600 - 500 = 100: --new starts after the highest number held, 499.
    EXPECT_TRUE(grown.out.startsWith(QLatin1String("Found 100 documents"))) << grown.out.toStdString();
    // After --new the journal file holds only what this read got, 500 to 599.
    const QByteArray newLines = FileBytes(JournalFileIn(dir.path()));

    // The same 600 read whole, elsewhere: its last 100 documents are those lines.
    QTemporaryDir full;
    // The same simulation without the archive, asking 500 to 599 by number; its file must be the
    // same bytes.
    ASSERT_EQ(Reader(Simulated(600, {QStringLiteral("--no-archive"), QStringLiteral("--numbers"), QStringLiteral("500"),
                                     QStringLiteral("599")}),
                     full.path())
                  .status,
              0);
    EXPECT_EQ(newLines, FileBytes(JournalFileIn(full.path())));
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*), max(number) FROM document")), QStringLiteral("600|599"));
    // The newest journal_read row by id records the --new read and its range.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT mode, range_from, range_to FROM journal_read ORDER BY id DESC "
                                          "LIMIT 1")),
              QStringLiteral("new|500|599"));

    // Nothing new: said, status 0, the journal file left as it was.
    const QDateTime before = QFileInfo(JournalFileIn(dir.path())).lastModified();
    // The sleep makes any rewrite of the file show a later modification time, so the equal times
    // below prove it untouched.
    QThread::msleep(20);
    const ProgramRun nothing = Reader(Simulated(600, withArchive() + QStringList{QStringLiteral("--new")}), dir.path());
    EXPECT_EQ(nothing.status, 0) << nothing.err.toStdString();
    EXPECT_TRUE(nothing.err.contains(QLatin1String("Nothing new since the last read."))) << nothing.err.toStdString();
    EXPECT_TRUE(nothing.out.isEmpty()) << nothing.out.toStdString();
    EXPECT_EQ(FileBytes(JournalFileIn(dir.path())), newLines);
    EXPECT_EQ(QFileInfo(JournalFileIn(dir.path())).lastModified(), before);

    // --new without the archive is a mistake, said before anything is read.
    const ProgramRun refused =
        Reader(Simulated(600, {QStringLiteral("--no-archive"), QStringLiteral("--new")}), dir.path());
    // A usage mistake, status 2, given before any device read.
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QLatin1String("needs the archive"))) << refused.err.toStdString();
}

// A copy that comes with other content is kept beside the first, and said.
TEST_F(ArchiveTest, ADocumentThatComesWithOtherContentIsKeptBesideTheFirstAndSaid)
{
    // 30 documents archived; first keeps every row as it was.
    ASSERT_EQ(Reader(Simulated(30, withArchive() + QStringList{QStringLiteral("--all")}), dir.path()).status, 0);
    const QString first = Documents(archive);
    // The device now reports document 12 with other content; the read asks 10 to 14, so 10, 11, 13
    // and 14 come back unchanged.
    const ProgramRun tampered = Reader(
        Simulated(30, withArchive()
                          + QStringList{QStringLiteral("--sim-alter"), QStringLiteral("12"),
                                        QStringLiteral("--numbers"), QStringLiteral("10"), QStringLiteral("14")}),
        dir.path());
    EXPECT_EQ(tampered.status, 0) << tampered.err.toStdString();
    // Today's date, since the first copy was read earlier in this same test.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(
        tampered.err.contains(QStringLiteral("ejournal-read: Document 12 differs from the copy read on %1").arg(today)))
        << tampered.err.toStdString();
    // A neighbour that came back unchanged is not reported.
    EXPECT_FALSE(tampered.err.contains(QLatin1String("Document 11"))) << tampered.err.toStdString();
    // Nothing overwritten: every first copy as it was, and a second of 12.
    const QString now = Documents(archive);
    // Each row of the first listing must still be there: the new content went in beside it as a
    // new row.
    for (const QString &row : first.split(QLatin1Char('\n')))
        EXPECT_TRUE(now.contains(row)) << "lost: " << row.left(20).toStdString();
    // Only document 12 has more than one version, and it has exactly two.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT number, version FROM document WHERE version > 1")),
              QStringLiteral("12|2"));
    EXPECT_NE(Sql(archive, QStringLiteral("SELECT hex(lines) FROM document WHERE number = 12 AND version = 1")),
              Sql(archive, QStringLiteral("SELECT hex(lines) FROM document WHERE number = 12 AND version = 2")));
    // The same altered copy again adds nothing more.
    Reader(Simulated(30, withArchive()
                             + QStringList{QStringLiteral("--sim-alter"), QStringLiteral("12"),
                                           QStringLiteral("--numbers"), QStringLiteral("12"), QStringLiteral("12")}),
           dir.path());
    // 30 first copies plus the one second copy of 12; the identical altered copy makes no third
    // version.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*) FROM document")), QStringLiteral("31"));
}

// Killed anywhere in a read: the database is whole, what it holds equals a
// clean read, and the next --new goes on from there.
TEST_F(ArchiveTest, ASigkillAnywhereLeavesAWholeDatabaseAndNewCompletesIt)
{
    QTemporaryDir clean;
    const QString cleanArchive = clean.filePath(QStringLiteral("clean.sqlite"));
    // A clean read of the same 150 documents into a separate archive gives the reference rows.
    ASSERT_EQ(Reader(Simulated(150, {QStringLiteral("--archive"), cleanArchive, QStringLiteral("--all")}), clean.path())
                  .status,
              0);
    const QStringList reference = Documents(cleanArchive).split(QLatin1Char('\n'));

    // Killed at 32 points spread over the whole read, from its first
    // commits to its record's end (endRead), each checked.
    const QStringList slow =
        Simulated(150, withArchive()
                           + QStringList{QStringLiteral("--sim-faults"), QStringLiteral("latency=1ms"),
                                         QStringLiteral("--all"), QStringLiteral("--directory"), dir.path()});
    QElapsedTimer timed;
    timed.start();
    {
        // This run only times a full read: its archive and folder are swapped for throwaway ones
        // so the fixture's archive is left alone.
        QTemporaryDir whole;
        QStringList once = slow;
        // indexOf finds the archive path and dir.path() among the arguments and swaps each for a
        // path in whole.
        once[once.indexOf(archive)] = whole.filePath(QStringLiteral("timed.sqlite"));
        once[once.indexOf(dir.path())] = whole.path();
        ASSERT_EQ(Program(QStringLiteral(EJOURNAL_READ_PATH), once).status, 0);
    }
    const qint64 readMs = timed.elapsed();
    constexpr int Kills = 32;
    const QString fiscal = FiscalOf(JournalFileIn(clean.path()));
    for (int attempt = 0; attempt < Kills; ++attempt) {
        QProcess p;
        p.start(QStringLiteral(EJOURNAL_READ_PATH), slow);
        ASSERT_TRUE(p.waitForStarted());
        // Kill times run from 5 ms to about 110% of readMs, in integer milliseconds; e.g. with
        // readMs 3200, attempt 16 sleeps 5 + 16*3200*11/10/32 = 1765 ms and attempt 31 sleeps 3415
        // ms, past a full read, so the record's end is covered too.
        QThread::msleep(5 + attempt * readMs * 11 / 10 / Kills);
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        // Whatever the kill interrupted, SQLite must find the file sound.
        EXPECT_EQ(Sql(archive, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok")) << attempt;
        // Killed before its tables were made: an empty archive, made whole by the next.
        if (Sql(archive, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'document'")) != "1")
            continue;
        const QString held = Documents(archive);
        // Every row held must equal a row of the clean read: no half-written or different
        // document.
        for (const QString &row : held.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(reference.contains(row)) << "attempt " << attempt << ": " << row.left(20).toStdString();
        // Nothing stored yet, so nothing to verify.
        if (held.isEmpty())
            continue;
        // --verify must find whatever survived the kill whole, status 0.
        const ProgramRun check = Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal},
                                        dir.filePath(QStringLiteral("none")));
        EXPECT_EQ(check.status, 0) << "attempt " << attempt << "\n" << check.out.toStdString();
    }
    const QString heldBefore = Sql(archive, QStringLiteral("SELECT count(*) FROM document"));
    // At least one kill must have come late enough to leave documents, or the loop proved little.
    EXPECT_GT(heldBefore.toInt(), 0) << "no kill came after the first document";
    // --new reads from after the highest number held up to 149.
    const ProgramRun rest = Reader(Simulated(150, withArchive() + QStringList{QStringLiteral("--new")}), dir.path());
    EXPECT_EQ(rest.status, 0) << rest.err.toStdString();
    // --new goes on after the highest number: a gap left below it by a kill
    // is not there, the documents are read in order.
    EXPECT_EQ(Documents(archive).split(QLatin1Char('\n')), reference);
}

// An archive the disk refuses fails the read, naming it; nothing is lost.
TEST_F(ArchiveTest, AFullDiskUnderTheArchiveFailsTheReadNamingIt)
{
    // A small file system; where one cannot be made here, skipReason says why and the test is
    // skipped.
    SmallFileSystem small(1024);
    if (!small.skipReason().empty())
        GTEST_SKIP() << small.skipReason();
    const QString full = small.filePath(QStringLiteral("archive.sqlite"));
    // 20 documents fit and are archived.
    const ProgramRun first =
        Reader(Simulated(20, {QStringLiteral("--archive"), full, QStringLiteral("--all")}), dir.path());
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // fill() is called so the next read cannot grow the archive.
    small.fill();
    const ProgramRun refused =
        Reader(Simulated(400, {QStringLiteral("--archive"), full, QStringLiteral("--all")}), dir.path());
    // Status 3 is what these tests expect when the archive's file cannot be used, here and for the
    // cases below.
    EXPECT_EQ(refused.status, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(full)) << refused.err.toStdString();
    // No Done: the read must not report success after the archive refused.
    EXPECT_FALSE(refused.err.contains(QLatin1String("Done"))) << refused.err.toStdString();
    QFile::remove(small.filePath(QStringLiteral("filler")));
    // The failed read must leave the archive sound and keep the first read's 20 documents or more.
    EXPECT_EQ(Sql(full, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_GE(Sql(full, QStringLiteral("SELECT count(*) FROM document")).toInt(), 20);
}

TEST_F(ArchiveTest, AnArchiveThatCannotBeOpenedFailsTheReadBeforeAnyFileIsTouched)
{
    // A first read leaves a journal file in dir; its bytes are kept for the last check.
    ASSERT_EQ(Reader(Simulated(20, withArchive() + QStringList{QStringLiteral("--all")}), dir.path()).status, 0);
    const QByteArray journal = FileBytes(JournalFileIn(dir.path()));
    // A folder where the archive's file should be.
    const QString blocked = dir.filePath(QStringLiteral("blocked.sqlite"));
    // A folder at the archive's path, so opening it as a database fails.
    ASSERT_TRUE(QDir().mkpath(blocked));
    // Same folder, the blocked archive path: the read must fail at opening, before the journal
    // file is written.
    const ProgramRun r = Reader(Simulated(20, {QStringLiteral("--archive"), blocked, QStringLiteral("--numbers"),
                                               QStringLiteral("1"), QStringLiteral("2")}),
                                dir.path());
    EXPECT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(blocked)) << r.err.toStdString();
    EXPECT_EQ(FileBytes(JournalFileIn(dir.path())), journal) << "the last read's file was touched";
}

// Two readers started together into one folder: one reads, the other stops
// before touching a file; the file is one journal's, whole.
TEST_F(ArchiveTest, TwoReadersInOneFolderNeverWriteOneFileTogether)
{
    // Both start before either is waited on, with 1ms latency, so their reads overlap.
    QProcess a, b;
    const QStringList slow = withArchive()
                             + QStringList{QStringLiteral("--sim-faults"), QStringLiteral("latency=1ms"),
                                           QStringLiteral("--all"), QStringLiteral("--directory"), dir.path()};
    a.start(QStringLiteral(EJOURNAL_READ_PATH), Simulated(60, slow));
    b.start(QStringLiteral(EJOURNAL_READ_PATH), Simulated(60, slow));
    // Up to two minutes each; a hang fails the test instead of blocking it.
    ASSERT_TRUE(a.waitForFinished(120000) && b.waitForFinished(120000));
    const QList<int> statuses{a.exitCode(), b.exitCode()};
    const QString errors = QString::fromUtf8(a.readAllStandardError() + b.readAllStandardError());
    // At least one reads through; both may, if their runs did not overlap.
    EXPECT_TRUE(statuses.contains(0)) << errors.toStdString();
    // A reader that stopped with 3 must say another read is writing the journal file.
    if (statuses.contains(3)) {
        EXPECT_TRUE(errors.contains(QRegularExpression(QStringLiteral("Another read is writing Original_\\w+\\.txt"))))
            << errors.toStdString();
    }
    QTemporaryDir clean;
    // The same 60 documents read alone without the archive: the shared folder's file must equal
    // it, showing the two writers did not interleave.
    ASSERT_EQ(Reader(Simulated(60, {QStringLiteral("--no-archive"), QStringLiteral("--all")}), clean.path()).status, 0);
    EXPECT_EQ(FileBytes(JournalFileIn(dir.path())), FileBytes(JournalFileIn(clean.path())));
    // 60 documents, all version 1: the two readers did not store any document twice.
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*), max(version) FROM document")), QStringLiteral("60|1"));
    // No hidden .*.lock file may survive both readers.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden).isEmpty())
        << "a lock was left behind";
}

// The archive without the device: what it holds, and whether a journal in
// it is whole, as a checker of the numbers would ask.
TEST_F(ArchiveTest, ListAndVerifySayWhatTheArchiveHoldsAndWhatIsNotWhole)
{
    // Read in two locales: one journal, whatever the language.
    QProcess bosnian;
    // A copy of the environment with the locale overridden, for the first reader only.
    QStringList env = QProcess::systemEnvironment();
    env << QStringLiteral("LC_ALL=bs_BA.UTF-8") << QStringLiteral("LANG=bs_BA.UTF-8");
    bosnian.setEnvironment(env);
    // Reads 0 to 19 under bs_BA; its status is not checked, only that it finishes within a minute.
    bosnian.start(QStringLiteral(EJOURNAL_READ_PATH),
                  Simulated(60, withArchive()
                                    + QStringList{QStringLiteral("--numbers"), QStringLiteral("0"),
                                                  QStringLiteral("19"), QStringLiteral("--directory"), dir.path()}));
    ASSERT_TRUE(bosnian.waitForFinished(60000));
    // 25 to 59 in the default locale, leaving 20 to 24 unarchived.
    ASSERT_EQ(Reader(Simulated(60, withArchive()
                                       + QStringList{QStringLiteral("--numbers"), QStringLiteral("25"),
                                                     QStringLiteral("59")}),
                     dir.path())
                  .status,
              0);
    const ProgramRun list = Reader(withArchive() + QStringList{QStringLiteral("--list-archive")}, dir.path());
    // The gap read around is a till's documents never archived.
    EXPECT_EQ(list.status, 5) << list.err.toStdString();
    // Numbers 0 to 59 are 60, of which 55 are held, so 5 were never archived.
    EXPECT_TRUE(list.out.contains(QLatin1String("NEEDS ATTENTION: 5 of the documents its device held were never "
                                                "archived")))
        << list.out.toStdString();
    const QStringList journals = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line: both locales' reads went into one journal.
    ASSERT_EQ(journals.size(), 1) << list.out.toStdString();
    // 20 + 35 = 55 documents held, spanning 0 to 59.
    EXPECT_TRUE(journals[0].contains(
        QRegularExpression(QStringLiteral("initialised \\d{4}-\\d\\d-\\d\\d 09:05:00  55 documents, 0 to 59, "))))
        << journals[0].toStdString();
    // The first word of the listing line is the journal's fiscal number.
    const QString fiscal = journals[0].section(QLatin1Char(' '), 0, 0);

    // Each case's SQL stays in the archive for the cases after it, so every report also carries
    // the earlier faults, and all end not whole.
    struct Case
    {
        const char *name;
        // Empty for the first case, which only checks the gap the reads left.
        const char *sql; // run with sqlite3 before the check
        int status;
        const char *said; // a line of the report
    } cases[] = {
        {"a gap read", "", 5,
         "documents 20 to 24 are missing; if the device still holds them, ejournal-read --numbers 20 24 reads "
         "them into the archive"},
        {"a row deleted", "DELETE FROM document WHERE number = 40", 5,
         "document 40 is missing; if the device still holds it, ejournal-read --numbers 40 40 reads it into the "
         "archive"},
        {"lines changed", "UPDATE document SET lines = X'41' || substr(lines, 2) WHERE number = 7", 5,
         "document 7 (version 1) does not match its hash: it was changed outside the program"},
        {"a read changed", "UPDATE journal_read SET documents = 99 WHERE id = 1", 5,
         "read 1 does not match its chained hash: the archive was changed outside the program"},
        {"a date moved back", "UPDATE document SET date = '2024-12-30' WHERE number = 33", 5,
         "document 33 is dated before the document before it"},
        {"the date word moved back too", "UPDATE document SET date_word = 12702 WHERE number = 33", 5,
         "document 33 (version 1) does not match its hash: it was changed outside the program"},
        {"a read deleted", "DELETE FROM journal_read WHERE id = 2", 5,
         "read 2 is gone though its documents are held: the archive was changed outside the program"},
    };
    for (const Case &c : cases) {
        // *c.sql is the first character, so an empty string runs nothing.
        if (*c.sql)
            Sql(archive, QString::fromLatin1(c.sql));
        const ProgramRun r = Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal}, dir.path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.toStdString();
        const QStringList said = r.out.split(QLatin1Char('\n'));
        // Some line must start with the case's sentence; the report may hold others around it.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                [&c](const QString &line) { return line.startsWith(QLatin1String(c.said)); }))
            << c.name << "\n"
            << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith(QLatin1String("The journal is not whole.\n"))) << c.name;
    }
    // The JSON after all seven edits together: gaps 20 to 24 and the deleted 40, documents 7 and
    // 33 changed in version 1, read 1 broken, read 2 gone.
    const ProgramRun json =
        Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal, QStringLiteral("--json")}, dir.path());
    EXPECT_EQ(json.status, 5);
    EXPECT_TRUE(json.out.contains(QLatin1String("\"missing\":[[20,24],[40,40]]"))) << json.out.toStdString();
    EXPECT_TRUE(json.out.contains(QLatin1String("\"changed_documents\":[[7,1],[33,1]]"))) << json.out.toStdString();
    // The read changed; the read deleted, whose documents stay.
    EXPECT_TRUE(json.out.contains(QLatin1String("\"broken_reads\":[1]"))) << json.out.toStdString();
    EXPECT_TRUE(json.out.contains(QLatin1String("\"missing_reads\":[2]"))) << json.out.toStdString();
    // The last read's journal file still holds the document deleted from the archive.
    EXPECT_TRUE(json.out.contains(QLatin1String("\"journal_file_not_held\":[40]"))) << json.out.toStdString();
    // whole:false must close the object.
    EXPECT_TRUE(json.out.endsWith(QLatin1String("\"whole\":false}\n")));

    // The journal file the last read left beside the archive: one changed
    // byte in it is named by its document.
    const QString journalFile = JournalFileIn(dir.path());
    QByteArray bytes = FileBytes(journalFile);
    // The file must exceed 1800 bytes so the offset below lies well inside it.
    ASSERT_GT(bytes.size(), 18 * 20 * 5);
    const qsizetype at = 20 * 40 + 5; // line 40 of the read of 25 on: document 26 or after
    // Swapping Z and Y guarantees the byte differs from what it held, whatever that was.
    bytes[at] = bytes[at] == 'Z' ? 'Y' : 'Z';
    {
        QFile f(journalFile);
        // WriteOnly truncates, and the whole edited content is written back.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const ProgramRun edited = Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal}, dir.path());
    EXPECT_EQ(edited.status, 5);
    // Any document from 26 to 39 is accepted, so the check does not depend on exact document
    // lengths.
    EXPECT_TRUE(edited.out.contains(QRegularExpression(
        QStringLiteral("\\nOriginal_%1.txt holds document (2[6-9]|3\\d) unlike every copy the archive keeps\\n")
            .arg(fiscal))))
        << edited.out.toStdString();

    // A journal read whole, and read again: whole; an unknown one is a mistake.
    QTemporaryDir other;
    // A separate archive holding one journal read whole, twice.
    const QString whole = other.filePath(QStringLiteral("whole.sqlite"));
    for (int i = 0; i < 2; ++i)
        Reader(Simulated(30, {QStringLiteral("--archive"), whole, QStringLiteral("--all")}), other.path());
    const ProgramRun ok =
        Reader({QStringLiteral("--archive"), whole, QStringLiteral("--verify"), fiscal}, other.path());
    EXPECT_EQ(ok.status, 0) << ok.out.toStdString();
    EXPECT_TRUE(ok.out.endsWith(QLatin1String("The journal is whole.\n"))) << ok.out.toStdString();
    const ProgramRun unknown = Reader(
        {QStringLiteral("--archive"), whole, QStringLiteral("--verify"), QStringLiteral("XX000000")}, other.path());
    // An unknown fiscal number is a usage mistake, status 2.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("The archive holds no journal XX000000.")))
        << unknown.err.toStdString();
    const ProgramRun none = Reader(
        {QStringLiteral("--archive"), other.filePath(QStringLiteral("none.sqlite")), QStringLiteral("--list-archive")},
        other.path());
    // Listing an archive that does not exist fails with 3 and must not create the file.
    EXPECT_EQ(none.status, 3);
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("none.sqlite")))) << "an archive made by looking";
}

} // namespace

namespace {

// The device read and the read of the archive it filled, side by side: the
// files and what standard output got, byte for byte.
TEST_F(ArchiveTest, FromArchiveWritesWhatTheDeviceReadWrote)
{
    // Two device types, each with a number or date range and with --all.
    struct Case
    {
        const char *deviceType;
        QStringList choice;
    } cases[] = {
        {"cash-register", {QStringLiteral("--numbers"), QStringLiteral("3"), QStringLiteral("9")}},
        {"cash-register", {QStringLiteral("--all")}},
        {"fiscal-printer",
         {QStringLiteral("--dates"), QStringLiteral("2025-01-12"), QStringLiteral("09:00:00"),
          QStringLiteral("2025-01-13"), QStringLiteral("12:00:00")}},
        {"fiscal-printer", {QStringLiteral("--all")}},
    };
    for (const Case &c : cases) {
        // Names the case's device type and choice in every failure inside the loop.
        SCOPED_TRACE(c.deviceType + (" " + c.choice.join(QLatin1Char(' ')).toStdString()));
        // Fresh folders per case: the device read writes into device, --from-archive into
        // fromArchive.
        QTemporaryDir device, fromArchive;
        const QString db = device.filePath(QStringLiteral("a.sqlite"));
        const QStringList outputs{QStringLiteral("--decoded")};
        // Each case runs twice, with plain --decoded output and then with --json added; both
        // device reads go into the same archive db.
        for (const QString &format : {QString(), QStringLiteral("--json")}) {
            const QStringList more = format.isEmpty() ? outputs : outputs + QStringList{format};
            const ProgramRun read =
                Reader(Simulated(120, QStringList{QStringLiteral("--archive"), db, QStringLiteral("--device-type"),
                                                  QString::fromLatin1(c.deviceType)}
                                          + more + c.choice),
                       device.path());
            ASSERT_EQ(read.status, 0) << read.err.toStdString();
            // The fiscal number taken from the device read's journal file names the journal for
            // --from-archive.
            const QString fiscal = FiscalOf(JournalFileIn(device.path()));
            // Same output options and choice, from the archive only; stdout must match byte for
            // byte.
            const ProgramRun again =
                Reader(QStringList{QStringLiteral("--archive"), db, QStringLiteral("--from-archive"), fiscal} + more
                           + c.choice,
                       fromArchive.path());
            ASSERT_EQ(again.status, 0) << again.err.toStdString();
            EXPECT_EQ(again.out, read.out);
            EXPECT_FALSE(again.out.isEmpty());
            // The service lines waited in a file of their own while they were written: it is gone.
            EXPECT_EQ(QDir(fromArchive.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
                      QStringList());
            // Each of the three files the device read left must exist once there and be reproduced
            // identically by --from-archive.
            for (const QString &pattern : {QStringLiteral("Original_*.txt"), QStringLiteral("Original_*.idx"),
                                           QStringLiteral("Bosnian_*.txt")}) {
                const QStringList names = QDir(device.path()).entryList({pattern}, QDir::Files);
                ASSERT_EQ(names.size(), 1) << pattern.toStdString();
                const QByteArray expected = FileBytes(device.filePath(names[0]));
                EXPECT_FALSE(expected.isEmpty());
                EXPECT_TRUE(FileBytes(fromArchive.filePath(names[0])) == expected) << names[0].toStdString();
            }
        }
        // Reading the archive stored nothing in it.
        EXPECT_EQ(Sql(db, QStringLiteral("SELECT count(*) FROM journal_read")), QStringLiteral("2"));
    }
}

// What the archive lacks is said, and the status says it; a mistake in the
// choice touches no file.
TEST_F(ArchiveTest, FromArchiveSaysWhatTheArchiveLacksAndRefusesAReversedRange)
{
    // Archives 0 to 19 and 25 to 39 of 60 in two reads, leaving 20 to 24 and 40 onward out.
    for (const auto &[from, to] : {std::pair{"0", "19"}, std::pair{"25", "39"}})
        ASSERT_EQ(Reader(Simulated(60, withArchive()
                                           + QStringList{QStringLiteral("--numbers"), QString::fromLatin1(from),
                                                         QString::fromLatin1(to)}),
                         dir.path())
                      .status,
                  0);
    const QString fiscal = FiscalOf(JournalFileIn(dir.path()));
    QTemporaryDir out, device;
    // Asks 15 to 45, of which 15 to 19 and 25 to 39 are held: 5 + 15 = 20 documents.
    const ProgramRun partial =
        Reader(withArchive()
                   + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--numbers"),
                                 QStringLiteral("15"), QStringLiteral("45")},
               out.path());
    // Status 5 with a partial result, and no Done.
    EXPECT_EQ(partial.status, 5);
    EXPECT_TRUE(
        partial.err.contains(QLatin1String("ejournal-read: The archive does not hold documents 20 to 24, 40 to 45.")))
        << partial.err.toStdString();
    EXPECT_TRUE(partial.out.startsWith(QLatin1String("Found 20 documents, "))) << partial.out.toStdString();
    EXPECT_FALSE(partial.err.contains(QLatin1String("Done")));
    // The documents it holds are the device's.
    QByteArray expected;
    // The same two stretches read from the device; device is reused, so each file is taken right
    // after its run and appended in order.
    for (const auto &[from, to] : {std::pair{"15", "19"}, std::pair{"25", "39"}}) {
        ASSERT_EQ(Reader(Simulated(60, {QStringLiteral("--no-archive"), QStringLiteral("--numbers"),
                                        QString::fromLatin1(from), QString::fromLatin1(to)}),
                         device.path())
                      .status,
                  0);
        expected += FileBytes(JournalFileIn(device.path()));
    }
    const QByteArray written = FileBytes(JournalFileIn(out.path()));
    EXPECT_TRUE(written == expected) << written.size() << " bytes against " << expected.size();

    // A reversed range is refused with 2 before any file is written, so the last file stays as
    // written.
    const ProgramRun reversed =
        Reader(withArchive()
                   + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--numbers"),
                                 QStringLiteral("9"), QStringLiteral("3")},
               out.path());
    EXPECT_EQ(reversed.status, 2);
    EXPECT_TRUE(reversed.err.contains(QLatin1String("is greater than"))) << reversed.err.toStdString();
    EXPECT_TRUE(FileBytes(JournalFileIn(out.path())) == written) << "the last file was touched";
    const ProgramRun unknown =
        Reader(withArchive()
                   + QStringList{QStringLiteral("--from-archive"), QStringLiteral("XX000000"), QStringLiteral("--all")},
               out.path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("The archive holds no journal XX000000.")));
    const ProgramRun device_ = Reader(withArchive()
                                          + QStringList{QStringLiteral("--from-archive"), fiscal,
                                                        QStringLiteral("--simulator"), QStringLiteral("--all")},
                                      out.path());
    // Asking for the simulator together with --from-archive is a usage mistake, status 2.
    EXPECT_EQ(device_.status, 2) << "--from-archive reads no device";
}

} // namespace
