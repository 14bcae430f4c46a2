/*
 * Runs the reader's commands that work on an archive database instead of a device: listing its
 * journals with their tills' status, checking a journal (optionally against a handed-over bundle),
 * reproducing a read from it, showing the signing key, checking a bundle and merging one archive
 * into another. Each command opens the archive it reads with read-only access. Each writes either
 * one text report or JSON lines to out and reports errors on standard error through Error. A
 * JournalFileError raised anywhere inside a command becomes exit status 3, except in VerifyBundle,
 * where an unreadable bundle counts as a finding. Each command flushes out before it returns its
 * status, so a write the output refused turns success into failure.
 */
#include "ArchiveReports.h"

#include "archive/ArchiveDatabase.h"
#include "outputs/BundleCheck.h"
#include "outputs/BundleSigning.h"
#include "archive/ArchiveLocation.h"
#include "archive/ArchivedResult.h"
#include "archive/ArchiveMerge.h"
#include "archive/JournalCheck.h"
#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "journal/JournalFile.h"
#include "outputs/JsonLines.h"
#include "ReaderOutputs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ArchiveReports {

namespace {

// Exit statuses used with ExitFound (5) from the header: 0 for success, 2 when the arguments name
// nothing the archive or key can serve, 3 when the archive, key or output fails.
constexpr int ExitDone = 0;
constexpr int ExitBadArguments = 2;
constexpr int ExitFailed = 3;

void Error(const QString &text)
{
    std::fprintf(stderr, "ejournal-read: %s\n", text.toLocal8Bit().constData());
}

// An archive that is not there is said, not made. A server's says so itself.
bool Exists(const QString &archive)
{
    if (!ArchiveLocation::isMissingFile(archive))
        return true;
    Error(QStringLiteral("There is no archive at %1.").arg(archive));
    return false;
}

int Flush(std::FILE *out)
{
    // fflush reports only this flush, while ferror also catches an earlier fwrite or fprintf that
    // failed, whose results are never checked at the call sites.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        Error(QStringLiteral("Standard output could not be written."));
        return ExitFailed;
    }
    return ExitDone;
}

void AppendField(QByteArray &o, const char *name, const QString &value)
{
    // A size above 1 means something follows the opening "{", so the first field goes in without a
    // leading comma: "{" becomes {"a":"x"}, and the next field adds ,"b":"y".
    if (o.size() > 1)
        o += ',';
    AppendJsonString(o, name);
    o += ':';
    AppendJsonString(o, value.toUtf8());
}

void AppendNumber(QByteArray &o, const char *name, qint64 value)
{
    if (o.size() > 1)
        o += ',';
    AppendJsonString(o, name);
    o += ':';
    // A negative value stands for "not known" and becomes JSON null; Verify passes -1 for a
    // documents width of 0 or less for this reason.
    o += value < 0 ? QByteArray("null") : QByteArray::number(value);
}

void AppendTexts(QByteArray &o, const char *name, const QStringList &values)
{
    // The comma is added unconditionally, so this is only called after at least one other field
    // has been appended, as every caller here does.
    o += ',';
    AppendJsonString(o, name);
    o += ":[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        o += i ? "," : "";
        AppendJsonString(o, values[i].toUtf8());
    }
    o += ']';
}

// Writes the fields shared by List and Verify objects; the simulated flag carries its own leading
// comma and relies on the fields before it.
void AppendSummary(QByteArray &o, const ArchiveJournalSummary &s)
{
    AppendField(o, "fiscal_memory", s.journal.fiscalMemory);
    AppendField(o, "client", s.journal.client);
    AppendField(o, "initialization_date", s.journal.initDate);
    AppendField(o, "initialization_time", s.journal.initTime);
    AppendNumber(o, "line_width", s.journal.lineWidth);
    AppendNumber(o, "documents", s.documents);
    AppendNumber(o, "first_number", s.firstNumber);
    AppendNumber(o, "last_number", s.lastNumber);
    AppendField(o, "first_date", s.firstDate);
    AppendField(o, "last_date", s.lastDate);
    AppendField(o, "last_read", s.lastRead);
    o += s.journal.simulated ? ",\"simulated\":true" : ",\"simulated\":false";
}

} // namespace

