/*
 * Runs the built reader program as a child process against a PostgreSQL server that the fixture
 * provides, and checks its exit status, its output, the files it writes and the server's tables
 * through psql. ProgramRun holds one run's result. Environment, StartReader, Finish and Reader
 * start a run and wait for it, and Simulated puts the simulator's seed and document count in front
 * of the other arguments. Each test starts from a fresh "shops" database, or is skipped when the
 * server is not usable. Tests that need runs side by side start every process before they wait for
 * any of them.
 */
#include "tests/support/PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/JournalFiles.h"

#include <cstring>

#include <gtest/gtest.h>

// The archive on a real PostgreSQL server the test starts itself: many
// tills at once, a server that goes away, one archive into another, and no
// password anywhere it should not be.
namespace {

// Result of one finished reader run. status stays -1 until Finish sets it from the process's exit
// code.
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// The inherited PGPASSWORD is always removed first, so a child sees only the password passed here.
// With the default empty password it sees none, which the test without a password relies on.
QProcessEnvironment Environment(const QString &password = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

// Uses EXPECT rather than ASSERT, so a reader that fails to start within 30 seconds is reported
// and the test goes on to Finish.
void StartReader(QProcess &p, const QStringList &args, const QString &password = {})
{
    p.setProcessEnvironment(Environment(password));
    p.start(QStringLiteral(EJOURNAL_READ_PATH), args);
    EXPECT_TRUE(p.waitForStarted(30000));
}

// Waits up to three minutes, then collects stdout and stderr as UTF-8. Both are read only after
// the process has ended.
ProgramRun Finish(QProcess &p)
{
    EXPECT_TRUE(p.waitForFinished(180000)) << "the reader did not finish";
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Starts a reader and waits for it in one call, for runs that need nothing done while they are
// running.
ProgramRun Reader(const QStringList &args, const QString &password = {})
{
    QProcess p;
    StartReader(p, args, password);
    return Finish(p);
}

// For example, Simulated(7, 2500, x) gives "--simulator --sim-seed 7 --sim-documents 2500"
// followed by x. The tests treat the same seed as the same device, comparing a read from the
// archive with a second read from the device.
QStringList Simulated(int seed, int documents, const QStringList &more)
{
    return QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"), QString::number(seed),
                       QStringLiteral("--sim-documents"), QString::number(documents)}
           + more;
}

class ServerArchive : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skips the test, with the reason the server gives, when no usable server could be
        // started.
        if (!server.usable())
            GTEST_SKIP() << server.skipReason();
        // A failed ASSERT in SetUp ends the test before its body runs, so no test runs without the
        // "shops" database.
        ASSERT_TRUE(server.createDatabase(QStringLiteral("shops"))) << server.lastOutput().toStdString();
        // The socket URL is passed as --archive, so every run in a test uses the same database.
        archive = server.socketUrl(QStringLiteral("shops"));
    }
    // Returns psql's output for one statement. The tests compare it with strings such as "3|3",
    // with the columns joined by '|'.
    QString sql(const QString &statement) { return server.psql(QStringLiteral("shops"), statement); }

    PostgresServer server;
    QString archive;
};

