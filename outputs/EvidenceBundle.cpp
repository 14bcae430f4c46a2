/*
 * Builds an evidence bundle: a signed BagIt bag, zipped, that holds a result's journal file,
 * index, decoded text, JSON Lines, CSV, PDF and a chain file drawn from the archive.
 * WriteEvidenceBundle finds the archive's journal and walks the archive's document versions beside
 * the result. The walk confirms that each result document is stored unchanged and finds the first
 * read the chain must start from. The payload is written into a temporary folder, then the
 * manifests, bag-info, README and public key. The tag manifest is signed, and BundleZip packs it
 * all under one top folder.
 */
#include "EvidenceBundle.h"

#include "BundleChain.h"
#include "BundleSigning.h"
#include "BundleZip.h"
#include "JsonLines.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchivedResult.h"
#include "journal/FileNaming.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

void WritePdfOutput(const OutputSource &source, const QString &path); // PrintedReport.cpp
void WriteCsvOutput(const OutputSource &source, const QString &path); // CsvOutput.cpp

namespace {

QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

// The first bytes of a file into another, a block at a time.
void CopyFile(const QString &from, qint64 bytes, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw JournalFileError(CannotWriteText(to, in.errorString()));
    QFile out(to);
    if (!OpenForWriting(out))
        throw JournalFileError(CannotCreateText(to, out.errorString()));
    QByteArray block(1 << 16, Qt::Uninitialized);
    // Copies exactly bytes; a source shorter than that makes read return 0 and throws, so no short
    // copy is left.
    while (bytes > 0) {
        const qint64 got = in.read(block.data(), qMin<qint64>(bytes, block.size()));
        if (got <= 0)
            throw JournalFileError(CannotWriteText(to, in.errorString()));
        WriteAll(out, QByteArrayView(block.constData(), got), nullptr, to);
        bytes -= got;
    }
    CloseWrittenFile(out, to);
}

void WriteText(const QString &path, const QByteArray &text)
{
    QFile out(path);
    if (!OpenForWriting(out))
        throw JournalFileError(CannotCreateText(path, out.errorString()));
    WriteAll(out, text, nullptr, path);
    CloseWrittenFile(out, path);
}

// The manifest of files (relative to bag), as sha256sum writes it: the hash,
// two spaces, the path.
QByteArray Manifest(const QDir &bag, const QStringList &files)
{
    // Lines follow the order of files; e.g. "<hash>  data/report.csv\n".
    QByteArray out;
    for (const QString &name : files)
        out += BundleChain::Sha256OfFile(bag.filePath(name)).toLatin1() + "  " + name.toUtf8() + '\n';
    return out;
}

// The result's documents, as the archive keeps them: each one's content
// from the journal file, its service lines and its index entry.
class ResultDocuments
{
public:
    // Keeps a reference to source, so it must not outlive it.
    explicit ResultDocuments(const OutputSource &source) : m_source(source) {}
    qint64 size() const { return m_source.documents.size(); }
    DocumentEntry entry(qint64 i) const { return m_source.documents.at(i); }
    // Rebuilds the hash the archive stores for a document from the result alone: its index fields,
    // its journal lines with CR LF removed, and its service lines. An equal hash therefore means
    // the archive holds this very version; a document with no lines hashes an empty block.
    QByteArray contentHash(qint64 i) const
    {
        const DocumentEntry e = entry(i);
        QByteArray lines;
        if (e.lineCount > 0)
            lines = ReadJournalBlock(m_source.journal, e.firstLine, e.lineCount).replace("\r\n", "");
        return ArchiveHashes::ContentHash(e.number, e.dateWord, e.timeWord, e.type, e.lineCount, lines, service(i));
    }
    QList<QByteArray> service(qint64 i) const
    {
        const DocumentEntry e = entry(i);
        QList<QByteArray> out;
        // A negative firstService yields no service lines; value() gives an empty line for an
        // index past the list.
        for (qint64 s = e.firstService; e.firstService >= 0 && s < e.firstService + e.serviceCount; ++s)
            out << m_source.serviceLines.value(s);
        return out;
    }

private:
    const OutputSource &m_source;
};

// The archive's journal the evidence names.
ArchiveJournalSummary JournalOf(ArchiveDatabase &database, const BundleEvidence &evidence)
{
    std::optional<ArchiveJournalSummary> found;
    for (const ArchiveJournalSummary &s : database.journals()) {
        // Fiscal memory matches ignoring case; an init date, when given, must match together with
        // its time.
        if (s.journal.fiscalMemory.compare(evidence.fiscalMemory, Qt::CaseInsensitive) != 0)
            continue;
        if (!evidence.initDate.isEmpty()
            && (s.journal.initDate != evidence.initDate || s.journal.initTime != evidence.initTime))
            continue;
        // Of several matches the highest id wins; journals 3 and 7 of one memory with no init date
        // give 7.
        if (!found || s.id > found->id)
            found = s;
    }
    if (!found)
        throw JournalFileError(Said("The archive holds no journal %1.").arg(evidence.fiscalMemory));
    return *found;
}

// Walks the archive's versions of the result's documents beside the
// result, in number order; visit gets each version with whether it is the
// one the result holds.
void WalkPeriod(ArchiveDatabase &database, const ArchiveJournalSummary &journal, const ResultDocuments &result,
                const std::function<void(const DocumentRow &, bool inPeriod)> &visit)
{
    qint64 at = 0;
    QByteArray content;
    bool matched = false;
    // Throws once the walk moves past a result document that found no archive version with its
    // content hash.
    auto finishEntry = [&] {
        if (at < result.size() && !matched)
            throw JournalFileError(Said("Document %1 of the result is not in the archive as it is; no bundle "
                                        "is made of it.")
                                       .arg(result.entry(at).number));
    };
    content = result.size() > 0 ? result.contentHash(0) : QByteArray();
    // The pointer into the result only moves forward, so this relies on rows coming in ascending
    // number order.
    database.forEachDocument(journal.id, 0, std::numeric_limits<qint64>::max(), false, [&](const DocumentRow &row) {
        // Closes every result entry the rows have passed; with result numbers 5 and 6, a row
        // numbered 7 closes 5 then 6, and either one unmatched throws.
        while (at < result.size() && row.number > qint64(result.entry(at).number)) {
            finishEntry();
            ++at;
            matched = false;
            content = at < result.size() ? result.contentHash(at) : QByteArray();
        }
        // Of several versions of one number, only the first with an equal hash is in the period;
        // later equal ones are visited as outside it.
        const bool inPeriod = at < result.size() && row.number == qint64(result.entry(at).number) && !matched
                              && row.contentHash() == content;
        matched = matched || inPeriod;
        visit(row, inPeriod);
        return true;
    });
    // Result entries past the archive's last number are still checked, so a missing trailing
    // document throws too.
    while (at < result.size()) {
        finishEntry();
        ++at;
        matched = false;
    }
}

QString Readme(const QString &fingerprint, const QString &top, bool simulated)
{
    // Put first so a simulated journal is flagged before anything else; %1 is the top folder to cd
    // into, %2 the fingerprint.
    const QString simulatedNote =
        simulated ? QStringLiteral("THIS IS A SIMULATED JOURNAL, NOT A FISCAL RECORD. / OVO JE SIMULIRANI ŽURNAL, NE "
                                   "FISKALNI ZAPIS.\n\n")
                  : QString();
    return simulatedNote
           + QStringLiteral(
                 "A period of an electronic journal, handed over by ejournal\n"
                 "=========================================================\n\n"
                 "This is a BagIt bag (RFC 8493). data/ holds the period's journal file and its index as the\n"
                 "reading program wrote them, the decoded text, the documents as JSON Lines, CSV, the printed\n"
                 "report as PDF, and chain.json: every hash needed to recompute the archive's chain of reads\n"
                 "over these documents up to its newest read. bag-info.txt names the journal and the period.\n\n"
                 "Check it with standard tools only:\n\n"
                 "  unzip -t BUNDLE.zip && unzip BUNDLE.zip && cd %1\n"
                 "  sha256sum -c manifest-sha256.txt\n"
                 "  sha256sum -c tagmanifest-sha256.txt\n"
                 "  openssl pkeyutl -verify -pubin -inkey signing-key.pub.pem -rawin \\\n"
                 "      -in tagmanifest-sha256.txt -sigfile tagmanifest-sha256.txt.sig\n"
                 "  openssl pkey -pubin -in signing-key.pub.pem -outform DER | sha256sum\n\n"
                 "The last line prints the signing key's fingerprint. It must be the one the shop gave you\n"
                 "before, by other means: a bag signed with another key proves nothing. This bag's key:\n"
                 "%2\n\n"
                 "ejournal-read --verify-bundle BUNDLE.zip also recomputes every document's hash from the\n"
                 "journal file and every read's chained hash.\n\n\n"
                 "Period elektronskog žurnala, predat programom ejournal\n"
                 "=====================================================\n\n"
                 "Ovo je BagIt paket (RFC 8493). data/ sadrži žurnal datoteku perioda i njen indeks kako ih\n"
                 "je program za čitanje zapisao, dekodirani tekst, dokumente kao JSON Lines, CSV, štampani\n"
                 "izvještaj kao PDF i chain.json: sve heševe potrebne da se lanac čitanja arhive ponovo\n"
                 "izračuna nad ovim dokumentima do njenog najnovijeg čitanja. bag-info.txt navodi žurnal i\n"
                 "period.\n\n"
                 "Provjerite ga samo standardnim alatima (naredbe iznad): unzip, sha256sum -c za oba\n"
                 "manifesta, openssl pkeyutl -verify za potpis. Otisak ključa (posljednja naredba) mora biti\n"
                 "onaj koji vam je radnja ranije dala drugim putem: paket potpisan drugim ključem ništa ne\n"
                 "dokazuje. Ključ ovog paketa:\n"
                 "%2\n")
                 .arg(top, fingerprint);
}

} // namespace

