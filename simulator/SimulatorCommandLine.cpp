/*
 * Declares the simulator's command-line options on a shared QCommandLineParser and turns what was
 * parsed into SimulatorOptions. The constructor registers the options, so it must run before the
 * parser processes the arguments; the queries afterwards only read the parser. The help texts for
 * fault kinds and device types are built from the fault plan's and device models' tables, so they
 * list whatever those tables hold.
 */
#include "SimulatorCommandLine.h"

#include <QCoreApplication>

namespace {

// The fault kinds as --sim-faults writes them, from the fault plan's table.
QString FaultForms()
{
    QStringList forms;
    for (const FaultPlan::KindRow &row : FaultPlan::kinds())
        forms << QLatin1String(row.form);
    return forms.join(QStringLiteral(", "));
}

// "cash-register (18 characters a line, default) or fiscal-printer (32)."
QString DeviceTypeOptionHelp()
{
    QStringList kinds;
    for (const DeviceModel &m : DeviceModels) {
        // The first model of DeviceModels is the one marked default, because kinds is empty only
        // on the first pass.
        kinds << (kinds.isEmpty() ? QStringLiteral("%1 (%2 characters a line, default)") : QStringLiteral("%1 (%2)"))
                     .arg(QLatin1String(m.optionName))
                     .arg(m.settings.LineWidth);
    }
    return kinds.join(QStringLiteral(" or ")) + QLatin1Char('.');
}

} // namespace

SimulatorCommandLine::SimulatorCommandLine(QCommandLineParser &parser)
    : m_parser(parser)
    , m_simulator(QStringLiteral("simulator"), QStringLiteral("Use the simulated journal instead of the USB device."))
    , m_documents(QStringLiteral("sim-documents"), QStringLiteral("Documents in the simulated journal (default 500)."),
                  QStringLiteral("N"))
    , m_seed(QStringLiteral("sim-seed"), QStringLiteral("Seed of the simulated journal's content (default 1)."),
             QStringLiteral("S"))
    , m_faults(QStringLiteral("sim-faults"),
               QStringLiteral("Faults the simulated journal injects, items separated by commas (e.g. "
                              "drop@5,error3@7,latency=2ms): %1, latency=T, random=P, seed=S.")
                   .arg(FaultForms()),
               QStringLiteral("PLAN"))
    , m_alter(QStringLiteral("sim-alter"),
              QStringLiteral("Serve document N with one byte changed, as a tampered or misread copy would come."),
              QStringLiteral("N"))
    , m_deviceType(QStringList{QStringLiteral("device-type"), QStringLiteral("sim-device-type")},
                   DeviceTypeOptionHelp(), QStringLiteral("TYPE"))
{
    // Both programs get all six options from here; --device-type has two names, and either one
    // sets it.
    parser.addOptions({m_simulator, m_documents, m_seed, m_faults, m_alter, m_deviceType});
}

bool SimulatorCommandLine::simulator() const
{
    return m_parser.isSet(m_simulator);
}

bool SimulatorCommandLine::simulatorOptionGiven() const
{
    // --device-type is not in this list: it is accepted without --simulator.
    return m_parser.isSet(m_documents) || m_parser.isSet(m_seed) || m_parser.isSet(m_faults) || m_parser.isSet(m_alter);
}

QString SimulatorCommandLine::simulatorNeededText() const
{
    // The options are checked in the same order as in simulatorOptionGiven, and the first one set
    // is named by its first name. With --sim-seed and --sim-faults both given, the text names
    // --sim-seed. If none is set, the result is empty.
    for (const QCommandLineOption *o : {&m_documents, &m_seed, &m_faults, &m_alter}) {
        if (m_parser.isSet(*o))
            return QStringLiteral("--%1 needs --simulator").arg(o->names().constFirst());
    }
    return {};
}

bool SimulatorCommandLine::deviceTypeGiven() const
{
    return m_parser.isSet(m_deviceType);
}

std::optional<SimulatorOptions> SimulatorCommandLine::read(QString *error) const
{
    // Any failure returns nothing and, when error is not null, sets its text. The first bad option
    // stops the reading.
    auto fail = [error](const QString &text) -> std::optional<SimulatorOptions> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Options not given keep the defaults of SimulatorOptions, such as 500 documents and seed 1.
    SimulatorOptions o;
    if (m_parser.isSet(m_documents)) {
        bool ok = false;
        const qulonglong n = m_parser.value(m_documents).toULongLong(&ok);
        // Values above 10,000,000 are refused before they are narrowed to quint32.
        if (!ok || n > 10'000'000)
            return fail(QStringLiteral("--sim-documents takes a whole number from 0 to 10000000"));
        o.documents = quint32(n);
    }
    if (m_parser.isSet(m_seed)) {
        bool ok = false;
        o.seed = m_parser.value(m_seed).toULongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--sim-seed takes a whole number"));
    }
    if (m_parser.isSet(m_faults)) {
        QString why;
        // The plan parser's own message is passed on as the error.
        const auto plan = FaultPlan::parse(m_parser.value(m_faults), &why);
        if (!plan)
            return fail(why);
        o.faults = *plan;
    }
    if (m_parser.isSet(m_alter)) {
        bool ok = false;
        // Any quint32 is accepted here; whether such a document exists is not checked.
        const quint32 n = m_parser.value(m_alter).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("--sim-alter takes a document number"));
        o.alteredDocument = n;
    }
    if (m_parser.isSet(m_deviceType)) {
        // ModelNamed gives null for a name that no model has, and the message then lists the names
        // that are accepted.
        const DeviceModel *model = ModelNamed(m_parser.value(m_deviceType));
        if (!model)
            return fail(QStringLiteral("--device-type is %1").arg(DeviceOptionNames(QStringLiteral(" or "))));
        o.deviceType = model->type;
    }
    return o;
}

QString UnknownArgumentText(const QCommandLineParser &parser)
{
    // Only the first unknown option is named. A one-letter name gets a single dash (x gives "-x");
    // longer names get two.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return {};
    const QString name = unknown.first();
    return QStringLiteral("unknown argument \"%1%2\"")
        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
}

QString OptionsHelp(const QCommandLineParser &parser)
{
    // helpText() begins with a usage line naming the program's path; the
    // programs write their own usage and take the option list from here.
    const QString text = parser.helpText();
    // Without an "Options:" heading, the whole help text is returned.
    const qsizetype at = text.indexOf(QLatin1String("Options:"));
    return at < 0 ? text : text.mid(at);
}
