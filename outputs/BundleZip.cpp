/*
 * Packs a bundle folder into a zip and unpacks one, both through libarchive and both a 64 KiB
 * block at a time. Write streams the listed files under one top folder into AtomicFile's partial
 * file and commits it only after the archive closes cleanly. Extract accepts only regular files at
 * relative paths below a single top folder and writes each under the given folder. It returns that
 * top folder's path. Every failure throws JournalFileError with libarchive's or Qt's reason.
 */
#include "BundleZip.h"

#include "journal/AtomicFile.h"
#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace BundleZip {

namespace {

// The copy buffer's size on both sides, and the block size given to libarchive when reading.
constexpr qint64 BlockSize = 1 << 16;

struct WriteFree
{
    void operator()(archive *a) const { archive_write_free(a); }
};
struct ReadFree
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct EntryFree
{
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

// libarchive may hold no message; a fixed text keeps the error from being blank.
QString ErrorOf(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : Said("the zip library gave no reason");
}

} // namespace

void Write(const QString &zipPath, const QString &folder, const QStringList &files, const QString &top,
           const QDateTime &at)
{
    AtomicFile target(zipPath);
    target.file().close(); // libarchive writes it by its name
    // libarchive writes this partial path; only commit, after a clean close, puts it at zipPath.
    const QString partial = target.writtenPath();
    std::unique_ptr<archive, WriteFree> zip(archive_write_new());
    if (!zip || archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_open_filename(zip.get(), QFile::encodeName(partial).constData()) != ARCHIVE_OK)
        throw JournalFileError(CannotCreateText(zipPath, zip ? ErrorOf(zip.get()) : QString()));
    const QDir dir(folder);
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw JournalFileError(CannotWriteText(zipPath, file.errorString()));
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        // Each entry is top/name; top "ejournal-X-1-9" and "data/report.csv" give
        // "ejournal-X-1-9/data/report.csv", the shape Extract requires.
        archive_entry_set_pathname_utf8(entry.get(), (top + QLatin1Char('/') + name).toUtf8().constData());
        // The size goes into the header before any data, taken from the file as it is when opened.
        archive_entry_set_size(entry.get(), file.size());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), at.toSecsSinceEpoch(), 0);
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
            throw JournalFileError(CannotWriteText(zipPath, ErrorOf(zip.get())));
        for (;;) {
            const qint64 got = file.read(block.data(), BlockSize);
            if (got < 0)
                throw JournalFileError(CannotWriteText(zipPath, file.errorString()));
            if (got == 0)
                break;
            // A short write counts as a failure, not only a negative return.
            if (archive_write_data(zip.get(), block.constData(), std::size_t(got)) != got)
                throw JournalFileError(CannotWriteText(zipPath, ErrorOf(zip.get())));
        }
    }
    // Closing writes the zip's central directory, so a failure here still means no usable zip and
    // nothing is committed.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        throw JournalFileError(CannotWriteText(zipPath, ErrorOf(zip.get())));
    target.commit();
}

QString Extract(const QString &zipPath, const QString &folder)
{
    std::unique_ptr<archive, ReadFree> zip(archive_read_new());
    if (!zip || archive_read_support_format_zip(zip.get()) != ARCHIVE_OK
        || archive_read_open_filename(zip.get(), QFile::encodeName(zipPath).constData(), BlockSize) != ARCHIVE_OK)
        throw JournalFileError(
            Said("\"%1\" cannot be read as a zip file: %2").arg(zipPath, zip ? ErrorOf(zip.get()) : QString()));
    const QDir dir(folder);
    QString top;
    QByteArray block(BlockSize, Qt::Uninitialized);
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(zip.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            throw JournalFileError(Said("\"%1\" cannot be read as a zip file: %2").arg(zipPath, ErrorOf(zip.get())));
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // A name with no UTF-8 form falls back to the local encoding.
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        // Folder entries are skipped; the folders are made from the files' own paths below.
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        // Split on '/', a name must have at least a top folder and a file; "bag/../x", "bag//x",
        // "bag/./x" and a bare "x" are all refused.
        const QStringList parts = name.split(QLatin1Char('/'));
        // Only plain files at plain relative paths: a bundle is data, and
        // never writes outside the folder it is opened in.
        if (archive_entry_filetype(entry) != AE_IFREG || name.startsWith(QLatin1Char('/')) || parts.size() < 2
            || parts.contains(QStringLiteral("..")) || parts.contains(QString()) || parts.contains(QStringLiteral(".")))
            throw JournalFileError(
                Said("\"%1\" holds an entry that is not a plain file of the bundle: %2").arg(zipPath, name));
        // The first file fixes the top folder; "a/x" followed by "b/y" throws.
        if (top.isEmpty())
            top = parts.first();
        else if (parts.first() != top)
            throw JournalFileError(Said("\"%1\" holds more than one bag").arg(zipPath));
        const QString path = dir.filePath(name);
        // Makes any intermediate folders the entry's path needs under folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!OpenForWriting(out))
            throw JournalFileError(CannotCreateText(path, out.errorString()));
        for (;;) {
            const la_ssize_t got = archive_read_data(zip.get(), block.data(), std::size_t(BlockSize));
            if (got < 0)
                throw JournalFileError(
                    Said("\"%1\" cannot be read as a zip file: %2").arg(zipPath, ErrorOf(zip.get())));
            if (got == 0)
                break;
            WriteAll(out, QByteArrayView(block.constData(), got), nullptr, path);
        }
        CloseWrittenFile(out, path);
    }
    // A zip with no regular file, empty or holding only folders, throws here.
    if (top.isEmpty())
        throw JournalFileError(Said("\"%1\" holds no bag").arg(zipPath));
    return dir.filePath(top);
}

} // namespace BundleZip
