#include "JournalArchive.h"

#include "ArchiveDatabase.h"
#include "journal/JournalFile.h"

#include <QStandardPaths>

#include <chrono>
#include <exception>

namespace {

// Documents handed over and not yet written; past this the read waits, so
// a slow disk never lets them pile up in memory.
constexpr std::size_t QueueLimit = 512;
// A document waits no longer than this for its commit.
constexpr auto CommitWithin = std::chrono::milliseconds(50);
// During a read the thread looks for documents this often, or when this
// many wait: woken for each one, the two threads would take turns on the
// processor a document at a time.
constexpr auto LookEvery = std::chrono::milliseconds(5);
constexpr std::size_t WakeAt = 64;

} // namespace

JournalArchive::JournalArchive(const QString &path, const QString &programVersion, bool simulated)
    : m_path(path)
    , m_version(programVersion)
    , m_simulated(simulated)
    , m_thread([this] { work(); })
{}

JournalArchive::~JournalArchive()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString JournalArchive::defaultPath(bool simulated)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Simulated data is never taken for a fiscal record: not in the user's
    // archive, nor in the shop's server.
    if (simulated)
        return folder + QStringLiteral("/ejournal/simulated.sqlite");
    // The archive a user chose for every program and timer of theirs (a
    // shop's server, say), or the file in their data folder.
    const QString chosen = qEnvironmentVariable("EJOURNAL_ARCHIVE");
    if (!chosen.isEmpty())
        return chosen;
    return folder + QStringLiteral("/ejournal/archive.sqlite");
}

ArchivedJournal JournalArchive::marked(const ArchivedJournal &journal) const
{
    ArchivedJournal j = journal;
    j.simulated = m_simulated;
    return j;
}

void JournalArchive::work()
{
    ArchiveDatabase database(m_path, m_version);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tasks.empty()) {
            if (m_stopping)
                break;
            // Idle with documents uncommitted: they are committed at once
            // when their time is up, whether more come or not.
            if (database.batchOpen()) {
                const auto left = CommitWithin - std::chrono::milliseconds(database.batchAgeMs());
                m_wake.wait_for(lock, std::max(left, std::chrono::milliseconds(0)));
                if (m_tasks.empty() && database.batchAgeMs() >= CommitWithin.count()) {
                    lock.unlock();
                    QString failure;
                    try {
                        database.commitBatch();
                    } catch (const JournalFileError &e) {
                        failure = e.message();
                    }
                    lock.lock();
                    m_notices << database.takeNotices();
                    if (!failure.isEmpty() && m_failure.isEmpty())
                        m_failure = failure;
                }
            } else if (m_reading) {
                m_wake.wait_for(lock, LookEvery);
            } else {
                m_wake.wait(lock);
            }
            continue;
        }
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        lock.unlock();
        task(database);
        lock.lock();
        m_busy = false;
        m_done.notify_all();
    }
    lock.unlock();
    try {
        database.commitBatch(); // what a read that never ended stored is kept
    } catch (const JournalFileError &) {
    }
}

void JournalArchive::call(const std::function<void(ArchiveDatabase &)> &task)
{
    std::exception_ptr thrown;
    bool finished = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back([&](ArchiveDatabase &database) {
            try {
                task(database);
            } catch (...) {
                thrown = std::current_exception();
            }
            std::lock_guard done(m_mutex);
            finished = true;
        });
    }
    m_wake.notify_all();
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return finished; });
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

void JournalArchive::throwFailure()
{
    std::lock_guard lock(m_mutex);
    if (!m_failure.isEmpty()) {
        const QString failure = m_failure;
        m_failure.clear();
        throw JournalFileError(failure);
    }
}

QStringList JournalArchive::takeNotices()
{
    std::lock_guard lock(m_mutex);
    QStringList notices;
    notices.swap(m_notices);
    return notices;
}

std::optional<quint32> JournalArchive::highestNumber(const ArchivedJournal &journal)
{
    std::optional<quint32> highest;
    call([&](ArchiveDatabase &database) { highest = database.highestNumber(marked(journal)); });
    return highest;
}

qint64 JournalArchive::missingOf(const ArchivedJournal &journal, qint64 stored)
{
    qint64 missing = stored;
    call([&](ArchiveDatabase &database) { missing = database.missingOf(marked(journal), stored); });
    return missing;
}

void JournalArchive::beginRead(const ArchivedJournal &journal, const ArchivedRead &read)
{
    {
        std::lock_guard lock(m_mutex);
        m_failure.clear();
        m_notices.clear();
    }
    call([&](ArchiveDatabase &database) { database.beginRead(marked(journal), read); });
    std::lock_guard lock(m_mutex);
    m_reading = true;
}

QStringList JournalArchive::store(const ArchivedDocument &document)
{
    throwFailure();
    bool wake = false;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_tasks.size() < QueueLimit; });
        m_tasks.push_back([this, document](ArchiveDatabase &database) {
            {
                std::lock_guard failed(m_mutex);
                if (!m_failure.isEmpty())
                    return; // the read ends on the first failure
            }
            QString failure;
            try {
                database.store(document);
            } catch (const JournalFileError &e) {
                failure = e.message();
            }
            std::lock_guard said(m_mutex);
            m_notices << database.takeNotices();
            if (!failure.isEmpty())
                m_failure = failure;
        });
        wake = m_tasks.size() >= WakeAt;
    }
    if (wake)
        m_wake.notify_all();
    return takeNotices();
}

QStringList JournalArchive::endRead(const ArchivedReadEnd &end)
{
    // The documents handed over first, then the read's record.
    call([](ArchiveDatabase &) {});
    {
        std::lock_guard lock(m_mutex);
        m_reading = false;
    }
    QString failure;
    {
        std::lock_guard lock(m_mutex);
        failure = m_failure;
        m_failure.clear();
    }
    ArchivedReadEnd ending = end;
    if (!failure.isEmpty() && ending.outcome == QLatin1String("completed")) {
        ending.outcome = QStringLiteral("failed");
        ending.reason = failure;
    }
    call([&](ArchiveDatabase &database) {
        database.endRead(ending);
        const QStringList later = database.takeNotices();
        std::lock_guard said(m_mutex);
        m_notices << later;
    });
    if (!failure.isEmpty())
        throw JournalFileError(failure);
    return takeNotices();
}
