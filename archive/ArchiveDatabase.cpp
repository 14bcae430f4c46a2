/*
 * Keeps journal documents in an archive that is either a SQLite file or a PostgreSQL server,
 * reached through one Qt connection of its own per object. open connects lazily and makes the
 * tables once per database under a lock. beginRead records the journal and a read, store adds that
 * read's documents in short batched transactions, either as version 1 or as a new version beside
 * kept copies that differ, and endRead commits what waits and chains a hash over the read's
 * documents onto the hash of the journal's last finished read. The query methods read the archive
 * back, and check recomputes every hash to find changed rows, gaps, backward dates and broken
 * reads. store does nothing unless beginRead succeeded and endRead has not yet run; every failure
 * throws JournalFileError through fail.
 */
#include "ArchiveDatabase.h"

#include "journal/JournalFile.h"
#include "protocol/Codecs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

constexpr int SchemaVersion = 1;
// How long a writer waits for another process's transaction to end.
constexpr int BusyTimeoutMs = 10000;
// Documents that come quickly are committed together, at most this long
// after the first of them: one commit a document would write the same pages
// of the log again and again (five times the read at full speed).
constexpr qint64 BatchMs = 50;
// Documents a server takes in one statement.
constexpr std::size_t PendingLimit = 400;

// The tables, once for both databases: {id} is a row's own number, {big} a
// number that may pass 2^31, {bytes} a byte string, {table} what ends a
// table with no row number of its own. SchemaFor fills them in.
const char *const Schema[] = {
    "CREATE TABLE journal ("
    " id {id},"
    " fiscal_memory TEXT NOT NULL,"
    " client TEXT NOT NULL,"
    " init_date TEXT NOT NULL,"
    " init_time TEXT NOT NULL,"
    " line_width INTEGER NOT NULL,"
    " UNIQUE (fiscal_memory, init_date, init_time))",
    "CREATE TABLE journal_read ("
    " id {id},"
    " journal_id {big} NOT NULL REFERENCES journal(id),"
    " started TEXT NOT NULL,"
    " ended TEXT,"
    " mode TEXT NOT NULL,"
    " range_from TEXT NOT NULL,"
    " range_to TEXT NOT NULL,"
    " outcome TEXT,"
    " reason TEXT,"
    " documents {big},"
    " lines {big},"
    " program_version TEXT NOT NULL,"
    " hash TEXT)",
    "CREATE TABLE document ("
    " id {id},"
    " journal_id {big} NOT NULL REFERENCES journal(id),"
    " number {big} NOT NULL,"
    " version INTEGER NOT NULL,"
    " date TEXT,"
    " time TEXT,"
    " date_word INTEGER NOT NULL,"
    " time_word INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " line_count INTEGER NOT NULL,"
    " lines {bytes} NOT NULL,"
    " read_id {big} NOT NULL REFERENCES journal_read(id),"
    " sha256 {bytes} NOT NULL,"
    " UNIQUE (journal_id, number, version))",
    "CREATE INDEX document_read ON document (read_id)",
    "CREATE TABLE service_line ("
    " document_id {big} NOT NULL REFERENCES document(id),"
    " position INTEGER NOT NULL,"
    " bytes {bytes} NOT NULL,"
    " PRIMARY KEY (document_id, position)){table}",
};

