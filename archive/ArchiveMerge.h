#pragma once

#include "ArchiveDatabase.h"

#include <QString>
#include <QStringList>

// One archive into another: what the source holds and the target lacks
// (a till's file into the shops' server after a day without network, or one
// server into another), under the rules of a read: a document the target
// keeps with the same content changes nothing, one with other content is
// kept beside it and said, nothing is ever written over. Each journal that
// gets documents gets a read of mode "merge" in the target, chained as any
// read, naming the source; a journal with nothing to copy gets none, so a
// second merge changes nothing at all. A journal keeps its simulated mark.
// A document of the source that does not hold its hash is not copied, and said.
struct MergeOutcome
{
    qint64 journals = 0;  // journals that got documents
    qint64 documents = 0; // document versions copied
    qint64 notCopied = 0; // document versions of the source that do not hold their hashes
    QStringList notices;  // what the target said of copies that differ, and what was not copied
};

// Throws JournalFileError (either archive could not be read or written);
// what was committed before stays.
MergeOutcome MergeArchive(ArchiveDatabase &source, ArchiveDatabase &target);
