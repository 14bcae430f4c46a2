#pragma once

#include <QString>

class ArchiveDatabase;

// The archive's tables: made on first use, recognised in a file restored
// from a backup, upgraded from an older version. A file is the program's by
// its application id (PRAGMA application_id) or, where a backup did not
// carry that (sqlite3's .dump), by its tables; the version is kept in a
// table (ejournal_schema) that every backup carries, besides user_version.
class ArchiveSchema
{
public:
    static constexpr int Version = 2;
    // From this version on a journal has its simulated mark and a read its
    // hash scheme and journal digest; an older archive read as it stands
    // (read-only) reads them as their defaults.
    static constexpr int FirstWithMarks = 2;
    // 'EJRN': what `file` and sqlite3 show of the program's archives.
    static constexpr int ApplicationId = 0x454A524E;

    // What a column an older archive lacks reads as there.
    static QString DefaultOf(const QString &column);

    explicit ArchiveSchema(ArchiveDatabase &database) : m_db(database) {}

    // Says which version the file's tables are (none: 0), and refuses a
    // file of another program, touching nothing.
    void recognise();
    // Makes or upgrades the file's tables and marks the file as the program's.
    void prepareFile();
    // The same on a server; read-only, only says which version it has.
    void prepareServer();

private:
    int fileVersion(bool *hasTables, bool *foreign);
    void create(bool server);
    void upgrade(int from, bool server);

    ArchiveDatabase &m_db;
};
