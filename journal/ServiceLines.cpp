/*
 * Keeps a result's service lines either by referring to a list the caller owns or in two temporary
 * files: one holds the line bytes back to back, the other an 8-byte little-endian end offset for
 * each line. append writes to both files and marks them unflushed. mid flushes, then takes the
 * previous line's end as its start and reads each line's own end to cut it out. Copies of a
 * ServiceLines share one File through the shared_ptr, and every file failure throws
 * JournalFileError naming that file.
 */
#include "ServiceLines.h"

#include "JournalFile.h"

#include <QDir>
#include <QtEndian>

// The lines one after the other, and the offset of each line's end, eight
// bytes each, so line i is found with two small reads.
struct ServiceLines::File
{
    QTemporaryFile lines, ends;
    // count is the number of lines appended; written is the total bytes so far, which is the next
    // line's end offset minus its length.
    qint64 count = 0, written = 0;
    // Starts true because a fresh file has nothing buffered; append clears it and flush sets it
    // again.
    bool flushed = true;

    [[noreturn]] static void fail(const QFile &file)
    {
        throw JournalFileError(CannotWriteText(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    [[noreturn]] static void failRead(const QFile &file)
    {
        throw JournalFileError(CannotReadText(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    // What waits in the files' buffers goes to them: before they are read.
    void flush()
    {
        if (flushed)
            return;
        for (QTemporaryFile *f : {&lines, &ends}) {
            if (!f->flush())
                fail(*f);
        }
        flushed = true;
    }
    qint64 endOf(qint64 i)
    {
        if (i < 0)
            return 0;
        uchar bytes[8];
        if (!ends.seek(i * 8) || ends.read(reinterpret_cast<char *>(bytes), 8) != 8)
            failRead(ends);
        return qFromLittleEndian<qint64>(bytes);
    }
};

ServiceLines ServiceLines::InFile(const QString &folder)
{
    ServiceLines out;
    out.m_file = std::make_shared<File>();
    // Both files share this template; QTemporaryFile fills the Xs with a different name for each,
    // and removes each file when it is destroyed.
    const QString pattern = QDir(folder).filePath(QStringLiteral(".ejournal-service-XXXXXX"));
    for (QTemporaryFile *f : {&out.m_file->lines, &out.m_file->ends}) {
        f->setFileTemplate(pattern);
        if (!f->open())
            File::fail(*f);
    }
    return out;
}

void ServiceLines::append(const QByteArray &line)
{
    Q_ASSERT(m_file);
    File &f = *m_file;
    f.written += line.size();
    uchar end[8];
    qToLittleEndian<qint64>(f.written, end);
    if (f.lines.write(line) != line.size())
        File::fail(f.lines);
    if (f.ends.write(reinterpret_cast<const char *>(end), 8) != 8)
        File::fail(f.ends);
    ++f.count;
    f.flushed = false;
}

void ServiceLines::flush()
{
    if (m_file)
        m_file->flush();
}

qint64 ServiceLines::size() const
{
    return m_file ? m_file->count : m_list ? m_list->size() : 0;
}

QList<QByteArray> ServiceLines::mid(qint64 first, qint64 count) const
{
    // Out-of-range or non-positive requests give an empty list, so a default-constructed object
    // (size 0) never reaches the null m_file below.
    if (first < 0 || count <= 0 || first >= size())
        return {};
    count = qMin(count, size() - first);
    if (m_list)
        return m_list->mid(first, count);
    File &f = *m_file;
    // Appended bytes may still sit in the write buffers; reading without flushing would see short
    // files and throw.
    f.flush();
    QList<QByteArray> out;
    out.reserve(count);
    qint64 start = f.endOf(first - 1);
    if (!f.lines.seek(start))
        File::failRead(f.lines);
    for (qint64 i = first; i < first + count; ++i) {
        const qint64 end = f.endOf(i);
        // The lines lie back to back, so after one seek each line is read straight on from the end
        // of the one before.
        const QByteArray line = f.lines.read(end - start);
        if (line.size() != end - start)
            File::failRead(f.lines);
        out << line;
        start = end;
    }
    return out;
}

QByteArray ServiceLines::value(qint64 i) const
{
    // An index out of range gives an empty QByteArray, the same as an empty line.
    const QList<QByteArray> one = mid(i, 1);
    return one.isEmpty() ? QByteArray() : one.first();
}
