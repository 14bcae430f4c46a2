#include "ReaderOptions.h"

#include "protocol/Codecs.h"
#include "simulator/SimulatorCommandLine.h"

#include <QCommandLineParser>

namespace {

std::nullopt_t fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// The reader's command line. The verbs are flags; --numbers and --dates take
// their values as the arguments that follow, as they always have.
struct ReaderCommandLine
{
    QCommandLineParser parser;
    SimulatorCommandLine sim{parser};
    QCommandLineOption directory{QStringLiteral("directory"),
                                 QStringLiteral("Where the journal files go (default: the current directory)."),
                                 QStringLiteral("DIR")};
    QCommandLineOption decoded{QStringLiteral("decoded"),
                               QStringLiteral("Also write the decoded file Bosnian_<fiscal memory No>.txt.")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Write every request and answer frame, and what the USB link reports, "
                                            "to standard error.")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Write the documents read as JSON Lines on standard output, one object a "
                                           "document and a last one with the summary; with --info, the identity "
                                           "as one object.")};
    QCommandLineOption quiet{QStringLiteral("quiet"),
                             QStringLiteral("Say nothing when the read succeeds: no summary, no progress and no "
                                            "\"Done\"; warnings, errors and what a failed read kept are still "
                                            "said (--json output is written as ever).")};
    QCommandLineOption archive{QStringLiteral("archive"),
                               QStringLiteral("The archive every read lands in (default: "
                                              "~/.local/share/ejournal/archive.sqlite)."),
                               QStringLiteral("FILE")};
    QCommandLineOption noArchive{QStringLiteral("no-archive"), QStringLiteral("Read without the archive.")};
    // One option a format of the table.
    std::vector<QCommandLineOption> outputs;
    QCommandLineOption info{QStringLiteral("info"), QStringLiteral("Print the journal's identity.")};
    QCommandLineOption numbers{QStringLiteral("numbers"),
                               QStringLiteral("Read the documents with receipt numbers FROM to TO.")};
    QCommandLineOption dates{QStringLiteral("dates"),
                             QStringLiteral("Read the documents of a date and time range: FROM_DATE FROM_TIME TO_DATE "
                                            "TO_TIME (YYYY-MM-DD HH:MM:SS).")};
    QCommandLineOption all{QStringLiteral("all"), QStringLiteral("Read every stored document.")};
    QCommandLineOption listArchive{QStringLiteral("list-archive"),
                                   QStringLiteral("List the journals the archive holds, without a device.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Check a journal the archive holds, without a device: gaps in the "
                                             "numbers, dates that go back, documents read with two contents, "
                                             "hashes that do not hold. Exit 5 when anything is found."),
                              QStringLiteral("FISCAL_NO")};
    QCommandLineOption fromArchive{QStringLiteral("from-archive"),
                                   QStringLiteral("Read the journal FISCAL_NO from the archive instead of the device, "
                                                  "with --numbers, --dates or --all: the same files and output as "
                                                  "the device read that archived them. Exit 5 when the archive "
                                                  "lacks some of the documents asked for."),
                                   QStringLiteral("FISCAL_NO")};
    QCommandLineOption mergeArchive{QStringLiteral("merge-archive"),
                                    QStringLiteral("Copy into the archive (--archive) what the archive SOURCE holds "
                                                   "and it lacks, without a device; a second run copies nothing."),
                                    QStringLiteral("SOURCE")};
    QCommandLineOption newOnes{QStringLiteral("new"),
                               QStringLiteral("Read the documents after the highest number the archive holds of the "
                                              "attached journal.")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the program's version.")};

    ReaderCommandLine()
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({directory, decoded, trace, json, quiet, archive, noArchive, info, numbers, dates, all,
                           newOnes, listArchive, verify, fromArchive, mergeArchive, help, version});
        for (const OutputFormat &format : OutputFormats())
            outputs.emplace_back(QString::fromLatin1(format.name), QString::fromLatin1(format.help),
                                 QStringLiteral("FILE"));
        parser.addOptions(QList<QCommandLineOption>(outputs.begin(), outputs.end()));
    }
};

} // namespace

