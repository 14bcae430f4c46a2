#pragma once

#include <QString>

#include <optional>

// Where an archive is, as the user names it with --archive: an SQLite file,
// or a PostgreSQL database, postgresql://USER@HOST[:PORT]/DATABASE (a host
// that is a folder, given as ?host=/run/postgresql, is the server's Unix
// socket). A password never goes in the name: libpq's own PGPASSWORD and
// ~/.pgpass give it, as PostgreSQL users expect, and sslmode and the other
// libpq settings come as ?sslmode=require or through libpq's environment.
struct ArchiveLocation
{
    enum class Kind { SqliteFile, PostgreSql };

    Kind kind = Kind::SqliteFile;
    QString file; // SqliteFile
    // PostgreSql
    QString host; // a name, an address, or the folder of a Unix socket
    int port = -1;
    QString user;
    QString database;
    QString connectOptions; // libpq settings, "key=value;key=value", as Qt's driver takes them
    QString given;          // the name as given (a server's never holds a password)

    bool isServer() const { return kind == Kind::PostgreSql; }
    // How it is named to the user: never with a password.
    QString shown() const;

    // Parses what --archive was given; nothing (and why in error) when it
    // is a server address that cannot be used.
    static std::optional<ArchiveLocation> parse(const QString &text, QString *error);
    // An archive file that is not there: said, and not made by looking. A
    // server's archive says for itself whether it is there.
    static bool isMissingFile(const QString &text);
    // The name as the user wrote it, less a password an address carries.
    static QString shownWithoutPassword(const QString &text);
};
