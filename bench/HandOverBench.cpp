// The outputs that hand a result over without an office suite, as
// ejournal-read --xlsx and --pdf write them: LINES lines of generated
// journal, each output written by a fresh process of its own so that its
// peak memory is its own, three runs each, the median shown; beside it a
// process that only starts (the floor both stand on), and with --calc
// LibreOffice's conversion of the decoded text to a workbook for reference.
//
// Usage: bench_handover [LINES] [--calc]

#include "BenchSupport.h"
#include "outputs/PrintedReport.h"
#include "outputs/XlsxReport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One output in this process: prints "seconds peakMB".
int child(const char *what, const QString &journalPath, qint64 lines, const QString &out)
{
    const JournalFileInfo journal{journalPath, 18, lines, true};
    Stopwatch time;
    if (std::strcmp(what, "xlsx") == 0) {
        WriteXlsxReport(journal, out);
    } else if (std::strcmp(what, "pdf") == 0) {
        WriteReportPdf(journal, QStringLiteral("all stored documents"), QDateTime::currentDateTime(), out);
    } else if (std::strcmp(what, "calc") == 0) {
        // The office suite's own conversion of the decoded text, as the
        // window once had it do: the reference the workbook writer replaced.
        WriteDecodedFile(journal, out + QStringLiteral(".txt"));
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"),
                      {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                       QStringLiteral("--outdir"), QFileInfo(out).absolutePath(), out + QStringLiteral(".txt")});
        soffice.waitForFinished(-1);
    }
    std::printf("%.3f %.1f\n", time.seconds(), PeakRssMb());
    return 0;
}

struct Figure
{
    double seconds = 0, peakMb = 0;
};

Figure runChild(const char *self, const char *what, const QString &journal, qint64 lines, const QString &out)
{
    std::vector<Figure> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--child"), QString::fromLatin1(what), journal, QString::number(lines), out});
        p.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        if (p.exitCode() != 0 || f.size() != 2) {
            std::fprintf(stderr, "%s failed: %s\n", what, p.readAllStandardError().constData());
            std::exit(1);
        }
        runs.push_back({f[0].toDouble(), f[1].toDouble()});
    }
    std::sort(runs.begin(), runs.end(), [](const Figure &a, const Figure &b) { return a.seconds < b.seconds; });
    Figure median = runs[1];
    median.peakMb = std::max({runs[0].peakMb, runs[1].peakMb, runs[2].peakMb});
    return median;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], QString::fromLocal8Bit(argv[3]), std::strtoll(argv[4], nullptr, 10),
                     QString::fromLocal8Bit(argv[5]));

    const qint64 lines = argc > 1 && argv[1][0] != '-' ? std::strtoll(argv[1], nullptr, 10) : 1'000'000;
    const bool calc = argc > 1 && std::strcmp(argv[argc - 1], "--calc") == 0;
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("Original_O.txt"));
    WriteGeneratedJournal(journal, lines, 9);

    const Figure floor = runChild(argv[0], "none", journal, lines, QString());
    const Figure xlsx = runChild(argv[0], "xlsx", journal, lines, dir.filePath(QStringLiteral("r.xlsx")));
    const Figure pdf = runChild(argv[0], "pdf", journal, lines, dir.filePath(QStringLiteral("r.pdf")));
    std::printf("%lld lines, median of 3 fresh processes (peak memory: the highest of the 3)\n",
                static_cast<long long>(lines));
    std::printf("  a process that only starts: peak memory %.1f MB\n", floor.peakMb);
    std::printf("  --xlsx: %.2f s, peak memory %.1f MB, %.1f MB file\n", xlsx.seconds, xlsx.peakMb,
                double(QFileInfo(dir.filePath(QStringLiteral("r.xlsx"))).size()) / 1e6);
    std::printf("  --pdf:  %.2f s, peak memory %.1f MB, %.1f MB file\n", pdf.seconds, pdf.peakMb,
                double(QFileInfo(dir.filePath(QStringLiteral("r.pdf"))).size()) / 1e6);
    if (calc) {
        const Figure office = runChild(argv[0], "calc", journal, lines, dir.filePath(QStringLiteral("r.xls")));
        std::printf("  LibreOffice Calc's path (the spreadsheet export, Calc's own memory not counted): %.2f s, "
                    "peak memory of this side %.1f MB\n",
                    office.seconds, office.peakMb);
    }
    return 0;
}
