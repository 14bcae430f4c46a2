#pragma once

#include "ArchiveDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a check of one journal found.
struct ArchiveCheck
{
    struct Read
    {
        qint64 id = -1;
        QString started; // ISO 8601, UTC
    };
    struct BrokenRead : Read
    {
        qint64 documents = 0; // the document versions its hash covers
        qint64 firstNumber = -1, lastNumber = -1;
    };
    struct ForeignDocument
    {
        qint64 number = 0, version = 1;
        QString journal; // the fiscal memory number of the journal its read was of
    };

    ArchiveJournalSummary summary;
    QList<std::pair<qint64, qint64>> gaps;             // numbers missing between the first and the last held
    QList<qint64> datesBackwards;                      // documents dated before the document before them
    QList<qint64> twoVersions;                         // documents kept with other content too
    QList<std::pair<qint64, qint64>> duplicates;       // number, version that repeats an earlier version's content
    QList<std::pair<qint64, qint64>> changedDocuments; // number, version whose content does not hold its hash
    QList<ForeignDocument> foreignDocuments;           // documents a read of another journal stored
    QList<BrokenRead> brokenReads;                     // reads whose chained hash does not hold
    QList<Read> hashlessReads;                         // reads that ended, whose hash is gone
    QList<qint64> unfinishedReads;                     // reads that never ended (killed): no hash to check
    QList<qint64> missingReads;                        // reads whose documents are held but whose record is gone
    bool journalChanged = false;                       // its row is not what its reads recorded
    int documentsWidth = 0;                            // the width its documents were read at, when not the row's
    bool noReads = false;                              // a journal the archive made has a read
    qint64 documentsGone = 0;                          // documents its reads handed over, none held

    bool whole() const
    {
        return gaps.isEmpty() && datesBackwards.isEmpty() && twoVersions.isEmpty() && duplicates.isEmpty()
               && changedDocuments.isEmpty() && foreignDocuments.isEmpty() && brokenReads.isEmpty()
               && hashlessReads.isEmpty() && missingReads.isEmpty() && !journalChanged && !noReads
               && documentsGone == 0;
    }
};

// What a journal file in a folder says beside the archive: a file the
// program wrote must hold what the archive holds of the same documents.
struct JournalFileCheck
{
    QString fileName;        // empty: the folder has no journal file of the journal
    QString problem;         // why the file could not be compared, when it could not
    QList<qint64> notHeld;   // documents of the file the archive does not hold
    QList<qint64> differing; // documents of the file unlike every copy the archive holds
    bool agrees() const { return problem.isEmpty() && notHeld.isEmpty() && differing.isEmpty(); }
};

namespace JournalCheck {

// Checks one journal in one pass over its documents and one over its reads:
// numbers, dates, versions, every document against its hash and its journal,
// every read against its chained hash, the journal's own fields against
// what its reads recorded.
ArchiveCheck Check(ArchiveDatabase &database, const ArchiveJournalSummary &journal);

// Compares Original_<fiscal memory No>.txt in folder, through its index,
// with the archive. A document the file holds only the first lines of (a
// read that ended early) agrees when those lines are the archive's.
JournalFileCheck CheckJournalFile(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                                  const QString &folder);

// Who a report is for: the command line keeps times in ISO 8601 UTC and
// names reads by their numbers, as scripts read them; the window speaks the
// user's date format and time zone, names a read by when it was made, and
// its own button instead of a command.
enum class Audience { CommandLine, Window };

// One line of what the archive holds of a journal, as --list-archive
// prints it.
QString SummaryLine(const ArchiveJournalSummary &journal);
QString SummaryLine(const ArchiveJournalSummary &journal, Audience audience);
// An ISO 8601 UTC time as the audience reads it.
QString WhenText(const QString &isoUtc, Audience audience);

// "simulated journal", where the journal is one: every place that shows a
// journal from the archive says so.
QString SimulatedMark();

// The check's report, a finding a line, the summary first and the verdict
// last; with the way to fill a gap from the device.
QStringList ReportLines(const ArchiveCheck &check, const JournalFileCheck &file,
                        Audience audience = Audience::CommandLine);

// "documents 3, 7 to 9": numbers in order, runs joined.
QString NumbersText(const QList<qint64> &numbers);

// The check and the journal file together.
inline bool Whole(const ArchiveCheck &check, const JournalFileCheck &file)
{
    return check.whole() && file.agrees();
}

} // namespace JournalCheck