QString ReaderUsage()
{
    ReaderCommandLine line;
    return QStringLiteral(
               "Usage: ejournal-read [--simulator] [--sim-documents N] [--sim-seed S] [--sim-faults PLAN]\n"
               "                     [--device-type %1] [--directory DIR] [--decoded] [--trace] [--json] [--quiet]\n"
               "                     [--archive FILE | --no-archive] [--pdf FILE] [--xlsx FILE] [--csv FILE]\n"
               "                     (--info | --numbers FROM TO | --dates FROM_DATE FROM_TIME TO_DATE TO_TIME | "
               "--all | --new |\n"
               "                      --list-archive | --verify FISCAL_NO | --merge-archive SOURCE)\n"
               "       ejournal-read --from-archive FISCAL_NO [--directory DIR] [--decoded] [--json] [--quiet]\n"
               "                     [--pdf FILE] [--xlsx FILE] [--csv FILE]\n"
               "                     [--archive FILE] (--numbers FROM TO | --dates ... | --all)\n"
               "\n"
               "Reads the electronic journal of a fiscal device over USB, without a window.\n"
               "\n")
               .arg(DeviceOptionNames(QStringLiteral("|")))
           + OptionsHelp(line.parser)
           + QStringLiteral("\n"
                            "Exit status: 0 done (or nothing new for --new, or a whole journal for\n"
                            "--verify), 1 no journal device found or opened, 2 bad arguments, 3 the search ended on an "
                            "error answer, a time-out, a\n"
                            "lost device, another journal attached, lines of another device type, another\n"
                            "read writing the same journal file, or a file, the archive or standard output\n"
                            "that could not be written, 4 the search did not start (no stored documents),\n"
                            "5 --verify found a gap, a date that goes back, two versions or a broken hash,\n"
                            "130 ended by SIGINT (Ctrl+C), 143 ended by SIGTERM; the lines received so far\n"
                            "are kept.\n"
                            "\n"
                            "Environment: EJOURNAL_USB_IDS further USB IDs of the bridge chip, as vid:pid in\n"
                            "hexadecimal, several separated by commas (e.g. 10c4:ea60).\n");
}

