// The archive at a chain's scale, each figure against its reference in one
// run, as the user runs the programs (ejournal-read, the archive on, SQLite
// with its normal durability: synchronous=NORMAL in WAL mode), each a
// process of its own measured by the kernel (wall, user + system CPU, peak
// resident memory); three runs a figure, median and spread, except the reads
// that fill the archives and the bundle, run once (said so).
//
// The merge into PostgreSQL runs against a real server the benchmark starts
// (as the tests do), with fsync on, as a shop runs it; its reference is
// psql's \copy of the same rows into tables with the archive's keys. A
// server's work is not the client's CPU, so both are compared by wall time.
// The archive window's first paint is bench_window_costs's, a process that
// opens the dialog on the archive and ends at its first paint, beside the
// same process showing a label (what starting Qt costs).
//
// Usage: bench_archive_scale DOCUMENTS   (one journal of DOCUMENTS, and 50
// journals of DOCUMENTS / 50 each)

#include "ProcessCost.h"
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QString Reader()
{
    return QStringLiteral(EJOURNAL_READ_PATH);
}

QStringList Simulated(int seed, qint64 documents)
{
    return {QStringLiteral("--simulator"),     QStringLiteral("--sim-seed"), QString::number(seed),
            QStringLiteral("--sim-documents"), QString::number(documents),   QStringLiteral("--all"),
            QStringLiteral("--quiet")};
}

