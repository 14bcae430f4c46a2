/*
 * Runs one program in a forked child and has the kernel measure it with wait4: wall time from the
 * monotonic clock around fork and wait, user plus system CPU, and peak resident memory. SpreadOf
 * then reduces repeated runs to a median, low and high.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

// What one run of a program cost, as the kernel measured it (wait4): wall
// time, user + system CPU, peak resident memory. Standard output goes to
// /dev/null unless out names a file.
struct ProcessCost
{
    double wall = 0, cpu = 0, rssMb = 0;
    int status = -1;
};

inline ProcessCost RunProcess(const QString &program, const QStringList &args, const QString &dir,
                              const QString &out = QStringLiteral("/dev/null"))
{
    // The byte arrays own the argument text so the char pointers in argv stay valid until execvp;
    // argv is null-terminated.
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    for (const QString &a : args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(out);
    // Without this flush, text still buffered would be copied into the child and could be written
    // twice.
    std::fflush(stdout);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    // A failed chdir, redirect or exec ends the child with 127, which the parent reports as status
    // 127.
    if (pid == 0) {
        if (chdir(QFile::encodeName(dir).constData()) != 0)
            _exit(127);
        if (!std::freopen(outPath.constData(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    ProcessCost c;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    c.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in kilobytes on Linux, so 204800 gives 200.0 MB.
    c.rssMb = double(usage.ru_maxrss) / 1024.0;
    return c;
}

// The median of runs and their spread.
struct Spread
{
    double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For three runs {2.4, 1.9, 2.1} this gives median 2.1, low 1.9, high 2.4; for an even count
    // it takes the upper middle value.
    return {values[values.size() / 2], values.front(), values.back()};
}
