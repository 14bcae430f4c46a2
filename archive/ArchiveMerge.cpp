#include "ArchiveMerge.h"

#include "JournalCheck.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>

namespace {

// Documents that go to the target together: the target is asked once a
// block what it holds of their numbers, by their hashes.
constexpr qsizetype MergeBlock = 512;

// One journal of the source into the target: a read of the target's own,
// opened at the first document the target lacks.
void MergeJournal(ArchiveDatabase &source, ArchiveDatabase &target, const ArchiveJournalSummary &journal,
                  MergeOutcome &outcome)
{
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    bool reading = false;
    qint64 copied = 0, lines = 0;
    QList<qint64> notMatching;
    QList<DocumentRow> block;
    auto copy = [&](const DocumentRow &row, bool numberHeld) {
        // What does not hold its hash is not the journal's record: it is
        // not spread to another archive.
        const QByteArray content = row.contentHash();
        if (!row.holds(row.scheme != ArchiveHashes::FirstScheme && !row.readJournalDigest.isEmpty()
                           ? row.readJournalDigest
                           : digest,
                       content)
            || (row.readJournalId && *row.readJournalId != journal.id)) {
            notMatching << row.number;
            return;
        }
        // One the target holds under another hash may still be the same content.
        if (numberHeld && target.holdsContent(journal.journal, row.number, content))
            return;
        if (!reading) {
            ArchivedRead read;
            read.mode = QStringLiteral("merge");
            read.from = source.path();
            read.to = QStringLiteral("");
            target.beginRead(journal.journal, read);
            reading = true;
        }
        const ArchivedDocument d = row.document(journal.journal.lineWidth);
        target.store(d, content);
        outcome.notices << target.takeNotices();
        ++copied;
        lines += d.lines.size();
    };
    auto flush = [&] {
        if (block.isEmpty())
            return;
        // A version the target keeps has the same hash there (same journal,
        // number, version and content): it is not copied, and so neither
        // hashed again nor compared. The rest is checked, then copied.
        const QHash<qint64, QList<QByteArray>> held =
            target.hashesBetween(journal.journal, block.first().number, block.last().number);
        for (const DocumentRow &row : std::as_const(block)) {
            const auto kept = held.constFind(row.number);
            if (kept == held.constEnd() || !kept->contains(row.sha256))
                copy(row, kept != held.constEnd());
        }
        block.clear();
    };
    try {
        source.forEachDocument(journal.id, journal.firstNumber, journal.lastNumber, false, [&](const DocumentRow &row) {
            block.append(row);
            if (block.size() >= MergeBlock)
                flush();
            return true;
        });
        flush();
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
