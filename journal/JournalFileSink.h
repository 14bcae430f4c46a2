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
#include <map>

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
        const auto pending = m_pending.find(answer.doc_num);
        if (pending == m_pending.end())
            return;
        pending->second.document.lines += lines;
        if (!pending->second.service && pending->second.document.lines.size() >= pending->second.rows)
            storeAndForget(pending);
    }
    void documentHeader(const data_123 &answer) override
    {
        m_index.header(answer);
        if (!m_archive)
            return;
        Pending p;
        p.document.number = answer.doc_num;
        p.document.dateWord = Codecs::SwpEndianW(answer.date);
        p.document.timeWord = Codecs::SwpEndianW(answer.time);
        p.document.type = answer.doc_type;
        p.rows = answer.row_count;
        p.service = answer.sys_count != 0;
        const auto at = m_pending.insert_or_assign(answer.doc_num, p).first;
        if (p.rows == 0 && !p.service)
            storeAndForget(at); // nothing more will come of it
    }
    void serviceLines(quint32 document, qint64 first, qint64 count) override
    {
        m_index.serviceLines(document, qint32(first), quint16(qMin<qint64>(count, 0xFFFF)));
        if (!m_archive)
            return;
        storeBefore(document);
        const auto pending = m_pending.find(document);
        if (pending == m_pending.end())
            return;
        for (qint64 i = first; i < first + count && i < m_serviceLines.size(); ++i)
            pending->second.document.service.append(m_serviceLines[i]);
        storeAndForget(pending); // its service lines come last
    }
    // The read answered everything: what waits (a document whose service
    // answer was empty) is complete too. A read that ended early keeps only
    // what was known complete.
    void readEnded(bool completed)
    {
        if (completed)
            storeBefore(std::numeric_limits<quint32>::max(), true);
        m_pending.clear();
    }
    qint64 documentsStored() const { return m_stored; }

private:
    struct Pending
    {
        ArchivedDocument document;
        int rows = 0;
        bool service = false;
    };
    using PendingMap = std::map<quint32, Pending>;

    void storeBefore(quint32 number, bool including = false)
    {
        while (!m_pending.empty()
               && (m_pending.begin()->first < number || (including && m_pending.begin()->first == number)))
            storeAndForget(m_pending.begin());
    }
    void storeAndForget(PendingMap::iterator at)
    {
        const QStringList notices = m_archive->store(at->second.document);
        ++m_stored;
        m_pending.erase(at);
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
    PendingMap m_pending;
    qint64 m_stored = 0;
};
