/*
 * Pins the byte layout of the journal protocol's requests and answers. The request builders,
 * Gen131 and Gen132 push packets into a CommandQueue, which each test drains first in, first out
 * and compares with hex strings, while BuildCmdRequest fills a single Tusb_cmd from a TCmd.
 * DecodeAnswer fills the data_1xx records from frames built by MakeFrame, and AnswerPayload turns
 * the same records back into payloads, so both directions are held to the same bytes. Multi-byte
 * fields go most significant first; fields read through SwpEndianW or SwpEndianDW keep device
 * order inside the record, while doc_num, first_doc and the counts are compared as plain numbers.
 */
#include "protocol/Codecs.h"
#include "tests/support/FrameBuilder.h"
#include "protocol/Packets.h"
#include "protocol/AnswerLayouts.h"

#include <gtest/gtest.h>

using namespace Codecs;

namespace {

// Returns the bytes of the next queued packet, or an empty array when pop yields a null pointer,
// so a missing packet fails the comparison instead of crashing the test.
QByteArray popBytes(CommandQueue &q)
{
    const Pusb_cmd p = q.pop();
    return p ? p->bytes() : QByteArray();
}

TEST(Builders, QueueTheirRequestsInOrder)
{
    CommandQueue q;
    get_info_initial(q);
    erase_flash(q);
    gen_flash(q);
    // Each builder appends exactly one packet, and the head's flags are checked before any pop: it
    // waits for a CmdIdentity answer, is marked to be sent and has no acknowledgement yet.
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q.at(0).answer_required, CmdIdentity);
    EXPECT_TRUE(q.at(0).send_req);
    EXPECT_EQ(q.at(0).ack_received, 0);
    EXPECT_EQ(popBytes(q), Hex("05 00 01 84 00"));
    EXPECT_EQ(popBytes(q), Hex("05 00 01 FE 00"));
    EXPECT_EQ(popBytes(q), Hex("05 00 01 FF 00"));
    EXPECT_TRUE(q.empty());
    // Popping an empty queue yields nullptr rather than throwing.
    EXPECT_EQ(q.pop(), nullptr);
}

TEST(Builders, Gen132AlwaysQueuesAnIdentityRequest)
{
    CommandQueue q;
    // Gen132 queues the same five-byte identity request that get_info_initial does.
    EXPECT_TRUE(Gen132(q));
    EXPECT_EQ(popBytes(q), Hex("05 00 01 84 00"));
}

struct RequestCase
{
    const char *name;
    TCmd cmd;
    const char *bytes;
};

TEST(SearchRequests, AreLaidOutMostSignificantFirst)
{
    auto lines = [](qint32 doc, quint16 first, quint8 count) {
        TCmd c;
        c.Cmd = CmdDocumentLines;
        c.DocNum = doc;
        c.NumLine = first;
        c.LineCount = count;
        return c;
    };
    auto byDoc = [](quint8 code, qint32 doc) {
        TCmd c;
        c.Cmd = code;
        c.DocNum = doc;
        return c;
    };
    TCmd range;
    range.Cmd = CmdJournalRange;
    range.BeginDate = 0x1621; // 1 January 2011
    range.BeginTime = 0;
    range.EndDate = 0x179F; // 31 December 2011
    range.EndTime = 2359;

    const RequestCase cases[] = {
        {"lines of document 1000 from 12", lines(1000, 12, 12), "0C 00 01 7C 07 00 00 03 E8 00 0C 0C"},
        {"document 5 header", byDoc(CmdDocumentInfo, 5), "09 00 01 7B 04 00 00 00 05"},
        {"service lines", byDoc(CmdServiceLines, 0x01020304), "09 00 01 82 04 01 02 03 04"},
        {"year 2011", range, "0D 00 01 7A 08 16 21 00 00 17 9F 09 37"},
    };
    for (const auto &c : cases) {
        Tusb_cmd packet;
        packet.data.fill(0xAA); // leftovers of an earlier request must not leak
        BuildCmdRequest(c.cmd, packet);
        EXPECT_EQ(packet.bytes(), Hex(c.bytes)) << c.name;
        // The byte just past the packet must be zero, so the builder clears beyond what it writes
        // and not only the bytes it fills.
        EXPECT_EQ(packet.data[int(packet.size())], 0) << c.name;
        // The request's command is recorded as the answer this packet waits for.
        EXPECT_EQ(packet.answer_required, c.cmd.Cmd) << c.name;
    }
}

TEST(Gen131, QueuesTheInitialisationOfTheExample)
{
    CommandQueue q;
    const QDateTime when(QDate(2011, 9, 9), QTime(10, 5));
    ASSERT_TRUE(Gen131(when, when, QStringLiteral("AB123456"), QStringLiteral("JN12345678901"), q));
    ASSERT_EQ(q.size(), 1);
    const QByteArray bytes = popBytes(q);
    // 27 bytes: the header 1B 00 01 83 16 (27 in all, 22 of them payload), two bytes of date, two
    // of time, the fiscal number, then the 13 journal characters.
    ASSERT_EQ(bytes.size(), 27);
    EXPECT_EQ(bytes.left(5), Hex("1B 00 01 83 16"));
    // Time 10:05 is sent as 1005, that is 03 ED; the two letters go as character codes 41 42 and
    // the digits 123456 are packed two per byte as 12 34 56.
    EXPECT_EQ(bytes.mid(5, 9), Hex("17 29 03 ED 41 42 12 34 56"));
    EXPECT_EQ(bytes.mid(14), QByteArray("JN12345678901"));
}