// Three tills read into one server at the same time; each journal is its
// own, and reads back as its device read wrote it.
TEST_F(ServerArchive, ThreeTillsReadIntoOneServerAtOnce)
{
    QTemporaryDir tills[3];
    QProcess readers[3];
    // All three readers start before any is waited for, so they write to the server at the same
    // time. Seeds 31 to 33 give three different devices.
    for (int i = 0; i < 3; ++i)
        StartReader(readers[i], Simulated(31 + i, 400,
                                          {QStringLiteral("--archive"), archive, QStringLiteral("--directory"),
                                           tills[i].path(), QStringLiteral("--all")}));
    for (int i = 0; i < 3; ++i) {
        const ProgramRun r = Finish(readers[i]);
        ASSERT_EQ(r.status, 0) << "till " << i << ": " << r.err.toStdString();
    }
    // Three journals with three distinct fiscal memories show that no till's read landed in
    // another's journal.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), count(DISTINCT fiscal_memory) FROM journal")),
              QStringLiteral("3|3"));
    // 3 tills × 400 documents = 1200.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM document")), QStringLiteral("1200"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM journal_read WHERE outcome = 'completed'")),
              QStringLiteral("3"));
    // Each journal is read back from the server into an empty directory and must match the till's
    // file byte for byte, then verified against the till's directory.
    for (int i = 0; i < 3; ++i) {
        const QString journal = JournalFileIn(tills[i].path());
        ASSERT_FALSE(journal.isEmpty());
        QTemporaryDir back;
        const ProgramRun r =
            Reader({QStringLiteral("--archive"), archive, QStringLiteral("--from-archive"), FiscalOf(journal),
                    QStringLiteral("--all"), QStringLiteral("--directory"), back.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(FileBytes(JournalFileIn(back.path())) == FileBytes(journal)) << "till " << i;
        const ProgramRun verify = Reader({QStringLiteral("--archive"), archive, QStringLiteral("--verify"),
                                          FiscalOf(journal), QStringLiteral("--directory"), tills[i].path()});
        EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
    }
    const ProgramRun list = Reader({QStringLiteral("--archive"), archive, QStringLiteral("--list-archive")});
    // One line per journal in the listing: three newlines for three tills.
    EXPECT_EQ(list.out.count(QLatin1Char('\n')), 3) << list.out.toStdString();
}

// The server goes away in the middle of a read: the read fails with the
// reason (status 3), what was committed stays, and --new completes it.
TEST_F(ServerArchive, AServerLostInTheMiddleOfAReadFailsItAndNewCompletesIt)
{
    QTemporaryDir dir;
    // The same archive and directory arguments are used again for the --new run after the server
    // is back.
    const QStringList read = {QStringLiteral("--archive"), archive, QStringLiteral("--directory"), dir.path()};
    QProcess reader;
    // 2500 documents with 1 ms of added latency keep the read running long enough for the server
    // to be stopped partway through.
    StartReader(reader, Simulated(7, 2500,
                                  read
                                      + QStringList{QStringLiteral("--sim-faults"), QStringLiteral("latency=1ms"),
                                                    QStringLiteral("--all")}));
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms until at least 100 documents are committed, giving up after 60 seconds.
    while (sql(QStringLiteral("SELECT count(*) FROM document")).toInt() < 100 && waited.elapsed() < 60000)
        QThread::msleep(50);
    // If the reader has already exited, stopping the server would test nothing, so the test stops
    // here.
    ASSERT_EQ(reader.state(), QProcess::Running) << "the read ended before the server went";
    ASSERT_TRUE(server.stop(true)) << server.lastOutput().toStdString();
    const ProgramRun failed = Finish(reader);
    // Losing the server mid-read must give exit status 3.
    EXPECT_EQ(failed.status, 3) << failed.err.toStdString();
    EXPECT_TRUE(
        failed.err.contains(QStringLiteral("ejournal-read: The archive \"%1\" could not be used: ").arg(archive)))
        << failed.err.toStdString();
    // Neither a completion message nor Qt's own QSqlQuery warnings may reach stderr.
    EXPECT_FALSE(failed.err.contains(QLatin1String("Done"))) << failed.err.toStdString();
    EXPECT_FALSE(failed.err.contains(QLatin1String("QSqlQuery"))) << "Qt's own warnings: " << failed.err.toStdString();
    // The journal file, its index and the message count the same whole lines.
    const QByteArray journal = FileBytes(JournalFileIn(dir.path()));
    // The index sits next to the journal file, with its last four characters replaced by ".idx",
    // for example "Original_X.txt" becomes "Original_X.idx".
    const QByteArray index = FileBytes(JournalFileIn(dir.path()).chopped(4) + QStringLiteral(".idx"));
    // At least 32 bytes, because eight bytes are read at offset 24.
    ASSERT_GE(index.size(), 32);
    qint64 indexed = 0;
    // Copies the eight bytes at offset 24 in host byte order as the count of lines the index
    // holds.
    std::memcpy(&indexed, index.constData() + 24, 8);
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("the (\\d+) lines received are kept")).match(failed.out + failed.err);
    ASSERT_TRUE(said.hasMatch()) << failed.out.toStdString() << failed.err.toStdString();
    // Each journal line here is 20 bytes, so a 40000-byte file must hold exactly 2000 indexed
    // lines, matching the count in the message.
    EXPECT_EQ(journal.size() % 20, 0);
    EXPECT_EQ(journal.size() / 20, indexed);
    EXPECT_EQ(said.captured(1).toLongLong(), indexed);

    // The server is started again on the same data, so what the interrupted read committed can be
    // counted.
    ASSERT_TRUE(server.start()) << server.lastOutput().toStdString();
    const int kept = sql(QStringLiteral("SELECT count(*) FROM document")).toInt();
    // At least the 100 documents waited for, and fewer than the 2500 the device holds.
    EXPECT_GE(kept, 100);
    EXPECT_LT(kept, 2500);
    // What was committed is the device's, document for document.
    const QString fiscal = FiscalOf(JournalFileIn(dir.path()));
    QTemporaryDir fromArchive, fromDevice;
    // Documents 0 to kept-1, for example "--numbers 0 639" when 640 were kept. A successful read
    // of that range is taken to show there is no gap.
    const QString last = QString::number(kept - 1);
    ASSERT_EQ(Reader({QStringLiteral("--archive"), archive, QStringLiteral("--from-archive"), fiscal,
                      QStringLiteral("--numbers"), QStringLiteral("0"), last, QStringLiteral("--directory"),
                      fromArchive.path()})
                  .status,
              0)
        << "the documents kept run without a gap";
    // The same seed read straight from the device with --no-archive gives the reference bytes for
    // the same range.
    ASSERT_EQ(Reader(Simulated(7, 2500,
                               {QStringLiteral("--no-archive"), QStringLiteral("--numbers"), QStringLiteral("0"), last,
                                QStringLiteral("--directory"), fromDevice.path()}))
                  .status,
              0);
    EXPECT_TRUE(FileBytes(JournalFileIn(fromArchive.path())) == FileBytes(JournalFileIn(fromDevice.path())));

    const ProgramRun more = Reader(Simulated(7, 2500, read + QStringList{QStringLiteral("--new")}));
    ASSERT_EQ(more.status, 0) << more.err.toStdString();
    // --new finds only the documents the interrupted read did not commit: 2500 - kept.
    EXPECT_TRUE(more.out.startsWith(QStringLiteral("Found %1 documents").arg(2500 - kept))) << more.out.toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), min(number), max(number) FROM document")),
              QStringLiteral("2500|0|2499"));
    const ProgramRun verify = Reader({QStringLiteral("--archive"), archive, QStringLiteral("--verify"), fiscal,
                                      QStringLiteral("--directory"), dir.path()});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
    // The verification must report the read cut off by the server's loss as one that never ended,
    // and still exit 0.
    EXPECT_TRUE(verify.out.contains(QLatin1String("never ended"))) << verify.out.toStdString();
}

