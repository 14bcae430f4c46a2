#include "tests/support/ArchivePrograms.h"
#include "tests/support/SmallFileSystem.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// The archive as a record an inspector can rely on: simulated journals
// kept apart, every change sqlite3 can make named, what is read back
// checked, and an archive that survives failures, many writers, a
// read-only inspector and a restored backup.
namespace {

ProgramRun ReaderWith(const QStringList &env, const QStringList &args, const QString &dir)
{
    return Program(QStringLiteral(EJOURNAL_READ_PATH), args, dir, 120000, env);
}

int Mode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList Args(std::initializer_list<const char *> args)
{
    QStringList out;
    for (const char *a : args)
        out << QString::fromLatin1(a);
    return out;
}

bool AnyLineStartsWith(const QString &text, const QString &start)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [&start](const QString &l) { return l.startsWith(start); });
}

TEST_F(ArchiveTest, SimulatedReadsStayOutOfTheFiscalArchiveAndAreMarkedWherever)
{
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString shop = dir.filePath(QStringLiteral("shop.sqlite"));
    const QStringList env{QStringLiteral("XDG_DATA_HOME=") + data, QStringLiteral("EJOURNAL_ARCHIVE=") + shop};
    const ProgramRun read = ReaderWith(env, Simulated(30, Args({"--all"})), dir.path());
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_FALSE(QFile::exists(shop)) << "a simulated read went into the shop's archive";
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/ejournal/archive.sqlite")));
    const QString simulated = data + QStringLiteral("/ejournal/simulated.sqlite");
    ASSERT_TRUE(QFile::exists(simulated));
    EXPECT_EQ(Sql(simulated, QStringLiteral("SELECT simulated FROM journal")), QStringLiteral("1"));
    // The user's data, for the user alone.
    EXPECT_EQ(Mode(data + QStringLiteral("/ejournal")), 0700);
    EXPECT_EQ(Mode(simulated), 0600);
    QProcess running;
    QStringList environment = QProcess::systemEnvironment();
    environment << env;
    running.setEnvironment(environment);
    running.start(
        QStringLiteral(EJOURNAL_READ_PATH),
        Simulated(300, Args({"--sim-faults", "latency=1ms", "--all", "--directory"}) + QStringList{dir.path()}));
    // While a read writes it: its log and shared memory, for the user alone too.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(simulated + QStringLiteral("-wal")) && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(Mode(simulated + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(Mode(simulated + QStringLiteral("-shm")), 0600);
    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitCode(), 0);

    // Listed, checked and read back as simulated.
    const ProgramRun list = ReaderWith(env, Args({"--simulator", "--list-archive"}), dir.path());
    EXPECT_TRUE(list.out.contains(QLatin1String("(simulated journal)"))) << list.out.toStdString();
    const ProgramRun json = ReaderWith(env, Args({"--simulator", "--list-archive", "--json"}), dir.path());
    EXPECT_TRUE(json.out.contains(QLatin1String("\"simulated\":true"))) << json.out.toStdString();
    const QString fiscal = list.out.section(QLatin1Char(' '), 0, 0);
    const ProgramRun back =
        ReaderWith(env,
                   QStringList{QStringLiteral("--archive"), simulated, QStringLiteral("--from-archive"), fiscal,
                               QStringLiteral("--all"), QStringLiteral("--json"), QStringLiteral("--csv"),
                               dir.filePath(QStringLiteral("back.csv")), QStringLiteral("--xlsx"),
                               dir.filePath(QStringLiteral("back.xlsx"))},
                   dir.path());
    EXPECT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_TRUE(back.out.endsWith(QLatin1String("\"simulated\":true}\n"))) << back.out.right(200).toStdString();
    // The workbook's own properties name it so, as unzip shows them.
    const ProgramRun properties =
        Program(QStringLiteral("unzip"),
                {QStringLiteral("-p"), dir.filePath(QStringLiteral("back.xlsx")), QStringLiteral("docProps/core.xml")});
    EXPECT_TRUE(properties.out.contains(QLatin1String("(simulated journal)"))) << properties.out.toStdString();

    // Into an archive named on purpose: marked there too, and a merge keeps the mark.
    ASSERT_EQ(Reader(Simulated(30, withArchive() + Args({"--all"})), dir.path()).status, 0);
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT simulated FROM journal")), QStringLiteral("1"));
    const QString merged = dir.filePath(QStringLiteral("merged.sqlite"));
    ASSERT_EQ(
        Reader({QStringLiteral("--archive"), merged, QStringLiteral("--merge-archive"), archive}, dir.path()).status,
        0);
    EXPECT_EQ(Sql(merged, QStringLiteral("SELECT simulated FROM journal")), QStringLiteral("1"));
    // A fiscal journal of the same identity is never mixed with it.
    ASSERT_EQ(Sql(merged, QStringLiteral("UPDATE journal SET simulated = 0")), QString());
    const ProgramRun mixed =
        Reader(Simulated(30, {QStringLiteral("--archive"), merged, QStringLiteral("--all")}), dir.path());
    EXPECT_EQ(mixed.status, 3);
    EXPECT_TRUE(mixed.err.contains(QLatin1String("a simulated journal is not mixed with it")))
        << mixed.err.toStdString();
}

