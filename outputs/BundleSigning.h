#pragma once

#include <QByteArray>
#include <QString>

// The key a shop signs the periods it hands over with: Ed25519, kept as a
// PKCS #8 PEM file for the user alone, made on first use. The public key
// goes into every bundle; an inspector compares its fingerprint (SHA-256 of
// the public key's DER form, as `openssl pkey -pubin -outform DER |
// sha256sum` prints it) with the one the shop gave. The key's bytes never go
// into a message. Every call throws JournalFileError with the reason.
namespace BundleSigning {

// ~/.local/share/ejournal/signing-key.pem (under $XDG_DATA_HOME when set).
QString DefaultKeyPath();

struct PublicKey
{
    QByteArray pem;      // SubjectPublicKeyInfo, PEM
    QString fingerprint; // SHA-256 of its DER form, hex
};

// The key at path, made there (0600, its folder 0700) when none is.
PublicKey LoadOrCreate(const QString &path);
// The key at path, which must be there.
PublicKey Load(const QString &path);
// Ed25519's signature (64 bytes) of data, with the private key at path.
QByteArray Sign(const QString &path, const QByteArray &data);
// Whether signature is publicKeyPem's of data; false for a key that is not an
// Ed25519 public key in PEM.
bool Verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);
// The fingerprint of a public key in PEM; empty when it is none.
QString FingerprintOf(const QByteArray &publicKeyPem);

} // namespace BundleSigning
