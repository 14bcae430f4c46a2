// What the window's moves cost, each against a reference measured in the
// same run:
//  - PgDn through a LINES-line result (default 1,000,000), CPU time a key
//    with the panes painted, against reading a window of lines from the file;
//  - a click in the scroll bar's trough and Ctrl+End, CPU time each;
//  - find of a word the result does not hold, against grep -ci on the same
//    text decoded into a file;
//  - start-up to the main window's first paint, against a program that
//    shows one label (both are this binary, so they load the same libraries);
//  - ejournal-read --simulator --info against ejournal-read --version.
// The window runs on the platform QT_QPA_PLATFORM names, offscreen when it
// is unset; scripts/bench runs it offscreen and under Xvfb.
//
// Usage: bench_window_costs [LINES]
//        bench_window_costs --first-paint window|label
//        bench_window_costs --first-paint archive ARCHIVE   (the archive
//        window listing ARCHIVE's journals, as Ctrl+O opens it)

#include "BenchSupport.h"
#include "SilentDialogs.h"
#include "app/OpenArchiveUnit.h"
#include "app/ProgramWindows.h"
#include "app/ResultView.h"
#include "journal/JournalFind.h"
#include "journal/LineDecoding.h"
#include "journal/ResultWindow.h"
#include "simulator/SimulatedUsb.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void usePlatformOrOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// ---- Start-up: a child process that ends at its window's first paint -----------

class FirstPaint final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Once this paint is done, not before it.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return false;
    }
};

