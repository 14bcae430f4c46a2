/*
 * Answers protocol requests the way a journal device would, from documents made by the
 * JournalGenerator. handle checks the frame's length bytes and dispatches on the command byte to a
 * handler. The handler returns the answer frame and a delay in microseconds; a malformed or
 * unknown request gets no answer at all. Erase, generate and initialise change the journal's
 * state, and the other commands only read it. Documents are cached: the last one in m_cached, plus
 * copies that documentInfo keeps within a byte budget so the lines asked next are not generated
 * again.
 */
#include "SimulatedJournal.h"

#include "protocol/AnswerLayouts.h"
#include "protocol/Codecs.h"
#include "protocol/WireOrder.h"

#include <QTime>

using namespace Codecs;

SimulatedJournal::SimulatedJournal(quint64 seed, DeviceType type, quint32 documents)
    : m_generator(seed, type)
    , m_configuredDocuments(documents)
    , m_documents(documents)
{
    // Initialised a few days before the first document.
    const QDate init = m_generator.firstDay().addDays(-3);
    m_identity.initDate = EncodeDateVuze(init);
    m_identity.initTime = EncodeTimeVuze(QTime(9, 5));
    // Two letters come from the seed, and bytes 2 onward hold the BCD form of a six-digit serial.
    m_identity.fiscalMemory = {quint8('A' + seed % 26), quint8('A' + (seed / 26) % 26), 0, 0, 0};
    // Numbers that look issued rather than counted.
    const quint64 serial = (seed * 613457u + 120583u) % 1000000u;
    const QByteArray bcd = NumStringToBCD(QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0')));
    std::copy(bcd.begin(), bcd.end(), m_identity.fiscalMemory.begin() + 2);
    const QByteArray client = QStringLiteral("BA%1")
                                  .arg((seed * 48271u + 4200000000ull) % 100000000000ull, 11, 10, QLatin1Char('0'))
                                  .toLatin1();
    // "BA" plus 11 digits makes exactly the 13 bytes copied.
    std::copy_n(client.constData(), 13, m_identity.clientNumber.begin());
}

AnswerFrame SimulatedJournal::successFrame(quint8 command, const QByteArray &payload)
{
    AnswerFrame f{};
    // The frame starts with its full size in big-endian, then the status, the command and the
    // payload length. A payload over capacity is cut, and the length byte shows the cut size. The
    // remaining bytes stay zero from f{}.
    WriteBE<quint16>(f.data(), AnswerFrameSize);
    f[2] = AnswerStatusSuccess;
    f[3] = command;
    const int n = qMin<int>(int(payload.size()), AnswerPayloadCapacity);
    f[4] = quint8(n);
    std::copy_n(payload.constData(), n, f.begin() + AnswerHeaderSize);
    return f;
}

AnswerFrame SimulatedJournal::errorFrame(quint8 command, quint8 code)
{
    AnswerFrame f{};
    WriteBE<quint16>(f.data(), AnswerFrameSize);
    f[2] = ErrorStatus;
    f[3] = command;
    // Declares two payload bytes; byte 5 stays zero and byte 6 carries the code.
    f[4] = 2;
    f[6] = code;
    return f;
}

void SimulatedJournal::forgetDocuments() const
{
    // Called whenever the document count changes, so no cached or kept document outlives the
    // journal it came from.
    m_cached.reset();
    m_kept.clear();
    m_keptBytes = 0;
}

namespace {

qint64 BytesOf(const SimDocument &d)
{
    qint64 bytes = qint64(sizeof(SimDocument)) + d.serviceText.size();
    for (const QByteArray &line : d.lines)
        bytes += line.size() + qint64(sizeof(QByteArray)) + 16; // the line and its allocation
    return bytes;
}

} // namespace

const SimDocument &SimulatedJournal::document(quint32 i) const
{
    if (const auto kept = m_kept.find(i); kept != m_kept.end()) {
        // Its lines are asked now, one request after another.
        m_keptBytes -= BytesOf(kept->second);
        m_cached = std::move(kept->second);
        m_kept.erase(kept);
        return *m_cached;
    }
    if (!m_cached || m_cached->number != i) {
        m_cached = m_generator.document(i);
        if (m_altered == i && !m_cached->lines.empty()) {
            QByteArray &line = m_cached->lines[m_cached->lines.size() / 2];
            if (!line.isEmpty())
                line[0] = line[0] == 'X' ? 'Y' : 'X';
        }
    }
    return *m_cached;
}

quint32 SimulatedJournal::usedMemory() const
{
    // A fair estimate: the typical receipt is about 26 lines.
    return qMin<quint64>(quint64(m_documents) * 26u * quint64(m_generator.lineWidth()), MemoryCapacity);
}

std::optional<SimulatedJournal::Reply> SimulatedJournal::handle(const QByteArray &request)
{
    // r[0] must equal the whole request size and r[4] the exact payload length. Any other shape
    // goes unanswered.
    if (request.size() < RequestHeaderSize)
        return std::nullopt;
    const auto *r = reinterpret_cast<const quint8 *>(request.constData());
    const int n = r[4];
    if (r[0] != request.size() || RequestHeaderSize + n != request.size())
        return std::nullopt;
    const quint8 *p = r + RequestHeaderSize;

    // A payload shorter than its command needs gets no answer. Initialise checks its own length
    // and answers error 4 instead.
    switch (r[3]) {
    case CmdJournalRange:
        if (n < 8)
            return std::nullopt;
        return journalRange(p);
    case CmdDocumentInfo:
        if (n < 4)
            return std::nullopt;
        return documentInfo(ReadBE<quint32>(p));
    case CmdDocumentLines:
        if (n < 7)
            return std::nullopt;
        return documentLines(ReadBE<quint32>(p), ReadBE<quint16>(p + 4), p[6]);
    case CmdServiceLines:
        if (n < 4)
            return std::nullopt;
        return serviceLines(ReadBE<quint32>(p));
    case CmdInitialise:
        return initialise(p, n);
    case CmdIdentity:
        return identityAnswer();
    case CmdErase: {
        // Erase empties the journal, zeroes the date and time, and fills the fiscal memory and
        // client numbers with 0xFF. Its answer waits m_eraseTimeUs.
        m_documents = 0;
        forgetDocuments();
        m_identity = Identity{};
        m_identity.fiscalMemory.fill(0xFF);
        m_identity.clientNumber.fill(0xFF);
        return Reply{successFrame(CmdErase, {}), m_eraseTimeUs};
    }
    case CmdGenerate:
        // Generate restores the configured count and leaves the identity as it is.
        m_documents = m_configuredDocuments;
        forgetDocuments();
        return Reply{successFrame(CmdGenerate, {}), 0};
    default:
        return std::nullopt;
    }
}

SimulatedJournal::Reply SimulatedJournal::journalRange(const quint8 *p)
{
    const quint32 from = ReadBE<quint32>(p);
    const quint32 to = ReadBE<quint32>(p + 4);
    // The date word goes in the high 16 bits and the time word in the low, so one comparison
    // orders documents. The binary search needs these keys not to fall as i grows.
    auto key = [this](quint32 i) { return quint32(m_generator.dateWord(i)) << 16 | m_generator.timeWord(i); };

    // Documents are stored in time order: both ends by binary search.
    auto firstNotBefore = [&](quint32 k, bool strict) {
        quint32 lo = 0, hi = m_documents;
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            // With strict false this finds the first document whose key is at least k, and with
            // strict true the first whose key exceeds k. For example, keys 10, 20, 20, 30 with
            // from = to = 20 give first 1 and end 3.
            if (strict ? key(mid) <= k : key(mid) < k)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const quint32 first = firstNotBefore(from, false);
    // A range with from after to is empty.
    const quint32 end = from <= to ? firstNotBefore(to, true) : first;
    // An empty range answers a last document below the first.
    const quint32 last = end > first ? end - 1 : first - 1;

    quint32 rows = 0;
    // Each document in the range is generated through m_generator directly, so the caches stay as
    // they are, but the cost grows with the range.
    for (quint32 i = first; end > first && i < end; ++i)
        rows += quint32(m_generator.document(i).lines.size());

    data_122 r;
    // The range's ends go back as the request carried them.
    r.start_date = ReadLE<quint16>(p);
    r.start_time = ReadLE<quint16>(p + 2);
    r.end_date = ReadLE<quint16>(p + 4);
    r.end_time = ReadLE<quint16>(p + 6);
    r.first_doc = first;
    r.last_doc = last;
    r.rows_num = SwpEndianDW(rows);
    const QByteArray payload = AnswerPayload(r);
    return {successFrame(CmdJournalRange, payload), 0};
}

SimulatedJournal::Reply SimulatedJournal::documentInfo(quint32 number)
{
    // A number past the last document answers error code 3, as do the other per-document commands.
    if (number >= m_documents)
        return {errorFrame(CmdDocumentInfo, 3), 0};
    const SimDocument &d = document(number);
    // Its lines come after the information of the rest of the range.
    if (const qint64 bytes = BytesOf(d); m_keptBytes + bytes <= KeptBytesBudget && !m_kept.count(number)) {
        m_kept.emplace(number, d);
        m_keptBytes += bytes;
    }
    data_123 r;
    r.doc_num = d.number;
    r.date = SwpEndianW(d.dateWord);
    r.time = SwpEndianW(d.timeWord);
    r.row_count = quint16(d.lines.size());
    // The service text goes out in lines of the device's width.
    const int width = m_generator.lineWidth();
    // The count is rounded up: 70 bytes at width 32 give (70 + 31) / 32 = 3.
    r.sys_count = quint8(d.serviceText.isEmpty() ? 0 : (d.serviceText.size() + width - 1) / width);
    r.doc_type = quint8(d.type);
    const QByteArray payload = AnswerPayload(r);
    return {successFrame(CmdDocumentInfo, payload), 0};
}

SimulatedJournal::Reply SimulatedJournal::documentLines(quint32 number, quint16 first, quint8 count)
{
    if (number >= m_documents)
        return {errorFrame(CmdDocumentLines, 3), 0};
    const SimDocument &d = document(number);
    const int width = m_generator.lineWidth();
    const int fits = (AnswerPayloadCapacity - data_124::HeaderSize) / width;
    const int available = qMax(0, int(d.lines.size()) - int(first));
    // The count is limited by what is asked, by the lines left from first and by what fits in one
    // answer. A first past the end gives 0 lines, not an error.
    const int rows = qMin(qMin(int(count), available), fits);

    data_124 r;
    r.doc_num = d.number;
    r.start_row = first;
    r.row_count = quint8(rows);
    for (int k = 0; k < rows; ++k) {
        const QByteArray &line = d.lines[std::size_t(first) + std::size_t(k)];
        // Lines go back to back without separators, each one device width long.
        std::copy(line.begin(), line.end(), r.content.begin() + r.content_len);
        r.content_len += int(line.size());
    }
    const QByteArray payload = AnswerPayload(r);
    return {successFrame(CmdDocumentLines, payload), 0};
}

SimulatedJournal::Reply SimulatedJournal::serviceLines(quint32 number)
{
    if (number >= m_documents)
        return {errorFrame(CmdServiceLines, 3), 0};
    const SimDocument &d = document(number);
    QByteArray payload;
    AppendBE<quint32>(payload, d.number);
    // The whole service text goes in one answer, cut to the capacity minus the 4 number bytes.
    payload.append(d.serviceText.left(AnswerPayloadCapacity - 4));
    return {successFrame(CmdServiceLines, payload), 0};
}

SimulatedJournal::Reply SimulatedJournal::identityAnswer() const
{
    QByteArray payload;
    // The payload is 2 + 2 + 5 + 13 + 4 + 4 = 30 bytes.
    AppendBE<quint16>(payload, m_identity.initDate);
    AppendBE<quint16>(payload, m_identity.initTime);
    payload.append(reinterpret_cast<const char *>(m_identity.fiscalMemory.data()), 5);
    payload.append(reinterpret_cast<const char *>(m_identity.clientNumber.data()), 13);
    AppendBE<quint32>(payload, m_documents);
    AppendBE<quint32>(payload, MemoryCapacity - usedMemory());
    return {successFrame(CmdIdentity, payload), 0};
}

SimulatedJournal::Reply SimulatedJournal::initialise(const quint8 *p, int n)
{
    // Layout of the request: date, time, two characters and the BCD digits of
    // the fiscal memory number (five bytes in all), then the client number.
    if (n < 9)
        return {errorFrame(CmdInitialise, 4), 0};
    Identity id;
    id.initDate = ReadBE<quint16>(p);
    id.initTime = ReadBE<quint16>(p + 2);
    std::copy_n(p + 4, 5, id.fiscalMemory.begin());
    // Up to 13 client bytes are taken. Shorter input leaves the rest as Identity's defaults, and
    // bytes beyond 13 are ignored.
    const int clientBytes = qMin(n - 9, 13);
    std::copy_n(p + 9, clientBytes, id.clientNumber.begin());
    // The whole identity is replaced, and the document count stays as it is.
    m_identity = id;
    return {successFrame(CmdInitialise, {}), 0};
}
