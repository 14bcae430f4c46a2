#pragma once

#include "ArchiveDatabase.h"

#include <QDateTime>
#include <QStringList>

// Which till needs attention, at a glance: how long ago its last read
// completed, how many of the documents its device held were never
// archived, about how many days its device has left at the rate it filled
// over the last 30 days, and what the check after its newest read found.
struct TillLimits
{
    int staleAfterDays = 3;  // a till not read for longer needs attention
    int fullWithinDays = 14; // ...and one whose device is full sooner
    qint64 minFree = 0;      // ...or has less free memory than this (bytes; 0: no such limit)
};

struct TillStatus
{
    qint64 daysSinceRead = -1; // -1: never read completely
    qint64 daysUntilFull = -1; // -1: not known (no rate yet, or it does not fill)
    QStringList attention;     // why it needs attention, a reason each; empty: it does not
};

TillStatus StatusOf(const ArchiveJournalSummary &journal, const QDateTime &now, const TillLimits &limits);

// "last completed read 2026-12-13 02:30 (1 day ago), device held 812 (0 never
// archived), free 1048576 bytes (about 120 days)"
QString StatusText(const ArchiveJournalSummary &journal, const TillStatus &status);
