#include "JournalSearch.h"

#include <QCoreApplication>

#include "protocol/Codecs.h"
#include "protocol/DeviceLink.h"
#include "FileNaming.h"
#include "protocol/IdentityDisplay.h"
#include "LineDecoding.h"
#include "protocol/UserPort.h"
#include "JournalFileSink.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QTime>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

using namespace Codecs;

namespace {

// Where a search's files go: the journal file, its index, the decoded file.
QDir ResultFolder(const SearchRequest &request)
{
    return QDir(request.directory.isEmpty() ? QDir::currentPath() : request.directory);
}

// How a read that did not complete ended, for its record in the archive.
QString EndReason(RequestListExchange::End end)
{
    switch (end) {
    case RequestListExchange::End::Completed:
    case RequestListExchange::End::Cancelled:
        return {};
    case RequestListExchange::End::ErrorAnswer:
        return QStringLiteral("an error answer");
    case RequestListExchange::End::TimedOut:
        return QStringLiteral("a communication time-out");
    case RequestListExchange::End::DeviceLost:
        return QStringLiteral("the device was lost");
    case RequestListExchange::End::OtherJournal:
        return QStringLiteral("another journal was attached");
    case RequestListExchange::End::WrongLineWidth:
        return QStringLiteral("lines of another width");
    }
    return {};
}

std::optional<qint32> toInt32(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint32(value);
}

} // namespace

JournalSearch::JournalSearch(const ExchangeContext &ctx, RequestListState &requests, SearchState &state,
                             const JournalSettings &settings, TickTimer &readTimer, SearchView &view,
                             ReadArchive *archive)
    : m_ctx(ctx)
    , m_requests(requests)
    , m_state(state)
    , m_settings(settings)
    , m_readTimer(readTimer)
    , m_view(view)
    , m_archive(archive)
{}

