/*
 * Turns the text form of a fault plan into a FaultPlan and finds the scripted faults of a request.
 * parse splits the text at commas, trims each item and passes it to parseItem. parseItem either
 * sets a plan-wide setting (NAME=VALUE) or appends one scripted fault (NAME@REQUEST) after
 * checking it against the Kinds table. The first bad item ends the parse with its message in
 * error. kinds() returns the same table, so the parser and any listing of the kinds read the same
 * rows.
 */
#include "FaultPlan.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Accepts a non-negative number with an optional fraction and unit, and a bare number counts as
// milliseconds. For example, "1.5s" gives 1.5 × 1e6 = 1500000, and "2" gives 2 × 1e3 = 2000.
std::optional<qint64> parseDurationUs(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:\\.\\d+)?)(us|ms|s)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    const double scale = unit == QLatin1String("us") ? 1.0 : unit == QLatin1String("s") ? 1e6 : 1e3;
    const double us = value * scale;
    // Values above 1e15 µs are refused, which keeps the conversion to qint64 in range.
    if (us > 1e15)
        return std::nullopt;
    // Fractions of a microsecond are cut off: "0.5us" gives 0.
    return qint64(us);
}

using K = FaultPlan::Kind;
using T = FaultPlan::Takes;

// clang-format off: one row a fault kind
constexpr FaultPlan::KindRow Kinds[] = {
    {"drop", K::Drop, T::Nothing, "drop@N", "no answer to the N-th request", true},
    {"error", K::ErrorFrame, T::Code, "errorC@N", "an error frame with code C instead of the answer", true},
    {"badlen", K::BadLength, T::Nothing, "badlen@N", "the frame's length bytes read 00 FE", true},
    {"garbage", K::Garbage, T::Nothing, "garbage@N", "255 random bytes instead of the answer", true},
    {"noise", K::Noise, T::Count, "noise@N:K", "K stray bytes before the answer", true},
    {"shortwrite", K::ShortWrite, T::Nothing, "shortwrite@N", "the write reports one byte less and is lost", true},
    {"writefail", K::WriteFail, T::Nothing, "writefail@N", "the write fails", true},
    {"readfail", K::ReadFail, T::Nothing, "readfail@N", "reading the answer fails", true},
    {"unplug", K::Unplug, T::OptionalTime, "unplug@N[:T]", "the device vanishes, back after T (forever without)", true},
    {"slow", K::Slow, T::Delay, "slow@N:T", "the answer to the N-th request comes T late", false},
    {"late", K::Late, T::Delay, "late@N:T",
     "the same, and the answer survives a close and reopen, as bytes still inside a bridge chip do", false},
};
// clang-format on

bool fail(QString *error, const QString &text)
{
    // error may be null. The result is always false, so callers can write return fail(...).
    if (error)
        *error = text;
    return false;
}

