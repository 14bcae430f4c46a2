#include "ArchivedResult.h"

#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "protocol/Codecs.h"
#include "protocol/Packets.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace ArchivedResults {

namespace {

// The numbers of [from, to] that held does not list (held is in order).
QList<std::pair<qint64, qint64>> Gaps(qint64 from, qint64 to, const QList<StoredDocument> &held)
{
    QList<std::pair<qint64, qint64>> gaps;
    qint64 next = from;
    for (const StoredDocument &s : held) {
        if (s.document.number > next)
            gaps << std::pair{next, qint64(s.document.number) - 1};
        next = qint64(s.document.number) + 1;
    }
    if (next <= to)
        gaps << std::pair{next, to};
    return gaps;
}

} // namespace

std::optional<ArchiveJournalSummary> LatestJournal(ArchiveDatabase &database, const QString &fiscalMemory)
{
    std::optional<ArchiveJournalSummary> latest;
    for (const ArchiveJournalSummary &s : database.journals()) {
        if (s.journal.fiscalMemory.compare(fiscalMemory, Qt::CaseInsensitive) == 0 && (!latest || s.id > latest->id))
            latest = s;
    }
    return latest;
}

ArchivedResult Write(ArchiveDatabase &database, const ArchiveJournalSummary &journal, const SearchRequest &request,
                     const QString &folder)
{
    // The numbers the choice stands for, as the device would take them.
    qint64 from = 0, to = -1;
    switch (request.mode) {
    case SearchRequest::Mode::ByNumbers:
        from = request.fromNumber.trimmed().toInt();
        to = request.toNumber.trimmed().toInt();
        break;
    case SearchRequest::Mode::ByDates: {
        const quint32 fromKey =
            quint32(Codecs::EncodeDateVuze(request.fromDate)) << 16 | Codecs::EncodeTimeVuze(request.fromTime);
        const quint32 toKey =
            quint32(Codecs::EncodeDateVuze(request.toDate)) << 16 | Codecs::EncodeTimeVuze(request.toTime);
        if (const auto range = database.numbersBetween(journal, fromKey, toKey)) {
            from = range->first;
            to = range->second;
        }
        break;
    }
    default:
        to = journal.lastNumber;
        break;
    }
    const QList<StoredDocument> documents =
        to >= from ? database.documents(journal, qMax<qint64>(0, from), to) : QList<StoredDocument>();

    ArchivedResult result;
    result.title = JournalSearch::TitleOf(request);
    result.missing = to >= from ? Gaps(qMax<qint64>(0, from), to, documents) : QList<std::pair<qint64, qint64>>();
    result.documents = documents.size();

    const QDir dir(folder);
    const QString fiscal = journal.journal.fiscalMemory;
    const QString path = dir.filePath(JournalFileName(fiscal));
    QLockFile lock(JournalFileLockPath(path));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        throw JournalFileError(JournalSearch::LockedText(JournalFileName(fiscal)));

    // Document by document, in the order the device read answers them.
    const int width = journal.journal.lineWidth;
    JournalFileWriter file(path, width);
    DocumentIndexWriter index;
    result.indexPath = dir.filePath(DocumentIndexFileName(fiscal));
    index.create(result.indexPath);
    qint64 written = 0;
    for (const StoredDocument &s : documents) {
        data_123 header;
        header.doc_num = s.document.number;
        header.date = Codecs::SwpEndianW(s.document.dateWord);
        header.time = Codecs::SwpEndianW(s.document.timeWord);
        header.row_count = quint16(s.document.lines.size());
        header.doc_type = s.document.type;
        index.header(header);
        for (const QByteArray &line : s.document.lines)
            file.writeLine(line);
        index.lines(s.document.number, written, quint32(s.document.lines.size()));
        written += s.document.lines.size();
        if (!s.document.service.isEmpty()) {
            index.serviceLines(s.document.number, qint32(result.serviceLines.size()),
                               quint16(qMin<qsizetype>(s.document.service.size(), 0xFFFF)));
            result.serviceLines += s.document.service;
        }
    }
    file.close();
    // An index the disk refused leaves the result without going to a
    // document, as after a device read; JSON output says so when asked.
    index.finish(written);
    result.journal = JournalFileInfo{path, width, written, true};
    return result;
}

QString MissingText(const QList<std::pair<qint64, qint64>> &missing)
{
    QStringList parts;
    for (const auto &[from, to] : missing)
        parts << (from == to ? QString::number(from) : QStringLiteral("%1 to %2").arg(from).arg(to));
    return QCoreApplication::translate("ejournal", "The archive does not hold documents %1.")
        .arg(parts.join(QStringLiteral(", ")));
}

} // namespace ArchivedResults
