#pragma once

#include "simulator/SimulatedUsb.h"

#include <QStringList>

#include <optional>

// The desktop program's command line: the simulated journal and its
// options, and the archive.
struct ProgramOptions
{
    bool simulator = false;
    QString archive;        // the archive database; empty: the default one
    bool noArchive = false; // read without the archive
    QString fromArchive;    // a journal of the archive shown at start
    bool help = false;
    bool version = false;
    SimulatorOptions sim;
};

std::optional<ProgramOptions> ParseProgramOptions(const QStringList &args, QString *error);
QString ProgramUsage();
