#pragma once

#include "journal/ReadArchive.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ArchiveDatabase;

// The journal archive as the programs use it: an ArchiveDatabase on a
// thread of its own, so that the read hands each document over and goes on
// asking the device while the document is hashed and written. A document
// waits at most about 50 ms for its commit, even when the read stalls after
// it; a read that ends waits for all of its documents. A failure of the
// archive is thrown at the read's next call.
class JournalArchive final : public ReadArchive
{
public:
    // programVersion goes into every read's record; simulated: the reads
    // come from the simulated journal device, and every journal they make is
    // marked so.
    JournalArchive(const QString &path, const QString &programVersion, bool simulated = false);
    ~JournalArchive() override;
    JournalArchive(const JournalArchive &) = delete;
    JournalArchive &operator=(const JournalArchive &) = delete;

    // $EJOURNAL_ARCHIVE (a file or a server's address), or else
    // ~/.local/share/ejournal/archive.sqlite (under $XDG_DATA_HOME when
    // that is set): the same for the window and the reader. The simulated
    // journal's reads never go there: they have simulated.sqlite beside it,
    // whatever EJOURNAL_ARCHIVE says.
    static QString defaultPath(bool simulated = false);

    QString path() const override { return m_path; }

    std::optional<quint32> highestNumber(const ArchivedJournal &journal) override;
    void beginRead(const ArchivedJournal &journal, const ArchivedRead &read) override;
    QStringList store(const ArchivedDocument &document) override;
    QStringList endRead(const ArchivedReadEnd &end) override;
    qint64 missingOf(const ArchivedJournal &journal, qint64 stored) override;

private:
    // Runs task on the archive's thread, where its connection lives, and
    // waits for it; what it throws is thrown here.
    void call(const std::function<void(ArchiveDatabase &)> &task);
    void work();
    // Throws the failure of a document handed over earlier.
    void throwFailure();
    QStringList takeNotices();
    // The journal as this archive's reads keep it: marked when simulated.
    ArchivedJournal marked(const ArchivedJournal &journal) const;

    QString m_path;
    QString m_version;
    bool m_simulated;
    std::mutex m_mutex;
    std::condition_variable m_wake; // a task for the thread, or stop
    std::condition_variable m_done; // a task finished, or room in the queue
    std::deque<std::function<void(ArchiveDatabase &)>> m_tasks;
    bool m_busy = false;
    bool m_reading = false; // between beginRead and endRead
    bool m_stopping = false;
    QString m_failure;
    QStringList m_notices;
    std::thread m_thread;
};