// The schema's statements in one database's types: SQLite's (an INTEGER
// holds 64 bits there) or a PostgreSQL server's.
QStringList SchemaFor(bool server)
{
    // Each placeholder with its text for the chosen database; for example {id} becomes BIGSERIAL
    // PRIMARY KEY on a server and INTEGER PRIMARY KEY in SQLite, where that column is the row's
    // own number.
    const std::pair<const char *, const char *> types[] = {
        {"{id}", server ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"},
        {"{big}", server ? "BIGINT" : "INTEGER"},
        {"{bytes}", server ? "BYTEA" : "BLOB"},
        {"{table}", server ? "" : " WITHOUT ROWID"},
    };
    QStringList statements;
    // Every placeholder is replaced in every statement, so a statement may use any of them any
    // number of times.
    for (const char *statement : Schema) {
        QString text = QLatin1String(statement);
        for (const auto &[name, type] : types)
            text.replace(QLatin1String(name), QLatin1String(type));
        statements << text;
    }
    return statements;
}

// Programs that start on an empty server at once make its tables one at a
// time: the first takes this lock for its transaction.
constexpr qint64 SchemaLock = 0x656a6f75726e61; // "ejourna"

// Null and empty alike, as both databases may give a NULL text column.
bool SameText(const QVariant &a, const QVariant &b)
{
    // Used by check to compare a stored date or time column with the text rebuilt from its word:
    // both must be null or both not, and their text must match.
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

QString NowUtc()
{
    // ISO text in UTC sorts by time as plain text, which journals relies on when it takes
    // max(started).
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QVariant DateText(quint16 word)
{
    // A word the codec cannot turn into a day throws; the column then holds NULL instead of
    // failing the whole store.
    try {
        return Codecs::DecodeDateVuze(word).toString(QStringLiteral("yyyy-MM-dd"));
    } catch (const std::exception &) {
        return QVariant(); // a word that names no day
    }
}

QVariant TimeText(quint16 word)
{
    // The word holds hour times 100 plus minute: 1435 gives 14:35, while 2460 has minute 60 and
    // gives NULL.
    const int hour = word / 100, minute = word % 100;
    if (hour > 23 || minute > 59)
        return QVariant();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

// The address is parsed once here; a parse error is only kept in m_locationError and thrown by the
// first open, so constructing never throws.
ArchiveDatabase::ArchiveDatabase(const QString &path, const QString &programVersion)
    : m_path(path)
    , m_version(programVersion)
{
    if (const auto location = ArchiveLocation::parse(path, &m_locationError)) {
        m_location = *location;
        m_path = location->shown();
    } else {
        // Named back to the user, a refused address keeps no password.
        m_path = QUrl(path).toString(QUrl::RemovePassword);
    }
    // Qt finds connections by name, so each object takes a fresh number and two archives open at
    // once never share one.
    static std::atomic<int> connections{0};
    m_connection = QStringLiteral("ejournal-archive-%1").arg(++connections);
}

// Without a named connection nothing was ever opened, so there is nothing to commit or close.
ArchiveDatabase::~ArchiveDatabase()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    // What a read that never ended stored is kept.
    if (m_batchOpen)
        QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("COMMIT"));
    // The cached prepared queries still hold the connection; they are freed before it is closed
    // and removed.
    m_kept.reset();
    m_insert.reset();
    m_service.reset();
    m_versions.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Never returns: every caller relies on the throw to leave the current step, and const lets the
// const helpers use it.
void ArchiveDatabase::fail(const QString &reason) const
{
    // A server's transaction is dead after an error: it is ended here, so
    // that nothing after it (a statement freed, a rollback) meets it so.
    if (m_location.isServer() && QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    // m_path is the shown form of the address, so the message carries no password.
    throw JournalFileError(
        QCoreApplication::translate("ejournal", "The archive \"%1\" could not be used: %2").arg(m_path, reason));
}

// Runs sql on this object's connection with values bound in order to its ? marks; any failure
// throws, so a returned query has always run and stands before its first row.
QSqlQuery ArchiveDatabase::run(const char *sql, const QVariantList &values) const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        fail(QCoreApplication::translate("ejournal", "the connection to it was lost"));
    QSqlQuery q(db);
    // A server prepares only what takes values (PREPARE ... AS BEGIN is no
    // statement); the rest runs as it stands.
    if (values.isEmpty()) {
        if (!q.exec(QLatin1String(sql)))
            fail(q.lastError().text());
        return q;
    }
    // Values are bound by position, so their order must match the order of the ? marks in sql.
    if (!q.prepare(QLatin1String(sql)))
        fail(q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError().text());
    return q;
}

// Errors are ignored: it runs in catch blocks where a transaction may already be gone, for example
// after fail rolled back a server's.
void ArchiveDatabase::rollBack() const
{
    QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
}

// Every write in this class starts here and ends with a COMMIT through run or a rollBack in a
// catch block.
void ArchiveDatabase::begin() const
{
    // SQLite takes the write lock at once, so two writers never find out
    // half way that one must give up; a server locks row by row.
    run(m_location.isServer() ? "BEGIN" : "BEGIN IMMEDIATE");
}

// Connects to the server, then makes the tables in one transaction if the server has none yet.
void ArchiveDatabase::openServer()
{
    // A connection left by an earlier failed open is reused rather than added a second time under
    // the same name.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        fail(QCoreApplication::translate("ejournal", "the PostgreSQL driver of Qt (libqt6sql6-psql) is not installed"));
    db.setHostName(m_location.host);
    // A port of 0 or below leaves the driver's default port.
    if (m_location.port > 0)
        db.setPort(m_location.port);
    db.setUserName(m_location.user);
    db.setDatabaseName(m_location.database);
    db.setConnectOptions(m_location.connectOptions);
    // No password is set: libpq reads PGPASSWORD and ~/.pgpass itself.
    if (!db.open())
        fail(db.lastError().text());
    m_open = true;
    // The server's notices ("no transaction in progress") are not the user's.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = ERROR"));
    begin();
    try {
        // The advisory lock lasts until COMMIT or ROLLBACK, so a second program waits here and,
        // once it gets it, finds the version row the first one wrote.
        run("SELECT pg_advisory_xact_lock(?)", {SchemaLock});
        run("CREATE TABLE IF NOT EXISTS ejournal_schema (version INTEGER NOT NULL)");
        QSqlQuery version = run("SELECT version FROM ejournal_schema");
        // No row in the version table means an empty server: found is 0 and the schema is made.
        const int found = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        if (found > SchemaVersion)
            fail(QCoreApplication::translate("ejournal", "it was made by a newer version of the program"));
        if (found == 0) {
            // run takes Latin-1 bytes, which the schema text, all ASCII, passes through unchanged.
            for (const QString &statement : SchemaFor(true))
                run(statement.toLatin1().constData());
            run("INSERT INTO ejournal_schema (version) VALUES (?)", {SchemaVersion});
        }
        run("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
}

// Called first by every public method except store and endRead, which need beginRead before them;
// once connected, later calls return at once.
void ArchiveDatabase::open()
{
    if (m_open)
        return;
    if (!m_locationError.isEmpty())
        fail(m_locationError);
    if (m_location.isServer()) {
        openServer();
        return;
    }
    // The archive file's folder is made first, since SQLite makes the file but not the folders
    // above it.
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath()))
        fail(QCoreApplication::translate("ejournal", "its folder cannot be made"));
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        fail(QCoreApplication::translate("ejournal", "the SQLite driver of Qt (libqt6sql6-sqlite) is not installed"));
    db.setDatabaseName(m_path);
    // Each statement waits up to BusyTimeoutMs for another process's lock before reporting an
    // error.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        fail(db.lastError().text());
    // The write-ahead log keeps every committed transaction through a killed
    // process and the database whole through a power loss; readers do not
    // wait for a writer.
    // Turning the log on needs the file to itself, and SQLite does not wait
    // for that: a second program opening a new archive waits here.
    QElapsedTimer waited;
    waited.start();
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        for (;;) {
            QSqlQuery p(db);
            if (p.exec(QLatin1String(pragma)))
                break;
            const QString code = p.lastError().nativeErrorCode();
            // 5 and 6 are SQLite's busy and locked codes, which only mean another connection holds
            // the file; any other error fails at once, and busy ones are retried every 5 ms.
            const bool busy = code == QLatin1String("5") || code == QLatin1String("6");
            if (!busy || waited.elapsed() > BusyTimeoutMs)
                fail(p.lastError().text());
            QThread::msleep(5);
        }
    }
    m_open = true;
    createSchema();
}

void ArchiveDatabase::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        fail(version.lastError().text());
    const int found = version.value(0).toInt();
    // The result is released so that it does not hold the database open against the BEGIN below.
    version.finish();
    if (found == SchemaVersion)
        return;
    if (found > SchemaVersion)
        fail(QCoreApplication::translate("ejournal", "it was made by a newer version of the program"));
    // Two programs starting on a new archive at once: the second waits here
    // and finds the schema made.
    QSqlQuery begin(db);
    // The version is read again under the write lock: a program that waited here finds it already
    // set and makes nothing.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(begin.lastError().text());
    QSqlQuery again(db);
    if (!again.exec(QStringLiteral("PRAGMA user_version")) || !again.next())
        fail(again.lastError().text());
    if (again.value(0).toInt() == 0) {
        again.finish();
        for (const QString &statement : SchemaFor(false)) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                const QString error = q.lastError().text();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                fail(error);
            }
        }
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    }
    // A second program that found the schema already made commits its empty transaction here.
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT")))
        fail(commit.lastError().text());
}

