#pragma once

#include "tests/support/JournalFiles.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The archive as its users have it: the reader writes it, sqlite3 and
// another process read it back.

struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// env: settings added to the test's own environment (NAME=value).
inline ProgramRun Program(const QString &program, const QStringList &args, const QString &dir = {},
                          int timeoutMs = 120000, const QStringList &env = {})
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    if (!env.isEmpty())
        p.setEnvironment(QProcess::systemEnvironment() + env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << program.toStdString() << " did not finish";
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

inline QStringList Simulated(quint32 documents, const QStringList &more = {})
{
    return QStringList{QStringLiteral("--simulator"), QStringLiteral("--sim-seed"), QStringLiteral("5"),
                       QStringLiteral("--sim-documents"), QString::number(documents)}
           + more;
}

inline ProgramRun Reader(const QStringList &args, const QString &dir)
{
    return Program(QStringLiteral(EJOURNAL_READ_PATH), args + QStringList{QStringLiteral("--directory"), dir});
}

// sqlite3's answer to one query, its rows as lines.
inline QString Sql(const QString &database, const QString &query)
{
    const ProgramRun r = Program(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database, query});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return r.out.trimmed();
}

// The journal file's lines as the archive keeps them: one after the other.
inline QByteArray WithoutLineEnds(const QByteArray &journal)
{
    QByteArray out = journal;
    out.replace("\r\n", "");
    return out;
}

// Every document the archive holds, number, version and content, as hex.
inline QString Documents(const QString &database)
{
    return Sql(database, QStringLiteral("SELECT number, version, hex(lines) FROM document ORDER BY number, version"));
}

class ArchiveTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("archive.sqlite"));
    QStringList withArchive() const { return {QStringLiteral("--archive"), archive}; }
};
