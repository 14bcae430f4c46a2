#include "ArchiveReports.h"
#include "ConsolePort.h"
#include "HeadlessReader.h"
#include "journal/EnglishPlurals.h"
#include "archive/JournalArchive.h"
#include "ReaderOptions.h"
#include "ReaderOutputs.h"
#include "simulator/SimulatedUsb.h"
#include "TracingUsb.h"
#include "platform/usbxpress/LibusbUsbXpress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Qt's SQL drivers speak on standard error of what they do after a server
// went away ("Unable to free statement: no connection to the server"): the
// reader has said why the archive failed, and scripts read its errors. With
// --trace they are kept, for a bug report.
QtMessageHandler QtOwnMessages = nullptr;
bool KeepSqlDriverMessages = false;

void FilterSqlDriverMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const bool driverChatter = text.startsWith(QLatin1String("QSqlQuery::"))
                               || text.startsWith(QLatin1String("Unable to free statement"))
                               || text.startsWith(QLatin1String("QSqlDatabasePrivate::"));
    if (driverChatter && !KeepSqlDriverMessages && type == QtWarningMsg)
        return;
    if (QtOwnMessages)
        QtOwnMessages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QtOwnMessages = qInstallMessageHandler(FilterSqlDriverMessages);
    // The printed report needs fonts and a painter, not a display.
    std::unique_ptr<QCoreApplication> application;
    if (OutputsNeedPainting(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    InstallEnglishPlurals(app);
    QCoreApplication::setApplicationName(QStringLiteral("ejournal-read"));

    QString error;
    const auto options = ParseReaderOptions(app.arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "ejournal-read: %s\n\n%s", error.toLocal8Bit().constData(),
                     ReaderUsage().toLocal8Bit().constData());
        return HeadlessReader::ExitBadArguments;
    }
    if (options->help) {
        std::printf("%s", ReaderUsage().toLocal8Bit().constData());
        return HeadlessReader::ExitDone;
    }
    if (options->version) {
        std::printf("ejournal-read %s\n", EJOURNAL_VERSION);
        return HeadlessReader::ExitDone;
    }

    // The archive alone: no device is looked for.
    const QString archivePath =
        options->archive.isEmpty() ? JournalArchive::defaultPath(options->simulator) : options->archive;
    if (options->verb == ReaderOptions::Verb::ListArchive)
        return ArchiveReports::List(archivePath, TillLimits{options->staleAfterDays, 14, options->minFree},
                                    options->json, options->quiet, stdout);
    if (options->verb == ReaderOptions::Verb::Verify)
        return ArchiveReports::Verify(archivePath, options->fiscalMemory,
                                      options->directory.isEmpty() ? QDir::currentPath() : options->directory,
                                      options->against, options->json, stdout);
    if (options->verb == ReaderOptions::Verb::SigningKeyInfo)
        return ArchiveReports::SigningKeyInfo(options->signingKey, stdout);
    if (options->verb == ReaderOptions::Verb::VerifyBundle)
        return ArchiveReports::VerifyBundle(options->bundle, options->previousBundle, options->trustedKey,
                                            options->json, stdout);
    if (options->verb == ReaderOptions::Verb::MergeArchive)
        return ArchiveReports::Merge(archivePath, options->mergeSource, options->quiet, stdout);
    if (options->fromArchive)
        return ArchiveReports::FromArchive(archivePath, *options, stdout);

    std::unique_ptr<SIUSBXP> backend;
    if (options->simulator) {
        backend = std::make_unique<SimulatedUsb>(options->sim);
    } else {
        auto usb = std::make_unique<LibusbUsbXpress>();
        ReportUsbStartProblems(*usb, "ejournal-read");
        backend = std::move(usb);
    }
    std::unique_ptr<TracingUsb> tracer;
    SIUSBXP *usb = backend.get();
    KeepSqlDriverMessages = options->trace;
    if (options->trace) {
        // A bug report carries what libusb said beside the frames.
        QLoggingCategory::setFilterRules(QStringLiteral("ejournal.usb.debug=true"));
        tracer = std::make_unique<TracingUsb>(*backend, stderr);
        usb = tracer.get();
    }

    // A reader whose standard output was closed (| head -1) ends as Unix
    // tools end, quietly, even when started with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);

    // Ctrl+C and SIGTERM end the read the way a time-out does, keeping what
    // came; a second one ends the program at once.
    for (int signal : {SIGINT, SIGTERM}) {
        std::signal(signal, [](int s) {
            ConsolePort::CancelSignal = s;
            std::signal(s, SIG_DFL);
        });
    }

    // A live bar would tangle with the trace lines.
    ConsolePort port(stderr, !options->trace && !options->quiet, "ejournal-read", options->quiet);
    // --info reads no document: it neither opens nor creates an archive.
    std::unique_ptr<JournalArchive> archive;
    if (!options->noArchive && options->verb != ReaderOptions::Verb::Info)
        archive = std::make_unique<JournalArchive>(archivePath, QStringLiteral("ejournal-read " EJOURNAL_VERSION),
                                                   options->simulator);
    HeadlessReader reader(*usb, *options, port, stdout, archive.get());
    const int status = reader.run();
    // As shells report a program ended by a signal.
    return status == HeadlessReader::ExitCancelled ? 128 + int(ConsolePort::CancelSignal) : status;
}
