#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The files a read leaves in a folder, as the tests of the programs read
// them back.

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one journal file in dir; empty when there is none, or more than one.
inline QString JournalFileIn(const QString &dir)
{
    const QStringList names = QDir(dir).entryList({QStringLiteral("Original_*.txt")}, QDir::Files);
    return names.size() == 1 ? dir + QLatin1Char('/') + names.first() : QString();
}

// The fiscal memory number a journal file is named after.
inline QString FiscalOf(const QString &journalFile)
{
    return QFileInfo(journalFile).completeBaseName().mid(9);
}