// A till's file into the server after a day without network, twice: the
// second run copies nothing; the server's journal then checks whole, and a
// row deleted with psql is named.
TEST_F(ServerArchive, ATillsFileMergesIntoTheServerOnceAndVerifies)
{
    QTemporaryDir till;
    const QString file = till.filePath(QStringLiteral("till.sqlite"));
    // The till's archive is an SQLite file here, and is merged into the server afterwards.
    ASSERT_EQ(Reader(Simulated(12, 300,
                               {QStringLiteral("--archive"), file, QStringLiteral("--directory"), till.path(),
                                QStringLiteral("--all")}))
                  .status,
              0);
    const QString fiscal = FiscalOf(JournalFileIn(till.path()));
    const ProgramRun first = Reader({QStringLiteral("--archive"), archive, QStringLiteral("--merge-archive"), file});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // The whole output is checked: 300 documents from one journal.
    EXPECT_EQ(first.out, QStringLiteral("Copied 300 documents of 1 journal from %1.\n").arg(file));
    // Document and read counts as "documents/reads", kept to check that a second merge leaves both
    // unchanged.
    const QString after = sql(QStringLiteral("SELECT count(*) FROM document")) + QLatin1Char('/')
                          + sql(QStringLiteral("SELECT count(*) FROM journal_read"));
    EXPECT_EQ(after, QStringLiteral("300/1"));
    // The till's journal was the simulated one: it stays marked on the server.
    EXPECT_EQ(sql(QStringLiteral("SELECT simulated FROM journal")), QStringLiteral("1"));
    const ProgramRun second = Reader({QStringLiteral("--archive"), archive, QStringLiteral("--merge-archive"), file});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    // A merge of a file the server already holds copies nothing and says so.
    EXPECT_EQ(second.out, QStringLiteral("Nothing to copy from %1.\n").arg(file));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM document")) + QLatin1Char('/')
                  + sql(QStringLiteral("SELECT count(*) FROM journal_read")),
              after);

    // A till whose file holds two versions of a document the server has
    // never seen: both are copied in one merge.
    QTemporaryDir other;
    const QString twoVersions = other.filePath(QStringLiteral("other.sqlite"));
    // Two reads into one file: all 60 documents first, then documents 10 to 14 with document 12
    // altered, which gives it a second version.
    for (const QStringList &read :
         {QStringList{QStringLiteral("--all")},
          QStringList{QStringLiteral("--sim-alter"), QStringLiteral("12"), QStringLiteral("--numbers"),
                      QStringLiteral("10"), QStringLiteral("14")}})
        ASSERT_EQ(Reader(Simulated(13, 60,
                                   QStringList{QStringLiteral("--archive"), twoVersions, QStringLiteral("--directory"),
                                               other.path()}
                                       + read))
                      .status,
                  0);
    const ProgramRun both =
        Reader({QStringLiteral("--archive"), archive, QStringLiteral("--merge-archive"), twoVersions});
    ASSERT_EQ(both.status, 0) << both.err.toStdString();
    // 61 = 60 documents plus the second version of document 12.
    EXPECT_TRUE(both.out.startsWith(QLatin1String("Copied 61 documents"))) << both.out.toStdString();
    // Only document 12 of that till's journal has a version above 1.
    EXPECT_EQ(sql(QStringLiteral("SELECT d.number, d.version FROM document d JOIN journal j ON j.id = d.journal_id"
                                 " WHERE j.fiscal_memory = '%1' AND d.version > 1")
                      .arg(FiscalOf(JournalFileIn(other.path())))),
              QStringLiteral("12|2"));

    // The same verify arguments are run before and after the deletion below.
    const QStringList verify = {QStringLiteral("--archive"),   archive,    QStringLiteral("--verify"), fiscal,
                                QStringLiteral("--directory"), till.path()};
    const ProgramRun whole = Reader(verify);
    EXPECT_EQ(whole.status, 0) << whole.out.toStdString();
    EXPECT_TRUE(whole.out.endsWith(QLatin1String("The journal is whole.\n"))) << whole.out.toStdString();
    // Removes document 150's service_line rows before the document itself, so no row is left
    // referring to a deleted document by document_id.
    sql(QStringLiteral("DELETE FROM service_line WHERE document_id IN (SELECT id FROM document WHERE number = 150);"
                       "DELETE FROM document WHERE number = 150"));
    const ProgramRun damaged = Reader(verify);
    // A damaged archive gives exit status 5.
    EXPECT_EQ(damaged.status, 5);
    // The report names the missing number and the read that would bring it back from the device.
    EXPECT_TRUE(damaged.out.contains(QLatin1String(
        "document 150 is missing; if the device still holds it, ejournal-read --numbers 150 150 reads it into the "
        "archive")))
        << damaged.out.toStdString();
    // It also names the device's file, Original_<fiscal>.txt, as holding a document the archive
    // lacks.
    EXPECT_TRUE(damaged.out.contains(
        QStringLiteral("Original_%1.txt holds document 150, which the archive does not").arg(fiscal)))
        << damaged.out.toStdString();
}

