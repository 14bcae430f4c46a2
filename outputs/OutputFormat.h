#pragma once

#include "journal/DocumentIndex.h"
#include "journal/JournalFile.h"
#include "journal/ServiceLines.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <span>

struct BundleEvidence;

// What an output is written from: a result's journal file, the index of its
// documents (which lines are which document), the service lines of the
// search, and the result's title (the printed report's header names it).
// The bundle also proves the result by the archive's chain: evidence says
// where that is; without it a bundle is refused.
struct OutputSource
{
    const JournalFileInfo &journal;
    const DocumentIndex &documents;
    const ServiceLines &serviceLines;
    QString title;
    const BundleEvidence *evidence = nullptr;
};

// A file format a result is handed over in, as the headless reader offers
// it: --NAME FILE. Its writer writes the whole file beside FILE and puts it
// in its place, or leaves FILE as it was and throws JournalFileError naming
// it and the reason.
struct OutputFormat
{
    const char *name; // the option, without "--"
    const char *help; // what --help and the manual page say of it
    bool paints;      // needs fonts and a painter: the reader then runs on the offscreen platform
    bool needsIndex;  // reads the document index (which it must then have)
    void (*write)(const OutputSource &source, const QString &path);
    // How the window's "Export as TXT" save dialog offers it ("CSV files
    // (*.csv)"), chosen by the file's suffix; nullptr where the window has
    // its own way (the bundle: "Hand over...").
    const char *windowFilter;
};

// Every format, one row each, in outputs/OutputFormats.cpp: adding a format
// is its writer's file and a row there.
std::span<const OutputFormat> OutputFormats();
const OutputFormat *OutputFormatNamed(const QString &name);
