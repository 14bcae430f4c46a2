// What the archive costs a read: the same read with and without it, in one
// run, alternated, medians of three; the archive file's size against the
// journal file's; and --new with nothing new on a large archive, the whole
// reader program timed.
//
// Usage: bench_archive [LARGE_DOCUMENTS] (default 50,000, about 1,000,000 lines)

#include "BenchReader.h"
#include "BenchSupport.h"
#include "archive/JournalArchive.h"
#include "simulator/SimulatedUsb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds options for a simulated journal of the given size with request recording off; faults is
// parsed as a fault plan, and the callers here pass "latency=1ms" or an empty text for none.
SimulatorOptions Journal(quint32 documents, const char *faults)
{
    SimulatorOptions options;
    options.documents = documents;
    options.recordRequests = false;
    QString error;
    options.faults = *FaultPlan::parse(QString::fromLatin1(faults), &error);
    return options;
}

// Seconds one whole read takes, into a fresh archive when withArchive.
double ReadOnce(const SimulatorOptions &options, bool withArchive, qint64 *lines = nullptr)
{
    // Each call has its own temporary folder, so the archive always starts empty and is removed
    // when the call returns.
    QTemporaryDir dir;
    std::unique_ptr<JournalArchive> archive;
    if (withArchive)
        archive =
            std::make_unique<JournalArchive>(dir.filePath(QStringLiteral("archive.sqlite")), QStringLiteral("bench"));
    SimulatedUsb sim(options);
    BenchReader read(sim, archive.get());
    // Timing starts after the constructor has found the device and read its identity, so only the
    // search in readAll is measured.
    const Stopwatch w;
    // A failed read ends the whole process with status 1 instead of returning a time.
    if (!read.identified() || read.readAll() != JournalSearch::Outcome::Completed) {
        std::fprintf(stderr, "the read failed\n");
        std::exit(1);
    }
    const double seconds = w.seconds();
    if (lines)
        *lines = read.searchState.journal.JournalLineCount;
    return seconds;
}

// Sorts a copy, leaving the caller's vector as it was; with three values the index 3 / 2 = 1 picks
// the middle one.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Compare(quint32 documents, const char *faults, const char *goal)
{
    const SimulatorOptions options = Journal(documents, faults);
    std::vector<double> without, with;
    // Without and with the archive alternate, so changes in the machine's load fall on both sides
    // alike.
    for (int i = 0; i < 3; ++i) {
        without.push_back(ReadOnce(options, false));
        with.push_back(ReadOnce(options, true));
    }
    // The printed ratio is b / a: 0.206 s with the archive against 0.200 s without prints 1.030 x.
    const double a = Median(without), b = Median(with);
    std::printf("%u documents, %s: no archive %.3f s, archive %.3f s: %.3f x (goal %s)\n", documents,
                *faults ? faults : "no latency", a, b, b / a, goal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // strtoul gives 0 for an argument that is not a number.
    const quint32 large = argc > 1 ? quint32(std::strtoul(argv[1], nullptr, 10)) : 50000;
    Compare(2000, "latency=1ms", "<= 1.03 x");
    Compare(20000, "", "<= 1.5 x");

    // A large journal read whole into one archive.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    qint64 journalBytes = 0, lines = 0;
    {
        // The archive lives in this block, so it is destroyed before the file sizes are read and
        // before the reader program opens the same file.
        JournalArchive archive(path, QStringLiteral("bench"));
        SimulatedUsb sim(Journal(large, ""));
        BenchReader read(sim, &archive);
        const Stopwatch w;
        if (!read.identified() || read.readAll() != JournalSearch::Outcome::Completed)
            return 1;
        lines = read.searchState.journal.JournalLineCount;
        journalBytes = QFileInfo(read.searchState.journal.path).size();
        std::printf("%u documents, %lld lines read into the archive: %.2f s\n", large, static_cast<long long>(lines),
                    w.seconds());
    }
    // In WAL mode SQLite can hold committed pages in the -wal file, so both files count toward the
    // archive's size.
    const qint64 archiveBytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    std::printf("  archive file %.1f MB, journal file %.1f MB: %.2f x (goal <= 1.3 x)\n", double(archiveBytes) / 1e6,
                double(journalBytes) / 1e6, double(archiveBytes) / double(journalBytes));

    // --new with nothing new: the reader program, start to end.
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess reader;
        const Stopwatch w;
        // The reader runs on the archive just filled, with the same document count, so --new has
        // nothing new to read.
        reader.start(QStringLiteral(EJOURNAL_READ_PATH),
                     {QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QString::number(large),
                      QStringLiteral("--archive"), path, QStringLiteral("--new"), QStringLiteral("--directory"),
                      dir.path(), QStringLiteral("--quiet")});
        // The wait gives up after 60 seconds; the time recorded then is the wait, not a finished
        // run.
        reader.waitForFinished(60000);
        runs.push_back(w.seconds());
        if (reader.exitCode() != 0) {
            std::fprintf(stderr, "--new failed: %s\n", reader.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("  --new with nothing new on it: %.3f s, the whole program (goal <= 0.2 s)\n", Median(runs));
    std::printf("  peak resident memory %.1f MB\n", PeakRssMb());
    return 0;
}
