#include "AtomicFile.h"

#include "JournalFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a name stands for, links followed as far as they go (a link to
// nowhere names the file it would create).
QFileInfo FinalFile(const QString &target)
{
    QFileInfo info(target);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info;
}

// A new, empty file beside the final one, named so that a directory
// listing shows whose it is and a crash leaves it recognisable.
int CreateTemporary(const QFileInfo &final, QString *path)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
        *path = final.absoluteDir().filePath(QLatin1Char('.') + final.fileName() + QLatin1Char('.') + suffix);
        const int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

AtomicFile::AtomicFile(const QString &target) : m_target(target)
{
    const QFileInfo final = FinalFile(target);
    m_final = final.absoluteFilePath();
    if (final.exists() && !final.isFile() && !final.isDir()) {
        // A device or a pipe takes its bytes where it is.
        m_direct = true;
        m_file.setFileName(target);
        if (!OpenForWriting(m_file))
            throw JournalFileError(CannotCreateText(target, m_file.errorString()));
        return;
    }
    if (final.isDir())
        throw JournalFileError(CannotCreateText(target, SystemReason(EISDIR)));

    QString temporary;
    const int fd = CreateTemporary(final, &temporary);
    if (fd < 0) {
        const int error = errno;
        // A folder closed to new files may still hold a file the user may
        // write: then it is written in place, as any editor would.
        if (final.exists() && final.isWritable()) {
            m_direct = true;
            m_file.setFileName(target);
            if (OpenForWriting(m_file))
                return;
        }
        throw JournalFileError(CannotCreateText(target, SystemReason(error)));
    }
    // The new file keeps the old one's permissions (a new one gets the umask's).
    struct stat old = {};
    if (::stat(QFile::encodeName(m_final).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    ::close(fd);
    m_file.setFileName(temporary);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = m_file.errorString();
        QFile::remove(temporary);
        throw JournalFileError(CannotCreateText(target, reason));
    }
}

AtomicFile::~AtomicFile()
{
    if (!m_done)
        discard();
}

void AtomicFile::discard()
{
    m_file.close();
    if (!m_direct && !m_done)
        QFile::remove(m_file.fileName());
    m_done = true;
}

void AtomicFile::commit()
{
    if (m_done)
        return;
    if (m_direct) {
        m_done = true;
        CloseWrittenFile(m_file, m_target);
        return;
    }
    auto fail = [this](const QString &reason) {
        discard();
        throw JournalFileError(CannotWriteText(m_target, reason));
    };
    // A writer that wrote by the file's name left it closed: it is opened
    // again only to be synced.
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
        fail(m_file.errorString());
    if (!m_file.flush())
        fail(m_file.errorString());
    // On disk before it takes the target's name: after a power loss the
    // name holds the old file or the new one, never an empty one.
    if (::fsync(m_file.handle()) != 0)
        fail(SystemReason(errno));
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_final).constData()) != 0)
        fail(SystemReason(errno));
    m_done = true;
    // The rename itself is on disk once the folder is.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_final).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
