#include "JournalFind.h"

#include "protocol/DeviceCharset.h"
#include "JournalTexts.h"
#include "LineDecoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <limits>
#include <string>
#include <vector>

namespace {

// Lines read at a time: a few hundred kilobytes, whatever the result's size.
constexpr qint64 BlockLines = 16384;
constexpr qint64 FirstBlockLines = 64;

using JournalTexts::ClosingLine;

QChar Decoded(int b)
{
    // As the decoded pane shows it.
    return JournalTexts::DecodedChar(b);
}

bool IsMark(int b)
{
    return b == quint8(LogoMark) || b == quint8(SecondGraphicMark);
}

} // namespace

JournalFinder::JournalFinder(const QString &text, int LineWidth) : m_text(text), m_lineWidth(LineWidth)
{
    std::array<char16_t, 256> folded{};
    for (int b = 0; b < 256; ++b) {
        folded[std::size_t(b)] = Decoded(b).toCaseFolded().unicode();
        m_fold[std::size_t(b)] = char(b);
        if (IsMark(b))
            continue; // their lines are searched as text
        for (int first = 0; first < b; ++first) {
            if (!IsMark(first) && folded[std::size_t(first)] == folded[std::size_t(b)]) {
                m_fold[std::size_t(b)] = char(first);
                break;
            }
        }
    }
    for (QChar c : text) {
        const char16_t want = c.toCaseFolded().unicode();
        int byte = -1;
        for (int b = 0; b < 256 && byte < 0; ++b) {
            if (!IsMark(b) && folded[std::size_t(b)] == want)
                byte = quint8(m_fold[std::size_t(b)]);
        }
        if (byte < 0) {
            // A character no device byte decodes to: only the lines with
            // words can hold it.
            m_bytes.clear();
            return;
        }
        m_bytes += char(byte);
    }
    // How far a search may move on, by the folded byte under the end of the
    // text: past it when the text does not hold it.
    const qsizetype m = m_bytes.size();
    m_skip.fill(int(qMax<qsizetype>(1, m)));
    for (qsizetype k = 0; k + 1 < m; ++k)
        m_skip[quint8(m_bytes[k])] = int(m - 1 - k);
}

bool JournalFinder::needsText(QByteArrayView raw) const
{
    return raw == ClosingLine || raw.contains(LogoMark) || raw.contains(SecondGraphicMark);
}

QByteArrayView JournalFinder::folded(QByteArrayView raw, char (&buffer)[256]) const
{
    const qsizetype n = qMin<qsizetype>(raw.size(), sizeof buffer);
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = m_fold[quint8(raw[i])];
    return QByteArrayView(buffer, n);
}

int JournalFinder::indexIn(QByteArrayView raw, int from) const
{
    if (m_text.isEmpty())
        return -1;
    from = qMax(0, from);
    if (needsText(raw))
        return int(ConvertJournalLine(raw, m_lineWidth).indexOf(m_text, from, Qt::CaseInsensitive));
    if (m_bytes.isEmpty())
        return -1;
    char buffer[256];
    return int(folded(raw, buffer).indexOf(m_bytes, from));
}

int JournalFinder::lastIndexIn(QByteArrayView raw, int before) const
{
    // lastIndexOf takes -1 for "from the end"; nothing starts before 0.
    if (m_text.isEmpty() || before <= 0)
        return -1;
    if (needsText(raw)) {
        const QString text = ConvertJournalLine(raw, m_lineWidth);
        return int(text.lastIndexOf(m_text, qMin<qsizetype>(before - 1, text.size()), Qt::CaseInsensitive));
    }
    if (m_bytes.isEmpty())
        return -1;
    char buffer[256];
    const QByteArrayView line = folded(raw, buffer);
    return int(line.lastIndexOf(m_bytes, qMin<qsizetype>(before - 1, line.size())));
}

