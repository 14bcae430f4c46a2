#include "ReaderOutputs.h"

#include <cstring>
#include <string>

bool WriteRequestedOutputs(const OutputSource &source, const QString &indexError, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error)
{
    bool ok = true;
    for (const auto &[format, path] : options.outputs) {
        try {
            if (format->needsIndex && !source.documents.isOpen())
                throw JournalFileError(indexError);
            format->write(source, path);
        } catch (const JournalFileError &e) {
            error(e.message());
            ok = false;
        }
    }
    return ok;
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
            if (argv[i] == dashed || argv[i] == dashed.substr(1)
                || std::strncmp(argv[i], (dashed + "=").c_str(), dashed.size() + 1) == 0)
                return true;
        }
    }
    return false;
}
