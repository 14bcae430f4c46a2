// What the archive holds, read a row at a time.

#include "ArchiveDatabase.h"

#include "ArchiveSchema.h"
#include "journal/JournalFile.h"

#include <QDateTime>

#include <QSqlQuery>

#include <limits>

// Splits the stored lines blob back into lineCount lines of lineWidth bytes each. For example, a
// 96-byte blob with width 32 and lineCount 3 gives slices at 0, 32 and 64. A slice that starts
// past the blob's end comes out empty. The number is cut to 32 bits, as ArchivedDocument holds it.
ArchivedDocument DocumentRow::document(int lineWidth) const
{
    ArchivedDocument d;
    d.number = quint32(number);
    d.dateWord = dateWord;
    d.timeWord = timeWord;
    d.type = type;
    // A width under 1 is raised to 1, so each line is then one byte rather than every slice being
    // empty.
    const int width = qMax(1, lineWidth);
    d.lines.reserve(lineCount);
    for (qint64 i = 0; i < lineCount; ++i)
        d.lines << lines.mid(i * width, width);
    d.service = service;
    return d;
}

QByteArray DocumentRow::contentHash() const
{
    // Hashes only the document's own fields, with no journal digest and no version. holds() and
    // the merge's holdsContent() build on it, and a read of the first scheme stores this value as
    // the document's sha256.
    return ArchiveHashes::ContentHash(quint32(number), dateWord, timeWord, type, lineCount, lines, service);
}

bool DocumentRow::holds(const QString &journalDigest) const
{
    return holds(journalDigest, contentHash());
}

// Which hash sha256 must equal depends on how the row was written. A first-scheme read stores the
// bare content hash. Later schemes store DocumentHash of the journal digest, the version and the
// content.
bool DocumentRow::holds(const QString &journalDigest, const QByteArray &content) const
{
    // With no read record to give the scheme, either form is accepted.
    if (!readJournalId) // its read's record is gone: that is said on its own
        return sha256 == content || sha256 == ArchiveHashes::DocumentHash(journalDigest, version, content);
    if (scheme == ArchiveHashes::FirstScheme)
        return sha256 == content;
    return sha256 == ArchiveHashes::DocumentHash(journalDigest, version, content);
}

// Each journal comes with counts and bounds taken from its documents and reads. documents counts
// distinct numbers, so extra versions of one number do not add to it. first_date is the date of
// the lowest number's first version, and last_date is the date of the highest number's first
// version.
QList<ArchiveJournalSummary> ArchiveDatabase::journals()
{
    open();
    QList<ArchiveJournalSummary> out;
    // With no schema yet there are no tables to query, so the list is empty.
    if (m_schema == 0)
        return out; // an archive no read has written to yet
    QSqlQuery q = run(
        "SELECT j.id AS id, j.fiscal_memory AS fiscal_memory, j.client AS client, j.init_date AS init_date,"
        " j.init_time AS init_time, j.line_width AS line_width, {j.simulated} AS simulated,"
        " (SELECT count(DISTINCT number) FROM document d WHERE d.journal_id = j.id) AS documents,"
        " (SELECT min(number) FROM document d WHERE d.journal_id = j.id) AS first_number,"
        " (SELECT max(number) FROM document d WHERE d.journal_id = j.id) AS last_number,"
        " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number, version LIMIT 1) AS first_date,"
        " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number DESC, version LIMIT 1) AS last_date,"
        " (SELECT max(started) FROM journal_read r WHERE r.journal_id = j.id) AS last_read,"
        " (SELECT count(*) FROM journal_read r WHERE r.journal_id = j.id) AS reads"
        " FROM journal j ORDER BY j.fiscal_memory, j.id");
    const ArchiveColumns column(q);
    const int id = column("id"), fiscal = column("fiscal_memory"), client = column("client"),
              initDate = column("init_date"), initTime = column("init_time"), width = column("line_width"),
              simulated = column("simulated"), documents = column("documents"), first = column("first_number"),
              last = column("last_number"), firstDate = column("first_date"), lastDate = column("last_date"),
              lastRead = column("last_read"), reads = column("reads");
    while (q.next()) {
        ArchiveJournalSummary s;
        s.id = q.value(id).toLongLong();
        s.journal.fiscalMemory = q.value(fiscal).toString();
        s.journal.client = q.value(client).toString();
        s.journal.initDate = q.value(initDate).toString();
        s.journal.initTime = q.value(initTime).toString();
        s.journal.lineWidth = q.value(width).toInt();
        s.journal.simulated = q.value(simulated).toInt() != 0;
        s.documents = q.value(documents).toLongLong();
        // A journal with no documents has null min and max, which read as -1. MergeArchive skips
        // journals whose documents count is 0, so these bounds are never walked.
        s.firstNumber = q.value(first).isNull() ? -1 : q.value(first).toLongLong();
        s.lastNumber = q.value(last).isNull() ? -1 : q.value(last).toLongLong();
        s.firstDate = q.value(firstDate).toString();
        s.lastDate = q.value(lastDate).toString();
        s.lastRead = q.value(lastRead).toString();
        s.reads = q.value(reads).toLongLong();
        out << s;
    }
    // The result is released before addStatus runs its own statements, so only one result is open
    // at a time.
    q = QSqlQuery();
    for (ArchiveJournalSummary &s : out)
        addStatus(s);
    return out;
}