// Two journals read whole; each case changes a copy with sqlite3 as
// someone behind the program's back would, and the check names it.
TEST_F(ArchiveTest, VerifyNamesEveryChangeTheArchiveCanSee)
{
    ASSERT_EQ(Reader(Simulated(60, withArchive() + Args({"--all"})), dir.path()).status, 0);
    ASSERT_EQ(Reader(QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"), QStringLiteral("6"),
                                 QStringLiteral("--sim-documents"), QStringLiteral("80"), QStringLiteral("--all")}
                         + withArchive(),
                     dir.path())
                  .status,
              0);
    const QString first = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal WHERE id = 1"));
    const QString second = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal WHERE id = 2"));
    struct Case
    {
        const char *name;
        const char *sql;
        const char *said; // the start of a line of the report; none: whole
        const char *notSaid = "";
    } cases[] = {
        {"untouched", "", ""},
        {"documents of another journal", "UPDATE document SET journal_id = 1 WHERE journal_id = 2 AND number >= 70",
         "document 70 (version 1) was read from another journal"},
        {"the client number", "UPDATE journal SET client = 'XX99999999999' WHERE id = 1",
         "the journal's own fields (client, initialisation, line width or simulated mark) are not those its reads "
         "recorded",
         "document 0 (version 1) does not match"},
        {"the line width", "UPDATE journal SET line_width = 32 WHERE id = 1",
         "the journal's line width says 32 characters, but its documents were read 18 characters wide",
         "document 0 (version 1) does not match"},
        {"the simulated mark", "UPDATE journal SET simulated = 0 WHERE id = 1", "the journal's own fields"},
        {"a completed read's hash", "UPDATE journal_read SET hash = NULL WHERE id = 1", "read 1 of ",
         "read 1 never ended"},
        {"a hash scheme", "UPDATE journal_read SET hash_scheme = 1 WHERE id = 1",
         "read 1 does not match its chained hash"},
        {"everything but the journal",
         "DELETE FROM service_line WHERE document_id IN (SELECT id FROM document WHERE journal_id = 1);"
         " DELETE FROM document WHERE journal_id = 1; DELETE FROM journal_read WHERE journal_id = 1",
         "the journal has no reads"},
        {"the documents but the reads",
         "DELETE FROM service_line WHERE document_id IN (SELECT id FROM document WHERE journal_id = 1);"
         " DELETE FROM document WHERE journal_id = 1",
         "the journal holds no documents, though its reads handed 60 over"},
        {"a copy kept twice",
         "INSERT INTO document (journal_id, number, version, date, time, date_word, time_word, type, line_count,"
         " lines, read_id, sha256) SELECT journal_id, number, 2, date, time, date_word, time_word, type,"
         " line_count, lines, read_id, sha256 FROM document WHERE journal_id = 1 AND number = 5",
         "document 5 is kept twice with the same content", "document 5 was read with two different contents"},
    };
    for (const Case &c : cases) {
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(archive, copy));
        if (*c.sql)
            Sql(copy, QString::fromLatin1(c.sql));
        const ProgramRun r =
            Reader({QStringLiteral("--archive"), copy, QStringLiteral("--verify"), first}, dir.filePath("none"));
        if (!*c.said) {
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out.toStdString();
            EXPECT_TRUE(r.out.endsWith(QLatin1String("The journal is whole.\n"))) << c.name;
            continue;
        }
        EXPECT_EQ(r.status, 5) << c.name << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(AnyLineStartsWith(r.out, QLatin1String(c.said))) << c.name << "\n" << r.out.toStdString();
        if (*c.notSaid) {
            EXPECT_FALSE(r.out.contains(QLatin1String(c.notSaid))) << c.name << "\n" << r.out.toStdString();
        }
    }
    // The journal the documents were taken from names the read they left.
    Sql(archive, QStringLiteral("UPDATE document SET journal_id = 1 WHERE journal_id = 2 AND number >= 70"));
    const ProgramRun left = Reader(withArchive() + QStringList{QStringLiteral("--verify"), second}, dir.path());
    EXPECT_EQ(left.status, 5);
    EXPECT_TRUE(AnyLineStartsWith(left.out, QStringLiteral("read 2 does not match its chained hash")))
        << left.out.toStdString();
    // And reading the first journal back never hands them out as its own.
    QTemporaryDir back;
    const ProgramRun read =
        Reader(withArchive()
                   + QStringList{QStringLiteral("--from-archive"), first, QStringLiteral("--numbers"),
                                 QStringLiteral("58"), QStringLiteral("72")},
               back.path());
    EXPECT_EQ(read.status, 5);
    EXPECT_TRUE(read.err.contains(QLatin1String("Documents 70 to 72 do not match their hashes")))
        << read.err.toStdString();
    EXPECT_TRUE(read.out.startsWith(QLatin1String("Found 2 documents"))) << read.out.toStdString();
}

