/*
 * Turns the reader's command-line arguments into ReaderOptions, refusing combinations that do not
 * fit, and turns those options into a search request. One table of verbs drives both the parser's
 * options and the checks: each row gives the option, its value, how many positional arguments
 * follow it, and trait bits tested against --no-archive, the output formats and --from-archive.
 * ReaderCommandLine builds a fresh parser holding every option, used both for the usage text and
 * for parsing, so the two always list the same options. ParseReaderOptions reads the general
 * options first, then finds the single verb, then checks the modifiers and positional values, and
 * parses the --dates values last through ReadDates.
 */
#include "ReaderOptions.h"

#include "protocol/Codecs.h"
#include "simulator/SimulatorCommandLine.h"

#include <QCommandLineParser>

#include <climits>
#include <tuple>

namespace {

// Returns nullopt so a parser step can end with "return fail(...)" in a function returning
// std::optional<ReaderOptions>; with a null error pointer the text is simply dropped.
std::nullopt_t fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

using Verb = ReaderOptions::Verb;

// What a verb needs and allows beside it.
enum Trait : unsigned {
    // Each trait is its own bit, so a row ORs its traits together and the parser tests them with
    // &.
    ReadsDevice = 1,  // a device read (or, with --from-archive, the archive's)
    NeedsArchive = 2, // refused with --no-archive
    TakesOutputs = 4, // --pdf, --csv, --bundle ... are written from it
    FromArchive = 8,  // may read the archive instead of the device
    NoDevice = 16,    // reads no device at all
};

// The reader's verbs, one row each: the option, the value it takes (or
// the values that follow it), what it needs and allows, its help line.
struct VerbRow
{
    // Which ReaderOptions::Verb the row sets in o.verb when its option is given.
    Verb verb;
    // The long option's name without dashes; the parser registers it and messages print it as "--"
    // plus this name.
    const char *option;
    // When set, the option's value lands in o.mergeSource for --merge-archive, o.bundle for
    // --verify-bundle, and o.fiscalMemory otherwise.
    const char *valueName; // nullptr: a flag
    // Must equal the count of positional arguments exactly: fewer gives "needs N value(s)", more
    // names the first extra one as unknown.
    int following;         // values after it (--numbers FROM TO)
    unsigned traits;
    const char *help;
};

// clang-format off: one row a verb
constexpr VerbRow Verbs[] = {
    {Verb::Info, "info", nullptr, 0, ReadsDevice, "Print the journal's identity."},
    {Verb::Numbers, "numbers", nullptr, 2, ReadsDevice | TakesOutputs | FromArchive,
     "Read the documents with receipt numbers FROM to TO."},
    {Verb::Dates, "dates", nullptr, 4, ReadsDevice | TakesOutputs | FromArchive,
     "Read the documents of a date and time range: FROM_DATE FROM_TIME TO_DATE TO_TIME (YYYY-MM-DD HH:MM:SS)."},
    {Verb::All, "all", nullptr, 0, ReadsDevice | TakesOutputs | FromArchive, "Read every stored document."},
    {Verb::New, "new", nullptr, 0, ReadsDevice | TakesOutputs | NeedsArchive,
     "Read the documents after the highest number the archive holds of the attached journal."},
    {Verb::ListArchive, "list-archive", nullptr, 0, NeedsArchive | NoDevice,
     "List the journals the archive holds and the status of each till, without a device: its last completed read, "
     "the documents its device held and never archived, its free memory and about how many days it has left. Exit "
     "5 when a till needs attention (with --quiet only those are listed)."},
    {Verb::Verify, "verify", "FISCAL_NO", 0, NeedsArchive | NoDevice,
     "Check a journal the archive holds, without a device: gaps in the numbers, dates that go back, documents "
     "read with two contents, hashes that do not hold; with --against BUNDLE, also that the archive still holds "
     "what that bundle handed over. Exit 5 when anything is found."},
    {Verb::MergeArchive, "merge-archive", "SOURCE", 0, NeedsArchive | NoDevice,
     "Copy into the archive (--archive) what the archive SOURCE holds and it lacks, without a device; a second "
     "run copies nothing."},
    {Verb::SigningKeyInfo, "signing-key-info", nullptr, 0, NoDevice,
     "Print the fingerprint (SHA-256) of the key bundles are signed with, and where it is; made on first use."},
    {Verb::VerifyBundle, "verify-bundle", "BUNDLE", 0, NoDevice,
     "Check a bundle handed over, with no archive and no device: the zip, both manifests, the signature, every "
     "document and read hash, the period whole, and (--previous-bundle) that it goes on from the one before. "
     "Exit 5 when anything does not hold."},
};
// clang-format on

QString VerbList()
{
    // Builds "--info, --numbers, ..." in table order for the "give exactly one of" message.
    QStringList names;
    for (const VerbRow &v : Verbs)
        names << QStringLiteral("--") + QLatin1String(v.option);
    return names.join(QStringLiteral(", "));
}

// The reader's command line. The verbs are options of the table; --numbers
// and --dates take their values as the arguments that follow, as they
// always have.
struct ReaderCommandLine
{
    // Declared before sim on purpose: members are built in declaration order, and sim registers
    // its options on this parser while being built.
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
                               QStringLiteral("The archive every read lands in (default: archive.sqlite in "
                                              "~/.local/share/ejournal; the simulated journal's reads: "
                                              "simulated.sqlite there)."),
                               QStringLiteral("FILE")};
    QCommandLineOption noArchive{QStringLiteral("no-archive"), QStringLiteral("Read without the archive.")};
    QCommandLineOption fromArchive{QStringLiteral("from-archive"),
                                   QStringLiteral("Read the journal FISCAL_NO from the archive instead of the device, "
                                                  "with --numbers, --dates or --all: the same files and output as "
                                                  "the device read that archived them. Exit 5 when the archive "
                                                  "lacks some of the documents asked for, or holds one changed."),
                                   QStringLiteral("FISCAL_NO")};
    QCommandLineOption against{QStringLiteral("against"), QStringLiteral("The bundle --verify holds the archive to."),
                               QStringLiteral("BUNDLE")};
    QCommandLineOption previousBundle{
        QStringLiteral("previous-bundle"),
        QStringLiteral("The bundle handed over before: a new --bundle goes on from its chain head, and "
                       "--verify-bundle checks that it does."),
        QStringLiteral("BUNDLE")};
    QCommandLineOption trustedKey{QStringLiteral("trusted-key"),
                                  QStringLiteral("The public key (PEM) the shop gave, for --verify-bundle; a bundle "
                                                 "signed with another is refused."),
                                  QStringLiteral("FILE")};
    QCommandLineOption signingKey{QStringLiteral("signing-key"),
                                  QStringLiteral("The private key bundles are signed with (default: signing-key.pem "
                                                 "in ~/.local/share/ejournal, made on first use)."),
                                  QStringLiteral("FILE")};
    QCommandLineOption staleAfter{QStringLiteral("stale-after"),
                                  QStringLiteral("For --list-archive: a till whose last completed read is older than "
                                                 "DAYS days needs attention (default 3)."),
                                  QStringLiteral("DAYS")};
    QCommandLineOption minFree{QStringLiteral("min-free"),
                               QStringLiteral("For --list-archive: a till whose device had less free memory than "
                                              "BYTES at its last read needs attention (besides fewer than 14 days "
                                              "left at the rate it fills)."),
                               QStringLiteral("BYTES")};
    // One option a format of the table, one a verb of the table.
    std::vector<QCommandLineOption> outputs;
    // Holds one option per Verbs row, at the same index; ParseReaderOptions pairs line.verbs[i]
    // with Verbs[i], so the order must not change.
    std::vector<QCommandLineOption> verbs;
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the program's version.")};

