/*
 * Checks an extracted bundle and gathers what fails as sentences in a BundleReport. It checks the
 * BagIt declaration, both manifests against the files' hashes, the signature over the tag
 * manifest, and optionally the signing key against a trusted one. It then checks the chain file:
 * the journal's digest, the period's documents re-hashed from the journal file and its index,
 * missing numbers, and each read's hash and link up to the head. A previous bundle, when given,
 * must be one this chain continues from. CheckArchiveAgainst compares an archive's reads and
 * documents with a bundle handed over earlier, so rewritten history shows.
 */
#include "BundleCheck.h"

#include "BundleChain.h"
#include "BundleSigning.h"
#include "BundleZip.h"
#include "EvidenceBundle.h"
#include "archive/ArchiveDatabase.h"
#include "archive/JournalCheck.h"
#include "journal/DocumentIndex.h"
#include "journal/FileNaming.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <limits>
#include <map>

namespace {

QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

// An unreadable file gives empty bytes, so a missing file fails whatever check its contents feed.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A manifest's lines against the files: each listed file's hash, and (for
// the payload) every file of data/ listed.
void CheckManifest(const QDir &bag, const QString &manifest, bool payload, BundleReport &report,
                   QSet<QString> *listed = nullptr)
{
    QFile file(bag.filePath(manifest));
    if (!file.open(QIODevice::ReadOnly)) {
        report.findings << Said("%1 is missing").arg(manifest);
        return;
    }
    QSet<QString> names;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // Each manifest line is a hash, a space, then the file's path relative to the bag.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString hash = line.left(space);
        const QString name = line.mid(space).trimmed();
        names.insert(name);
        // A name that climbs out of the bag or is absolute is reported and never hashed.
        if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/'))) {
            report.findings << Said("%1 names a file outside the bag: %2").arg(manifest, name);
            continue;
        }
        // An empty hash means the file could not be read, so it is reported missing rather than
        // changed.
        const QString actual = BundleChain::Sha256OfFile(bag.filePath(name));
        if (actual.isEmpty())
            report.findings << Said("%1 is missing (%2 lists it)").arg(name, manifest);
        else if (actual != hash)
            report.findings << Said("%1 does not match its hash in %2: it was changed").arg(name, manifest);
    }
    // Only the payload manifest must cover every file under data/, at any depth; relativeFilePath
    // gives the same form of path the manifest uses.
    if (payload) {
        QDirIterator files(bag.filePath(QStringLiteral("data")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString name = bag.relativeFilePath(files.next());
            if (!names.contains(name))
                report.findings << Said("%1 is not in %2").arg(name, manifest);
        }
    }
    // The tag manifest's names are handed back so the caller can check which tag files it covers.
    if (listed)
        *listed = names;
}

