#pragma once

#include "protocol/AnswerHandlers.h"
#include "DocumentIndex.h"
#include "JournalFile.h"
#include "protocol/RequestListExchange.h"
#include "ReadArchive.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

// The user's choice, as plain data: which radio button, what the inputs hold.
struct SearchRequest
{
    // New: the documents after the highest number the archive holds of
    // the attached journal, up to its last stored one.
    enum class Mode { None, ByNumbers, ByDates, All, New };

    Mode mode = Mode::None;
    QString fromNumber, toNumber; // as typed
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    bool showOnScreen = true;      // "Show on screen"
    bool saveConverted = false;    // "Save converted to file"
    bool askBeforeLargeAll = true; // a headless read shows nothing, so it never asks
    QString directory;             // where the journal files go
    QString fiscalMemory;          // the information dialog's fiscal memory number
    bool simulated = false;        // the simulated journal: its title says so
};

// What the search shows besides the port: the result panes, the scroll bar
// and the status bar.
class SearchView
{
public:
    virtual ~SearchView() = default;
    virtual void clearResultPanes() {}
    virtual void setElapsedText(const QString &text) { Q_UNUSED(text); }
    // Scroll range 0..max(lines - 1, 0) and position 0.
    virtual void setResultRange(qint64 lineCount) { Q_UNUSED(lineCount); }
    virtual void showResultWindow(qint64 position) { Q_UNUSED(position); }
    virtual void setSummaryText(const QString &text) { Q_UNUSED(text); }
    virtual void uncheckShowOnScreen() {}
    // What the archive said of a document during the read.
    virtual void setArchiveNotice(const QString &text) { Q_UNUSED(text); }
    // A read that completed: the outputs asked for besides the journal
    // files (the headless reader's PDF and workbook), written before "Done".
    // False when one could not be written; the user was told why.
    virtual bool writeRequestedOutputs(const struct SearchState &state, const QList<QByteArray> &serviceLines)
    {
        Q_UNUSED(state);
        Q_UNUSED(serviceLines);
        return true;
    }
};

// The search fields of the main window.
struct SearchState
{
    // The mode of the last search (the design's 0 to 3, in the order of
    // SearchRequest::Mode).
    SearchRequest::Mode SearchType = SearchRequest::Mode::None;
    QString Title;
    QDate FromDate, ToDate;
    QTime FromTime, ToTime;
    QDateTime StartDT, EndDT;
    DocumentIndex documents; // which lines of the journal file are which document's
    QString documentsError;  // why the last search has no index, when it has none
    JournalFileInfo journal;
};

class JournalSearch
{
public:
    enum class Outcome {
        NotStarted, // no device, no mode, nothing stored, or the user said No
        BadRequest, // a number field was not a 32-bit integer, or the range runs backwards
        Completed,
        EndedOnError, // an error answer, a time-out or a lost device ended the reading
        FileError,    // the journal file or the decoded file could not be written
        Cancelled,    // the user ended the read; the lines received so far are kept
        NothingNew,   // "new since last read" found nothing after what the archive holds
    };

    // The page estimate of the summary.
    static constexpr int LinesPerPage = 186;
    // Above this many documents "All" asks before it fills the screen.
    static constexpr quint32 LargeAllCount = 5000;

    // archive: where every read's documents land besides the journal file;
    // none reads without one.
    JournalSearch(const ExchangeContext &ctx, RequestListState &requests, SearchState &state,
                  const JournalSettings &settings, TickTimer &readTimer, SearchView &view,
                  ReadArchive *archive = nullptr);

    // The Find button's work: the whole search, from the request to "Done".
    Outcome run(const SearchRequest &request);

    static QString ElapsedText(const QDateTime &start, const QDateTime &end);
    static QString SummaryText(qint64 documents, qint64 lines);
    static QString CancelledText(qint64 lines);
    static QString FailedText(qint64 lines);
    static QString NothingNewText();
    static QString NoDeviceText();
    static QString LockedText(const QString &fileName);
    // Why a request cannot be read as asked (a number that is not one, a
    // range that runs backwards); empty when it can.
    static QString RequestProblem(const SearchRequest &request);
    // The result's name in the printed report's header; a simulated
    // journal's says so.
    static QString TitleOf(const SearchRequest &request);
    // "simulated journal": said wherever a simulated journal is shown.
    static QString SimulatedText();

    // How the exchange of the last run ended.
    RequestListExchange::End end() const { return m_end; }

private:
    // The phases of run(), in order; each false (or an outcome) when the
    // search ends there, the user told why.
    bool checkIdentity(SearchRequest &request, Outcome &outcome);
    bool beginArchivedRead(const SearchRequest &request, ArchivedRead &archivedRead);
    bool openFiles(const SearchRequest &request, const QString &path, std::unique_ptr<JournalFileWriter> &file,
                   DocumentIndexWriter &index);
    Outcome exchange(const SearchRequest &request, bool showOnScreen, JournalFileWriter &file,
                     DocumentIndexWriter &index);
    // The one end of a read the disk or the archive refused.
    Outcome endOnFileError(const QString &message, JournalFileWriter &file, DocumentIndexWriter &index,
                           class JournalFileSink &sink);
    Outcome refuse(const QString &message);
    void closeIndex(DocumentIndexWriter &index);
    // False, with a warning box, when the request cannot be read as asked.
    bool checkRequest(const SearchRequest &request);
    bool startMode(const SearchRequest &request, bool &showOnScreen);
    // False when the decoded file could not be written (the user was told).
    bool finish(const SearchRequest &request, bool showOnScreen);
    // The panes, the status bar and the result's line count, emptied once a
    // read goes ahead (or ends before its file was made).
    void clearLastResult();
    // The read ended before its journal file was made (the identity was
    // never confirmed): how it ended, in the status bar.
    void endBeforeTheFile();
    // The busy pointer, the Find button and the tick, given back.
    void giveControlsBack();
    void done(bool sayDone = true);
    // The journal attached, as the archive keys it.
    ArchivedJournal archivedJournal() const;
    // "New since last read" as the range of numbers it stands for; false
    // (the user told) when there is nothing new or the archive cannot say.
    bool resolveNew(SearchRequest &request, Outcome &outcome);
    // What the archive said during the read, in one box at its end.
    void sayArchiveNotices();
    // The read's record closed, however it ended; failing: the read is
    // already ending on an error, which is what is said.
    void endArchivedRead(const QString &outcome, const QString &reason, qint64 documents, bool failing);
    qint64 documentCount(const SearchRequest &request) const;

    ExchangeContext m_ctx;
    RequestListState &m_requests;
    SearchState &m_state;
    // A copy: the window lets events through during a read, and a change of
    // the device type then must not change the line width of a file half written.
    const JournalSettings m_settings;
    TickTimer &m_readTimer;
    SearchView &m_view;
    ReadArchive *m_archive;
    bool m_archiveReadOpen = false;
    QString m_indexPath;
    bool m_resultCleared = false;
    bool m_controlsGiven = false; // this run gave the controls back already
    // When the exchange ended, where a box came between it and the end of
    // the search.
    std::optional<QDateTime> m_readEnded;
    QStringList m_archiveNotices;
    RequestListExchange::End m_end = RequestListExchange::End::Completed;
};