// Looks up the journal's row by its unique key; callers must have opened the connection first.
std::optional<qint64> ArchiveDatabase::journalId(const ArchivedJournal &journal)
{
    QSqlQuery q = run("SELECT id FROM journal WHERE fiscal_memory = ? AND init_date = ? AND init_time = ?",
                      {journal.fiscalMemory, journal.initDate, journal.initTime});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Gives no number when the journal has no row or no documents yet.
std::optional<quint32> ArchiveDatabase::highestNumber(const ArchivedJournal &journal)
{
    open();
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return std::nullopt;
    QSqlQuery q = run("SELECT MAX(number) FROM document WHERE journal_id = ?", {*id});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    // Numbers are stored in 64-bit columns and narrowed back to the unsigned 32-bit number a
    // document carries.
    return quint32(q.value(0).toLongLong());
}

// How many numbers below stored the archive lacks: with stored at 100 and 97 distinct numbers
// below it kept, it gives 3; for an unknown journal every one of them is missing.
qint64 ArchiveDatabase::missingOf(const ArchivedJournal &journal, qint64 stored)
{
    open();
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return stored;
    QSqlQuery q = run("SELECT COUNT(DISTINCT number) FROM document WHERE journal_id = ? AND number < ?", {*id, stored});
    return q.next() ? stored - q.value(0).toLongLong() : stored;
}

// One transaction makes the journal row if needed, adds the read's row and notes the highest
// number kept; its commit keeps the read's row even if the read later fails, and endRead completes
// that row.
void ArchiveDatabase::beginRead(const ArchivedJournal &journal, const ArchivedRead &read)
{
    open();
    begin();
    try {
        std::optional<qint64> id = journalId(journal);
        if (!id) {
            // Another program may have made it since: then it is that one.
            QSqlQuery insert =
                run("INSERT INTO journal (fiscal_memory, client, init_date, init_time, line_width)"
                    " VALUES (?, ?, ?, ?, ?) ON CONFLICT (fiscal_memory, init_date, init_time) DO NOTHING"
                    " RETURNING id",
                    {journal.fiscalMemory, journal.client, journal.initDate, journal.initTime, journal.lineWidth});
            // ON CONFLICT DO NOTHING returns no row when another program inserted the same journal
            // first, so its id is looked up instead.
            id = insert.next() ? std::optional<qint64>(insert.value(0).toLongLong()) : journalId(journal);
            insert.finish();
            if (!id)
                fail(QStringLiteral("the journal's row is missing"));
        }
        m_journalId = *id;
        // Cleared so that nothing from an earlier read enters this read's hash in endRead.
        m_read = {};
        m_read.fiscalMemory = journal.fiscalMemory;
        m_read.initDate = journal.initDate;
        m_read.initTime = journal.initTime;
        m_read.started = NowUtc();
        m_read.mode = read.mode;
        m_read.from = read.from;
        m_read.to = read.to;
        m_read.programVersion = m_version;
        QSqlQuery record =
            run("INSERT INTO journal_read (journal_id, started, mode, range_from, range_to, program_version)"
                " VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
                {m_journalId, m_read.started, read.mode, read.from, read.to, m_version});
        if (!record.next())
            fail(QStringLiteral("the read's record was not made"));
        m_readId = record.value(0).toLongLong();
        record.finish();
        QSqlQuery highest = run("SELECT MAX(number) FROM document WHERE journal_id = ?", {m_journalId});
        // -1 when the journal holds no document yet, so every number, being unsigned, counts as
        // past it.
        m_highestAtBegin = highest.next() && !highest.value(0).isNull() ? highest.value(0).toLongLong() : -1;
        highest.finish();
        run("COMMIT");
    } catch (...) {
        rollBack();
        // Without a read, store ignores documents and endRead does nothing.
        m_readId = -1;
        throw;
    }
}

// Returns a notice when the document differs from a copy already kept, and an empty string
// otherwise.
QString ArchiveDatabase::store(const ArchivedDocument &document)
{
    if (m_readId < 0)
        return {};
    const QByteArray hash = ArchiveHashes::DocumentHash(document);
    // The first document after a commit opens the batch's transaction and starts its clock.
    if (!m_batchOpen) {
        begin();
        m_batchOpen = true;
        m_batchAge.start();
    }
    QString notice;
    try {
        // Past the highest number the journal held when the read began there
        // is no copy to compare with: the document goes in as the first.
        // Another program may have put one there since; the table's unique
        // key says so, and it is compared as any other. A server is a round
        // trip away: such documents go in together, a few hundred a
        // statement, when the batch is committed or full.
        // A second copy of a number waiting (a merge brings every version)
        // goes after the first, through the comparison.
        const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                         [&document](const auto &p) { return p.first.number == document.number; });
        // On a server a document past the read's starting highest number is queued, and the queue
        // is sent at PendingLimit or at commit.
        if (m_location.isServer() && qint64(document.number) > m_highestAtBegin && !waiting) {
            m_pending.push_back({document, hash});
            if (m_pending.size() >= PendingLimit)
                flushPending();
        } else {
            // Queued rows go in first, so the copies compared below include them.
            flushPending();
            // A number the journal already held is compared with its kept copies; a newer one is
            // tried as version 1, and if that version exists by now it is compared too. With a
            // highest of 500, document 501 is inserted, while 500 goes to storeBesideKept.
            if (qint64(document.number) <= m_highestAtBegin || !insertVersion(document, 1, hash, /*mayExist=*/true))
                notice = storeBesideKept(document, hash);
        }
        // The age is checked only when a document arrives, so the last batch of a read waits for
        // endRead.
        if (m_batchAge.elapsed() >= BatchMs)
            commitBatch();
    } catch (...) {
        // The batch is gone with the rollback, so the next document opens a new transaction.
        m_batchOpen = false;
        rollBack();
        throw;
    }
    return notice;
}

