#pragma once

#include <QFile>
#include <QString>

// A file the user named, written whole or not at all: the bytes go to a
// temporary file beside it, which replaces the target only once it is
// complete and on disk. A write that fails (a full disk) or a program that
// dies leaves the earlier file as it was and no partial one under its name.
//
// A target that exists and is not a plain file (a device such as /dev/full,
// a pipe) cannot be replaced: it is written directly, as before. A link is
// followed, so the file it points to is replaced and the link stays.
class AtomicFile
{
public:
    // Creates the temporary file, open for writing without Qt's own buffer.
    // Throws JournalFileError ("Cannot create file ...", naming target).
    explicit AtomicFile(const QString &target);
    // Not committed: the temporary file goes.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    QFile &file() { return m_file; }
    // Where the bytes go: the temporary file, or the target itself when it
    // is written directly. A writer that opens the file by its name (the
    // PDF writer) closes file() and writes here.
    QString writtenPath() const { return m_file.fileName(); }
    bool direct() const { return m_direct; }
    QString target() const { return m_target; }

    // Flushes, syncs and closes the file, then puts it in the target's
    // place. Throws JournalFileError ("Cannot write file ...", naming the
    // target) when any step fails; the temporary file is then removed.
    void commit();
    // Gives up: the temporary file is removed, the target stays as it was.
    void discard();

private:
    QString m_target;
    QString m_final; // the file the target names, links followed
    QFile m_file;
    bool m_direct = false;
    bool m_done = false;
};
