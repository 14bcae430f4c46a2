// A bundle of a period against the outputs it holds, written alone, as the
// user runs them: ejournal-read --from-archive with the archive on. Each is
// a process of its own, measured by the kernel (wait4: wall time, user +
// system CPU, peak resident memory), three runs each, median and spread.
// Goal: the bundle's peak memory flat, no more than the PDF alone needs.
//
// Usage: bench_bundle [DOCUMENTS]   (48300 documents are about 1,000,000 lines)

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Cost
{
    double wall = 0, cpu = 0, rssMb = 0;
};

// One run of the reader with args, standard output to /dev/null.
Cost Run(const QStringList &args, const QString &dir)
{
    std::vector<QByteArray> owned{QByteArray(EJOURNAL_READ_PATH)};
    for (const QString &a : args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(QFile::encodeName(dir).constData()) != 0)
            _exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_bundle: %s failed (%d)\n", qPrintable(args.join(QLatin1Char(' '))), status);
        std::exit(1);
    }
    Cost c;
    c.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    c.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    c.rssMb = double(usage.ru_maxrss) / 1024.0;
    return c;
}

struct Figure
{
    double median, low, high;
};

Figure Of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 48300;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString archive = dir.filePath(QStringLiteral("archive.sqlite"));
    QProcess fill;
    fill.setWorkingDirectory(dir.path());
    fill.start(QStringLiteral(EJOURNAL_READ_PATH),
               {QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QString::number(documents),
                QStringLiteral("--all"), QStringLiteral("--quiet"), QStringLiteral("--archive"), archive});
    fill.waitForFinished(-1);
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("Original_*.txt")});
    if (fill.exitCode() != 0 || files.size() != 1) {
        std::fprintf(stderr, "bench_bundle: the archive could not be filled\n");
        return 1;
    }
    const QString fiscal = files.first().mid(9).chopped(4);
    const qint64 lines = QFileInfo(dir.filePath(files.first())).size() / 20;
    std::printf("bench_bundle: %d documents, %lld lines, --from-archive %s --all, archive on (SQLite), 3 runs each\n",
                documents, qlonglong(lines), qPrintable(fiscal));
    std::printf("%-28s %22s %22s %22s\n", "output", "wall s (min-max)", "CPU s user+sys", "peak RSS MB");

    const QStringList base{QStringLiteral("--archive"),      archive,
                           QStringLiteral("--from-archive"), fiscal,
                           QStringLiteral("--all"),          QStringLiteral("--quiet")};
    const struct
    {
        const char *name;
        QStringList args;
    } variants[] = {
        {"journal file only", {}},
        {"--pdf", {QStringLiteral("--pdf"), QStringLiteral("r.pdf")}},
        {"--csv", {QStringLiteral("--csv"), QStringLiteral("r.csv")}},
        {"--json", {QStringLiteral("--json")}},
        {"--pdf --csv --json --decoded",
         {QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--csv"), QStringLiteral("r.csv"),
          QStringLiteral("--json"), QStringLiteral("--decoded")}},
        {"--bundle", {QStringLiteral("--bundle"), QStringLiteral("r.zip")}},
    };
    double pdfRss = 0, bundleRss = 0, together = 0, bundleWall = 0;
    for (const auto &v : variants) {
        std::vector<double> wall, cpu, rss;
        for (int run = 0; run < 3; ++run) {
            const Cost c = Run(base + v.args, dir.path());
            wall.push_back(c.wall);
            cpu.push_back(c.cpu);
            rss.push_back(c.rssMb);
        }
        const Figure w = Of(wall), c = Of(cpu), r = Of(rss);
        std::printf("%-28s %8.2f (%5.2f-%5.2f) %8.2f (%5.2f-%5.2f) %8.1f (%5.1f-%5.1f)\n", v.name, w.median, w.low,
                    w.high, c.median, c.low, c.high, r.median, r.low, r.high);
        if (QLatin1String(v.name) == "--pdf")
            pdfRss = r.median;
        if (QLatin1String(v.name) == "--bundle") {
            bundleRss = r.median;
            bundleWall = w.median;
        }
        if (QLatin1String(v.name) == "--pdf --csv --json --decoded")
            together = w.median;
    }
    std::printf("bundle / its outputs written together, wall: %.2f x\n", bundleWall / together);
    std::printf("peak memory: bundle %.1f MB, PDF alone %.1f MB: %s\n", bundleRss, pdfRss,
                bundleRss <= pdfRss * 1.1 ? "met" : "not met");
    return 0;
}
