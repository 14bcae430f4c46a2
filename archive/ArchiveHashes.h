#pragma once

#include "journal/ReadArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct evp_md_ctx_st; // OpenSSL's EVP_MD_CTX

// The hashes the archive keeps, in one place, so that whoever checks an
// archive computes them exactly as they were written. A read says which
// scheme it and the documents it stored use (journal_read.hash_scheme);
// reads stored before scheme 2 keep scheme 1.
namespace ArchiveHashes {

// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA
// instructions: the archive hashes every byte it checks, and Qt's own
// implementation took three times as long as sha256sum.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void add(QByteArrayView bytes);
    // The 32 bytes; the hash is over after it.
    QByteArray result();

private:
    ::evp_md_ctx_st *m_context;
};

// Scheme 1 bound a document to its content only and a read to the
// documents whose read_id named it: a document moved to another journal, or
// a journal's own fields changed, went unseen. Scheme 2 binds both to the
// journal's identity.
constexpr int FirstScheme = 1;
constexpr int CurrentScheme = 2;

// SHA-256 of a document's content: "ejournal document 1\n", then number,
// date word, time word, type and line count in decimal, each followed by
// "\n", then the lines' bytes one after the other, then each service line
// as its length in decimal, "\n" and its bytes. This is scheme 1's document
// hash, and what two copies of a document are compared by.
QByteArray ContentHash(const ArchivedDocument &document);
// The same over a document as the archive keeps it: its lines in one piece.
QByteArray ContentHash(quint32 number, quint16 dateWord, quint16 timeWord, quint8 type, qint64 lineCount,
                       const QByteArray &lines, const QList<QByteArray> &service);

// SHA-256, in hex, of "ejournal journal 2\n", then the fiscal memory
// number, client number, initialisation date, initialisation time, line
// width and the simulated mark (1 or 0), each followed by "\n".
QString JournalDigest(const ArchivedJournal &journal);

// Scheme 2's document hash: SHA-256 of "ejournal document 2\n", then the
// journal's digest (hex), the version in decimal and the content hash (hex),
// each followed by "\n".
QByteArray DocumentHash(const QString &journalDigest, qint64 version, const QByteArray &contentHash);

// What a read's record says, as its chained hash covers it.
struct ReadRecord
{
    int scheme = CurrentScheme;
    QString fiscalMemory, initDate, initTime; // scheme 1
    QString journalDigest;                    // scheme 2
    QString started, ended;                   // ISO 8601, UTC
    QString mode, from, to;
    QString outcome, reason;
    qint64 documents = 0, lines = 0;
    QString programVersion;
    QString deviceDocuments, deviceFree; // scheme 2: what the identity said, empty when unknown
};

// A read's chained hash, in hex. Scheme 1: SHA-256 of "ejournal read 1\n",
// then the previous read's hash of the same journal (empty for its first),
// fiscal memory number, initialisation date and time, started, ended, mode,
// range from, range to, outcome, reason, documents, lines and program
// version, each followed by "\n", then the hex hash of every document
// version whose read_id is the read's. Scheme 2: "ejournal read 2\n", then
// the previous hash, the journal's digest, started, ended, mode, range from,
// range to, outcome, reason, documents, lines, program version, and the
// device's documents and free memory when the read began (empty when not
// known), each followed by "\n", then the hex hash of every document version
// of that journal and that read. Both take the documents in the order of number and
// version, each hash followed by "\n".
class ReadHasher
{
public:
    ReadHasher(const QString &previous, const ReadRecord &read);
    void addDocument(const QByteArray &documentHash);
    QString result();

private:
    std::unique_ptr<Sha256> m_hash;
};

} // namespace ArchiveHashes
