#pragma once

#include "journal/JournalSearch.h"
#include "outputs/OutputFormat.h"
#include "simulator/SimulatedUsb.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// What the headless reader was asked to do.
struct ReaderOptions
{
    enum class Verb {
        None,
        Info,
        Numbers,
        Dates,
        All,
        New,
        ListArchive,
        Verify,
        MergeArchive,
        SigningKeyInfo,
        VerifyBundle
    };

    bool simulator = false;
    // The simulated journal; its device type is also the type a journal on
    // USB is read as.
    SimulatorOptions sim;
    QString directory; // empty: the current directory
    bool decoded = false;
    bool trace = false;
    bool json = false;      // the documents as JSON Lines on standard output
    bool quiet = false;     // no progress on standard error
    QString archive;        // the archive database; empty: the default one
    bool noArchive = false; // read without the archive
    // The outputs asked for (--pdf FILE, --xlsx FILE, ...), in the order
    // of the table of formats.
    QList<std::pair<const OutputFormat *, QString>> outputs;
    bool help = false;
    bool version = false;

    Verb verb = Verb::None;
    QString fromNumber, toNumber; // kept as typed: the search checks them
    QString fiscalMemory;         // --verify's journal, or --from-archive's
    QString mergeSource;          // --merge-archive's archive
    bool fromArchive = false;     // the search reads the archive, not the device
    QString bundle;               // --verify-bundle's bundle
    QString against;              // --verify's bundle the archive is held to
    QString previousBundle;       // the bundle handed over before this one
    QString trustedKey;           // the public key (PEM) the shop gave the inspector
    QString signingKey;           // empty: the user's own
    int staleAfterDays = 3;       // --list-archive: a till not read for longer needs attention
    qint64 minFree = 0;           // --list-archive: a device with less free memory needs attention
    QDate fromDate, toDate;
    QTime fromTime, toTime;

    // The search the verb asks for, as the window's Find builds it from its
    // controls; a headless read never asks before a large "All".
    SearchRequest searchRequest() const;
};

// Parses the arguments after the program name. On a mistake returns nothing
// and says what was wrong in error.
std::optional<ReaderOptions> ParseReaderOptions(const QStringList &args, QString *error);

QString ReaderUsage();

// "--pdf, --csv": the options of the outputs asked for.
QString OutputOptionNames(const QList<std::pair<const OutputFormat *, QString>> &outputs);
