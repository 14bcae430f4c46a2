#include "ArchiveLocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The libpq settings a name may carry. Others (a password above all) are
// refused rather than passed on unseen.
constexpr const char *PassedSettings[] = {"sslmode", "sslrootcert",     "sslcert",          "sslkey",
                                          "sslcrl",  "connect_timeout", "application_name", "target_session_attrs"};

} // namespace

QString ArchiveLocation::shown() const
{
    if (kind == Kind::SqliteFile)
        return file;
    // given is the URL as parse accepted it, and parse refuses any with a password, so it is shown
    // unchanged.
    if (!given.isEmpty())
        return given;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    if (!host.startsWith(QLatin1Char('/')))
        url.setHost(host);
    // parse stores -1 for no port and 0 for a port text that is not a number; both are left out.
    if (port > 0)
        url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (host.startsWith(QLatin1Char('/'))) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("host"), host);
        url.setQuery(query);
    }
    return url.toString();
}

std::optional<ArchiveLocation> ArchiveLocation::parse(const QString &text, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<ArchiveLocation> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ArchiveLocation l;
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        l.file = text;
        return l;
    }
    l.kind = Kind::PostgreSql;
    // StrictMode makes invalid characters and malformed percent-encoding fail here instead of
    // being repaired.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return fail(QCoreApplication::translate("ejournal", "it is not a PostgreSQL address "
                                                            "(postgresql://USER@HOST[:PORT]/DATABASE)"));
    if (!url.password().isEmpty())
        return fail(QCoreApplication::translate("ejournal",
                                                "A password is never given on the command line: PostgreSQL takes it "
                                                "from PGPASSWORD or ~/.pgpass."));
    l.given = text;
    l.user = url.userName();
    l.host = url.host();
    // -1 when the URL names no port.
    l.port = url.port(-1);
    // "/db" gives "db"; an empty or multi-segment path is refused after the query is read.
    l.database = url.path().mid(1);
    QStringList options;
    const QUrlQuery query(url);
    // (Named, not a structured binding: clang 14 cannot capture one in the lambda below.)
    for (const QPair<QString, QString> &item : query.queryItems(QUrl::FullyDecoded)) {
        const QString &key = item.first;
        const QString &value = item.second;
        if (key == QLatin1String("host")) {
            l.host = value;
        } else if (key == QLatin1String("port")) {
            // A host, port or user in the query overrides the one in the URL; a later item
            // overrides an earlier one.
            l.port = value.toInt();
        } else if (key == QLatin1String("user")) {
            l.user = value;
        } else if (key == QLatin1String("password")) {
            return fail(QCoreApplication::translate("ejournal",
                                                    "A password is never given on the command line: PostgreSQL takes "
                                                    "it from PGPASSWORD or ~/.pgpass."));
        } else if (std::any_of(std::begin(PassedSettings), std::end(PassedSettings),
                               [&key](const char *s) { return key == QLatin1String(s); })) {
            // Kept decoded, as key=value; a setting given twice is passed twice.
            options << key + QLatin1Char('=') + value;
        } else {
            return fail(QCoreApplication::translate("ejournal", "\"%1\" is not a setting the archive takes").arg(key));
        }
    }
    if (l.database.isEmpty() || l.database.contains(QLatin1Char('/')))
        return fail(QCoreApplication::translate("ejournal", "The archive's address names no database: "
                                                            "postgresql://USER@HOST[:PORT]/DATABASE"));
    // A server that does not answer must not hold a read for minutes.
    if (!std::any_of(options.begin(), options.end(),
                     [](const QString &o) { return o.startsWith(QLatin1String("connect_timeout=")); }))
        options << QStringLiteral("connect_timeout=10");
    // For example sslmode=require with no timeout given yields
    // "sslmode=require;connect_timeout=10".
    l.connectOptions = options.join(QLatin1Char(';'));
    return l;
}

QString ArchiveLocation::shownWithoutPassword(const QString &text)
{
    static const QRegularExpression password(QStringLiteral("^(\\w+://[^:/@?]*):[^@/?]*@"));
    QString shown = text;
    return shown.replace(password, QStringLiteral("\\1@"));
}

bool ArchiveLocation::isMissingFile(const QString &text)
{
    // A server address, or one that fails to parse, is never reported as a missing file.
    const auto location = parse(text, nullptr);
    return location && !location->isServer() && !QFileInfo(text).isFile();
}