QString JournalSearch::ElapsedText(const QDateTime &start, const QDateTime &end)
{
    const qint64 seconds = qMax<qint64>(0, start.secsTo(end)) % 86400;
    return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

QString JournalSearch::CancelledText(qint64 lines)
{
    return QCoreApplication::translate("ejournal", "Read cancelled; the %n lines received are kept", nullptr,
                                       ClampToInt(lines));
}

QString JournalSearch::FailedText(qint64 lines)
{
    return QCoreApplication::translate("ejournal", "Read failed: the %n lines received are kept", nullptr,
                                       ClampToInt(lines));
}

QString JournalSearch::SummaryText(qint64 documents, qint64 lines)
{
    return QCoreApplication::translate("ejournal", "Found %1 documents, %2 lines, about %3 pages")
        .arg(documents)
        .arg(lines)
        .arg(lines / LinesPerPage + 1);
}

QString JournalSearch::RequestProblem(const SearchRequest &request)
{
    const QString fromName = QCoreApplication::translate("TMainForm", "From");
    const QString toName = QCoreApplication::translate("TMainForm", "To");
    if (request.mode == SearchRequest::Mode::ByNumbers) {
        for (const auto &[text, name] :
             {std::pair{&request.fromNumber, fromName}, std::pair{&request.toNumber, toName}}) {
            if (!toInt32(*text))
                return QCoreApplication::translate(
                           "ejournal", "The receipt number in \"%1\" must be a whole number up to 2147483647.")
                    .arg(name);
        }
        // A range that runs backwards asks for nothing; read, it would only
        // empty the last read's file.
        const qint32 from = *toInt32(request.fromNumber), to = *toInt32(request.toNumber);
        if (from > to)
            return QCoreApplication::translate(
                       "ejournal", "The receipt number in \"%1\" (%2) is greater than the one in \"%3\" (%4).")
                .arg(fromName)
                .arg(from)
                .arg(toName)
                .arg(to);
    }
    if (request.mode == SearchRequest::Mode::ByDates) {
        const QDateTime from(request.fromDate, request.fromTime), to(request.toDate, request.toTime);
        if (from > to) {
            const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
            return QCoreApplication::translate("ejournal",
                                               "The date and time in \"%1\" (%2) are after those in \"%3\" (%4).")
                .arg(fromName, from.toString(format), toName, to.toString(format));
        }
    }
    return {};
}

QString JournalSearch::SimulatedText()
{
    return QCoreApplication::translate("ejournal", "simulated journal");
}

QString JournalSearch::TitleOf(const SearchRequest &request)
{
    if (request.simulated) {
        SearchRequest fiscal = request;
        fiscal.simulated = false;
        return TitleOf(fiscal) + QStringLiteral(" (") + SimulatedText() + QLatin1Char(')');
    }
    switch (request.mode) {
    case SearchRequest::Mode::ByNumbers:
        return QCoreApplication::translate("ejournal", "from document ") + request.fromNumber
               + QCoreApplication::translate("ejournal", " to document ") + request.toNumber;
    case SearchRequest::Mode::ByDates: {
        const QString dateFormat = QStringLiteral("dd.MM.yyyy");
        const QString timeFormat = QStringLiteral("HH:mm:ss");
        return QCoreApplication::translate("ejournal", "from %1 %2 to %3 %4")
            .arg(request.fromDate.toString(dateFormat), request.fromTime.toString(timeFormat),
                 request.toDate.toString(dateFormat), request.toTime.toString(timeFormat));
    }
    case SearchRequest::Mode::All:
        return QCoreApplication::translate("ejournal", "all stored documents");
    case SearchRequest::Mode::New:
    case SearchRequest::Mode::None:
        break;
    }
    return {};
}

bool JournalSearch::checkRequest(const SearchRequest &request)
{
    const QString problem = RequestProblem(request);
    if (!problem.isEmpty())
        m_ctx.port.messages.messageBox(MessagePort::Box::Warning, problem);
    return problem.isEmpty();
}

JournalSearch::Outcome JournalSearch::run(const SearchRequest &asked)
{
    // A wrong request changes nothing at all, not even the panes.
    if (!checkRequest(asked))
        return Outcome::BadRequest;
    // However the search ends, the user gets the controls back, once.
    m_controlsGiven = false;
    const auto controlsBack = qScopeGuard([this] {
        if (!m_controlsGiven)
            giveControlsBack();
    });

    m_requests.PrevNum = 0;
    m_requests.CCC = 0;
    // "New since last read" leaves the last result shown until it knows
    // there is something new: "nothing new" changes nothing at all.
    m_resultCleared = false;
    if (asked.mode != SearchRequest::Mode::New || m_ctx.state.DevHandle == 0)
        clearLastResult();
    m_requests.CmdList.clear();
    m_requests.CmdIndex = 0;
    m_end = RequestListExchange::End::Completed;

    if (m_ctx.state.DevHandle == 0) {
        // A search that could not start is no success: it is said as the
        // red line says it, in the status bar too, and never "Done".
        m_ctx.port.messages.beep();
        m_ctx.port.status.showErrorLabel(ErrMsgText(ErrNoDevice));
        m_view.setSummaryText(NoDeviceText());
        done(false);
        return Outcome::NotStarted;
    }

    m_readTimer.stop();
    m_state.StartDT = QDateTime::currentDateTime();
    SearchRequest request = asked;
    Outcome outcome = Outcome::Completed;
    if (!checkIdentity(request, outcome))
        return outcome;

    // Nothing is touched before the read is known to go ahead: a refused
    // file, a locked one, an archive that cannot be written, nothing new or
    // a question answered No leave every file as the last read left it.
    ArchivedRead archivedRead;
    if (request.mode == SearchRequest::Mode::New) {
        outcome = Outcome::NothingNew;
        if (!resolveNew(request, outcome))
            return outcome;
        clearLastResult();
        archivedRead.mode = QStringLiteral("new");
    }
    const QString path = ResultFolder(request).filePath(JournalFileName(request.fiscalMemory));
    // Two programs reading into one folder would write one file together.
    // A folder that takes no lock takes no journal file either: the file's
    // own error says so below.
    QLockFile lock(JournalFileLockPath(path));
    lock.setStaleLockTime(0); // a long read is not stale; a dead one's lock is taken over
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        return refuse(LockedText(QFileInfo(path).fileName()));

    bool showOnScreen = request.showOnScreen;
    if (!startMode(request, showOnScreen)) {
        // The click had a device: the last search's file goes, as the design has it.
        std::unique_ptr<JournalFileWriter> emptied;
        DocumentIndexWriter index;
        if (openFiles(request, path, emptied, index)) {
            emptied->close();
            closeIndex(index);
        }
        m_ctx.port.progress.progressAbort(); // open when the identity was asked first
        done();
        return Outcome::NotStarted;
    }
    if (!beginArchivedRead(request, archivedRead))
        return Outcome::FileError;
    std::unique_ptr<JournalFileWriter> file;
    DocumentIndexWriter index;
    if (!openFiles(request, path, file, index))
        return Outcome::FileError;
    return exchange(request, showOnScreen, *file, index);
}

JournalSearch::Outcome JournalSearch::refuse(const QString &message)
{
    m_requests.CmdList.clear();
    m_ctx.port.progress.progressAbort();
    m_ctx.port.messages.messageBox(MessagePort::Box::Error, message);
    return Outcome::FileError;
}

bool JournalSearch::checkIdentity(SearchRequest &request, Outcome &outcome)
{
    if (m_ctx.state.identityConfirmed)
        return true;
    // A device opened since its last identity may be another journal: it
    // says which before the files are named after it. That is the read's
    // first request, so the progress dialog and its Cancel are up from it:
    // a link that takes no writes can keep it waiting long.
    m_ctx.port.progress.progressOpen(0);
    NullLineSink none;
    RequestListExchange confirm(m_ctx, m_requests, m_settings, none);
    m_end = confirm.ConfirmJournal();
    if (m_end != RequestListExchange::End::Completed) {
        endBeforeTheFile();
        outcome = m_end == RequestListExchange::End::Cancelled ? Outcome::Cancelled : Outcome::EndedOnError;
        return false;
    }
    request.fiscalMemory = FiscalMemoryText(m_ctx.records.Data132);
    return true;
}

bool JournalSearch::beginArchivedRead(const SearchRequest &request, ArchivedRead &archivedRead)
{
    // The read's record in the archive, with what it asked for: committed
    // before any file is touched, so an archive that cannot be written
    // (read-only, a full disk, a server gone) costs the last read nothing.
    m_archiveNotices.clear();
    if (!m_archive)
        return true;
    if (archivedRead.mode.isEmpty()) {
        archivedRead.mode = request.mode == SearchRequest::Mode::ByNumbers ? QStringLiteral("numbers")
                            : request.mode == SearchRequest::Mode::ByDates ? QStringLiteral("dates")
                                                                           : QStringLiteral("all");
    }
    if (m_ctx.records.identityReceived) {
        archivedRead.deviceDocuments = m_ctx.records.Data132.doc_count;
        archivedRead.deviceFree = Codecs::SwpEndianDW(m_ctx.records.Data132.free_mem);
    }
    if (request.mode == SearchRequest::Mode::ByDates) {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        archivedRead.from = QDateTime(request.fromDate, request.fromTime).toString(format);
        archivedRead.to = QDateTime(request.toDate, request.toTime).toString(format);
    } else {
        archivedRead.from = QString::number(m_requests.FromDoc);
        archivedRead.to = QString::number(m_requests.ToDoc);
    }
    try {
        m_archive->beginRead(archivedJournal(), archivedRead);
        m_archiveReadOpen = true;
    } catch (const JournalFileError &e) {
        m_state.EndDT = QDateTime::currentDateTime();
        m_view.setElapsedText(ElapsedText(m_state.StartDT, m_state.EndDT));
        m_view.setSummaryText(FailedText(0));
        refuse(e.message());
        return false;
    }
    return true;
}

bool JournalSearch::openFiles(const SearchRequest &request, const QString &path,
                              std::unique_ptr<JournalFileWriter> &file, DocumentIndexWriter &index)
{
    const int lineWidth = m_settings.LineWidth;
    try {
        file = std::make_unique<JournalFileWriter>(path, lineWidth);
    } catch (const JournalFileError &e) {
        endArchivedRead(QStringLiteral("failed"), e.message(), 0, true);
        refuse(e.message());
        return false;
    }
    m_state.journal = JournalFileInfo{path, lineWidth, 0, true};
    m_state.documents.close();
    m_indexPath = ResultFolder(request).filePath(DocumentIndexFileName(request.fiscalMemory));
    index.create(m_indexPath);
    return true;
}

void JournalSearch::closeIndex(DocumentIndexWriter &index)
{
    // However the search ends, the index describes the lines that reached the file.
    m_state.documentsError.clear();
    if (!index.finish(m_state.journal.JournalLineCount))
        m_state.documentsError = index.error();
    else if (!m_state.documents.open(m_indexPath, m_state.journal.JournalLineCount))
        m_state.documentsError = m_state.documents.error();
}

JournalSearch::Outcome JournalSearch::exchange(const SearchRequest &request, bool showOnScreen, JournalFileWriter &file,
                                               DocumentIndexWriter &index)
{
    // The journal whose lines go into this file (its identity is confirmed
    // by now): another one found after a reconnection ends the search.
    JournalFileSink sink(file, m_state.journal.JournalLineCount, m_settings.LineWidth, index, m_archive,
                         m_requests.StrList, [this](const QString &notice) {
                             m_archiveNotices << notice;
                             m_view.setArchiveNotice(notice);
                         });
    RequestListExchange exchange(m_ctx, m_requests, m_settings, sink, m_ctx.records.Data132.fisc_ser_num);
    try {
        m_end = exchange.Run();
        file.close();
        closeIndex(index);
        sink.readEnded(m_end == RequestListExchange::End::Completed);
        endArchivedRead(m_end == RequestListExchange::End::Completed   ? QStringLiteral("completed")
                        : m_end == RequestListExchange::End::Cancelled ? QStringLiteral("cancelled")
                                                                       : QStringLiteral("failed"),
                        EndReason(m_end), sink.documentsStored(), false);
    } catch (const JournalFileError &e) {
        return endOnFileError(e.message(), file, index, sink);
    }

    // The read ends here: a box the user reads at leisure is no part of it.
    m_readEnded = QDateTime::currentDateTime();
    sayArchiveNotices();
    if (!finish(request, showOnScreen))
        return Outcome::FileError;
    // A cancel while the decoded file was written ends the search too.
    if (m_end == RequestListExchange::End::Cancelled)
        return Outcome::Cancelled;
    return m_end == RequestListExchange::End::Completed ? Outcome::Completed : Outcome::EndedOnError;
}

JournalSearch::Outcome JournalSearch::endOnFileError(const QString &message, JournalFileWriter &file,
                                                     DocumentIndexWriter &index, JournalFileSink &sink)
{
    // The disk or the archive refused: the exchange has ended the read. The
    // lines waiting in the file's buffer go to the disk now, or the file is
    // cut back to its last whole line; the index and the message then speak
    // of the lines the file holds.
    try {
        file.close();
    } catch (const JournalFileError &) {
        // The first failure is what is said.
    }
    m_state.journal.JournalLineCount = qMin(m_state.journal.JournalLineCount, file.linesOnDisk());
    closeIndex(index);
    m_requests.CmdList.clear();
    m_ctx.port.messages.messageBox(MessagePort::Box::Error, message);
    sink.readEnded(false);
    endArchivedRead(QStringLiteral("failed"), message, sink.documentsStored(), true);
    sayArchiveNotices();
    m_state.EndDT = QDateTime::currentDateTime();
    m_view.setElapsedText(ElapsedText(m_state.StartDT, m_state.EndDT));
    m_view.setSummaryText(FailedText(m_state.journal.JournalLineCount));
    return Outcome::FileError;
}

bool JournalSearch::startMode(const SearchRequest &request, bool &showOnScreen)
{
    UserPort &port = m_ctx.port;
    switch (request.mode) {
    case SearchRequest::Mode::ByNumbers: {
        port.controls.setFindEnabled(false);
        port.controls.showBusyPointer();
        m_requests.StrList.clear();
        m_state.SearchType = SearchRequest::Mode::ByNumbers;
        const qint32 from = *toInt32(request.fromNumber);
        const qint32 to = *toInt32(request.toNumber);
        m_requests.FromDoc = quint32(from);
        m_requests.ToDoc = quint32(to);
        m_state.Title = TitleOf(request);
        port.progress.progressOpen(ClampToInt(qint64(to) - qint64(from) + 1));
        m_requests.CmdList.appendDocumentRange(CmdDocumentInfo, from, to);
        port.progress.progressListBuilt();
        return true;
    }
    case SearchRequest::Mode::ByDates: {
        port.controls.setFindEnabled(false);
        m_requests.StrList.clear();
        m_state.SearchType = SearchRequest::Mode::ByDates;
        m_state.FromDate = request.fromDate;
        m_state.FromTime = request.fromTime;
        m_state.ToDate = request.toDate;
        m_state.ToTime = request.toTime;
        m_state.Title = TitleOf(request);
        port.progress.progressOpen(0);
        TCmd range;
        range.Cmd = CmdJournalRange;
        range.BeginDate = EncodeDateVuze(request.fromDate);
        range.EndDate = EncodeDateVuze(request.toDate);
        range.BeginTime = EncodeTimeVuze(request.fromTime);
        range.EndTime = EncodeTimeVuze(request.toTime);
        m_requests.CmdList.append(range);
        port.progress.progressListBuilt();
        return true;
    }
    case SearchRequest::Mode::All: {
        const quint32 count = m_ctx.records.identityReceived ? m_ctx.records.Data132.doc_count : 0;
        if (count == 0) {
            port.messages.messageBox(MessagePort::Box::Warning,
                                     QCoreApplication::translate("ejournal", "No stored documents"));
            return false;
        }
        port.controls.setFindEnabled(false);
        m_state.Title = TitleOf(request);
        m_requests.StrList.clear();
        m_state.SearchType = SearchRequest::Mode::All;
        m_requests.FromDoc = 0;
        m_requests.ToDoc = count - 1;
        if (count > LargeAllCount && showOnScreen && request.askBeforeLargeAll) {
            const QString question =
                QCoreApplication::translate("ejournal", "       Number of documents are more then 5000.       \n\r"
                                                        "Information about documents will not be dislayed on PC\n\r"
                                                        "Do you want to continue?");
            if (!port.messages.askYesNo(question)) {
                return false;
            }
            showOnScreen = false;
            m_view.uncheckShowOnScreen();
        }
        port.progress.progressOpen(ClampToInt(count));
        m_requests.CmdList.appendDocumentRange(CmdDocumentInfo, 0, qint64(count) - 1);
        port.progress.progressListBuilt();
        return true;
    }
    case SearchRequest::Mode::New: // resolved to numbers before
    case SearchRequest::Mode::None:
        break;
    }
    m_state.SearchType = SearchRequest::Mode::None;
    port.messages.messageBox(MessagePort::Box::Warning,
                             QCoreApplication::translate("ejournal", "Please choose type of serching"));
    return false;
}

qint64 JournalSearch::documentCount(const SearchRequest &request) const
{
    switch (m_state.SearchType) {
    case SearchRequest::Mode::ByNumbers: {
        const auto from = toInt32(request.fromNumber);
        const auto to = toInt32(request.toNumber);
        return from && to ? qint64(*to) - qint64(*from) + 1 : 0;
    }
    case SearchRequest::Mode::ByDates: {
        // Compared as signed numbers, like the list the answer built.
        const data_122 &r = m_ctx.records.Data122;
        return qint64(qint32(r.last_doc)) - qint64(qint32(r.first_doc)) + 1;
    }
    case SearchRequest::Mode::All:
        return m_ctx.records.Data132.doc_count;
    default:
        return 0;
    }
}

bool JournalSearch::finish(const SearchRequest &request, bool showOnScreen)
{
    // How the read ended; a cancel while the decoded file is written ends
    // the search, not the read.
    const RequestListExchange::End readEnd = m_end;
    bool decodedWritten = true;
    m_state.EndDT = m_readEnded.value_or(QDateTime::currentDateTime());
    m_readEnded.reset();
    m_view.setElapsedText(ElapsedText(m_state.StartDT, m_state.EndDT));
    m_ctx.port.progress.progressFinish();
    m_requests.CmdList.clear();

    m_view.setResultRange(m_state.journal.JournalLineCount);

    m_requests.CCC = 0;
    if (request.saveConverted) {
        const QString decoded = ResultFolder(request).filePath(DecodedFileName(request.fiscalMemory));
        try {
            ProgressPort &progress = m_ctx.port.progress;
            // A cancel that ended the read leaves the decoded file to be
            // written; one that comes while it is written stops it.
            const bool cancelledBefore = progress.cancelRequested();
            if (!WriteDecodedFile(m_state.journal, decoded, [&progress, cancelledBefore] {
                    progress.processPendingMessages();
                    return !cancelledBefore && progress.cancelRequested();
                }))
                m_end = RequestListExchange::End::Cancelled;
        } catch (const JournalFileError &e) {
            m_ctx.port.messages.messageBox(MessagePort::Box::Error, e.message());
            decodedWritten = false;
        }
    }

    if (decodedWritten && readEnd == RequestListExchange::End::Completed
        && !m_view.writeRequestedOutputs(m_state, m_requests.StrList))
        decodedWritten = false;

    // A read that did not complete says how it ended and what it kept, never
    // a count of documents it did not receive.
    const qint64 lines = m_state.journal.JournalLineCount;
    const QString ending = readEnd == RequestListExchange::End::Completed   ? QString()
                           : readEnd == RequestListExchange::End::Cancelled ? CancelledText(lines)
                                                                            : FailedText(lines);
    if (showOnScreen) {
        m_view.showResultWindow(0);
        m_view.setSummaryText(ending.isEmpty() ? SummaryText(documentCount(request), lines) : ending);
    } else if (!ending.isEmpty()) {
        // Nothing is shown of a large read, but how it ended is said.
        m_view.setSummaryText(ending);
    }
    // "Done" says that everything asked for was read and written.
    done(m_end == RequestListExchange::End::Completed && decodedWritten);
    return decodedWritten;
}

void JournalSearch::clearLastResult()
{
    if (m_resultCleared)
        return;
    m_resultCleared = true;
    m_view.clearResultPanes();
    // The status bar speaks of this read from now on, even one that never starts.
    m_view.setSummaryText(QString());
    m_view.setElapsedText(QString());
    m_state.journal.JournalLineCount = 0;
}

void JournalSearch::endBeforeTheFile()
{
    clearLastResult();
    m_state.EndDT = QDateTime::currentDateTime();
    m_view.setElapsedText(ElapsedText(m_state.StartDT, m_state.EndDT));
    m_view.setSummaryText(m_end == RequestListExchange::End::Cancelled ? CancelledText(0) : FailedText(0));
    done(false);
}

void JournalSearch::giveControlsBack()
{
    m_controlsGiven = true;
    m_ctx.port.controls.restoreBusyPointer();
    m_ctx.port.controls.setFindEnabled(true);
    // The tick sends what waits in the queue and finds a lost device again;
    // it runs again however the search ended.
    if (!m_readTimer.isActive())
        m_readTimer.start();
}

void JournalSearch::done(bool sayDone)
{
    giveControlsBack(); // before "Done", which waits for the user
    if (sayDone)
        m_ctx.port.messages.messageBox(MessagePort::Box::Information, QCoreApplication::translate("ejournal", "Done"));
}

QString JournalSearch::NoDeviceText()
{
    return QCoreApplication::translate("ejournal", "No device found: nothing was read.");
}

QString JournalSearch::NothingNewText()
{
    return QCoreApplication::translate("ejournal", "Nothing new since the last read.");
}

QString JournalSearch::LockedText(const QString &fileName)
{
    return QCoreApplication::translate("ejournal", "Another read is writing %1").arg(fileName);
}

ArchivedJournal JournalSearch::archivedJournal() const
{
    return ArchivedJournalOf(m_ctx.records.Data132, m_settings.LineWidth);
}

bool JournalSearch::resolveNew(SearchRequest &request, Outcome &outcome)
{
    auto stop = [this, &outcome](Outcome why, MessagePort::Box kind, const QString &text) {
        m_ctx.port.progress.progressAbort();
        m_ctx.port.messages.messageBox(kind, text);
        outcome = why;
        done(false);
        return false;
    };
    if (!m_archive)
        return stop(Outcome::BadRequest, MessagePort::Box::Warning,
                    QCoreApplication::translate("ejournal", "New since last read needs the archive."));
    std::optional<quint32> highest;
    try {
        highest = m_archive->highestNumber(archivedJournal());
    } catch (const JournalFileError &e) {
        return stop(Outcome::FileError, MessagePort::Box::Error, e.message());
    }
    const qint64 stored = m_ctx.records.identityReceived ? qint64(m_ctx.records.Data132.doc_count) : 0;
    const qint64 from = highest ? qint64(*highest) + 1 : 0;
    if (from > stored - 1)
        return stop(Outcome::NothingNew, MessagePort::Box::Information, NothingNewText());
    request.mode = SearchRequest::Mode::ByNumbers;
    request.fromNumber = QString::number(from);
    request.toNumber = QString::number(stored - 1);
    return true;
}

void JournalSearch::sayArchiveNotices()
{
    if (!m_archiveNotices.isEmpty())
        m_ctx.port.messages.messageBox(MessagePort::Box::Warning, m_archiveNotices.join(QLatin1Char('\n')));
    m_archiveNotices.clear();
}

void JournalSearch::endArchivedRead(const QString &outcome, const QString &reason, qint64 documents, bool failing)
{
    if (!m_archive || !m_archiveReadOpen)
        return;
    m_archiveReadOpen = false;
    try {
        const QStringList notices =
            m_archive->endRead(ArchivedReadEnd{outcome, reason, documents, m_state.journal.JournalLineCount});
        for (const QString &notice : notices) {
            m_archiveNotices << notice;
            m_view.setArchiveNotice(notice);
        }
    } catch (const JournalFileError &) {
        if (!failing)
            throw; // the read's failure, said as such
    }
}
