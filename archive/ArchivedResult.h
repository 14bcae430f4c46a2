#pragma once

#include "ArchiveDatabase.h"
#include "journal/JournalFile.h"
#include "journal/JournalSearch.h"
#include "journal/ServiceLines.h"

#include <QList>
#include <QString>

// A result taken from the archive instead of the device: the journal file,
// its index and the search's service lines, written as the device read
// that archived those documents wrote them, so every output (the panes,
// find, print, the exports, the JSON Lines) works on it unchanged.
struct ArchivedResult
{
    JournalFileInfo journal;
    QString indexPath;
    ServiceLines serviceLines; // what the device read's service answers held, in order; in a file
    qint64 documents = 0;      // written
    // Numbers the choice covers that the archive does not hold: for numbers
    // the range asked, for dates the numbers between the first and the last
    // document of the range, for all every number up to the last one held.
    QList<std::pair<qint64, qint64>> missing;
    // Documents held whose content or journal does not hold their hash:
    // never handed out as the journal's record, so not written.
    QList<qint64> notMatching;
    QString title; // the printed report's header names the result by it
};

namespace ArchivedResults {

// The journal of that fiscal memory number initialised last: the archive
// may hold earlier ones of the same number (ERASE, then INIT). None when
// the archive holds no journal of that number.
std::optional<ArchiveJournalSummary> LatestJournal(ArchiveDatabase &database, const QString &fiscalMemory);

// Writes the documents the request chooses (numbers, dates or all; the
// request must pass JournalSearch::RequestProblem) into the journal file
// and index named after the journal in folder. Of a document read with two
// contents, the latest copy is written. The journal file is locked for the
// time it is written, as a read locks it. Throws JournalFileError (the
// archive could not be read, a file could not be written, or another read
// writes that journal file).
ArchivedResult Write(ArchiveDatabase &database, const ArchiveJournalSummary &journal, const SearchRequest &request,
                     const QString &folder);

// "documents 40 to 50 are not in the archive", one text for all the gaps.
QString MissingText(const QList<std::pair<qint64, qint64>> &missing);
// "Documents 7, 9 to 12 do not match their hashes ...": what was not written.
QString NotMatchingText(const QList<qint64> &numbers);
// The result's title as the printed report's header shows it: a simulated
// journal says so.
QString TitleOf(const ArchiveJournalSummary &journal, const SearchRequest &request);

} // namespace ArchivedResults