// The password comes from PGPASSWORD, as libpq takes it, and is never
// written out: not by a read, not by a failed log-in, not by a name that
// carries one.
TEST_F(ServerArchive, NoPasswordInAnyOutput)
{
    QTemporaryDir dir;
    // The TCP URL makes the server ask for a password, unlike the socket URL the other tests use.
    const QString tcp = server.tcpUrl(QStringLiteral("shops"));
    const QString password = QLatin1String(PostgresServer::Password);
    // A traced read with the right password in PGPASSWORD, so the trace output is checked too.
    const ProgramRun read = Reader(Simulated(3, 50,
                                             {QStringLiteral("--archive"), tcp, QStringLiteral("--directory"),
                                              dir.path(), QStringLiteral("--trace"), QStringLiteral("--all")}),
                                   password);
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    // One extra character makes the password wrong. The log-in must fail with status 3 and pass on
    // the server's reason.
    const ProgramRun wrong =
        Reader({QStringLiteral("--archive"), tcp, QStringLiteral("--list-archive")}, password + QStringLiteral("x"));
    EXPECT_EQ(wrong.status, 3);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("password authentication failed"))) << wrong.err.toStdString();
    // With no PGPASSWORD set at all, the log-in fails with status 3 as well.
    const ProgramRun none = Reader({QStringLiteral("--archive"), tcp, QStringLiteral("--list-archive")});
    EXPECT_EQ(none.status, 3);
    QString named = tcp;
    // Puts the password into the URL as "ejournal:<password>@", which the reader must refuse with
    // status 3.
    named.replace(QStringLiteral("ejournal@"), QStringLiteral("ejournal:") + password + QLatin1Char('@'));
    const ProgramRun inTheName = Reader({QStringLiteral("--archive"), named, QStringLiteral("--list-archive")});
    EXPECT_EQ(inTheName.status, 3);
    EXPECT_TRUE(inTheName.err.contains(QLatin1String("never given on the command line")))
        << inTheName.err.toStdString();
    // None of the four runs may print the password on stdout or stderr.
    for (const ProgramRun &r : {read, wrong, none, inTheName}) {
        EXPECT_FALSE(r.out.contains(password)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
    }
    // Only the first read, with the right password, stored documents: 50.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM document")), QStringLiteral("50"));
}

