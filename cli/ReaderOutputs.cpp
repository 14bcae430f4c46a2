/*
 * Turns the reader's options into written outputs and bundle evidence. WriteRequestedOutputs walks
 * the requested formats in order, refuses a format that needs the document index when the source's
 * index is not open, and reports each failure through the error callback. EvidenceFor copies the
 * journal's identity and the signing options into a BundleEvidence. OutputsNeedPainting scans the
 * raw argv before any Qt application exists, so main can choose a painting application.
 */
#include "ReaderOutputs.h"

#include "outputs/BundleSigning.h"

#include <cstdio>

#include <cstring>
#include <string>

bool WriteRequestedOutputs(const OutputSource &source, const QString &indexError, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error)
{
    bool ok = true;
    // A failure is reported and the loop goes on, so every other requested output is still tried;
    // ok only records that one failed.
    for (const auto &[format, path] : options.outputs) {
        try {
            if (format->needsIndex && !source.documents.isOpen())
                throw JournalFileError(indexError);
            format->write(source, path);
            if (QLatin1String(format->name) == "bundle" && !options.quiet) {
                const QString key = options.signingKey.isEmpty() ? BundleSigning::DefaultKeyPath() : options.signingKey;
                std::fprintf(stderr, "ejournal-read: %s\n",
                             QStringLiteral("The bundle %1 is signed with the key SHA256:%2 (%3).")
                                 .arg(path, BundleSigning::Load(key).fingerprint, key)
                                 .toLocal8Bit()
                                 .constData());
            }
        } catch (const JournalFileError &e) {
            error(e.message());
            ok = false;
        }
    }
    return ok;
}

BundleEvidence EvidenceFor(const ReaderOptions &options, const QString &archivePath, const ArchivedJournal &journal)
{
    BundleEvidence e;
    e.archivePath = archivePath;
    e.fiscalMemory = journal.fiscalMemory;
    e.initDate = journal.initDate;
    e.initTime = journal.initTime;
    e.signingKey = options.signingKey;
    e.previousBundle = options.previousBundle;
    e.programVersion = QStringLiteral("ejournal-read " EJOURNAL_VERSION);
    return e;
}

bool OutputsNeedPainting(int argc, char *argv[])
{
    // Before the application exists, so before Qt's parser: the option in
    // any of the spellings the parser takes.
    for (int i = 1; i < argc; ++i) {
        for (const OutputFormat &format : OutputFormats()) {
            if (!format.paints)
                continue;
            const std::string dashed = std::string("--") + format.name;
            // Matches "--pdf", "-pdf" and "--pdf=FILE": strncmp compares dashed.size()+1 bytes, so
            // the equals sign is required and "--pdfx" does not match.
            if (argv[i] == dashed || argv[i] == dashed.substr(1)
                || std::strncmp(argv[i], (dashed + "=").c_str(), dashed.size() + 1) == 0)
                return true;
        }
    }
    return false;
}
