#pragma once

#include "archive/ArchiveDatabase.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <functional>

// data/chain.json of a bundle: the journal's identity, the period, the
// reads the bundle carries (their fields, previous and own hashes) and every
// document version those reads stored (number, version, read, hash; the
// period's own with their service lines), in number order. It is one JSON
// object, written an element a line, so that a bundle of any size is
// written and read back a line at a time.
namespace BundleChain {

// SHA-256 of a file in hex, read a block at a time; empty when it cannot be read.
QString Sha256OfFile(const QString &path);

// The chain head a bundle's bag-info.txt names; throws JournalFileError
// when the bundle cannot be read or names none.
QString HeadOf(const QString &zipPath);

class Writer
{
public:
    explicit Writer(const QString &path);
    void journal(const ArchivedJournal &journal);
    void period(qint64 first, qint64 last, qint64 documents);
    // previousBundleHead: the head of the bundle this one goes on from, or empty.
    void beginReads(const QString &previousBundleHead);
    // previous: the hash chained before it.
    void read(const ReadRow &read, const QString &previous);
    void beginDocuments();
    void document(const DocumentRow &row, bool inPeriod, const QList<QByteArray> &service);
    void finish(const QString &head);

private:
    void line(const QByteArray &text);
    QFile m_file;
    QString m_path;
    bool m_firstElement = true;
};

// What a chain file says, read back a line at a time.
struct Header
{
    ArchivedJournal journal;
    QString digest;
    qint64 first = -1, last = -1, documents = 0;
    QString previousBundleHead, head;
};

struct ChainRead
{
    qint64 id = -1;
    QString previous;
    QJsonValue hash; // null: a read that never ended
    ArchiveHashes::ReadRecord record;
};

struct ChainDocument
{
    qint64 number = 0, version = 1, read = -1;
    QByteArray hash;
    bool inPeriod = false;
    QList<QByteArray> service;
};

// Reads path: header and reads first (they are few), then visits every
// document. Throws JournalFileError when the file is not a chain file.
void Read(const QString &path, Header &header, QList<ChainRead> &reads,
          const std::function<void(const ChainDocument &)> &document);

} // namespace BundleChain
