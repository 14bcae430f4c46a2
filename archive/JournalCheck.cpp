/*
 * Checks one archived journal for signs that it was changed outside the program, and reports them
 * as text. Check runs a documents pass, which looks at each stored version's hash, dates, source
 * journal, width, gaps and repeated contents. It then runs a reads pass, which rebuilds each
 * read's chained hash from its documents' hashes, and both passes fill one ArchiveCheck.
 * CheckJournalFile compares a journal file in a folder, through its index, with the versions the
 * archive keeps. ReportLines turns both checks into one line per finding, worded for the command
 * line or the window, and ends with whether Whole counts the journal whole.
 */
#include "JournalCheck.h"

#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "journal/JournalFile.h"
#include "journal/JournalSearch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <limits>

namespace JournalCheck {

namespace {

QString tr(const char *text, const char *disambiguation = nullptr, int n = -1)
{
    // All texts here share the "JournalCheck" context; n picks the plural form when a text has %n.
    return QCoreApplication::translate("JournalCheck", text, disambiguation, n);
}

} // namespace

namespace {

// A document's date and time text as its words give them.
bool SameText(const QVariant &a, const QVariant &b)
{
    // Two nulls are the same, but a null value never matches one that is not, even if both give an
    // empty text.
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

// The documents pass: every version in order of number and version.
void CheckDocuments(ArchiveDatabase &database, const ArchiveJournalSummary &journal, ArchiveCheck &c)
{
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    qint64 previousNumber = -1;
    QString previousWhen;
    QList<QByteArray> contents; // of the versions of the number at hand
    QHash<qint64, QString> journals;
    // The range from 0 to the largest number covers every document of the journal.
    database.forEachDocument(journal.id, 0, std::numeric_limits<qint64>::max(), false, [&](const DocumentRow &d) {
        // A document is checked against the journal its read recorded, so a
        // journal's row changed afterwards is said once, of the journal.
        const QString vouched =
            d.scheme != ArchiveHashes::FirstScheme && !d.readJournalDigest.isEmpty() ? d.readJournalDigest : digest;
        // The content hash is worked out once and serves both the hash check and the comparison
        // between versions.
        const QByteArray content = d.contentHash();
        // A version counts as changed when its hash fails or its stored date or time text is not
        // the text its words give.
        if (!d.holds(vouched, content) || !SameText(d.date, ArchiveDateText(d.dateWord))
            || !SameText(d.time, ArchiveTimeText(d.timeWord)))
            c.changedDocuments << std::pair{d.number, d.version};
        // A version whose read belongs to another journal is foreign; each other journal's fiscal
        // memory number is looked up once and kept in journals.
        if (d.readJournalId && *d.readJournalId != journal.id) {
            auto known = journals.constFind(*d.readJournalId);
            if (known == journals.constEnd())
                known = journals.insert(*d.readJournalId, database.fiscalMemoryOf(*d.readJournalId));
            c.foreignDocuments << ArchiveCheck::ForeignDocument{d.number, d.version, *known};
        }
        // Only the first document whose bytes divide evenly into a width other than the journal's
        // is noted: 320 bytes in 10 lines give 32 against a width of 40, so 32 is kept.
        if (c.documentsWidth == 0 && d.lineCount > 0 && d.lines.size() % d.lineCount == 0
            && d.lines.size() / d.lineCount != journal.journal.lineWidth)
            c.documentsWidth = int(d.lines.size() / d.lineCount);
        // A later version of the same number is a duplicate if it repeats any earlier version's
        // content; otherwise the number goes once into twoVersions. It returns before the gap and
        // date checks, so only a number's first version takes part in them.
        if (d.version > 1 && d.number == previousNumber) {
            if (const qsizetype same = contents.indexOf(content); same >= 0)
                c.duplicates << std::pair{d.number, d.version};
            else if (c.twoVersions.isEmpty() || c.twoVersions.last() != d.number)
                c.twoVersions << d.number;
            contents << content;
            return true;
        }
        // A new number starts its own list of contents.
        contents = {content};
        // With 12 before and 15 now, 13 to 14 is a gap; nothing is said before the first document.
        if (previousNumber >= 0 && d.number > previousNumber + 1)
            c.gaps << std::pair{previousNumber + 1, d.number - 1};
        // Dates as the document words give them, compared as text (yyyy-MM-dd HH:MM).
        const QString when = d.date.toString() + QLatin1Char(' ') + d.time.toString();
        // An undated document is neither compared nor kept as the previous date, so the next dated
        // one is compared with the last dated one.
        if (!previousWhen.isEmpty() && !d.date.isNull() && when < previousWhen)
            c.datesBackwards << d.number;
        if (!d.date.isNull())
            previousWhen = when;
        previousNumber = d.number;
        return true;
    });
}

// The reads pass: each read's hash, chained to the one before it.
void CheckReads(ArchiveDatabase &database, const ArchiveJournalSummary &journal, ArchiveCheck &c)
{
    const QString digest = ArchiveHashes::JournalDigest(journal.journal);
    QString previous;
    qint64 handedOver = 0;
    // Each read is hashed on top of the hash of the read before it, so the reads must come in the
    // order they were chained.
    database.forEachRead(journal, [&](const ReadRow &r) {
        // The documents every read says it handed over, kept to say how many are gone when the
        // journal holds none.
        handedOver += r.record.documents;
        ArchiveCheck::BrokenRead covered;
        covered.id = r.id;
        covered.started = r.record.started;
        ArchiveHashes::ReadHasher hasher(previous, r.record);
        database.forEachHashOfRead(r, journal.id, [&](qint64 number, const QByteArray &hash) {
            hasher.addDocument(hash);
            // The counter is read before it goes up, so the first document's number is taken when
            // the count is still 0.
            if (covered.documents++ == 0)
                covered.firstNumber = number;
            covered.lastNumber = number;
        });
        const QString expected = hasher.result();
        if (r.hash.isNull()) {
            // A read with no hash that neither ended nor has an outcome was cut off; previous
            // stays as it was, so the next read is checked against the last read that has a hash.
            if (!r.ended && !r.hasOutcome) {
                c.unfinishedReads << r.id;
                return;
            }
            // A read that ended has a hash: one gone was deleted. What it
            // was is known from the read itself, so the next read is still
            // checked against it.
            c.hashlessReads << ArchiveCheck::Read{r.id, r.record.started};
            previous = expected;
            return;
        }
        // A read whose hash holds can still show its journal changed: past the first scheme, the
        // journal digest it recorded must equal the journal's digest now.
        if (expected != r.hash.toString())
            c.brokenReads << covered;
        else if (r.record.scheme != ArchiveHashes::FirstScheme && r.record.journalDigest != digest)
            c.journalChanged = true;
        // The stored hash chains on even when it did not match, so one broken read does not make
        // the reads after it look broken too.
        previous = r.hash.toString();
    });
    // A journal with no documents but reads that handed some over had them deleted; documentsGone
    // stays 0 when reads handed none over.
    c.noReads = journal.reads == 0;
    if (journal.documents == 0)
        c.documentsGone = handedOver;
}

} // namespace

ArchiveCheck Check(ArchiveDatabase &database, const ArchiveJournalSummary &journal)
{
    ArchiveCheck c;
    c.summary = journal;
    CheckDocuments(database, journal, c);
    c.missingReads = database.readsGoneWithDocumentsLeft(journal.id);
    CheckReads(database, journal, c);
    if (!c.journalChanged)
        c.documentsWidth = 0; // the width is said only with the change it explains
    return c;
}

JournalFileCheck CheckJournalFile(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                                  const QString &folder)
{
    JournalFileCheck check;
    const QDir dir(folder);
    const QString path = dir.filePath(JournalFileName(journal.journal.fiscalMemory));
    const QFileInfo info(path);
    // With no journal file in the folder, the check is empty and the report says nothing of a
    // file.
    if (!info.isFile())
        return check;
    check.fileName = info.fileName();
    const int width = journal.journal.lineWidth;
    // Each line takes width + 2 bytes: at width 32, a file of 340 bytes holds 10 lines, but one of
    // 341 bytes is a problem; a width of 0 or less is turned away before it divides.
    if (width <= 0 || info.size() % (width + 2) != 0) {
        check.problem =
            tr("%1 does not hold lines of this journal's width (%2 characters)").arg(check.fileName).arg(width);
        return check;
    }
    const JournalFileInfo file{path, width, info.size() / (width + 2), true};
    DocumentIndex index;
    // The index has to open against the file's line count, or no document is compared.
    if (!index.open(dir.filePath(DocumentIndexFileName(journal.journal.fiscalMemory)), file.JournalLineCount)) {
        check.problem = tr("%1 has no index that matches it; it was not compared").arg(check.fileName);
        return check;
    }
    for (qint64 i = 0; i < index.size(); ++i) {
        const DocumentEntry e = index.at(i);
        QByteArray lines;
        // A document of no lines is compared as empty bytes.
        if (e.lineCount > 0) {
            for (const QByteArray &line : ReadJournalLines(file, e.firstLine, e.firstLine + e.lineCount - 1))
                lines += line;
        }
        const QList<QByteArray> kept = database.versionsOf(journal, e.number);
        if (kept.isEmpty()) {
            check.notHeld << e.number;
            continue;
        }
        // The file agrees when any kept version equals its lines or starts with them; empty lines
        // agree only with an empty copy.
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
    return SummaryLine(s, Audience::CommandLine);
}

QString WhenText(const QString &isoUtc, Audience audience)
{
    // The command line keeps the stored ISO UTC text as it is.
    if (audience == Audience::CommandLine)
        return isoUtc;
    // The window speaks the user's own time zone and date format.
    const QDateTime at = QDateTime::fromString(isoUtc, Qt::ISODate);
    // Text that does not parse as an ISO date is shown as stored.
    return at.isValid() ? QLocale().toString(at.toLocalTime(), QLocale::ShortFormat) : isoUtc;
}

QString SummaryLine(const ArchiveJournalSummary &s, Audience audience)
{
    // The count picks the plural form, so it is capped at the largest int.
    const int documents = s.documents > INT_MAX ? INT_MAX : int(s.documents);
    QString line =
        QStringLiteral("%1  ").arg(s.journal.fiscalMemory)
        + QCoreApplication::translate("JournalCheck", "client %1  initialised %2 %3  %n documents", nullptr, documents)
              .arg(s.journal.client, s.journal.initDate, s.journal.initTime);
    // The number and date range is added only when the journal holds documents.
    if (s.documents > 0)
        line += tr(", %1 to %2, %3 to %4").arg(s.firstNumber).arg(s.lastNumber).arg(s.firstDate, s.lastDate);
    if (!s.lastRead.isEmpty())
        line += tr("  last read %1").arg(WhenText(s.lastRead, audience));
    if (s.journal.simulated)
        line += QStringLiteral("  (") + SimulatedMark() + QLatin1Char(')');
    return line;
}

QString SimulatedMark()
{
    return JournalSearch::SimulatedText();
}

QString NumbersText(const QList<qint64> &numbers)
{
    QStringList parts;
    // Runs of consecutive numbers are joined: 7, 9, 10, 11, 12 give "7, 9 to 12"; the list is read
    // in the order given.
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (i == j ? QString::number(numbers[i]) : QStringLiteral("%1 to %2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList ReportLines(const ArchiveCheck &c, const JournalFileCheck &file, Audience audience)
{
    const bool window = audience == Audience::Window;
    // The journal's summary line always comes first.
    QStringList lines{SummaryLine(c.summary, audience)};
    // --new goes on after the highest number held: a gap below it is
    // filled by reading its numbers, which the window does by its button.
    for (const auto &[from, to] : c.gaps) {
        if (window) {
            lines << (from == to ? tr("document %1 is missing; if the device still holds it, \"Read what is "
                                      "missing\" reads it into the archive")
                                       .arg(from)
                                 : tr("documents %1 to %2 are missing; if the device still holds them, \"Read "
                                      "what is missing\" reads them into the archive")
                                       .arg(from)
                                       .arg(to));
            continue;
        }
        // Both forms take from and to, so document 5 alone gives "--numbers 5 5".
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
    for (const auto &[n, version] : c.duplicates)
        lines << tr("document %1 is kept twice with the same content (version %2 repeats an earlier one)")
                     .arg(n)
                     .arg(version);
    for (const ArchiveCheck::ForeignDocument &d : c.foreignDocuments)
        lines << tr("document %1 (version %2) was read from another journal (%3), not this one: the archive was "
                    "changed outside the program")
                     .arg(d.number)
                     .arg(d.version)
                     .arg(d.journal);
    if (c.journalChanged)
        lines << tr("the journal's own fields (client, initialisation, line width or simulated mark) are not those "
                    "its reads recorded: the archive was changed outside the program");
    if (c.documentsWidth > 0)
        lines << tr("the journal's line width says %1 characters, but its documents were read %2 characters wide")
                     .arg(c.summary.journal.lineWidth)
                     .arg(c.documentsWidth);
    // Each broken read adds the span of documents it covers, when it covers any.
    for (const ArchiveCheck::BrokenRead &r : c.brokenReads) {
        // The window names a read by when it was made; its number means
        // nothing there.
        QString line =
            window
                ? tr("the read of %1 does not match its chained hash: the archive was changed outside the program")
                      .arg(WhenText(r.started, audience))
                : tr("read %1 does not match its chained hash: the archive was changed outside the program").arg(r.id);
        if (r.documents > 0)
            line += tr(" (it covers %n documents, %1 to %2)", nullptr, int(r.documents))
                        .arg(r.firstNumber)
                        .arg(r.lastNumber);
        lines << line;
    }
    for (const ArchiveCheck::Read &r : c.hashlessReads)
        lines << (window ? tr("the read of %1 ended, but its hash is gone: the archive was changed outside the "
                              "program")
                               .arg(WhenText(r.started, audience))
                         : tr("read %1 of %2 ended, but its hash is gone: the archive was changed outside the program")
                               .arg(r.id)
                               .arg(r.started));
    if (c.noReads)
        lines << tr("the journal has no reads: they were deleted outside the program");
    if (c.documentsGone > 0)
        lines << tr("the journal holds no documents, though its reads handed %1 over: they were deleted outside "
                    "the program")
                     .arg(c.documentsGone);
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
    // The last line always says whether the journal is whole, as Whole judges both checks.
    lines << (Whole(c, file) ? tr("The journal is whole.") : tr("The journal is not whole."));
    return lines;
}

} // namespace JournalCheck
