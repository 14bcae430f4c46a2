#include "ArchiveDatabase.h"

// A merge from one SQLite file into another, done by the database: the
// source is attached to the target's connection, what the target lacks is
// decided from the hashes in one statement, and what was checked goes over
// in bulk. A row at a time through Qt cost forty times SQLite's own copy.

namespace {

// The source's name in the target's statements.
constexpr auto Source = "merge_source";

// Source ids copied in one write transaction: another program writing the
// same archive waits at most about a second.
constexpr qint64 CopyChunk = 20000;

} // namespace

QString ArchiveDatabase::filePath() const
{
    return m_location.isServer() ? QString() : m_location.file;
}

bool ArchiveDatabase::attachSource(const QString &file)
{
    if (m_location.isServer() || file.isEmpty() || m_access != Access::ReadWrite)
        return false;
    open();
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(Source))))
        return false;
    q.addBindValue(file);
    if (!q.exec())
        return false; // the merge goes a row at a time, which says what is wrong
    // An archive of another kind, or none, is not copied from in bulk.
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table'"
                                    " AND name IN ('journal', 'journal_read', 'document', 'service_line')")
                         .arg(QLatin1String(Source)))
        || !tables.next() || tables.value(0).toInt() != 4) {
        tables = QSqlQuery();
        detachSource();
        return false;
    }
    m_sourceAttached = true;
    return true;
}

void ArchiveDatabase::detachSource()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(Source)));
    m_sourceAttached = false;
}

qint64 ArchiveDatabase::lackedFromSource(qint64 sourceJournalId, const ArchivedJournal &journal)
{
    Q_ASSERT(m_sourceAttached);
    const std::optional<qint64> id = m_schema == 0 ? std::nullopt : journalId(journal);
    QSqlQuery q =
        id ? run("SELECT count(*) FROM merge_source.document s WHERE s.journal_id = ? AND NOT EXISTS"
                 " (SELECT 1 FROM document t WHERE t.journal_id = ? AND t.number = s.number AND t.sha256 = s.sha256)",
                 {sourceJournalId, *id})
           : run("SELECT count(*) FROM merge_source.document WHERE journal_id = ?", {sourceJournalId});
    return q.next() ? q.value(0).toLongLong() : 0;
}

std::optional<QList<qint64>> ArchiveDatabase::copyFromSource(qint64 sourceJournalId, const QString &digest,
                                                             const QList<std::pair<qint64, qint64>> &ids)
{
    Q_ASSERT(m_sourceAttached && m_readId >= 0);
    // The rows keep their hashes: only where this archive's journal row
    // gives the same digest are they the hashes this read would compute.
    if (digest != m_read.journalDigest)
        return std::nullopt;
    commitBatch(); // what waits goes first, so a version it brings is seen
    QList<qint64> left;
    for (const auto &[first, last] : ids) {
        for (qint64 from = first; from <= last; from += CopyChunk) {
            const qint64 to = qMin(last, from + CopyChunk - 1);
            begin();
            try {
                QSqlQuery highest = run("SELECT coalesce(max(id), 0) FROM document");
                const qint64 before = highest.next() ? highest.value(0).toLongLong() : 0;
                highest = QSqlQuery();
                // Of a number this journal holds no version of, every
                // version goes as it is, so its hash still holds. SQLite
                // reads the whole choice before it writes, so a number's
                // second version is not kept out by its first.
                QSqlQuery copy =
                    run("INSERT INTO document (journal_id, number, version, date, time, date_word, time_word, type,"
                        " line_count, lines, read_id, sha256)"
                        " SELECT ?, s.number, s.version, s.date, s.time, s.date_word, s.time_word, s.type,"
                        " s.line_count, s.lines, ?, s.sha256 FROM merge_source.document s"
                        " WHERE s.id BETWEEN ? AND ? AND s.journal_id = ? AND NOT EXISTS"
                        " (SELECT 1 FROM document t WHERE t.journal_id = ? AND t.number = s.number)"
                        " ORDER BY s.id",
                        {m_journalId, m_readId, from, to, sourceJournalId, m_journalId});
                const qint64 copied = copy.numRowsAffected();
                copy = QSqlQuery();
                run("INSERT INTO service_line (document_id, position, bytes)"
                    " SELECT d.id, l.position, l.bytes FROM merge_source.document s"
                    " JOIN merge_source.service_line l ON l.document_id = s.id"
                    " JOIN document d ON d.journal_id = ? AND d.number = s.number AND d.version = s.version"
                    " WHERE s.id BETWEEN ? AND ? AND s.journal_id = ? AND d.id > ? AND d.read_id = ?",
                    {m_journalId, from, to, sourceJournalId, before, m_readId});
                // A version of the number came in meanwhile (another read of
                // this journal): those go through the comparison of a read.
                if (copied < to - from + 1) {
                    QSqlQuery missed =
                        run("SELECT DISTINCT s.number FROM merge_source.document s WHERE s.id BETWEEN ? AND ?"
                            " AND s.journal_id = ? AND NOT EXISTS (SELECT 1 FROM document t WHERE t.journal_id = ?"
                            " AND t.number = s.number AND t.version = s.version AND t.id > ? AND t.read_id = ?)"
                            " ORDER BY s.number",
                            {from, to, sourceJournalId, m_journalId, before, m_readId});
                    while (missed.next())
                        left << missed.value(0).toLongLong();
                }
                run("COMMIT");
            } catch (...) {
                rollBack();
                throw;
            }
        }
    }
    return left;
}

std::pair<qint64, qint64> ArchiveDatabase::storedByOpenRead()
{
    commitBatch();
    QSqlQuery q = run("SELECT count(*), coalesce(sum(line_count), 0) FROM document WHERE read_id = ?", {m_readId});
    if (!q.next())
        return {0, 0};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}
