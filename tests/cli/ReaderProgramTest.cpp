/*
 * Runs the built reader program as a separate process against its simulator and checks what a
 * script sees: the exit status, standard output, standard error and the files left in the output
 * directory. The reader helper starts the program with a list of arguments and collects its status
 * and both streams. fiscalNumber runs its own --info read to learn the fiscal memory number, which
 * the journal, index and decoded file names carry. Full disks are made real through symbolic links
 * to /dev/full, a redirected standard output and a SmallFileSystem, and signals are sent with kill
 * to a running process. Many tests compare a cut read with a reference read made earlier, so they
 * rely on the simulator giving the same documents and fiscal number on every run.
 */
#include <QDir>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QThread>

#include <csignal>
#include <map>

#include <signal.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

// The headless reader as a script meets it: its output, its errors, its exit status.
namespace {

// What one finished run of the program left behind: its exit code and both of its streams, each
// decoded as text.
struct ReaderRun
{
    // Stays -1 only if the struct is built without running reader; reader always fills it from
    // QProcess::exitCode.
    int status = -1;
    QString out;
    QString err;
};

// Runs the program at EJOURNAL_READ_PATH with args and waits up to 60 s for it. Each test starts a
// new process, so no state carries from one call to the next except files on disk.
ReaderRun reader(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(EJOURNAL_READ_PATH), args);
    // EXPECT rather than ASSERT: a timeout records a failure, but the function still returns
    // whatever status and output the process had produced by then.
    EXPECT_TRUE(p.waitForFinished(60000));
    // Both streams are decoded with the local 8-bit codec, as a shell script would see them.
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// With --info the program prints six labelled lines. Giving --archive a path checks that this run
// creates no archive file there.
TEST(ReaderProgram, PrintsTheSimulatedIdentity)
{
    // It reads no document, so it neither opens nor makes an archive.
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.sqlite"));
    // --sim-documents 321 sets the simulator's document count, which the "Stored documents" line
    // must then report unchanged.
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("321"),
                                QStringLiteral("--archive"), archive, QStringLiteral("--info")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(archive));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty parts are skipped, so a trailing newline does not count as a seventh line.
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    const char *labels[] = {"Initialization date: ", "Initialization time: ", "Fiscal memory No: ",
                            "Client No: ",           "Stored documents: ",    "Free memory: "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(lines[i].startsWith(QLatin1String(labels[i]))) << lines[i].toStdString();
    // Index 4 is the fifth label, "Stored documents: ".
    EXPECT_EQ(lines[4], QStringLiteral("Stored documents: 321"));
    // The initialization time is the simulator's fixed value, so the check can be exact.
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("09:05:00")));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// --trace writes every byte sent and received to standard error, one line per message, with ">"
// marking a request and "<" an answer.
TEST(ReaderProgram, TraceShowsTheExchangeInHex)
{
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--trace"), QStringLiteral("--info")});
    ASSERT_EQ(r.status, 0);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // --info needs a single exchange, so the trace has one request line and one answer line.
    ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("> 05 00 01 84 00"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("< 00 FF 01 84 1E ")));
    // Each byte is printed as a space and two hex digits, so an answer of 255 bytes gives 255 * 3
    // = 765 characters after the leading "<", 766 in all.
    EXPECT_EQ(lines[1].size(), 1 + 255 * 3);
}

// Each kind of failure has its own status: 1 when there is no device, 2 for bad arguments, 3 for
// an error the journal answered with.
TEST(ReaderProgram, ExitStatusSaysWhatWentWrong)
{
    // Without --simulator the program looks for a real device, and a test machine has none.
    ReaderRun r = reader({QStringLiteral("--info")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("No device found"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    // --numbers needs both a From and a To number, so one number is a usage error and the usage
    // text follows.
    r = reader({QStringLiteral("--numbers"), QStringLiteral("1")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("Usage: ejournal-read")));

    // --sim-faults error3@1 makes the simulator answer with error 3 at the first request, which
    // here is the --info request itself.
    r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-faults"), QStringLiteral("error3@1"),
                QStringLiteral("--info")});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(QLatin1String("Document number is out of range"))) << r.err.toStdString();
}

} // namespace