// An archive the program wrote before hashes named their journal: made here
// as that version made it (its tables, user_version 1, its hashes), it
// verifies whole, read-only and after a new read has upgraded it.
TEST_F(ArchiveTest, AnArchiveOfTheFirstHashSchemeVerifiesAndGoesOn)
{
    const ProgramRun made =
        Program(QStringLiteral("python3"),
                {QStringLiteral(EJOURNAL_SOURCE_DIR "/tests/archive/FirstSchemeArchive.py"), archive});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QByteArray before = FileBytes(archive);

    const ProgramRun readOnly = Reader(withArchive() + Args({"--verify", "AB123456"}), dir.path());
    EXPECT_EQ(readOnly.status, 0) << readOnly.out.toStdString() << readOnly.err.toStdString();
    EXPECT_FALSE(readOnly.out.contains(QLatin1String("simulated"))) << "an old archive was relabelled";
    EXPECT_TRUE(FileBytes(archive) == before) << "checking changed the archive";
    // One byte of a line changed: the old scheme still catches it.
    const QString copy = dir.filePath(QStringLiteral("changed.sqlite"));
    ASSERT_TRUE(QFile::copy(archive, copy));
    Sql(copy, QStringLiteral("UPDATE document SET lines = X'41' || substr(lines, 2) WHERE number = 1"));
    const ProgramRun changed =
        Reader({QStringLiteral("--archive"), copy, QStringLiteral("--verify"), QStringLiteral("AB123456")}, dir.path());
    EXPECT_EQ(changed.status, 5);
    EXPECT_TRUE(changed.out.contains(QLatin1String("document 1 (version 1) does not match its hash")));

    // A read upgrades it; the old journal still verifies, the new one too.
    ASSERT_EQ(Reader(Simulated(20, withArchive() + Args({"--all"})), dir.path()).status, 0);
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT group_concat(hash_scheme) FROM journal_read")),
              QStringLiteral("1,2"));
    EXPECT_EQ(Sql(archive, QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    EXPECT_EQ(Reader(withArchive() + Args({"--verify", "AB123456"}), dir.path()).status, 0);
}

// A line of one document changed behind the program's back: read back by
// the reader and merged, it is named and never handed out.
TEST_F(ArchiveTest, WhatIsReadBackIsCheckedAndAChangedDocumentIsNotHandedOut)
{
    ASSERT_EQ(Reader(Simulated(40, withArchive() + Args({"--all"})), dir.path()).status, 0);
    const QString fiscal = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal"));
    Sql(archive, QStringLiteral("UPDATE document SET lines = X'5A5A5A5A5A5A' || substr(lines, 7) WHERE number = 30"));
    QTemporaryDir back;
    const ProgramRun r =
        Reader(withArchive()
                   + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--numbers"),
                                 QStringLiteral("29"), QStringLiteral("31"), QStringLiteral("--decoded")},
               back.path());
    EXPECT_EQ(r.status, 5) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("Documents 30 do not match their hashes"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("Done")));
    const QByteArray journal = FileBytes(JournalFileIn(back.path()));
    EXPECT_FALSE(journal.contains("ZZZZZZ")) << "the changed line was written";
    const QString lines = Sql(archive, QStringLiteral("SELECT sum(line_count) FROM document WHERE number IN (29, 31)"));
    EXPECT_EQ(QString::number(journal.count("\r\n")), lines);
    EXPECT_FALSE(FileBytes(back.filePath(QStringLiteral("Bosnian_%1.txt").arg(fiscal))).contains("ZZZZZZ"));

    const QString target = dir.filePath(QStringLiteral("target.sqlite"));
    const ProgramRun merge =
        Reader({QStringLiteral("--archive"), target, QStringLiteral("--merge-archive"), archive}, dir.path());
    EXPECT_EQ(merge.status, 5) << merge.err.toStdString();
    EXPECT_TRUE(merge.err.contains(QLatin1String("Documents 30 of %1 do not match their hashes").arg(fiscal)))
        << merge.err.toStdString();
    EXPECT_EQ(Sql(target, QStringLiteral("SELECT count(*), sum(number = 30) FROM document")), QStringLiteral("39|0"));
}

