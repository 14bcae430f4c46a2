#include "ArchiveMerge.h"

#include "JournalCheck.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// Documents that go to the target together: the target is asked once a
// block what it holds of their numbers, by their hashes.
constexpr qsizetype MergeBlock = 512;

// One journal of the source into the target: a read of the target's own,
// opened at the first document the target lacks. With both archives SQLite
// files (bulk), the target has the source attached: it decides from the
// hashes alone whether anything is to copy, and what passes its check and
// is of a number the target holds no version of goes over in bulk; the rest
// is compared and stored as a read stores it.
void MergeJournal(ArchiveDatabase &source, ArchiveDatabase &target, const ArchiveJournalSummary &journal, bool bulk,
                  MergeOutcome &outcome)
{
    if (bulk && target.lackedFromSource(journal.id, journal.journal) == 0)
        return;
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    bool reading = false;
    qint64 copied = 0, lines = 0;
    QList<qint64> notMatching;
    QList<DocumentRow> block;
    // Source ids checked for the bulk copy, as runs of consecutive ids.
    QList<std::pair<qint64, qint64>> checked;
    qint64 failedNumber = -1; // the last number with a version that failed its check
    bool again = false;       // a second look at what the bulk copy left: its failures are said already
    auto beginRead = [&] {
        if (reading)
            return;
        ArchivedRead read;
        read.mode = QStringLiteral("merge");
        read.from = source.path();
        read.to = QStringLiteral("");
        target.beginRead(journal.journal, read);
        reading = true;
    };
    auto copy = [&](const DocumentRow &row, bool numberHeld) {
        // What does not hold its hash is not the journal's record: it is
        // not spread to another archive.
        const QByteArray content = row.contentHash();
        if (!row.holds(row.scheme != ArchiveHashes::FirstScheme && !row.readJournalDigest.isEmpty()
                           ? row.readJournalDigest
                           : digest,
                       content)
            || (row.readJournalId && *row.readJournalId != journal.id)) {
            if (!again)
                notMatching << row.number;
            failedNumber = row.number;
            return;
        }
        // Kept as it is, its hash is the one the target would give it.
        if (bulk && !numberHeld && row.number != failedNumber
            && row.sha256 == ArchiveHashes::DocumentHash(digest, row.version, content)) {
            if (!checked.isEmpty() && checked.last().second + 1 == row.id)
                checked.last().second = row.id;
            else
                checked.append({row.id, row.id});
            return;
        }
        // One the target holds under another hash may still be the same content.
        if (numberHeld && target.holdsContent(journal.journal, row.number, content))
            return;
        beginRead();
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
    // The source's documents numbered from .. to, a block at a time.
    auto walk = [&](qint64 from, qint64 to) {
        source.forEachDocument(journal.id, from, to, false, [&](const DocumentRow &row) {
            block.append(row);
            if (block.size() >= MergeBlock)
                flush();
            return true;
        });
        flush();
    };
    try {
        walk(journal.firstNumber, journal.lastNumber);
        if (!checked.isEmpty()) {
            beginRead();
            const std::optional<QList<qint64>> left = target.copyFromSource(journal.id, digest, checked);
            // Another journal row in the target (its digest differs), or
            // numbers that came in meanwhile: compared as a read compares.
            bulk = false;
            again = true;
            if (!left)
                walk(journal.firstNumber, journal.lastNumber);
            else
                for (qint64 n : *left)
                    walk(n, n);
        }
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
    if (!checked.isEmpty())
        std::tie(copied, lines) = target.storedByOpenRead();
    target.endRead({QStringLiteral("completed"), QString(), copied, lines});
    outcome.notices << target.takeNotices();
    ++outcome.journals;
    outcome.documents += copied;
}

} // namespace

MergeOutcome MergeArchive(ArchiveDatabase &source, ArchiveDatabase &target)
{
    MergeOutcome outcome;
    const QList<ArchiveJournalSummary> journals = source.journals();
    const bool bulk = !source.isServer() && target.attachSource(source.filePath());
    const auto detach = qScopeGuard([&] {
        if (bulk)
            target.detachSource();
    });
    for (const ArchiveJournalSummary &journal : journals) {
        if (journal.documents > 0)
            MergeJournal(source, target, journal, bulk, outcome);
    }
    return outcome;
}
