#pragma once

#include "ArchiveHashes.h"
#include "ArchiveLocation.h"
#include "journal/ReadArchive.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

// The archive's database, an SQLite file or a PostgreSQL server (ArchiveLocation), used from one thread: the
// schema, a read's record, its documents. Opened at its first use. The
// documents stored are committed together, at most 50 ms after the first of
// them and when commitBatch() is asked, so a program killed in the middle
// of a read loses only what came in its last moments, and the database is
// never left damaged (SQLite's write-ahead log). Several processes share
// one file: SQLite locks it, and a writer waits for another's transaction.
// Every call throws JournalFileError, naming the file and the reason.
// A journal as the archive holds it.
struct ArchiveJournalSummary
{
    qint64 id = -1;
    ArchivedJournal journal;
    qint64 documents = 0; // numbers held
    qint64 firstNumber = -1, lastNumber = -1;
    QString firstDate, lastDate; // yyyy-MM-dd of the first and last held
    QString lastRead;            // when the last read started, ISO 8601 UTC
};

// What a check of one journal found.
struct ArchiveCheck
{
    ArchiveJournalSummary summary;
    QList<std::pair<qint64, qint64>> gaps;             // numbers missing between the first and the last held
    QList<qint64> datesBackwards;                      // documents dated before the document before them
    QList<qint64> twoVersions;                         // documents kept with other content too
    QList<std::pair<qint64, qint64>> changedDocuments; // number, version whose content does not hold its hash
    QList<qint64> brokenReads;                         // reads whose chained hash does not hold
    QList<qint64> unfinishedReads;                     // reads that never ended (killed): no hash to check
    QList<qint64> missingReads;                        // reads whose documents are held but whose record is gone
    bool whole() const
    {
        return gaps.isEmpty() && datesBackwards.isEmpty() && twoVersions.isEmpty() && changedDocuments.isEmpty()
               && brokenReads.isEmpty() && missingReads.isEmpty();
    }
};

// A document read back: its latest version.
struct StoredDocument
{
    ArchivedDocument document;
    qint64 version = 1;
};

class ArchiveDatabase
{
public:
    // programVersion goes into every read's record.
    ArchiveDatabase(const QString &path, const QString &programVersion);
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase &) = delete;
    ArchiveDatabase &operator=(const ArchiveDatabase &) = delete;

    QString path() const { return m_path; }

    std::optional<quint32> highestNumber(const ArchivedJournal &journal);
    void beginRead(const ArchivedJournal &journal, const ArchivedRead &read);
    // Empty, or what the copy kept says of it ("Document 120 differs ...").
    QString store(const ArchivedDocument &document);
    // Commits what was stored since the last commit.
    void commitBatch();
    // What was said of documents stored together later than store()
    // returned (a server's copies that another program put there first).
    QStringList takeNotices() { return std::exchange(m_deferredNotices, {}); }
    // True when documents wait for their commit, and how long the first has.
    bool batchOpen() const { return m_batchOpen; }
    qint64 batchAgeMs() const { return m_batchOpen ? m_batchAge.elapsed() : 0; }
    void endRead(const ArchivedReadEnd &end);
    qint64 missingOf(const ArchivedJournal &journal, qint64 stored);

    // Every journal held, by fiscal memory number and age.
    QList<ArchiveJournalSummary> journals();
    // Checks one journal: numbers, dates, versions, hashes.
    ArchiveCheck check(const ArchiveJournalSummary &journal);
    // The latest version of each document numbered from .. to, by number;
    // with everyVersion, every version kept, by number and version.
    QList<StoredDocument> documents(const ArchiveJournalSummary &journal, qint64 from, qint64 to,
                                    bool everyVersion = false);
    // Whether a copy of that content is kept of the document.
    bool holdsCopy(const ArchivedJournal &journal, qint64 number, const QByteArray &hash);
    // The lines of every version kept of a document, one after the other.
    QList<QByteArray> versionsOf(const ArchiveJournalSummary &journal, qint64 number);
    // The first and last number of the documents whose date and time words
    // (date << 16 | time) lie in [fromKey, toKey], as the device answers a
    // range; none when no document does.
    std::optional<std::pair<qint64, qint64>> numbersBetween(const ArchiveJournalSummary &journal, quint32 fromKey,
                                                            quint32 toKey);

    // A server's archive, not a file.
    bool isServer() const { return m_location.isServer(); }

private:
    void open();
    void openServer();
    void begin() const;
    void createSchema();
    std::optional<qint64> journalId(const ArchivedJournal &journal);
    [[noreturn]] void fail(const QString &reason) const;
    // One statement with its values, run; thrown when it fails.
    QSqlQuery run(const char *sql, const QVariantList &values = {}) const;
    void rollBack() const;
    // A statement prepared once and run for every document.
    QSqlQuery &prepared(std::optional<QSqlQuery> &query, const char *sql) const;
    void exec(QSqlQuery &query, const QVariantList &values) const;
    // False when mayExist and the version is there already.
    // The documents a server waits for, inserted in one statement.
    void flushPending();
    bool insertVersion(const ArchivedDocument &document, qint64 version, const QByteArray &hash, bool mayExist);
    // Compares with the copies kept; empty, or the notice of a differing one.
    QString storeBesideKept(const ArchivedDocument &document, const QByteArray &hash);

    QString m_path; // as the user sees it: a file, or the server's address without a password
    ArchiveLocation m_location;
    QString m_locationError;
    QString m_version;
    QString m_connection;
    bool m_open = false;
    // The open read.
    qint64 m_journalId = -1;
    qint64 m_readId = -1;
    qint64 m_highestAtBegin = -1; // the journal's highest number when the read began
    ArchiveHashes::ReadRecord m_read;
    // The documents stored since the last commit.
    bool m_batchOpen = false;
    QElapsedTimer m_batchAge;
    std::optional<QSqlQuery> m_kept, m_insert, m_service, m_versions;
    std::vector<std::pair<ArchivedDocument, QByteArray>> m_pending;
    QStringList m_deferredNotices;
};