bool parseItem(const QString &item, FaultPlan &plan, QString *error)
{
    const QString where = QStringLiteral("fault plan item \"%1\": ").arg(item);

    // An item that starts with '=' has no key and falls through to the fault pattern, where it
    // fails.
    if (const int eq = int(item.indexOf(QLatin1Char('='))); eq > 0) {
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        // A setting given twice keeps its last value: "latency=1ms,latency=2ms" leaves 2000.
        if (key == QLatin1String("latency")) {
            const auto us = parseDurationUs(value);
            if (!us)
                return fail(error, where + QStringLiteral("the latency must be a duration such as 2ms"));
            plan.latencyUs = *us;
            return true;
        }
        if (key == QLatin1String("random")) {
            bool ok = false;
            const double p = value.toDouble(&ok);
            // The rate must parse as a number, and both ends, 0 and 1, are allowed.
            if (!ok || p < 0.0 || p > 1.0)
                return fail(error, where + QStringLiteral("the random rate must be a number from 0 to 1"));
            plan.randomRate = p;
            return true;
        }
        if (key == QLatin1String("seed")) {
            bool ok = false;
            const quint64 s = value.toULongLong(&ok);
            if (!ok)
                return fail(error, where + QStringLiteral("the seed must be a whole number"));
            plan.randomSeed = s;
            return true;
        }
        return fail(error, where + QStringLiteral("unknown setting \"%1\"").arg(key));
    }

    // Lowercase letters for the name, digits glued to it for an error code, then @ and the
    // request, then an optional ":argument". For example, "error3@7" gives name "error", number
    // "3" and request 7, and "noise@3:10" gives argument "10".
    static const QRegularExpression re(QStringLiteral("^([a-z]+)(\\d*)@(\\d+)(?::(.+))?$"));
    const auto m = re.match(item);
    if (!m.hasMatch())
        return fail(error, where + QStringLiteral("expected NAME@REQUEST or NAME=VALUE"));

    const QString name = m.captured(1);
    const QString number = m.captured(2);
    const QString argument = m.captured(4);
    bool ok = false;
    FaultPlan::Fault fault;
    fault.request = m.captured(3).toULongLong(&ok);
    // Request 0 and numbers too large for quint64 are both refused, because toULongLong clears ok
    // on overflow.
    if (!ok || fault.request == 0)
        return fail(error, where + QStringLiteral("request numbers count from 1"));

    const FaultPlan::KindRow *row = nullptr;
    // The table's names all differ, so at most one row matches.
    for (const FaultPlan::KindRow &r : Kinds) {
        if (name == QLatin1String(r.name))
            row = &r;
    }
    if (!row)
        return fail(error, where + QStringLiteral("unknown fault \"%1\"").arg(name));
    fault.kind = row->kind;
    // Only a kind that takes a code accepts digits after its name, so "drop3@5" is refused.
    if (!number.isEmpty() && row->takes != T::Code)
        return fail(error, where + QStringLiteral("\"%1\" takes no number").arg(name));
    const bool takesArgument = row->takes == T::Count || row->takes == T::Delay || row->takes == T::OptionalTime;
    if (!argument.isEmpty() && !takesArgument)
        return fail(error, where + QStringLiteral("\"%1\" takes no argument after ':'").arg(name));
    switch (row->takes) {
    case T::Nothing:
        break;
    case T::Code: {
        const int code = number.toInt(&ok);
        // The pattern allows only digits here, so no code is negative; only the upper bound needs
        // checking.
        if (number.isEmpty() || !ok || code > 255)
            return fail(error, where + QStringLiteral("an error frame needs a code from 0 to 255, as in error3@7"));
        fault.value = code;
        break;
    }
    case T::Count: {
        const int count = argument.toInt(&ok);
        if (!ok || count < 1 || count > 4096)
            return fail(error, where + QStringLiteral("%1 needs a byte count from 1 to 4096, as in %1@3:10").arg(name));
        fault.value = count;
        break;
    }
    case T::Delay:
    case T::OptionalTime: {
        // An unplug without a time keeps the Fault default of -1, which means away forever.
        if (argument.isEmpty() && row->takes == T::OptionalTime)
            break;
        const auto us = parseDurationUs(argument);
        if (!us)
            return fail(error, row->takes == T::Delay
                                   ? where + QStringLiteral("%1 needs a delay, as in %1@3:11s").arg(name)
                                   : where + QStringLiteral("the time away must be a duration such as 2s"));
        fault.durationUs = *us;
        break;
    }
    }
    // Several faults may name the same request, and nothing removes duplicates.
    plan.scripted.push_back(fault);
    return true;
}

} // namespace

std::optional<FaultPlan> FaultPlan::parse(const QString &text, QString *error)
{
    FaultPlan plan;
    // Empty pieces are skipped, so "drop@1,,drop@2" or a trailing comma parses. Empty text gives a
    // plan whose empty() is true.
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : items) {
        if (!parseItem(raw.trimmed(), plan, error))
            return std::nullopt;
    }
    return plan;
}

std::vector<FaultPlan::Fault> FaultPlan::scriptedFor(quint64 request) const
{
    std::vector<Fault> faults;
    // Returns every fault of that request in the order the items were written.
    for (const Fault &f : scripted) {
        if (f.request == request)
            faults.push_back(f);
    }
    return faults;
}

std::span<const FaultPlan::KindRow> FaultPlan::kinds()
{
    // The span covers a static table, so it stays valid for the whole program.
    return Kinds;
}
