#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// A result's service lines, in the order its index refers to them (a
// document's first service line and how many). A device read keeps them in
// memory, as its search gathers them; a result taken from the archive
// writes them to a file beside its journal file as it goes, so what it
// costs does not grow with the journal. Outputs read them a document at a
// time either way.
class ServiceLines
{
public:
    ServiceLines() = default;
    // Refers to the list; it must outlive this.
    explicit ServiceLines(const QList<QByteArray> &inMemory) : m_list(&inMemory) {}

    qint64 size() const;
    // Lines first .. first + count - 1; fewer where the result has fewer.
    // Throws JournalFileError when the file cannot be read back.
    QList<QByteArray> mid(qint64 first, qint64 count) const;
    QByteArray value(qint64 i) const;
    // Every line, for a window that keeps them as its search does.
    QList<QByteArray> toList() const { return mid(0, size()); }

    // A file of them in folder, removed when the last copy of this goes.
    // Throws JournalFileError when it cannot be made.
    static ServiceLines InFile(const QString &folder);
    // Appends to a file made by InFile; throws JournalFileError when the
    // disk refuses it.
    void append(const QByteArray &line);
    // What waits in the file's buffer is written: before it is read.
    void flush();

private:
    struct File;
    const QList<QByteArray> *m_list = nullptr;
    std::shared_ptr<File> m_file;
};