// A text that counts says one thing in the singular: the English plural
// forms are compiled into the reader.
TEST_F(ArchiveTest, ACountOfOneIsSaidInTheSingular)
{
    ASSERT_EQ(Reader(Simulated(20, withArchive() + Args({"--numbers", "0", "9", "--quiet"})), dir.path()).status, 0);
    const QString fiscal = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal"));
    const struct
    {
        const char *from, *to, *said;
    } cases[] = {
        {"12", "12", "The archive does not hold document 12."},
        {"12", "13", "The archive does not hold documents 12 to 13."},
        {"8", "11", "The archive does not hold documents 10 to 11."},
    };
    for (const auto &c : cases) {
        QTemporaryDir back;
        const ProgramRun r =
            Reader(withArchive()
                       + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--numbers"),
                                     QLatin1String(c.from), QLatin1String(c.to)},
                   back.path());
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << c.from << "-" << c.to << ": " << r.err.toStdString();
    }
}

// A merge between two files goes inside the database, under the rules of a
// read all the same: what the target lacks goes over as it is (two
// versions of one number together, their service lines with them), a
// number the target keeps with other content gets a second version and is
// said, a second merge copies nothing, and the target checks whole.
TEST_F(ArchiveTest, AMergeBetweenFilesCopiesInBulkUnderTheRulesOfARead)
{
    const QString source = dir.filePath(QStringLiteral("till.sqlite"));
    for (const QStringList &read : {Args({"--all"}), Args({"--sim-alter", "12", "--numbers", "10", "14"})})
        ASSERT_EQ(Reader(Simulated(60, QStringList{QStringLiteral("--archive"), source} + read), dir.path()).status, 0);
    // The target read 0 to 20 of the same journal, 15 with other content.
    QTemporaryDir other;
    ASSERT_EQ(
        Reader(Simulated(60, withArchive() + Args({"--sim-alter", "15", "--numbers", "0", "20"})), other.path()).status,
        0);
    const QString fiscal = Sql(source, QStringLiteral("SELECT fiscal_memory FROM journal"));

    const ProgramRun merge = Reader(withArchive() + QStringList{QStringLiteral("--merge-archive"), source}, dir.path());
    ASSERT_EQ(merge.status, 0) << merge.err.toStdString();
    // 21 to 59, the second version of 12 and the source's 15.
    EXPECT_TRUE(merge.out.startsWith(QLatin1String("Copied 41 documents of 1 journal"))) << merge.out.toStdString();
    EXPECT_TRUE(merge.err.contains(QLatin1String("Document 15 differs from the copy read on")))
        << merge.err.toStdString();
    EXPECT_TRUE(merge.err.contains(QLatin1String("Document 12 differs from the copy read on")))
        << merge.err.toStdString();
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT number, version FROM document WHERE version > 1 ORDER BY number")),
              QStringLiteral("12|2\n15|2"));
    // What went over in bulk is the source's, byte for byte, service lines and hashes too.
    const QString copied = QStringLiteral(
        "SELECT d.number, d.version, hex(d.lines), hex(d.sha256), d.date, d.time, d.date_word, d.time_word, d.type,"
        " (SELECT group_concat(hex(bytes), '.') FROM (SELECT bytes FROM service_line WHERE document_id = d.id"
        " ORDER BY position)) FROM document d WHERE d.number > 20 ORDER BY d.number, d.version");
    EXPECT_EQ(Sql(archive, copied), Sql(source, copied));
    EXPECT_NE(Sql(archive, QStringLiteral("SELECT count(*) FROM service_line s JOIN document d ON d.id = s.document_id"
                                          " WHERE d.number > 20")),
              QStringLiteral("0"))
        << "the fixture has no service lines to copy";
    const QString reads = QStringLiteral("SELECT count(*), sum(mode = 'merge') FROM journal_read");
    EXPECT_EQ(Sql(archive, reads), QStringLiteral("2|1"));

    const ProgramRun again = Reader(withArchive() + QStringList{QStringLiteral("--merge-archive"), source}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QStringLiteral("Nothing to copy from %1.\n").arg(source));
    EXPECT_EQ(Sql(archive, reads), QStringLiteral("2|1"));

    const ProgramRun verify = Reader(withArchive() + QStringList{QStringLiteral("--verify"), fiscal}, dir.path());
    // Every hash holds; the two numbers read with two contents are all it
    // says, and they are why it is not whole.
    EXPECT_EQ(verify.status, 5) << verify.out.toStdString();
    EXPECT_TRUE(verify.out.endsWith(QLatin1String("document 12 was read with two different contents; both are kept\n"
                                                  "document 15 was read with two different contents; both are kept\n"
                                                  "The journal is not whole.\n")))
        << verify.out.toStdString();
    EXPECT_EQ(verify.out.count(QLatin1Char('\n')), 4) << verify.out.toStdString();
    // Read back, the target gives the journal the source gives: the latest
    // version of each number, the same lines.
    QTemporaryDir fromTarget, fromSource;
    for (const auto &[file, folder] : {std::pair{archive, fromTarget.path()}, std::pair{source, fromSource.path()}})
        ASSERT_EQ(Reader({QStringLiteral("--archive"), file, QStringLiteral("--from-archive"), fiscal,
                          QStringLiteral("--all")},
                         folder)
                      .status,
                  0);
    EXPECT_EQ(FileBytes(JournalFileIn(fromTarget.path())), FileBytes(JournalFileIn(fromSource.path())));
}