// Gives the value after "label:" in bag-info.txt, or empty when the file or the label is missing;
// an empty value then fails any comparison with a non-empty one.
QString BagInfo(const QDir &bag, const char *label)
{
    QFile info(bag.filePath(QLatin1String(BundleNames::BagInfo)));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = QLatin1String(label) + QLatin1Char(':');
    while (!info.atEnd()) {
        const QString line = QString::fromUtf8(info.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

// The period's documents, from the journal file and its index, beside the chain.
class PeriodFiles
{
public:
    // Each journal line takes width + 2 bytes on disk, with CRLF as next() removes it: with width
    // 32, 320 bytes make 10 lines. Anything but an exact multiple, or an index that will not open,
    // leaves the files unusable.
    PeriodFiles(const QDir &bag, const BundleChain::Header &header)
    {
        const QString fiscal = header.journal.fiscalMemory;
        const QString path = bag.filePath(QStringLiteral("data/") + JournalFileName(fiscal));
        const int width = header.journal.lineWidth;
        const qint64 size = QFileInfo(path).size();
        m_journal = JournalFileInfo{path, width, width > 0 ? size / (width + 2) : 0, true};
        m_ok = width > 0 && size % (width + 2) == 0
               && m_index.open(bag.filePath(QStringLiteral("data/") + DocumentIndexFileName(fiscal)),
                               m_journal.JournalLineCount);
    }
    bool ok() const { return m_ok; }
    // The content hash of the next document of the files, which must be number.
    std::optional<QByteArray> next(qint64 number, const QList<QByteArray> &service)
    {
        if (!m_ok || m_at >= m_index.size())
            return std::nullopt;
        const DocumentEntry e = m_index.at(m_at++);
        if (qint64(e.number) != number)
            return std::nullopt;
        QByteArray lines;
        // The CRLFs are stripped before hashing; a document with no lines is hashed with empty
        // line bytes.
        if (e.lineCount > 0)
            lines = ReadJournalBlock(m_journal, e.firstLine, e.lineCount).replace("\r\n", "");
        return ArchiveHashes::ContentHash(e.number, e.dateWord, e.timeWord, e.type, e.lineCount, lines, service);
    }
    // Entries not yet used; anything left after the chain means the journal file holds documents
    // the chain does not list.
    qint64 left() const { return m_ok ? m_index.size() - m_at : 0; }

private:
    JournalFileInfo m_journal;
    DocumentIndex m_index;
    qint64 m_at = 0;
    bool m_ok = false;
};

void CheckChain(const QDir &bag, BundleReport &report)
{
    BundleChain::Header header;
    QList<BundleChain::ChainRead> reads;
    // The reads are read first; the documents are then hashed into them.
    std::map<qint64, std::unique_ptr<ArchiveHashes::ReadHasher>> hashers;
    QList<qint64> changed, unproven, gaps;
    qint64 expected = -1, periodSeen = 0;
    std::optional<PeriodFiles> files;
    bool readsReady = false;
    // Deferred until the first document, or the end, because the header and reads lines come
    // before the documents and must all be parsed before hashing starts; the flag makes the second
    // call do nothing.
    auto ready = [&] {
        if (readsReady)
            return;
        readsReady = true;
        files.emplace(bag, header);
        if (!files->ok())
            report.findings << Said("the journal file or its index in data/ cannot be read as the chain's journal's");
        for (const BundleChain::ChainRead &r : reads) {
            if (!r.hash.isNull())
                hashers[r.id] = std::make_unique<ArchiveHashes::ReadHasher>(r.previous, r.record);
        }
        // Numbering is checked from the period's first number onwards.
        expected = header.first;
    };
    try {
        BundleChain::Read(bag.filePath(QLatin1String(BundleNames::Chain)), header, reads,
                          [&](const BundleChain::ChainDocument &d) {
                              ready();
                              const auto hasher = hashers.find(d.read);
                              if (hasher != hashers.end())
                                  hasher->second->addDocument(d.hash);
                              if (!d.inPeriod)
                                  return;
                              ++periodSeen;
                              // Only a number beyond the expected one opens a gap, so several
                              // versions of one number add none; the list stops at 1000 numbers.
                              if (d.number > expected)
                                  for (qint64 n = expected; n < d.number && gaps.size() < 1000; ++n)
                                      gaps << n;
                              expected = d.number + 1;
                              const auto content = files->next(d.number, d.service);
                              // Reads of the first scheme store the content hash itself; later
                              // schemes bind it to the journal digest and the version through
                              // DocumentHash.
                              const bool v1 = std::any_of(reads.begin(), reads.end(), [&d](const auto &r) {
                                  return r.id == d.read && r.record.scheme == ArchiveHashes::FirstScheme;
                              });
                              if (!content
                                  || (v1 ? *content != d.hash
                                         : ArchiveHashes::DocumentHash(header.digest, d.version, *content) != d.hash))
                                  changed << d.number;
                              // A period document whose read never ended has no hasher, so no
                              // chained hash vouches for it.
                              if (hasher == hashers.end())
                                  unproven << d.number;
                          });
    } catch (const JournalFileError &e) {
        // A chain that cannot be read ends the check with its message; none of the journal's
        // fields are copied into the report.
        report.findings << e.message();
        return;
    }
    // Covers a chain with no documents, where the callback never ran.
    ready();
    report.fiscalMemory = header.journal.fiscalMemory;
    report.client = header.journal.client;
    report.initialised = header.journal.initDate + QLatin1Char(' ') + header.journal.initTime;
    report.simulated = header.journal.simulated;
    report.first = header.first;
    report.last = header.last;
    report.documents = header.documents;
    report.head = header.head;
    report.previousHead = header.previousBundleHead;
    if (ArchiveHashes::JournalDigest(header.journal) != header.digest)
        report.findings << Said("the journal's identity does not match its digest in the chain");
    // Missing numbers after the last document seen, up to the period's end, under the same
    // 1000-number limit.
    if (expected <= header.last)
        for (qint64 n = expected; n <= header.last && gaps.size() < 1000; ++n)
            gaps << n;
    if (!gaps.isEmpty())
        report.findings
            << Said("documents %1 of the period are not in the bundle").arg(JournalCheck::NumbersText(gaps));
    // The count in the chain must equal the period's, and the index must have no entries left
    // over.
    if (periodSeen != header.documents || (files && files->left() != 0))
        report.findings
            << Said("the period's documents in the chain (%1) are not those of its journal file").arg(periodSeen);
    if (!changed.isEmpty())
        report.findings << Said("documents %1 do not match their hashes: the journal file or the chain was changed")
                               .arg(JournalCheck::NumbersText(changed));
    if (!unproven.isEmpty())
        report.findings << Said("documents %1 were stored by a read that never ended: no chained hash covers them")
                               .arg(JournalCheck::NumbersText(unproven));
    // Each read chained to the one before it, ending at the head.
    QString previous = reads.isEmpty() ? QString() : reads.first().previous;
    QString last = previous;
    for (const BundleChain::ChainRead &r : reads) {
        if (r.hash.isNull())
            continue;
        if (r.previous != previous)
            report.findings << Said("read %1 does not follow the read before it in the chain").arg(r.id);
        // Recomputed from the documents fed in above and compared with the stored hash.
        if (hashers[r.id]->result() != r.hash.toString())
            report.findings << Said("read %1 does not match its chained hash").arg(r.id);
        previous = last = r.hash.toString();
    }
    // The last chained hash must equal both the head the chain file names and the one bag-info.txt
    // names.
    if (last != header.head || BagInfo(bag, "Chain-Head") != header.head)
        report.findings << Said("the chain does not end at the head the bundle names");
    if (BagInfo(bag, "Journal-Fiscal-Memory") != header.journal.fiscalMemory)
        report.findings << Said("bag-info.txt names another journal than the chain");
}

} // namespace

BundleReport VerifyBundle(const QString &zipPath, const QString &previousZip, const QByteArray &trustedKeyPem)
{
    BundleReport report;
    QTemporaryDir work;
    // The bundle is extracted into a temporary folder removed when this returns.
    const QDir bag(BundleZip::Extract(zipPath, work.path()));
    if (FileBytes(bag.filePath(QStringLiteral("bagit.txt"))).startsWith("BagIt-Version: 1.0") == false)
        report.findings << Said("bagit.txt is missing or not BagIt 1.0");
    CheckManifest(bag, QLatin1String(BundleNames::Manifest), true, report);
    QSet<QString> tags;
    CheckManifest(bag, QLatin1String(BundleNames::TagManifest), false, report, &tags);
    // These four files must be covered by the tag manifest, since the signature below covers only
    // that manifest.
    for (const char *tag : {"bagit.txt", BundleNames::BagInfo, BundleNames::Manifest, BundleNames::PublicKey}) {
        if (!tags.contains(QLatin1String(tag)))
            report.findings << Said("%1 is not in %2").arg(QLatin1String(tag), QLatin1String(BundleNames::TagManifest));
    }
    // The signature, over the tag manifest, which holds every other hash.
    const QByteArray key = FileBytes(bag.filePath(QLatin1String(BundleNames::PublicKey)));
    report.fingerprint = BundleSigning::FingerprintOf(key);
    if (!BundleSigning::Verify(key, FileBytes(bag.filePath(QLatin1String(BundleNames::TagManifest))),
                               FileBytes(bag.filePath(QLatin1String(BundleNames::Signature)))))
        report.findings << Said("the signature of %1 does not hold").arg(QLatin1String(BundleNames::TagManifest));
    // trusted is set only when a trusted key is given; an empty fingerprint never counts as a
    // match.
    if (!trustedKeyPem.isEmpty()) {
        const QString trusted = BundleSigning::FingerprintOf(trustedKeyPem);
        report.trusted = !trusted.isEmpty() && trusted == report.fingerprint ? 1 : 0;
        if (report.trusted == 0)
            report.findings
                << Said("it is signed with another key than the trusted one (SHA256:%1)").arg(report.fingerprint);
    }
    CheckChain(bag, report);

    // The previous bundle is followed when its head is the previous hash of some read here or the
    // hash of one of this chain's reads.
    if (!previousZip.isEmpty()) {
        // The chain goes on from the previous bundle's head: that head is a
        // read of this chain, or the one its first read follows.
        QString head;
        try {
            head = BundleChain::HeadOf(previousZip);
        } catch (const JournalFileError &e) {
            report.findings << e.message();
            return report;
        }
        BundleChain::Header header;
        QList<BundleChain::ChainRead> reads;
        try {
            // The chain is read again for its reads alone; the documents are ignored.
            BundleChain::Read(bag.filePath(QLatin1String(BundleNames::Chain)), header, reads,
                              [](const BundleChain::ChainDocument &) {});
        } catch (const JournalFileError &) {
            // CheckChain has already put a chain read failure into the findings.
            return report; // said above
        }
        const bool follows = std::any_of(reads.begin(), reads.end(), [&head](const BundleChain::ChainRead &r) {
            return r.previous == head || r.hash.toString() == head;
        });
        if (!follows)
            report.findings << Said("it does not go on from the previous bundle's chain head %1").arg(head);
    }
    return report;
}

// Gives no answer when the bundle's journal is another journal than held (fiscal memory,
// initialisation date and time), otherwise the list of differences, empty when the archive still
// holds everything handed over. A chain file that cannot be read throws JournalFileError.
std::optional<QStringList> CheckArchiveAgainst(ArchiveDatabase &database, const ArchiveJournalSummary &held,
                                               const QString &zipPath)
{
    QStringList findings;
    QTemporaryDir work;
    const QDir bag(BundleZip::Extract(zipPath, work.path()));
    BundleChain::Header header;
    QList<BundleChain::ChainRead> reads;
    QList<qint64> notHeld;
    // What the archive holds now, by journal, number and version.
    std::optional<ArchiveJournalSummary> journal;
    // The bundle's documents are kept in chain order for the merge with the archive's rows below.
    QList<BundleChain::ChainDocument> pending;
    BundleChain::Read(bag.filePath(QLatin1String(BundleNames::Chain)), header, reads,
                      [&pending](const BundleChain::ChainDocument &d) { pending << d; });
    if (held.journal.fiscalMemory != header.journal.fiscalMemory || held.journal.initDate != header.journal.initDate
        || held.journal.initTime != header.journal.initTime)
        return std::nullopt;
    journal = held;
    QHash<qint64, QString> archived;
    // The archive's reads of this journal, read id to hash.
    database.forEachRead(*journal, [&archived](const ReadRow &r) { archived.insert(r.id, r.hash.toString()); });
    for (const BundleChain::ChainRead &r : reads) {
        if (r.hash.isNull())
            continue;
        // Each ended read of the bundle must still exist in the archive under the same id with the
        // same hash; a missing id gives an empty hash and is reported too.
        if (archived.value(r.id) != r.hash.toString())
            findings << Said(
                            "read %1 is not what was handed over (its hash is not the bundle's): the archive's history "
                            "was rewritten after the handover")
                            .arg(r.id);
    }
    // The head handed over must still be one of the archive's read hashes.
    if (!std::any_of(archived.begin(), archived.end(), [&header](const QString &h) { return h == header.head; }))
        findings << Said("the archive's chain no longer passes through the head handed over (%1)").arg(header.head);
    // Every document of the bundle, still held with the same hash.
    qsizetype at = 0;
    // A merge of two lists, both taken in ascending (number, version) order. A bundle entry
    // smaller than the current row is absent from the archive: bundle (5,1),(6,1) against rows
    // (6,1) reports 5 and matches 6.
    database.forEachDocument(journal->id, 0, std::numeric_limits<qint64>::max(), false, [&](const DocumentRow &row) {
        while (at < pending.size()
               && std::pair{pending[at].number, pending[at].version} < std::pair{row.number, row.version})
            notHeld << pending[at++].number;
        if (at < pending.size() && pending[at].number == row.number && pending[at].version == row.version) {
            // A matched version must keep its hash and pass holds, checked against the digest its
            // read recorded, or the bundle's digest when the read recorded none.
            if (pending[at].hash != row.sha256
                || !row.holds(row.readJournalDigest.isEmpty() ? header.digest : row.readJournalDigest))
                notHeld << row.number;
            ++at;
        }
        return true;
    });
    // Bundle entries beyond the archive's last row are not held.
    while (at < pending.size())
        notHeld << pending[at++].number;
    if (!notHeld.isEmpty())
        findings << Said("documents %1 are not held as they were handed over").arg(JournalCheck::NumbersText(notHeld));
    return findings;
}
