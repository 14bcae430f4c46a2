/*
 * Computes the archive's SHA-256 hashes through OpenSSL's EVP interface. A Sha256 object wraps one
 * digest context; the free functions and ReadHasher feed it a fixed label line and then fields,
 * each ending in "\n", so the byte layout a checker rebuilds is exact. ContentHash covers a
 * document alone, JournalDigest a journal's identity, and DocumentHash binds a content hash to a
 * journal digest and version. ReadHasher starts from the previous read's hash and the read's
 * fields, takes document hashes through addDocument, and yields its hex once through result.
 */
#include "ArchiveHashes.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace ArchiveHashes {

namespace {

// Fetched once: an implicit fetch at every hash would cost more than the hash.
const EVP_MD *Sha256Method()
{
    // A function-local static, so the fetch runs on the first call only; if it returns null, every
    // later constructor throws.
    static EVP_MD *method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return method;
}

void AddLine(Sha256 &hash, QByteArrayView text)
{
    hash.add(text);
    hash.add("\n");
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    // The method is checked before init, which cannot start a digest without one.
    if (!m_context || !Sha256Method() || EVP_DigestInit_ex(m_context, Sha256Method(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available from libcrypto");
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_context, bytes.data(), std::size_t(bytes.size()));
}

QByteArray Sha256::result()
{
    // 32 bytes is SHA-256's length; the array is then cut to the length finalisation reports.
    QByteArray out(32, Qt::Uninitialized);
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(out.data()), &size);
    out.resize(int(size));
    return out;
}

QByteArray ContentHash(quint32 number, quint16 dateWord, quint16 timeWord, quint8 type, qint64 lineCount,
                       const QByteArray &lines, const QList<QByteArray> &service)
{
    Sha256 hash;
    hash.add("ejournal document 1\n");
    // Each field is widened to qint64 so one QByteArray::number overload prints them all in
    // decimal: number 120 adds "120\n".
    for (const qint64 field : {qint64(number), qint64(dateWord), qint64(timeWord), qint64(type), lineCount})
        AddLine(hash, QByteArray::number(field));
    // The lines carry no separator of their own; service lines are length-prefixed, so "ab","c"
    // and "a","bc" hash differently.
    hash.add(lines);
    for (const QByteArray &line : service) {
        AddLine(hash, QByteArray::number(line.size()));
        hash.add(line);
    }
    return hash.result();
}

QByteArray ContentHash(const ArchivedDocument &document)
{
    // join() with no separator gives the same bytes as the archive's one-piece lines, so both
    // overloads agree for one document.
    return ContentHash(document.number, document.dateWord, document.timeWord, document.type, document.lines.size(),
                       document.lines.join(), document.service);
}

QString JournalDigest(const ArchivedJournal &journal)
{
    Sha256 hash;
    hash.add("ejournal journal 2\n");
    for (const QString &field : {journal.fiscalMemory, journal.client, journal.initDate, journal.initTime,
                                 QString::number(journal.lineWidth), QString::number(journal.simulated ? 1 : 0)})
        AddLine(hash, field.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray DocumentHash(const QString &journalDigest, qint64 version, const QByteArray &contentHash)
{
    Sha256 hash;
    hash.add("ejournal document 2\n");
    AddLine(hash, journalDigest.toLatin1());
    AddLine(hash, QByteArray::number(version));
    AddLine(hash, contentHash.toHex());
    return hash.result();
}

ReadHasher::ReadHasher(const QString &previous, const ReadRecord &read) : m_hash(std::make_unique<Sha256>())
{
    // Any scheme other than FirstScheme is hashed with scheme 2's label and fields.
    const bool first = read.scheme == FirstScheme;
    m_hash->add(first ? "ejournal read 1\n" : "ejournal read 2\n");
    QStringList fields{previous};
    if (first)
        fields << read.fiscalMemory << read.initDate << read.initTime;
    else
        fields << read.journalDigest;
    // The order of these fields is what stored hashes were made with; reordering them makes every
    // kept read fail its check.
    fields << read.started << read.ended << read.mode << read.from << read.to << read.outcome << read.reason
           << QString::number(read.documents) << QString::number(read.lines) << read.programVersion;
    if (!first)
        fields << read.deviceDocuments << read.deviceFree;
    for (const QString &field : fields)
        AddLine(*m_hash, field.toUtf8());
}

void ReadHasher::addDocument(const QByteArray &documentHash)
{
    // Hashes are added in hex, one per line, in the order the caller gives, which must be number
    // then version.
    AddLine(*m_hash, documentHash.toHex());
}

QString ReadHasher::result()
{
    // Finalises the digest, so it is called once per ReadHasher.
    return QString::fromLatin1(m_hash->result().toHex());
}

} // namespace ArchiveHashes
