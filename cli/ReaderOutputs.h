#pragma once

#include "outputs/EvidenceBundle.h"
#include "outputs/OutputFormat.h"
#include "ReaderOptions.h"

#include <QString>

#include <functional>

// The files the reader writes from a result on request, besides its journal
// files: one a format of the table asked for (--pdf, --xlsx, --csv). Each is
// written whole or not at all. False when one could not be written; error
// has then said which and why. indexError: why the result has no document
// index, when it has none (a format that needs it then fails with it).
// A bundle asked for is said with the fingerprint of the key it is signed
// with, on standard error, unless quiet.
bool WriteRequestedOutputs(const OutputSource &source, const QString &indexError, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error);

// What a bundle of a result proves it by: the archive and the journal.
BundleEvidence EvidenceFor(const ReaderOptions &options, const QString &archivePath, const ArchivedJournal &journal);

// True when the arguments ask for an output that paints (--pdf): the reader
// then needs a QGuiApplication, on the offscreen platform.
bool OutputsNeedPainting(int argc, char *argv[]);
