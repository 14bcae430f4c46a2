#include "JournalFile.h"

#include <QCoreApplication>

#include "AtomicFile.h"
#include "LineDecoding.h"

#include <QFileInfo>

namespace {

constexpr qint64 BufferBytes = 256 * 1024;
// The journal file is written in smaller steps: a full disk is then found
// soon after it fills, not a quarter of a megabyte of reading later.
constexpr qint64 JournalBufferBytes = 64 * 1024;

} // namespace

QString CannotCreateText(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ejournal", "Cannot create file \"%1\". %2").arg(path, reason);
}

QString CannotWriteText(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ejournal", "Cannot write file \"%1\". %2").arg(path, reason);
}

QString CannotReadText(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ejournal", "Cannot read file \"%1\". %2").arg(path, reason);
}

namespace {

JournalFileError CannotWrite(const QFile &file, const QString &shownName = {})
{
    return JournalFileError(CannotWriteText(shownName.isEmpty() ? file.fileName() : shownName, file.errorString()));
}

} // namespace

bool OpenForWriting(QFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void WriteAll(QFile &file, QByteArrayView data, qint64 *written, const QString &shownName)
{
    qint64 done = 0;
    while (done < data.size()) {
        // A short write is the file system's way of saying it is full; the
        // write after it says why.
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            if (written)
                *written = done;
            throw CannotWrite(file, shownName);
        }
        done += n;
    }
    if (written)
        *written = done;
}

void CloseWrittenFile(QFile &file, const QString &shownName)
{
    if (!file.isOpen())
        return;
    if (!file.flush()) {
        const JournalFileError error = CannotWrite(file, shownName);
        file.close();
        throw error;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw CannotWrite(file, shownName);
}

JournalFileWriter::JournalFileWriter(const QString &path, int lineWidth) : m_file(path), m_lineWidth(lineWidth)
{
    if (!OpenForWriting(m_file))
        throw JournalFileError(CannotCreateText(path, m_file.errorString()));
    m_buffer.reserve(JournalBufferBytes + lineWidth + 2);
}

JournalFileWriter::~JournalFileWriter()
{
    try {
        close();
    } catch (const JournalFileError &) {
        // A destructor must not throw; close() is called first wherever the
        // error can still be shown.
    }
}

void JournalFileWriter::writeLine(const QByteArray &line)
{
    const qsizetype n = qMin<qsizetype>(line.size(), m_lineWidth);
    m_buffer.append(line.constData(), n);
    if (n < m_lineWidth)
        m_buffer.append(QByteArray(m_lineWidth - n, ' '));
    m_buffer.append("\r\n", 2);
    ++m_lines;
    if (m_buffer.size() >= JournalBufferBytes)
        flush();
}

void JournalFileWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    qint64 written = 0;
    try {
        WriteAll(m_file, m_buffer, &written);
    } catch (const JournalFileError &) {
        m_buffer.clear();
        // Part of a line would shift every line after it in a later read:
        // the file ends on its last whole line.
        m_bytesOnDisk += written;
        m_bytesOnDisk -= m_bytesOnDisk % (m_lineWidth + 2);
        m_file.resize(m_bytesOnDisk);
        throw;
    }
    m_bytesOnDisk += written;
    m_buffer.clear();
}

void JournalFileWriter::close()
{
    if (!m_file.isOpen())
        return;
    try {
        flush();
    } catch (const JournalFileError &) {
        m_file.close();
        throw;
    }
    CloseWrittenFile(m_file);
}

namespace {

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw JournalFileError(QCoreApplication::translate("ejournal", "Cannot open file \"%1\". %2")
                                   .arg(file.fileName(), file.errorString()));
}

} // namespace

QByteArray ReadJournalBlock(const JournalFileInfo &journal, qint64 first, qint64 count)
{
    count = qMin(count, journal.JournalLineCount - first);
    if (first < 0 || count <= 0)
        return {};
    QFile file(journal.path);
    openForReading(file);
    const qint64 record = journal.recordSize();
    if (!file.seek(first * record))
        return {};
    const QByteArray block = file.read(count * record);
    if (block.isEmpty() && file.error() != QFileDevice::NoError)
        throw JournalFileError(CannotReadText(journal.path, file.errorString()));
    return block;
}

