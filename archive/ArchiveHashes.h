#pragma once

#include "journal/ReadArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The hashes the archive keeps, in one place, so that whoever checks an
// archive computes them exactly as they were written.
namespace ArchiveHashes {

// SHA-256 of a document's content: "ejournal document 1\n", then number,
// date word, time word, type and line count in decimal, each followed by
// "\n", then the lines' bytes one after the other, then each service line
// as its length in decimal, "\n" and its bytes.
QByteArray DocumentHash(const ArchivedDocument &document);

// What a read's record says, as its chained hash covers it.
struct ReadRecord
{
    QString fiscalMemory, initDate, initTime;
    QString started, ended; // ISO 8601, UTC
    QString mode, from, to;
    QString outcome, reason;
    qint64 documents = 0, lines = 0;
    QString programVersion;
};

// SHA-256, in hex, of "ejournal read 1\n", the previous read's hash of the
// same journal (hex, empty for its first read) and "\n", each field of the
// record in the order above followed by "\n", then the hex SHA-256 of every
// document version the read stored, in the order of number and version,
// each followed by "\n".
QString ReadHash(const QString &previous, const ReadRecord &read, const QList<QByteArray> &storedDocumentHashes);

} // namespace ArchiveHashes
