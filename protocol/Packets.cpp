/*
 * Builds the request packets sent to the journal device and decodes its answers into the records.
 * Each builder lays a header and the payload into a packet, marks it ready to send, and records
 * the command code its answer must carry; it then queues the packet at the back, or at the front
 * for get_info_first. Answers 122, 123 and 124 are decoded through the shared answer layouts.
 * Answers 130 and 132 are read from fixed offsets.
 */
#include "Packets.h"

#include "AnswerLayouts.h"

#include "Codecs.h"
#include "CodecErrors.h"
#include "WireOrder.h"

#include <algorithm>
#include <cstring>

using namespace Codecs;

Pusb_cmd CommandQueue::pop()
{
    // An empty queue gives nullptr rather than throwing.
    if (m_packets.empty())
        return nullptr;
    Pusb_cmd packet = std::move(m_packets.front());
    m_packets.pop_front();
    return packet;
}

// ---- Byte access --------------------------------------------------------------

namespace {

// Lays the frame's payload over the record's wire image, so bytes the
// payload does not reach keep the record's values; returns the bytes laid.
template <class Record>
int overlayAnswer(const AnswerFrame &frame, Record &r)
{
    // The record is first written out, so a short frame leaves the fields it does not reach at
    // their old values, not zero. For data_123, a 10-byte payload ends before sys_count at offset
    // 10, so sys_count and doc_type keep their values.
    std::array<quint8, Record::RecordSize> image{};
    PutAnswerFields(r, image.data());
    const int laid = std::min<int>(FramePayloadCarried(frame), Record::RecordSize);
    std::copy_n(FramePayload(frame), laid, image.begin());
    GetAnswerFields(r, image.data());
    return laid;
}

void layOut(Tusb_cmd &packet, quint8 code, const quint8 *payload, int N)
{
    packet.data = {};
    packet.data[2] = 1;
    packet.data[3] = code;
    packet.data[4] = quint8(N);
    if (N > 0)
        std::memcpy(packet.data.data() + RequestHeaderSize, payload, std::size_t(N));
    // The length byte counts header and payload together: a request with no payload is
    // RequestHeaderSize long. N must fit a byte, which every caller here keeps by clamping.
    packet.data[0] = quint8(RequestHeaderSize + N);
    // The answer awaited carries the same command code as the request.
    packet.answer_required = code;
    packet.send_req = true;
    packet.ack_received = 0;
}

Pusb_cmd newPacket(quint8 code, const quint8 *payload, int N)
{
    auto packet = std::make_unique<Tusb_cmd>();
    layOut(*packet, code, payload, N);
    return packet;
}

} // namespace

// ---- Decoders -----------------------------------------------------------------

void DecodeAnswer(const AnswerFrame &frame, data_122 &r)
{
    overlayAnswer(frame, r);
}

void DecodeAnswer(const AnswerFrame &frame, data_123 &r)
{
    overlayAnswer(frame, r);
}

void DecodeAnswer(const AnswerFrame &frame, data_124 &r)
{
    // Counts only the content bytes past the header; a frame shorter than the header gives 0,
    // never a negative length.
    r.content_len = std::max(0, overlayAnswer(frame, r) - data_124::HeaderSize);
}

void DecodeAnswer(const AnswerFrame &frame, data_130 &r)
{
    const quint8 *p = FramePayload(frame);
    r.doc_num = ReadLE<quint32>(p);
    // A frame carrying fewer than 4 bytes gives no text; one carrying more than ContentSize bytes
    // of text is cut to it.
    const int text = std::clamp(FramePayloadCarried(frame) - 4, 0, data_130::ContentSize);
    std::copy_n(p + 4, text, r.content.begin());
    r.content_len = text;
}