// An archive that cannot be written (a read-only medium, or for another
// user a file without write permission; a full file system below): the
// read fails before any file is touched, and the last read's files stay
// byte for byte. The same archive read-only is still listed, checked and
// read back, as an inspector with read access would.
TEST_F(ArchiveTest, AnArchiveThatCannotBeWrittenCostsTheLastReadNothingAndStillReads)
{
    SmallFileSystem medium(4096);
    const bool root = geteuid() == 0;
    if (root && !medium.skipReason().empty())
        GTEST_SKIP() << medium.skipReason();
    const QString folder = root ? medium.filePath(QStringLiteral("records")) : dir.filePath(QStringLiteral("records"));
    const QString held = folder + QStringLiteral("/archive.sqlite");
    ASSERT_EQ(Reader(Simulated(50, {QStringLiteral("--archive"), held, QStringLiteral("--all")}), dir.path()).status,
              0);
    const QString journalFile = JournalFileIn(dir.path());
    const QString indexFile = journalFile.chopped(4) + QStringLiteral(".idx");
    const QByteArray journal = FileBytes(journalFile), index = FileBytes(indexFile);
    ASSERT_FALSE(journal.isEmpty());
    ASSERT_FALSE(index.isEmpty());
    if (root) {
        ASSERT_TRUE(medium.makeReadOnly()) << "the tmpfs could not be mounted read-only again";
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(held).constData(), 0444), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    const ProgramRun refused =
        Reader(Simulated(50, {QStringLiteral("--archive"), held, QStringLiteral("--numbers"), QStringLiteral("3"),
                              QStringLiteral("9"), QStringLiteral("--decoded")}),
               dir.path());
    EXPECT_EQ(refused.status, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(held)) << refused.err.toStdString();
    EXPECT_TRUE(FileBytes(journalFile) == journal) << "the last read's journal file was touched";
    EXPECT_TRUE(FileBytes(indexFile) == index) << "the last read's index was touched";

    const QString fiscal = FiscalOf(journalFile);
    QTemporaryDir out;
    for (const QStringList &verb :
         {QStringList{QStringLiteral("--list-archive")}, QStringList{QStringLiteral("--verify"), fiscal},
          QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--all")}}) {
        const ProgramRun r = Reader(QStringList{QStringLiteral("--archive"), held} + verb, out.path());
        EXPECT_EQ(r.status, 0) << verb.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(FileBytes(JournalFileIn(out.path())) == journal);
    if (!root) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(held).constData(), 0644);
    }
}

