#include "HeadlessReader.h"

#include "outputs/JsonLines.h"
#include "ReaderOutputs.h"

#include "protocol/CodecErrors.h"
#include "protocol/DeviceLink.h"
#include "protocol/ExchangeEngine.h"
#include "protocol/IdentityDisplay.h"
#include "journal/JournalSearch.h"
#include "protocol/UserPort.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <chrono>
#include <thread>

namespace {

// How a search ended, in the words of the JSON output.
QString OutcomeName(JournalSearch::Outcome outcome)
{
    switch (outcome) {
    case JournalSearch::Outcome::NotStarted:
        return QStringLiteral("not started");
    case JournalSearch::Outcome::BadRequest:
        return QStringLiteral("bad request");
    case JournalSearch::Outcome::Completed:
        return QStringLiteral("completed");
    case JournalSearch::Outcome::EndedOnError:
        return QStringLiteral("ended on an error");
    case JournalSearch::Outcome::FileError:
        return QStringLiteral("file error");
    case JournalSearch::Outcome::Cancelled:
        return QStringLiteral("cancelled");
    case JournalSearch::Outcome::NothingNew:
        return QStringLiteral("nothing new");
    }
    return {};
}

// What the search says for information ("Done", "Nothing new ...") waits
// until the run knows that standard output took everything: nothing says
// "Done" before a --json that the disk then refuses.
class InformationAfterOutput final : public MessagePort
{
public:
    explicit InformationAfterOutput(MessagePort &peer) : m_peer(peer) {}
    void messageBox(Box kind, const QString &text) override
    {
        if (kind == Box::Information)
            m_held << text;
        else
            m_peer.messageBox(kind, text);
    }
    bool askYesNo(const QString &text) override { return m_peer.askYesNo(text); }
    void beep() override { m_peer.beep(); }
    void deferred(std::function<void()> work) override { m_peer.deferred(std::move(work)); }
    // Says what waited when the run succeeded; a failed one drops it.
    void release(bool succeeded)
    {
        for (const QString &text : std::exchange(m_held, {})) {
            if (succeeded)
                m_peer.messageBox(Box::Information, text);
        }
    }

private:
    MessagePort &m_peer;
    QStringList m_held;
};

// Only the summary line reaches standard output.
class SummaryView final : public SearchView
{
public:
    // json: the summary goes into the JSON output's last object instead.
    // held: it is written only if the run asks (--quiet says nothing when
    // all went well).
    SummaryView(FILE *out, bool json, bool held, const ReaderOptions &options, MessagePort &messages)
        : m_out(out)
        , m_json(json)
        , m_held(held)
        , m_options(options)
        , m_messages(messages)
    {}
    bool writeRequestedOutputs(const SearchState &state, const QList<QByteArray> &serviceLines) override
    {
        const ServiceLines service(serviceLines);
        return WriteRequestedOutputs(
            OutputSource{state.journal, state.documents, service, state.Title, evidence ? &*evidence : nullptr},
            state.documentsError, m_options,
            [this](const QString &e) { m_messages.messageBox(MessagePort::Box::Error, e); });
    }
    // What a bundle proves the read by, when the read has an archive.
    std::optional<BundleEvidence> evidence;
    void setSummaryText(const QString &text) override
    {
        summary = text;
        if (!m_held)
            write();
    }
    void write()
    {
        if (m_json || summary.isEmpty())
            return;
        std::fprintf(m_out, "%s\n", summary.toLocal8Bit().constData());
        outputError = FlushOutput(m_out);
    }
    QString summary;
    int outputError = 0; // errno of a failed write to m_out

private:
    FILE *m_out;
    bool m_json;
    bool m_held;
    const ReaderOptions &m_options;
    MessagePort &m_messages;
};

// The identity's fields: the text's label and the JSON name of each.
struct IdentityField
{
    const char *label;
    const char *jsonName;
    const QString IdentityTexts::*value;
};

constexpr IdentityField IdentityFields[] = {
    {IdentityLabels::InitDate, "initialization_date", &IdentityTexts::initDate},
    {IdentityLabels::InitTime, "initialization_time", &IdentityTexts::initTime},
    {IdentityLabels::FiscalMemory, "fiscal_memory", &IdentityTexts::fiscalMemory},
    {IdentityLabels::ClientNumber, "client", &IdentityTexts::clientNumber},
    {IdentityLabels::StoredDocuments, "stored_documents", &IdentityTexts::storedDocuments},
    {IdentityLabels::FreeMemory, "free_memory", &IdentityTexts::freeMemory},
};

// 0, or the errno of the failed write. As text, a "label value" line a
// field; as JSON, one object.
int printIdentity(FILE *out, const IdentityTexts &t, bool json)
{
    if (!json) {
        for (const IdentityField &f : IdentityFields)
            std::fprintf(out, "%s %s\n", f.label, (t.*f.value).toLocal8Bit().constData());
        return FlushOutput(out);
    }
    QByteArray o = "{";
    for (const IdentityField &f : IdentityFields) {
        if (o.size() > 1)
            o += ',';
        AppendJsonString(o, f.jsonName);
        o += ':';
        AppendJsonString(o, (t.*f.value).toUtf8());
    }
    o += "}\n";
    std::fwrite(o.constData(), 1, std::size_t(o.size()), out);
    return FlushOutput(out);
}

HeadlessReader::ExitStatus ExitStatusOf(JournalSearch::Outcome outcome)
{
    switch (outcome) {
    case JournalSearch::Outcome::Completed:
    case JournalSearch::Outcome::NothingNew:
        return HeadlessReader::ExitDone;
    case JournalSearch::Outcome::NotStarted:
        return HeadlessReader::ExitNothingRead;
    case JournalSearch::Outcome::BadRequest:
        return HeadlessReader::ExitBadArguments;
    case JournalSearch::Outcome::Cancelled:
        return HeadlessReader::ExitCancelled;
    case JournalSearch::Outcome::EndedOnError:
    case JournalSearch::Outcome::FileError:
        break;
    }
    return HeadlessReader::ExitSearchFailed;
}

} // namespace

