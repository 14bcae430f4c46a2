#pragma once

#include "ReaderOptions.h"
#include "archive/TillStatus.h"

#include <QString>

#include <cstdio>

// The reader's work on the archive alone, without a device: what it holds,
// and whether a journal in it is whole. Errors go to standard error after
// the program's name; the return value is the exit status.
namespace ArchiveReports {

// The archive's journals and their tills' status, one line (or with json
// one object) a journal; 5 when a till needs attention (quiet: only those
// are listed).
int List(const QString &archive, const TillLimits &limits, bool json, bool quiet, std::FILE *out);

// Checks the journals of fiscalMemory: 0 when whole, 5 when anything was
// found, 2 when the archive holds no such journal, 3 when it cannot be read.
// With against (a bundle handed over): also that the archive still holds
// what it handed over, and its chain still passes through its head.
int Verify(const QString &archive, const QString &fiscalMemory, const QString &folder, const QString &against,
           bool json, std::FILE *out);

// The fingerprint of the key bundles are signed with, and where it is; the
// user's own key is made on first use.
int SigningKeyInfo(const QString &keyPath, std::FILE *out);

// Checks a bundle: 0 when everything holds, 5 when anything does not
// (named), 2 when the trusted key cannot be read.
int VerifyBundle(const QString &bundle, const QString &previous, const QString &trustedKey, bool json, std::FILE *out);

// A read of the archive instead of the device: the same files (journal
// file, index, decoded file) and the same output as the device read that
// archived those documents, byte for byte. 0 done, 5 when the archive
// lacks some of the documents asked for (those it holds are written).
int FromArchive(const QString &archive, const ReaderOptions &options, std::FILE *out);

// Copies into archive what source holds and it lacks: 0 done (a summary
// line unless quiet), 3 when either cannot be read or written.
int Merge(const QString &archive, const QString &source, bool quiet, std::FILE *out);

constexpr int ExitFound = 5;

} // namespace ArchiveReports