namespace {

// Returns the file's whole contents, or an empty array when the file is missing or cannot be
// opened, so callers can compare sizes without checking for errors.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks the simulator for its fiscal memory number, which the output files carry in their names.
// Returns an empty string if no line starts with the label.
QString fiscalNumber()
{
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--info")});
    for (const QString &line : r.out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Fiscal memory No: ")))
            return line.mid(18);
    }
    return {};
}

// --numbers 3 4 reads two documents into the directory, with --decoded asking for the decoded text
// file as well as the journal file.
TEST(ReaderProgram, SearchWritesTheJournalFilesIntoTheDirectory)
{
    QTemporaryDir dir;
    const QString fiscal = fiscalNumber();
    ASSERT_FALSE(fiscal.isEmpty());
    const ReaderRun r =
        reader({QStringLiteral("--simulator"), QStringLiteral("--directory"), dir.path(), QStringLiteral("--decoded"),
                QStringLiteral("--numbers"), QStringLiteral("3"), QStringLiteral("4")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList out = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The journal lines go to files, so standard output holds only the summary line.
    ASSERT_EQ(out.size(), 1) << "only the summary on standard output";
    // The range is inclusive: 3 and 4 make 2 documents.
    EXPECT_TRUE(out[0].startsWith(QLatin1String("Found 2 documents, "))) << out[0].toStdString();

    const QByteArray journal = fileBytes(dir.filePath(QStringLiteral("Original_%1.txt").arg(fiscal)));
    const QByteArray decoded = fileBytes(dir.filePath(QStringLiteral("Bosnian_%1.txt").arg(fiscal)));
    // Lines are counted by their CRLF endings.
    const qsizetype lines = journal.count("\r\n");
    EXPECT_GT(lines, 20);
    // Each journal line takes exactly 20 bytes: 18 bytes of data and CRLF. With 25 lines, for
    // example, the file is 500 bytes.
    EXPECT_EQ(journal.size(), lines * 20);
    // The decoded file has one text line for each raw line, so both files have the same number of
    // CRLFs.
    EXPECT_EQ(decoded.count("\r\n"), lines);
    // The summary gives the same line count the file holds.
    EXPECT_TRUE(out[0].contains(QStringLiteral(" %1 lines,").arg(lines)));
    EXPECT_TRUE(QString::fromUtf8(decoded).contains(QStringLiteral("(Logo)")));
}

// The fault comes at the eighth request, after some lines have already been received; the read
// ends with status 3 but keeps those lines in the journal file.
TEST(ReaderProgram, FailedSearchExitsWithThreeAndKeepsItsLines)
{
    QTemporaryDir dir;
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-faults"),
                                QStringLiteral("error3@8"), QStringLiteral("--directory"), dir.path(),
                                QStringLiteral("--numbers"), QStringLiteral("0"), QStringLiteral("2")});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(QLatin1String("Document number is out of range"))) << r.err.toStdString();
    const QByteArray journal = fileBytes(dir.filePath(QStringLiteral("Original_%1.txt").arg(fiscalNumber())));
    EXPECT_GT(journal.count("\r\n"), 0);
}

// 5001 is just past 5000, where the program would warn with a text containing "more then 5000".
// --all must read every document without that warning or any question.
TEST(ReaderProgram, AllReadsEverythingWithoutAsking)
{
    QTemporaryDir dir;
    const ReaderRun r =
        reader({QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("5001"),
                QStringLiteral("--directory"), dir.path(), QStringLiteral("--all")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("Found 5001 documents, "))) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("more then 5000")));
}

// A From number that is not a number is rejected while the arguments are checked, before any read,
// with status 2.
TEST(ReaderProgram, BadNumbersAreBadArguments)
{
    const ReaderRun r =
        reader({QStringLiteral("--simulator"), QStringLiteral("--numbers"), QStringLiteral("x"), QStringLiteral("2")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("The receipt number in \"From\""))) << r.err.toStdString();
}

} // namespace

namespace {

// A full disk, made real: the file's name is a link to /dev/full, whose
// writes fail with ENOSPC, so nothing but the file system says so.
TEST(ReaderProgram, FullDiskIsAFailureThatNamesTheFile)
{
    // The file names need the fiscal number, so it is fetched first from a separate run.
    const QString fiscal = fiscalNumber();
    ASSERT_FALSE(fiscal.isEmpty());
    // Each output file is tried in turn, each in its own directory, so a failure on one cannot
    // hide a failure on the other.
    for (const QString &full : {QStringLiteral("Original_%1.txt"), QStringLiteral("Bosnian_%1.txt")}) {
        QTemporaryDir dir;
        const QString name = full.arg(fiscal);
        // The link takes the output file's name, so the program opens it as usual and only its
        // writes fail. ASSERT stops the test where links cannot be made.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(name)));
        // Small enough that every byte waits in a buffer until the close.
        const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--directory"), dir.path(),
                                    QStringLiteral("--decoded"), QStringLiteral("--numbers"), QStringLiteral("0"),
                                    QStringLiteral("30")});
        // Even though every byte is buffered, the failure must still surface, at the latest when
        // the file is closed, and be reported with status 3.
        EXPECT_EQ(r.status, 3) << name.toStdString() << "\n" << r.err.toStdString();
        // The message names the full path of the file that failed and gives the system's reason
        // after it.
        EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot write file \"%1\"").arg(dir.filePath(name))))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("No space left on device"))) << r.err.toStdString();
    }
}