// Computes each journal's till status against one UTC "now" taken before the loop, so every
// journal is judged at the same instant.
int List(const QString &archive, const TillLimits &limits, bool json, bool quiet, std::FILE *out)
{
    if (!Exists(archive))
        return ExitFailed;
    bool attention = false;
    try {
        ArchiveDatabase database(archive, QString(), ArchiveDatabase::Access::ReadOnly);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const ArchiveJournalSummary &s : database.journals()) {
            const TillStatus status = StatusOf(s, now, limits);
            // The flag is accumulated before the quiet filter, so the exit status reflects every
            // journal even though quiet prints only those needing attention.
            attention = attention || !status.attention.isEmpty();
            if (quiet && status.attention.isEmpty())
                continue;
            if (json) {
                QByteArray o = "{";
                AppendSummary(o, s);
                AppendField(o, "last_completed_read", s.lastCompleted);
                AppendNumber(o, "days_since_read", status.daysSinceRead);
                AppendNumber(o, "device_documents", s.deviceDocuments);
                AppendNumber(o, "never_archived", s.neverArchived);
                AppendNumber(o, "device_free", s.deviceFree);
                AppendNumber(o, "days_until_full", status.daysUntilFull);
                AppendNumber(o, "last_check_findings", s.lastLinkFindings);
                AppendTexts(o, "attention", status.attention);
                o += "}\n";
                // One JSON object per journal, each ending in a newline, which makes the output
                // JSON lines.
                std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
            } else {
                // The text line grows in order: the summary, then the status text if any, then the
                // attention reasons joined by "; ".
                QString line = JournalCheck::SummaryLine(s);
                const QString state = StatusText(s, status);
                if (!state.isEmpty())
                    line += QStringLiteral("; ") + state;
                if (!status.attention.isEmpty())
                    line += QStringLiteral("; NEEDS ATTENTION: ") + status.attention.join(QStringLiteral("; "));
                std::fprintf(out, "%s\n", line.toLocal8Bit().constData());
            }
        }
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    if (const int status = Flush(out))
        return status;
    // Flush failure takes precedence; otherwise 5 means at least one till needs attention, whether
    // or not quiet hid the others.
    return attention ? ExitFound : ExitDone;
}

