/*
 * Keeps the shop's Ed25519 signing key, and signs and checks with it through OpenSSL. A private
 * key is read from a PEM file into an owned EVP_PKEY. Each public key handed out is rewritten as
 * SubjectPublicKeyInfo PEM and fingerprinted over its DER form, so a bundle's recorded fingerprint
 * and an inspector's come from the same bytes. LoadOrCreate makes the key file once, readable by
 * the user alone, and Sign reads that file again on each call. Failures on the private side throw
 * JournalFileError naming the path; Verify and FingerprintOf report failure as false or empty
 * instead.
 */
#include "BundleSigning.h"

#include "journal/JournalFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace BundleSigning {

namespace {

// Deleters for the unique_ptr aliases, so each OpenSSL object is freed on every path, including
// the throws from Fail.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct MdFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

QString Said(const char *text)
{
    return QCoreApplication::translate("ejournal", text);
}

// Every private-key failure passes through here, so the message carries the path and a reason but
// none of the key's bytes.
[[noreturn]] void Fail(const QString &path, const QString &why)
{
    throw JournalFileError(Said("The signing key \"%1\" could not be used: %2").arg(path, why));
}

// Copies what a memory BIO holds; the BIO still owns its buffer, so the copy must be taken before
// the BIO is freed.
QByteArray ReadAll(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// Gives an empty PEM and fingerprint, without throwing, when the public part cannot be written
// out.
PublicKey PublicOf(EVP_PKEY *key)
{
    PublicKey out;
    Bio pem(BIO_new(BIO_s_mem()));
    if (!pem || PEM_write_bio_PUBKEY(pem.get(), key) != 1)
        return out;
    out.pem = ReadAll(pem.get());
    out.fingerprint = FingerprintOf(out.pem);
    return out;
}

// Only Ed25519 is accepted: a readable PEM of another key type fails just as an unreadable file
// does, so Sign never uses another algorithm.
Key ReadPrivate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, file.errorString());
    const QByteArray pem = file.readAll();
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        Fail(path, Said("it is not an Ed25519 private key in PEM"));
    return key;
}

// Recurses up to the first folder that exists, then makes each missing one on the way back down
// with 0700 less the umask; for a/b/c with only a there, a/b is made before a/b/c.
void MakePrivateFolders(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return;
    MakePrivateFolders(QFileInfo(dir.absolutePath()).absolutePath());
    ::mkdir(QFile::encodeName(dir.absolutePath()).constData(), 0700);
}

} // namespace

QString DefaultKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/ejournal/signing-key.pem");
}

// Hashes the DER re-encoding, not the PEM text, so line wrapping in the PEM cannot change the
// fingerprint; toHex gives lowercase, as sha256sum prints.
QString FingerprintOf(const QByteArray &publicKeyPem)
{
    Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return {};
    unsigned char *der = nullptr;
    const int size = i2d_PUBKEY(key.get(), &der);
    if (size <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

PublicKey Load(const QString &path)
{
    return PublicOf(ReadPrivate(path).get());
}

PublicKey LoadOrCreate(const QString &path)
{
    // An existing file is only loaded, never replaced; if it is not a usable key, Load throws.
    if (QFileInfo::exists(path))
        return Load(path);
    MakePrivateFolders(QFileInfo(path).absolutePath());
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        Fail(path, Said("no key could be made"));
    Bio pem(BIO_new(BIO_s_mem()));
    // Written as unencrypted PKCS #8, since no cipher is given.
    if (!pem || PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        Fail(path, Said("no key could be made"));
    const QByteArray bytes = ReadAll(pem.get());
    // For the user alone from its first byte; never over a key already there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // With O_EXCL, a file that appeared after the exists check makes this fail instead of being
    // overwritten.
    if (fd < 0)
        Fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // AutoCloseHandle hands the descriptor to QFile; it is closed here by hand only when QFile did
    // not take it.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(path, file.errorString());
    }
    WriteAll(file, bytes, nullptr, path);
    CloseWrittenFile(file, path);
    // The public half comes from the key in memory; the file just written is not read back.
    return PublicOf(key.get());
}

QByteArray Sign(const QString &path, const QByteArray &data)
{
    const Key key = ReadPrivate(path);
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    // Ed25519 signs the message itself, so no digest is named; this first call, with no output
    // buffer, only asks for the signature's length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char *>(data.constData()),
                          std::size_t(data.size()))
               != 1)
        Fail(path, Said("it could not sign"));
    QByteArray signature(qsizetype(size), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size()))
        != 1)
        Fail(path, Said("it could not sign"));
    // Trimmed to the length the second call reports.
    signature.resize(qsizetype(size));
    return signature;
}

// Every failure, whether unreadable PEM, another key type or a wrong signature, ends as false
// rather than a throw.
bool Verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                               std::size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                               std::size_t(data.size()))
                  == 1;
}

} // namespace BundleSigning
