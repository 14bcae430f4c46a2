#include "ReaderOutputs.h"

#include "outputs/PrintedReport.h"
#include "outputs/XlsxReport.h"

#include <QDateTime>

#include <cstring>

bool WriteRequestedOutputs(const JournalFileInfo &journal, const QString &title, const ReaderOptions &options,
                           const std::function<void(const QString &)> &error)
{
    bool ok = true;
    try {
        if (!options.pdf.isEmpty())
            WriteReportPdf(journal, title, QDateTime::currentDateTime(), options.pdf);
    } catch (const JournalFileError &e) {
        error(e.message());
        ok = false;
    }
    try {
        if (!options.xlsx.isEmpty())
            WriteXlsxReport(journal, options.xlsx);
    } catch (const JournalFileError &e) {
        error(e.message());
        ok = false;
    }
    return ok;
}

bool OutputsNeedPainting(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0
            || std::strcmp(argv[i], "-pdf") == 0)
            return true;
    }
    return false;
}
