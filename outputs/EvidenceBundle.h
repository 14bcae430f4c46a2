#pragma once

#include "OutputFormat.h"

#include <QString>

// A period handed over to an inspector: a BagIt bag (RFC 8493), zipped,
// that proves itself with standard tools. data/ holds the result as a read
// writes it (the journal file and its index, the decoded text, the
// documents as JSON Lines, CSV and the printed report as PDF) and
// chain.json, every hash needed to recompute the archive's chain from the
// read before the period's first document to the journal's newest read.
// bagit.txt, bag-info.txt, manifest-sha256.txt and tagmanifest-sha256.txt
// are the standard's (sha256sum -c checks the manifests);
// tagmanifest-sha256.txt.sig is the Ed25519 signature of the tag manifest,
// signing-key.pub.pem the key that checks it, README.txt how, in English
// and Bosnian.

// Where the period's hashes come from, and how it is signed.
struct BundleEvidence
{
    QString archivePath;        // opened read-only
    QString fiscalMemory;       // the journal: its latest of that number...
    QString initDate, initTime; // ...or this one, when given
    QString signingKey;         // empty: the user's own, made on first use
    QString previousBundle;     // empty: the bundle names the head it starts from
    QString programVersion;     // "ejournal-read 1.2"
    // The archive already open (read-only) where the result came from; none:
    // the bundle opens archivePath itself.
    class ArchiveDatabase *database = nullptr;
};

struct BundleWritten
{
    QString fingerprint; // of the signing key's public half
    QString head;        // the chain's head the bundle ends at
    qint64 documents = 0;
    qint64 lines = 0;
};

// Writes the bundle of source (a result of the journal evidence names) to
// zipPath, beside it and put in its place only when whole. Throws
// JournalFileError: the archive cannot be read, a document of the result is
// not in it as it is, the previous bundle's head is not in its chain, a file
// cannot be written.
BundleWritten WriteEvidenceBundle(const OutputSource &source, const BundleEvidence &evidence, const QString &zipPath);

// The chain file's and the bag's fixed names.
namespace BundleNames {
constexpr const char *Chain = "data/chain.json";
constexpr const char *PublicKey = "signing-key.pub.pem";
constexpr const char *Signature = "tagmanifest-sha256.txt.sig";
constexpr const char *TagManifest = "tagmanifest-sha256.txt";
constexpr const char *Manifest = "manifest-sha256.txt";
constexpr const char *BagInfo = "bag-info.txt";
} // namespace BundleNames
