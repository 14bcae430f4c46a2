#pragma once

#include "outputs/OutputFormat.h"
#include "ReaderOptions.h"

#include <QString>

#include <functional>

// The files the reader writes from a result on request, besides its journal
// files: one a format of the table asked for (--pdf, --xlsx, --csv). Each is
// written whole or not at all. False when one could not be written; error
// has then said which and why. indexError: why the result has no document
// index, when it has none (a format that needs it then fails with it).
bool WriteRequestedOutputs(const OutputSource &source, const QString &indexError, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error);

// True when the arguments ask for an output that paints (--pdf): the reader
// then needs a QGuiApplication, on the offscreen platform.
bool OutputsNeedPainting(int argc, char *argv[]);