// The index is a way into the lines, not the lines: a read whose index the
// disk refuses still succeeds, but --json, which needs it, fails and says why.
TEST(ReaderProgram, AnIndexTheDiskRefusedFailsOnlyTheJson)
{
    const QString fiscal = fiscalNumber();
    QTemporaryDir dir;
    // Only the index file (.idx) is linked to /dev/full; the journal file itself is an ordinary
    // file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("Original_%1.idx").arg(fiscal))));
    const QStringList args{QStringLiteral("--simulator"), QStringLiteral("--directory"), dir.path(),
                           QStringLiteral("--numbers"),   QStringLiteral("0"),           QStringLiteral("30")};
    // Without --json the index is not needed, so the read counts as a success.
    const ReaderRun plain = reader(args);
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    // The same arguments plus --json: the JSON output needs the index, so the refused index
    // becomes a failure with status 3.
    const ReaderRun json = reader(args + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(json.status, 3);
    EXPECT_TRUE(json.err.contains(QLatin1String("The document index"))
                && json.err.contains(QLatin1String("No space left on device")))
        << json.err.toStdString();
    // Nothing is printed to standard output when the index behind the JSON is missing.
    EXPECT_TRUE(json.out.isEmpty()) << json.out.toStdString();
}

// With 0 stored documents --all has nothing to read, which gets status 4, apart from failures
// during a read (3).
TEST(ReaderProgram, SearchThatDoesNotStartHasAStatusOfItsOwn)
{
    QTemporaryDir dir;
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("0"),
                                QStringLiteral("--directory"), dir.path(), QStringLiteral("--all")});
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("No stored documents"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// An error code the program has no text for is reported by its number, a known code by its text
// only. The @ number picks the request the fault hits, so @1 fails the --info request and @5 fails
// a later request of the --all read.
TEST(ReaderProgram, ErrorCodesWithoutATextAreNamed)
{
    struct Case
    {
        const char *faults;
        const char *verb;
        const char *said;
    };
    const Case cases[] = {
        {"error42@5", "--all", "The journal answered with error code 42."},
        {"error200@1", "--info", "The journal answered with error code 200."},
        {"error3@5", "--all", "Document number is out of range"},
        {"error0@5", "--all", "The journal answered with error code 0."},
        {"error0@1", "--info", "The journal answered with error code 0."},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-documents"),
                                    QStringLiteral("5"), QStringLiteral("--sim-faults"), QLatin1String(c.faults),
                                    QStringLiteral("--directory"), dir.path(), QLatin1String(c.verb)});
        // Every case is a journal error, so every case ends with status 3.
        EXPECT_EQ(r.status, 3) << c.faults;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << c.faults << "\n" << r.err.toStdString();
        // Error 3 has a text, so the generic "error code" wording must not appear alongside it.
        if (QByteArray(c.faults) == "error3@5") {
            EXPECT_FALSE(r.err.contains(QLatin1String("error code"))) << "a code with a text is not named twice";
        }
    }
}

} // namespace

namespace {

// Ctrl+C and SIGTERM end a long read cleanly: the lines so far stay, whole and
// in order, and the status says which signal it was, as shells expect.
TEST(ReaderProgram, SignalsEndTheReadKeepingItsLines)
{
    // A reference read of the same range without interruption, to compare the cut files against.
    QTemporaryDir whole;
    const QStringList journal{QStringLiteral("--simulator")};
    const QStringList search{QStringLiteral("--numbers"), QStringLiteral("0"), QStringLiteral("40")};
    ASSERT_EQ(reader(journal + search + QStringList{QStringLiteral("--directory"), whole.path()}).status, 0);
    // The name is built after the reference run, from the same fiscal number the simulator always
    // reports.
    const QString name = QStringLiteral("Original_%1.txt").arg(fiscalNumber());
    const QByteArray reference = fileBytes(QDir(whole.path()).filePath(name));
    ASSERT_FALSE(reference.isEmpty());

    // Shells report death by a signal as 128 plus its number: SIGINT is 2, giving 130, and SIGTERM
    // is 15, giving 143. Here the program is expected to exit normally with those codes itself.
    for (const auto &[signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        QTemporaryDir dir;
        QProcess p;
        // 20 ms an answer: the 41 headers take 0.8 s, the lines some 2 s more.
        p.start(QStringLiteral(EJOURNAL_READ_PATH),
                journal + search
                    + QStringList{QStringLiteral("--sim-faults"), QStringLiteral("latency=20ms"),
                                  QStringLiteral("--directory"), dir.path()});
        // The delay is counted from a process that has started, so the 1.5 s wait below lands in
        // the lines phase.
        ASSERT_TRUE(p.waitForStarted());
        // At 1.5 s the headers (0.8 s) are done and the lines are partly read, so the signal cuts
        // the read in the middle.
        QThread::msleep(1500);
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000)) << "the read did not end on signal " << signal;
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // NormalExit means the program caught the signal and exited with a status code, rather
        // than being killed by it.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(p.exitCode(), status) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("Read cancelled; the "))) << err.toStdString();
        const QByteArray kept = fileBytes(dir.filePath(name));
        EXPECT_GT(kept.size(), 0) << signal;
        // Fewer bytes than the reference show that the read really was cut short.
        EXPECT_LT(kept.size(), reference.size()) << signal;
        // Each line is 20 bytes, so a size that is a multiple of 20 means no line was left half
        // written.
        EXPECT_EQ(kept.size() % 20, 0) << "whole lines";
        // The kept bytes must be the exact start of the reference file: the same lines, in the
        // same order.
        EXPECT_TRUE(reference.startsWith(kept)) << signal;
    }
}

} // namespace

