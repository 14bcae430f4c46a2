// What the archive holds, read a row at a time.

#include "ArchiveDatabase.h"

#include "journal/JournalFile.h"

#include <QSqlQuery>

ArchivedDocument DocumentRow::document(int lineWidth) const
{
    ArchivedDocument d;
    d.number = quint32(number);
    d.dateWord = dateWord;
    d.timeWord = timeWord;
    d.type = type;
    const int width = qMax(1, lineWidth);
    d.lines.reserve(lineCount);
    for (qint64 i = 0; i < lineCount; ++i)
        d.lines << lines.mid(i * width, width);
    d.service = service;
    return d;
}

QByteArray DocumentRow::contentHash() const
{
    return ArchiveHashes::ContentHash(quint32(number), dateWord, timeWord, type, lineCount, lines, service);
}

bool DocumentRow::holds(const QString &journalDigest) const
{
    const QByteArray content = contentHash();
    if (!readJournalId) // its read's record is gone: that is said on its own
        return sha256 == content || sha256 == ArchiveHashes::DocumentHash(journalDigest, version, content);
    if (scheme == ArchiveHashes::FirstScheme)
        return sha256 == content;
    return sha256 == ArchiveHashes::DocumentHash(journalDigest, version, content);
}

QList<ArchiveJournalSummary> ArchiveDatabase::journals()
{
    open();
    QList<ArchiveJournalSummary> out;
    if (m_schema == 0)
        return out; // an archive no read has written to yet
    QSqlQuery q = run("SELECT j.id, j.fiscal_memory, j.client, j.init_date, j.init_time, j.line_width, {j.simulated},"
                      " (SELECT count(DISTINCT number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT min(number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT max(number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number, version LIMIT 1),"
                      " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number DESC, version LIMIT 1),"
                      " (SELECT max(started) FROM journal_read r WHERE r.journal_id = j.id),"
                      " (SELECT count(*) FROM journal_read r WHERE r.journal_id = j.id)"
                      " FROM journal j ORDER BY j.fiscal_memory, j.id");
    while (q.next()) {
        ArchiveJournalSummary s;
        s.id = q.value(0).toLongLong();
        s.journal.fiscalMemory = q.value(1).toString();
        s.journal.client = q.value(2).toString();
        s.journal.initDate = q.value(3).toString();
        s.journal.initTime = q.value(4).toString();
        s.journal.lineWidth = q.value(5).toInt();
        s.journal.simulated = q.value(6).toInt() != 0;
        s.documents = q.value(7).toLongLong();
        s.firstNumber = q.value(8).isNull() ? -1 : q.value(8).toLongLong();
        s.lastNumber = q.value(9).isNull() ? -1 : q.value(9).toLongLong();
        s.firstDate = q.value(10).toString();
        s.lastDate = q.value(11).toString();
        s.lastRead = q.value(12).toString();
        s.reads = q.value(13).toLongLong();
        out << s;
    }
    return out;
}

void ArchiveDatabase::forEachDocument(qint64 journalId, qint64 from, qint64 to, bool latestOnly,
                                      const std::function<bool(const DocumentRow &)> &visit)
{
    open();
    const char *const everyVersion =
        "SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines, d.sha256,"
        " d.date, d.time, d.read_id, r.journal_id, {r.hash_scheme}, {r.journal_digest}"
        " FROM document d LEFT JOIN journal_read r ON r.id = d.read_id"
        " WHERE d.journal_id = ? AND d.number BETWEEN ? AND ? ORDER BY d.number, d.version";
    const char *const latest =
        "SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines, d.sha256,"
        " d.date, d.time, d.read_id, r.journal_id, {r.hash_scheme}, {r.journal_digest}"
        " FROM document d LEFT JOIN journal_read r ON r.id = d.read_id"
        " WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
        " AND d.version = (SELECT max(version) FROM document e WHERE e.journal_id = d.journal_id"
        " AND e.number = d.number) ORDER BY d.number";
    QSqlQuery documents = run(latestOnly ? latest : everyVersion, {journalId, from, to});
    // The service lines beside them, in the same order: both are walked once.
    QSqlQuery service = run("SELECT d.number, d.version, s.bytes FROM service_line s JOIN document d"
                            " ON d.id = s.document_id WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
                            " ORDER BY d.number, d.version, s.position",
                            {journalId, from, to});
    bool serviceRow = service.next();
    DocumentRow row;
    while (documents.next()) {
        row.id = documents.value(0).toLongLong();
        row.number = documents.value(1).toLongLong();
        row.version = documents.value(2).toLongLong();
        row.dateWord = quint16(documents.value(3).toInt());
        row.timeWord = quint16(documents.value(4).toInt());
        row.type = quint8(documents.value(5).toInt());
        row.lineCount = documents.value(6).toLongLong();
        row.lines = documents.value(7).toByteArray();
        row.sha256 = documents.value(8).toByteArray();
        row.date = documents.value(9);
        row.time = documents.value(10);
        row.readId = documents.value(11).toLongLong();
        row.readJournalId =
            documents.value(12).isNull() ? std::nullopt : std::optional<qint64>(documents.value(12).toLongLong());
        row.scheme = documents.value(13).isNull() ? ArchiveHashes::FirstScheme : documents.value(13).toInt();
        row.readJournalDigest = documents.value(14).toString();
        row.service.clear();
        const std::pair<qint64, qint64> key{row.number, row.version};
        while (serviceRow) {
            const std::pair<qint64, qint64> at{service.value(0).toLongLong(), service.value(1).toLongLong()};
            if (at > key)
                break;
            if (at == key)
                row.service << service.value(2).toByteArray();
            serviceRow = service.next();
        }
        if (!visit(row))
            return;
    }
}

