#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <string>
#include <utility>

#include <pwd.h>
#include <unistd.h>

// A real PostgreSQL server of Debian's, for the tests and the benchmarks:
// made with initdb in a temporary folder, run with pg_ctl as an
// unprivileged user (postgres when the tests run as root, as CI does),
// listening on a Unix socket in that folder and on the loopback address
// only, and stopped at the end. Local connections are trusted; those over
// TCP need the password (scram-sha-256), as a shop's server would. The
// tests run it without fsync (they kill it, they do not pull its power);
// a benchmark runs it as a shop would, with fsync on.
class PostgresServer
{
public:
    static constexpr const char *User = "ejournal";
    static constexpr const char *Password = "pg-Secret-4711";
    enum class Durability { NoFsync, Fsync };

    explicit PostgresServer(Durability durability = Durability::NoFsync) : m_durability(durability)
    {
        const QStringList found =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &version : found) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                m_bin = bin;
        }
        if (m_bin.isEmpty()) {
            m_skip = "PostgreSQL's server is not installed (scripts/install-deps installs postgresql-15)";
            return;
        }
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("postgres");
            if (!pw) {
                m_skip = "running as root, and there is no postgres user to run the server as";
                return;
            }
            m_asUser = QStringLiteral("postgres");
            if (chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_skip = "cannot give the server's folder to the postgres user";
                return;
            }
        }
        QFile pwfile(m_dir.filePath(QStringLiteral("pwfile")));
        pwfile.open(QIODevice::WriteOnly);
        pwfile.write(Password);
        pwfile.close();
        if (!m_asUser.isEmpty())
            run(QStringLiteral("/bin/chown"), {m_asUser, pwfile.fileName()}, false);
        if (!tool(QStringLiteral("initdb"),
                  {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QLatin1String(User),
                   QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                   QStringLiteral("--pwfile=") + pwfile.fileName(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                   QStringLiteral("--no-sync")})) {
            m_skip = "initdb failed: " + m_output.toStdString();
            return;
        }
        for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
            m_port = 20000 + int(QRandomGenerator::global()->bounded(40000));
            m_running = start();
        }
        if (!m_running)
            m_skip = "the server did not start: " + m_output.toStdString();
    }
    ~PostgresServer()
    {
        if (m_running)
            stop();
    }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool usable() const { return m_skip.empty(); }
    const std::string &skipReason() const { return m_skip; }
    int port() const { return m_port; }
    QString socketFolder() const { return m_dir.path(); }

    // The archive's address: over the Unix socket (trusted), or over TCP
    // on the loopback address (the password from PGPASSWORD).
    QString socketUrl(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
            .arg(QLatin1String(User), database, socketFolder())
            .arg(m_port);
    }
    QString tcpUrl(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QLatin1String(User)).arg(m_port).arg(database);
    }

    bool createDatabase(const QString &name)
    {
        return tool(QStringLiteral("createdb"),
                    {QStringLiteral("-h"), socketFolder(), QStringLiteral("-p"), QString::number(m_port),
                     QStringLiteral("-U"), QLatin1String(User), name});
    }
    // psql's answer to one statement, its rows as lines (fields split by |).
    QString psql(const QString &database, const QString &sql)
    {
        QProcess p;
        p.start(m_bin + QStringLiteral("/psql"),
                {QStringLiteral("-h"), socketFolder(), QStringLiteral("-p"), QString::number(m_port),
                 QStringLiteral("-U"), QLatin1String(User), QStringLiteral("-X"), QStringLiteral("-A"),
                 QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                 sql, database});
        p.waitForFinished(60000);
        m_output = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString lastOutput() const { return m_output; }
    // psql and its arguments for one statement or meta-command, for who
    // runs and measures it as a process of its own.
    std::pair<QString, QStringList> psqlCommand(const QString &database, const QString &sql) const
    {
        return {m_bin + QStringLiteral("/psql"),
                {QStringLiteral("-h"), socketFolder(), QStringLiteral("-p"), QString::number(m_port),
                 QStringLiteral("-U"), QLatin1String(User), QStringLiteral("-X"), QStringLiteral("-q"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql, database}};
    }
    // A backup as its administrator makes one: pg_dump's custom format,
    // then pg_restore into another database.
    bool dumpAndRestore(const QString &from, const QString &into)
    {
        const QString dump = m_dir.filePath(QStringLiteral("backup.dump"));
        const QStringList server{QStringLiteral("-h"),    socketFolder(),       QStringLiteral("-p"),
                                 QString::number(m_port), QStringLiteral("-U"), QLatin1String(User)};
        return tool(QStringLiteral("pg_dump"),
                    server + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), dump, from})
               && createDatabase(into)
               && tool(QStringLiteral("pg_restore"), server + QStringList{QStringLiteral("-d"), into, dump});
    }

    bool start()
    {
        m_running = tool(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                          QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                          QStringLiteral("-k %1 -h 127.0.0.1 -p %2 -c fsync=%3")
                              .arg(socketFolder())
                              .arg(m_port)
                              .arg(QLatin1String(m_durability == Durability::Fsync ? "on" : "off")),
                          QStringLiteral("start")});
        return m_running;
    }
    // immediate: as a server that dies, with no goodbye to its clients.
    bool stop(bool immediate = false)
    {
        const bool stopped =
            tool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                            immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                                            QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = !stopped;
        return stopped;
    }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool tool(const QString &name, const QStringList &args) { return run(m_bin + QLatin1Char('/') + name, args, true); }
    bool run(const QString &program, const QStringList &args, bool asServerUser)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        if (asServerUser && !m_asUser.isEmpty())
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), m_asUser, QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        const bool finished = p.waitForFinished(120000);
        m_output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    Durability m_durability;
    QString m_bin;
    QString m_asUser;
    int m_port = -1;
    bool m_running = false;
    std::string m_skip;
    QString m_output;
};
