#pragma once

#include "Packets.h"
#include "WireOrder.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>

// Where each field of a journal answer stands on the wire, written once.
// The protocol decodes answers with these tables and the simulated journal
// encodes its answers with the same ones, so a layout cannot be right on one
// side of the wire and wrong on the other. (The byte fixtures in the tests
// are what ties the tables to the real device.)

enum class FieldOrder {
    Number, // most significant byte first on the wire, a plain number after decoding
    Device, // keeps the wire bytes as this little-endian host reads them
    Bytes,  // an array of bytes, copied as it stands
};

template <class Record, class T>
struct WireField
{
    T Record::*member;
    int offset;
    FieldOrder order;
};
template <class Record, class T>
WireField(T Record::*, int, FieldOrder) -> WireField<Record, T>;

template <class Record>
struct AnswerLayout; // one specialisation a record: its fields, in wire order

template <>
struct AnswerLayout<data_122>
{
    static constexpr std::tuple fields{
        WireField{&data_122::start_date, 0, FieldOrder::Device},
        WireField{&data_122::start_time, 2, FieldOrder::Device},
        WireField{&data_122::end_date, 4, FieldOrder::Device},
        WireField{&data_122::end_time, 6, FieldOrder::Device},
        WireField{&data_122::first_doc, 8, FieldOrder::Number},
        WireField{&data_122::last_doc, 12, FieldOrder::Number},
        WireField{&data_122::rows_num, 16, FieldOrder::Device},
    };
};

// clang-format off
template <>
struct AnswerLayout<data_123>
{
    static constexpr std::tuple fields{
        WireField{&data_123::doc_num, 0, FieldOrder::Number},
        WireField{&data_123::date, 4, FieldOrder::Device},
        WireField{&data_123::time, 6, FieldOrder::Device},
        WireField{&data_123::row_count, 8, FieldOrder::Number},
        WireField{&data_123::sys_count, 10, FieldOrder::Number},
        WireField{&data_123::doc_type, 11, FieldOrder::Number},
    };
};
// clang-format on

// The lines answer: a header, then as many content bytes as the answer
// carries (content_len), never more than the record holds.
template <>
struct AnswerLayout<data_124>
{
    static constexpr std::tuple fields{
        WireField{&data_124::doc_num, 0, FieldOrder::Number},
        WireField{&data_124::start_row, 4, FieldOrder::Number},
        WireField{&data_124::row_count, 6, FieldOrder::Number},
        WireField{&data_124::content, data_124::HeaderSize, FieldOrder::Bytes},
    };
};

namespace AnswerLayoutDetail {

template <class T>
struct IsByteArray : std::false_type
{
};
template <std::size_t N>
struct IsByteArray<std::array<quint8, N>> : std::true_type
{
};

template <class Record, class T>
void put(const Record &r, const WireField<Record, T> &f, quint8 *bytes)
{
    if constexpr (IsByteArray<T>::value)
        std::copy((r.*f.member).begin(), (r.*f.member).end(), bytes + f.offset);
    else if (f.order == FieldOrder::Device)
        WriteLE<T>(bytes + f.offset, r.*f.member);
    else
        WriteBE<T>(bytes + f.offset, r.*f.member);
}

template <class Record, class T>
void get(Record &r, const WireField<Record, T> &f, const quint8 *bytes)
{
    if constexpr (IsByteArray<T>::value)
        std::copy_n(bytes + f.offset, (r.*f.member).size(), (r.*f.member).begin());
    else if (f.order == FieldOrder::Device)
        r.*f.member = ReadLE<T>(bytes + f.offset);
    else
        r.*f.member = ReadBE<T>(bytes + f.offset);
}

} // namespace AnswerLayoutDetail

// Writes every field of r at its place in bytes (Record::RecordSize of them).
template <class Record>
void PutAnswerFields(const Record &r, quint8 *bytes)
{
    std::apply([&](const auto &...f) { (AnswerLayoutDetail::put(r, f, bytes), ...); }, AnswerLayout<Record>::fields);
}

// Reads every field of r from its place in bytes (Record::RecordSize of them).
template <class Record>
void GetAnswerFields(Record &r, const quint8 *bytes)
{
    std::apply([&](const auto &...f) { (AnswerLayoutDetail::get(r, f, bytes), ...); }, AnswerLayout<Record>::fields);
}

// The payload of an answer as the device sends it: the whole record, or for
// the lines answer its header and the content it carries.
template <class Record>
QByteArray AnswerPayload(const Record &r)
{
    QByteArray payload(Record::RecordSize, '\0');
    PutAnswerFields(r, reinterpret_cast<quint8 *>(payload.data()));
    if constexpr (std::is_same_v<Record, data_124>)
        payload.truncate(data_124::HeaderSize + std::clamp(r.content_len, 0, data_124::ContentSize));
    return payload;
}
