#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The journal a read's documents belong to, as its identity names it. A
// journal initialised again (ERASE, then INIT) keeps its fiscal memory
// number but is another journal: its numbers start again.
struct ArchivedJournal
{
    QString fiscalMemory;
    QString client;
    QString initDate; // as the identity shows them
    QString initTime;
    int lineWidth = 0;
    // Read from the simulated journal device: never a fiscal record.
    bool simulated = false;
};

// One document as it arrived, complete: what the archive keeps of it.
struct ArchivedDocument
{
    quint32 number = 0;
    quint16 dateWord = 0; // host order, as the index keeps them
    quint16 timeWord = 0;
    quint8 type = 0;
    QList<QByteArray> lines;   // the device's bytes, one journal line each
    QList<QByteArray> service; // its service lines, the device's bytes
};

// What a read asked for and how it ended, for its record.
struct ArchivedRead
{
    QString mode; // "numbers", "dates", "all" or "new"
    QString from, to;
    // What the journal's identity said when the read began: the documents
    // it held and its free memory; -1 unknown.
    qint64 deviceDocuments = -1;
    qint64 deviceFree = -1;
};

struct ArchivedReadEnd
{
    QString outcome; // "completed", "cancelled" or "failed"
    QString reason;  // why it failed, in the user's words
    qint64 documents = 0;
    qint64 lines = 0;
};

// Where every read lands besides its journal file. A read opens its record
// with beginRead, stores each document as soon as it is complete and closes
// the record with endRead. Every call throws JournalFileError, naming the
// archive and the reason, when the archive cannot be read or written.
class ReadArchive
{
public:
    virtual ~ReadArchive() = default;

    // Where it is, as the user names it (a file, or a server's address).
    virtual QString path() const = 0;

    // The highest document number kept of the journal; none when it holds
    // nothing of it.
    virtual std::optional<quint32> highestNumber(const ArchivedJournal &journal) = 0;
    virtual void beginRead(const ArchivedJournal &journal, const ArchivedRead &read) = 0;
    // Stores a document of the open read. A copy that equals the one kept
    // changes nothing; one that differs is kept beside it, and said ("Document
    // 120 differs from the copy read on 2026-12-01"). An archive may store
    // the documents after they are handed over: what is returned is what it
    // has said since the last call, of this document or earlier ones.
    virtual QStringList store(const ArchivedDocument &document) = 0;
    // Once every document handed over is stored: the rest of what it said.
    virtual QStringList endRead(const ArchivedReadEnd &end) = 0;
    // How many of the documents 0 .. stored - 1 of the journal it does not hold.
    virtual qint64 missingOf(const ArchivedJournal &journal, qint64 stored) = 0;
};

struct data_132;

// The journal an identity answer names, read with lines of lineWidth.
ArchivedJournal ArchivedJournalOf(const data_132 &identity, int lineWidth);