void ArchiveDatabase::forEachRead(const ArchiveJournalSummary &journal,
                                  const std::function<void(const ReadRow &)> &visit)
{
    open();
    QSqlQuery reads = run("SELECT id, started, ended, mode, range_from, range_to, outcome, reason, documents, lines,"
                          " program_version, hash, {journal_read.hash_scheme}, {journal_read.journal_digest}"
                          " FROM journal_read WHERE journal_id = ? ORDER BY id",
                          {journal.id});
    while (reads.next()) {
        ReadRow r;
        r.id = reads.value(0).toLongLong();
        r.record.fiscalMemory = journal.journal.fiscalMemory;
        r.record.initDate = journal.journal.initDate;
        r.record.initTime = journal.journal.initTime;
        r.record.started = reads.value(1).toString();
        r.record.ended = reads.value(2).toString();
        r.record.mode = reads.value(3).toString();
        r.record.from = reads.value(4).toString();
        r.record.to = reads.value(5).toString();
        r.record.outcome = reads.value(6).toString();
        r.record.reason = reads.value(7).toString();
        r.record.documents = reads.value(8).toLongLong();
        r.record.lines = reads.value(9).toLongLong();
        r.record.programVersion = reads.value(10).toString();
        r.hash = reads.value(11);
        r.record.scheme = reads.value(12).toInt();
        r.record.journalDigest = reads.value(13).toString();
        // A field emptied outside the program is null: it reads as the text it was.
        r.ended = !reads.value(2).isNull();
        r.hasOutcome = !reads.value(6).isNull() && !reads.value(6).toString().isEmpty();
        visit(r);
    }
}

void ArchiveDatabase::forEachHashOfRead(const ReadRow &read, qint64 journalId,
                                        const std::function<void(qint64, const QByteArray &)> &visit)
{
    QSqlQuery documents =
        read.record.scheme == ArchiveHashes::FirstScheme
            ? run("SELECT number, sha256 FROM document WHERE read_id = ? ORDER BY number, version", {read.id})
            : run("SELECT number, sha256 FROM document WHERE journal_id = ? AND read_id = ? ORDER BY number, version",
                  {journalId, read.id});
    while (documents.next())
        visit(documents.value(0).toLongLong(), documents.value(1).toByteArray());
}

QList<qint64> ArchiveDatabase::readsGoneWithDocumentsLeft(qint64 journalId)
{
    QList<qint64> gone;
    QSqlQuery q = run("SELECT DISTINCT read_id FROM document d WHERE journal_id = ? AND NOT EXISTS"
                      " (SELECT 1 FROM journal_read r WHERE r.id = d.read_id) ORDER BY read_id",
                      {journalId});
    while (q.next())
        gone << q.value(0).toLongLong();
    return gone;
}

QString ArchiveDatabase::fiscalMemoryOf(qint64 journalId)
{
    QSqlQuery q = run("SELECT fiscal_memory FROM journal WHERE id = ?", {journalId});
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<std::pair<qint64, qint64>> ArchiveDatabase::numbersBetween(const ArchiveJournalSummary &journal,
                                                                         quint32 fromKey, quint32 toKey)
{
    open();
    QSqlQuery q = run("SELECT min(number), max(number) FROM document WHERE journal_id = ? AND version = 1"
                      " AND (CAST(date_word AS BIGINT) * 65536 + time_word) BETWEEN ? AND ?",
                      {journal.id, qint64(fromKey), qint64(toKey)});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return std::pair{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

QList<QByteArray> ArchiveDatabase::versionsOf(const ArchiveJournalSummary &journal, qint64 number)
{
    open();
    QSqlQuery &query =
        prepared(m_versions, "SELECT lines FROM document WHERE journal_id = ? AND number = ? ORDER BY version");
    exec(query, {journal.id, number});
    QList<QByteArray> out;
    while (query.next())
        out << query.value(0).toByteArray();
    query.finish();
    return out;
}

bool ArchiveDatabase::holdsContent(const ArchivedJournal &journal, qint64 number, const QByteArray &contentHash)
{
    open();
    if (m_schema == 0)
        return false;
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return false;
    const QString digest = ArchiveHashes::JournalDigest(journal);
    QSqlQuery q = run("SELECT sha256, version FROM document WHERE journal_id = ? AND number = ?", {*id, number});
    while (q.next()) {
        const QByteArray hash = q.value(0).toByteArray();
        if (hash == contentHash || hash == ArchiveHashes::DocumentHash(digest, q.value(1).toLongLong(), contentHash))
            return true;
    }
    return false;
}
