#include "ArchiveMerge.h"

#include "JournalCheck.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>

namespace {

// One journal of the source into the target: a read of the target's own,
// opened at the first document the target lacks.
void MergeJournal(ArchiveDatabase &source, ArchiveDatabase &target, const ArchiveJournalSummary &journal,
                  MergeOutcome &outcome)
{
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    bool reading = false;
    qint64 copied = 0, lines = 0;
    QList<qint64> notMatching;
    try {
        source.forEachDocument(journal.id, journal.firstNumber, journal.lastNumber, false, [&](const DocumentRow &row) {
            // What does not hold its hash is not the journal's record: it is
            // not spread to another archive.
            if (!row.holds(row.scheme != ArchiveHashes::FirstScheme && !row.readJournalDigest.isEmpty()
                               ? row.readJournalDigest
                               : digest)
                || (row.readJournalId && *row.readJournalId != journal.id)) {
                notMatching << row.number;
                return true;
            }
            if (target.holdsContent(journal.journal, row.number, row.contentHash()))
                return true;
            if (!reading) {
                ArchivedRead read;
                read.mode = QStringLiteral("merge");
                read.from = source.path();
                read.to = QStringLiteral("");
                target.beginRead(journal.journal, read);
                reading = true;
            }
            const ArchivedDocument d = row.document(journal.journal.lineWidth);
            target.store(d);
            outcome.notices << target.takeNotices();
            ++copied;
            lines += d.lines.size();
            return true;
        });
    } catch (const JournalFileError &e) {
        if (reading) {
            try {
                target.endRead({QStringLiteral("failed"), e.message(), 0, 0});
            } catch (const JournalFileError &) {
                // The merge's own failure is what is said.
            }
        }
        throw;
    }
    if (!notMatching.isEmpty())
        outcome.notices << QCoreApplication::translate("ejournal",
                                                       "Documents %1 of %2 do not match their hashes in %3: they "
                                                       "were not copied.")
                               .arg(JournalCheck::NumbersText(notMatching), journal.journal.fiscalMemory,
                                    source.path());
    outcome.notCopied += notMatching.size();
    if (!reading)
        return;
    target.endRead({QStringLiteral("completed"), QString(), copied, lines});
    outcome.notices << target.takeNotices();
    ++outcome.journals;
    outcome.documents += copied;
}

} // namespace

MergeOutcome MergeArchive(ArchiveDatabase &source, ArchiveDatabase &target)
{
    MergeOutcome outcome;
    for (const ArchiveJournalSummary &journal : source.journals()) {
        if (journal.documents > 0)
            MergeJournal(source, target, journal, outcome);
    }
    return outcome;
}