TEST_F(ArchiveTest, AFullFileSystemUnderTheArchiveCostsTheLastReadNothing)
{
    SmallFileSystem small(1024);
    if (!small.skipReason().empty())
        GTEST_SKIP() << small.skipReason();
    const QString full = small.filePath(QStringLiteral("archive.sqlite"));
    ASSERT_EQ(Reader(Simulated(40, {QStringLiteral("--archive"), full, QStringLiteral("--all")}), dir.path()).status,
              0);
    const QByteArray journal = FileBytes(JournalFileIn(dir.path()));
    small.fill();
    const ProgramRun refused =
        Reader(Simulated(400, {QStringLiteral("--archive"), full, QStringLiteral("--all")}), dir.path());
    EXPECT_EQ(refused.status, 3) << refused.err.toStdString();
    EXPECT_TRUE(FileBytes(JournalFileIn(dir.path())) == journal) << "the last read's journal file was touched";
}

// Five readers (two of one journal, into two folders) and a merge, all at
// once into one new archive: each waits its turn, none fails, nothing is lost.
TEST_F(ArchiveTest, FiveReadersAndAMergeIntoOneArchiveAtOnce)
{
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("till.sqlite"));
    ASSERT_EQ(Reader(QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"), QStringLiteral("21"),
                                 QStringLiteral("--sim-documents"), QStringLiteral("1500"), QStringLiteral("--all"),
                                 QStringLiteral("--archive"), source},
                     elsewhere.path())
                  .status,
              0);
    struct Run
    {
        QTemporaryDir folder;
        QProcess process;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const char *seed : {"11", "12", "13", "13", "14"}) {
        auto run = std::make_unique<Run>();
        run->process.start(QStringLiteral(EJOURNAL_READ_PATH),
                           QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"),
                                       QString::fromLatin1(seed), QStringLiteral("--sim-documents"),
                                       QStringLiteral("600"), QStringLiteral("--sim-faults"),
                                       QStringLiteral("latency=1ms"), QStringLiteral("--all"),
                                       QStringLiteral("--directory"), run->folder.path()}
                               + withArchive());
        runs.push_back(std::move(run));
    }
    auto merge = std::make_unique<Run>();
    QThread::msleep(300);
    merge->process.start(QStringLiteral(EJOURNAL_READ_PATH),
                         withArchive() + QStringList{QStringLiteral("--merge-archive"), source});
    runs.push_back(std::move(merge));
    for (auto &run : runs) {
        ASSERT_TRUE(run->process.waitForFinished(300000));
        EXPECT_EQ(run->process.exitCode(), 0) << run->process.readAllStandardError().toStdString();
    }
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*), count(DISTINCT journal_id) FROM document")),
              QStringLiteral("3900|5"));
    EXPECT_EQ(Sql(archive, QStringLiteral("SELECT count(*) FROM journal_read WHERE outcome = 'completed'")),
              QStringLiteral("6"));
    EXPECT_EQ(Sql(archive, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// Backups made the usual ways are the archive again; a database of
// another program is refused and left as it was.
TEST_F(ArchiveTest, BackupsRestoreAndAForeignDatabaseIsRefused)
{
    ASSERT_EQ(Reader(Simulated(30, withArchive() + Args({"--all"})), dir.path()).status, 0);
    const QString fiscal = Sql(archive, QStringLiteral("SELECT fiscal_memory FROM journal"));
    const QString dumped = dir.filePath(QStringLiteral("dumped.sqlite"));
    const QString backedUp = dir.filePath(QStringLiteral("backup.sqlite"));
    const QString vacuumed = dir.filePath(QStringLiteral("vacuumed.sqlite"));
    QProcess dump;
    dump.setStandardOutputProcess(new QProcess(&dump));
    QProcess load;
    dump.setStandardOutputProcess(&load);
    dump.start(QStringLiteral("sqlite3"), {archive, QStringLiteral(".dump")});
    load.start(QStringLiteral("sqlite3"), {dumped});
    ASSERT_TRUE(dump.waitForFinished() && load.waitForFinished());
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
    Sql(archive, QStringLiteral(".backup '%1'").arg(backedUp));
    Sql(archive, QStringLiteral("VACUUM INTO '%1'").arg(vacuumed));
    EXPECT_EQ(Sql(dumped, QStringLiteral("PRAGMA user_version")), QStringLiteral("0")) << ".dump carries it now";
    for (const QString &restored : {dumped, backedUp, vacuumed}) {
        const ProgramRun r = Reader({QStringLiteral("--archive"), restored, QStringLiteral("--verify"), fiscal},
                                    dir.filePath(QStringLiteral("none")));
        EXPECT_EQ(r.status, 0) << restored.toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
        // And a read goes on in it.
        QTemporaryDir readInto;
        const ProgramRun read =
            Reader(Simulated(40, {QStringLiteral("--archive"), restored, QStringLiteral("--new")}), readInto.path());
        EXPECT_EQ(read.status, 0) << restored.toStdString() << ": " << read.err.toStdString();
        EXPECT_EQ(Reader({QStringLiteral("--archive"), restored, QStringLiteral("--verify"), fiscal},
                         dir.filePath(QStringLiteral("none")))
                      .status,
                  0);
    }

    const QString foreign = dir.filePath(QStringLiteral("foreign.sqlite"));
    Sql(foreign, QStringLiteral("CREATE TABLE invoice (id INTEGER PRIMARY KEY, total TEXT); INSERT INTO invoice VALUES "
                                "(1, '10,00')"));
    const QByteArray before = FileBytes(foreign);
    const ProgramRun refused = Reader(Simulated(10, {QStringLiteral("--archive"), foreign, QStringLiteral("--all")}),
                                      dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(refused.err.contains(QLatin1String("it is not an archive of this program")))
        << refused.err.toStdString();
    EXPECT_TRUE(FileBytes(foreign) == before) << "another program's database was changed";
}

// A name the user wrote is what the message names, whatever is wrong with it.
TEST_F(ArchiveTest, AnArchivesNameIsSaidAsTheUserWroteIt)
{
    const QString name = QStringLiteral("postgresql://till@127.0.0.1:notaport/shops");
    const ProgramRun r = Reader({QStringLiteral("--archive"), name, QStringLiteral("--list-archive")}, dir.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("The archive \"%1\" could not be used").arg(name)))
        << r.err.toStdString();
    const ProgramRun secret =
        Reader({QStringLiteral("--archive"), QStringLiteral("postgresql://till:hunter2@127.0.0.1:notaport/shops"),
                QStringLiteral("--list-archive")},
               dir.path());
    EXPECT_FALSE(secret.err.contains(QLatin1String("hunter2"))) << secret.err.toStdString();
}

} // namespace
