#pragma once

#include "ArchiveHashes.h"
#include "ArchiveLocation.h"
#include "journal/ReadArchive.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The date and time columns: the words' text (2025-01-07, 09:42), kept for
// sqlite3's users; null for a word that names no day or time.
QVariant ArchiveDateText(quint16 word);
QVariant ArchiveTimeText(quint16 word);

// A statement's columns by their names, each looked up once: a row is read
// by what its columns are called, never by where they stand.
class ArchiveColumns
{
public:
    explicit ArchiveColumns(const QSqlQuery &query) : m_record(query.record()) {}
    int operator()(const char *name) const
    {
        const int at = m_record.indexOf(QLatin1String(name));
        Q_ASSERT(at >= 0);
        return at;
    }

private:
    QSqlRecord m_record;
};

// A journal as the archive holds it.
struct ArchiveJournalSummary
{
    qint64 id = -1;
    ArchivedJournal journal; // its row as it stands, the simulated mark too
    qint64 documents = 0;    // numbers held
    qint64 firstNumber = -1, lastNumber = -1;
    QString firstDate, lastDate; // yyyy-MM-dd of the first and last held
    QString lastRead;            // when the last read started, ISO 8601 UTC
    qint64 reads = 0;            // reads recorded of it
    // The till's status: when its last read that completed ended (ISO 8601
    // UTC, empty: none did), what the identity said at the newest read that
    // recorded it (-1: none), how many of the documents the device held then
    // the archive does not, and the free memory at the first such read of
    // the 30 days before that one, for the rate it fills at.
    QString lastCompleted;
    qint64 deviceDocuments = -1, deviceFree = -1, neverArchived = -1;
    QString deviceFreeAt;    // when deviceFree was said
    qint64 earlierFree = -1; // ...and the earliest of the 30 days before it
    QString earlierFreeAt;
    int lastLinkFindings = -1; // what the check after the newest read found; -1 not checked
};

// One version of a document as a row of the archive, with what its hash is
// checked by.
struct DocumentRow
{
    qint64 id = -1;
    qint64 number = 0, version = 1;
    quint16 dateWord = 0, timeWord = 0;
    quint8 type = 0;
    qint64 lineCount = 0;
    QByteArray lines; // the lines one after the other
    QList<QByteArray> service;
    QByteArray sha256;
    QVariant date, time; // the words' text, as sqlite3's users read it
    qint64 readId = -1;
    // Of the read that stored it; none when that read's record is gone.
    std::optional<qint64> readJournalId;
    int scheme = ArchiveHashes::FirstScheme;
    QString readJournalDigest;

    ArchivedDocument document(int lineWidth) const;
    QByteArray contentHash() const;
    // Whether the row holds the hash it was stored with: scheme 2 against
    // journalDigest (the journal it is handed out as, or the one its read
    // recorded), scheme 1 against its content alone.
    bool holds(const QString &journalDigest) const;
    // The same with its content hash computed already.
    bool holds(const QString &journalDigest, const QByteArray &contentHash) const;
};

// A read's record as it stands.
struct ReadRow
{
    qint64 id = -1;
    ArchiveHashes::ReadRecord record;
    QVariant hash; // null: never ended, or deleted
    bool ended = false, hasOutcome = false;
    int linkFindings = -1; // what the check after the read found; -1 not checked
};