namespace {

// --json: JSON Lines a real parser reads, whose lines are the journal file's.
TEST(ReaderProgram, JsonLinesHoldEveryDocumentAndEqualTheJournalFile)
{
    // Each case gives the extra arguments, the expected raw line width and the outcome the summary
    // must report.
    struct Case
    {
        const char *name;
        QStringList args;
        int width;
        const char *outcome;
    };
    // The default device has 18-byte lines and the fiscal printer 32-byte lines; the third case
    // fails at request 40 and must say so in the summary.
    const Case cases[] = {
        {"all", {QStringLiteral("--all")}, 18, "completed"},
        {"numbers, fiscal printer",
         {QStringLiteral("--device-type"), QStringLiteral("fiscal-printer"), QStringLiteral("--numbers"),
          QStringLiteral("3"), QStringLiteral("7")},
         32,
         "completed"},
        {"ended early",
         {QStringLiteral("--sim-faults"), QStringLiteral("error3@40"), QStringLiteral("--all")},
         18,
         "ended on an error"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QStringList common{QStringLiteral("--simulator"),
                                 QStringLiteral("--sim-documents"),
                                 QStringLiteral("30"),
                                 QStringLiteral("--directory"),
                                 dir.path(),
                                 QStringLiteral("--decoded")};
        // A plain run and a JSON run with the same arguments into the same directory; the files
        // read below are those the second run leaves.
        const ReaderRun plain = reader(common + c.args);
        const ReaderRun r = reader(common + c.args + QStringList{QStringLiteral("--json")});
        // Taken again for each case, since the directory is new each time.
        const QString fiscal = fiscalNumber();
        const QByteArray journal = fileBytes(dir.filePath(QStringLiteral("Original_%1.txt").arg(fiscal)));
        const QByteArray decoded = fileBytes(dir.filePath(QStringLiteral("Bosnian_%1.txt").arg(fiscal)));
        ASSERT_FALSE(journal.isEmpty()) << c.name;

        const QStringList out = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // At least one document line and the summary line.
        ASSERT_GE(out.size(), 2) << c.name;
        QByteArray raw, lines;
        qint64 previous = -1;
        int withService = 0;
        // The last line is the summary, so the loop stops one line before the end.
        for (qsizetype i = 0; i + 1 < out.size(); ++i) {
            QJsonParseError error;
            const QJsonObject d = QJsonDocument::fromJson(out[i].toUtf8(), &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << ": " << out[i].toStdString();
            // A missing number reads as -1, which fails the order check, since previous starts at
            // -1.
            const qint64 number = d.value(QLatin1String("number")).toInteger(-1);
            EXPECT_GT(number, previous) << c.name << ": documents in order";
            previous = number;
            EXPECT_TRUE(
                QDate::fromString(d.value(QLatin1String("date")).toString(), QStringLiteral("yyyy-MM-dd")).isValid());
            EXPECT_TRUE(
                QTime::fromString(d.value(QLatin1String("time")).toString(), QStringLiteral("HH:mm")).isValid());
            EXPECT_GE(d.value(QLatin1String("type")).toInt(), 1);
            const QJsonArray hex = d.value(QLatin1String("raw")).toArray();
            const QJsonArray text = d.value(QLatin1String("lines")).toArray();
            // Each journal line appears twice, as raw hex and as decoded text, so both arrays have
            // the same length.
            EXPECT_EQ(hex.size(), text.size()) << c.name;
            for (const QJsonValue &h : hex) {
                const QByteArray line = QByteArray::fromHex(h.toString().toLatin1());
                // Each hex string decodes to one raw line of the device's width: 18 or 32 bytes.
                EXPECT_EQ(line.size(), c.width) << c.name;
                // The raw lines with CRLF added back must rebuild the journal file byte for byte.
                raw += line + "\r\n";
            }
            for (const QJsonValue &t : text)
                lines += t.toString().toUtf8() + "\r\n";
            // Counts documents with a non-empty "service" array.
            withService += d.value(QLatin1String("service")).toArray().isEmpty() ? 0 : 1;
        }
        EXPECT_EQ(raw, journal) << c.name << ": the raw lines are the journal file's, in order";
        EXPECT_EQ(lines, decoded) << c.name << ": the decoded lines are the decoded file's";
        if (QByteArray(c.name) == "all") {
            // 30 simulated documents, plus the summary line that was not counted.
            EXPECT_EQ(out.size() - 1, 30);
            EXPECT_GT(withService, 0) << "some documents carry service lines";
        }
        const QJsonObject last = QJsonDocument::fromJson(out.last().toUtf8()).object();
        // The JSON summary carries the same text the plain run prints on standard output.
        EXPECT_EQ(last.value(QLatin1String("summary")).toString(), plain.out.trimmed()) << c.name;
        // The summary's line count equals the number of CRLFs in the journal file.
        EXPECT_EQ(last.value(QLatin1String("lines")).toInteger(), journal.count("\r\n")) << c.name;
        EXPECT_EQ(last.value(QLatin1String("outcome")).toString(), QLatin1String(c.outcome)) << c.name;
    }
}

} // namespace

namespace {

// ---- Standard output, the journal file and the disk, made real -----------------

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prefixes --simulator and turns each C string into a QString, to keep the argument lists short.
QStringList simulated(std::initializer_list<const char *> args)
{
    QStringList out{QStringLiteral("--simulator")};
    for (const char *a : args)
        out << QString::fromLatin1(a);
    return out;
}

// Standard output is /dev/full, so every write to it fails with ENOSPC. For each command the
// status must be 3, the message must appear exactly once, and no "Done" may follow.
TEST(ReaderProgram, StandardOutputThatCannotBeWrittenIsAFailure)
{
    for (const QStringList &args :
         {simulated({"--info"}), simulated({"--numbers", "5", "6"}), simulated({"--json", "--numbers", "5", "6"})}) {
        QTemporaryDir dir;
        QProcess p;
        // A temporary working directory keeps any files the run writes out of the test's own
        // directory.
        p.setWorkingDirectory(dir.path());
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(EJOURNAL_READ_PATH), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QString said = QStringLiteral("Cannot write standard output. No space left on device");
        EXPECT_EQ(p.exitCode(), 3) << args.join(QLatin1Char(' ')).toStdString() << "\n" << err.toStdString();
        // count() == 1: the failure is reported once, not once per failed write.
        EXPECT_EQ(err.count(said), 1) << err.toStdString();
        // Nothing says "Done" before everything is written.
        EXPECT_FALSE(err.contains(QLatin1String("Done"))) << err.toStdString();
    }
}

// head stops reading after 100 bytes, so the reader's next write goes to a pipe nobody reads. With
// pipefail, bash returns the reader's status rather than that of head.
TEST(ReaderProgram, AClosedPipeEndsTheReaderQuietly)
{
    QProcess p;
    p.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("set -o pipefail; '%1' --simulator --json --all | head -c 100 >/dev/null")
                                   .arg(QStringLiteral(EJOURNAL_READ_PATH))});
    ASSERT_TRUE(p.waitForFinished(60000));
    // SIGPIPE is 13, so a reader that ends on it gives 141.
    EXPECT_EQ(p.exitCode(), 128 + SIGPIPE) << "ended by SIGPIPE, as Unix tools end";
    // A closed pipe is not reported as a write failure.
    EXPECT_FALSE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QLatin1String("Cannot write")));
}