QList<QByteArray> ReadJournalLines(const JournalFileInfo &journal, qint64 first, qint64 last)
{
    QList<QByteArray> lines;
    if (first < 0 || last < first)
        return lines;
    const QByteArray block = ReadJournalBlock(journal, first, last - first + 1);
    const qint64 record = journal.recordSize();
    lines.reserve(block.size() / record);
    for (qint64 at = 0; at + journal.lineWidth <= block.size(); at += record)
        lines.append(block.mid(at, journal.lineWidth));
    return lines;
}

void ForEachJournalLine(const JournalFileInfo &journal, const std::function<void(QByteArrayView)> &visit)
{
    QFile file(journal.path);
    openForReading(file);
    const qint64 record = journal.recordSize();
    const qint64 blockRecords = qMax<qint64>(1, BufferBytes / record);
    QByteArray block;
    for (qint64 left = journal.JournalLineCount; left > 0;) {
        block = file.read(qMin(left, blockRecords) * record);
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw JournalFileError(CannotReadText(journal.path, file.errorString()));
            return;
        }
        for (qint64 at = 0; at + journal.lineWidth <= block.size() && left > 0; at += record, --left)
            visit(QByteArrayView(block.constData() + at, journal.lineWidth));
    }
}

namespace {

// Decoded lines into a file, a block at a time. A block the disk refuses in
// part leaves the file cut back to its last whole line: a half line would
// read as a line of its own.
class DecodedLineWriter
{
public:
    DecodedLineWriter(QFile &out, const QString &shownName) : m_out(out), m_name(shownName)
    {
        m_buffer.reserve(BufferBytes * 2);
    }

    void line(QByteArrayView raw, int lineWidth)
    {
        AppendDecodedLineUtf8(m_buffer, raw, lineWidth);
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= BufferBytes)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        qint64 written = 0;
        try {
            WriteAll(m_out, m_buffer, &written, m_name);
        } catch (const JournalFileError &) {
            const qsizetype lastEnd = written >= 2 ? m_buffer.lastIndexOf("\r\n", written - 2) : -1;
            m_onDisk += lastEnd < 0 ? 0 : lastEnd + 2;
            m_buffer.clear();
            m_out.resize(m_onDisk); // a device cannot be cut, nor needs to be
            throw;
        }
        m_onDisk += written;
        m_buffer.clear();
    }

private:
    QFile &m_out;
    QString m_name;
    QByteArray m_buffer;
    qint64 m_onDisk = 0;
};

// Stopping is an exception inside the visit, which has no other way out.
struct StopWriting
{
};

// Every decoded line of the journal into out; false when every100Lines
// stopped it.
bool WriteDecodedLines(const JournalFileInfo &journal, QFile &out, const QString &shownName,
                       const std::function<bool()> &every100Lines)
{
    DecodedLineWriter writer(out, shownName);
    qint64 done = 0;
    bool stopped = false;
    try {
        ForEachJournalLine(journal, [&](QByteArrayView raw) {
            if (++done % 100 == 0 && every100Lines && every100Lines())
                throw StopWriting{};
            writer.line(raw, journal.lineWidth);
        });
    } catch (const StopWriting &) {
        stopped = true;
    }
    writer.flush();
    return !stopped;
}

} // namespace

bool WriteDecodedFile(const JournalFileInfo &journal, const QString &decodedPath,
                      const std::function<bool()> &every100Lines)
{
    QFile out(decodedPath);
    if (!OpenForWriting(out))
        throw JournalFileError(CannotCreateText(decodedPath, out.errorString()));
    const bool whole = WriteDecodedLines(journal, out, decodedPath, every100Lines);
    CloseWrittenFile(out, decodedPath);
    return whole;
}

void ExportDecodedFile(const JournalFileInfo &journal, const QString &path)
{
    AtomicFile file(path);
    if (journal.written)
        WriteDecodedLines(journal, file.file(), path, {});
    file.commit();
}

QString JournalFileLockPath(const QString &journalPath)
{
    const QFileInfo file(journalPath);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}