BundleWritten WriteEvidenceBundle(const OutputSource &source, const BundleEvidence &evidence, const QString &zipPath)
{
    if (!source.documents.isOpen())
        throw JournalFileError(Said("A bundle needs the result's document index."));
    // Opens the archive read-only only when no database was passed; opened lives until return, so
    // the reference below stays valid.
    std::optional<ArchiveDatabase> opened;
    if (!evidence.database)
        opened.emplace(evidence.archivePath, QString(), ArchiveDatabase::Access::ReadOnly);
    ArchiveDatabase &database = evidence.database ? *evidence.database : *opened;
    const ArchiveJournalSummary journal = JournalOf(database, evidence);
    const ResultDocuments result(source);
    if (result.size() == 0)
        throw JournalFileError(Said("The result holds no document; no bundle is made of it."));

    // The previous bundle's head, where the chain it proves must go on from.
    QString previousHead;
    if (!evidence.previousBundle.isEmpty())
        previousHead = BundleChain::HeadOf(evidence.previousBundle);

    // The reads the bundle carries: from the first that stored a document of
    // the period (or the one after the previous bundle's head) to the newest.
    qint64 start = std::numeric_limits<qint64>::max();
    // start becomes the smallest read id among the matched versions; a result document missing
    // from the archive throws here, before any file is written.
    WalkPeriod(database, journal, result, [&start](const DocumentRow &row, bool inPeriod) {
        if (inPeriod)
            start = qMin(start, row.readId);
    });
    QList<ReadRow> reads;
    database.forEachRead(journal, [&reads](const ReadRow &r) { reads << r; });
    if (!previousHead.isEmpty()) {
        qsizetype at = -1;
        // If the previous head appears more than once, the last occurrence is used.
        for (qsizetype i = 0; i < reads.size(); ++i) {
            if (reads[i].hash.toString() == previousHead)
                at = i;
        }
        if (at < 0)
            throw JournalFileError(Said("The previous bundle's chain head is not in this archive's chain of %1; "
                                        "the bundles would not link.")
                                       .arg(journal.journal.fiscalMemory));
        // Moves start back to the read just after the previous head, so reads between the two
        // bundles are carried: head at read 40, next read 41, period first stored by 45 gives 41.
        if (at + 1 < reads.size())
            start = qMin(start, reads[at + 1].id);
    }

    // The staging folder is removed when work goes out of scope, including on a throw.
    QTemporaryDir work;
    if (!work.isValid())
        throw JournalFileError(CannotCreateText(zipPath, work.errorString()));
    const QString fiscal = journal.journal.fiscalMemory;
    const qint64 first = result.entry(0).number, last = result.entry(result.size() - 1).number;
    // E.g. a sanitised fiscal memory AB12 with documents 101 to 250 gives "ejournal-AB12-101-250".
    const QString top = QStringLiteral("ejournal-%1-%2-%3").arg(SanitizedFileComponent(fiscal)).arg(first).arg(last);
    const QDir bag(work.filePath(top));
    QDir().mkpath(bag.filePath(QStringLiteral("data")));

    // The result as a read writes it.
    const QString journalName = QStringLiteral("data/") + JournalFileName(fiscal);
    // Only the result's lines are copied: line count times record size, from the start of the
    // journal file.
    CopyFile(source.journal.path, source.journal.JournalLineCount * source.journal.recordSize(),
             bag.filePath(journalName));
    const QString indexName = QStringLiteral("data/") + DocumentIndexFileName(fiscal);
    CopyFile(source.documents.path(), QFileInfo(source.documents.path()).size(), bag.filePath(indexName));
    const QString decodedName = QStringLiteral("data/") + DecodedFileName(fiscal);
    WriteDecodedFile(source.journal, bag.filePath(decodedName));
    const QString jsonName = QStringLiteral("data/documents.jsonl");
    {
        // A stdio handle because WriteJsonLines writes to one; on a throw it is closed and the
        // error passed on, and a failing fclose is reported since buffered output is flushed
        // there.
        std::FILE *json = std::fopen(QFile::encodeName(bag.filePath(jsonName)).constData(), "wb");
        if (!json)
            throw JournalFileError(
                CannotCreateText(bag.filePath(jsonName), QString::fromLocal8Bit(std::strerror(errno))));
        try {
            WriteJsonLines(json, source.journal, source.documents, source.serviceLines,
                           {JournalSearch::SummaryText(result.size(), source.journal.JournalLineCount),
                            QStringLiteral("completed"), journal.journal.simulated});
        } catch (...) {
            std::fclose(json);
            throw;
        }
        if (std::fclose(json) != 0)
            throw JournalFileError(
                CannotWriteText(bag.filePath(jsonName), QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString csvName = QStringLiteral("data/report.csv");
    WriteCsvOutput(source, bag.filePath(csvName));
    const QString pdfName = QStringLiteral("data/report.pdf");
    WritePdfOutput(source, bag.filePath(pdfName));

    // The chain, from the archive.
    BundleChain::Writer chain(bag.filePath(QLatin1String(BundleNames::Chain)));
    chain.journal(journal.journal);
    chain.period(first, last, result.size());
    QString previous, head;
    // previous ends as the last non-null hash before start, the link the first carried read chains
    // from.
    for (const ReadRow &r : reads) {
        if (r.id >= start)
            break;
        if (!r.hash.isNull())
            previous = r.hash.toString();
    }
    chain.beginReads(previousHead);
    // Each carried read is written with the hash before it; reads without a hash leave previous
    // and head as they were.
    for (const ReadRow &r : reads) {
        if (r.id < start)
            continue;
        chain.read(r, previous);
        if (!r.hash.isNull())
            previous = head = r.hash.toString();
    }
    // With no hashed read carried, the head stays the last hash before start.
    if (head.isEmpty())
        head = previous;
    chain.beginDocuments();
    qint64 at = 0;
    // Second walk, for the chain's documents: every in-period version plus any version stored by a
    // carried read; service lines only for in-period ones, found by moving at up to the row's
    // number.
    WalkPeriod(database, journal, result, [&](const DocumentRow &row, bool inPeriod) {
        if (row.readId < start && !inPeriod)
            return;
        QList<QByteArray> service;
        if (inPeriod) {
            while (at < result.size() && qint64(result.entry(at).number) < row.number)
                ++at;
            service = result.service(at);
        }
        chain.document(row, inPeriod, service);
    });
    chain.finish(head);

    // The bag's own files.
    const BundleSigning::PublicKey key = BundleSigning::LoadOrCreate(
        evidence.signingKey.isEmpty() ? BundleSigning::DefaultKeyPath() : evidence.signingKey);
    QStringList payload{
        journalName, indexName, decodedName, jsonName, csvName, pdfName, QLatin1String(BundleNames::Chain)};
    // Sorting fixes the order of the payload manifest and of the payload in the zip.
    payload.sort();
    // Payload-Oxum is total bytes, a dot, file count: seven files of 123456 bytes give "123456.7".
    qint64 octets = 0;
    for (const QString &name : payload)
        octets += QFileInfo(bag.filePath(name)).size();
    WriteText(bag.filePath(QStringLiteral("bagit.txt")), "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    WriteText(bag.filePath(QLatin1String(BundleNames::Manifest)), Manifest(bag, payload));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList info{
        QStringLiteral("Bagging-Date: ") + now.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("Bagged-At: ") + now.toString(Qt::ISODate),
        QStringLiteral("Bag-Software-Agent: ") + evidence.programVersion,
        QStringLiteral("External-Identifier: ") + top,
        QStringLiteral("External-Description: ") + source.title,
        QStringLiteral("Journal-Fiscal-Memory: ") + fiscal,
        QStringLiteral("Journal-Client: ") + journal.journal.client,
        QStringLiteral("Journal-Initialised: ") + journal.journal.initDate + QLatin1Char(' ')
            + journal.journal.initTime,
        QStringLiteral("Journal-Simulated: ")
            + (journal.journal.simulated ? QStringLiteral("yes, a simulated journal, not a fiscal record")
                                         : QStringLiteral("no")),
        QStringLiteral("Period-First-Document: %1").arg(first),
        QStringLiteral("Period-Last-Document: %1").arg(last),
        QStringLiteral("Period-Documents: %1").arg(result.size()),
        QStringLiteral("Period-Lines: %1").arg(source.journal.JournalLineCount),
        QStringLiteral("Chain-Head: ") + head,
        QStringLiteral("Previous-Chain-Head: ") + (previousHead.isEmpty() ? QStringLiteral("none") : previousHead),
        QStringLiteral("Signing-Key-Fingerprint: SHA256:") + key.fingerprint,
        QStringLiteral("Payload-Oxum: %1.%2").arg(octets).arg(payload.size()),
    };
    WriteText(bag.filePath(QLatin1String(BundleNames::BagInfo)),
              (info.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    WriteText(bag.filePath(QStringLiteral("README.txt")),
              Readme(key.fingerprint, top, journal.journal.simulated).toUtf8());
    WriteText(bag.filePath(QLatin1String(BundleNames::PublicKey)), key.pem);
    // The tag manifest covers these five; it and its signature stay outside it, and since it
    // hashes the payload manifest, the signature reaches the payload too.
    const QStringList tags{QStringLiteral("README.txt"), QStringLiteral("bag-info.txt"), QStringLiteral("bagit.txt"),
                           QLatin1String(BundleNames::Manifest), QLatin1String(BundleNames::PublicKey)};
    const QByteArray tagManifest = Manifest(bag, tags);
    WriteText(bag.filePath(QLatin1String(BundleNames::TagManifest)), tagManifest);
    WriteText(bag.filePath(QLatin1String(BundleNames::Signature)),
              BundleSigning::Sign(evidence.signingKey.isEmpty() ? BundleSigning::DefaultKeyPath() : evidence.signingKey,
                                  tagManifest));

    // Zip order: tag files, the tag manifest, its signature, then the sorted payload.
    QStringList files = tags;
    files << QLatin1String(BundleNames::TagManifest) << QLatin1String(BundleNames::Signature) << payload;
    BundleZip::Write(zipPath, bag.path(), files, top, now);
    return {key.fingerprint, head, result.size(), source.journal.JournalLineCount};
}

void WriteBundleOutput(const OutputSource &source, const QString &path)
{
    // Without the archive there is no chain to prove, so nothing is written.
    if (!source.evidence)
        throw JournalFileError(Said("A bundle proves the result by the archive's chain: read it with the archive."));
    WriteEvidenceBundle(source, *source.evidence, path);
}