// A journal file that is not a plain file (a link to /dev/full): the search
// fails on it, and the JSON output reads the lines the search wrote, not the
// endless zeros the device gives.
TEST(ReaderProgram, OutputsReadTheLinesTheSearchWroteNotTheFile)
{
    const QString fiscal = fiscalNumber();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("Original_%1.txt").arg(fiscal))));
    QProcess p;
    p.start(QStringLiteral(EJOURNAL_READ_PATH),
            simulated({"--json", "--directory"}) + QStringList{dir.path()} + QStringList{QStringLiteral("--all")});
    // /dev/full reads as endless zeros, so an output that read the journal file back would never
    // end within the 30 s.
    ASSERT_TRUE(p.waitForFinished(30000)) << "the output reads for ever";
    EXPECT_EQ(p.exitCode(), 3);
    // The output ends with a newline, so the split leaves an empty last element.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The second-to-last element is therefore the summary object.
    const QJsonObject summary = QJsonDocument::fromJson(lines[lines.size() - 2]).object();
    // The first write to the journal file already fails, so the summary counts 0 lines and names a
    // file error.
    EXPECT_EQ(summary.value(QStringLiteral("lines")).toInt(-1), 0);
    EXPECT_EQ(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("file error"));
}

// A real full file system, not only /dev/full: the reason is the system's,
// and the journal file ends on its last whole line.
TEST(ReaderProgram, AFullFileSystemLeavesWholeLinesAndSaysWhy)
{
    // SmallFileSystem gives a small file system that fills during a full read. Where one cannot be
    // made, skipReason says why and the test is skipped.
    SmallFileSystem fs(64);
    if (!fs.skipReason().empty())
        GTEST_SKIP() << fs.skipReason();
    QTemporaryDir ref;
    // A reference read of all documents onto an ordinary directory.
    ASSERT_EQ(reader(simulated({"--directory"}) + QStringList{ref.path(), QStringLiteral("--all")}).status, 0);
    const QString fiscal = fiscalNumber();
    const QByteArray reference = readFile(ref.filePath(QStringLiteral("Original_%1.txt").arg(fiscal)));

    const ReaderRun r = reader(simulated({"--directory"}) + QStringList{fs.path(), QStringLiteral("--all")});
    EXPECT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("No space left on device"))) << r.err.toStdString();
    // The reason must be the system's own, not a generic one.
    EXPECT_FALSE(r.err.contains(QLatin1String("Unknown error"))) << r.err.toStdString();
    const QByteArray kept = readFile(fs.filePath(QStringLiteral("Original_%1.txt").arg(fiscal)));
    EXPECT_GT(kept.size(), 0);
    // The journal file cut by the full disk holds only whole 20-byte lines.
    EXPECT_EQ(kept.size() % 20, 0) << "whole lines only";
    EXPECT_TRUE(reference.startsWith(kept));
}

TEST(ReaderProgram, ASignalEndsTheJsonOutputToo)
{
    // The same two signals and statuses as for the journal files, this time during the JSON
    // output.
    for (const auto &[signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(EJOURNAL_READ_PATH), simulated({"--sim-documents", "4000", "--json", "--all"}));
        // The first bytes on standard output: the read is over, the output
        // has begun and now waits for the pipe, which nobody drains.
        ASSERT_TRUE(p.waitForReadyRead(60000));
        ::kill(pid_t(p.processId()), signal);
        QByteArray out;
        // Reading on until the process is gone lets it finish writing what it can once the signal
        // arrives. waitForReadyRead returns after at most 100 ms, so the loop does not block.
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        // Picks up anything that arrived between the last read and the end of the process.
        out += p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), status) << signal;
        EXPECT_TRUE(out.endsWith('\n')) << "whole objects";
        // The summary line is written last, so its absence shows that the output stopped early.
        EXPECT_FALSE(out.contains("\"summary\"")) << "the output stopped before its end";
    }
}

TEST(ReaderProgram, DatesTheDateWordCannotHoldAreRefused)
{
    // Each From date lies outside the years 2000 to 2127 that the program accepts, so each is
    // refused with status 2 before any read.
    for (const char *from : {"1899-12-31", "1999-12-31", "2128-01-01"}) {
        const ReaderRun r = reader(simulated({"--dates", from, "00:00:00", "2025-01-01", "00:00:00"}));
        EXPECT_EQ(r.status, 2) << from;
        EXPECT_TRUE(r.err.contains(QLatin1String("from 2000 to 2127"))) << r.err.toStdString();
    }
    // The two edges of the range, the first second of 2000 and the last of 2127, are accepted.
    EXPECT_EQ(reader(simulated({"--dates", "2000-01-01", "00:00:00", "2127-12-31", "23:59:59"})).status, 0);
}

} // namespace