// Inserts one version with its service lines; returns false only when mayExist is set and that
// version is already there.
bool ArchiveDatabase::insertVersion(const ArchivedDocument &document, qint64 version, const QByteArray &hash,
                                    bool mayExist)
{
    // Prepared once and kept in m_insert, then bound anew for each document.
    QSqlQuery &insert =
        prepared(m_insert, "INSERT INTO document (journal_id, number, version, date, time, date_word, time_word,"
                           " type, line_count, lines, read_id, sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT (journal_id, number, version) DO NOTHING RETURNING id");
    // The values follow the column list above; the lines are joined with no separator, and readers
    // split them again by the journal's line width.
    const QVariantList values{m_journalId,
                              qint64(document.number),
                              version,
                              DateText(document.dateWord),
                              TimeText(document.timeWord),
                              int(document.dateWord),
                              int(document.timeWord),
                              int(document.type),
                              qint64(document.lines.size()),
                              document.lines.join(),
                              m_readId,
                              hash};
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, values[i]);
    if (!insert.exec())
        fail(insert.lastError().text());
    // No row: the version is there already (another program put it there).
    if (!insert.next()) {
        insert.finish();
        if (mayExist)
            return false;
        fail(QCoreApplication::translate("ejournal", "version %1 of document %2 is there already")
                 .arg(version)
                 .arg(document.number));
    }
    const qint64 id = insert.value(0).toLongLong();
    insert.finish();
    QSqlQuery &service =
        prepared(m_service, "INSERT INTO service_line (document_id, position, bytes) VALUES (?, ?, ?)");
    // Positions count from 0 in the order of the document's service lines.
    for (qsizetype i = 0; i < document.service.size(); ++i)
        exec(service, {id, qint64(i), document.service[i]});
    return true;
}