    ReaderCommandLine()
    {
        // Lets a single dash start a long option, so "-info" is read as "--info" and not as the
        // letters i, n, f, o.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({directory, decoded, trace, json, quiet, archive, noArchive});
        for (const VerbRow &v : Verbs)
            verbs.emplace_back(QString::fromLatin1(v.option), QString::fromLatin1(v.help),
                               v.valueName ? QString::fromLatin1(v.valueName) : QString());
        // The vectors are filled before being handed to the parser and never resized afterwards,
        // so the index pairing with the tables holds.
        parser.addOptions(QList<QCommandLineOption>(verbs.begin(), verbs.end()));
        parser.addOptions(
            {fromArchive, against, previousBundle, trustedKey, signingKey, staleAfter, minFree, help, version});
        // Same pairing as the verbs: outputs[i] belongs to OutputFormats()[i], and each format
        // takes a FILE value.
        for (const OutputFormat &format : OutputFormats())
            outputs.emplace_back(QString::fromLatin1(format.name), QString::fromLatin1(format.help),
                                 QStringLiteral("FILE"));
        parser.addOptions(QList<QCommandLineOption>(outputs.begin(), outputs.end()));
    }
};

// The values that follow --dates, read as dates and times the journal holds.
std::optional<ReaderOptions> ReadDates(ReaderOptions o, const QStringList &values, QString *error)
{
    // Precondition: values holds four strings, which ParseReaderOptions has already checked
    // against the --dates row's count; a string that does not match its format yields an invalid
    // date or time, caught just below.
    o.fromDate = QDate::fromString(values[0], QStringLiteral("yyyy-MM-dd"));
    o.fromTime = QTime::fromString(values[1], QStringLiteral("HH:mm:ss"));
    o.toDate = QDate::fromString(values[2], QStringLiteral("yyyy-MM-dd"));
    o.toTime = QTime::fromString(values[3], QStringLiteral("HH:mm:ss"));
    // Dates are checked before times, so "2024-13-01 25:00:00 ..." reports the date format first.
    if (!o.fromDate.isValid() || !o.toDate.isValid())
        return fail(error, QStringLiteral("--dates takes dates as YYYY-MM-DD"));
    if (!o.fromTime.isValid() || !o.toTime.isValid())
        return fail(error, QStringLiteral("--dates takes times as HH:MM:SS"));
    // The journal's date word holds the years 2000 to 2127 only; any
    // other would silently become one of them.
    for (const QDate &d : {o.fromDate, o.toDate}) {
        // Both ends are checked the same way; for example, a --dates value of 1999-12-31 is
        // refused before any request is built.
        if (d < FirstJournalDate || d > LastJournalDate)
            return fail(error, QStringLiteral("--dates takes years from %1 to %2")
                                   .arg(FirstJournalDate.year())
                                   .arg(LastJournalDate.year()));
    }
    return o;
}

} // namespace

