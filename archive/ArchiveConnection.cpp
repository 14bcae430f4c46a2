// The archive's connection: opening a file or a server, statements and
// transactions.

#include "ArchiveDatabase.h"
#include "ArchiveSchema.h"

#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long SQLite waits for another program's write transaction before it
// says "busy"; a write that is told so tries again, up to WriteWaitMs in all.
// Many programs share one archive: each holds its write transaction only for
// the milliseconds its batch takes.
constexpr int BusyTimeoutMs = 5000;
constexpr int WriteWaitMs = 120000;

bool IsBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // SQLITE_BUSY, SQLITE_LOCKED, and their extended codes.
    const int primary = code.toInt() & 0xFF;
    return primary == 5 || primary == 6;
}

// The folders an archive's path needs that are not there yet, made for the
// user alone: the archive holds a business's fiscal records.
bool MakePrivateFolders(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    if (!MakePrivateFolders(QFileInfo(dir.absolutePath()).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(dir.absolutePath()).constData(), 0700) == 0 || dir.exists();
}

// A new archive file is made for the user alone before SQLite opens it;
// SQLite gives its -wal and -shm files the mode of the database.
void MakePrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

ArchiveDatabase::ArchiveDatabase(const QString &path, const QString &programVersion, Access access)
    : m_path(path)
    , m_version(programVersion)
    , m_access(access)
{
    if (const auto location = ArchiveLocation::parse(path, &m_locationError)) {
        m_location = *location;
        m_path = location->shown();
    } else {
        // Named back to the user as given; a refused address keeps no password.
        m_path = ArchiveLocation::shownWithoutPassword(path);
    }
    static std::atomic<int> connections{0};
    m_connection = QStringLiteral("ejournal-archive-%1").arg(++connections);
}

ArchiveDatabase::~ArchiveDatabase()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    // What a read that never ended handed over is kept.
    if (m_open && !m_pending.empty()) {
        try {
            commitBatch();
        } catch (const JournalFileError &) {
        }
    }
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

void ArchiveDatabase::fail(const QString &reason) const
{
    // A server's transaction is dead after an error: it is ended here, so
    // that nothing after it (a statement freed, a rollback) meets it so.
    if (m_location.isServer() && QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    throw JournalFileError(
        QCoreApplication::translate("ejournal", "The archive \"%1\" could not be used: %2").arg(m_path, reason));
}

QString ArchiveDatabase::statement(const char *sql) const
{
    QString text = QLatin1String(sql);
    if (!text.contains(QLatin1Char('{')))
        return text;
    static const QRegularExpression column(QStringLiteral("\\{(\\w+)\\.(\\w+)\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = column.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += m_schema >= ArchiveSchema::FirstWithMarks ? m.captured(1) + QLatin1Char('.') + m.captured(2)
                                                         : ArchiveSchema::DefaultOf(m.captured(2));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QSqlQuery ArchiveDatabase::run(const char *sql, const QVariantList &values) const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        fail(QCoreApplication::translate("ejournal", "the connection to it was lost"));
    QSqlQuery q(db);
    // A file's rows are read once, in order: Qt keeps none of them.
    q.setForwardOnly(!m_location.isServer());
    // A server prepares only what takes values (PREPARE ... AS BEGIN is no
    // statement); the rest runs as it stands.
    if (values.isEmpty()) {
        if (!q.exec(statement(sql)))
            fail(q.lastError().text());
        return q;
    }
    if (!q.prepare(statement(sql)))
        fail(q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError().text());
    return q;
}

void ArchiveDatabase::rollBack() const
{
    QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
}

void ArchiveDatabase::begin() const
{
    if (m_location.isServer()) {
        run("BEGIN"); // a server locks row by row
        return;
    }
    // SQLite takes the write lock at once, so two writers never find out
    // half way that one must give up; one told "busy" after SQLite's own
    // wait tries again, and gives up, saying so, only after a long one.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return;
        if (!IsBusy(q.lastError()))
            fail(q.lastError().text());
        if (waited.elapsed() > WriteWaitMs)
            fail(QCoreApplication::translate("ejournal", "another program kept it busy for more than %1 seconds (%2)")
                     .arg(WriteWaitMs / 1000)
                     .arg(q.lastError().text()));
        QThread::msleep(10);
    }
}

QSqlQuery &ArchiveDatabase::prepared(std::optional<QSqlQuery> &query, const char *sql) const
{
    if (!query) {
        query.emplace(QSqlDatabase::database(m_connection, false));
        query->setForwardOnly(!m_location.isServer());
        if (!query->prepare(statement(sql))) {
            const QString error = query->lastError().text();
            query.reset();
            fail(error);
        }
    }
    return *query;
}

void ArchiveDatabase::exec(QSqlQuery &query, const QVariantList &values) const
{
    if (!QSqlDatabase::database(m_connection, false).isOpen())
        fail(QCoreApplication::translate("ejournal", "the connection to it was lost"));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        fail(query.lastError().text());
}

void ArchiveDatabase::open()
{
    if (m_open)
        return;
    if (!m_locationError.isEmpty())
        fail(m_locationError);
    if (m_location.isServer())
        openServer();
    else
        openFile();
}

void ArchiveDatabase::openServer()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        fail(QCoreApplication::translate("ejournal", "the PostgreSQL driver of Qt (libqt6sql6-psql) is not installed"));
    db.setHostName(m_location.host);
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
    ArchiveSchema(*this).prepareServer();
}

void ArchiveDatabase::openFile()
{
    const bool readOnly = m_access == Access::ReadOnly;
    const QFileInfo file(m_path);
    if (!readOnly) {
        if (!MakePrivateFolders(file.absolutePath()))
            fail(QCoreApplication::translate("ejournal", "its folder cannot be made"));
        MakePrivateFile(file.absoluteFilePath());
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        fail(QCoreApplication::translate("ejournal", "the SQLite driver of Qt (libqt6sql6-sqlite) is not installed"));
    db.setDatabaseName(m_path);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs)};
    if (readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        fail(db.lastError().text());
    m_open = true;
    if (readOnly) {
        // Reading a write-ahead log needs its -shm file, which a folder the
        // user cannot write (or a read-only medium) cannot get: such an
        // archive is read as it stands, as no program can be writing it.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString first = probe.lastError().text();
            probe = QSqlQuery();
            db.close();
            db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                               + QStringLiteral("?immutable=1"));
            db.setConnectOptions(options.join(QLatin1Char(';')) + QStringLiteral(";QSQLITE_OPEN_URI"));
            if (!db.open())
                fail(first);
            QSqlQuery again(db);
            if (!again.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                fail(first);
        }
        ArchiveSchema(*this).recognise();
        return;
    }
    ArchiveSchema schema(*this);
    schema.recognise(); // a foreign file is refused before anything is written to it
    // The write-ahead log keeps every committed transaction through a killed
    // process and the database whole through a power loss; readers do not
    // wait for a writer. Turning it on needs the file to itself, and SQLite
    // does not wait for that: a second program opening a new archive waits here.
    QElapsedTimer waited;
    waited.start();
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        for (;;) {
            QSqlQuery p(db);
            if (p.exec(QLatin1String(pragma)))
                break;
            if (!IsBusy(p.lastError()) || waited.elapsed() > WriteWaitMs)
                fail(p.lastError().text());
            QThread::msleep(5);
        }
    }
    schema.prepareFile();
}