std::optional<ReaderOptions> ParseReaderOptions(const QStringList &args, QString *error)
{
    ReaderCommandLine line;
    QCommandLineParser &p = line.parser;
    if (!p.parse(QStringList{QStringLiteral("ejournal-read")} + args)) {
        const QString unknown = UnknownArgumentText(p);
        if (!unknown.isEmpty())
            return fail(error, unknown);
        return fail(error, p.errorText());
    }

    ReaderOptions o;
    o.help = p.isSet(line.help);
    o.version = p.isSet(line.version);
    if (o.help || o.version)
        return o;

    QString why;
    const auto sim = line.sim.read(&why);
    if (!sim)
        return fail(error, why);
    o.simulator = line.sim.simulator();
    o.sim = *sim;
    // The tests look at the requests; a reader has no use for the list.
    o.sim.recordRequests = false;
    o.directory = p.value(line.directory);
    o.decoded = p.isSet(line.decoded);
    o.trace = p.isSet(line.trace);
    o.json = p.isSet(line.json);
    o.quiet = p.isSet(line.quiet);
    o.archive = p.value(line.archive);
    o.noArchive = p.isSet(line.noArchive);
    if (o.noArchive && p.isSet(line.archive))
        return fail(error, QStringLiteral("give either --archive or --no-archive"));

    const QStringList values = p.positionalArguments();
    const int verbs = int(p.isSet(line.info)) + int(p.isSet(line.numbers)) + int(p.isSet(line.dates))
                      + int(p.isSet(line.all)) + int(p.isSet(line.newOnes)) + int(p.isSet(line.listArchive))
                      + int(p.isSet(line.verify)) + int(p.isSet(line.mergeArchive));
    if (verbs != 1)
        return fail(error, QStringLiteral("give exactly one of --info, --numbers, --dates, --all, --new, "
                                          "--list-archive, --verify, --merge-archive"));
    if ((p.isSet(line.listArchive) || p.isSet(line.verify) || p.isSet(line.mergeArchive)) && o.noArchive)
        return fail(error, QStringLiteral("--list-archive, --verify and --merge-archive read the archive: they "
                                          "need it"));
    for (std::size_t i = 0; i < line.outputs.size(); ++i) {
        if (p.isSet(line.outputs[i]))
            o.outputs.append({&OutputFormats()[i], p.value(line.outputs[i])});
    }
    if (!o.outputs.isEmpty()
        && (p.isSet(line.info) || p.isSet(line.listArchive) || p.isSet(line.verify) || p.isSet(line.mergeArchive)))
        return fail(error, QStringLiteral("%1 is written from a read: --numbers, --dates, --all or --new")
                               .arg(OutputOptionNames(o.outputs)));
    if (p.isSet(line.fromArchive)) {
        if (!p.isSet(line.numbers) && !p.isSet(line.dates) && !p.isSet(line.all))
            return fail(error, QStringLiteral("--from-archive reads --numbers, --dates or --all"));
        if (o.noArchive)
            return fail(error, QStringLiteral("--from-archive reads the archive: it needs it"));
        if (line.sim.simulatorOptionGiven() || line.sim.simulator() || o.trace)
            return fail(error, QStringLiteral("--from-archive reads no device"));
        o.fromArchive = true;
        o.fiscalMemory = p.value(line.fromArchive);
    }
    if (p.isSet(line.newOnes) && o.noArchive)
        return fail(error, QStringLiteral("--new reads what the archive lacks: it needs the archive"));
    const int wanted = p.isSet(line.numbers) ? 2 : p.isSet(line.dates) ? 4 : 0;
    if (values.size() < wanted) {
        const QString verb = p.isSet(line.numbers) ? QStringLiteral("--numbers") : QStringLiteral("--dates");
        return fail(error, QStringLiteral("%1 needs %2 value(s)").arg(verb).arg(wanted));
    }
    if (values.size() > wanted)
        return fail(error, QStringLiteral("unknown argument \"%1\"").arg(values[wanted]));

    if (p.isSet(line.info)) {
        o.verb = ReaderOptions::Verb::Info;
    } else if (p.isSet(line.all)) {
        o.verb = ReaderOptions::Verb::All;
    } else if (p.isSet(line.newOnes)) {
        o.verb = ReaderOptions::Verb::New;
    } else if (p.isSet(line.listArchive)) {
        o.verb = ReaderOptions::Verb::ListArchive;
    } else if (p.isSet(line.mergeArchive)) {
        o.verb = ReaderOptions::Verb::MergeArchive;
        o.mergeSource = p.value(line.mergeArchive);
    } else if (p.isSet(line.verify)) {
        o.verb = ReaderOptions::Verb::Verify;
        o.fiscalMemory = p.value(line.verify);
    } else if (p.isSet(line.numbers)) {
        o.verb = ReaderOptions::Verb::Numbers;
        o.fromNumber = values[0];
        o.toNumber = values[1];
    } else {
        o.verb = ReaderOptions::Verb::Dates;
        o.fromDate = QDate::fromString(values[0], QStringLiteral("yyyy-MM-dd"));
        o.fromTime = QTime::fromString(values[1], QStringLiteral("HH:mm:ss"));
        o.toDate = QDate::fromString(values[2], QStringLiteral("yyyy-MM-dd"));
        o.toTime = QTime::fromString(values[3], QStringLiteral("HH:mm:ss"));
        if (!o.fromDate.isValid() || !o.toDate.isValid())
            return fail(error, QStringLiteral("--dates takes dates as YYYY-MM-DD"));
        if (!o.fromTime.isValid() || !o.toTime.isValid())
            return fail(error, QStringLiteral("--dates takes times as HH:MM:SS"));
        // The journal's date word holds the years 2000 to 2127 only; any
        // other would silently become one of them.
        for (const QDate &d : {o.fromDate, o.toDate}) {
            if (d < FirstJournalDate || d > LastJournalDate)
                return fail(error, QStringLiteral("--dates takes years from %1 to %2")
                                       .arg(FirstJournalDate.year())
                                       .arg(LastJournalDate.year()));
        }
    }
    if (line.sim.simulatorOptionGiven() && !o.simulator)
        return fail(error, line.sim.simulatorNeededText());
    return o;
}

SearchRequest ReaderOptions::searchRequest() const
{
    SearchRequest request;
    request.simulated = simulator;
    switch (verb) {
    case Verb::Numbers:
        request.mode = SearchRequest::Mode::ByNumbers;
        break;
    case Verb::Dates:
        request.mode = SearchRequest::Mode::ByDates;
        break;
    case Verb::All:
        request.mode = SearchRequest::Mode::All;
        break;
    case Verb::New:
        request.mode = SearchRequest::Mode::New;
        break;
    default:
        request.mode = SearchRequest::Mode::None;
        break;
    }
    request.fromNumber = fromNumber;
    request.toNumber = toNumber;
    request.fromDate = fromDate;
    request.fromTime = fromTime;
    request.toDate = toDate;
    request.toTime = toTime;
    request.showOnScreen = true;
    request.saveConverted = decoded;
    request.askBeforeLargeAll = false;
    request.directory = directory;
    return request;
}

QString OutputOptionNames(const QList<std::pair<const OutputFormat *, QString>> &outputs)
{
    QStringList names;
    for (const auto &[format, path] : outputs)
        names << QStringLiteral("--") + QLatin1String(format->name);
    return names.join(QStringLiteral(", "));
}
