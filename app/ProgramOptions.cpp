/*
 * Builds the desktop program's command line and turns the arguments into ProgramOptions or an
 * error text. ProgramCommandLine puts the program's own options, the simulator's options and Qt's
 * own options on one QCommandLineParser. ProgramUsage and ParseProgramOptions each build a fresh
 * one, so the help text lists the options that parsing accepts. Parsing returns help and version
 * requests first, then rejects stray arguments, bad simulator options and conflicting archive
 * options, in that order.
 */
#include "ProgramOptions.h"

#include "simulator/SimulatorCommandLine.h"

#include <QCommandLineParser>

namespace {

// The parser is declared before sim, so it is already constructed when sim is built on it;
// reordering these members would hand sim an unconstructed parser.
struct ProgramCommandLine
{
    QCommandLineParser parser;
    SimulatorCommandLine sim{parser};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the program's version.")};
    QCommandLineOption archive{QStringLiteral("archive"),
                               QStringLiteral("The archive every read lands in (default: "
                                              "~/.local/share/ejournal/archive.sqlite)."),
                               QStringLiteral("FILE")};
    QCommandLineOption noArchive{QStringLiteral("no-archive"), QStringLiteral("Read without the archive.")};
    QCommandLineOption fromArchive{QStringLiteral("from-archive"),
                                   QStringLiteral("Show every document the archive holds of the journal FISCAL_NO "
                                                  "at start, with no device needed."),
                                   QStringLiteral("FISCAL_NO")};

    ProgramCommandLine()
    {
        // Without this, "-style" would be read as the short options s, t, y, l and e; as a long
        // option it matches the name Qt uses.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({archive, noArchive, fromArchive, help, version});
        // Qt's own options, which QApplication takes from the command line
        // (a session manager restarts the program with -session): known
        // here so that they are no mistake, and left to Qt.
        for (const char *name : {"style", "stylesheet", "platform", "platformpluginpath", "platformtheme", "plugin",
                                 "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                                 "qmljsdebugger", "dialogs", "fontengine"}) {
            // These options take a value, so in "-style fusion" the word "fusion" is consumed here
            // instead of being left over as a positional argument, which the parse would reject.
            QCommandLineOption qt(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            qt.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(qt);
        }
        // These Qt options are bare switches: given a value, they would swallow the next argument.
        for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
            QCommandLineOption qt(QString::fromLatin1(name));
            qt.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(qt);
        }
    }
};

} // namespace

QString ProgramUsage()
{
    // Built only so that OptionsHelp describes the same parser that ParseProgramOptions uses; the
    // hidden Qt options are kept out of the text.
    ProgramCommandLine line;
    return QStringLiteral("Usage: ejournal [--simulator [--sim-documents N] [--sim-seed S] [--sim-faults PLAN]]\n"
                          "                [--device-type %1] [--archive FILE | --no-archive]\n"
                          "                [--from-archive FISCAL_NO] [Qt options]\n"
                          "\n"
                          "Reads the electronic journal of a fiscal device over USB. The device type given\n"
                          "here is the window's choice at start (and the simulated journal's type).\n"
                          "\n")
               .arg(DeviceOptionNames(QStringLiteral("|")))
           + OptionsHelp(line.parser)
           + QStringLiteral("\n"
                            "Qt's own options (-style, -platform, -reverse, -session ...) are accepted too.\n"
                            "\n"
                            "Environment: EJOURNAL_USB_IDS further USB IDs of the bridge chip, as vid:pid in\n"
                            "hexadecimal, several separated by commas (e.g. 10c4:ea60).\n");
}

// error may be null: a failure then returns nullopt and reports no text.
std::optional<ProgramOptions> ParseProgramOptions(const QStringList &args, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<ProgramOptions> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    ProgramCommandLine line;
    QCommandLineParser &p = line.parser;
    // QCommandLineParser takes the first element as the program name, and args holds none, so one
    // is put in front.
    if (!p.parse(QStringList{QStringLiteral("ejournal")} + args)) {
        const QString unknown = UnknownArgumentText(p);
        // The text from UnknownArgumentText is preferred; Qt's own error text is used only when
        // that text is empty.
        return fail(unknown.isEmpty() ? p.errorText() : unknown);
    }
    ProgramOptions o;
    o.help = p.isSet(line.help);
    o.version = p.isSet(line.version);
    // Returned before any other check, so "--help --no-archive --from-archive X" still shows help
    // instead of reporting the conflict.
    if (o.help || o.version)
        return o;
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unknown argument \"%1\"").arg(p.positionalArguments().first()));
    QString why;
    // On failure, read leaves its reason in why, and that reason becomes the error text.
    const auto sim = line.sim.read(&why);
    if (!sim)
        return fail(why);
    o.simulator = line.sim.simulator();
    o.sim = *sim;
    o.archive = p.value(line.archive);
    o.noArchive = p.isSet(line.noArchive);
    o.fromArchive = p.value(line.fromArchive);
    // Tested with isSet rather than with the value, so even an empty FISCAL_NO conflicts with
    // --no-archive.
    if (o.noArchive && p.isSet(line.fromArchive))
        return fail(QStringLiteral("--from-archive reads the archive: it needs it"));
    if (o.noArchive && p.isSet(line.archive))
        return fail(QStringLiteral("give either --archive or --no-archive"));
    // The tests look at every request the simulated journal received; a
    // user's window has no use for the list, which grows with every read.
    o.sim.recordRequests = false;
    // --device-type also chooses the window's device type for a journal on
    // USB, as it does for the headless reader.
    if (line.sim.simulatorOptionGiven() && !o.simulator)
        return fail(line.sim.simulatorNeededText());
    return o;
}