// Fills in the status fields a summary shows beyond its counts. These are the last completed read,
// the link findings of the newest hashed read, and, on a newer schema, the device's own figures
// from the newest read that recorded them.
void ArchiveDatabase::addStatus(ArchiveJournalSummary &s)
{
    {
        QSqlQuery q =
            run("SELECT max(ended) AS ended FROM journal_read WHERE journal_id = ? AND outcome = 'completed'", {s.id});
        if (q.next())
            s.lastCompleted = q.value(0).toString();
    }
    {
        // The newest read is taken by id, not by start time, among reads that carry a hash.
        QSqlQuery q = run("SELECT {journal_read.link_findings} AS findings FROM journal_read WHERE journal_id = ?"
                          " AND hash IS NOT NULL ORDER BY id DESC LIMIT 1",
                          {s.id});
        if (q.next() && !q.value(0).isNull())
            s.lastLinkFindings = q.value(0).toInt();
    }
    if (m_schema < ArchiveSchema::FirstWithMarks)
        return; // an older archive recorded no identity with its reads
    QSqlQuery newest = run("SELECT device_documents, device_free, started FROM journal_read WHERE journal_id = ?"
                           " AND device_documents IS NOT NULL ORDER BY started DESC LIMIT 1",
                           {s.id});
    if (!newest.next())
        return;
    const ArchiveColumns column(newest);
    s.deviceDocuments = newest.value(column("device_documents")).toLongLong();
    // A read that gave a document count but no free space reads as -1 free.
    s.deviceFree = newest.value(column("device_free")).isNull() ? -1 : newest.value(column("device_free")).toLongLong();
    s.deviceFreeAt = newest.value(column("started")).toString();
    newest = QSqlQuery();
    // neverArchived is the device's count less the distinct numbers the archive holds below that
    // count. For example, a device count of 100 with 95 distinct numbers held under 100 gives 5.
    // It is -1 when the count query returns no row.
    QSqlQuery held = run("SELECT count(DISTINCT number) FROM document WHERE journal_id = ? AND number < ?",
                         {s.id, s.deviceDocuments});
    s.neverArchived = held.next() ? s.deviceDocuments - held.value(0).toLongLong() : -1;
    held = QSqlQuery();
    // The window starts 30 days before the newest device reading. The earliest free-space figure
    // inside it is kept beside the newest, so the two can be compared over time.
    const QString since = QDateTime::fromString(s.deviceFreeAt, Qt::ISODate).addDays(-30).toString(Qt::ISODate);
    QSqlQuery earliest = run("SELECT device_free, started FROM journal_read WHERE journal_id = ?"
                             " AND device_free IS NOT NULL AND started >= ? ORDER BY started LIMIT 1",
                             {s.id, since});
    if (earliest.next()) {
        const ArchiveColumns at(earliest);
        s.earlierFree = earliest.value(at("device_free")).toLongLong();
        s.earlierFreeAt = earliest.value(at("started")).toString();
    }
}