// The archive's database, an SQLite file or a PostgreSQL server
// (ArchiveLocation), used from one thread. Opened at its first use,
// read-only when asked (whoever only checks or reads needs no write access,
// and changes nothing). A read's documents wait in memory at most 50 ms and
// go in together in one short write transaction, so that several programs
// take turns on one file, and a program killed in the middle of a read
// loses only its last moments; SQLite's write-ahead log keeps the database
// whole. Every call throws JournalFileError, naming the archive as the user
// named it and the reason.
//
// The work is split by job: ArchiveConnection.cpp (opening, statements,
// transactions), ArchiveSchema.cpp (the tables, recognising and upgrading
// them), ArchiveStore.cpp (a read's record and documents),
// ArchiveQueries.cpp (what the archive holds, streamed) and
// ArchiveBulkCopy.cpp (a merge between two files, inside SQLite).
class ArchiveDatabase
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // programVersion goes into every read's record.
    ArchiveDatabase(const QString &path, const QString &programVersion, Access access = Access::ReadWrite);
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase &) = delete;
    ArchiveDatabase &operator=(const ArchiveDatabase &) = delete;

    QString path() const { return m_path; }
    // A server's archive, not a file.
    bool isServer() const { return m_location.isServer(); }

    // ---- A read (ArchiveStore.cpp) ----
    std::optional<quint32> highestNumber(const ArchivedJournal &journal);
    // Opens the read's record, committed: the archive is proven writable.
    void beginRead(const ArchivedJournal &journal, const ArchivedRead &read);
    // Takes a document of the open read; it goes in with the next commit.
    void store(const ArchivedDocument &document);
    // The same with its content hash computed already.
    void store(const ArchivedDocument &document, const QByteArray &contentHash);
    // Writes and commits what waits.
    void commitBatch();
    // What was said of documents when they went in ("Document 120 differs ...").
    QStringList takeNotices() { return std::exchange(m_notices, {}); }
    // True when documents wait for their commit, and how long the first has.
    bool batchOpen() const { return !m_pending.empty(); }
    qint64 batchAgeMs() const { return m_pending.empty() ? 0 : m_batchAge.elapsed(); }
    void endRead(const ArchivedReadEnd &end);
    qint64 missingOf(const ArchivedJournal &journal, qint64 stored);

    // ---- A merge between SQLite files, in bulk (ArchiveBulkCopy.cpp) ----
    // The file of an SQLite archive; empty for a server.
    QString filePath() const;
    // Makes another SQLite archive readable by this one's statements, so a
    // merge compares and copies inside the database. False when this one is
    // a server or read-only, or the file is no archive that can be
    // attached: the merge then goes a row at a time.
    bool attachSource(const QString &file);
    void detachSource();
    // How many versions of the source's journal this archive keeps no copy
    // of under the same number and hash: 0 means nothing to copy.
    qint64 lackedFromSource(qint64 sourceJournalId, const ArchivedJournal &journal);
    // Copies the source's document versions whose ids lie in the ranges
    // into the open read, as they are, with their service lines, in short
    // write transactions. Each must have been checked against its hash
    // under digest and be of a number this journal held no version of.
    // Returns the numbers left out because a version of theirs came in
    // meanwhile (the caller compares those as a read does); none when the
    // open read's journal digest is not digest, and nothing was copied.
    std::optional<QList<qint64>> copyFromSource(qint64 sourceJournalId, const QString &digest,
                                                const QList<std::pair<qint64, qint64>> &ids);
    // The document versions and lines the open read stored.
    std::pair<qint64, qint64> storedByOpenRead();

    // ---- What it holds (ArchiveQueries.cpp) ----
    // Every journal held, by fiscal memory number and age.
    QList<ArchiveJournalSummary> journals();
    // Visits the versions of the journal's documents numbered from .. to, by
    // number and version, a row at a time; with latestOnly, the latest
    // version of each. visit returns false to stop.
    void forEachDocument(qint64 journalId, qint64 from, qint64 to, bool latestOnly,
                         const std::function<bool(const DocumentRow &)> &visit);
    // The journal's reads, by id.
    void forEachRead(const ArchiveJournalSummary &journal, const std::function<void(const ReadRow &)> &visit);
    // The hashes of the documents a read stored, in the order its hash takes them.
    void forEachHashOfRead(const ReadRow &read, qint64 journalId,
                           const std::function<void(qint64 number, const QByteArray &hash)> &visit);
    // Document versions of the journal whose read's record is gone, by read.
    QList<qint64> readsGoneWithDocumentsLeft(qint64 journalId);
    // The fiscal memory number of a journal, by its id.
    QString fiscalMemoryOf(qint64 journalId);
    // The hashes of every version kept of the journal's documents numbered
    // from .. to, in one query: a merge decides what it need not copy from
    // these alone.
    QHash<qint64, QList<QByteArray>> hashesBetween(const ArchivedJournal &journal, qint64 from, qint64 to);
    // Whether a copy with that content is kept of the document.
    bool holdsContent(const ArchivedJournal &journal, qint64 number, const QByteArray &contentHash);
    // The lines of every version kept of a document, one after the other.
    QList<QByteArray> versionsOf(const ArchiveJournalSummary &journal, qint64 number);
    // The first and last number of the documents whose date and time words
    // (date << 16 | time) lie in [fromKey, toKey], as the device answers a
    // range; none when no document does.
    std::optional<std::pair<qint64, qint64>> numbersBetween(const ArchiveJournalSummary &journal, quint32 fromKey,
                                                            quint32 toKey);