namespace {

// ---- How a read ends, as a script sees it ------------------------------------------

TEST(ReaderProgram, AReversedRangeIsRefusedAndTheLastReadsFilesStay)
{
    QTemporaryDir dir;
    const QStringList into{QStringLiteral("--directory"), dir.path()};
    // A first read that succeeds leaves three files; the refused requests below must leave them
    // exactly as they are.
    ASSERT_EQ(reader(simulated({"--decoded", "--numbers", "3", "8"}) + into).status, 0);
    const QString fiscal = fiscalNumber();
    const QStringList names{QStringLiteral("Original_%1.txt").arg(fiscal),
                            QStringLiteral("Original_%1.idx").arg(fiscal),
                            QStringLiteral("Bosnian_%1.txt").arg(fiscal)};
    // The contents of each file after the good read, keyed by file name.
    std::map<QString, QByteArray> before;
    for (const QString &name : names)
        before[name] = readFile(dir.filePath(name));
    ASSERT_FALSE(before[names[0]].isEmpty());

    struct Case
    {
        QStringList args;
        const char *said;
    };
    // One reversed number range and one reversed date range. The second message gives the dates as
    // dd.MM.yyyy though they were given as yyyy-MM-dd.
    const Case cases[] = {
        {simulated({"--decoded", "--numbers", "10", "5"}),
         "ejournal-read: The receipt number in \"From\" (10) is greater than the one in \"To\" (5).\n"},
        {simulated({"--decoded", "--json", "--dates", "2025-01-08", "12:00:00", "2025-01-07", "12:00:00"}),
         "ejournal-read: The date and time in \"From\" (08.01.2025 12:00:00) are after those in \"To\" (07.01.2025 "
         "12:00:00).\n"},
    };
    for (const Case &c : cases) {
        const ReaderRun r = reader(c.args + into);
        EXPECT_EQ(r.status, 2) << c.said;
        // Standard error must match exactly: only the one line prefixed with the program's name,
        // no usage text.
        EXPECT_EQ(r.err, QLatin1String(c.said));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The files must be byte for byte as before, so a refused request cannot clear or rewrite
        // them.
        for (const QString &name : names)
            EXPECT_EQ(readFile(dir.filePath(name)), before[name]) << name.toStdString() << " after " << c.said;
    }
}

// A read that failed says it failed and what it kept: no "Done", no count of
// documents it never received. A quiet read that succeeded says nothing.
TEST(ReaderProgram, OnlyAReadThatSucceededSaysDoneAndQuietSaysNothing)
{
    struct Case
    {
        const char *name;
        QStringList args;
        int status;
        bool failed;
        const char *err; // standard error exactly; nullptr: only checked for "Done"
    };
    // error3@7 fails the seventh request, part way through the read of documents 0 to 5; --quiet
    // removes only the messages of a read that succeeded.
    const Case cases[] = {
        {"error answer", simulated({"--sim-faults", "error3@7", "--numbers", "0", "5"}), 3, true, nullptr},
        {"completed", simulated({"--numbers", "0", "5"}), 0, false, "Done\n"},
        {"completed, quiet", simulated({"--quiet", "--numbers", "0", "5"}), 0, false, ""},
        {"failed, quiet", simulated({"--quiet", "--sim-faults", "error3@7", "--numbers", "0", "5"}), 3, true,
         "ejournal-read: Document number is out of range\n"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const ReaderRun r = reader(c.args + QStringList{QStringLiteral("--directory"), dir.path()});
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err.toStdString();
        const qsizetype kept =
            readFile(dir.filePath(QStringLiteral("Original_%1.txt").arg(fiscalNumber()))).count("\r\n");
        if (c.failed) {
            // A failed read prints only this line on standard output, with the count of lines
            // actually kept.
            EXPECT_EQ(r.out, QStringLiteral("Read failed: the %1 lines received are kept\n").arg(kept)) << c.name;
            EXPECT_FALSE(r.err.contains(QLatin1String("Done"))) << c.name << "\n" << r.err.toStdString();
        } else if (c.args.contains(QLatin1String("--quiet"))) {
            EXPECT_EQ(r.out, QString()) << c.name << ": a scheduled read that succeeded says nothing";
        } else {
            // Documents 0 to 5 inclusive are 6 documents.
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Found 6 documents, %1 lines").arg(kept))) << c.name;
        }
        if (c.err) {
            EXPECT_EQ(r.err, QLatin1String(c.err)) << c.name;
        }
    }
}

// ---- Outputs on a really full file system -----------------------------------------

// The decoded file is cut back to its last whole line, as the journal file
// is: a half line would read as a line of its own.
TEST(ReaderProgram, ADecodedFileTheDiskCutEndsOnAWholeLine)
{
    // A larger file system than for the journal test, so that the journal file and its index fit
    // and only the decoded file runs out of room.
    SmallFileSystem fs(512);
    if (!fs.skipReason().empty())
        GTEST_SKIP() << fs.skipReason();
    const QStringList search = simulated({"--decoded", "--numbers", "0", "99"});
    QTemporaryDir ref;
    // A reference read onto an ordinary directory gives the sizes of all three files.
    ASSERT_EQ(reader(search + QStringList{QStringLiteral("--directory"), ref.path()}).status, 0);
    const QString fiscal = fiscalNumber();
    const QString decodedName = QStringLiteral("Bosnian_%1.txt").arg(fiscal);
    const QByteArray journal = readFile(ref.filePath(QStringLiteral("Original_%1.txt").arg(fiscal)));
    const QByteArray index = readFile(ref.filePath(QStringLiteral("Original_%1.idx").arg(fiscal)));
    const QByteArray decoded = readFile(ref.filePath(decodedName));
    // Over 32 KiB, so half of the decoded file is still more than 16 KiB and the cut falls well
    // inside it.
    ASSERT_GT(decoded.size(), 32 * 1024);

    // Room for the journal file and its index, and half the decoded file.
    fs.fillLeaving(journal.size() + index.size() + decoded.size() / 2 + 8192);
    // Same arguments as the reference read, now onto the nearly full file system.
    const ReaderRun r = reader(search + QStringList{QStringLiteral("--directory"), fs.path()});
    EXPECT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Cannot write file \"%1\". No space left on device").arg(fs.filePath(decodedName))))
        << r.err.toStdString();
    // The journal file was given room, so it must match the reference exactly.
    EXPECT_EQ(readFile(fs.filePath(QStringLiteral("Original_%1.txt").arg(fiscal))), journal) << "the read is whole";
    const QByteArray cut = readFile(fs.filePath(decodedName));
    EXPECT_GT(cut.size(), 0);
    EXPECT_LT(cut.size(), decoded.size());
    // The cut file ends on CRLF, so its last line is whole.
    EXPECT_TRUE(cut.endsWith("\r\n")) << "ends on a whole line: ..." << cut.right(20).toStdString();
    // What was kept is a prefix of the reference: no line lost or changed before the cut.
    EXPECT_TRUE(decoded.startsWith(cut));
}

