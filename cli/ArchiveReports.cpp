#include "ArchiveReports.h"

#include "archive/ArchiveDatabase.h"
#include "JsonLines.h"
#include "journal/JournalFile.h"

#include <QFileInfo>

namespace ArchiveReports {

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadArguments = 2;
constexpr int ExitFailed = 3;

void Error(const QString &text)
{
    std::fprintf(stderr, "ejournal-read: %s\n", text.toLocal8Bit().constData());
}

// An archive that is not there is said, not made.
bool Exists(const QString &archive)
{
    if (QFileInfo(archive).isFile())
        return true;
    Error(QStringLiteral("There is no archive at %1.").arg(archive));
    return false;
}

int Flush(std::FILE *out)
{
    if (std::fflush(out) != 0 || std::ferror(out)) {
        Error(QStringLiteral("Standard output could not be written."));
        return ExitFailed;
    }
    return ExitDone;
}

void AppendField(QByteArray &o, const char *name, const QString &value)
{
    if (o.size() > 1)
        o += ',';
    AppendJsonString(o, name);
    o += ':';
    AppendJsonString(o, value.toUtf8());
}

void AppendNumber(QByteArray &o, const char *name, qint64 value)
{
    if (o.size() > 1)
        o += ',';
    AppendJsonString(o, name);
    o += ':';
    o += value < 0 ? QByteArray("null") : QByteArray::number(value);
}

void AppendSummary(QByteArray &o, const ArchiveJournalSummary &s)
{
    AppendField(o, "fiscal_memory", s.journal.fiscalMemory);
    AppendField(o, "client", s.journal.client);
    AppendField(o, "initialization_date", s.journal.initDate);
    AppendField(o, "initialization_time", s.journal.initTime);
    AppendNumber(o, "line_width", s.journal.lineWidth);
    AppendNumber(o, "documents", s.documents);
    AppendNumber(o, "first_number", s.firstNumber);
    AppendNumber(o, "last_number", s.lastNumber);
    AppendField(o, "first_date", s.firstDate);
    AppendField(o, "last_date", s.lastDate);
    AppendField(o, "last_read", s.lastRead);
}

QString SummaryLine(const ArchiveJournalSummary &s)
{
    QString line = QStringLiteral("%1  client %2  initialised %3 %4  %5 documents")
                       .arg(s.journal.fiscalMemory, s.journal.client, s.journal.initDate, s.journal.initTime)
                       .arg(s.documents);
    if (s.documents > 0)
        line +=
            QStringLiteral(", %1 to %2, %3 to %4").arg(s.firstNumber).arg(s.lastNumber).arg(s.firstDate, s.lastDate);
    if (!s.lastRead.isEmpty())
        line += QStringLiteral("  last read %1").arg(s.lastRead);
    return line;
}

} // namespace

int List(const QString &archive, bool json, std::FILE *out)
{
    if (!Exists(archive))
        return ExitFailed;
    try {
        ArchiveDatabase database(archive, QString());
        for (const ArchiveJournalSummary &s : database.journals()) {
            if (json) {
                QByteArray o = "{";
                AppendSummary(o, s);
                o += "}\n";
                std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
            } else {
                std::fprintf(out, "%s\n", SummaryLine(s).toLocal8Bit().constData());
            }
        }
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    return Flush(out);
}

int Verify(const QString &archive, const QString &fiscalMemory, bool json, std::FILE *out)
{
    if (!Exists(archive))
        return ExitFailed;
    bool found = false, whole = true;
    try {
        ArchiveDatabase database(archive, QString());
        for (const ArchiveJournalSummary &s : database.journals()) {
            if (s.journal.fiscalMemory.compare(fiscalMemory, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            const ArchiveCheck c = database.check(s);
            whole = whole && c.whole();
            if (json) {
                QByteArray o = "{";
                AppendSummary(o, s);
                auto list = [&o](const char *name, const QList<qint64> &values) {
                    o += ',';
                    AppendJsonString(o, name);
                    o += ":[";
                    for (qsizetype i = 0; i < values.size(); ++i)
                        o += (i ? "," : "") + QByteArray::number(values[i]);
                    o += ']';
                };
                auto pairs = [&o](const char *name, const QList<std::pair<qint64, qint64>> &values) {
                    o += ',';
                    AppendJsonString(o, name);
                    o += ":[";
                    for (qsizetype i = 0; i < values.size(); ++i)
                        o += (i ? ",[" : "[") + QByteArray::number(values[i].first) + ','
                             + QByteArray::number(values[i].second) + ']';
                    o += ']';
                };
                pairs("missing", c.gaps);
                list("dates_backwards", c.datesBackwards);
                list("two_versions", c.twoVersions);
                pairs("changed_documents", c.changedDocuments);
                list("broken_reads", c.brokenReads);
                list("unfinished_reads", c.unfinishedReads);
                o += c.whole() ? ",\"whole\":true}\n" : ",\"whole\":false}\n";
                std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
                continue;
            }
            QStringList lines{SummaryLine(s)};
            // --new goes on after the highest number held: a gap below it is
            // filled by reading its numbers.
            for (const auto &[from, to] : c.gaps) {
                lines << (from == to
                              ? QStringLiteral("document %1 is missing; if the device still holds it, "
                                               "ejournal-read --numbers %1 %2 reads it into the archive")
                              : QStringLiteral("documents %1 to %2 are missing; if the device still holds "
                                               "them, ejournal-read --numbers %1 %2 reads them into the archive"))
                             .arg(from)
                             .arg(to);
            }
            for (qint64 n : c.datesBackwards)
                lines << QStringLiteral("document %1 is dated before the document before it").arg(n);
            for (qint64 n : c.twoVersions)
                lines << QStringLiteral("document %1 was read with two different contents; both are kept").arg(n);
            for (const auto &[n, version] : c.changedDocuments)
                lines << QStringLiteral("document %1 (version %2) does not match its hash: it was changed outside "
                                        "the program")
                             .arg(n)
                             .arg(version);
            for (qint64 id : c.brokenReads)
                lines << QStringLiteral("read %1 does not match its chained hash: the archive was changed outside "
                                        "the program")
                             .arg(id);
            for (qint64 id : c.unfinishedReads)
                lines << QStringLiteral("read %1 never ended (the program was killed); its documents are checked, "
                                        "it has no hash")
                             .arg(id);
            lines << (c.whole() ? QStringLiteral("The journal is whole.")
                                : QStringLiteral("The journal is not whole."));
            std::fprintf(out, "%s\n", lines.join(QLatin1Char('\n')).toLocal8Bit().constData());
        }
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    if (!found) {
        Error(QStringLiteral("The archive holds no journal %1.").arg(fiscalMemory));
        return ExitBadArguments;
    }
    if (const int status = Flush(out))
        return status;
    return whole ? ExitDone : ExitFound;
}

} // namespace ArchiveReports
