// The archive on a PostgreSQL server against the archive in an SQLite file:
// the same read of DOCUMENTS documents (no latency, so the archive is what
// differs) into a fresh database of each, alternated, medians of three, in
// one run. The server is a real one the benchmark starts itself (as the
// tests do), reached over its Unix socket.
//
// Usage: bench_archive_server [DOCUMENTS] (default 20,000)

#include "BenchReader.h"
#include "BenchSupport.h"
#include "archive/JournalArchive.h"
#include "simulator/SimulatedUsb.h"
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Seconds one whole read takes into the archive at where.
double ReadInto(quint32 documents, const QString &where)
{
    SimulatorOptions options;
    options.documents = documents;
    options.recordRequests = false;
    SimulatedUsb sim(options);
    JournalArchive archive(where, QStringLiteral("bench"));
    BenchReader read(sim, &archive);
    const Stopwatch w;
    if (!read.identified() || read.readAll() != JournalSearch::Outcome::Completed) {
        std::fprintf(stderr, "the read into %s failed\n", qPrintable(where));
        std::exit(1);
    }
    return w.seconds();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint32 documents = argc > 1 ? quint32(std::strtoul(argv[1], nullptr, 10)) : 20000;
    PostgresServer server;
    if (!server.usable()) {
        std::fprintf(stderr, "bench_archive_server: %s\n", server.skipReason().c_str());
        return 1;
    }
    std::vector<double> file, onServer;
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir dir;
        file.push_back(ReadInto(documents, dir.filePath(QStringLiteral("archive.sqlite"))));
        const QString database = QStringLiteral("bench%1").arg(run);
        if (!server.createDatabase(database)) {
            std::fprintf(stderr, "createdb failed: %s\n", qPrintable(server.lastOutput()));
            return 1;
        }
        onServer.push_back(ReadInto(documents, server.socketUrl(database)));
    }
    const double f = Median(file), s = Median(onServer);
    std::printf("%u documents, no latency, medians of 3 (alternated)\n", documents);
    std::printf("  into an SQLite file:                 %.3f s\n", f);
    std::printf("  into a PostgreSQL server (socket):   %.3f s  (%.2f x the file)\n", s, s / f);
    return 0;
}