// A server's archive backed up with pg_dump and restored with pg_restore
// into another database: recognised, whole, and read into again.
TEST_F(ServerArchive, APgDumpRestoredArchiveVerifiesAndGoesOn)
{
    QTemporaryDir dir;
    ASSERT_EQ(Reader(Simulated(3, 80,
                               {QStringLiteral("--archive"), archive, QStringLiteral("--all"),
                                QStringLiteral("--directory"), dir.path()}))
                  .status,
              0);
    const QString fiscal = FiscalOf(JournalFileIn(dir.path()));
    // Copies the archive into a second database, "restored", through pg_dump and pg_restore.
    ASSERT_TRUE(server.dumpAndRestore(QStringLiteral("shops"), QStringLiteral("restored")))
        << server.lastOutput().toStdString();
    const QString restored = server.socketUrl(QStringLiteral("restored"));
    QTemporaryDir none;
    const ProgramRun verify = Reader({QStringLiteral("--archive"), restored, QStringLiteral("--verify"), fiscal,
                                      QStringLiteral("--directory"), none.filePath(QStringLiteral("none"))});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
    // The same seed with 100 documents extends the device by 20 beyond the 80 already archived.
    const ProgramRun more = Reader(Simulated(
        3, 100,
        {QStringLiteral("--archive"), restored, QStringLiteral("--new"), QStringLiteral("--directory"), dir.path()}));
    EXPECT_EQ(more.status, 0) << more.err.toStdString();
    EXPECT_TRUE(more.out.startsWith(QLatin1String("Found 20 documents"))) << more.out.toStdString();
    // The restored database still holds one journal, marked as simulated: sum(simulated) = 1.
    EXPECT_EQ(server.psql(QStringLiteral("restored"), QStringLiteral("SELECT count(*), sum(simulated) FROM journal")),
              QStringLiteral("1|1"));
}

} // namespace