ProcessCost Must(const QString &program, const QStringList &args, const QString &dir,
                 const QString &out = QStringLiteral("/dev/null"))
{
    const ProcessCost c = RunProcess(program, args, dir, out);
    if (c.status != 0 && c.status != 5) {
        std::fprintf(stderr, "bench_archive_scale: %s %s failed (%d)\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))), c.status);
        std::exit(1);
    }
    return c;
}

struct Measured
{
    Spread wall, cpu, rss;
};

Measured Three(const std::function<ProcessCost()> &run, const std::function<void()> &before = {})
{
    std::vector<double> wall, cpu, rss;
    for (int i = 0; i < 3; ++i) {
        if (before)
            before();
        const ProcessCost c = run();
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
        rss.push_back(c.rssMb);
    }
    return {SpreadOf(wall), SpreadOf(cpu), SpreadOf(rss)};
}

void Row(const char *what, const Measured &m)
{
    std::printf("  %-44s wall %7.2f s (%.2f-%.2f)  CPU %7.2f s (%.2f-%.2f)  peak %7.1f MB (%.1f-%.1f)\n", what,
                m.wall.median, m.wall.low, m.wall.high, m.cpu.median, m.cpu.low, m.cpu.high, m.rss.median, m.rss.low,
                m.rss.high);
}

void Once(const char *what, const ProcessCost &c)
{
    std::printf("  %-44s wall %7.2f s (one run)    CPU %7.2f s (one run)    peak %7.1f MB (one run)\n", what, c.wall,
                c.cpu, c.rssMb);
}

void Goal(const char *what, double value, double goal, const char *unit)
{
    std::printf("  -> %-40s %8.2f%s (goal <= %.2f%s): %s\n", what, value, unit, goal, unit,
                value <= goal ? "met" : "not met");
}

// The journal merged into a fresh database of a real server, against
// psql's \copy of the same rows into the archive's tables and keys.
void MergeIntoServer(const QTemporaryDir &dir, const QString &one)
{
    PostgresServer server(PostgresServer::Durability::Fsync);
    if (!server.usable()) {
        std::printf("not measured: a merge into PostgreSQL (%s)\n", server.skipReason().c_str());
        return;
    }
    int databases = 0;
    auto freshDatabase = [&] {
        const QString name = QStringLiteral("db%1").arg(++databases);
        if (!server.createDatabase(name)) {
            std::fprintf(stderr, "bench_archive_scale: createdb failed: %s\n", qPrintable(server.lastOutput()));
            std::exit(1);
        }
        return name;
    };
    QString database;
    const Measured merge = Three(
        [&] {
            return Must(
                Reader(),
                {QStringLiteral("--archive"), server.socketUrl(database), QStringLiteral("--merge-archive"), one},
                dir.path());
        },
        [&] { database = freshDatabase(); });
    Row("--merge-archive into PostgreSQL (fsync on)", merge);

    // The same rows as CSV with bytea in hex, made once, outside the measure.
    const QString documents = dir.filePath(QStringLiteral("documents.csv"));
    const QString service = dir.filePath(QStringLiteral("service.csv"));
    Must(QStringLiteral("sqlite3"),
         {QStringLiteral("-csv"), one,
          QStringLiteral("SELECT id, journal_id, number, version, date, time, date_word, time_word, type, line_count,"
                         " '\\x' || hex(lines), read_id, '\\x' || hex(sha256) FROM document")},
         dir.path(), documents);
    Must(QStringLiteral("sqlite3"),
         {QStringLiteral("-csv"), one,
          QStringLiteral("SELECT document_id, position, '\\x' || hex(bytes) FROM service_line")},
         dir.path(), service);
    const QString tables = QStringLiteral(
        "CREATE TABLE document (id BIGINT PRIMARY KEY, journal_id BIGINT NOT NULL, number BIGINT NOT NULL,"
        " version INTEGER NOT NULL, date TEXT, time TEXT, date_word INTEGER NOT NULL, time_word INTEGER NOT NULL,"
        " type INTEGER NOT NULL, line_count INTEGER NOT NULL, lines BYTEA NOT NULL, read_id BIGINT NOT NULL,"
        " sha256 BYTEA NOT NULL, UNIQUE (journal_id, number, version));"
        " CREATE INDEX document_read ON document (read_id);"
        " CREATE TABLE service_line (document_id BIGINT NOT NULL, position INTEGER NOT NULL, bytes BYTEA NOT NULL,"
        " PRIMARY KEY (document_id, position))");
    const Measured copy = Three(
        [&] {
            const auto [psql, documentsArgs] =
                server.psqlCommand(database, QStringLiteral("\\copy document FROM '%1' CSV").arg(documents));
            const ProcessCost d = Must(psql, documentsArgs, dir.path());
            const auto [psql2, serviceArgs] =
                server.psqlCommand(database, QStringLiteral("\\copy service_line FROM '%1' CSV").arg(service));
            const ProcessCost s = Must(psql2, serviceArgs, dir.path());
            return ProcessCost{d.wall + s.wall, d.cpu + s.cpu, qMax(d.rssMb, s.rssMb), 0};
        },
        [&] {
            database = freshDatabase();
            server.psql(database, tables);
        });
    Row("reference: psql's \\copy of the same rows", copy);
    Goal("merge into PostgreSQL / COPY, wall", merge.wall.median / copy.wall.median, 3, " x");
    QFile::remove(documents);
    QFile::remove(service);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 documents = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 100000;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString one = dir.filePath(QStringLiteral("one.sqlite"));
    std::printf("bench_archive_scale: %lld documents\n", qlonglong(documents));

    // A read of the whole journal into the archive, and the same without one.
    const ProcessCost withArchive =
        Must(Reader(), Simulated(1, documents) + QStringList{QStringLiteral("--archive"), one}, dir.path());
    const ProcessCost without =
        Must(Reader(), Simulated(1, documents) + QStringList{QStringLiteral("--no-archive")}, dir.path());
    const QString journal = QDir(dir.path()).entryList({QStringLiteral("Original_*.txt")}).value(0);
    const QString fiscal = journal.mid(9).chopped(4);
    std::printf("one journal %s, %lld lines; archive %.0f MB\n", qPrintable(fiscal),
                qlonglong(QFileInfo(dir.filePath(journal)).size() / 20), double(QFileInfo(one).size()) / 1e6);
    Once("read into the archive", withArchive);
    Once("the same read without the archive", without);
    Goal("read, peak memory with / without", withArchive.rssMb / without.rssMb, 1.2, " x");
    Goal("read, CPU with / without", withArchive.cpu / without.cpu, 1.3, " x");

    // Everything read back, checked, merged.
    const QStringList base{QStringLiteral("--archive"), one};
    const Measured back = Three([&] {
        return Must(Reader(),
                    base
                        + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--all"),
                                      QStringLiteral("--quiet")},
                    dir.path());
    });
    Row("--from-archive --all", back);
    Goal("--from-archive, peak memory", back.rss.median, 100, " MB");
    const QString period = dir.filePath(QStringLiteral("period.zip"));
    // The bundle renders the period's printed report: minutes at a million
    // documents, so it runs once.
    QFile::remove(period);
    const ProcessCost bundle = Must(Reader(),
                                    base
                                        + QStringList{QStringLiteral("--from-archive"), fiscal, QStringLiteral("--all"),
                                                      QStringLiteral("--bundle"), period, QStringLiteral("--quiet")},
                                    dir.path());
    Once("--from-archive --all --bundle", bundle);
    Goal("--bundle, peak memory", bundle.rssMb, 100, " MB");
    QFile::remove(period);
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    const Measured verify = Three([&] {
        return Must(Reader(), base + QStringList{QStringLiteral("--verify"), fiscal},
                    dir.filePath(QStringLiteral("elsewhere")));
    });
    Row("--verify", verify);
    const Measured sha = Three([&] { return Must(QStringLiteral("sha256sum"), {dir.filePath(journal)}, dir.path()); });
    Row("reference: sha256sum of the journal file", sha);
    const Measured rows = Three([&] {
        return Must(QStringLiteral("sqlite3"), {one, QStringLiteral("SELECT * FROM document")}, dir.path());
    });
    Row("reference: sqlite3 reading every document row", rows);
    Goal("--verify, peak memory", verify.rss.median, 100, " MB");
    Goal("--verify CPU / sha256sum", verify.cpu.median / sha.cpu.median, 2, " x");

    const QString target = dir.filePath(QStringLiteral("target.sqlite"));
    auto fresh = [&] {
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(end));
    };
    const Measured merge = Three(
        [&] {
            return Must(Reader(), {QStringLiteral("--archive"), target, QStringLiteral("--merge-archive"), one},
                        dir.path());
        },
        fresh);
    Row("--merge-archive into an empty file", merge);
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    const Measured sqlCopy = Three(
        [&] {
            return Must(QStringLiteral("sqlite3"),
                        {copy, QStringLiteral("ATTACH '%1' AS s; CREATE TABLE document AS SELECT * FROM s.document; "
                                              "CREATE TABLE service_line AS SELECT * FROM s.service_line;")
                                   .arg(one)},
                        dir.path());
        },
        [&] { QFile::remove(copy); });
    Row("reference: INSERT ... SELECT in sqlite3", sqlCopy);
    Goal("merge CPU / INSERT ... SELECT", merge.cpu.median / sqlCopy.cpu.median, 5, " x");
    const Measured nothing = Three([&] {
        return Must(Reader(), {QStringLiteral("--archive"), target, QStringLiteral("--merge-archive"), one},
                    dir.path());
    });
    Row("--merge-archive with nothing to copy", nothing);
    Goal("nothing to copy / a full copy, CPU", 100.0 * nothing.cpu.median / merge.cpu.median, 5, " %");

    // Fifty tills in one archive: the list of them.
    const QString many = dir.filePath(QStringLiteral("many.sqlite"));
    for (int till = 0; till < 50; ++till)
        Must(Reader(),
             Simulated(100 + till, qMax<qint64>(1, documents / 50)) + QStringList{QStringLiteral("--archive"), many},
             dir.filePath(QStringLiteral("elsewhere")));
    const Measured list = Three([&] {
        return Must(Reader(), {QStringLiteral("--archive"), many, QStringLiteral("--list-archive")}, dir.path());
    });
    Row("--list-archive of 50 journals", list);
    Goal("--list-archive of 50 journals, wall", list.wall.median, 0.2, " s");
    const QString windowCosts = QStringLiteral(BENCH_WINDOW_COSTS_PATH);
    const Measured paint = Three([&] {
        return Must(windowCosts, {QStringLiteral("--first-paint"), QStringLiteral("archive"), many}, dir.path());
    });
    Row("the archive window on them, to its first paint", paint);
    const Measured label = Three([&] {
        return Must(windowCosts, {QStringLiteral("--first-paint"), QStringLiteral("label")}, dir.path());
    });
    Row("reference: the same process showing a label", label);
    Goal("archive window's first paint, wall", paint.wall.median, 0.2, " s");
    Goal("the same less starting Qt, wall", paint.wall.median - label.wall.median, 0.2, " s");

    MergeIntoServer(dir, one);
    return 0;
}