// Every journal whose fiscal memory matches, ignoring case, is checked and reported; whole is the
// conjunction over all of them, and found tells a wrong fiscal memory from a journal with
// findings.
int Verify(const QString &archive, const QString &fiscalMemory, const QString &folder, const QString &against,
           bool json, std::FILE *out)
{
    if (!Exists(archive))
        return ExitFailed;
    bool found = false, whole = true, heldToBundle = false;
    try {
        ArchiveDatabase database(archive, QString(), ArchiveDatabase::Access::ReadOnly);
        for (const ArchiveJournalSummary &s : database.journals()) {
            if (s.journal.fiscalMemory.compare(fiscalMemory, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            const ArchiveCheck c = JournalCheck::Check(database, s);
            const JournalFileCheck file = JournalCheck::CheckJournalFile(database, s, folder);
            // Held to what was handed over: only the journal the bundle is of.
            QStringList handedOver;
            if (!against.isEmpty()) {
                // An empty optional means the bundle is not of this journal, so it contributes
                // nothing here; a present list holds the differences found, and an empty list
                // means the archive still holds what the bundle handed over.
                if (const auto held = CheckArchiveAgainst(database, s, against)) {
                    handedOver = *held;
                    heldToBundle = true;
                }
            }
            // Any finding from the archive check, the journal file check or the bundle comparison
            // makes the whole run report not whole.
            whole = whole && JournalCheck::Whole(c, file) && handedOver.isEmpty();
            if (json) {
                QByteArray o = "{";
                AppendSummary(o, s);
                // Writes an array of numbers, such as "two_versions":[12,40]; pairs below writes
                // arrays of two-number arrays, so a gap from 4 to 7 becomes "missing":[[4,7]].
                auto list = [&o](const char *name, const QList<qint64> &values) {
                    o += ',';
                    AppendJsonString(o, name);
                    o += ":[";
                    for (qsizetype i = 0; i < values.size(); ++i)
                        o += (i ? "," : "") + QByteArray::number(values[i]);
                    o += ']';
                };
                auto pairs = [&o](const char *name, const QList<std::pair<qint64, qint64>> &values) {
                    o += ',';
                    AppendJsonString(o, name);
                    o += ":[";
                    for (qsizetype i = 0; i < values.size(); ++i)
                        o += (i ? ",[" : "[") + QByteArray::number(values[i].first) + ','
                             + QByteArray::number(values[i].second) + ']';
                    o += ']';
                };
                pairs("missing", c.gaps);
                list("dates_backwards", c.datesBackwards);
                list("two_versions", c.twoVersions);
                pairs("changed_documents", c.changedDocuments);
                pairs("duplicates", c.duplicates);
                // Broken and hash-less reads are reported by id only, to keep the JSON to plain
                // number arrays.
                QList<qint64> broken, hashless;
                for (const ArchiveCheck::BrokenRead &r : c.brokenReads)
                    broken << r.id;
                for (const ArchiveCheck::Read &r : c.hashlessReads)
                    hashless << r.id;
                // Each foreign document becomes [number,version,"journal"], which mixes a string
                // into the array and so needs its own loop instead of the pairs helper.
                o += ",\"foreign_documents\":[";
                for (qsizetype i = 0; i < c.foreignDocuments.size(); ++i) {
                    const ArchiveCheck::ForeignDocument &d = c.foreignDocuments[i];
                    o += (i ? ",[" : "[") + QByteArray::number(d.number) + ',' + QByteArray::number(d.version) + ',';
                    AppendJsonString(o, d.journal.toUtf8());
                    o += ']';
                }
                o += ']';
                list("broken_reads", broken);
                list("reads_without_hash", hashless);
                list("unfinished_reads", c.unfinishedReads);
                o += c.journalChanged ? ",\"journal_changed\":true" : ",\"journal_changed\":false";
                AppendNumber(o, "documents_width", c.documentsWidth > 0 ? c.documentsWidth : -1);
                o += c.noReads ? ",\"no_reads\":true" : ",\"no_reads\":false";
                AppendNumber(o, "documents_gone", c.documentsGone);
                list("missing_reads", c.missingReads);
                // The journal file fields appear only when there was a journal file to check, so
                // consumers must treat them as optional.
                if (!file.fileName.isEmpty()) {
                    AppendField(o, "journal_file", file.fileName);
                    if (!file.problem.isEmpty())
                        AppendField(o, "journal_file_problem", file.problem);
                    list("journal_file_not_held", file.notHeld);
                    list("journal_file_differing", file.differing);
                }
                // The against array is present whenever a bundle was named, empty when this
                // journal matched and held, or when the bundle was not of this journal.
                if (!against.isEmpty()) {
                    AppendTexts(o, "against", handedOver);
                }
                // This whole is for this journal alone; the exit status uses the accumulated one.
                o +=
                    JournalCheck::Whole(c, file) && handedOver.isEmpty() ? ",\"whole\":true}\n" : ",\"whole\":false}\n";
                std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
                continue;
            }
            // The bundle findings go in before the last report line, and the last line is then
            // overwritten with the verdict, since the report's own verdict did not know about
            // them.
            QStringList lines = JournalCheck::ReportLines(c, file);
            if (!handedOver.isEmpty()) {
                for (const QString &line : handedOver)
                    lines.insert(lines.size() - 1, line);
                lines.last() = QStringLiteral("The journal is not whole.");
            }
            std::fprintf(out, "%s\n", lines.join(QLatin1Char('\n')).toLocal8Bit().constData());
        }
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    // No matching journal is an argument problem (2), checked after the loop so the database is
    // closed first.
    if (!found) {
        Error(QStringLiteral("The archive holds no journal %1.").arg(fiscalMemory));
        return ExitBadArguments;
    }
    // A named bundle that matched none of the journals is reported and counted as a finding rather
    // than an argument error.
    if (!against.isEmpty() && !heldToBundle) {
        Error(QStringLiteral("%1 is not a bundle of a journal %2 this archive holds.").arg(against, fiscalMemory));
        whole = false;
    }
    if (const int status = Flush(out))
        return status;
    return whole ? ExitDone : ExitFound;
}

int FromArchive(const QString &archive, const ReaderOptions &options, std::FILE *out)
{
    if (!Exists(archive))
        return ExitFailed;
    // The request is checked before the archive is opened, so a bad request costs no database
    // access.
    const SearchRequest request = options.searchRequest();
    if (const QString problem = JournalSearch::RequestProblem(request); !problem.isEmpty()) {
        Error(problem);
        return ExitBadArguments;
    }
    try {
        ArchiveDatabase database(archive, QString(), ArchiveDatabase::Access::ReadOnly);
        // Only the latest journal of the fiscal memory is read from, even if the archive holds
        // several.
        const auto journal = ArchivedResults::LatestJournal(database, options.fiscalMemory);
        if (!journal) {
            Error(QStringLiteral("The archive holds no journal %1.").arg(options.fiscalMemory));
            return ExitBadArguments;
        }
        // Files are written to the given directory or, without one, to the current working
        // directory.
        const QString folder = options.directory.isEmpty() ? QDir::currentPath() : options.directory;
        const ArchivedResult result = ArchivedResults::Write(database, *journal, request, folder);
        const QString fiscal = journal->journal.fiscalMemory;
        if (options.decoded)
            WriteDecodedFile(result.journal, QDir(folder).filePath(DecodedFileName(fiscal)));
        // Missing and non-matching documents are reported but do not stop the run: whatever the
        // archive holds is still written, and partial makes the exit 5 afterwards.
        if (!result.missing.isEmpty())
            Error(ArchivedResults::MissingText(result.missing));
        if (!result.notMatching.isEmpty())
            Error(ArchivedResults::NotMatchingText(result.notMatching));
        const bool partial = !result.missing.isEmpty() || !result.notMatching.isEmpty();

        const QString summary = JournalSearch::SummaryText(result.documents, result.journal.JournalLineCount);
        DocumentIndex documents;
        // The index is opened on the file just written, with the journal's line count; text output
        // can go on without it, but JSON cannot tell where documents end and throws into the
        // exit-3 path.
        const bool indexed = documents.open(result.indexPath, result.journal.JournalLineCount);
        if (options.json) {
            if (!indexed)
                throw JournalFileError(documents.error());
            // The status word gives non-matching documents precedence over missing ones, and
            // "completed" only when neither occurred.
            WriteJsonLines(out, result.journal, documents, result.serviceLines,
                           {summary,
                            !result.notMatching.isEmpty() ? QStringLiteral("documents not matching")
                            : result.missing.isEmpty()    ? QStringLiteral("completed")
                                                          : QStringLiteral("documents missing"),
                            journal->journal.simulated});
        } else if (!options.quiet) {
            std::fprintf(out, "%s\n", summary.toLocal8Bit().constData());
        }
        // Standard output is flushed before the requested outputs are made, so a refused output
        // stops the run before any further files are written.
        if (const int status = Flush(out))
            return status;
        BundleEvidence evidence = EvidenceFor(options, archive, journal->journal);
        // The evidence points at the database local to this try block, which stays alive through
        // WriteRequestedOutputs below.
        evidence.database = &database;
        if (!WriteRequestedOutputs(
                OutputSource{result.journal, documents, result.serviceLines, result.title, &evidence},
                documents.error(), options, Error))
            return ExitFailed;
        // A partial read returns 5 after writing its outputs and skips "Done", which is said only
        // for a complete one.
        if (partial)
            return ExitFound;
        if (!options.quiet)
            std::fprintf(stderr, "Done\n");
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    return ExitDone;
}

int SigningKeyInfo(const QString &keyPath, std::FILE *out)
{
    // Without an explicit path the default key is loaded, or created on first use; a path given by
    // the user is only loaded, so a mistyped path fails instead of making a new key there.
    const QString path = keyPath.isEmpty() ? BundleSigning::DefaultKeyPath() : keyPath;
    try {
        const BundleSigning::PublicKey key =
            keyPath.isEmpty() ? BundleSigning::LoadOrCreate(path) : BundleSigning::Load(path);
        std::fprintf(out, "SHA256:%s  %s\n", key.fingerprint.toLatin1().constData(), path.toLocal8Bit().constData());
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    return Flush(out);
}

int VerifyBundle(const QString &bundle, const QString &previous, const QString &trustedKey, bool json, std::FILE *out)
{
    // Stays empty when no trusted key is given; the bundle check then cannot say whether the
    // signing key is the trusted one.
    QByteArray trusted;
    if (!trustedKey.isEmpty()) {
        QFile key(trustedKey);
        if (!key.open(QIODevice::ReadOnly)) {
            Error(QStringLiteral("The trusted key \"%1\" cannot be read: %2").arg(trustedKey, key.errorString()));
            return ExitBadArguments;
        }
        trusted = key.readAll();
        // An empty fingerprint is the sign that the file's contents are not a usable public key,
        // which is an argument error (2).
        if (BundleSigning::FingerprintOf(trusted).isEmpty()) {
            Error(QStringLiteral("The trusted key \"%1\" is not a public key in PEM.").arg(trustedKey));
            return ExitBadArguments;
        }
    }
    BundleReport report;
    try {
        // The leading :: calls the global VerifyBundle, not this function of the same name in the
        // namespace.
        report = ::VerifyBundle(bundle, previous, trusted);
    } catch (const JournalFileError &e) {
        Error(e.message());
        // A bundle that cannot be read at all is a failed check (5), not a failure of the reader
        // (3).
        return ExitFound;
    }
    if (json) {
        QByteArray o = "{";
        AppendField(o, "bundle", bundle);
        AppendField(o, "fiscal_memory", report.fiscalMemory);
        AppendField(o, "client", report.client);
        AppendField(o, "initialised", report.initialised);
        o += report.simulated ? ",\"simulated\":true" : ",\"simulated\":false";
        AppendNumber(o, "first_number", report.first);
        AppendNumber(o, "last_number", report.last);
        AppendNumber(o, "documents", report.documents);
        AppendField(o, "head", report.head);
        AppendField(o, "previous_head", report.previousHead);
        AppendField(o, "key_fingerprint", QStringLiteral("SHA256:") + report.fingerprint);
        // trusted is tri-state: 1 for a match, 0 for a mismatch, negative when no trusted key was
        // given, in which case the JSON leaves the field out.
        if (report.trusted >= 0)
            o += report.trusted ? ",\"trusted_key\":true" : ",\"trusted_key\":false";
        AppendTexts(o, "findings", report.findings);
        o += report.whole() ? ",\"whole\":true}\n" : ",\"whole\":false}\n";
        std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
    } else {
        QStringList lines;
        // The three strings fill %1 to %3 in one call; the numbers go in one at a time, and %7 is
        // the simulated note or nothing.
        lines << QStringLiteral("%1  client %2  initialised %3  documents %4 to %5 (%6)%7")
                     .arg(report.fiscalMemory, report.client, report.initialised)
                     .arg(report.first)
                     .arg(report.last)
                     .arg(report.documents)
                     .arg(report.simulated ? QStringLiteral("  (simulated journal)") : QString());
        lines << QStringLiteral("chain head %1").arg(report.head);
        lines << QStringLiteral("signed with the key SHA256:%1%2")
                     .arg(report.fingerprint, report.trusted == 1 ? QStringLiteral(", the trusted one")
                                              : report.trusted == 0
                                                  ? QStringLiteral(", NOT the trusted one")
                                                  : QStringLiteral("; compare it with the one the shop gave"));
        lines << report.findings;
        lines << (report.whole() ? QStringLiteral("The bundle holds.") : QStringLiteral("The bundle does not hold."));
        std::fprintf(out, "%s\n", lines.join(QLatin1Char('\n')).toLocal8Bit().constData());
    }
    if (const int status = Flush(out))
        return status;
    return report.whole() ? ExitDone : ExitFound;
}

int Merge(const QString &archive, const QString &source, bool quiet, std::FILE *out)
{
    // Only the source must already exist; the target archive is opened with write access and an
    // identifier of this program.
    if (!Exists(source))
        return ExitFailed;
    try {
        ArchiveDatabase from(source, QString(), ArchiveDatabase::Access::ReadOnly);
        ArchiveDatabase into(archive, QStringLiteral("ejournal-read " EJOURNAL_VERSION));
        // Both archives are opened before the comparison, so it uses the paths as the databases
        // report them, not the arguments as typed.
        if (from.path() == into.path()) {
            Error(QStringLiteral("An archive is not merged into itself."));
            return ExitBadArguments;
        }
        const MergeOutcome merged = MergeArchive(from, into);
        for (const QString &notice : merged.notices)
            Error(notice);
        // Documents that could not be copied make the result 5; the notices above have already
        // named them, and the flush result is ignored because 5 is returned anyway.
        if (merged.notCopied > 0) {
            Flush(out);
            return ExitFound;
        }
        if (!quiet) {
            // The summary names the count of documents and uses the singular for exactly one
            // journal, for example "Copied 30 documents of 1 journal from …".
            std::fprintf(out, "%s\n",
                         (merged.documents == 0
                              ? QStringLiteral("Nothing to copy from %1.").arg(from.path())
                              : QStringLiteral("Copied %1 documents of %2 from %3.")
                                    .arg(merged.documents)
                                    .arg(merged.journals == 1 ? QStringLiteral("1 journal")
                                                              : QStringLiteral("%1 journals").arg(merged.journals))
                                    .arg(from.path()))
                             .toLocal8Bit()
                             .constData());
        }
    } catch (const JournalFileError &e) {
        Error(e.message());
        return ExitFailed;
    }
    return Flush(out);
}

} // namespace ArchiveReports
