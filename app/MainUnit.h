#pragma once

#include "protocol/AnswerHandlers.h"
#include "widgets/DialogProvider.h"
#include "protocol/DeviceModels.h"
#include "protocol/ExchangeEngine.h"
#include "FindBar.h"
#include "journal/JournalFind.h"
#include "journal/JournalSearch.h"
#include "MainWindowPort.h"
#include "protocol/RequestListExchange.h"
#include "ResultView.h"
#include "protocol/UserPort.h"
#include "widgets/FormMoc.h"
#include "ui_MainUnit.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <span>

class ArchiveDatabase;
struct ArchiveJournalSummary;
class SpreadsheetDriver;
class QTimer;
class TDebugForm;
class TPassForm;
class TStatusForm;
class TSysInfoForm;

// ReadTimer: the exchange engine's tick, on a QTimer.
class QtTickTimer final : public TickTimer
{
public:
    explicit QtTickTimer(QTimer *timer) : m_timer(timer) {}
    void start() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer *m_timer;
};

// The main window. It holds the run-time state of the program and binds the
// core's operations to its controls; the protocol and the search live in the
// core, which reaches the user through the window's port, and the result is
// shown by its result view. Its form and its state are its own: the other
// windows get what they share through the accessors below, and tests find
// the controls by their names.
class TMainForm : public QWidget, public SearchView, private Ui::TMainForm
{
    Q_OBJECT

public:
    static constexpr const char *Caption = "Velmora Tavrello 1.2";

    // usb: the link to the journal (real or simulated); simulated: say so in
    // the caption. models: the device types offered, the program's table
    // unless a test shows the window with more.
    TMainForm(SIUSBXP &usb, DialogProvider &dialogs, bool simulated, QWidget *parent = nullptr,
              std::span<const DeviceModel> models = DeviceModels);
    ~TMainForm() override;

    // The other windows, created after this one (start-up order).
    void setDebugForm(TDebugForm *form);
    // Where every read lands; none: "New since last read" cannot be chosen.
    void setArchive(ReadArchive *archive);
    // The archive "Open archive" lists: the one reads land in, or the
    // default one when the program reads without an archive.
    void setArchivePath(const QString &path) { m_archivePath = path; }
    // The documents of the journal fiscalMemory the archive holds, shown
    // as a search's result with no device (ejournal --from-archive). False,
    // and the user told, when there are none to show.
    bool openFromArchive(const QString &fiscalMemory);
    ReadArchive *archive() const { return m_archive; }
    // What the erase question says of the archive: how many of the journal's
    // stored documents it lacks.
    QString eraseNote();
    void setSysInfoForm(TSysInfoForm *form) { SysInfoForm = form; }
    void setStatusForm(TStatusForm *form) { StatusForm = form; }
    void setPassForm(TPassForm *form) { PassForm = form; }
    // The spreadsheet application the export drives (LibreOffice Calc unless
    // replaced).
    void setSpreadsheetDriver(std::unique_ptr<SpreadsheetDriver> driver);
    // The device type chosen at start (the command line's), as if clicked.
    void chooseDeviceType(DeviceType type);

    // The exchange with the journal the windows share: the service window
    // queues its commands on it, the information dialog reads its identity.
    ExchangeContext exchange() { return ExchangeContext{m_usb, Link, Commands, Answers, m_port}; }
    const JournalSettings &settings() const { return Settings; }
    // What the last search wrote: its journal file, index and title.
    const SearchState &lastSearch() const { return Search; }

    ExchangeEngine &engine() { return *m_engine; }
    QtTickTimer &readTimer() { return m_readTimerControl; }
    DialogProvider &dialogs() { return m_dialogs; }
    TDebugForm *debugForm() const { return DebugForm; }
    TSysInfoForm *sysInfoForm() const { return SysInfoForm; }
    TStatusForm *statusForm() const { return StatusForm; }
    bool reading() const { return m_reading; }

    // ---- Finding in the result ----
    void openFindBar(FindBar::Mode mode);
    // The next (or previous) place of text in the whole result, from the
    // last hit or from the top of the panes; the window moves to show it.
    void findInResult(const QString &text, bool backwards);
    // The window moves so the document's first line is at the top.
    void goToDocument(quint32 number);
    // The journal line at the top of the panes; -1 with nothing shown.
    qint64 topJournalLine() const;

