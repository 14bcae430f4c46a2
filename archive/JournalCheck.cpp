#include "JournalCheck.h"

#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace JournalCheck {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("JournalCheck", text);
}

} // namespace

JournalFileCheck CheckJournalFile(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                                  const QString &folder)
{
    JournalFileCheck check;
    const QDir dir(folder);
    const QString path = dir.filePath(JournalFileName(journal.journal.fiscalMemory));
    const QFileInfo info(path);
    if (!info.isFile())
        return check;
    check.fileName = info.fileName();
    const int width = journal.journal.lineWidth;
    if (width <= 0 || info.size() % (width + 2) != 0) {
        check.problem =
            tr("%1 does not hold lines of this journal's width (%2 characters)").arg(check.fileName).arg(width);
        return check;
    }
    const JournalFileInfo file{path, width, info.size() / (width + 2), true};
    DocumentIndex index;
    if (!index.open(dir.filePath(DocumentIndexFileName(journal.journal.fiscalMemory)), file.JournalLineCount)) {
        check.problem = tr("%1 has no index that matches it; it was not compared").arg(check.fileName);
        return check;
    }
    for (qint64 i = 0; i < index.size(); ++i) {
        const DocumentEntry e = index.at(i);
        QByteArray lines;
        if (e.lineCount > 0) {
            for (const QByteArray &line : ReadJournalLines(file, e.firstLine, e.firstLine + e.lineCount - 1))
                lines += line;
        }
        const QList<QByteArray> kept = database.versionsOf(journal, e.number);
        if (kept.isEmpty()) {
            check.notHeld << e.number;
            continue;
        }
        const bool agrees = std::any_of(kept.begin(), kept.end(), [&lines](const QByteArray &copy) {
            return copy == lines || (!lines.isEmpty() && copy.startsWith(lines));
        });
        if (!agrees)
            check.differing << e.number;
    }
    return check;
}

QString SummaryLine(const ArchiveJournalSummary &s)
{
    const int documents = s.documents > INT_MAX ? INT_MAX : int(s.documents);
    QString line =
        QStringLiteral("%1  ").arg(s.journal.fiscalMemory)
        + QCoreApplication::translate("JournalCheck", "client %1  initialised %2 %3  %n documents", nullptr, documents)
              .arg(s.journal.client, s.journal.initDate, s.journal.initTime);
    if (s.documents > 0)
        line += tr(", %1 to %2, %3 to %4").arg(s.firstNumber).arg(s.lastNumber).arg(s.firstDate, s.lastDate);
    if (!s.lastRead.isEmpty())
        line += tr("  last read %1").arg(s.lastRead);
    return line;
}

QStringList ReportLines(const ArchiveCheck &c, const JournalFileCheck &file)
{
    QStringList lines{SummaryLine(c.summary)};
    // --new goes on after the highest number held: a gap below it is
    // filled by reading its numbers.
    for (const auto &[from, to] : c.gaps) {
        lines << (from == to ? tr("document %1 is missing; if the device still holds it, "
                                  "ejournal-read --numbers %1 %2 reads it into the archive")
                             : tr("documents %1 to %2 are missing; if the device still holds "
                                  "them, ejournal-read --numbers %1 %2 reads them into the archive"))
                     .arg(from)
                     .arg(to);
    }
    for (qint64 n : c.datesBackwards)
        lines << tr("document %1 is dated before the document before it").arg(n);
    for (qint64 n : c.twoVersions)
        lines << tr("document %1 was read with two different contents; both are kept").arg(n);
    for (const auto &[n, version] : c.changedDocuments)
        lines << tr("document %1 (version %2) does not match its hash: it was changed outside the program")
                     .arg(n)
                     .arg(version);
    for (qint64 id : c.brokenReads)
        lines << tr("read %1 does not match its chained hash: the archive was changed outside the program").arg(id);
    for (qint64 id : c.missingReads)
        lines
            << tr("read %1 is gone though its documents are held: the archive was changed outside the program").arg(id);
    for (qint64 id : c.unfinishedReads)
        lines << tr("read %1 never ended (the program was killed); its documents are checked, it has no hash").arg(id);
    if (!file.problem.isEmpty())
        lines << file.problem;
    for (qint64 n : file.notHeld)
        lines << tr("%1 holds document %2, which the archive does not").arg(file.fileName).arg(n);
    for (qint64 n : file.differing)
        lines << tr("%1 holds document %2 unlike every copy the archive keeps").arg(file.fileName).arg(n);
    lines << (Whole(c, file) ? tr("The journal is whole.") : tr("The journal is not whole."));
    return lines;
}

} // namespace JournalCheck
