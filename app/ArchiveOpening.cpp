// The main window without the device: a result opened from the archive or
// from a journal file, shown as a search's result is.

#include "MainUnit.h"
#include "OpenArchiveUnit.h"
#include "SysInfoUnit.h"

#include "archive/ArchiveLocation.h"
#include "archive/ArchivedResult.h"
#include "archive/JournalCheck.h"
#include "journal/FileNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// An empty source restores the plain caption, with the simulated marker when m_simulated is set;
// any other text follows the caption after " - ". clearResultPanes passes an empty source before a
// device read.
void TMainForm::setSource(const QString &source)
{
    if (source.isEmpty())
        setWindowTitle(QLatin1String(Caption) + (m_simulated ? tr(" (simulated journal)") : QString()));
    else
        setWindowTitle(QLatin1String(Caption) + QStringLiteral(" - ") + source);
}

void TMainForm::OpenArchiveBtnClick()
{
    // m_reading is set for the whole of a Find click, so no archive dialog opens while the device
    // is being read.
    if (m_reading)
        return;
    TOpenArchiveForm form(m_dialogs, m_archivePath, QDir::currentPath(), this);
    // The dialog learns the attached journal only when a device is connected and its identity
    // answer has arrived.
    if (Link.DevHandle != 0 && Answers.identityReceived)
        form.setAttachedJournal(ArchivedJournalOf(Answers.Data132, Settings.LineWidth).fiscalMemory);
    form.load();
    if (m_dialogs.runDialog(form) != QDialog::Accepted)
        return;
    const TOpenArchiveForm::Choice choice = form.choice();
    // The pair holds the first and last number. Clicking ByDocRadio enables the number fields, and
    // FindBtnClick then reads them as any search by numbers does.
    if (choice.readFromDevice) {
        // What the check found missing, read from the device as a search
        // by numbers reads it: into the archive, and shown.
        ByDocRadio->click();
        FromNumberEdit->setText(QString::number(choice.readFromDevice->first));
        ToNumberEdit->setText(QString::number(choice.readFromDevice->second));
        FindBtnClick();
        return;
    }
    // A chosen journal file is opened from disk, and the archive's database is not used.
    if (!choice.journalFile.isEmpty()) {
        openJournalFile(choice.journalFile);
        return;
    }
    // With no journal chosen, or no database open, the dialog's acceptance does nothing.
    if (!choice.journal || !form.database())
        return;
    openArchived(*form.database(), *choice.journal, choice.request);
}

bool TMainForm::openFromArchive(const QString &fiscalMemory)
{
    // A missing archive file is reported and the method returns false, without trying to open the
    // database.
    if (ArchiveLocation::isMissingFile(m_archivePath)) {
        m_port.messageBox(MessagePort::Box::Error,
                          tr("There is no archive at %1.").arg(QDir::toNativeSeparators(m_archivePath)));
        return false;
    }
    try {
        // The archive is opened read-only, and only its latest journal for this fiscal memory is
        // shown, all of it.
        ArchiveDatabase database(m_archivePath, QString(), ArchiveDatabase::Access::ReadOnly);
        const auto journal = ArchivedResults::LatestJournal(database, fiscalMemory);
        if (!journal) {
            m_port.messageBox(MessagePort::Box::Error, tr("The archive holds no journal %1.").arg(fiscalMemory));
            return false;
        }
        SearchRequest all;
        all.mode = SearchRequest::Mode::All;
        openArchived(database, *journal, all);
    } catch (const JournalFileError &e) {
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return false;
    }
    // Success is read back from Search: openArchived sets SearchType to the request's mode only
    // after the journal file is written.
    return Search.SearchType != SearchRequest::Mode::None;
}

