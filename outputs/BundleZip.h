#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A bundle's zip file, written and read with libarchive: the files of a
// folder under one top folder, as a serialised bag has them. Both throw
// JournalFileError naming the file and the reason.
namespace BundleZip {

// Writes the files (paths relative to folder, in that order) into zipPath
// under top/, each dated at, streamed a block at a time. zipPath is written
// beside itself and put in its place only when whole.
void Write(const QString &zipPath, const QString &folder, const QStringList &files, const QString &top,
           const QDateTime &at);

// Extracts the regular files of zipPath into folder; an entry that is not a
// plain relative path (absolute, with "..", a link or a device) is refused.
// Returns the one top folder's path inside folder.
QString Extract(const QString &zipPath, const QString &folder);

} // namespace BundleZip