void DecodeAnswer(const AnswerFrame &frame, data_132 &r)
{
    // Field by field from fixed payload offsets; the frame always holds them.
    const quint8 *p = FramePayload(frame);
    // Byte orders differ by field: the document count is big-endian, the dates, times and free
    // memory little-endian.
    r.init_date = ReadLE<quint16>(p);
    r.init_time = ReadLE<quint16>(p + 2);
    std::copy_n(p + 4, 5, r.fisc_ser_num.begin());
    std::copy_n(p + 9, 13, r.jour_ser_num.begin());
    r.doc_count = ReadBE<quint32>(p + 22);
    r.free_mem = ReadLE<quint32>(p + 26);
}

// ---- Builders -----------------------------------------------------------------

void get_info_initial(CommandQueue &Queue)
{
    Queue.push(newPacket(CmdIdentity, nullptr, 0));
}

void get_info_first(CommandQueue &Queue)
{
    // Goes to the front, so identity is asked before anything already queued.
    Queue.pushFront(newPacket(CmdIdentity, nullptr, 0));
}

void erase_flash(CommandQueue &Queue)
{
    Queue.push(newPacket(CmdErase, nullptr, 0));
}

void gen_flash(CommandQueue &Queue)
{
    Queue.push(newPacket(CmdGenerate, nullptr, 0));
}

void init_flash(const quint8 *payload, int N, CommandQueue &Queue)
{
    // A negative N sends no payload; an oversized one is cut to MaxRequestPayload.
    Queue.push(newPacket(CmdInitialise, payload, std::clamp(N, 0, MaxRequestPayload)));
}

bool Gen132(CommandQueue &Queue)
{
    // Always gives true.
    get_info_initial(Queue);
    return true;
}

bool Gen131(const QDateTime &ADate, const QDateTime &ATime, const QString &MemNum, const QString &JournalNum,
            CommandQueue &Queue)
{
    try {
        QByteArray payload;
        // Any CodecError from the encoders ends with false, and nothing is queued.
        const quint16 date = EncodeDateVuze(ADate);
        const quint16 time = EncodeTimeVuze(ATime);
        AppendBE(payload, date);
        AppendBE(payload, time);
        // The payload order is: date, time, the first two characters of MemNum (a zero byte when
        // there is only one), the rest of MemNum as BCD, then the journal number's characters.
        if (MemNum.isEmpty())
            return false;
        payload.append(char(MemNum[0].unicode() & 0xFF));
        payload.append(MemNum.size() > 1 ? char(MemNum[1].unicode() & 0xFF) : '\0');
        payload.append(NumStringToBCD(MemNum.mid(2)));
        for (QChar c : JournalNum)
            payload.append(char(c.unicode() & 0xFF));
        // The window limits the entries; a caller that does not must still
        // never overrun the packet.
        if (payload.size() > MaxRequestPayload)
            return false;
        init_flash(reinterpret_cast<const quint8 *>(payload.constData()), int(payload.size()), Queue);
        return true;
    } catch (const CodecError &) {
        return false;
    }
}

void BuildCmdRequest(const TCmd &cmd, Tusb_cmd &packet)
{
    quint8 payload[8] = {};
    int N = 0;
    // Each value is written big-endian at the running offset N, which then advances by the value's
    // size; other commands send an empty payload.
    auto put = [&](auto value) {
        WriteBE(payload + N, value);
        N += int(sizeof value);
    };
    switch (cmd.Cmd) {
    case CmdJournalRange:
        put(cmd.BeginDate);
        put(cmd.BeginTime);
        put(cmd.EndDate);
        put(cmd.EndTime);
        break;
    case CmdDocumentInfo:
    case CmdServiceLines:
        put(quint32(cmd.DocNum));
        break;
    case CmdDocumentLines:
        put(quint32(cmd.DocNum));
        put(cmd.NumLine);
        put(cmd.LineCount);
        break;
    default:
        break;
    }
    layOut(packet, cmd.Cmd, payload, N);
}

QByteArray RequestBytes(quint8 code, const QByteArray &payload)
{
    // A payload longer than MaxRequestPayload is cut short, not refused.
    const int N = std::min<int>(int(payload.size()), MaxRequestPayload);
    return newPacket(code, reinterpret_cast<const quint8 *>(payload.constData()), N)->bytes();
}