std::vector<int> JournalFinder::linesThatMayHold(QByteArrayView block, qint64 lines, qint64 record,
                                                 ScanMemory &memory) const
{
    // A line can hold the text only if its folded bytes do, or if it is one
    // of the lines searched as text and its text does. Finding those in the
    // whole block at once, and visiting only them, spares the other lines
    // (nearly all of a large result) a call each.
    std::vector<int> found;
    const qsizetype end = qsizetype(lines * record);
    const char *data = block.data();
    auto lineOf = [&](qsizetype at) { return int(at / record); };
    // The lines with words: their text is searched once for each distinct
    // line (a journal repeats its logo and closing lines in every document).
    auto withWords = [&](int line) {
        const std::string_view raw(data + qsizetype(line) * record, std::size_t(m_lineWidth));
        auto known = memory.textLines.find(raw);
        if (known == memory.textLines.end()) {
            const bool holds = ConvertJournalLine(QByteArrayView(raw.data(), qsizetype(raw.size())), m_lineWidth)
                                   .contains(m_text, Qt::CaseInsensitive);
            known = memory.textLines.emplace(std::string(raw), holds).first;
        }
        if (known->second)
            found.push_back(line);
    };
    for (const char mark : {LogoMark, SecondGraphicMark}) {
        for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, mark, std::size_t(data + end - p))));
             ++p) {
            if ((p - data) % record < m_lineWidth) // not in a line's end
                withWords(lineOf(p - data));
        }
    }
    if (m_lineWidth == ClosingLine.size()) {
        for (qsizetype at = 0; at < end; at += record) {
            if (data[at] == ClosingLine[0] && QByteArrayView(data + at, m_lineWidth) == ClosingLine)
                withWords(lineOf(at));
        }
    }
    // Boyer-Moore-Horspool over the raw bytes, each seen through the fold
    // table: no folded copy of the block is made, and most bytes are
    // skipped, not looked at.
    const qsizetype m = m_bytes.size();
    if (m > 0) {
        const auto *bytes = reinterpret_cast<const quint8 *>(data);
        const auto *want = reinterpret_cast<const quint8 *>(m_bytes.constData());
        const quint8 last = want[m - 1];
        for (qsizetype at = 0; at + m <= end;) {
            const quint8 tail = quint8(m_fold[bytes[at + m - 1]]);
            if (tail == last) {
                qsizetype k = m - 2;
                while (k >= 0 && quint8(m_fold[bytes[at + k]]) == want[k])
                    --k;
                if (k < 0 && at % record + m <= m_lineWidth) // whole, and not across a line's end
                    found.push_back(lineOf(at));
            }
            at += m_skip[tail];
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

template <typename Visit>
bool JournalFinder::scan(const JournalFileInfo &journal, qint64 first, qint64 count, bool backwards,
                         Visit &&visit) const
{
    const qint64 record = journal.recordSize();
    const qint64 end = first + count;
    ScanMemory memory;
    // The next hit is often a few lines on: the blocks start small and grow,
    // so finding it costs little and a whole file still goes in large reads.
    qint64 blockLines = FirstBlockLines;
    for (qint64 done = 0; done < count; blockLines = qMin(BlockLines, blockLines * 4)) {
        const qint64 size = qMin(blockLines, count - done);
        const qint64 start = backwards ? end - done - size : first + done;
        const QByteArray block = ReadJournalBlock(journal, start, size);
        const qint64 lines = qMin(size, qint64(block.size() / record));
        const std::vector<int> candidates = linesThatMayHold(block, lines, record, memory);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const qint64 i = candidates[backwards ? candidates.size() - 1 - k : k];
            if (visit(start + i, QByteArrayView(block.constData() + i * record, journal.lineWidth)))
                return true;
        }
        if (lines < size)
            return false; // the file is shorter than the result says
        done += size;
    }
    return false;
}

JournalHit JournalFinder::next(const JournalFileInfo &journal, qint64 line, int column) const
{
    return find(journal, line, column, false);
}

JournalHit JournalFinder::previous(const JournalFileInfo &journal, qint64 line, int column) const
{
    return find(journal, line, column, true);
}

JournalHit JournalFinder::find(const JournalFileInfo &journal, qint64 line, int column, bool backwards) const
{
    JournalHit hit;
    const qint64 total = journal.written ? journal.JournalLineCount : 0;
    if (m_text.isEmpty() || total == 0)
        return hit;
    constexpr int LineEnd = std::numeric_limits<int>::max();
    if (line < 0 || line >= total) {
        line = backwards ? total - 1 : 0;
        column = backwards ? LineEnd : -1;
    }
    bool wrapped = false;
    auto visit = [&](qint64 at, QByteArrayView raw) {
        const bool start = at == line && !wrapped;
        const int c = backwards ? lastIndexIn(raw, start ? column : LineEnd) : indexIn(raw, start ? column + 1 : 0);
        if (c < 0)
            return false;
        hit = JournalHit{at, c, int(m_text.size()), wrapped};
        return true;
    };
    // From the start to the end of the file in the search's direction, then
    // round from the other end up to the start again.
    const bool found =
        backwards ? scan(journal, 0, line + 1, true, visit) : scan(journal, line, total - line, false, visit);
    if (found)
        return hit;
    wrapped = true;
    if (backwards)
        scan(journal, line, total - line, true, visit);
    else
        scan(journal, 0, line + 1, false, visit);
    return hit;
}