HeadlessReader::HeadlessReader(SIUSBXP &usb, const ReaderOptions &options, UserPort port, FILE *out,
                               ReadArchive *archive)
    : m_usb(usb)
    , m_options(options)
    , m_port(port)
    , m_out(out)
    , m_archive(archive)
{}

int HeadlessReader::run(bool sleepBetweenTicks)
{
    Link link;
    FindConnectDevice(m_usb, link.state.DevHandle, m_port.messages, m_port.status);
    if (link.state.DevHandle == 0) {
        m_port.status.showErrorLabel(ErrMsgText(ErrNoDevice));
        return ExitNoDevice;
    }
    // However the run ends, the device is closed.
    const auto closeDevice = qScopeGuard([&] { CloseDevice(m_usb, link.state.DevHandle); });

    if (!waitForIdentity(link, sleepBetweenTicks)) {
        nameUntoldErrorCode(link.records);
        return ExitSearchFailed;
    }
    const std::optional<IdentityTexts> identity = identityOf(link.records);
    if (!identity)
        return ExitSearchFailed;
    InformationAfterOutput information(m_port.messages);
    const UserPort searchPort(m_port.progress, information, m_port.status, m_port.controls);
    const Ending ending = m_options.verb == ReaderOptions::Verb::Info
                              ? Ending{ExitDone, printIdentity(m_out, *identity, m_options.json)}
                              : search(link, *identity, searchPort);
    const int status = finish(ending, link.records);
    information.release(status == ExitDone);
    return status;
}

std::optional<IdentityTexts> HeadlessReader::identityOf(const AnswerRecords &records)
{
    try {
        return IdentityDisplay(records.Data132);
    } catch (const CodecError &e) {
        m_port.messages.messageBox(MessagePort::Box::Error, QString::fromLatin1(e.what()));
        if (m_options.verb == ReaderOptions::Verb::Info)
            return std::nullopt;
        // A search needs only the fiscal memory's number, for the file's name.
        IdentityTexts identity;
        identity.fiscalMemory = FiscalMemoryText(records.Data132);
        return identity;
    }
}

HeadlessReader::Ending HeadlessReader::search(Link &link, const IdentityTexts &identity, const UserPort &port)
{
    SearchRequest request = m_options.searchRequest();
    request.fiscalMemory = identity.fiscalMemory;

    RequestListState requests;
    SearchState searchState;
    SummaryView view(m_out, m_options.json, m_options.quiet, m_options, m_port.messages);
    if (m_archive)
        view.evidence =
            EvidenceFor(m_options, m_archive->path(),
                        ArchivedJournalOf(link.records.Data132, SettingsFor(m_options.sim.deviceType).LineWidth));
    JournalSearch search(ExchangeContext{m_usb, link.state, link.commands, link.records, port}, requests, searchState,
                         SettingsFor(m_options.sim.deviceType), link.readTimer, view, m_archive);
    const JournalSearch::Outcome outcome = search.run(request);
    const bool succeeded =
        outcome == JournalSearch::Outcome::Completed || outcome == JournalSearch::Outcome::NothingNew;
    if (m_options.quiet && !succeeded)
        view.write(); // what a read that did not succeed kept

    Ending ending{ExitStatusOf(outcome)};
    if (outcome == JournalSearch::Outcome::Cancelled)
        m_port.messages.messageBox(MessagePort::Box::Warning,
                                   QStringLiteral("Read cancelled; the %1 lines received stay in the journal file.")
                                       .arg(searchState.journal.JournalLineCount));
    if (m_options.json && outcome != JournalSearch::Outcome::NotStarted && outcome != JournalSearch::Outcome::BadRequest
        && outcome != JournalSearch::Outcome::NothingNew)
        writeJson(searchState, requests, {view.summary, OutcomeName(outcome), m_options.simulator}, ending);
    if (!m_options.outputs.isEmpty() && !succeeded && outcome != JournalSearch::Outcome::FileError)
        m_port.messages.messageBox(MessagePort::Box::Warning,
                                   QStringLiteral("What %1 asks for is written only after a read that completed.")
                                       .arg(OutputOptionNames(m_options.outputs)));
    ending.outputError = view.outputError;
    return ending;
}