QString ReaderUsage()
{
    // A parser is built here only for OptionsHelp, so the option list in the usage text comes from
    // the same declarations the parse uses; %1 is filled with the device type names joined by "|".
    ReaderCommandLine line;
    return QStringLiteral(
               "Usage: ejournal-read [--simulator] [--sim-documents N] [--sim-seed S] [--sim-faults PLAN]\n"
               "                     [--sim-alter N] [--device-type %1] [--directory DIR]\n"
               "                     [--decoded] [--trace] [--json] [--quiet] [--archive FILE | --no-archive]\n"
               "                     [--pdf FILE] [--xlsx FILE] [--csv FILE]\n"
               "                     [--bundle FILE [--previous-bundle FILE] [--signing-key FILE]]\n"
               "                     (--info | --numbers FROM TO | --dates FROM_DATE FROM_TIME TO_DATE TO_TIME | "
               "--all | --new |\n"
               "                      --list-archive | --verify FISCAL_NO [--against BUNDLE] | --merge-archive "
               "SOURCE |\n"
               "                      --signing-key-info)\n"
               "       ejournal-read --list-archive [--stale-after DAYS] [--min-free BYTES] [--json] [--quiet]\n"
               "       ejournal-read --from-archive FISCAL_NO [--directory DIR] [--decoded] [--json] [--quiet]\n"
               "                     [--pdf FILE] [--xlsx FILE] [--csv FILE] [--bundle FILE ...]\n"
               "                     [--archive FILE] (--numbers FROM TO | --dates ... | --all)\n"
               "       ejournal-read --verify-bundle BUNDLE [--previous-bundle BUNDLE] [--trusted-key FILE] [--json]\n"
               "       ejournal-read --help | --version\n"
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
                            "5 --verify found a gap, a date that goes back, two versions or a broken hash\n"
                            "(or --verify-bundle a bundle that does not hold), 130 ended by SIGINT (Ctrl+C),\n"
                            "143 ended by SIGTERM; the lines received so far are kept.\n"
                            "\n"
                            "Environment: EJOURNAL_USB_IDS further USB IDs of the bridge chip, as vid:pid in\n"
                            "hexadecimal, several separated by commas (e.g. 10c4:ea60).\n");
}

