// A bundle of a period against the outputs it holds, written alone, as the
// user runs them: ejournal-read --from-archive with the archive on. Each is
// a process of its own, measured by the kernel (wait4: wall time, user +
// system CPU, peak resident memory), three runs each, median and spread.
// Goal: the bundle's peak memory flat, no more than the PDF alone needs.
//
// Usage: bench_bundle [DOCUMENTS]   (48300 documents are about 1,000,000 lines)

#include "ProcessCost.h"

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

// Runs ejournal-read in dir with its standard output sent to /dev/null. A nonzero status, or -1
// when the child did not exit normally, prints the arguments and ends the whole bench, so a failed
// run never enters the medians.
ProcessCost Run(const QStringList &args, const QString &dir)
{
    const ProcessCost c = RunProcess(QStringLiteral(EJOURNAL_READ_PATH), args, dir);
    if (c.status != 0) {
        std::fprintf(stderr, "bench_bundle: %s failed (%d)\n", qPrintable(args.join(QLatin1Char(' '))), c.status);
        std::exit(1);
    }
    return c;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 48300;
    QTemporaryDir dir;
    // Set before any child starts, so the filling process and every measured run inherit it and
    // keep their data files inside the temporary directory.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString archive = dir.filePath(QStringLiteral("archive.sqlite"));
    QProcess fill;
    fill.setWorkingDirectory(dir.path());
    fill.start(QStringLiteral(EJOURNAL_READ_PATH),
               {QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QString::number(documents),
                QStringLiteral("--all"), QStringLiteral("--quiet"), QStringLiteral("--archive"), archive});
    fill.waitForFinished(-1);
    // The fill must leave exactly one Original_*.txt in the working directory; its name carries
    // the fiscal identifier every later run reads back from the archive.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("Original_*.txt")});
    if (fill.exitCode() != 0 || files.size() != 1) {
        std::fprintf(stderr, "bench_bundle: the archive could not be filled\n");
        return 1;
    }
    // mid(9) drops "Original_" and chopped(4) drops ".txt", so "Original_AB12.txt" gives "AB12".
    const QString fiscal = files.first().mid(9).chopped(4);
    // Counts 20 bytes of the journal file as one line; the figure is only printed.
    const qint64 lines = QFileInfo(dir.filePath(files.first())).size() / 20;
    std::printf("bench_bundle: %d documents, %lld lines, --from-archive %s --all, archive on (SQLite), 3 runs each\n",
                documents, qlonglong(lines), qPrintable(fiscal));
    std::printf("%-28s %22s %22s %22s\n", "output", "wall s (min-max)", "CPU s user+sys", "peak RSS MB");

    // Shared by every variant, which appends its own outputs; those go to relative names such as
    // r.pdf in the temporary directory and are overwritten on each run.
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
    // Filled from three variants matched by their exact names below; a variant whose name no
    // longer matches leaves its figure at 0.
    double pdfRss = 0, bundleRss = 0, together = 0, bundleWall = 0;
    for (const auto &v : variants) {
        std::vector<double> wall, cpu, rss;
        // Three separate processes, so each run's peak memory is its own.
        for (int run = 0; run < 3; ++run) {
            const ProcessCost c = Run(base + v.args, dir.path());
            wall.push_back(c.wall);
            cpu.push_back(c.cpu);
            rss.push_back(c.rssMb);
        }
        // The median of three runs is the middle one after sorting; the range shows the lowest and
        // highest.
        const Spread w = SpreadOf(wall), c = SpreadOf(cpu), r = SpreadOf(rss);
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
    // The bundle's median wall time over that of the separate outputs written in one run: 6.00 s
    // against 5.00 s prints 1.20 x.
    std::printf("bundle / its outputs written together, wall: %.2f x\n", bundleWall / together);
    // The goal counts as met when the bundle's median peak is no higher than the PDF's alone, for
    // example 80.0 MB against 82.5 MB prints -2.5 MB, met.
    std::printf("peak memory: bundle %.1f MB, PDF alone %.1f MB (%+.1f MB; goal: no more): %s\n", bundleRss, pdfRss,
                bundleRss - pdfRss, bundleRss <= pdfRss ? "met" : "not met");
    return 0;
}