private:
    friend class ArchiveSchema;

    // ArchiveConnection.cpp
    void open();
    void openServer();
    void openFile();
    // A write transaction, waited for while another program holds one.
    void begin() const;
    void rollBack() const;
    [[noreturn]] void fail(const QString &reason) const;
    // One statement with its values, run; thrown when it fails. Columns an
    // older archive lacks are written {table.column} and read as their default there.
    QSqlQuery run(const char *sql, const QVariantList &values = {}) const;
    // A statement prepared once and run for every document.
    QSqlQuery &prepared(std::optional<QSqlQuery> &query, const char *sql) const;
    void exec(QSqlQuery &query, const QVariantList &values) const;
    QString statement(const char *sql) const;

    // ArchiveQueries.cpp: the till's status beside what it holds.
    void addStatus(ArchiveJournalSummary &summary);
    // Calls ask for the document numbers from .. to: at once for a file; for
    // a server, whose driver holds a statement's whole result in memory, in
    // blocks over the numbers that span finds ("SELECT min(number),
    // max(number) FROM document WHERE ... AND number BETWEEN ? AND ?" with
    // values, then from and to). False when ask stopped it.
    bool inNumberBlocks(const char *span, QVariantList values, qint64 from, qint64 to,
                        const std::function<bool(qint64, qint64)> &ask) const;

    // ArchiveStore.cpp
    std::optional<qint64> journalId(const ArchivedJournal &journal);
    void insertFresh(std::vector<std::pair<ArchivedDocument, QByteArray>> &fresh);
    // False when mayExist and the version is there already.
    bool insertVersion(const ArchivedDocument &document, qint64 version, const QByteArray &contentHash, bool mayExist);
    // What the check of the read before this one finds (0: it holds).
    int linkFindings(qint64 readId);
    // Compares with the copies kept; a copy that differs goes in beside them, and is said.
    void storeBesideKept(const ArchivedDocument &document, const QByteArray &contentHash);

    QString m_path; // as the user sees it: a file, or the server's address without a password
    ArchiveLocation m_location;
    QString m_locationError;
    QString m_version;
    QString m_connection;
    Access m_access;
    bool m_open = false;
    int m_schema = 0; // the tables' version; 0 when the archive holds none yet
    // The open read.
    qint64 m_journalId = -1;
    qint64 m_readId = -1;
    qint64 m_highestAtBegin = -1; // the journal's highest number when the read began
    ArchiveHashes::ReadRecord m_read;
    ArchivedJournal m_held; // the journal's row as the open read found it
    // The documents waiting for the next commit, with their content hashes.
    std::vector<std::pair<ArchivedDocument, QByteArray>> m_pending;
    QElapsedTimer m_batchAge;
    std::optional<QSqlQuery> m_kept, m_insert, m_service, m_versions;
    QStringList m_notices;
    bool m_sourceAttached = false;
};
