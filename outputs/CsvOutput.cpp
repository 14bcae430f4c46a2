// The result as CSV, for a spreadsheet or a script: a header row, then one
// row a journal line with its document's number, date, time and type and
// the decoded line. RFC 4180: CR LF, every field that holds a comma, a quote
// or a line break quoted, quotes doubled; UTF-8 without a byte-order mark.

#include "OutputFormat.h"

#include "journal/AtomicFile.h"
#include "journal/LineDecoding.h"
#include "protocol/Codecs.h"

#include <QCoreApplication>

namespace {

QByteArray Field(QByteArrayView field)
{
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n'))
        return field.toByteArray();
    QByteArray quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

QByteArray DateOf(quint16 word)
{
    try {
        return Codecs::DecodeDateVuze(word).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    } catch (const std::exception &) {
        return {}; // a word that names no day
    }
}

QByteArray TimeOf(quint16 word)
{
    const int hour = word / 100, minute = word % 100;
    if (hour > 23 || minute > 59)
        return {};
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')).toUtf8();
}

} // namespace

void WriteCsvOutput(const OutputSource &source, const QString &path)
{
    AtomicFile out(path);
    QByteArray block = "number,date,time,type,line\r\n";
    const JournalFileInfo &journal = source.journal;
    qint64 line = 0;
    qint64 document = 0;
    const DocumentIndex &index = source.documents;
    // The index's records stand in the order of the file's lines; one
    // without lines stands where they would be.
    ForEachJournalLine(journal, [&](QByteArrayView raw) {
        while (document < index.size() && index.at(document).firstLine + qint64(index.at(document).lineCount) <= line)
            ++document;
        QByteArray row;
        if (document < index.size() && index.at(document).firstLine <= line) {
            const DocumentEntry e = index.at(document);
            row = QByteArray::number(e.number) + ',' + DateOf(e.dateWord) + ',' + TimeOf(e.timeWord) + ','
                  + QByteArray::number(e.type) + ',';
        } else {
            row = ",,,,"; // a line no document claims
        }
        block += row + Field(ConvertJournalLine(raw, journal.lineWidth).toUtf8()) + "\r\n";
        ++line;
        if (block.size() >= (1 << 16)) {
            WriteAll(out.file(), block, nullptr, path);
            block.clear();
        }
    });
    WriteAll(out.file(), block, nullptr, path);
    out.commit();
}
