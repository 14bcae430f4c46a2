/*
 * Writes and reads a bundle's chain file, one JSON object laid out with one element per line.
 * Writer emits the format key, journal and period, then a reads array, then a documents array,
 * then the head and the closing brace. Its methods must be called in that order: journal, period,
 * beginReads, read for each read, beginDocuments, document for each document, finish. That order
 * is what makes the brackets and commas come out right. Read walks the lines, wraps each header
 * line as a small object of its own, and parses each array element alone. It hands the documents
 * to a callback instead of collecting them. Sha256OfFile and HeadOf are the helpers bundle checks
 * use.
 */
#include "BundleChain.h"

#include "BundleZip.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace BundleChain {

namespace {

// Written into the first line; Read rejects any element it meets before a format line with this
// exact value, and a file that has none.
constexpr const char *Format = "ejournal chain 1";

QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

QByteArray Compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonValue Text(const QString &text)
{
    return QJsonValue(text);
}

} // namespace

// Reads 64 KiB blocks so a large file is hashed without being loaded; an empty result stands for
// "cannot be read", which callers report as a missing file.
QString Sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ArchiveHashes::Sha256 hash;
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        hash.add(QByteArrayView(block.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString HeadOf(const QString &zipPath)
{
    // The bundle is extracted into a temporary folder that is removed when this returns, whichever
    // way it returns.
    QTemporaryDir work;
    const QString bag = BundleZip::Extract(zipPath, work.path());
    QFile info(bag + QStringLiteral("/bag-info.txt"));
    if (info.open(QIODevice::ReadOnly)) {
        while (!info.atEnd()) {
            const QString line = QString::fromUtf8(info.readLine()).trimmed();
            // The first Chain-Head line wins; mid(11) skips the label and its colon before
            // trimming the value.
            if (line.startsWith(QLatin1String("Chain-Head:")))
                return line.mid(11).trimmed();
        }
    }
    // Reached when bag-info.txt cannot be opened or holds no Chain-Head line.
    throw JournalFileError(Said("\"%1\" names no chain head: it is not a bundle of this program.").arg(zipPath));
}

Writer::Writer(const QString &path) : m_file(path), m_path(path)
{
    if (!OpenForWriting(m_file))
        throw JournalFileError(CannotCreateText(path, m_file.errorString()));
    // The object's opening brace and the format key share the first line, which Read handles by
    // dropping the brace.
    line(QByteArray("{\"format\":\"") + Format + "\",");
}

void Writer::line(const QByteArray &text)
{
    WriteAll(m_file, text + '\n', nullptr, m_path);
}

void Writer::journal(const ArchivedJournal &j)
{
    QJsonObject o{{QStringLiteral("fiscal_memory"), j.fiscalMemory},
                  {QStringLiteral("client"), j.client},
                  {QStringLiteral("initialization_date"), j.initDate},
                  {QStringLiteral("initialization_time"), j.initTime},
                  {QStringLiteral("line_width"), j.lineWidth},
                  {QStringLiteral("simulated"), j.simulated},
                  {QStringLiteral("digest"), ArchiveHashes::JournalDigest(j)}};
    // Every header key ends with a comma because more keys always follow; only the head line
    // written by finish closes the object.
    line("\"journal\":" + Compact(o) + ',');
}

void Writer::period(qint64 first, qint64 last, qint64 documents)
{
    QJsonObject o{
        {QStringLiteral("first"), first}, {QStringLiteral("last"), last}, {QStringLiteral("documents"), documents}};
    line("\"period\":" + Compact(o) + ',');
}

void Writer::beginReads(const QString &previousBundleHead)
{
    // Encoding a one-element array and stripping its brackets gives the value as a JSON string
    // with proper quoting and escapes: ["abc"] becomes "abc", and an empty head becomes "".
    line("\"previous_bundle_head\":"
         + QJsonDocument(QJsonArray{previousBundleHead}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ',');
    line("\"reads\":[");
    // Commas lead each element after the first rather than trail it, so an element is written
    // without knowing whether another follows.
    m_firstElement = true;
}

void Writer::read(const ReadRow &r, const QString &previous)
{
    const ArchiveHashes::ReadRecord &x = r.record;
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("scheme"), x.scheme},
                  {QStringLiteral("previous"), previous},
                  {QStringLiteral("journal_digest"), x.journalDigest},
                  {QStringLiteral("started"), x.started},
                  {QStringLiteral("ended"), x.ended},
                  {QStringLiteral("mode"), x.mode},
                  {QStringLiteral("from"), x.from},
                  {QStringLiteral("to"), x.to},
                  {QStringLiteral("outcome"), x.outcome},
                  {QStringLiteral("reason"), x.reason},
                  {QStringLiteral("documents"), x.documents},
                  {QStringLiteral("lines"), x.lines},
                  {QStringLiteral("program_version"), x.programVersion},
                  {QStringLiteral("device_documents"), x.deviceDocuments},
                  {QStringLiteral("device_free"), x.deviceFree},
                  {QStringLiteral("hash"), r.hash.isNull() ? QJsonValue() : Text(r.hash.toString())}};
    line((m_firstElement ? QByteArray() : QByteArray(",")) + Compact(o));
    m_firstElement = false;
}

void Writer::beginDocuments()
{
    // Closes the reads array; Read takes this "]," line as the return to header keys.
    line("],");
    line("\"documents\":[");
    m_firstElement = true;
}

void Writer::document(const DocumentRow &row, bool inPeriod, const QList<QByteArray> &service)
{
    QJsonObject o{{QStringLiteral("number"), row.number},
                  {QStringLiteral("version"), row.version},
                  {QStringLiteral("read"), row.readId},
                  {QStringLiteral("hash"), QString::fromLatin1(row.sha256.toHex())}};
    // Only documents of the period carry the period flag and their service lines, hex-encoded so
    // any byte survives JSON.
    if (inPeriod) {
        o.insert(QStringLiteral("period"), true);
        QJsonArray lines;
        for (const QByteArray &s : service)
            lines.append(QString::fromLatin1(s.toHex()));
        o.insert(QStringLiteral("service"), lines);
    }
    line((m_firstElement ? QByteArray() : QByteArray(",")) + Compact(o));
    m_firstElement = false;
}

void Writer::finish(const QString &head)
{
    line("],");
    // The head is the last key and its line ends the object with the closing brace.
    line("\"head\":" + QJsonDocument(QJsonArray{head}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '}');
    CloseWrittenFile(m_file, m_path);
}

void Read(const QString &path, Header &header, QList<ChainRead> &reads,
          const std::function<void(const ChainDocument &)> &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JournalFileError(Said("The bundle's chain cannot be read: %1").arg(file.errorString()));
    // Every structural error reports the line number reached, counting blank lines too, and the
    // file's name without its folder.
    auto bad = [&path](qint64 line) {
        return JournalFileError(Said("The bundle's chain is not one this program wrote (line %1 of %2).")
                                    .arg(line)
                                    .arg(QFileInfo(path).fileName()));
    };
    // Head covers the keys between arrays; Reads and Documents decide what an element line
    // becomes.
    enum class In { Head, Reads, Documents } in = In::Head;
    qint64 number = 0;
    bool formatSeen = false;
    while (!file.atEnd()) {
        QByteArray text = file.readLine().trimmed();
        ++number;
        if (text.isEmpty())
            continue;
        // A line is handled as a key when no array is open, when it starts with a quote, or when
        // it closes an array; element lines inside an array start with a brace or a comma.
        if (in == In::Head || text.startsWith('"') || text == "]," || text == "]}") {
            if (text == "],") {
                in = In::Head;
                continue;
            }
            // A key and its value: parsed as an object of its own.
            if (text.endsWith(','))
                text.chop(1);
            if (text.startsWith('{'))
                text = text.mid(1);
            // The "}}" test keeps a closing brace that belongs to an object value, and the
            // startsWith test limits the chop to the head line, whose value is a string.
            if (text.endsWith('}') && !text.endsWith("}}") && text.startsWith("\"head\""))
                text.chop(1);
            // An opening array line such as "reads":[ becomes "reads":[] so it parses; the
            // elements follow on their own lines.
            if (text.endsWith('['))
                text += ']';
            const QJsonDocument parsed = QJsonDocument::fromJson("{" + text + "}");
            if (!parsed.isObject())
                throw bad(number);
            const QJsonObject o = parsed.object();
            // formatSeen follows the last format line met; only the exact Format value turns it
            // on.
            if (o.contains(QStringLiteral("format"))) {
                formatSeen = o.value(QStringLiteral("format")).toString() == QLatin1String(Format);
            } else if (o.contains(QStringLiteral("journal"))) {
                const QJsonObject j = o.value(QStringLiteral("journal")).toObject();
                header.journal.fiscalMemory = j.value(QStringLiteral("fiscal_memory")).toString();
                header.journal.client = j.value(QStringLiteral("client")).toString();
                header.journal.initDate = j.value(QStringLiteral("initialization_date")).toString();
                header.journal.initTime = j.value(QStringLiteral("initialization_time")).toString();
                header.journal.lineWidth = j.value(QStringLiteral("line_width")).toInt();
                header.journal.simulated = j.value(QStringLiteral("simulated")).toBool();
                header.digest = j.value(QStringLiteral("digest")).toString();
            } else if (o.contains(QStringLiteral("period"))) {
                const QJsonObject p = o.value(QStringLiteral("period")).toObject();
                // first and last become -1 when the period names none.
                header.first = p.value(QStringLiteral("first")).toInteger(-1);
                header.last = p.value(QStringLiteral("last")).toInteger(-1);
                header.documents = p.value(QStringLiteral("documents")).toInteger();
            } else if (o.contains(QStringLiteral("previous_bundle_head"))) {
                header.previousBundleHead = o.value(QStringLiteral("previous_bundle_head")).toString();
            } else if (o.contains(QStringLiteral("reads"))) {
                in = In::Reads;
            } else if (o.contains(QStringLiteral("documents"))) {
                in = In::Documents;
            } else if (o.contains(QStringLiteral("head"))) {
                header.head = o.value(QStringLiteral("head")).toString();
            } else {
                throw bad(number);
            }
            continue;
        }
        // Every element after an array's first starts with the comma Writer puts before it.
        if (text.startsWith(','))
            text = text.mid(1);
        const QJsonDocument parsed = QJsonDocument::fromJson(text);
        // An element met before a matching format line is rejected, so a file with another format
        // fails at its first element.
        if (!parsed.isObject() || !formatSeen)
            throw bad(number);
        const QJsonObject o = parsed.object();
        if (in == In::Reads) {
            ChainRead r;
            r.id = o.value(QStringLiteral("id")).toInteger(-1);
            r.previous = o.value(QStringLiteral("previous")).toString();
            r.hash = o.value(QStringLiteral("hash"));
            ArchiveHashes::ReadRecord &x = r.record;
            x.scheme = o.value(QStringLiteral("scheme")).toInt();
            // A read's identity fields are copied from the journal key, which Writer puts before
            // the reads; they would be empty if a file had the reads first.
            x.fiscalMemory = header.journal.fiscalMemory;
            x.initDate = header.journal.initDate;
            x.initTime = header.journal.initTime;
            x.journalDigest = o.value(QStringLiteral("journal_digest")).toString();
            x.started = o.value(QStringLiteral("started")).toString();
            x.ended = o.value(QStringLiteral("ended")).toString();
            x.mode = o.value(QStringLiteral("mode")).toString();
            x.from = o.value(QStringLiteral("from")).toString();
            x.to = o.value(QStringLiteral("to")).toString();
            x.outcome = o.value(QStringLiteral("outcome")).toString();
            x.reason = o.value(QStringLiteral("reason")).toString();
            x.documents = o.value(QStringLiteral("documents")).toInteger();
            x.lines = o.value(QStringLiteral("lines")).toInteger();
            x.programVersion = o.value(QStringLiteral("program_version")).toString();
            x.deviceDocuments = o.value(QStringLiteral("device_documents")).toString();
            x.deviceFree = o.value(QStringLiteral("device_free")).toString();
            reads << r;
        } else {
            ChainDocument d;
            d.number = o.value(QStringLiteral("number")).toInteger();
            // A document without a version counts as version 1, and one without a read id as read
            // -1.
            d.version = o.value(QStringLiteral("version")).toInteger(1);
            d.read = o.value(QStringLiteral("read")).toInteger(-1);
            d.hash = QByteArray::fromHex(o.value(QStringLiteral("hash")).toString().toLatin1());
            d.inPeriod = o.value(QStringLiteral("period")).toBool();
            for (const QJsonValue &s : o.value(QStringLiteral("service")).toArray())
                d.service << QByteArray::fromHex(s.toString().toLatin1());
            // Each document goes to the callback as soon as it is parsed, so memory stays flat
            // however many documents the bundle has.
            document(d);
        }
    }
    // An empty file, or one with no matching format line, fails here, naming the last line
    // counted.
    if (!formatSeen)
        throw bad(number);
}

} // namespace BundleChain
