#pragma once

#include "archive/ArchiveDatabase.h"
#include "journal/JournalSearch.h"
#include "widgets/FormMoc.h"
#include "ui_OpenArchiveUnit.h"

#include <QDialog>

#include <memory>
#include <optional>

class DialogProvider;

// The archive's journals, and which of one's documents to open: by numbers,
// by dates or all, as the filter chooses them. "Check" reports whether the
// chosen journal is whole; "Journal file..." opens a journal file instead
// (one an earlier version or another computer wrote); "Hand over..." writes
// the documents chosen as a signed bundle for an inspector.
class TOpenArchiveForm : public QDialog, private Ui::TOpenArchiveForm
{
    Q_OBJECT

public:
    // What the user chose: a journal of the archive and its documents, or
    // a journal file.
    struct Choice
    {
        std::optional<ArchiveJournalSummary> journal;
        SearchRequest request;
        QString journalFile;
        // Read these numbers from the attached device instead (the check
        // found them missing), not open anything from the archive.
        std::optional<std::pair<qint64, qint64>> readFromDevice;
    };

    // archivePath: the archive to list; checkFolder: where the journal file
    // a check compares with the archive is.
    TOpenArchiveForm(DialogProvider &dialogs, const QString &archivePath, const QString &checkFolder,
                     QWidget *parent = nullptr);
    ~TOpenArchiveForm() override;

    // Reads the archive's journals; false (and the user told) when the
    // archive is not there or cannot be read, which leaves only a journal
    // file to open.
    bool load();
    Choice choice() const;
    ArchiveDatabase *database() const { return m_database.get(); }

    // The fiscal memory number of the journal on the attached device (empty:
    // none is attached): a check of that journal offers to read what it
    // found missing.
    void setAttachedJournal(const QString &fiscalMemory) { m_attached = fiscalMemory; }

    // The check of the journal chosen, as its report shows it.
    void CheckBtnClick();
    // The documents chosen, as a signed bundle in a file the user names;
    // says where, and the signing key's fingerprint.
    void HandOverBtnClick();

private:
    void JournalsTableSelectionChanged();
    void fitColumns();
    void JournalFileBtnClick();
    void OpenBtnClick();
    void ReadMissingBtnClick();
    std::optional<ArchiveJournalSummary> chosenJournal() const;

    DialogProvider &m_dialogs;
    QString m_archivePath;
    QString m_checkFolder;
    std::unique_ptr<ArchiveDatabase> m_database;
    QList<ArchiveJournalSummary> m_journals;
    QString m_journalFile;
    QString m_attached;
    std::optional<std::pair<qint64, qint64>> m_missing; // what the last check found missing, first to last
    bool m_readMissing = false;
};