struct Gen131Case
{
    const char *memNum;
    const char *journal;
    bool queued;
    const char *payloadAfterTime; // hex, when queued
};

TEST(Gen131, HandlesShortAndBadFiscalNumbers)
{
    // The rejected cases queue nothing: an empty number, a non-digit after the two letters, and a
    // 60-character journal number.
    const Gen131Case cases[] = {
        {"", "X", false, ""},
        {"AB12X4", "X", false, ""},
        {"A", "", true, "41 00"}, // one character: second byte 0
        {"AB", "", true, "41 42"},
        {"AB123", "C", true, "41 42 01 23 43"}, // odd digits get a leading 0
        {"AB12", "JJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJ", false, ""}, // would overrun a packet
    };
    const QDateTime when(QDate(2020, 2, 29), QTime(0, 0));
    for (const auto &c : cases) {
        CommandQueue q;
        const bool queued = Gen131(when, when, QString::fromLatin1(c.memNum), QString::fromLatin1(c.journal), q);
        EXPECT_EQ(queued, c.queued) << c.memNum;
        EXPECT_EQ(q.size(), c.queued ? 1 : 0) << c.memNum;
        if (c.queued) {
            // Offset 9 skips the five-byte header and the two-byte date and time, leaving the
            // fiscal number followed by the journal characters, for example C as 43.
            EXPECT_EQ(popBytes(q).mid(9), Hex(c.payloadAfterTime)) << c.memNum;
        }
    }
}

TEST(Gen131, TakesTheLowByteOfWideCharacters)
{
    CommandQueue q;
    const QDateTime when(QDate(2020, 1, 1), QTime(0, 0));
    ASSERT_TRUE(Gen131(when, when, QStringLiteral("ЖA1"), QStringLiteral("Ж"), q));
    // Ж gives its low byte 16, A gives 41, the lone digit 1 packs as 01, and the journal Ж again
    // gives 16.
    EXPECT_EQ(popBytes(q).mid(9), Hex("16 41 01 16")); // U+0416: low byte 16
}

TEST(Decoders, IdentityFieldsKeepTheirOrders)
{
    // payload: date, time, fiscal memory, 13 client bytes, doc_count, free_mem
    QByteArray payload =
        Hex("17 29 03 ED 4B 4C 12 34 56") + QByteArray("CLIENT0000001") + Hex("00 00 01 2C 00 00 10 00");
    data_132 r;
    DecodeAnswer(MakeFrame(CmdIdentity, payload), r);
    // Date and time stay in device order inside the record, so they are swapped before comparing;
    // 03 ED reads as 1005.
    EXPECT_EQ(SwpEndianW(r.init_date), 0x1729);
    EXPECT_EQ(SwpEndianW(r.init_time), 1005);
    EXPECT_EQ(r.fisc_ser_num[0], 0x4B);
    EXPECT_EQ(r.fisc_ser_num[4], 0x56);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.jour_ser_num.data()), 13), QByteArray("CLIENT0000001"));
    // doc_count is compared without swapping: 00 00 01 2C gives 300.
    EXPECT_EQ(r.doc_count, 300u);
    EXPECT_EQ(SwpEndianDW(r.free_mem), 4096u);
}

TEST(Decoders, DocumentInfoAndRangeBecomeNumbers)
{
    data_123 info;
    // doc_num 00 00 03 E8 becomes 1000 and row_count 00 1E becomes 30 with no swap, while the date
    // still needs SwpEndianW.
    DecodeAnswer(MakeFrame(CmdDocumentInfo, {0, 0, 0x03, 0xE8, 0x17, 0x29, 0x05, 0x9B, 0x00, 0x1E, 2, 1}), info);
    EXPECT_EQ(info.doc_num, 1000u);
    EXPECT_EQ(SwpEndianW(info.date), 0x1729);
    EXPECT_EQ(info.row_count, 30);
    EXPECT_EQ(info.sys_count, 2);
    EXPECT_EQ(info.doc_type, 1);

    data_122 range;
    DecodeAnswer(
        MakeFrame(CmdJournalRange, {0x16, 0x21, 0, 0, 0x17, 0x9F, 0x09, 0x37, 0, 0, 0, 100, 0, 0, 0, 102, 0, 0, 1, 0}),
        range);
    EXPECT_EQ(range.first_doc, 100u);
    EXPECT_EQ(range.last_doc, 102u);
    EXPECT_EQ(SwpEndianW(range.start_date), 0x1621);
    // rows_num 00 00 01 00 reads as 256 once swapped.
    EXPECT_EQ(SwpEndianDW(range.rows_num), 256u);
}