// Compares the document with every kept version of its number and stores it as the next version
// unless one matches.
QString ArchiveDatabase::storeBesideKept(const ArchivedDocument &document, const QByteArray &hash)
{
    // The copies kept, first to last: one equal to this one means nothing new.
    QSqlQuery &kept = prepared(m_kept, "SELECT sha256, version, read_id FROM document"
                                       " WHERE journal_id = ? AND number = ? ORDER BY version");
    exec(kept, {m_journalId, qint64(document.number)});
    qint64 version = 0, firstReadId = -1;
    bool same = false;
    // same turns true if any version matches, firstReadId comes from version 1, and version ends
    // at the highest one kept.
    while (kept.next()) {
        same = same || kept.value(0).toByteArray() == hash;
        if (version == 0)
            firstReadId = kept.value(2).toLongLong();
        version = kept.value(1).toLongLong();
    }
    kept.finish();
    if (same)
        return {};
    // Kept versions 1 and 2 with neither matching give version 3 here; that version already being
    // there means another program got in between, which is an error.
    insertVersion(document, version + 1, hash, false);
    // No kept copy: this is the first, and there is nothing to report.
    if (version == 0)
        return {};
    QSqlQuery first = run("SELECT started FROM journal_read WHERE id = ?", {firstReadId});
    // started is UTC ISO text shown as a local day; the day is empty if that read's row is gone.
    const QString day = first.next() ? QDateTime::fromString(first.value(0).toString(), Qt::ISODate)
                                           .toLocalTime()
                                           .toString(QStringLiteral("yyyy-MM-dd"))
                                     : QString();
    return QCoreApplication::translate("ejournal", "Document %1 differs from the copy read on %2")
        .arg(document.number)
        .arg(day);
}

// Does nothing when no batch is open, so endRead may call it after a read that stored nothing.
void ArchiveDatabase::commitBatch()
{
    if (!m_batchOpen)
        return;
    try {
        // Queued rows must go in before COMMIT, inside the same transaction.
        flushPending();
    } catch (...) {
        m_batchOpen = false;
        // The rolled-back batch takes the queue with it, so nothing left behind is inserted later
        // under a new transaction.
        m_pending.clear();
        rollBack();
        throw;
    }
    m_batchOpen = false;
    run("COMMIT");
}

// Sends every queued document as version 1 in one statement, then their service lines in a second.
void ArchiveDatabase::flushPending()
{
    if (m_pending.empty())
        return;
    std::vector<std::pair<ArchivedDocument, QByteArray>> pending;
    // The queue is emptied before anything runs, so storeBesideKept below, which calls
    // flushPending again, finds it empty.
    pending.swap(m_pending);
    // The values as the driver's own literals, in one statement run as it
    // stands: Qt's driver would send bound values as literals all the same,
    // after a PREPARE and before a DEALLOCATE, each a round trip more.
    const QSqlDriver *driver = QSqlDatabase::database(m_connection, false).driver();
    // Turns a value into the driver's own SQL literal for its type, with quoting and byte escaping
    // done by the driver.
    auto literal = [driver](const QVariant &value) {
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        return driver->formatValue(field);
    };
    QString sql = QStringLiteral("INSERT INTO document (journal_id, number, version, date, time, date_word, time_word,"
                                 " type, line_count, lines, read_id, sha256) VALUES ");
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const ArchivedDocument &d = pending[i].first;
        // The same columns and order as insertVersion, always version 1.
        const QVariant row[] = {
            m_journalId,     qint64(d.number), 1,           DateText(d.dateWord),   TimeText(d.timeWord),
            int(d.dateWord), int(d.timeWord),  int(d.type), qint64(d.lines.size()), d.lines.join(),
            m_readId,        pending[i].second};
        sql += i ? QStringLiteral(", (") : QStringLiteral("(");
        for (std::size_t v = 0; v < std::size(row); ++v)
            sql += (v ? QStringLiteral(",") : QString()) + literal(row[v]);
        sql += QLatin1Char(')');
    }
    // Only rows actually inserted come back; a number missing from the result met another
    // program's copy.
    sql += QStringLiteral(" ON CONFLICT (journal_id, number, version) DO NOTHING RETURNING number, id");
    QHash<qint64, qint64> inserted;
    {
        QSqlQuery insert = run(sql.toUtf8().constData());
        while (insert.next())
            inserted.insert(insert.value(0).toLongLong(), insert.value(1).toLongLong());
    }
    QString serviceSql = QStringLiteral("INSERT INTO service_line (document_id, position, bytes) VALUES ");
    QVariantList service;
    // Inserted documents get their service lines queued; the others are compared like any later
    // copy.
    for (const auto &[d, hash] : pending) {
        const auto id = inserted.constFind(qint64(d.number));
        if (id == inserted.constEnd()) {
            // Another program put a first copy there meanwhile.
            const QString notice = storeBesideKept(d, hash);
            if (!notice.isEmpty())
                m_deferredNotices << notice;
            continue;
        }
        for (qsizetype i = 0; i < d.service.size(); ++i) {
            // Every service line of the whole queue goes into one statement, with its values bound
            // in the order of the marks.
            serviceSql += service.isEmpty() ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
            service << *id << qint64(i) << d.service[i];
        }
    }
    if (!service.isEmpty())
        run(serviceSql.toUtf8().constData(), service);
}

