#pragma once

#include "DocumentIndex.h"
#include "JournalFile.h"
#include "LineDecoding.h"
#include "ReadArchive.h"
#include "protocol/Codecs.h"
#include "protocol/RequestListExchange.h"

#include <QList>

#include <functional>
#include <limits>
#include <algorithm>
#include <vector>

// Writes the lines of every document-lines answer to the journal file as
// they arrive, so the result never has to fit in memory, and hands every
// document to the archive as soon as it is complete.
class JournalFileSink final : public JournalLineSink
{
public:
    JournalFileSink(JournalFileWriter &file, qint64 &lineCount, int lineWidth, DocumentIndexWriter &index,
                    ReadArchive *archive, const QList<QByteArray> &serviceLines,
                    std::function<void(const QString &)> notice)
        : m_file(file)
        , m_lineCount(lineCount)
        , m_lineWidth(lineWidth)
        , m_index(index)
        , m_archive(archive)
        , m_serviceLines(serviceLines)
        , m_notice(std::move(notice))
    {}
    void documentLines(const data_124 &answer) override
    {
        const qint64 first = m_lineCount;
        const QList<QByteArray> lines = SplitJournalRecord(answer, m_lineWidth);
        for (const QByteArray &line : lines) {
            m_file.writeLine(line);
            ++m_lineCount;
        }
        m_index.lines(answer.doc_num, first, quint32(m_lineCount - first));
        if (!m_archive)
            return;
        // The list asks for the documents in order: the lines of one mean
        // that every document before it has had all its answers.
        storeBefore(answer.doc_num);
        Announced *at = current(answer.doc_num);
        if (!at)
            return;
        m_document.lines += lines;
        if (!at->service && m_document.lines.size() >= at->rows)
            storeNext();
    }
    void documentHeader(const data_123 &answer) override
    {
        m_index.header(answer);
        if (!m_archive)
            return;
        // "All" announces every document before any of its lines come: what
        // is kept of each until then is a few bytes, not a document.
        const Announced a{answer.doc_num,
                          Codecs::SwpEndianW(answer.date),
                          Codecs::SwpEndianW(answer.time),
                          answer.row_count,
                          answer.doc_type,
                          answer.sys_count != 0};
        if (m_announced.size() > m_next && m_announced.back().number >= a.number) {
            // Announced again (an answer repeated after a retry): the later one holds.
            const auto at = std::lower_bound(m_announced.begin() + qsizetype(m_next), m_announced.end(), a.number,
                                             [](const Announced &x, quint32 n) { return x.number < n; });
            if (at != m_announced.end() && at->number == a.number)
                *at = a;
            else
                m_announced.insert(at, a);
        } else {
            m_announced.push_back(a);
        }
        if (a.rows == 0 && !a.service && m_announced.size() == m_next + 1)
            storeNext(); // nothing more will come of it
    }
    void serviceLines(quint32 document, qint64 first, qint64 count) override
    {
        m_index.serviceLines(document, qint32(first), quint16(qMin<qint64>(count, 0xFFFF)));
        if (!m_archive)
            return;
        storeBefore(document);
        if (!current(document))
            return;
        for (qint64 i = first; i < first + count && i < m_serviceLines.size(); ++i)
            m_document.service.append(m_serviceLines[i]);
        storeNext(); // its service lines come last
    }
    // The read answered everything: what waits (a document whose service
    // answer was empty) is complete too. A read that ended early keeps only
    // what was known complete.
    void readEnded(bool completed)
    {
        if (completed)
            storeBefore(std::numeric_limits<quint32>::max(), true);
        m_announced.clear();
        m_next = 0;
        m_document = {};
    }
    qint64 documentsStored() const { return m_stored; }

private:
    // A document announced by its header, as far as the archive needs it
    // until its lines come.
    struct Announced
    {
        quint32 number = 0;
        quint16 dateWord = 0, timeWord = 0;
        quint16 rows = 0;
        quint8 type = 0;
        bool service = false;
    };

    // The next announced document, when it is number's: its lines and
    // service lines gather in m_document.
    Announced *current(quint32 number)
    {
        if (m_next >= m_announced.size() || m_announced[m_next].number != number)
            return nullptr;
        Announced &a = m_announced[m_next];
        if (m_document.number != number || m_document.lines.isEmpty()) {
            m_document.number = a.number;
            m_document.dateWord = a.dateWord;
            m_document.timeWord = a.timeWord;
            m_document.type = a.type;
        }
        return &a;
    }
    void storeBefore(quint32 number, bool including = false)
    {
        while (m_next < m_announced.size()
               && (m_announced[m_next].number < number || (including && m_announced[m_next].number == number))) {
            current(m_announced[m_next].number);
            storeNext();
        }
    }
    void storeNext()
    {
        const QStringList notices = m_archive->store(m_document);
        ++m_stored;
        m_document = {};
        // What was stored is forgotten a block at a time.
        if (++m_next >= 4096) {
            m_announced.erase(m_announced.begin(), m_announced.begin() + qsizetype(m_next));
            m_next = 0;
        }
        for (const QString &notice : notices)
            m_notice(notice);
    }

    JournalFileWriter &m_file;
    qint64 &m_lineCount;
    int m_lineWidth;
    DocumentIndexWriter &m_index;
    ReadArchive *m_archive;
    const QList<QByteArray> &m_serviceLines;
    std::function<void(const QString &)> m_notice;
    std::vector<Announced> m_announced; // in number order; those before m_next are stored
    std::size_t m_next = 0;
    ArchivedDocument m_document; // the next one's lines and service lines, as they come
    qint64 m_stored = 0;
};