// The simulated journal answers with the same field tables the decoders
// read; these are the device's bytes for records the decoders are pinned to
// above, so a field moved in a table fails here and not only on a device.
TEST(AnswerLayouts, EncodeTheDevicesBytes)
{
    data_122 range;
    // The swapped fields are stored in device order and the rest as host numbers, mirroring the
    // decoder tests, so each payload matches their frames byte for byte.
    range.start_date = SwpEndianW(0x1621);
    range.end_date = SwpEndianW(0x179F);
    range.end_time = SwpEndianW(0x0937);
    range.first_doc = 100;
    range.last_doc = 102;
    range.rows_num = SwpEndianDW(256);
    EXPECT_EQ(AnswerPayload(range).toHex(' '),
              Hex("16 21 00 00 17 9F 09 37 00 00 00 64 00 00 00 66 00 00 01 00").toHex(' '));

    data_123 info;
    info.doc_num = 1000;
    info.date = SwpEndianW(0x1729);
    info.time = SwpEndianW(0x059B);
    info.row_count = 30;
    info.sys_count = 2;
    info.doc_type = 1;
    EXPECT_EQ(AnswerPayload(info).toHex(' '), Hex("00 00 03 E8 17 29 05 9B 00 1E 02 01").toHex(' '));

    // The lines answer ends with the content it carries, not the record's size.
    data_124 lines;
    lines.doc_num = 6;
    lines.start_row = 12;
    lines.row_count = 1;
    lines.content.fill('B');
    // Only the first 18 content bytes are emitted, giving 7 header bytes plus 18.
    lines.content_len = 18;
    EXPECT_EQ(AnswerPayload(lines), Hex("00 00 00 06 00 0C 01") + QByteArray(18, 'B'));
}

TEST(Decoders, ShortPayloadLeavesTheRestOfTheRecord)
{
    data_123 info;
    DecodeAnswer(MakeFrame(CmdDocumentInfo, {0, 0, 0, 7, 0x17, 0x29, 0x05, 0x9B, 0x00, 0x1E, 2, 1}), info);
    // This frame carries only the four doc_num bytes; decoding it overwrites them (7 becomes 8)
    // and leaves every later field as the first frame set it.
    DecodeAnswer(MakeFrame(CmdDocumentInfo, {0, 0, 0, 8}), info);
    EXPECT_EQ(info.doc_num, 8u);
    EXPECT_EQ(info.row_count, 30) << "untouched fields keep their values";
    EXPECT_EQ(info.sys_count, 2);
}

TEST(Decoders, LinesAnswerKnowsHowMuchContentItCarried)
{
    data_124 lines;
    // Seven header bytes (doc_num, start_row, row_count), then 216 content bytes, so content_len
    // comes out as 216.
    QByteArray full = Hex("00 00 00 05 00 00 0C") + QByteArray(216, 'A');
    DecodeAnswer(MakeFrame(CmdDocumentLines, full), lines);
    EXPECT_EQ(lines.doc_num, 5u);
    EXPECT_EQ(lines.row_count, 12);
    EXPECT_EQ(lines.content_len, 216);

    // A second, shorter answer: its stale tail is not counted as carried.
    QByteArray shorter = Hex("00 00 00 06 00 0C 01") + QByteArray(18, 'B');
    DecodeAnswer(MakeFrame(CmdDocumentLines, shorter), lines);
    EXPECT_EQ(lines.doc_num, 6u);
    EXPECT_EQ(lines.start_row, 12);
    EXPECT_EQ(lines.content_len, 18);
    // Bytes past content_len still hold the earlier 'A's; only content_len tells where the new
    // content ends.
    EXPECT_EQ(lines.content[17], 'B');
    EXPECT_EQ(lines.content[18], 'A');
}

TEST(Decoders, PayloadLengthBeyondTheFrameIsCut)
{
    // L = 255 claims more than the 250 bytes a frame holds; decoding must
    // stay inside the frame (the sanitizer build watches this).
    for (int L : {0, 4, 7, 249, 250, 251, 255}) {
        // The third argument sets the claimed payload length L independently of the 250 bytes
        // supplied.
        AnswerFrame f = MakeFrame(CmdDocumentLines, QByteArray(250, 'x'), L);
        data_124 lines;
        DecodeAnswer(f, lines);
        // Content is whatever remains of min(L, 250) after the 7-byte header: L 4 gives 0, L 255
        // gives 243.
        EXPECT_EQ(lines.content_len, qMax(0, qMin(L, 250) - 7)) << L;
        data_130 service;
        // Index 3 holds the command byte, so the same frame is decoded again as a service-lines
        // answer.
        f[3] = CmdServiceLines;
        DecodeAnswer(f, service);
        // Service content starts after 4 bytes and is capped at 124: L 250 gives 124, L 7 gives 3.
        EXPECT_EQ(service.content_len, qBound(0, qMin(L, 250) - 4, 124)) << L;
        data_122 range;
        // Range and identity records have only fixed fields; these calls only check that decoding
        // stays inside the frame.
        DecodeAnswer(f, range);
        data_132 id;
        DecodeAnswer(f, id);
    }
}

} // namespace