void HeadlessReader::writeJson(const SearchState &searchState, const RequestListState &requests,
                               const JsonSummary &summary, Ending &ending)
{
    try {
        // The documents come from the index; without it there is no telling
        // where one ends.
        if (!searchState.documents.isOpen())
            throw JournalFileError(searchState.documentsError);
        // A signal that ended the read leaves the output to be written (a
        // second one ends the program); one that comes while it is written
        // ends it.
        ProgressPort &progress = m_port.progress;
        const bool signalledBefore = progress.cancelRequested();
        WriteJsonLines(m_out, searchState.journal, searchState.documents, ServiceLines(requests.StrList), summary,
                       [&progress, signalledBefore] { return !signalledBefore && progress.cancelRequested(); });
    } catch (const JournalFileError &e) {
        m_port.messages.messageBox(MessagePort::Box::Error, e.message());
        ending.status = ExitSearchFailed;
        ending.outputSaid = std::ferror(m_out) != 0;
    } catch (const JsonOutputStopped &) {
        m_port.messages.messageBox(MessagePort::Box::Warning, QStringLiteral("Output cancelled."));
        ending.status = ExitCancelled;
    }
}

int HeadlessReader::finish(Ending ending, const AnswerRecords &records)
{
    // Standard output is a file like any other: a write it refused (a full
    // disk) is a failure, said on standard error.
    if (ending.outputError == 0)
        ending.outputError = FlushOutput(m_out);
    if (ending.outputError != 0 && !ending.outputSaid) {
        m_port.messages.messageBox(MessagePort::Box::Error, CannotWriteOutputText(ending.outputError));
        if (ending.status == ExitDone)
            ending.status = ExitSearchFailed;
    }
    if (ending.status == ExitSearchFailed)
        nameUntoldErrorCode(records);
    return ending.status;
}

bool HeadlessReader::waitForIdentity(Link &link, bool sleepBetweenTicks)
{
    // The identity names the journal file and tells how many documents "all" is.
    ExchangeEngine engine(m_usb, link.state, link.commands, link.records, m_port, link.readTimer);
    get_info_initial(link.commands);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        engine.ReadTimerTimer();
        if (link.records.identityReceived)
            return true; // at once: a pause after the answer is time lost
        if (!link.state.AwaitingAnswer && !link.state.SendPending && link.commands.empty())
            return false; // the answer was an error, or it never came
        if (waited.elapsed() >= IdentityWaitLimitMs)
            return false;
        if (sleepBetweenTicks)
            pauseUntilNextTick(link.state);
    }
}

void HeadlessReader::pauseUntilNextTick(const ExchangeState &state)
{
    // The next tick comes a period later, or as soon as the whole answer is
    // there: waiting out the period would add most of one to every --info.
    // The engine counts its time-outs in ticks, and a tick that finds the
    // answer counts none, so they keep their length.
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < TickPeriodMs) {
        quint32 waiting = 0;
        quint32 queueStatus = 0;
        if (state.AwaitingAnswer && state.DevHandle != 0
            && m_usb.SI_CheckRXQueue(state.DevHandle, &waiting, &queueStatus) == SI_SUCCESS
            && waiting >= quint32(AnswerFrameSize))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

void HeadlessReader::nameUntoldErrorCode(const AnswerRecords &records)
{
    // Codes 2 to 9 are on the error label already; any other leaves it
    // hidden, and a log would not say why the reading ended.
    if (records.lastErrorCode && ErrMsgText(*records.lastErrorCode).isEmpty())
        m_port.messages.messageBox(
            MessagePort::Box::Error,
            QStringLiteral("The journal answered with error code %1.").arg(*records.lastErrorCode));
}