// Calls visit for each document row of the journal numbered from .. to, in number then version
// order. With latestOnly, only each number's highest version is visited. Returning false from
// visit stops the walk. On a server the range is asked in blocks, as inNumberBlocks does.
void ArchiveDatabase::forEachDocument(qint64 journalId, qint64 from, qint64 to, bool latestOnly,
                                      const std::function<bool(const DocumentRow &)> &visit)
{
    open();
    const char *const everyVersion =
        "SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines, d.sha256,"
        " d.date, d.time, d.read_id, r.journal_id AS read_journal_id, {r.hash_scheme} AS hash_scheme,"
        " {r.journal_digest} AS journal_digest"
        " FROM document d LEFT JOIN journal_read r ON r.id = d.read_id"
        " WHERE d.journal_id = ? AND d.number BETWEEN ? AND ? ORDER BY d.number, d.version";
    const char *const latest =
        "SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines, d.sha256,"
        " d.date, d.time, d.read_id, r.journal_id AS read_journal_id, {r.hash_scheme} AS hash_scheme,"
        " {r.journal_digest} AS journal_digest"
        " FROM document d LEFT JOIN journal_read r ON r.id = d.read_id"
        " WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
        " AND d.version = (SELECT max(version) FROM document e WHERE e.journal_id = d.journal_id"
        " AND e.number = d.number) ORDER BY d.number";
    // One block's documents and all their service lines are read as two ordered results and merged
    // in a single pass.
    const auto ask = [&](qint64 first, qint64 last) {
        QSqlQuery documents = run(latestOnly ? latest : everyVersion, {journalId, first, last});
        // The service lines beside them, in the same order: both are walked once.
        QSqlQuery service = run("SELECT d.number AS number, d.version AS version, s.bytes AS bytes"
                                " FROM service_line s JOIN document d"
                                " ON d.id = s.document_id WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
                                " ORDER BY d.number, d.version, s.position",
                                {journalId, first, last});
        const ArchiveColumns column(documents);
        const int id = column("id"), number = column("number"), version = column("version"),
                  dateWord = column("date_word"), timeWord = column("time_word"), type = column("type"),
                  lineCount = column("line_count"), lines = column("lines"), sha256 = column("sha256"),
                  date = column("date"), time = column("time"), readId = column("read_id"),
                  readJournalId = column("read_journal_id"), scheme = column("hash_scheme"),
                  digest = column("journal_digest");
        const ArchiveColumns serviceColumn(service);
        const int serviceNumber = serviceColumn("number"), serviceVersion = serviceColumn("version"),
                  serviceBytes = serviceColumn("bytes");
        bool serviceRow = service.next();
        // One row object is reused for every document, so each of its fields must be set again on
        // every pass. The service list is cleared below for the same reason.
        DocumentRow row;
        while (documents.next()) {
            row.id = documents.value(id).toLongLong();
            row.number = documents.value(number).toLongLong();
            row.version = documents.value(version).toLongLong();
            row.dateWord = quint16(documents.value(dateWord).toInt());
            row.timeWord = quint16(documents.value(timeWord).toInt());
            row.type = quint8(documents.value(type).toInt());
            row.lineCount = documents.value(lineCount).toLongLong();
            row.lines = documents.value(lines).toByteArray();
            row.sha256 = documents.value(sha256).toByteArray();
            row.date = documents.value(date);
            row.time = documents.value(time);
            row.readId = documents.value(readId).toLongLong();
            // The LEFT JOIN leaves this null when the document's read record is gone. holds() then
            // accepts either hash form.
            row.readJournalId = documents.value(readJournalId).isNull()
                                    ? std::nullopt
                                    : std::optional<qint64>(documents.value(readJournalId).toLongLong());
            // A null scheme, from a missing read or a column the schema lacks, counts as the first
            // scheme.
            row.scheme =
                documents.value(scheme).isNull() ? ArchiveHashes::FirstScheme : documents.value(scheme).toInt();
            row.readJournalDigest = documents.value(digest).toString();
            row.service.clear();
            const std::pair<qint64, qint64> key{row.number, row.version};
            // Advances the service cursor up to this document's key. Rows equal to the key are its
            // lines, in position order. Smaller keys belong to versions not visited. A larger key
            // stays unread for the next document. For example, with latestOnly and versions (5,1)
            // and (5,2), the service lines of (5,1) are read past while row (5,2) is filled.
            while (serviceRow) {
                const std::pair<qint64, qint64> at{service.value(serviceNumber).toLongLong(),
                                                   service.value(serviceVersion).toLongLong()};
                if (at > key)
                    break;
                if (at == key)
                    row.service << service.value(serviceBytes).toByteArray();
                serviceRow = service.next();
            }
            // A false from visit ends this block and tells inNumberBlocks to ask for no more.
            if (!visit(row))
                return false;
        }
        return true;
    };
    // The span query gives the numbers actually held inside from .. to. Only a server uses it.
    inNumberBlocks("SELECT min(number), max(number) FROM document WHERE journal_id = ? AND number BETWEEN ? AND ?",
                   {journalId}, from, to, ask);
}

