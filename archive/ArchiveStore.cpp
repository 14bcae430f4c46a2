// A read into the archive: its record, its documents, its chained hash.

#include "ArchiveDatabase.h"

#include "journal/JournalFile.h"
#include "protocol/Codecs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <cstdio>
#include <limits>

namespace {

// Documents that come quickly go in together, at most this long after the
// first of them: one transaction a document would write the same pages of
// the log again and again (five times the read at full speed).
constexpr qint64 BatchMs = 50;
// Past this many waiting documents they go in at once.
constexpr std::size_t BatchLimit = 400;

QString NowUtc()
{
    // ISO text in UTC, so the started and ended values written by different machines compare and
    // sort as plain strings whatever their time zones.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The archive's messages are the program's, whichever class says them.
QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

} // namespace

// Written and checked for every document: formatted by hand, not through
// QDate's format parser.
QVariant ArchiveDateText(quint16 word)
{
    // A word that the decoder rejects gives a null QVariant, stored as SQL NULL. The date column
    // stays empty while date_word keeps the raw value.
    QDate date;
    try {
        date = Codecs::DecodeDateVuze(word);
    } catch (const std::exception &) {
        return QVariant(); // a word that names no day
    }
    char text[16];
    // Fixed-width, zero-padded fields, so the stored text sorts in date order.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

QVariant ArchiveTimeText(quint16 word)
{
    // The word holds hour*100 + minute in decimal. For example, 1437 gives hour 14, minute 37 and
    // "14:37"; 2460 has minute 60 and gives a null value.
    const int hour = word / 100, minute = word % 100;
    if (hour > 23 || minute > 59)
        return QVariant();
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return QString::fromLatin1(text);
}

std::optional<qint64> ArchiveDatabase::journalId(const ArchivedJournal &journal)
{
    // A journal is identified by the same triple that makes up the table's UNIQUE key. This method
    // does not open the database itself, so callers must have opened it.
    QSqlQuery q = run("SELECT id FROM journal WHERE fiscal_memory = ? AND init_date = ? AND init_time = ?",
                      {journal.fiscalMemory, journal.initDate, journal.initTime});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<quint32> ArchiveDatabase::highestNumber(const ArchivedJournal &journal)
{
    open();
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return std::nullopt;
    QSqlQuery q = run("SELECT MAX(number) FROM document WHERE journal_id = ?", {*id});
    // A NULL maximum means the journal has no documents. That case and an unknown journal both
    // give nullopt.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return quint32(q.value(0).toLongLong());
}

qint64 ArchiveDatabase::missingOf(const ArchivedJournal &journal, qint64 stored)
{
    open();
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return stored;
    // Counts distinct numbers below stored, so several versions of one number count once. For
    // example, stored = 10 with rows for numbers 2, 3, 3 and 7 counts 3 and returns 7. An unknown
    // journal returns stored itself.
    QSqlQuery q = run("SELECT COUNT(DISTINCT number) FROM document WHERE journal_id = ? AND number < ?", {*id, stored});
    return q.next() ? stored - q.value(0).toLongLong() : stored;
}

void ArchiveDatabase::beginRead(const ArchivedJournal &journal, const ArchivedRead &read)
{
    if (m_access == Access::ReadOnly)
        fail(Said(QT_TRANSLATE_NOOP("ejournal", "it was opened only to be read")));
    open();
    begin();
    try {
        std::optional<qint64> id = journalId(journal);
        if (!id) {
            // Another program may have made it since: then it is that one.
            QSqlQuery insert = run("INSERT INTO journal (fiscal_memory, client, init_date, init_time, line_width,"
                                   " simulated) VALUES (?, ?, ?, ?, ?, ?)"
                                   " ON CONFLICT (fiscal_memory, init_date, init_time) DO NOTHING RETURNING id",
                                   {journal.fiscalMemory, journal.client, journal.initDate, journal.initTime,
                                    journal.lineWidth, journal.simulated ? 1 : 0});
            // RETURNING yields no row when the conflict clause skipped the insert. The id is then
            // looked up again, which finds the row the other program made.
            id = insert.next() ? std::optional<qint64>(insert.value(0).toLongLong()) : journalId(journal);
            insert = QSqlQuery();
            if (!id)
                fail(QStringLiteral("the journal's row is missing"));
        }
        m_journalId = *id;
        // The read is bound to the journal's row as it stands: a row changed
        // later no longer matches what its reads recorded.
        QSqlQuery row = run("SELECT fiscal_memory, client, init_date, init_time, line_width, simulated"
                            " FROM journal WHERE id = ?",
                            {m_journalId});
        if (!row.next())
            fail(QStringLiteral("the journal's row is missing"));
        // The row is read back rather than taken from the argument, because another program may
        // have made it with a different client or line width. m_held and the journal digest follow
        // the row as stored.
        const ArchiveColumns column(row);
        ArchivedJournal held;
        held.fiscalMemory = row.value(column("fiscal_memory")).toString();
        held.client = row.value(column("client")).toString();
        held.initDate = row.value(column("init_date")).toString();
        held.initTime = row.value(column("init_time")).toString();
        held.lineWidth = row.value(column("line_width")).toInt();
        held.simulated = row.value(column("simulated")).toInt() != 0;
        row = QSqlQuery();
        m_held = held;
        // A simulated journal is never taken for the fiscal one of the same
        // identity, nor the other way round.
        if (held.simulated != journal.simulated)
            fail(
                held.simulated
                    ? Said(QT_TRANSLATE_NOOP(
                               "ejournal", "it holds a simulated journal %1 of the same identity; the device's journal "
                                           "is not mixed with it"))
                          .arg(journal.fiscalMemory)
                    : Said(QT_TRANSLATE_NOOP(
                               "ejournal",
                               "it holds the fiscal journal %1 of the same identity; a simulated journal is "
                               "not mixed with it"))
                          .arg(journal.fiscalMemory));
        // m_read gathers what this read's hash covers. It is reset so nothing from a previous read
        // carries over.
        m_read = {};
        m_read.scheme = ArchiveHashes::CurrentScheme;
        m_read.journalDigest = ArchiveHashes::JournalDigest(held);
        m_read.started = NowUtc();
        m_read.mode = read.mode;
        m_read.from = read.from;
        m_read.to = read.to;
        m_read.programVersion = m_version;
        // A negative count means the device gave none. It is stored as NULL and kept in m_read as
        // the empty string a null QVariant converts to: -1 becomes NULL and "", while 1200 becomes
        // 1200 and "1200".
        const QVariant deviceDocuments = read.deviceDocuments >= 0 ? QVariant(read.deviceDocuments) : QVariant();
        const QVariant deviceFree = read.deviceFree >= 0 ? QVariant(read.deviceFree) : QVariant();
        m_read.deviceDocuments = deviceDocuments.toString();
        m_read.deviceFree = deviceFree.toString();
        QSqlQuery record = run("INSERT INTO journal_read (journal_id, started, mode, range_from, range_to,"
                               " program_version, hash_scheme, journal_digest, device_documents, device_free)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                               {m_journalId, m_read.started, read.mode, read.from, read.to, m_version, m_read.scheme,
                                m_read.journalDigest, deviceDocuments, deviceFree});
        if (!record.next())
            fail(QStringLiteral("the read's record was not made"));
        m_readId = record.value(0).toLongLong();
        record = QSqlQuery();
        QSqlQuery highest = run("SELECT MAX(number) FROM document WHERE journal_id = ?", {m_journalId});
        // -1 when the journal has no documents yet, so in commitBatch every number, including 0,
        // lies past it.
        m_highestAtBegin = highest.next() && !highest.value(0).isNull() ? highest.value(0).toLongLong() : -1;
        highest = QSqlQuery();
        run("COMMIT");
    } catch (...) {
        rollBack();
        // With m_readId at -1 after a failure, store and endRead do nothing until a later
        // beginRead succeeds.
        m_readId = -1;
        throw;
    }
}

void ArchiveDatabase::store(const ArchivedDocument &document)
{
    store(document, ArchiveHashes::ContentHash(document));
}

void ArchiveDatabase::store(const ArchivedDocument &document, const QByteArray &contentHash)
{
    // Without an open read (none begun, a failed begin, or an ended read), the document is not
    // stored.
    if (m_readId < 0)
        return;
    // The batch's age is measured from its first document.
    if (m_pending.empty())
        m_batchAge.start();
    m_pending.emplace_back(document, contentHash);
    // The limits are checked only when a document arrives; a younger batch waits for the next
    // store or for endRead. For example, documents at 0, 20 and 55 ms go in together at the third.
    if (m_pending.size() >= BatchLimit || m_batchAge.elapsed() >= BatchMs)
        commitBatch();
}

void ArchiveDatabase::commitBatch()
{
    if (m_pending.empty())
        return;
    std::vector<std::pair<ArchivedDocument, QByteArray>> pending;
    // Swapped out before the transaction, so m_pending is empty afterwards even when the
    // transaction fails; those documents are not queued again.
    pending.swap(m_pending);
    begin();
    try {
        // Past the highest number the journal held when the read began
        // there is no copy to compare with: such documents go in as first
        // copies, together. Another program may have put one there since;
        // the table's unique key says so, and it is compared as any other.
        // A second copy of a number in the batch (a merge brings every
        // version) goes after the first, through the comparison.
        std::vector<std::pair<ArchivedDocument, QByteArray>> fresh, compared;
        QSet<quint32> numbers;
        for (auto &p : pending) {
            const bool repeated = numbers.contains(p.first.number);
            numbers.insert(p.first.number);
            // Example: highest at begin 100, batch numbers 101, 99, 101. The first 101 is fresh;
            // 99 and the second 101 are compared.
            if (qint64(p.first.number) > m_highestAtBegin && !repeated)
                fresh.push_back(std::move(p));
            else
                compared.push_back(std::move(p));
        }
        // Fresh documents go first, so a repeated number in the same batch is compared against the
        // first copy this transaction just inserted.
        insertFresh(fresh);
        for (const auto &[document, content] : compared)
            storeBesideKept(document, content);
        run("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
}

void ArchiveDatabase::insertFresh(std::vector<std::pair<ArchivedDocument, QByteArray>> &fresh)
{
    if (fresh.empty())
        return;
    if (!m_location.isServer()) {
        for (const auto &[document, content] : fresh) {
            // With mayExist set, a version that already exists returns false instead of failing.
            if (!insertVersion(document, 1, content, /*mayExist=*/true))
                storeBesideKept(document, content);
        }
        return;
    }
    // A server is a round trip away: the documents go in one statement, as
    // the driver's own literals (Qt's driver would send bound values as
    // literals all the same, after a PREPARE and before a DEALLOCATE).
    const QSqlDriver *driver = QSqlDatabase::database(m_connection, false).driver();
    // The driver formats each value as an SQL literal with its own quoting and escaping, for
    // example a byte array as bytea.
    auto literal = [driver](const QVariant &value) {
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        return driver->formatValue(field);
    };
    QString sql = QStringLiteral("INSERT INTO document (journal_id, number, version, date, time, date_word, time_word,"
                                 " type, line_count, lines, read_id, sha256) VALUES ");
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const ArchivedDocument &d = fresh[i].first;
        // Values must stay in the order of the column list above.
        const QVariant row[] = {m_journalId,
                                qint64(d.number),
                                1,
                                ArchiveDateText(d.dateWord),
                                ArchiveTimeText(d.timeWord),
                                int(d.dateWord),
                                int(d.timeWord),
                                int(d.type),
                                qint64(d.lines.size()),
                                d.lines.join(),
                                m_readId,
                                ArchiveHashes::DocumentHash(m_read.journalDigest, 1, fresh[i].second)};
        sql += i ? QStringLiteral(", (") : QStringLiteral("(");
        for (std::size_t v = 0; v < std::size(row); ++v)
            sql += (v ? QStringLiteral(",") : QString()) + literal(row[v]);
        sql += QLatin1Char(')');
    }
    // RETURNING lists only the rows actually inserted, so numbers skipped by a conflict are absent
    // from inserted.
    sql += QStringLiteral(" ON CONFLICT (journal_id, number, version) DO NOTHING RETURNING number, id");
    // Keyed by number. Fresh numbers are distinct within a batch, because repeats were sent to
    // compared, so each number has one id.
    QHash<qint64, qint64> inserted;
    {
        QSqlQuery insert = run(sql.toUtf8().constData());
        const ArchiveColumns column(insert);
        const int number = column("number"), id = column("id");
        while (insert.next())
            inserted.insert(insert.value(number).toLongLong(), insert.value(id).toLongLong());
    }
    QString serviceSql = QStringLiteral("INSERT INTO service_line (document_id, position, bytes) VALUES ");
    QVariantList service;
    for (const auto &[d, content] : fresh) {
        const auto id = inserted.constFind(qint64(d.number));
        if (id == inserted.constEnd()) {
            storeBesideKept(d, content); // another program put a first copy there meanwhile
            continue;
        }
        for (qsizetype i = 0; i < d.service.size(); ++i) {
            // A single statement carries the service lines of every inserted document, with
            // positions counted from 0.
            serviceSql += service.isEmpty() ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
            service << *id << qint64(i) << d.service[i];
        }
    }
    // A batch whose documents have no service lines, or whose numbers all conflicted, runs no
    // second statement.
    if (!service.isEmpty())
        run(serviceSql.toUtf8().constData(), service);
}

bool ArchiveDatabase::insertVersion(const ArchivedDocument &document, qint64 version, const QByteArray &contentHash,
                                    bool mayExist)
{
    // The prepared query in m_insert is reused across calls.
    QSqlQuery &insert =
        prepared(m_insert, "INSERT INTO document (journal_id, number, version, date, time, date_word, time_word,"
                           " type, line_count, lines, read_id, sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT (journal_id, number, version) DO NOTHING RETURNING id");
    exec(insert, {m_journalId, qint64(document.number), version, ArchiveDateText(document.dateWord),
                  ArchiveTimeText(document.timeWord), int(document.dateWord), int(document.timeWord),
                  int(document.type), qint64(document.lines.size()), document.lines.join(), m_readId,
                  ArchiveHashes::DocumentHash(m_read.journalDigest, version, contentHash)});
    // No row: the version is there already (another program put it there).
    if (!insert.next()) {
        // Finishing the query releases it before the next execution. Without mayExist, an existing
        // version goes to fail with the version and number.
        insert.finish();
        if (mayExist)
            return false;
        fail(Said(QT_TRANSLATE_NOOP("ejournal", "version %1 of document %2 is there already"))
                 .arg(version)
                 .arg(document.number));
    }
    const qint64 id = insert.value(0).toLongLong();
    insert.finish();
    QSqlQuery &service =
        prepared(m_service, "INSERT INTO service_line (document_id, position, bytes) VALUES (?, ?, ?)");
    // Service lines are stored with their index as position, keyed to the new document id.
    for (qsizetype i = 0; i < document.service.size(); ++i)
        exec(service, {id, qint64(i), document.service[i]});
    return true;
}

void ArchiveDatabase::storeBesideKept(const ArchivedDocument &document, const QByteArray &contentHash)
{
    // The copies kept, first to last: one of the same content means nothing new.
    QSqlQuery &kept = prepared(m_kept, "SELECT d.sha256 AS sha256, d.version AS version, d.read_id AS read_id"
                                       " FROM document d"
                                       " WHERE d.journal_id = ? AND d.number = ? ORDER BY d.version");
    exec(kept, {m_journalId, qint64(document.number)});
    const ArchiveColumns column(kept);
    const int sha256 = column("sha256"), versionColumn = column("version"), readId = column("read_id");
    qint64 version = 0, firstReadId = -1;
    bool same = false;
    while (kept.next()) {
        const qint64 v = kept.value(versionColumn).toLongLong();
        const QByteArray hash = kept.value(sha256).toByteArray();
        // A match against either the raw content hash or the chained hash for that row's version
        // counts as the same content. For example, with versions 1 and 2 kept, content matching
        // version 2's chained hash stores nothing.
        same = same || hash == contentHash || hash == ArchiveHashes::DocumentHash(m_read.journalDigest, v, contentHash);
        // The first row in version order is the earliest copy; its read dates the notice.
        if (version == 0)
            firstReadId = kept.value(readId).toLongLong();
        version = v;
    }
    kept.finish();
    if (same)
        return;
    // With nothing kept, version is 0, so version 1 is inserted and no notice follows. With
    // versions 1 and 2 kept and both different, version 3 is inserted and the notice names version
    // 1's read.
    insertVersion(document, version + 1, contentHash, false);
    if (version == 0)
        return;
    QSqlQuery first = run("SELECT started FROM journal_read WHERE id = ?", {firstReadId});
    // started is UTC text, turned into the local day. A missing read row gives an empty day.
    const QString day = first.next() ? QDateTime::fromString(first.value(0).toString(), Qt::ISODate)
                                           .toLocalTime()
                                           .toString(QStringLiteral("yyyy-MM-dd"))
                                     : QString();
    m_notices << Said(QT_TRANSLATE_NOOP("ejournal", "Document %1 differs from the copy read on %2"))
                     .arg(document.number)
                     .arg(day);
}

int ArchiveDatabase::linkFindings(qint64 readId)
{
    // Only the link this read hangs on: the read before it still holds its
    // hash, and the journal's row is still what that read recorded. The
    // cost is that read's, whatever the archive's size; --verify checks all.
    ArchiveJournalSummary journal;
    // Checks only the last read with a hash before readId. It recomputes that read's hash from the
    // hash kept before it, its record and its documents, and compares. For reads not of
    // FirstScheme, a digest that differs from the current journal's adds a second finding, so the
    // result is 0, 1 or 2.
    journal.id = m_journalId;
    journal.journal = m_held;
    std::optional<ReadRow> previous;
    QString beforePrevious, last;
    forEachRead(journal, [&](const ReadRow &r) {
        // Reads without a hash, and this read and later ones, are skipped. Each kept visit shifts
        // last into beforePrevious.
        if (r.id >= readId || r.hash.isNull())
            return;
        beforePrevious = last;
        last = r.hash.toString();
        previous = r;
    });
    if (!previous)
        return 0;
    ArchiveHashes::ReadHasher hasher(beforePrevious, previous->record);
    forEachHashOfRead(*previous, m_journalId, [&hasher](qint64, const QByteArray &hash) { hasher.addDocument(hash); });
    int findings = hasher.result() == previous->hash.toString() ? 0 : 1;
    if (previous->record.scheme != ArchiveHashes::FirstScheme && previous->record.journalDigest != m_read.journalDigest)
        ++findings;
    return findings;
}

void ArchiveDatabase::endRead(const ArchivedReadEnd &end)
{
    if (m_readId < 0)
        return;
    // Kept because m_readId is cleared whether or not the flush succeeds; after that, stores are
    // ignored.
    const qint64 readId = m_readId;
    try {
        commitBatch(); // what waits goes in under this read
    } catch (...) {
        m_readId = -1;
        throw;
    }
    m_readId = -1;
    m_read.ended = NowUtc();
    m_read.outcome = end.outcome;
    m_read.reason = end.reason;
    m_read.documents = end.documents;
    m_read.lines = end.lines;
    // Computed before this read's own transaction begins.
    const int findings = linkFindings(readId);
    begin();
    try {
        QSqlQuery previous = run("SELECT hash FROM journal_read WHERE journal_id = ? AND id < ? AND hash IS NOT NULL"
                                 " ORDER BY id DESC LIMIT 1",
                                 {m_journalId, readId});
        // The nearest earlier read of this journal with a hash; none gives a null QString, which
        // starts the chain.
        const QString previousHash = previous.next() ? previous.value(0).toString() : QString();
        previous = QSqlQuery();
        ArchiveHashes::ReadHasher hasher(previousHash, m_read);
        {
            // The hash depends on order. Within each block of numbers that inNumberBlocks hands
            // over, documents are fed by number, then version.
            inNumberBlocks("SELECT min(number), max(number) FROM document WHERE journal_id = ? AND read_id = ?"
                           " AND number BETWEEN ? AND ?",
                           {m_journalId, readId}, 0, std::numeric_limits<qint64>::max(), [&](qint64 from, qint64 to) {
                               QSqlQuery documents =
                                   run("SELECT sha256 FROM document WHERE journal_id = ? AND read_id = ?"
                                       " AND number BETWEEN ? AND ? ORDER BY number, version",
                                       {m_journalId, readId, from, to});
                               while (documents.next())
                                   hasher.addDocument(documents.value(0).toByteArray());
                               return true;
                           });
        }
        // The hash is written only here. A read that never reaches endRead keeps a NULL hash, and
        // both the previous-hash lookup and linkFindings pass over it.
        run("UPDATE journal_read SET ended = ?, outcome = ?, reason = ?, documents = ?, lines = ?, hash = ?,"
            " link_findings = ? WHERE id = ?",
            {m_read.ended, end.outcome, end.reason, end.documents, end.lines, hasher.result(), findings, readId});
        run("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
}
