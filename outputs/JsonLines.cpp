#include "JsonLines.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "protocol/Codecs.h"
#include "protocol/DeviceCharset.h"
#include "journal/LineDecoding.h"

namespace {

constexpr qsizetype FlushBytes = 1 << 20;

void AppendDate(QByteArray &out, quint16 word)
{
    try {
        const QDate d = Codecs::DecodeDateVuze(word);
        out += '"' + d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '"';
    } catch (const std::exception &) {
        out += "null"; // a word that names no day
    }
}

void AppendTime(QByteArray &out, quint16 word)
{
    const int hour = word / 100, minute = word % 100;
    if (hour > 23 || minute > 59) {
        out += "null";
        return;
    }
    const char text[] = {
        '"', char('0' + hour / 10), char('0' + hour % 10), ':', char('0' + minute / 10), char('0' + minute % 10), '"'};
    out.append(text, sizeof text);
}

// Writes the objects straight to the output's file descriptor, so that what
// reached it is known to the byte: when standard output is a plain file and
// the disk fills, the file is cut back to its last whole object, which every
// JSON Lines reader can take. (stdio would keep the refused bytes and try
// them again at exit, after the cut.)
class Writer
{
public:
    Writer(std::FILE *out, int lineWidth) : m_fd(fileno(out)), m_lineWidth(lineWidth)
    {
        m_buffer.reserve(FlushBytes * 2);
        // What stdio holds goes first, in its place.
        if (const int error = FlushOutput(out))
            throw JournalFileError(CannotWriteOutputText(error));
        struct stat st = {};
        if (fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_wholeUpTo = lseek(m_fd, 0, SEEK_CUR);
    }

    void document(const DocumentEntry &e, const QList<QByteArray> &raw, const QList<QByteArray> &service)
    {
        QByteArray &o = m_buffer;
        o += "{\"number\":" + QByteArray::number(e.number) + ",\"date\":";
        AppendDate(o, e.dateWord);
        o += ",\"time\":";
        AppendTime(o, e.timeWord);
        o += ",\"type\":" + QByteArray::number(e.type) + ",\"lines\":[";
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (i)
                o += ',';
            m_decoded.clear();
            AppendDecodedLineUtf8(m_decoded, raw[i], m_lineWidth);
            AppendJsonString(o, m_decoded);
        }
        o += "],\"raw\":[";
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (i)
                o += ',';
            o += '"' + raw[i].toHex() + '"';
        }
        o += "],\"service\":[";
        for (qsizetype i = 0; i < service.size(); ++i) {
            if (i)
                o += ',';
            QString text;
            for (char c : service[i])
                text += ConvertToBosnian(quint8(c));
            AppendJsonString(o, text.toUtf8());
        }
        o += "]}\n";
        if (o.size() >= FlushBytes)
            flush();
    }

    void raw(const QByteArray &bytes) { m_buffer += bytes; }

    // The buffer holds whole objects only.
    void flush()
    {
        for (qsizetype done = 0; done < m_buffer.size();) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, std::size_t(m_buffer.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                // The objects that reached the file whole stay; the rest of
                // the last one goes.
                const qsizetype lastEnd = done > 0 ? m_buffer.lastIndexOf('\n', done - 1) : -1;
                const off_t whole = m_wholeUpTo + (lastEnd < 0 ? 0 : lastEnd + 1);
                if (m_wholeUpTo >= 0 && ftruncate(m_fd, whole) == 0)
                    lseek(m_fd, whole, SEEK_SET);
                m_buffer.clear();
                throw JournalFileError(CannotWriteOutputText(error));
            }
            done += n;
        }
        if (m_wholeUpTo >= 0)
            m_wholeUpTo += m_buffer.size();
        m_buffer.clear();
    }

private:
    int m_fd;
    off_t m_wholeUpTo = -1; // a plain file: where its last whole object ends
    int m_lineWidth;
    QByteArray m_buffer;
    QByteArray m_decoded;
};

} // namespace

void AppendJsonString(QByteArray &out, QByteArrayView utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (char c : utf8) {
        const auto b = quint8(c);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', Hex[b >> 4], Hex[b & 15]};
            out.append(escape, sizeof escape);
        } else {
            out += c;
        }
    }
    out += '"';
}

int FlushOutput(std::FILE *out)
{
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    // A failure kept from an earlier write leaves errno unset.
    return errno != 0 ? errno : EIO;
}

QString CannotWriteOutputText(int error)
{
    return QStringLiteral("Cannot write standard output. %1").arg(QString::fromLocal8Bit(std::strerror(error)));
}

qint64 WriteJsonLines(std::FILE *out, const JournalFileInfo &journal, const DocumentIndex &documents,
                      const ServiceLines &serviceLines, const JsonSummary &summary, const std::function<bool()> &stop)
{
    Writer writer(out, journal.lineWidth);
    // A signal ends the output between two documents; what was written is
    // whole objects.
    auto document = [&](const DocumentEntry &e, const QList<QByteArray> &raw, const QList<QByteArray> &service) {
        if (stop && stop()) {
            writer.flush();
            throw JsonOutputStopped{};
        }
        writer.document(e, raw, service);
    };
    const qint64 count = documents.size();
    auto serviceOf = [&](const DocumentEntry &e) {
        return e.firstService < 0 ? QList<QByteArray>() : serviceLines.mid(e.firstService, e.serviceCount);
    };
    // The documents in the order of the file; those without lines where
    // they stand.
    qint64 next = 0;
    DocumentEntry current;
    QList<QByteArray> lines;
    qint64 lineNumber = 0;
    auto emitWithoutLines = [&] {
        for (; next < count && (current = documents.at(next)).lineCount == 0; ++next)
            document(current, {}, serviceOf(current));
    };
    emitWithoutLines();
    if (journal.written && journal.JournalLineCount > 0) {
        ForEachJournalLine(journal, [&](QByteArrayView raw) {
            ++lineNumber;
            if (next >= count)
                return; // lines no document claims: none, as the search writes them
            lines.append(raw.toByteArray());
            if (quint32(lines.size()) == current.lineCount) {
                document(current, lines, serviceOf(current));
                lines.clear();
                ++next;
                emitWithoutLines();
            }
        });
    }
    // A search that ended early: the last document as far as it came.
    for (; next < count; ++next) {
        current = documents.at(next);
        document(current, lines, serviceOf(current));
        lines.clear();
    }
    QByteArray tail = "{\"summary\":";
    AppendJsonString(tail, summary.text.toUtf8());
    tail += ",\"documents\":" + QByteArray::number(count) + ",\"lines\":" + QByteArray::number(lineNumber)
            + ",\"outcome\":";
    AppendJsonString(tail, summary.outcome.toUtf8());
    tail += summary.simulated ? ",\"simulated\":true}\n" : ",\"simulated\":false}\n";
    writer.raw(tail);
    writer.flush();
    if (const int error = FlushOutput(out))
        throw JournalFileError(CannotWriteOutputText(error));
    return lineNumber;
}