// JSON Lines sent to a file on a disk that fills end on their last whole
// object, which any JSON Lines reader takes.
TEST(ReaderProgram, JsonOutputTheDiskCutEndsOnAWholeObject)
{
    SmallFileSystem fs(64);
    if (!fs.skipReason().empty())
        GTEST_SKIP() << fs.skipReason();
    QTemporaryDir dir;
    QProcess p;
    const QString output = fs.filePath(QStringLiteral("documents.jsonl"));
    // Standard output goes to a file on the small file system, so it is the JSON output that fills
    // the disk.
    p.setStandardOutputFile(output);
    // The journal files go to an ordinary temporary directory, so only the output can fail.
    p.start(QStringLiteral(EJOURNAL_READ_PATH),
            simulated({"--json", "--all", "--directory"}) + QStringList{dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("Cannot write standard output. No space left on device")))
        << err.toStdString();
    const QByteArray written = readFile(output);
    ASSERT_GT(written.size(), 0);
    EXPECT_TRUE(written.endsWith('\n'));
    qint64 previous = -1;
    for (const QByteArray &line : written.split('\n')) {
        // Skips the empty element that the final newline leaves after the split.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.right(40).toStdString();
        // Numbers must rise by one from 0: previous starts at -1, so the first object must carry
        // 0.
        EXPECT_EQ(d.value(QLatin1String("number")).toInteger(), previous + 1) << "whole documents, in order";
        previous = d.value(QLatin1String("number")).toInteger();
    }
    // At least two documents were written whole before the disk filled.
    EXPECT_GT(previous, 0);
}

} // namespace

namespace {

// The PDF and the workbook: written after a read that completed, from the
// device or from the archive; a file the disk refuses is a failure that
// names it, and says no "Done".
TEST(ReaderProgram, PdfAndWorkbookAreWrittenWholeOrTheReadFails)
{
    QTemporaryDir dir;
    // The archive database is kept in the same temporary directory as the outputs.
    const QString db = dir.filePath(QStringLiteral("a.sqlite"));
    const QStringList device{QStringLiteral("--simulator"),
                             QStringLiteral("--sim-documents"),
                             QStringLiteral("150"),
                             QStringLiteral("--archive"),
                             db,
                             QStringLiteral("--directory"),
                             dir.path()};
    // A read of all documents from the simulator writes a PDF and a workbook as well as storing
    // the documents in the archive.
    const ReaderRun read = reader(device
                                  + QStringList{QStringLiteral("--all"), QStringLiteral("--pdf"),
                                                dir.filePath(QStringLiteral("device.pdf")), QStringLiteral("--xlsx"),
                                                dir.filePath(QStringLiteral("device.xlsx"))});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const QString fiscal = fiscalNumber();
    // No --simulator: --from-archive reads the documents stored under the fiscal number from the
    // database instead, and writes the same two reports.
    const ReaderRun archived = reader({QStringLiteral("--archive"), db, QStringLiteral("--directory"), dir.path(),
                                       QStringLiteral("--from-archive"), fiscal, QStringLiteral("--all"),
                                       QStringLiteral("--pdf"), dir.filePath(QStringLiteral("archive.pdf")),
                                       QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("archive.xlsx"))});
    ASSERT_EQ(archived.status, 0) << archived.err.toStdString();
    // The same report from both: its text but for the time of printing.
    auto text = [](const QString &pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext (poppler-utils) runs";
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d")), QString());
    };
    const QString fromDevice = text(dir.filePath(QStringLiteral("device.pdf")));
    EXPECT_TRUE(fromDevice.contains(QLatin1String("Electronic journal's report")));
    EXPECT_TRUE(fromDevice.contains(QLatin1String("all stored documents")));
    EXPECT_TRUE(fromDevice.contains(QStringLiteral("Ферхадија 12")));
    // pdftotext separates pages with form feeds, so this asks for at least ten pages.
    EXPECT_GE(fromDevice.count(QLatin1Char('\f')), 10);
    // The archive gives the same report text as the device.
    EXPECT_EQ(text(dir.filePath(QStringLiteral("archive.pdf"))), fromDevice);
    for (const char *name : {"device.xlsx", "archive.xlsx"})
        EXPECT_TRUE(fileBytes(dir.filePath(QLatin1String(name))).startsWith("PK\x03\x04")) << name << " is a zip";