std::optional<ReaderOptions> ParseReaderOptions(const QStringList &args, QString *error)
{
    ReaderCommandLine line;
    QCommandLineParser &p = line.parser;
    // QCommandLineParser expects the program name as the first entry, so a name is put before the
    // real arguments.
    if (!p.parse(QStringList{QStringLiteral("ejournal-read")} + args)) {
        // A message naming the unknown argument is preferred; Qt's own error text is used only
        // when that message is empty.
        const QString unknown = UnknownArgumentText(p);
        if (!unknown.isEmpty())
            return fail(error, unknown);
        return fail(error, p.errorText());
    }

    ReaderOptions o;
    o.help = p.isSet(line.help);
    o.version = p.isSet(line.version);
    // Help and version return at once, skipping every other check, so "--help --info --all" still
    // parses.
    if (o.help || o.version)
        return o;

    QString why;
    // The simulator options are read first; their error text is passed on unchanged.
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
    // Only the two given together are refused; --no-archive alone leaves o.archive empty.
    if (o.noArchive && p.isSet(line.archive))
        return fail(error, QStringLiteral("give either --archive or --no-archive"));

    // The one verb, and what its row says of what goes with it.
    const VerbRow *verb = nullptr;
    // Every verb is visited so that a second one is caught: "--info --all" fails on reaching
    // --all, because verb already points at the --info row.
    for (std::size_t i = 0; i < std::size(Verbs); ++i) {
        if (!p.isSet(line.verbs[i]))
            continue;
        if (verb)
            return fail(error, QStringLiteral("give exactly one of %1").arg(VerbList()));
        verb = &Verbs[i];
        o.verb = verb->verb;
        // The conditional yields one of three QString members as an lvalue, and the verb's value
        // is assigned to it.
        if (verb->valueName)
            (verb->verb == Verb::MergeArchive   ? o.mergeSource
             : verb->verb == Verb::VerifyBundle ? o.bundle
                                                : o.fiscalMemory) = p.value(line.verbs[i]);
    }
    // No verb at all gets the same message as two verbs.
    if (!verb)
        return fail(error, QStringLiteral("give exactly one of %1").arg(VerbList()));
    // The verb as written on the command line, used in the messages below.
    const QString name = QStringLiteral("--") + QLatin1String(verb->option);
    if ((verb->traits & NeedsArchive) && o.noArchive)
        return fail(error, QStringLiteral("%1 works on the archive: it needs the archive").arg(name));
    // Outputs are collected in the order of OutputFormats(), not the order they were typed; each
    // pair points at its table entry and holds the FILE value.
    for (std::size_t i = 0; i < line.outputs.size(); ++i) {
        if (p.isSet(line.outputs[i]))
            o.outputs.append({&OutputFormats()[i], p.value(line.outputs[i])});
    }
    // For example, "--info --pdf a.pdf" fails here with "--pdf is written from a read: ...".
    if (!o.outputs.isEmpty() && !(verb->traits & TakesOutputs))
        return fail(error, QStringLiteral("%1 is written from a read: --numbers, --dates, --all or --new")
                               .arg(OutputOptionNames(o.outputs)));
    // Only --numbers, --dates and --all carry FromArchive; none of them takes a value, so the
    // FISCAL_NO set below cannot clash with a verb's own value in o.fiscalMemory.
    if (p.isSet(line.fromArchive)) {
        if (!(verb->traits & FromArchive))
            return fail(error, QStringLiteral("--from-archive reads --numbers, --dates or --all"));
        if (o.noArchive)
            return fail(error, QStringLiteral("--from-archive reads the archive: it needs it"));
        // Any simulator option, even one without --simulator, or --trace is refused, since an
        // archive read opens no device.
        if (line.sim.simulatorOptionGiven() || line.sim.simulator() || o.trace)
            return fail(error, QStringLiteral("--from-archive reads no device"));
        o.fromArchive = true;
        o.fiscalMemory = p.value(line.fromArchive);
    }
    // A bundle output is recognised by its format name, "bundle".
    const bool bundling = std::any_of(o.outputs.begin(), o.outputs.end(),
                                      [](const auto &output) { return QLatin1String(output.first->name) == "bundle"; });
    if (bundling && o.noArchive)
        return fail(error, QStringLiteral("--bundle proves the result by the archive's chain: it needs the archive"));
    // The options that go with a verb, each refused elsewhere.
    const struct
    {
        // The option the row checks; it is held by reference to the member of line.
        const QCommandLineOption &option;
        // Whether the verb and outputs already parsed allow this option.
        bool allowed;
        // Where the option's value is stored once allowed.
        QString *value;
        // The verbs named in the refusal message.
        const char *with;
    } modifiers[] = {
        {line.against, o.verb == Verb::Verify, &o.against, "--verify"},
        {line.previousBundle, bundling || o.verb == Verb::VerifyBundle, &o.previousBundle,
         "--bundle or --verify-bundle"},
        {line.trustedKey, o.verb == Verb::VerifyBundle, &o.trustedKey, "--verify-bundle"},
        {line.signingKey, bundling || o.verb == Verb::SigningKeyInfo, &o.signingKey, "--bundle or --signing-key-info"},
    };
    // Both numeric options share one check: staleAfter writes the int o.staleAfterDays, while
    // minFree has a null int pointer and goes to the qint64 o.minFree. They run before the
    // modifiers, so their errors come first.
    for (const auto &[option, value, least] : {std::tuple{&line.staleAfter, &o.staleAfterDays, 0},
                                               std::tuple{&line.minFree, static_cast<int *>(nullptr), 0}}) {
        if (!p.isSet(*option))
            continue;
        // names().first() is the option's name without dashes, so the message reads, for example,
        // "--stale-after goes with --list-archive".
        if (o.verb != Verb::ListArchive)
            return fail(error, QStringLiteral("--%1 goes with --list-archive").arg(option->names().first()));
        // toLongLong rejects text and fractions; with least 0, "--min-free -1" is refused.
        bool ok = false;
        const qint64 number = p.value(*option).toLongLong(&ok);
        if (!ok || number < least)
            return fail(
                error,
                QStringLiteral("--%1 takes a whole number of %2 or more").arg(option->names().first()).arg(least));
        // Days are clamped rather than refused: "--stale-after 5000000000" becomes INT_MAX.
        if (value)
            *value = int(qMin<qint64>(number, INT_MAX));
        else
            o.minFree = number;
    }
    // A modifier given without its verb fails, for example "--against x.zip --info" gives
    // "--against goes with --verify"; an allowed one stores its value as given.
    for (const auto &m : modifiers) {
        if (!p.isSet(m.option))
            continue;
        if (!m.allowed)
            return fail(error,
                        QStringLiteral("--%1 goes with %2").arg(m.option.names().first(), QLatin1String(m.with)));
        *m.value = p.value(m.option);
    }

    // The verb's values are the positional arguments left after all options; "--numbers 5" fails
    // as needing 2 values, and "--info extra" names "extra" as unknown.
    const QStringList values = p.positionalArguments();
    if (values.size() < verb->following)
        return fail(error, QStringLiteral("%1 needs %2 value(s)").arg(name).arg(verb->following));
    if (values.size() > verb->following)
        return fail(error, QStringLiteral("unknown argument \"%1\"").arg(values[verb->following]));
    // The receipt numbers are kept as the text given; nothing here checks that they are numbers.
    if (o.verb == Verb::Numbers) {
        o.fromNumber = values[0];
        o.toNumber = values[1];
    }
    // Simulator options without --simulator are refused only after every other check, so other
    // errors are reported first.
    if (line.sim.simulatorOptionGiven() && !o.simulator)
        return fail(error, line.sim.simulatorNeededText());
    // The dates are parsed last, on a copy of o, so a --dates error replaces an otherwise complete
    // result.
    return o.verb == Verb::Dates ? ReadDates(o, values, error) : std::optional<ReaderOptions>(o);
}

// Maps the reading verbs onto search modes; every other verb gives Mode::None. The numbers, dates
// and times are copied whatever the verb, left empty or invalid when not given.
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
    // Fixed for this reader: results are always shown, and there is no question before a large
    // --all read.
    request.showOnScreen = true;
    request.saveConverted = decoded;
    request.askBeforeLargeAll = false;
    request.directory = directory;
    return request;
}

// Builds the list of output options, such as "--pdf, --csv", in the order the outputs were
// collected, for the message refusing them.
QString OutputOptionNames(const QList<std::pair<const OutputFormat *, QString>> &outputs)
{
    QStringList names;
    for (const auto &[format, path] : outputs)
        names << QStringLiteral("--") + QLatin1String(format->name);
    return names.join(QStringLiteral(", "));
}