    // ---- SearchView ----
    void clearResultPanes() override;
    void setElapsedText(const QString &text) override;
    void setResultRange(qint64 lineCount) override;
    void showResultWindow(qint64 position) override;
    void setSummaryText(const QString &text) override;
    void uncheckShowOnScreen() override;
    void setArchiveNotice(const QString &text) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MainWindowPort; // the window's own port shows in its controls

    // ---- Handlers ----
    void FindBtnClick();
    void ExportBtnClick();
    void ExcelBtnClick();
    void PrintBtnClick();
    // Where no spreadsheet program is installed: the result as a workbook.
    void saveWorkbook();
    void ByDocRadioClick();
    void ByDatesRadioClick();
    void AllRadioClick();
    void NewRadioClick();
    void DeviceTypeGroupClick();
    void makeDeviceTypeButtons();
    const DeviceModel *modelNamed(const QString &optionName) const;
    void SpeedButton1Click();
    void ClockTimerTimer();
    void CloseBtnClick();
    void OpenArchiveBtnClick();
    void FormResize();
    // True when the window acted on the key.
    bool FormKeyDown(QKeyEvent *event);
    void Image1Click(Qt::KeyboardModifiers held);
    void tabToCheckedRadio(QObject *watched, Qt::FocusReason reason);

    void createControls();
    void FormCreate();
    void FormDestroy();
    void layOutAnchors();
    void layOutStatusPanels();
    void setSmallestSize();
    void createNavigation();
    void showDocumentOfLine(qint64 line);
    bool navigationRefused();

    // The one read state: while the Find click reads, everything that would
    // start another exchange, an output or a modal window is disabled.
    void setReading(bool reading);

    // ---- Without the device ----
    // Shows a result written from the archive, or a journal file opened as
    // it is: the result view, find, print and the exports work on it as on
    // a search's.
    void openArchived(ArchiveDatabase &database, const ArchiveJournalSummary &journal, const SearchRequest &request);
    void openJournalFile(const QString &path);
    void showOpenedResult(const QString &summary);
    // The caption names where the result shown comes from; empty: the device.
    void setSource(const QString &source);

    // ---- Run-time state ----
    ExchangeState Link; // DevHandle, SendReady, ..., timeout
    CommandQueue Commands;
    AnswerRecords Answers;     // Data122 .. Data132
    JournalSettings Settings;  // LineWidth, LinesPerRequest
    RequestListState Requests; // CmdList, CmdIndex, FromDoc, ToDoc, CCC, PrevNum, StrList
    SearchState Search;        // SearchType, Title, dates, StartDT, EndDT, the journal file
    bool maximized = false;
    std::span<const DeviceModel> m_models;
    // The form's geometry as designed: what the layout stretches from.
    struct DesignGeometry
    {
        QSize window;
        QPoint logo;
        QSize filter, result;
    } m_design;

    // ---- Controls (the form's, and these) ----
    QLabel *StatusPanel[3]; // StatusPanel0..2 of the form, by number
    QTimer *ReadTimer, *ClockTimer;
    QString SaveDialogDirectory;

    SIUSBXP &m_usb;
    DialogProvider &m_dialogs;
    MainWindowPort m_port;
    std::unique_ptr<SpreadsheetDriver> m_spreadsheet;
    QStringList m_archiveNotes; // what the archive said of the last read ("Document 5 differs ...")
    QtTickTimer m_readTimerControl;
    ReadArchive *m_archive = nullptr;
    std::unique_ptr<ExchangeEngine> m_engine;

    bool m_simulated = false;
    QString m_archivePath;
    // Where results opened from the archive are written: the program's
    // own, so that opening one never replaces a read's journal file.
    std::unique_ptr<QTemporaryDir> m_openedFolder;

    bool m_reading = false;        // the Find click is reading (setReading)
    bool m_closeRequested = false; // closed during the read: close once it has ended
    QString m_hitText;             // the text of the last find; its hit is the view's

    TDebugForm *DebugForm = nullptr;
    TSysInfoForm *SysInfoForm = nullptr;
    TStatusForm *StatusForm = nullptr;
    TPassForm *PassForm = nullptr;
};
