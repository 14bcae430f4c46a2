#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ArchiveDatabase;

// Checks a bundle as an inspector would, with no archive and no device: the
// zip, both manifests, the signature (and whether its key is the one
// trusted), every document of the period against its hash, every read's
// chained hash, the period whole, and the chain going on from a previous
// bundle's head. Reads the bundle a file and a line at a time.
struct BundleReport
{
    QString fiscalMemory, client, initialised;
    bool simulated = false;
    qint64 first = -1, last = -1, documents = 0;
    QString head, previousHead;
    QString fingerprint;  // of the key in the bundle
    int trusted = -1;     // 1 the trusted key, 0 another, -1 none was given
    QStringList findings; // what does not hold, a line each
    bool whole() const { return findings.isEmpty(); }
};

// previousZip: the bundle handed over before, or empty; trustedKeyPem: the
// public key the shop gave (PEM), or empty. Throws JournalFileError only when
// the bundle cannot be read at all.
BundleReport VerifyBundle(const QString &zipPath, const QString &previousZip = {},
                          const QByteArray &trustedKeyPem = {});

struct ArchiveJournalSummary;

// Holds the archive's journal to a bundle handed over: every document of
// the bundle still held with the same hash, every read of it still there
// with the same hash, so the chain still passes through its head. The
// findings, a line each; none when the bundle is of another journal.
std::optional<QStringList> CheckArchiveAgainst(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                                               const QString &zipPath);