    // Each case must fail with status 3, name the file and print no "Done". The last one fails the
    // read itself at request 9, so --pdf must not be written at all.
    struct Case
    {
        const char *name;
        QStringList args;
        int status;
        const char *said;
    } cases[] = {
        {"a PDF on a full disk",
         device + QStringList{QStringLiteral("--all"), QStringLiteral("--pdf"), QStringLiteral("/dev/full")}, 3,
         "Cannot write file \"/dev/full\"."},
        {"a workbook on a full disk",
         device + QStringList{QStringLiteral("--all"), QStringLiteral("--xlsx"), QStringLiteral("/dev/full")}, 3,
         "Cannot write file \"/dev/full\". No space left on device"},
        {"from the archive, on a full disk",
         {QStringLiteral("--archive"), db, QStringLiteral("--directory"), dir.path(), QStringLiteral("--from-archive"),
          fiscal, QStringLiteral("--all"), QStringLiteral("--xlsx"), QStringLiteral("/dev/full")},
         3,
         "Cannot write file \"/dev/full\". No space left on device"},
        {"a read that failed",
         device
             + QStringList{QStringLiteral("--sim-faults"), QStringLiteral("error3@9"), QStringLiteral("--all"),
                           QStringLiteral("--pdf"), dir.filePath(QStringLiteral("failed.pdf"))},
         3, "What --pdf asks for is written only after a read that completed."},
    };
    for (const Case &c : cases) {
        const ReaderRun r = reader(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("Done"))) << c.name;
    }
    // A read that failed leaves no PDF behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("failed.pdf"))));
    // No file with a suffix after .pdf or .xlsx may remain in the directory.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf.*"), QStringLiteral("*.xlsx.*")}).isEmpty())
        << "a temporary file was left";
}

} // namespace

namespace {

// CSV, read back by Python's csv module: one row a journal line, in order,
// each with its document's number, date, time and type, as the JSON Lines
// of the same read have them (amounts like "24,42" hold the separator).
TEST(ReaderProgram, CsvHoldsEveryLineWithItsDocument)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("result.csv"));
    // --no-archive keeps this read from using any archive. --json and --csv come from the same
    // read, so the JSON on standard output can be checked against the CSV.
    const ReaderRun r = reader({QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("150"),
                                QStringLiteral("--no-archive"), QStringLiteral("--directory"), dir.path(),
                                QStringLiteral("--json"), QStringLiteral("--all"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The JSON Lines are saved to a file so that the Python script can read them.
    QFile json(dir.filePath(QStringLiteral("result.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(r.out.toUtf8());
    json.close();
    // The script checks the header row, then rebuilds from the JSON one row per text line with the
    // document's number, date, time and type, with an empty field for a null date or time. The
    // rows must equal the CSV's in order, at least one line must contain a comma to show that
    // quoting works, and the script prints the number of rows.
    const char *check = R"(
import csv, json, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), strict=True))
assert rows[0] == ['number', 'date', 'time', 'type', 'line'], rows[0]
expected = []
for line in open(sys.argv[2], encoding='utf-8'):
    o = json.loads(line)
    if 'summary' in o:
        continue
    for text in o['lines']:
        expected.append([str(o['number']), o['date'] or '', o['time'] or '', str(o['type']), text])
assert rows[1:] == expected, next((i, a, b) for i, (a, b) in enumerate(zip(rows[1:], expected)) if a != b) if len(rows) - 1 == len(expected) else (len(rows) - 1, len(expected))
assert any(',' in row[4] for row in rows[1:])
print(len(rows) - 1)
)";
    QProcess python;
    // The script is given as a -c argument, followed by the two paths it reads from sys.argv[1]
    // and sys.argv[2].
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(check), csv, json.fileName()});
    ASSERT_TRUE(python.waitForFinished(60000)) << "python3 runs";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // 150 documents give more than 3000 journal lines, and so that many rows.
    EXPECT_GT(python.readAllStandardOutput().trimmed().toLongLong(), 3000);
    // The CSV rows end in CRLF.
    EXPECT_TRUE(fileBytes(csv).endsWith("\r\n"));

    // A disk that refuses it fails the read, naming the file.
    const ReaderRun full =
        reader({QStringLiteral("--simulator"), QStringLiteral("--no-archive"), QStringLiteral("--directory"),
                dir.path(), QStringLiteral("--all"), QStringLiteral("--csv"), QStringLiteral("/dev/full")});
    // A CSV the disk refuses fails with status 3, like the other outputs.
    EXPECT_EQ(full.status, 3);
    EXPECT_TRUE(full.err.contains(QLatin1String("Cannot write file \"/dev/full\""))) << full.err.toStdString();
}

} // namespace
