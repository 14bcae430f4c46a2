#pragma once

#include "ArchiveDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Compares Original_<fiscal memory No>.txt in folder, through its index,
// with the archive. A document the file holds only the first lines of (a
// read that ended early) agrees when those lines are the archive's.
JournalFileCheck CheckJournalFile(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                                  const QString &folder);

// One line of what the archive holds of a journal, as --list-archive
// prints it.
QString SummaryLine(const ArchiveJournalSummary &journal);

// The check's report, a finding a line, the summary first and the verdict
// last; with the way to fill a gap from the device.
QStringList ReportLines(const ArchiveCheck &check, const JournalFileCheck &file);

// The check and the journal file together.
inline bool Whole(const ArchiveCheck &check, const JournalFileCheck &file)
{
    return check.whole() && file.agrees();
}

} // namespace JournalCheck