// Prepares sql the first time and keeps the query in the given slot for later calls; a failed
// prepare empties the slot, so the next call tries again.
QSqlQuery &ArchiveDatabase::prepared(std::optional<QSqlQuery> &query, const char *sql) const
{
    if (!query) {
        query.emplace(QSqlDatabase::database(m_connection, false));
        if (!query->prepare(QLatin1String(sql))) {
            const QString error = query->lastError().text();
            query.reset();
            fail(error);
        }
    }
    return *query;
}

// Binds values by position to an already prepared query and runs it; any failure throws.
void ArchiveDatabase::exec(QSqlQuery &query, const QVariantList &values) const
{
    if (!QSqlDatabase::database(m_connection, false).isOpen())
        fail(QCoreApplication::translate("ejournal", "the connection to it was lost"));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        fail(query.lastError().text());
}

// Commits the read's last documents, then in a new transaction writes the read's end and its hash.
void ArchiveDatabase::endRead(const ArchivedReadEnd &end)
{
    if (m_readId < 0)
        return;
    // Kept because m_readId is cleared before the hash is written.
    const qint64 readId = m_readId;
    try {
        commitBatch(); // what waits goes in under this read
    } catch (...) {
        m_readId = -1;
        rollBack();
        throw;
    }
    // The read is closed before the hash is written, so a failure below still leaves store
    // ignoring documents.
    m_readId = -1;
    m_read.ended = NowUtc();
    m_read.outcome = end.outcome;
    m_read.reason = end.reason;
    m_read.documents = end.documents;
    m_read.lines = end.lines;
    begin();
    try {
        // The link is the journal's last earlier read that has a hash; reads that never ended are
        // passed over, as check passes over them too.
        QSqlQuery previous = run("SELECT hash FROM journal_read WHERE journal_id = ? AND id < ? AND hash IS NOT NULL"
                                 " ORDER BY id DESC LIMIT 1",
                                 {m_journalId, readId});
        const QString previousHash = previous.next() ? previous.value(0).toString() : QString();
        previous.finish();
        QList<QByteArray> stored;
        {
            QSqlQuery documents =
                run("SELECT sha256 FROM document WHERE read_id = ? ORDER BY number, version", {readId});
            while (documents.next())
                stored << documents.value(0).toByteArray();
        }
        const QString hash = ArchiveHashes::ReadHash(previousHash, m_read, stored);
        QSqlQuery update =
            run("UPDATE journal_read SET ended = ?, outcome = ?, reason = ?, documents = ?, lines = ?, hash = ?"
                " WHERE id = ?",
                {m_read.ended, end.outcome, end.reason, end.documents, end.lines, hash, readId});
        run("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
}

// One summary row per journal; the counts, ends and dates are -1 or empty when a journal has no
// documents.
QList<ArchiveJournalSummary> ArchiveDatabase::journals()
{
    open();
    QList<ArchiveJournalSummary> out;
    // The first date is that of the lowest number's lowest version, the last that of the highest
    // number's lowest version.
    QSqlQuery q = run("SELECT j.id, j.fiscal_memory, j.client, j.init_date, j.init_time, j.line_width,"
                      " (SELECT count(DISTINCT number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT min(number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT max(number) FROM document d WHERE d.journal_id = j.id),"
                      " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number, version LIMIT 1),"
                      " (SELECT date FROM document d WHERE d.journal_id = j.id ORDER BY number DESC, version LIMIT 1),"
                      " (SELECT max(started) FROM journal_read r WHERE r.journal_id = j.id)"
                      " FROM journal j ORDER BY j.fiscal_memory, j.id");
    while (q.next()) {
        ArchiveJournalSummary s;
        s.id = q.value(0).toLongLong();
        s.journal.fiscalMemory = q.value(1).toString();
        s.journal.client = q.value(2).toString();
        s.journal.initDate = q.value(3).toString();
        s.journal.initTime = q.value(4).toString();
        s.journal.lineWidth = q.value(5).toInt();
        s.documents = q.value(6).toLongLong();
        s.firstNumber = q.value(7).isNull() ? -1 : q.value(7).toLongLong();
        s.lastNumber = q.value(8).isNull() ? -1 : q.value(8).toLongLong();
        s.firstDate = q.value(9).toString();
        s.lastDate = q.value(10).toString();
        s.lastRead = q.value(11).toString();
        out << s;
    }
    return out;
}

// Recomputes each stored document's hash and text and each finished read's chained hash, and lists
// what does not match.
ArchiveCheck ArchiveDatabase::check(const ArchiveJournalSummary &journal)
{
    open();
    ArchiveCheck c;
    c.summary = journal;
    // Service lines by document, for the content hashes.
    QHash<qint64, QList<QByteArray>> service;
    {
        QSqlQuery q = run("SELECT s.document_id, s.bytes FROM service_line s JOIN document d ON d.id = s.document_id"
                          " WHERE d.journal_id = ? ORDER BY s.document_id, s.position",
                          {journal.id});
        while (q.next())
            service[q.value(0).toLongLong()] << q.value(1).toByteArray();
    }
    QSqlQuery q = run("SELECT id, number, version, date_word, time_word, type, line_count, lines, sha256, date, time"
                      " FROM document WHERE journal_id = ? ORDER BY number, version",
                      {journal.id});
    qint64 previousNumber = -1;
    QString previousWhen;
    while (q.next()) {
        const qint64 number = q.value(1).toLongLong();
        const qint64 version = q.value(2).toLongLong();
        ArchivedDocument d;
        d.number = quint32(number);
        d.dateWord = quint16(q.value(3).toInt());
        d.timeWord = quint16(q.value(4).toInt());
        d.type = quint8(q.value(5).toInt());
        const qint64 lineCount = q.value(6).toLongLong();
        const QByteArray lines = q.value(7).toByteArray();
        // The width is at least 1, so a width of 0 cannot split the lines into empty pieces.
        const int width = qMax(1, journal.journal.lineWidth);
        for (qint64 i = 0; i < lineCount; ++i)
            d.lines << lines.mid(i * width, width);
        d.service = service.value(q.value(0).toLongLong());
        // The date and time columns are the words' text, kept for sqlite3's
        // users; the hash holds the words, so the text is checked by them.
        if (ArchiveHashes::DocumentHash(d) != q.value(8).toByteArray() || lines.size() != lineCount * width
            || !SameText(q.value(9), DateText(d.dateWord)) || !SameText(q.value(10), TimeText(d.timeWord)))
            c.changedDocuments << std::pair{number, version};
        // Rows come sorted by number, so each number with later versions is listed once; those
        // later versions take no part in the gap and date checks.
        if (version > 1) {
            if (c.twoVersions.isEmpty() || c.twoVersions.last() != number)
                c.twoVersions << number;
            continue;
        }
        // Kept numbers 17 and then 20 give the gap 18 to 19.
        if (previousNumber >= 0 && number > previousNumber + 1)
            c.gaps << std::pair{previousNumber + 1, number - 1};
        // Dates as the document words give them, compared as text (yyyy-MM-dd HH:MM).
        const QString when = q.value(9).toString() + QLatin1Char(' ') + q.value(10).toString();
        // A document whose date is NULL is neither compared nor taken as the point the next one is
        // compared with.
        if (!previousWhen.isEmpty() && !q.value(9).isNull() && when < previousWhen)
            c.datesBackwards << number;
        if (!q.value(9).isNull())
            previousWhen = when;
        previousNumber = number;
    }
    q.finish();

    // A read deleted outside the program leaves its documents behind.
    {
        // Documents whose read_id names no read row, each such id listed once.
        QSqlQuery gone = run("SELECT DISTINCT read_id FROM document d WHERE journal_id = ? AND NOT EXISTS"
                             " (SELECT 1 FROM journal_read r WHERE r.id = d.read_id) ORDER BY read_id",
                             {journal.id});
        while (gone.next())
            c.missingReads << gone.value(0).toLongLong();
    }

    // The reads, each chained to the one before it.
    QSqlQuery reads = run("SELECT id, started, ended, mode, range_from, range_to, outcome, reason, documents, lines,"
                          " program_version, hash FROM journal_read WHERE journal_id = ? ORDER BY id",
                          {journal.id});
    QString previousHash;
    while (reads.next()) {
        const qint64 id = reads.value(0).toLongLong();
        // A read without a hash never ended; it is listed as unfinished and leaves the chain
        // running from the last finished read.
        if (reads.value(11).isNull()) {
            c.unfinishedReads << id;
            continue;
        }
        ArchiveHashes::ReadRecord r;
        r.fiscalMemory = journal.journal.fiscalMemory;
        r.initDate = journal.journal.initDate;
        r.initTime = journal.journal.initTime;
        r.started = reads.value(1).toString();
        r.ended = reads.value(2).toString();
        r.mode = reads.value(3).toString();
        r.from = reads.value(4).toString();
        r.to = reads.value(5).toString();
        r.outcome = reads.value(6).toString();
        r.reason = reads.value(7).toString();
        r.documents = reads.value(8).toLongLong();
        r.lines = reads.value(9).toLongLong();
        r.programVersion = reads.value(10).toString();
        QList<QByteArray> stored;
        QSqlQuery documents = run("SELECT sha256 FROM document WHERE read_id = ? ORDER BY number, version", {id});
        while (documents.next())
            stored << documents.value(0).toByteArray();
        const QString hash = reads.value(11).toString();
        // The next read is chained to the stored hash, not the recomputed one, so one altered read
        // is reported alone instead of every later read with it.
        if (ArchiveHashes::ReadHash(previousHash, r, stored) != hash)
            c.brokenReads << id;
        previousHash = hash;
    }
    return c;
}

// Documents of a number range, with every version or only the highest version of each number.
QList<StoredDocument> ArchiveDatabase::documents(const ArchiveJournalSummary &journal, qint64 from, qint64 to,
                                                 bool everyVersion)
{
    open();
    QList<StoredDocument> out;
    QHash<qint64, qsizetype> byId;
    QSqlQuery q = everyVersion
                      ? run("SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines"
                            " FROM document d WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
                            " ORDER BY d.number, d.version",
                            {journal.id, from, to})
                      : run("SELECT d.id, d.number, d.version, d.date_word, d.time_word, d.type, d.line_count, d.lines"
                            " FROM document d WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
                            " AND d.version = (SELECT max(version) FROM document e"
                            "  WHERE e.journal_id = d.journal_id AND e.number = d.number)"
                            " ORDER BY d.number",
                            {journal.id, from, to});
    // Lines are cut back out of the joined bytes at the journal's width, at least 1.
    const int width = qMax(1, journal.journal.lineWidth);
    while (q.next()) {
        StoredDocument s;
        s.version = q.value(2).toLongLong();
        s.document.number = quint32(q.value(1).toLongLong());
        s.document.dateWord = quint16(q.value(3).toInt());
        s.document.timeWord = quint16(q.value(4).toInt());
        s.document.type = quint8(q.value(5).toInt());
        const QByteArray lines = q.value(7).toByteArray();
        for (qint64 i = 0; i < q.value(6).toLongLong(); ++i)
            s.document.lines << lines.mid(i * width, width);
        // Maps each row's id to its place in out, so the service lines can be attached to it
        // afterwards.
        byId.insert(q.value(0).toLongLong(), out.size());
        out << s;
    }
    q.finish();
    if (!byId.isEmpty()) {
        // The query covers every version in the range; lines of versions not selected find no
        // entry in byId and are dropped.
        QSqlQuery service = run("SELECT s.document_id, s.bytes FROM service_line s JOIN document d"
                                " ON d.id = s.document_id WHERE d.journal_id = ? AND d.number BETWEEN ? AND ?"
                                " ORDER BY s.document_id, s.position",
                                {journal.id, from, to});
        while (service.next()) {
            const auto at = byId.constFind(service.value(0).toLongLong());
            if (at != byId.constEnd())
                out[*at].document.service << service.value(1).toByteArray();
        }
    }
    return out;
}

// The lowest and highest number among version 1 documents whose date and time words lie between
// two keys.
std::optional<std::pair<qint64, qint64>> ArchiveDatabase::numbersBetween(const ArchiveJournalSummary &journal,
                                                                         quint32 fromKey, quint32 toKey)
{
    open();
    // A key is dateWord times 65536 plus timeWord: words 3 and 1200 give 197808. The cast keeps
    // the product out of a 32-bit INTEGER on a server.
    QSqlQuery q = run("SELECT min(number), max(number) FROM document WHERE journal_id = ? AND version = 1"
                      " AND (CAST(date_word AS BIGINT) * 65536 + time_word) BETWEEN ? AND ?",
                      {journal.id, qint64(fromKey), qint64(toKey)});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return std::pair{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// The joined lines of every version of one number, oldest first, through a query prepared once and
// kept in m_versions.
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

// True when any version of the number has this hash; false for a journal with no row.
bool ArchiveDatabase::holdsCopy(const ArchivedJournal &journal, qint64 number, const QByteArray &hash)
{
    open();
    const std::optional<qint64> id = journalId(journal);
    if (!id)
        return false;
    QSqlQuery q = run("SELECT 1 FROM document WHERE journal_id = ? AND number = ? AND sha256 = ?", {*id, number, hash});
    return q.next();
}
