#include "ArchiveHashes.h"

#include <QCryptographicHash>

namespace ArchiveHashes {

QByteArray DocumentHash(const ArchivedDocument &document)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("ejournal document 1\n");
    for (const qint64 field : {qint64(document.number), qint64(document.dateWord), qint64(document.timeWord),
                               qint64(document.type), qint64(document.lines.size())}) {
        hash.addData(QByteArray::number(field));
        hash.addData("\n");
    }
    for (const QByteArray &line : document.lines)
        hash.addData(line);
    for (const QByteArray &line : document.service) {
        hash.addData(QByteArray::number(line.size()));
        hash.addData("\n");
        hash.addData(line);
    }
    return hash.result();
}

QString ReadHash(const QString &previous, const ReadRecord &read, const QList<QByteArray> &storedDocumentHashes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("ejournal read 1\n");
    const QString fields[] = {previous,
                              read.fiscalMemory,
                              read.initDate,
                              read.initTime,
                              read.started,
                              read.ended,
                              read.mode,
                              read.from,
                              read.to,
                              read.outcome,
                              read.reason,
                              QString::number(read.documents),
                              QString::number(read.lines),
                              read.programVersion};
    for (const QString &field : fields) {
        hash.addData(field.toUtf8());
        hash.addData("\n");
    }
    for (const QByteArray &document : storedDocumentHashes) {
        hash.addData(document.toHex());
        hash.addData("\n");
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace ArchiveHashes
