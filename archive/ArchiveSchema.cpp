/*
 * Creates, recognises and upgrades the archive's tables in an SQLite file or on a PostgreSQL
 * server, using one list of statement templates whose placeholders For turns into each database's
 * types. For a file, fileVersion reads the application id, the table names and a stored version to
 * tell apart an empty file, an archive of this program and a foreign database. prepareFile then
 * creates or upgrades the tables inside one transaction and writes the version to ejournal_schema,
 * user_version and application_id. For a server, prepareServer either only reads the version
 * (read-only access) or holds an advisory transaction lock while it creates or upgrades. Each path
 * leaves the version it found or reached in the database object's m_schema.
 */
#include "ArchiveSchema.h"

#include "ArchiveDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>

namespace {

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
    " simulated INTEGER NOT NULL DEFAULT 0,"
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
    " hash TEXT,"
    " hash_scheme INTEGER NOT NULL DEFAULT 1,"
    " journal_digest TEXT,"
    " device_documents {big},"
    " device_free {big},"
    " link_findings INTEGER)",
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

// What version 1 lacked. A server takes IF NOT EXISTS, SQLite does not;
// SQLite's upgrade runs in its write transaction, after the version is read again.
const char *const UpgradeTo2[] = {
    "ALTER TABLE journal ADD COLUMN {if} simulated INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE journal_read ADD COLUMN {if} hash_scheme INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE journal_read ADD COLUMN {if} journal_digest TEXT",
    "ALTER TABLE journal_read ADD COLUMN {if} device_documents {big}",
    "ALTER TABLE journal_read ADD COLUMN {if} device_free {big}",
    "ALTER TABLE journal_read ADD COLUMN {if} link_findings INTEGER",
};

// The statements in one database's types: SQLite's (an INTEGER holds 64
// bits there) or a PostgreSQL server's.
QString For(const char *statement, bool server)
{
    // Each placeholder and its text for each database. The "{if} " key includes its trailing
    // space, so on SQLite "ADD COLUMN {if} simulated" becomes "ADD COLUMN simulated" with one
    // space. On a server it becomes "ADD COLUMN IF NOT EXISTS simulated".
    const std::pair<const char *, const char *> types[] = {
        {"{id}", server ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"},
        {"{big}", server ? "BIGINT" : "INTEGER"},
        {"{bytes}", server ? "BYTEA" : "BLOB"},
        {"{table}", server ? "" : " WITHOUT ROWID"},
        {"{if} ", server ? "IF NOT EXISTS " : ""},
    };
    // Replacement is plain text, in the order listed. For example, "journal_id {big} NOT NULL"
    // becomes "journal_id BIGINT NOT NULL" on a server and "journal_id INTEGER NOT NULL" in a
    // file.
    QString text = QLatin1String(statement);
    for (const auto &[name, type] : types)
        text.replace(QLatin1String(name), QLatin1String(type));
    return text;
}

// Programs that start on an empty server at once make its tables one at a
// time: the first takes this lock for its transaction.
constexpr qint64 SchemaLock = 0x656a6f75726e61; // "ejourna"

// The archive's messages are the program's, whichever class says them.
QString Said(const char *text)
{
    // One translation context, "ejournal", so messages from the schema and from the store share
    // the same translations.
    return QCoreApplication::translate("ejournal", text);
}

} // namespace

// Gives the SQL literal that a column missing from an older archive stands for, matching the
// DEFAULT clauses in UpgradeTo2: simulated reads as 0, hash_scheme as 1, and any other name
// (journal_digest, the device counts, link_findings) as NULL.
QString ArchiveSchema::DefaultOf(const QString &column)
{
    if (column == QLatin1String("simulated"))
        return QStringLiteral("0");
    if (column == QLatin1String("hash_scheme"))
        return QStringLiteral("1");
    return QStringLiteral("NULL");
}

int ArchiveSchema::fileVersion(bool *hasTables, bool *foreign)
{
    QSqlQuery id = m_db.run("PRAGMA application_id");
    // An unset application id reads as 0, which is not taken as foreign, so a new file or one
    // whose backup lost the id is judged by its tables alone.
    const int application = id.next() ? id.value(0).toInt() : 0;
    id = QSqlQuery();
    QStringList tables;
    QSqlQuery names = m_db.run("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (names.next())
        tables << names.value(0).toString();
    names = QSqlQuery();
    *hasTables = !tables.isEmpty();
    // All four of the program's tables must be present; extra tables are allowed. A file with only
    // journal and document counts as foreign, not as a partial archive.
    const bool ours = tables.contains(QLatin1String("journal")) && tables.contains(QLatin1String("journal_read"))
                      && tables.contains(QLatin1String("document")) && tables.contains(QLatin1String("service_line"));
    *foreign = (application != 0 && application != ApplicationId) || (*hasTables && !ours);
    if (*foreign || !*hasTables)
        return 0;
    // An empty version table, or one whose largest version is 0 or NULL, falls through to
    // user_version.
    if (tables.contains(QLatin1String("ejournal_schema"))) {
        QSqlQuery v = m_db.run("SELECT max(version) FROM ejournal_schema");
        if (v.next() && v.value(0).toInt() > 0)
            return v.value(0).toInt();
    }
    QSqlQuery user = m_db.run("PRAGMA user_version");
    if (user.next() && user.value(0).toInt() > 0)
        return user.value(0).toInt();
    user = QSqlQuery();
    // A backup that carried neither: the columns say.
    QSqlQuery columns = m_db.run("SELECT count(*) FROM pragma_table_info('journal') WHERE name = 'simulated'");
    // Only versions 1 and 2 can be told apart by their columns. simulated is added by UpgradeTo2,
    // so a journal table that has it is version 2, and one without it is version 1.
    return columns.next() && columns.value(0).toInt() > 0 ? 2 : 1;
}

// Stores fileVersion's result in m_schema; it is 0 for a file without tables. A foreign file, or
// one above Version, is handed to fail.
void ArchiveSchema::recognise()
{
    bool hasTables = false, foreign = false;
    const int version = fileVersion(&hasTables, &foreign);
    if (foreign)
        m_db.fail(Said(QT_TRANSLATE_NOOP(
            "ejournal", "it is not an archive of this program (an SQLite database of other tables); it was left "
                        "as it is")));
    if (version > Version)
        m_db.fail(Said(QT_TRANSLATE_NOOP("ejournal", "it was made by a newer version of the program")));
    m_db.m_schema = version;
}

void ArchiveSchema::prepareFile()
{
    QSqlQuery id = m_db.run("PRAGMA application_id");
    const bool marked = id.next() && id.value(0).toInt() == ApplicationId;
    id = QSqlQuery();
    // Both conditions are needed: a restored dump can hold current tables without the application
    // id, and that file still goes through the transaction so it gets marked.
    if (m_db.m_schema == Version && marked)
        return;
    // Two programs starting on a new archive at once: the second waits here
    // and finds the tables made.
    m_db.begin();
    try {
        // Recognised again inside the transaction, because the version read before it may be stale
        // if another program has since created or upgraded the tables. Creating tables on a stale
        // 0 would fail on tables that already exist.
        recognise();
        if (m_db.m_schema == 0)
            create(false);
        else if (m_db.m_schema < Version)
            upgrade(m_db.m_schema, false);
        // The version row is rewritten every time, even when only the mark was missing, so the
        // table holds exactly one row, equal to Version.
        m_db.run("CREATE TABLE IF NOT EXISTS ejournal_schema (version INTEGER NOT NULL)");
        m_db.run("DELETE FROM ejournal_schema");
        m_db.run("INSERT INTO ejournal_schema (version) VALUES (?)", {Version});
        m_db.run(QStringLiteral("PRAGMA user_version = %1").arg(Version).toLatin1().constData());
        m_db.run(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId).toLatin1().constData());
        m_db.run("COMMIT");
    } catch (...) {
        // Any exception undoes the partial creation or upgrade and is passed on. m_schema then
        // keeps the value the last recognise gave it.
        m_db.rollBack();
        throw;
    }
    // Set only after COMMIT has succeeded.
    m_db.m_schema = Version;
}

void ArchiveSchema::prepareServer()
{
    if (m_db.m_access == ArchiveDatabase::Access::ReadOnly) {
        // Whoever only reads changes nothing, not even by mistake.
        m_db.run("SET default_transaction_read_only = on");
        // to_regclass yields NULL, not an error, when the table is absent. An empty server
        // therefore returns here with nothing created and m_schema unchanged.
        QSqlQuery exists = m_db.run("SELECT to_regclass('ejournal_schema') IS NOT NULL");
        if (!exists.next() || !exists.value(0).toBool())
            return;
        exists = QSqlQuery();
        QSqlQuery version = m_db.run("SELECT max(version) FROM ejournal_schema");
        // An empty version table gives NULL, which toInt turns into 0.
        m_db.m_schema = version.next() ? version.value(0).toInt() : 0;
        if (m_db.m_schema > Version)
            m_db.fail(Said(QT_TRANSLATE_NOOP("ejournal", "it was made by a newer version of the program")));
        return;
    }
    m_db.begin();
    try {
        // The lock lasts until COMMIT or rollback. A second program blocks here; once the first
        // commits, it finds the version equal to Version and skips both create and upgrade.
        m_db.run("SELECT pg_advisory_xact_lock(?)", {SchemaLock});
        m_db.run("CREATE TABLE IF NOT EXISTS ejournal_schema (version INTEGER NOT NULL)");
        QSqlQuery version = m_db.run("SELECT max(version) FROM ejournal_schema");
        const int found = version.next() ? version.value(0).toInt() : 0;
        version = QSqlQuery();
        if (found > Version)
            m_db.fail(Said(QT_TRANSLATE_NOOP("ejournal", "it was made by a newer version of the program")));
        // found is 0 both for a fresh server and for an existing but empty version table; either
        // way the full schema is created.
        if (found == 0)
            create(true);
        else if (found < Version)
            upgrade(found, true);
        // The row is rewritten only when the version changed, so an up-to-date server's
        // transaction writes nothing.
        if (found < Version) {
            m_db.run("DELETE FROM ejournal_schema");
            m_db.run("INSERT INTO ejournal_schema (version) VALUES (?)", {Version});
        }
        m_db.run("COMMIT");
    } catch (...) {
        m_db.rollBack();
        throw;
    }
    m_db.m_schema = Version;
}

// Runs the statements in array order, so each referenced table exists before the table that
// references it: journal, then journal_read, then document and its index, then service_line.
void ArchiveSchema::create(bool server)
{
    for (const char *statement : Schema)
        m_db.run(For(statement, server).toLatin1().constData());
}

// Steps are chosen by from. Only the step to version 2 exists, so from = 1 runs all six ALTER
// statements and from = 2 runs none.
void ArchiveSchema::upgrade(int from, bool server)
{
    if (from < 2) {
        for (const char *statement : UpgradeTo2)
            m_db.run(For(statement, server).toLatin1().constData());
    }
}
