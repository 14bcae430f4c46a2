/*
 * Builds a search result from the archive instead of the device. The request is first turned into
 * a range of document numbers, then every held document in that range is written into the journal
 * file, its document index and the folder's service lines file, with the journal file locked. Rows
 * come from forEachDocument in number order, and the gaps between them and the rows failing their
 * hash are collected for MissingText and NotMatchingText. LatestJournal picks the journal to read
 * from, and TitleOf marks a simulated journal's title.
 */
#include "ArchivedResult.h"

#include "JournalCheck.h"
#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "protocol/Codecs.h"
#include "protocol/Packets.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <climits>

namespace ArchivedResults {

std::optional<ArchiveJournalSummary> LatestJournal(ArchiveDatabase &database, const QString &fiscalMemory)
{
    std::optional<ArchiveJournalSummary> latest;
    for (const ArchiveJournalSummary &s : database.journals()) {
        // The fiscal memory number is compared without case, and only a strictly higher id
        // replaces the one kept, so of ids 3 and 7 for one number, 7 wins.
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
    // from 0 and to -1 stay when a date range finds nothing, so the loop below is skipped and no
    // gap is reported.
    switch (request.mode) {
    case SearchRequest::Mode::ByNumbers:
        // Unreadable text gives 0 here; the request is expected to have passed
        // JournalSearch::RequestProblem.
        from = request.fromNumber.trimmed().toInt();
        to = request.toNumber.trimmed().toInt();
        break;
    case SearchRequest::Mode::ByDates: {
        // The date goes in the high 16 bits and the time in the low 16, so the database is asked
        // by one combined key per end of the range.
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
        // All documents: from 0 up to the last number the journal summary holds.
        to = journal.lastNumber;
        break;
    }
    ArchivedResult result;
    result.title = TitleOf(journal, request);

    const QDir dir(folder);
    const QString fiscal = journal.journal.fiscalMemory;
    const QString path = dir.filePath(JournalFileName(fiscal));
    QLockFile lock(JournalFileLockPath(path));
    lock.setStaleLockTime(0);
    // tryLock(0) does not wait; only LockFailedError, another holder of the lock, throws, and any
    // other lock error lets the write go on.
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        throw JournalFileError(JournalSearch::LockedText(JournalFileName(fiscal)));

    // Document by document, in the order the device read answers them, each
    // checked against its hash as it is read: a document changed outside
    // the program is named, not handed out.
    const int width = journal.journal.lineWidth;
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    JournalFileWriter file(path, width);
    DocumentIndexWriter index;
    result.indexPath = dir.filePath(DocumentIndexFileName(fiscal));
    index.create(result.indexPath);
    result.serviceLines = ServiceLines::InFile(folder);
    qint64 written = 0;
    // A negative start is taken as 0, so gaps never report negative numbers.
    from = qMax<qint64>(0, from);
    qint64 next = from;
    if (to >= from) {
        database.forEachDocument(journal.id, from, to, true, [&](const DocumentRow &row) {
            // Gaps are found from the rows that come: with next at 40 and a row numbered 43, the
            // gap 40 to 42 is recorded.
            if (row.number > next)
                result.missing << std::pair{next, row.number - 1};
            next = row.number + 1;
            // A row is written only when its hash holds and its bytes fill lineCount lines of the
            // width exactly, say 10 lines of 32 giving 320 bytes; a rejected row still moves next
            // on, so it is never also reported missing.
            if (!row.holds(digest) || row.lines.size() != row.lineCount * width) {
                result.notMatching << row.number;
                return true;
            }
            const ArchivedDocument d = row.document(width);
            data_123 header;
            header.doc_num = d.number;
            header.date = Codecs::SwpEndianW(d.dateWord);
            header.time = Codecs::SwpEndianW(d.timeWord);
            header.row_count = quint16(d.lines.size());
            header.doc_type = d.type;
            index.header(header);
            for (const QByteArray &line : d.lines)
                file.writeLine(line);
            // The document's first line is the count of lines written before it, so the index
            // points into the journal file.
            index.lines(d.number, written, quint32(d.lines.size()));
            written += d.lines.size();
            if (!d.service.isEmpty()) {
                // The service lines start at the count already held; the count goes into 16 bits,
                // so it is capped at 0xFFFF.
                index.serviceLines(d.number, qint32(result.serviceLines.size()),
                                   quint16(qMin<qsizetype>(d.service.size(), 0xFFFF)));
                for (const QByteArray &line : d.service)
                    result.serviceLines.append(line);
            }
            ++result.documents;
            return true;
        });
        // The tail after the last row: with to at 50 and the last row 47, 48 to 50 is missing;
        // with no rows at all, the whole range is.
        if (next <= to)
            result.missing << std::pair{next, to};
    }
    file.close();
    result.serviceLines.flush();
    // An index the disk refused leaves the result without going to a
    // document, as after a device read; JSON output says so when asked.
    index.finish(written);
    // The line count the index finished with is the count of lines written to the journal file.
    result.journal = JournalFileInfo{path, width, written, true};
    return result;
}

QString MissingText(const QList<std::pair<qint64, qint64>> &missing)
{
    QStringList parts;
    qint64 count = 0;
    for (const auto &[from, to] : missing) {
        // Each gap is one number or a span, and count sums their sizes: gaps 40 to 42 and 45 give
        // "40 to 42, 45" and a count of 4.
        parts << (from == to ? QString::number(from) : QStringLiteral("%1 to %2").arg(from).arg(to));
        count += to - from + 1;
    }
    // (lupdate's parser does not get past a template argument in the call.)
    const int n = count > INT_MAX ? INT_MAX : int(count);
    return QCoreApplication::translate("ejournal", "The archive does not hold documents %1.", nullptr, n)
        .arg(parts.join(QStringLiteral(", ")));
}

QString NotMatchingText(const QList<qint64> &numbers)
{
    return QCoreApplication::translate("ejournal",
                                       "Documents %1 do not match their hashes: they were changed outside the "
                                       "program and are left out.")
        .arg(JournalCheck::NumbersText(numbers));
}

QString TitleOf(const ArchiveJournalSummary &journal, const SearchRequest &request)
{
    // A copy, so the caller's request keeps its own simulated mark; the journal's mark is the one
    // the title shows.
    SearchRequest marked = request;
    marked.simulated = journal.journal.simulated;
    return JournalSearch::TitleOf(marked);
}

} // namespace ArchivedResults
