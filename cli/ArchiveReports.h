#pragma once

#include <QString>

#include <cstdio>

// The reader's work on the archive alone, without a device: what it holds,
// and whether a journal in it is whole. Errors go to standard error after
// the program's name; the return value is the exit status.
namespace ArchiveReports {

// The archive's journals, one line (or with json one object) a journal.
int List(const QString &archive, bool json, std::FILE *out);

// Checks the journals of fiscalMemory: 0 when whole, 5 when anything was
// found, 2 when the archive holds no such journal, 3 when it cannot be read.
int Verify(const QString &archive, const QString &fiscalMemory, bool json, std::FILE *out);

constexpr int ExitFound = 5;

} // namespace ArchiveReports
