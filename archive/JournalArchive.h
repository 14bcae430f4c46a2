#pragma once

#include "ArchiveHashes.h"
#include "journal/ReadArchive.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

// The journal archive in an SQLite database file. Opened at its first use,
// so a program starts even when the archive cannot be reached. A document
// is committed with those that arrived in the same 50 ms, and the rest at
// the read's end, so a program killed in the middle of a read loses only
// what came in its last moments, and the database is never left damaged
// (SQLite's write-ahead log). Several processes share one file: SQLite
// locks it, and a writer waits for another's transaction to end.
class JournalArchive final : public ReadArchive
{
public:
    // programVersion goes into every read's record.
    JournalArchive(const QString &path, const QString &programVersion);
    ~JournalArchive() override;
    JournalArchive(const JournalArchive &) = delete;
    JournalArchive &operator=(const JournalArchive &) = delete;

    // ~/.local/share/ejournal/archive.sqlite, or under $XDG_DATA_HOME: the
    // same for the window and the reader.
    static QString defaultPath();

    QString path() const { return m_path; }

    std::optional<quint32> highestNumber(const ArchivedJournal &journal) override;
    void beginRead(const ArchivedJournal &journal, const ArchivedRead &read) override;
    QString store(const ArchivedDocument &document) override;
    void endRead(const ArchivedReadEnd &end) override;

    qint64 missingOf(const ArchivedJournal &journal, qint64 stored) override;

private:
    void open();
    void createSchema();
    std::optional<qint64> journalId(const ArchivedJournal &journal);
    [[noreturn]] void fail(const QString &reason) const;
    // One statement with its values, run; thrown when it fails.
    QSqlQuery run(const char *sql, const QVariantList &values = {}) const;
    void rollBack() const;
    void commitBatch();
    // A statement prepared once and run for every document.
    QSqlQuery &prepared(std::optional<QSqlQuery> &query, const char *sql) const;
    void exec(QSqlQuery &query, const QVariantList &values) const;

    QString m_path;
    QString m_version;
    QString m_connection;
    bool m_open = false;
    // The open read.
    qint64 m_journalId = -1;
    qint64 m_readId = -1;
    ArchiveHashes::ReadRecord m_read;
    // The documents stored since the last commit.
    bool m_batchOpen = false;
    QElapsedTimer m_batchAge;
    std::optional<QSqlQuery> m_kept, m_insert, m_service;
};
