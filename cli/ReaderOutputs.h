#pragma once

#include "journal/JournalFile.h"
#include "ReaderOptions.h"

#include <QString>

#include <functional>

// The files the reader writes from a result on request, besides its journal
// files: --pdf (the printed report) and --xlsx (the workbook). Each is
// written whole or not at all. False when one could not be written; error
// has then said which and why.
bool WriteRequestedOutputs(const JournalFileInfo &journal, const QString &title, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error);

// True when the arguments ask for an output that paints (--pdf): the reader
// then needs a QGuiApplication, on the offscreen platform.
bool OutputsNeedPainting(int argc, char *argv[]);