namespace {

// A journal larger than the memory the reader may take, on a server: merged
// in from a till's file, read back byte for byte and checked whole within
// the limit. The server's driver holds a statement's whole result, so the
// archive asks for it a block of numbers at a time.
TEST_F(ServerArchive, AJournalLargerThanTheMemoryLimitIsMergedReadBackAndVerifiedWithinIt)
{
#if defined(__SANITIZE_ADDRESS__)
    // An address-space limit cannot be applied under AddressSanitizer, so the test is skipped.
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no address-space limit can hold it";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    QTemporaryDir till;
    const QString file = till.filePath(QStringLiteral("till.sqlite"));
    // 60000 documents into a till's SQLite file, with --quiet keeping the output short.
    ASSERT_EQ(Reader(Simulated(41, 60000,
                               {QStringLiteral("--archive"), file, QStringLiteral("--directory"), till.path(),
                                QStringLiteral("--all"), QStringLiteral("--quiet")}))
                  .status,
              0);
    const QString journalFile = JournalFileIn(till.path());
    const QByteArray journal = FileBytes(journalFile);
    // The journal must be over 20,000,000 bytes, or the limit below would prove nothing.
    ASSERT_GT(journal.size(), 20 * 1000000) << "the journal is not larger than the limit";
    const QString fiscal = FiscalOf(journalFile);
    // 130 MB of address space: the program, Qt's libraries and libpq's with
    // theirs take most of them. Asked for whole, 60,000 documents did not fit.
    const QStringList limited{QStringLiteral("--as=136314880"), QStringLiteral(EJOURNAL_READ_PATH)};
    // Runs the reader under prlimit's address-space limit, with PGPASSWORD removed, and waits up
    // to three minutes as Finish does.
    auto underLimit = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(QStringLiteral("prlimit"), limited + args);
        return Finish(p);
    };
    // The merge, the read back and the verification each run under the same limit.
    const ProgramRun merge =
        underLimit({QStringLiteral("--archive"), archive, QStringLiteral("--merge-archive"), file});
    ASSERT_EQ(merge.status, 0) << merge.err.toStdString();
    QTemporaryDir back;
    const ProgramRun read = underLimit({QStringLiteral("--archive"), archive, QStringLiteral("--from-archive"), fiscal,
                                        QStringLiteral("--all"), QStringLiteral("--directory"), back.path()});
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    // The journal read back from the server must equal the till's file byte for byte.
    EXPECT_TRUE(FileBytes(JournalFileIn(back.path())) == journal);
    const ProgramRun verify = underLimit({QStringLiteral("--archive"), archive, QStringLiteral("--verify"), fiscal,
                                          QStringLiteral("--directory"), back.path()});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_TRUE(verify.out.endsWith(QLatin1String("The journal is whole.\n"))) << verify.out.toStdString();
}

} // namespace