int firstPaint(int argc, char *argv[], bool window)
{
    usePlatformOrOffscreen();
    QApplication app(argc, argv);
    FirstPaint watcher;
    if (argc == 4) {
        SilentDialogs dialogs;
        TOpenArchiveForm form(dialogs, QString::fromLocal8Bit(argv[3]), QDir::currentPath());
        if (!form.load())
            return 1;
        form.installEventFilter(&watcher);
        form.show();
        return app.exec();
    }
    if (!window) {
        QLabel label(QStringLiteral("ejournal"));
        label.installEventFilter(&watcher);
        label.show();
        return app.exec();
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SimulatedUsb usb(SimulatorOptions{});
    SilentDialogs dialogs;
    ProgramWindows windows(usb, dialogs, true);
    windows.MainForm.installEventFilter(&watcher);
    windows.MainForm.show();
    return app.exec();
}

// Wall time of a program from its start to its end, in ms.
double runMs(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const Stopwatch w;
    p.start(program, arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::printf("  %s %s failed\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
    return w.seconds() * 1000.0;
}

// Median wall times of two programs run in turn, so both meet the same
// machine.
std::pair<double, double> twoPrograms(const QString &a, const QStringList &aArgs, const QString &b,
                                      const QStringList &bArgs, int rounds)
{
    std::vector<double> first, second;
    for (int i = 0; i < rounds; ++i) {
        first.push_back(runMs(a, aArgs));
        second.push_back(runMs(b, bArgs));
    }
    return {median(first), median(second)};
}

void ratioLine(const char *what, double value, const char *reference, double referenceValue, double goal)
{
    const double ratio = value / referenceValue;
    std::printf("%s: %.2f ms, %s: %.2f ms: %.2f x (goal <= %.2f x) %s\n", what, value, reference, referenceValue, ratio,
                goal, ratio <= goal ? "met" : "NOT MET");
}

// ---- The result view's keys -------------------------------------------------------

void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &release);
}

// CPU time of one move, the panes' painting included.
template <typename Move>
double moveMs(Move &&move)
{
    const double before = cpuMs();
    move();
    QCoreApplication::processEvents();
    return cpuMs() - before;
}

void keys(const JournalFileInfo &journal)
{
    ResultView view;
    view.resize(860, 538);
    view.setSource(journal);
    view.show();
    view.setRange(journal.JournalLineCount);
    view.ShowJournalWindow(0);
    QCoreApplication::processEvents();
    QTextEdit *decoded = view.findChild<QTextEdit *>(QStringLiteral("ConvertMemo"));
    QScrollBar *bar = view.findChild<QScrollBar *>(QStringLiteral("OriginalScrollBar"));

    std::vector<double> window;
    for (int i = 0; i < 50; ++i) {
        const double before = cpuMs();
        const JournalWindow w = LoadJournalWindow(journal, qint64(i) * 997 % journal.JournalLineCount);
        window.push_back(cpuMs() - before);
        if (w.raw.isEmpty())
            std::printf("  no window read\n");
    }
    // A key that loads the next window moves the file's scroll bar; one
    // that scrolls within the window does not.
    std::vector<double> pageDown, scrolled, loaded;
    for (int i = 0; i < 300; ++i) {
        const int before = bar->value();
        pageDown.push_back(moveMs([&] { sendKey(decoded, Qt::Key_PageDown); }));
        (bar->value() == before ? scrolled : loaded).push_back(pageDown.back());
    }
    // The mean counts the keys that load a new window as well.
    const double mean = std::accumulate(pageDown.begin(), pageDown.end(), 0.0) / double(pageDown.size());
    std::printf("PgDn, %lld-line result: %.2f ms CPU a key on average (median %.2f, worst %.2f; goal <= 2 ms) %s; "
                "reading a window of %d lines from the file: %.3f ms\n",
                static_cast<long long>(journal.JournalLineCount), mean, median(pageDown),
                *std::max_element(pageDown.begin(), pageDown.end()), mean <= 2.0 ? "met" : "NOT MET",
                JournalWindowLines, median(window));
    std::printf("  a key within the window: %.2f ms (median of %zu); a key that loads the next window: %.2f ms "
                "(median of %zu)\n",
                median(scrolled), scrolled.size(), median(loaded), loaded.size());

    std::vector<double> trough, end;
    for (int i = 0; i < 40; ++i) {
        trough.push_back(moveMs([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }));
        end.push_back(moveMs([&] { sendKey(decoded, Qt::Key_End, Qt::ControlModifier); }));
        moveMs([&] { sendKey(decoded, Qt::Key_Home, Qt::ControlModifier); });
    }
    std::printf("trough click: %.2f ms CPU, Ctrl+End: %.2f ms CPU (medians of 40; goal <= 5 ms) %s\n", median(trough),
                median(end), std::max(median(trough), median(end)) <= 5.0 ? "met" : "NOT MET");
}

// ---- Find against grep ------------------------------------------------------------

void find(const JournalFileInfo &journal, const QString &folder)
{
    const QString decodedPath = folder + QStringLiteral("/decoded.txt");
    {
        QFile out(decodedPath);
        if (!out.open(QIODevice::WriteOnly))
            return;
        const QByteArray all = ReadJournalBlock(journal, 0, journal.JournalLineCount);
        for (qint64 i = 0; i < journal.JournalLineCount; ++i) {
            out.write(ConvertJournalLine(QByteArrayView(all.constData() + i * journal.recordSize(), journal.lineWidth),
                                         journal.lineWidth)
                          .toUtf8());
            out.write("\n");
        }
    }
    const QString absent = QStringLiteral("najzadnji");
    const JournalFinder finder(absent, journal.lineWidth);
    std::vector<double> ours, grep;
    for (int i = 0; i < 9; ++i) {
        const Stopwatch w;
        if (finder.next(journal, 0, -1).found())
            std::printf("  found what is not there\n");
        ours.push_back(w.seconds() * 1000.0);
        // grep answers 1 when it counts none.
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        const Stopwatch g;
        p.start(QStringLiteral("grep"), {QStringLiteral("-ci"), absent, decodedPath});
        p.waitForFinished(-1);
        grep.push_back(g.seconds() * 1000.0);
    }
    ratioLine("find of an absent word", median(ours), "grep -ci on the decoded text", median(grep), 1.5);
}

} // namespace

int main(int argc, char *argv[])
{
    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--first-paint")
        return firstPaint(argc, argv, QByteArray(argv[2]) == "window");

    usePlatformOrOffscreen();
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 1'000'000;
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    QTemporaryDir dir;
    const JournalFileInfo journal = WriteGeneratedJournal(dir.filePath(QStringLiteral("Original_G.txt")), lines, 5);

    keys(journal);
    find(journal, dir.path());

    const QString self = QCoreApplication::applicationFilePath();
    const auto [window, label] = twoPrograms(self, {QStringLiteral("--first-paint"), QStringLiteral("window")}, self,
                                             {QStringLiteral("--first-paint"), QStringLiteral("label")}, 15);
    ratioLine("start-up to the main window's first paint", window, "a one-label program's", label, 1.2);

    const QString reader = QStringLiteral(EJOURNAL_READ_PATH);
    const auto [info, version] = twoPrograms(reader, {QStringLiteral("--simulator"), QStringLiteral("--info")}, reader,
                                             {QStringLiteral("--version")}, 21);
    ratioLine("ejournal-read --simulator --info", info, "--version", version, 1.5);
    return 0;
}
