/*
 * Turns an archive's summary of one journal into a TillStatus and a one-line text. StatusOf works
 * out how many whole days have passed since the last completed read and, from two free-memory
 * readings, about how many days the device has left. It then checks both, with the device's free
 * bytes and its never-archived and chain findings, against TillLimits and collects one reason per
 * finding. StatusText formats the same summary using the two day counts StatusOf derived, so it
 * expects the status StatusOf made from that summary.
 */
#include "TillStatus.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// Fits a 64-bit count into the int that the %n plural argument takes: negatives become 0 and
// anything above INT_MAX becomes INT_MAX.
int Clamped(qint64 n)
{
    return int(std::clamp<qint64>(n, 0, INT_MAX));
}

} // namespace

TillStatus StatusOf(const ArchiveJournalSummary &s, const QDateTime &now, const TillLimits &limits)
{
    TillStatus t;
    // An empty or unparsable lastCompleted leaves daysSinceRead at -1, which below means never
    // read completely; days are whole and truncated, so 47 hours ago gives 1.
    const QDateTime last = QDateTime::fromString(s.lastCompleted, Qt::ISODate);
    if (last.isValid())
        t.daysSinceRead = last.secsTo(now) / 86400;
    // The rate it fills at, over the reads of the 30 days before the newest.
    const QDateTime from = QDateTime::fromString(s.earlierFreeAt, Qt::ISODate);
    const QDateTime to = QDateTime::fromString(s.deviceFreeAt, Qt::ISODate);
    // A rate needs free memory that shrank over a forward interval with both readings present;
    // otherwise daysUntilFull stays -1. Example: 1,000,000 bytes free earlier and 400,000 now,
    // five days apart, is 120,000 a day, and 400,000 / 120,000 gives 3 days.
    if (s.deviceFree >= 0 && s.earlierFree > s.deviceFree && from.isValid() && to.isValid() && from < to) {
        const double perDay = double(s.earlierFree - s.deviceFree) / (double(from.secsTo(to)) / 86400.0);
        if (perDay > 0)
            t.daysUntilFull = qint64(double(s.deviceFree) / perDay);
    }
    // Only one read finding is given, never read or stale; a till read exactly staleAfterDays ago
    // is not yet stale.
    if (t.daysSinceRead < 0)
        t.attention << QCoreApplication::translate("TillStatus", "never read completely");
    else if (t.daysSinceRead > limits.staleAfterDays)
        t.attention << QCoreApplication::translate("TillStatus", "not read for %n days", nullptr,
                                                   Clamped(t.daysSinceRead));
    // A known estimate of 0 days still counts, while -1 (unknown) never does.
    if (t.daysUntilFull >= 0 && t.daysUntilFull < limits.fullWithinDays)
        t.attention << QCoreApplication::translate("TillStatus", "its device is full in about %n days", nullptr,
                                                   Clamped(t.daysUntilFull));
    // minFree 0 turns this finding off, and an unknown (negative) deviceFree never triggers it.
    if (limits.minFree > 0 && s.deviceFree >= 0 && s.deviceFree < limits.minFree)
        t.attention << QCoreApplication::translate("TillStatus", "its device has %1 bytes free, less than %2")
                           .arg(s.deviceFree)
                           .arg(limits.minFree);
    if (s.neverArchived > 0)
        t.attention << QCoreApplication::translate(
            "TillStatus", "%n of the documents its device held were never archived", nullptr, Clamped(s.neverArchived));
    if (s.lastLinkFindings > 0)
        t.attention << QCoreApplication::translate(
                           "TillStatus",
                           "the check after its last read found the chain broken: run ejournal-read --verify %1")
                           .arg(s.journal.fiscalMemory);
    return t;
}

QString StatusText(const ArchiveJournalSummary &s, const TillStatus &t)
{
    QStringList parts;
    // Each part appears only when its figure is known, so a summary with nothing known gives an
    // empty string; the read time is shown in local time, to the minute.
    if (t.daysSinceRead >= 0)
        parts << QCoreApplication::translate("TillStatus", "last completed read %1 (%n days ago)", nullptr,
                                             Clamped(t.daysSinceRead))
                     .arg(QDateTime::fromString(s.lastCompleted, Qt::ISODate)
                              .toLocalTime()
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // A negative neverArchived, meaning not known, is shown as 0.
    if (s.deviceDocuments >= 0)
        parts << QCoreApplication::translate("TillStatus", "device held %1 (%2 never archived)")
                     .arg(s.deviceDocuments)
                     .arg(qMax<qint64>(0, s.neverArchived));
    if (s.deviceFree >= 0)
        parts << (t.daysUntilFull >= 0 ? QCoreApplication::translate("TillStatus", "free %1 bytes (about %n days)",
                                                                     nullptr, Clamped(t.daysUntilFull))
                                             .arg(s.deviceFree)
                                       : QCoreApplication::translate("TillStatus", "free %1 bytes").arg(s.deviceFree));
    return parts.join(QStringLiteral(", "));
}