void TMainForm::openArchived(ArchiveDatabase &database, const ArchiveJournalSummary &journal,
                             const SearchRequest &request)
{
    // A wrong choice changes nothing, as a wrong search changes nothing.
    if (const QString problem = JournalSearch::RequestProblem(request); !problem.isEmpty()) {
        m_port.messageBox(MessagePort::Box::Warning, problem);
        return;
    }
    // Once the busy pointer is shown, each way out restores it: the catch below does, and so does
    // the end of the method.
    m_port.showBusyPointer();
    const QDateTime started = QDateTime::currentDateTime();
    ArchivedResult result;
    try {
        // One temporary folder is made and then reused for each opening; it is made again only
        // when it is not valid.
        if (!m_openedFolder || !m_openedFolder->isValid())
            m_openedFolder = std::make_unique<QTemporaryDir>();
        if (!m_openedFolder->isValid())
            throw JournalFileError(
                tr("No folder for the journal file could be made: %1").arg(m_openedFolder->errorString()));
        // The index in use is mapped from its file: it goes before the file is written again.
        Search.documents.close();
        // Write fills the folder and returns the journal's description, its index path, the
        // counts, and the documents left out or missing.
        result = ArchivedResults::Write(database, journal, request, m_openedFolder->path());
    } catch (const JournalFileError &e) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Error, e.message());
        return;
    }
    // The panes and Search change only after the write has succeeded, so a failed write leaves the
    // last result on screen.
    clearResultPanes();
    Search.journal = result.journal;
    Search.documentsError.clear();
    // An index that fails to open does not stop the result from being shown; its error is kept in
    // documentsError.
    if (!Search.documents.open(result.indexPath, result.journal.JournalLineCount))
        Search.documentsError = Search.documents.error();
    Requests.StrList = result.serviceLines.toList();
    Search.Title = result.title;
    Search.SearchType = request.mode;
    // StartDT is taken before the write, so the elapsed time covers writing the file.
    Search.StartDT = started;
    Search.EndDT = QDateTime::currentDateTime();
    setSource(journal.journal.simulated
                  ? tr("%1 from the archive (simulated journal)").arg(journal.journal.fiscalMemory)
                  : tr("%1 from the archive").arg(journal.journal.fiscalMemory));
    // Documents changed outside the program are said before the result is
    // shown, and stay said in the status bar beside it.
    QString summary = JournalSearch::SummaryText(result.documents, result.journal.JournalLineCount);
    // The pointer is restored around the box so that the user can answer it, then shown again
    // while the panes load.
    if (!result.notMatching.isEmpty()) {
        m_port.restoreBusyPointer();
        m_port.messageBox(MessagePort::Box::Warning, ArchivedResults::NotMatchingText(result.notMatching));
        summary += QStringLiteral("; ")
                   + tr("left out, changed outside the program: %1").arg(JournalCheck::NumbersText(result.notMatching));
        m_port.showBusyPointer();
    }
    showOpenedResult(summary);
    m_port.restoreBusyPointer();
    // Missing documents are told only after the result is on screen and the pointer is back.
    if (!result.missing.isEmpty())
        m_port.messageBox(MessagePort::Box::Warning, ArchivedResults::MissingText(result.missing));
}

void TMainForm::openJournalFile(const QString &path)
{
    // The width is the journal's own: the first line ends where CR LF stands,
    // and every line of the file is as long.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_port.messageBox(MessagePort::Box::Error,
                          tr("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // Only the head is read. A line longer than 254 characters leaves no CR LF in it, so lineEnd
    // is -1 and the file is refused.
    const QByteArray head = file.read(256);
    const qint64 size = file.size();
    file.close();
    const qsizetype lineEnd = head.indexOf("\r\n");
    const int width = int(lineEnd);
    if (size == 0 || lineEnd <= 0 || size % (width + 2) != 0) {
        m_port.messageBox(MessagePort::Box::Error,
                          tr("\"%1\" is not a journal file: its lines are not all of one length, each ended by CR LF.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    clearResultPanes();
    Search.documents.close();
    // The line count is size / (width + 2), which is exact because the check above passed.
    Search.journal = JournalFileInfo{path, width, size / (width + 2), true};
    Search.documentsError.clear();
    // Its index, where the file has one, takes the user to a document.
    const QFileInfo info(path);
    // The index is sought beside the file, under its name less the last suffix: "/x/j.txt" gives
    // "/x/j.idx".
    const QString index = info.dir().filePath(info.completeBaseName() + QStringLiteral(".idx"));
    if (!Search.documents.open(index, Search.journal.JournalLineCount))
        Search.documentsError = Search.documents.error();
    Requests.StrList.clear();
    Search.Title = info.fileName();
    Search.SearchType = SearchRequest::Mode::All;
    // Nothing is read from the device, so the start and end are the same moment and the elapsed
    // time is zero.
    Search.StartDT = Search.EndDT = QDateTime::currentDateTime();
    setSource(info.fileName());
    // Without an index, the summary counts no documents.
    const qint64 documents = Search.documents.isOpen() ? Search.documents.size() : 0;
    showOpenedResult(JournalSearch::SummaryText(documents, Search.journal.JournalLineCount));
}

void TMainForm::showOpenedResult(const QString &summary)
{
    // Both ways of opening end here: the panes cover every line from the first, and setSummaryText
    // keeps any archive notes beside a non-empty summary.
    setElapsedText(JournalSearch::ElapsedText(Search.StartDT, Search.EndDT));
    setResultRange(Search.journal.JournalLineCount);
    showResultWindow(0);
    setSummaryText(summary);
}