// Visits the journal's reads in id order, which is the order they were written. The journal's
// identity fields come from the summary, not from the read rows.
void ArchiveDatabase::forEachRead(const ArchiveJournalSummary &journal,
                                  const std::function<void(const ReadRow &)> &visit)
{
    open();
    QSqlQuery reads = run("SELECT id, started, ended, mode, range_from, range_to, outcome, reason, documents, lines,"
                          " program_version, hash, {journal_read.hash_scheme} AS hash_scheme,"
                          " {journal_read.journal_digest} AS journal_digest,"
                          " {journal_read.device_documents} AS device_documents,"
                          " {journal_read.device_free} AS device_free, {journal_read.link_findings} AS link_findings"
                          " FROM journal_read WHERE journal_id = ? ORDER BY id",
                          {journal.id});
    const ArchiveColumns column(reads);
    const int id = column("id"), started = column("started"), ended = column("ended"), mode = column("mode"),
              from = column("range_from"), to = column("range_to"), outcome = column("outcome"),
              reason = column("reason"), documents = column("documents"), lines = column("lines"),
              programVersion = column("program_version"), hash = column("hash"), scheme = column("hash_scheme"),
              digest = column("journal_digest"), deviceDocuments = column("device_documents"),
              deviceFree = column("device_free"), linkFindings = column("link_findings");
    while (reads.next()) {
        ReadRow r;
        r.id = reads.value(id).toLongLong();
        r.record.fiscalMemory = journal.journal.fiscalMemory;
        r.record.initDate = journal.journal.initDate;
        r.record.initTime = journal.journal.initTime;
        r.record.started = reads.value(started).toString();
        r.record.ended = reads.value(ended).toString();
        r.record.mode = reads.value(mode).toString();
        r.record.from = reads.value(from).toString();
        r.record.to = reads.value(to).toString();
        r.record.outcome = reads.value(outcome).toString();
        r.record.reason = reads.value(reason).toString();
        r.record.documents = reads.value(documents).toLongLong();
        r.record.lines = reads.value(lines).toLongLong();
        r.record.programVersion = reads.value(programVersion).toString();
        r.hash = reads.value(hash);
        r.record.scheme = reads.value(scheme).toInt();
        r.record.journalDigest = reads.value(digest).toString();
        // A number the identity did not give is null, and empty in the hash.
        auto numberText = [&reads](int at) {
            return reads.value(at).isNull() ? QString() : reads.value(at).toString();
        };
        r.record.deviceDocuments = numberText(deviceDocuments);
        r.record.deviceFree = numberText(deviceFree);
        r.linkFindings = reads.value(linkFindings).isNull() ? -1 : reads.value(linkFindings).toInt();
        // A field emptied outside the program is null: it reads as the text it was.
        r.ended = !reads.value(ended).isNull();
        r.hasOutcome = !reads.value(outcome).isNull() && !reads.value(outcome).toString().isEmpty();
        visit(r);
    }
}

// Visits the number and stored hash of each document the read wrote, in number then version order.
void ArchiveDatabase::forEachHashOfRead(const ReadRow &read, qint64 journalId,
                                        const std::function<void(qint64, const QByteArray &)> &visit)
{
    // A read of the first scheme covers what it stored of any journal.
    const bool first = read.record.scheme == ArchiveHashes::FirstScheme;
    const auto ask = [&](qint64 from, qint64 to) {
        // Only the later-scheme query is limited to this journal.
        QSqlQuery documents =
            first ? run("SELECT number, sha256 FROM document WHERE read_id = ? AND number BETWEEN ? AND ?"
                        " ORDER BY number, version",
                        {read.id, from, to})
                  : run("SELECT number, sha256 FROM document WHERE journal_id = ? AND read_id = ?"
                        " AND number BETWEEN ? AND ? ORDER BY number, version",
                        {journalId, read.id, from, to});
        const ArchiveColumns column(documents);
        const int number = column("number"), sha256 = column("sha256");
        while (documents.next())
            visit(documents.value(number).toLongLong(), documents.value(sha256).toByteArray());
        return true;
    };
    // Asks over every non-negative number. On SQLite that is one query. On a server the span query
    // narrows it first to the numbers actually held.
    constexpr qint64 Every = std::numeric_limits<qint64>::max();
    if (first)
        inNumberBlocks("SELECT min(number), max(number) FROM document WHERE read_id = ? AND number BETWEEN ? AND ?",
                       {read.id}, 0, Every, ask);
    else
        inNumberBlocks("SELECT min(number), max(number) FROM document WHERE journal_id = ? AND read_id = ?"
                       " AND number BETWEEN ? AND ?",
                       {journalId, read.id}, 0, Every, ask);
}

