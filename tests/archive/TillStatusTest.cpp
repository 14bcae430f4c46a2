#include "tests/support/ArchivePrograms.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

// Which till needs attention, as --list-archive, its JSON and the nightly
// unit say it: a till not read for days, one whose device is about to be
// full, one with documents never archived.
namespace {

// The command the nightly unit runs after its read, as the built unit has it.
QStringList NightlyCheck(const QString &staleAfter)
{
    QFile unit(QStringLiteral(EJOURNAL_BUILD_DIR "/packaging/build-units/ejournal-read.service"));
    EXPECT_TRUE(unit.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^ExecStartPost=(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(unit.readAll()));
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1).replace(QStringLiteral("${EJOURNAL_STALE_AFTER}"), staleAfter).split(QLatin1Char(' '));
}

// The command, with the archive named as the unit's environment file names it.
ProgramRun RunWith(const QStringList &command, const QString &archive)
{
    return Program(command.first(), command.mid(1), {}, 60000, {QStringLiteral("EJOURNAL_ARCHIVE=") + archive});
}

TEST_F(ArchiveTest, TheStatusOfEachTillSaysWhichNeedsAttention)
{
    // A till read whole today: in order, and the nightly check passes.
    ASSERT_EQ(Reader(Simulated(60, withArchive() + QStringList{QStringLiteral("--all")}), dir.path()).status, 0);
    const ProgramRun fresh =
        Reader(withArchive() + QStringList{QStringLiteral("--list-archive"), QStringLiteral("--json")}, dir.path());
    EXPECT_EQ(fresh.status, 0) << fresh.out.toStdString();
    EXPECT_TRUE(fresh.out.contains(QLatin1String("\"days_since_read\":0,\"device_documents\":60,\"never_archived\":0")))
        << fresh.out.toStdString();
    EXPECT_TRUE(fresh.out.contains(QLatin1String("\"attention\":[]"))) << fresh.out.toStdString();
    const ProgramRun nightlyFresh = RunWith(NightlyCheck(QStringLiteral("3")), archive);
    EXPECT_EQ(nightlyFresh.status, 0) << nightlyFresh.out.toStdString() << nightlyFresh.err.toStdString();
    EXPECT_TRUE(nightlyFresh.out.isEmpty()) << "--quiet lists only the tills that need attention";

    struct Case
    {
        const char *name;
        const char *sql; // on a copy
        const char *said;
    } cases[] = {
        {"a stale till", "UPDATE journal_read SET started = '2026-01-02T02:30:00Z', ended = '2026-01-02T02:31:00Z'",
         "NEEDS ATTENTION: not read for "},
        {"a till near full",
         "INSERT INTO journal_read (journal_id, started, ended, mode, range_from, range_to, outcome, documents, lines,"
         " program_version, hash_scheme, device_documents, device_free) SELECT journal_id,"
         " strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-10 days'), strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-10 days'),"
         " 'new', '60', '59', 'completed', 0, 0, 'test', 2, 60, device_free * 2 FROM journal_read",
         "NEEDS ATTENTION: its device is full in about "},
        {"a till with a gap", "DELETE FROM document WHERE number BETWEEN 20 AND 24",
         "NEEDS ATTENTION: 5 of the documents its device held were never archived"},
    };
    for (const Case &c : cases) {
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(archive, copy));
        Sql(copy, QString::fromLatin1(c.sql));
        const ProgramRun list =
            Reader({QStringLiteral("--archive"), copy, QStringLiteral("--list-archive")}, dir.path());
        EXPECT_EQ(list.status, 5) << c.name << "\n" << list.out.toStdString();
        EXPECT_TRUE(list.out.contains(QLatin1String(c.said))) << c.name << "\n" << list.out.toStdString();
        const ProgramRun json =
            Reader({QStringLiteral("--archive"), copy, QStringLiteral("--list-archive"), QStringLiteral("--json")},
                   dir.path());
        EXPECT_EQ(json.status, 5) << c.name;
        EXPECT_FALSE(json.out.contains(QLatin1String("\"attention\":[]"))) << c.name << "\n" << json.out.toStdString();
        const ProgramRun nightly = RunWith(NightlyCheck(QStringLiteral("3")), copy);
        EXPECT_EQ(nightly.status, 5) << c.name << ": the nightly unit would not fail";
        EXPECT_TRUE(nightly.out.contains(QLatin1String(c.said))) << c.name << "\n" << nightly.out.toStdString();
    }
    // The days a till may go unread are the user's to set.
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(archive, copy));
    const QString tenDaysAgo = QDateTime::currentDateTimeUtc().addDays(-10).toString(Qt::ISODate);
    Sql(copy, QStringLiteral("UPDATE journal_read SET started = '%1', ended = '%1'").arg(tenDaysAgo));
    EXPECT_EQ(RunWith(NightlyCheck(QStringLiteral("30")), copy).status, 0);
    EXPECT_EQ(RunWith(NightlyCheck(QStringLiteral("7")), copy).status, 5);
}

} // namespace

namespace {

// A journal far larger than the memory it is read back and checked in: the
// archive is read in streams, a document at a time, so both fit in an
// address space that would not hold the journal as a list.
TEST_F(ArchiveTest, AJournalLargerThanTheMemoryLimitIsReadBackAndVerifiedWithinIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no address-space limit can hold it";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    ASSERT_EQ(Reader(Simulated(60000, withArchive() + QStringList{QStringLiteral("--all"), QStringLiteral("--quiet")}),
                     dir.path())
                  .status,
              0);
    const QByteArray journal = FileBytes(JournalFileIn(dir.path()));
    ASSERT_GT(journal.size(), 20 * 1000000) << "the journal is not larger than the limit";
    const QString fiscal = FiscalOf(JournalFileIn(dir.path()));
    // 120 MB of address space: the program, its libraries and Qt's take
    // about 90 of them.
    const QStringList limited{QStringLiteral("--as=125829120"), QStringLiteral(EJOURNAL_READ_PATH)};
    QTemporaryDir back;
    const ProgramRun read = Program(QStringLiteral("prlimit"),
                                    limited + withArchive()
                                        + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--all"),
                                                      QStringLiteral("--directory"), back.path()});
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(FileBytes(JournalFileIn(back.path())) == journal);
    const ProgramRun verify =
        Program(QStringLiteral("prlimit"),
                limited + withArchive()
                    + QStringList{QStringLiteral("--verify"), fiscal, QStringLiteral("--directory"), back.path()});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_TRUE(verify.out.endsWith(QLatin1String("The journal is whole.\n"))) << verify.out.toStdString();
}

} // namespace
