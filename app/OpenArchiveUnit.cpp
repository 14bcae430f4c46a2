/*
 * Lists the journals an archive database holds, opened read-only, with each one's status, document
 * range and last read, and builds a search request from the chosen row and the number or date
 * ranges. Choosing a row fills those ranges with the journal's whole span. Check runs the archive
 * and journal-file checks and, when they find gaps, offers to read the span from the first gap's
 * start to the last gap's end from the attached device. Hand over writes the requested result to a
 * temporary folder and bundles it into a zip. The dialog ends by accept in one of three ways (a
 * journal file, a missing-range read or a plain open), which choice() reports; load() must run
 * first, since it fills the table and enables the controls.
 */
#include "OpenArchiveUnit.h"

#include "archive/ArchiveLocation.h"
#include "archive/ArchivedResult.h"
#include "archive/JournalCheck.h"
#include "archive/TillStatus.h"
#include "outputs/EvidenceBundle.h"
#include "journal/JournalFile.h"
#include "widgets/DialogProvider.h"

#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpressionValidator>

TOpenArchiveForm::TOpenArchiveForm(DialogProvider &dialogs, const QString &archivePath, const QString &checkFolder,
                                   QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_archivePath(archivePath)
    , m_checkFolder(checkFolder)
{
    setupUi(this);
    // A server location is named in its own shown form; any other path, or one that does not
    // parse, in native separators.
    const auto location = ArchiveLocation::parse(archivePath, nullptr);
    ArchiveLabel->setText(
        tr("Journals in the archive %1")
            .arg(location && location->isServer() ? location->shown() : QDir::toNativeSeparators(archivePath)));
    // The pattern also matches an empty field, so the number edits take digits or nothing, never
    // signs or spaces.
    auto digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    FromNumberEdit->setValidator(digitsOnly);
    ToNumberEdit->setValidator(digitsOnly);
    JournalsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    CheckReport->hide();
    connect(JournalsTable, &QTableWidget::itemSelectionChanged, this, &TOpenArchiveForm::JournalsTableSelectionChanged);
    connect(JournalsTable, &QTableWidget::cellDoubleClicked, this, &TOpenArchiveForm::OpenBtnClick);
    connect(CheckBtn, &QPushButton::clicked, this, &TOpenArchiveForm::CheckBtnClick);
    connect(JournalFileBtn, &QPushButton::clicked, this, &TOpenArchiveForm::JournalFileBtnClick);
    connect(HandOverBtn, &QPushButton::clicked, this, &TOpenArchiveForm::HandOverBtnClick);
    connect(ReadMissingBtn, &QPushButton::clicked, this, &TOpenArchiveForm::ReadMissingBtnClick);
    // The button stays hidden until a check finds gaps.
    ReadMissingBtn->hide();
    connect(OpenBtn, &QPushButton::clicked, this, &TOpenArchiveForm::OpenBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Typing a number or a date chooses its way of choosing.
    connect(FromNumberEdit, &QLineEdit::textEdited, ByDocRadio, [this] { ByDocRadio->setChecked(true); });
    connect(ToNumberEdit, &QLineEdit::textEdited, ByDocRadio, [this] { ByDocRadio->setChecked(true); });
    // dateTimeChanged also fires on setDateTime, so the focus test keeps a filled-in range from
    // choosing "by dates".
    connect(FromDateEdit, &QDateTimeEdit::dateTimeChanged, ByDatesRadio, [this] {
        if (FromDateEdit->hasFocus())
            ByDatesRadio->setChecked(true);
    });
    connect(ToDateEdit, &QDateTimeEdit::dateTimeChanged, ByDatesRadio, [this] {
        if (ToDateEdit->hasFocus())
            ByDatesRadio->setChecked(true);
    });
}

TOpenArchiveForm::~TOpenArchiveForm() = default;

bool TOpenArchiveForm::load()
{
    // Cleared first, so a load that fails shows an empty table instead of the previous archive's
    // rows.
    m_journals.clear();
    JournalsTable->setRowCount(0);
    // An archive that is not there is said, not made by looking; a
    // server's says so itself.
    if (ArchiveLocation::isMissingFile(m_archivePath)) {
        m_dialogs.message(this, MessagePort::Box::Information,
                          tr("There is no archive at %1 yet: a read makes it. A journal file can still be opened.")
                              .arg(QDir::toNativeSeparators(m_archivePath)));
        ChoiceGroup->setEnabled(false);
        CheckBtn->setEnabled(false);
        OpenBtn->setEnabled(false);
        return false;
    }
    try {
        // On failure the database is reset, so CheckBtnClick and HandOverBtnClick return at once
        // on the null pointer.
        m_database = std::make_unique<ArchiveDatabase>(m_archivePath, QString(), ArchiveDatabase::Access::ReadOnly);
        m_journals = m_database->journals();
    } catch (const JournalFileError &e) {
        m_database.reset();
        m_dialogs.message(this, MessagePort::Box::Error, e.message());
        ChoiceGroup->setEnabled(false);
        CheckBtn->setEnabled(false);
        OpenBtn->setEnabled(false);
        return false;
    }
    JournalsTable->setRowCount(int(m_journals.size()));
    int latest = 0;
    for (int row = 0; row < int(m_journals.size()); ++row) {
        const ArchiveJournalSummary &s = m_journals[row];
        // Each row's status is judged against the current UTC time with default limits.
        const TillStatus status = StatusOf(s, QDateTime::currentDateTimeUtc(), TillLimits{});
        // A journal with no documents shows empty number and date ranges.
        const QString numbers =
            s.documents > 0 ? QStringLiteral("%1 - %2").arg(s.firstNumber).arg(s.lastNumber) : QString();
        const QString dates = s.documents > 0 ? QStringLiteral("%1 - %2").arg(s.firstDate, s.lastDate) : QString();
        // The status in a word or two; its reasons, and the till's figures,
        // in every cell's tooltip.
        QStringList state;
        if (s.journal.simulated)
            state << JournalCheck::SimulatedMark();
        state << (status.attention.isEmpty() ? tr("in order") : tr("needs attention"));
        const QString cells[] = {
            s.journal.fiscalMemory,
            state.join(QStringLiteral(", ")),
            s.journal.client,
            s.journal.initDate + QLatin1Char(' ') + s.journal.initTime,
            QString::number(s.documents),
            numbers,
            dates,
            QDateTime::fromString(s.lastRead, Qt::ISODate).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
        for (int column = 0; column < int(std::size(cells)); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // The till's whole status, whichever cell the pointer is on.
            item->setToolTip((QStringList{StatusText(s, status)} + status.attention).join(QLatin1Char('\n')));
            JournalsTable->setItem(row, column, item);
        }
        // Compared as strings, which orders ISO timestamps of one form by time; the strict
        // comparison keeps the first of equal rows, so rows read at the same moment select row 0
        // of them.
        if (s.lastRead > m_journals[latest].lastRead)
            latest = row;
    }
    const bool any = !m_journals.isEmpty();
    ChoiceGroup->setEnabled(any);
    CheckBtn->setEnabled(any);
    HandOverBtn->setEnabled(any);
    OpenBtn->setEnabled(any);
    // Selecting the row fires JournalsTableSelectionChanged, which fills the ranges from that
    // journal.
    if (any)
        JournalsTable->selectRow(latest);
    JournalsTable->setFocus();
    fitColumns();
    return true;
}

void TOpenArchiveForm::fitColumns()
{
    // The window opens wide enough for every column whole, in any
    // language, as far as the screen allows; beyond that the table scrolls.
    JournalsTable->resizeColumnsToContents();
    // The layout is activated first so that the table's width is the current one.
    layout()->activate();
    // The header's length, both frames and a vertical scroll bar, so a scroll bar that appears
    // later does not cover the last column.
    const int table = JournalsTable->horizontalHeader()->length() + 2 * JournalsTable->frameWidth()
                      + JournalsTable->verticalScrollBar()->sizeHint().width();
    // The window grows by what the table lacks: window 600, table widget 500 and 700 needed gives
    // 800, then capped at the screen's width; the window never shrinks here.
    int wanted = width() + table - JournalsTable->width();
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

std::optional<ArchiveJournalSummary> TOpenArchiveForm::chosenJournal() const
{
    const int row = JournalsTable->currentRow();
    // currentRow is -1 with nothing selected.
    if (row < 0 || row >= m_journals.size())
        return std::nullopt;
    return m_journals[row];
}

void TOpenArchiveForm::JournalsTableSelectionChanged()
{
    const auto journal = chosenJournal();
    CheckReport->hide();
    // With no documents the range fields keep what they held.
    if (!journal || journal->documents == 0)
        return;
    // The journal's whole range, to narrow from.
    FromNumberEdit->setText(QString::number(journal->firstNumber));
    ToNumberEdit->setText(QString::number(journal->lastNumber));
    const QDate first = QDate::fromString(journal->firstDate, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(journal->lastDate, QStringLiteral("yyyy-MM-dd"));
    if (first.isValid())
        FromDateEdit->setDateTime(QDateTime(first, QTime(0, 0)));
    if (last.isValid())
        ToDateEdit->setDateTime(QDateTime(last, QTime(23, 59, 59)));
}

void TOpenArchiveForm::CheckBtnClick()
{
    const auto journal = chosenJournal();
    if (!journal || !m_database)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList lines;
    // Reset before checking, so an earlier journal's gaps never carry over; a failed check leaves
    // it empty.
    m_missing.reset();
    try {
        const ArchiveCheck check = JournalCheck::Check(*m_database, *journal);
        const JournalFileCheck file = JournalCheck::CheckJournalFile(*m_database, *journal, m_checkFolder);
        lines = JournalCheck::ReportLines(check, file, JournalCheck::Audience::Window);
        if (!check.gaps.isEmpty())
            m_missing = std::pair{check.gaps.first().first, check.gaps.last().second};
    } catch (const JournalFileError &e) {
        lines << e.message();
    }
    QApplication::restoreOverrideCursor();
    CheckReport->setPlainText(lines.join(QLatin1Char('\n')));
    CheckReport->show();
    // Only the device that holds this journal can give what it lacks; the
    // read in between is by numbers, and what the archive holds already is
    // compared and not kept twice.
    const bool onDevice =
        !m_attached.isEmpty() && m_attached.compare(journal->journal.fiscalMemory, Qt::CaseInsensitive) == 0;
    // Shown whenever gaps exist, but usable only when the attached device holds this journal.
    ReadMissingBtn->setVisible(m_missing.has_value());
    ReadMissingBtn->setEnabled(m_missing.has_value() && onDevice);
    ReadMissingBtn->setToolTip(onDevice ? tr("Read documents %1 to %2 from the attached device into the archive")
                                              .arg(m_missing ? m_missing->first : 0)
                                              .arg(m_missing ? m_missing->second : 0)
                                        : tr("The device that holds this journal is not attached"));
}

void TOpenArchiveForm::ReadMissingBtnClick()
{
    if (!m_missing)
        return;
    // A cleared file path keeps choice() from returning the journal file instead of the journal.
    m_journalFile.clear();
    // This flag makes choice() carry the missing span as readFromDevice.
    m_readMissing = true;
    accept();
}

void TOpenArchiveForm::HandOverBtnClick()
{
    // The request comes from the current radios and fields, as an Open would give it; the dialog
    // stays open.
    const Choice chosen = choice();
    if (!chosen.journal || !m_database)
        return;
    // A request the search would refuse is refused here, before a file name is asked for.
    if (const QString problem = JournalSearch::RequestProblem(chosen.request); !problem.isEmpty()) {
        m_dialogs.message(this, MessagePort::Box::Warning, problem);
        return;
    }
    const QString fiscal = chosen.journal->journal.fiscalMemory;
    const QString path = m_dialogs.saveFileName(this, tr("Hand over"),
                                                QDir(m_checkFolder).filePath(QStringLiteral("%1.zip").arg(fiscal)),
                                                tr("Bundles (*.zip);;All files (*)"), QStringLiteral("zip"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString said;
    MessagePort::Box box = MessagePort::Box::Information;
    try {
        // The result as a read writes it, then the bundle of it.
        QTemporaryDir work;
        if (!work.isValid())
            throw JournalFileError(work.errorString());
        const ArchivedResult result = ArchivedResults::Write(*m_database, *chosen.journal, chosen.request, work.path());
        DocumentIndex documents;
        // The index is opened with the line count of the journal just written, which it is read
        // against.
        documents.open(result.indexPath, result.journal.JournalLineCount);
        BundleEvidence evidence;
        evidence.archivePath = m_archivePath;
        evidence.fiscalMemory = fiscal;
        evidence.initDate = chosen.journal->journal.initDate;
        evidence.initTime = chosen.journal->journal.initTime;
        evidence.programVersion = QStringLiteral("ejournal " EJOURNAL_VERSION);
        evidence.database = m_database.get();
        const BundleWritten written = WriteEvidenceBundle(
            OutputSource{result.journal, documents, result.serviceLines, result.title}, evidence, path);
        // The count is clamped to INT_MAX because the plural argument of tr is an int.
        said = tr("The bundle of %n documents was written to %1.\n\nIt is signed with the key SHA256:%2. Give the "
                  "inspector this fingerprint before, by other means than the bundle.",
                  nullptr, int(qMin<qint64>(written.documents, INT_MAX)))
                   .arg(QDir::toNativeSeparators(path), written.fingerprint);
        if (!result.missing.isEmpty())
            said += QStringLiteral("\n\n") + ArchivedResults::MissingText(result.missing);
        // Documents that do not match raise the message to a warning; missing documents alone
        // leave it informational.
        if (!result.notMatching.isEmpty()) {
            said += QStringLiteral("\n\n") + ArchivedResults::NotMatchingText(result.notMatching);
            box = MessagePort::Box::Warning;
        }
    } catch (const JournalFileError &e) {
        said = e.message();
        box = MessagePort::Box::Error;
    }
    QApplication::restoreOverrideCursor();
    m_dialogs.message(this, box, said);
}

void TOpenArchiveForm::JournalFileBtnClick()
{
    const QString path = m_dialogs.openFileName(this, tr("Open a journal file"), m_checkFolder,
                                                tr("Journal files (Original_*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    // A journal file takes precedence over any chosen row in choice().
    m_journalFile = path;
    accept();
}

void TOpenArchiveForm::OpenBtnClick()
{
    // Open, and a double click, do nothing while no row is chosen.
    if (!chosenJournal())
        return;
    m_journalFile.clear();
    // Both cleared, so choice() reports a plain open whatever an earlier button set.
    m_readMissing = false;
    accept();
}

TOpenArchiveForm::Choice TOpenArchiveForm::choice() const
{
    Choice c;
    c.journalFile = m_journalFile;
    // A journal file comes back alone, with no journal and a default request.
    if (!c.journalFile.isEmpty())
        return c;
    c.journal = chosenJournal();
    // readFromDevice is filled only after Read missing.
    if (m_readMissing)
        c.readFromDevice = m_missing;
    // With neither radio checked the request takes all documents.
    c.request.mode = ByDocRadio->isChecked()     ? SearchRequest::Mode::ByNumbers
                     : ByDatesRadio->isChecked() ? SearchRequest::Mode::ByDates
                                                 : SearchRequest::Mode::All;
    c.request.fromNumber = FromNumberEdit->text();
    c.request.toNumber = ToNumberEdit->text();
    // Date and time are read separately from each edit, so the request keeps the hour as well as
    // the day.
    c.request.fromDate = FromDateEdit->date();
    c.request.fromTime = FromDateEdit->time();
    c.request.toDate = ToDateEdit->date();
    c.request.toTime = ToDateEdit->time();
    return c;
}