// Runs ask over from .. to and returns false as soon as one call does. On SQLite ask runs once
// over the whole range. An empty span on a server asks nothing and returns true.
bool ArchiveDatabase::inNumberBlocks(const char *span, QVariantList values, qint64 from, qint64 to,
                                     const std::function<bool(qint64, qint64)> &ask) const
{
    if (!isServer())
        return ask(from, to);
    // libpq hands a statement's whole result over at once: a journal is
    // asked for a block of numbers at a time there, over the numbers it
    // holds rather than the range asked.
    values << from << to;
    QSqlQuery held = run(span, values);
    if (!held.next() || held.value(0).isNull())
        return true;
    from = held.value(0).toLongLong();
    to = held.value(1).toLongLong();
    held = QSqlQuery();
    // Numbers held from 10 to 9000, for example, are asked as 10..4105, 4106..8201 and 8202..9000.
    // Gaps inside a block only make that block smaller.
    constexpr qint64 Block = 4096;
    for (qint64 first = from; first <= to; first += Block) {
        if (!ask(first, qMin(to, first + Block - 1)))
            return false;
    }
    return true;
}

// Lists read ids that documents still point to but that have no journal_read row, each once, in
// ascending order.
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
    // An unknown journal id gives an empty string.
    return q.next() ? q.value(0).toString() : QString();
}

// Finds the first and last document numbers whose first version falls between two date-time keys.
// Each key is date_word * 65536 + time_word, so dateWord 2 with timeWord 5 gives 131077. Nothing
// is returned when no document falls in the range.
std::optional<std::pair<qint64, qint64>> ArchiveDatabase::numbersBetween(const ArchiveJournalSummary &journal,
                                                                         quint32 fromKey, quint32 toKey)
{
    open();
    QSqlQuery q = run("SELECT min(number) AS first, max(number) AS last FROM document WHERE journal_id = ?"
                      " AND version = 1 AND (CAST(date_word AS BIGINT) * 65536 + time_word) BETWEEN ? AND ?",
                      {journal.id, qint64(fromKey), qint64(toKey)});
    const ArchiveColumns column(q);
    if (!q.next() || q.value(column("first")).isNull())
        return std::nullopt;
    return std::pair{q.value(column("first")).toLongLong(), q.value(column("last")).toLongLong()};
}

// Returns the lines blob of each version of one number, in version order. The empty list means the
// number is not held.
QList<QByteArray> ArchiveDatabase::versionsOf(const ArchiveJournalSummary &journal, qint64 number)
{
    open();
    // The statement is prepared once and kept in m_versions for later calls. finish() below frees
    // its result so that the kept statement can be run again.
    QSqlQuery &query =
        prepared(m_versions, "SELECT lines FROM document WHERE journal_id = ? AND number = ? ORDER BY version");
    exec(query, {journal.id, number});
    QList<QByteArray> out;
    while (query.next())
        out << query.value(0).toByteArray();
    query.finish();
    return out;
}

// Maps each number held between from and to to the hashes of all its versions. A number with no
// key is not held at all, which the merge reads as a copy that needs no content comparison.
QHash<qint64, QList<QByteArray>> ArchiveDatabase::hashesBetween(const ArchivedJournal &journal, qint64 from, qint64 to)
{
    open();
    QHash<qint64, QList<QByteArray>> out;
    // An archive with no schema, or one without this journal, holds nothing.
    if (m_schema == 0)
        return out;
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return out;
    QSqlQuery q =
        run("SELECT number, sha256 FROM document WHERE journal_id = ? AND number BETWEEN ? AND ?", {*id, from, to});
    const ArchiveColumns column(q);
    const int number = column("number"), sha256 = column("sha256");
    while (q.next())
        out[q.value(number).toLongLong()] << q.value(sha256).toByteArray();
    return out;
}

// Tells whether any version of the number already has this content. A stored hash counts if it is
// the bare content hash, or the target's DocumentHash of its own journal digest and that row's
// version. So the same content stored under another version still matches.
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
    const ArchiveColumns column(q);
    const int sha256 = column("sha256"), version = column("version");
    while (q.next()) {
        const QByteArray hash = q.value(sha256).toByteArray();
        if (hash == contentHash
            || hash == ArchiveHashes::DocumentHash(digest, q.value(version).toLongLong(), contentHash))
            return true;
    }
    return false;
}
