#include "ArchiveMerge.h"

#include "journal/JournalFile.h"

MergeOutcome MergeArchive(ArchiveDatabase &source, ArchiveDatabase &target)
{
    MergeOutcome outcome;
    for (const ArchiveJournalSummary &journal : source.journals()) {
        if (journal.documents == 0)
            continue;
        QList<ArchivedDocument> lacking;
        for (const StoredDocument &s : source.documents(journal, journal.firstNumber, journal.lastNumber, true)) {
            if (!target.holdsCopy(journal.journal, s.document.number, ArchiveHashes::DocumentHash(s.document)))
                lacking << s.document;
        }
        if (lacking.isEmpty())
            continue;
        ArchivedRead read;
        read.mode = QStringLiteral("merge");
        read.from = source.path();
        read.to = QStringLiteral("");
        target.beginRead(journal.journal, read);
        qint64 lines = 0;
        try {
            for (const ArchivedDocument &d : lacking) {
                const QString notice = target.store(d);
                if (!notice.isEmpty())
                    outcome.notices << notice;
                outcome.notices << target.takeNotices();
                lines += d.lines.size();
            }
        } catch (const JournalFileError &e) {
            try {
                target.endRead({QStringLiteral("failed"), e.message(), 0, 0});
            } catch (const JournalFileError &) {
                // The merge's own failure is what is said.
            }
            throw;
        }
        target.endRead({QStringLiteral("completed"), QString(), lacking.size(), lines});
        outcome.notices << target.takeNotices();
        ++outcome.journals;
        outcome.documents += lacking.size();
    }
    return outcome;
}
