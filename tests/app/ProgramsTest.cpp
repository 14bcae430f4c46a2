// The two programs as a user and a packager meet them: their command lines,
// Qt's own options, their manual pages and what the readers of their output
// expect.
#include "app/ProgramOptions.h"
#include "outputs/OutputFormat.h"
#include "protocol/DeviceModels.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// env: changes to the environment; a value of "" removes the variable.
ProgramRun run(const char *program, const QStringList &args, const QList<std::pair<QString, QString>> &env = {},
               int timeoutMs = 30000)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : env) {
        if (value.isEmpty())
            e.remove(name);
        else
            e.insert(name, value);
    }
    p.setProcessEnvironment(e);
    p.start(QString::fromLocal8Bit(program), args);
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.status = -2; // still running: it started
    } else {
        r.status = p.exitCode();
        r.crashed = p.exitStatus() == QProcess::CrashExit;
    }
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QStringList words(const char *line)
{
    return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(ProgramOptions, QtsOwnOptionsAreNoMistakeAndTheSimulatorsAreNamed)
{
    const std::pair<const char *, const char *> accepted[] = {
        {"-style fusion", ""},
        {"-style=fusion -reverse", ""},
        {"-platform offscreen -session 10abc_123 --simulator", ""},
        {"-qwindowgeometry 900x700+10+10 -widgetcount", ""},
        {"--device-type fiscal-printer", "the window's choice, with a journal on USB too"},
    };
    for (const auto &[line, why] : accepted) {
        QString error;
        EXPECT_TRUE(ParseProgramOptions(words(line), &error)) << line << " " << why << ": " << error.toStdString();
    }
    QString error;
    EXPECT_EQ(ParseProgramOptions(words("--device-type fiscal-printer"), &error)->sim.deviceType,
              DeviceType::FiscalPrinter);
    const std::pair<const char *, const char *> refused[] = {
        {"--sim-documents 5", "--sim-documents needs --simulator"},
        {"--sim-faults latency=2ms", "--sim-faults needs --simulator"},
        {"-colour red", "unknown"},
    };
    for (const auto &[line, why] : refused) {
        EXPECT_FALSE(ParseProgramOptions(words(line), &error)) << line;
        EXPECT_TRUE(error.contains(QLatin1String(why))) << line << ": " << error.toStdString();
    }
}

TEST(Programs, HelpAndVersionNeedNoDisplayAndQtOptionsStartTheWindow)
{
    const QList<std::pair<QString, QString>> noDisplay = {{QStringLiteral("DISPLAY"), QString()},
                                                          {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                                          {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
    const ProgramRun help = run(EJOURNAL_PATH, {QStringLiteral("--help")}, noDisplay);
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QLatin1String("Usage: ejournal"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QLatin1String("EJOURNAL_USB_IDS")));
    const ProgramRun version = run(EJOURNAL_PATH, {QStringLiteral("--version")}, noDisplay);
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QLatin1String("ejournal 1."))) << version.out.toStdString();
    const ProgramRun mistake = run(EJOURNAL_PATH, {QStringLiteral("--sim-seed"), QStringLiteral("3")}, noDisplay);
    EXPECT_EQ(mistake.status, 2);
    EXPECT_TRUE(mistake.err.startsWith(QLatin1String("ejournal: --sim-seed needs --simulator")))
        << mistake.err.toStdString();

    // Qt takes its own options and the window comes up (it is still running
    // when it is stopped).
    const ProgramRun window =
        run(EJOURNAL_PATH, words("-platform offscreen -style fusion -reverse -session 1a2b --simulator"),
            {{QStringLiteral("QT_QPA_PLATFORM"), QString()}}, 3000);
    EXPECT_EQ(window.status, -2) << "exit " << window.status << ": " << window.err.toStdString();
}

TEST(ReaderManners, ErrorsAreNamedProgressOnlyOnATerminalAndTheIdentityAsJson)
{
    // An error, from a script's point of view: on standard error, after the
    // program's name; no progress lines in a log.
    const ProgramRun range = run(EJOURNAL_READ_PATH, words("--simulator --sim-documents 40 --numbers 30 90"));
    EXPECT_EQ(range.status, 3);
    EXPECT_TRUE(range.err.contains(QLatin1String("ejournal-read: Document number is out of range")))
        << range.err.toStdString();
    const ProgramRun all = run(EJOURNAL_READ_PATH, words("--simulator --sim-documents 40 --all"));
    EXPECT_EQ(all.status, 0);
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\d+/\\d+ documents"), QRegularExpression::MultilineOption)
                     .match(all.err)
                     .hasMatch())
        << all.err.toStdString();

    const ProgramRun info = run(EJOURNAL_READ_PATH, words("--simulator --sim-documents 321 --info --json"));
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_EQ(info.out.count(QLatin1Char('\n')), 1) << info.out.toStdString();
    EXPECT_TRUE(info.out.startsWith(QLatin1String("{\"initialization_date\":\""))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("\"stored_documents\":\"321\""))) << info.out.toStdString();

    const ProgramRun help = run(EJOURNAL_READ_PATH, {QStringLiteral("--help")});
    for (const char *said : {"130", "143", "EJOURNAL_USB_IDS", "--quiet"})
        EXPECT_TRUE(help.out.contains(QLatin1String(said))) << said;
    const ProgramRun simOption = run(EJOURNAL_READ_PATH, words("--sim-documents 5 --info"));
    EXPECT_EQ(simOption.status, 2);
    EXPECT_TRUE(simOption.err.startsWith(QLatin1String("ejournal-read: --sim-documents needs --simulator")))
        << simOption.err.toStdString();
}

// Every option of a program's --help is in its manual page, and the page's
// exit statuses are the help's.
TEST(ManualPages, NameEveryOptionOfTheHelp)
{
    const std::pair<const char *, const char *> programs[] = {
        {EJOURNAL_PATH, EJOURNAL_MAN_DIR "/ejournal.1"},
        {EJOURNAL_READ_PATH, EJOURNAL_MAN_DIR "/ejournal-read.1"},
    };
    for (const auto &[program, page] : programs) {
        const ProgramRun help = run(program, {QStringLiteral("--help")});
        ASSERT_EQ(help.status, 0) << program;
        QFile file(QString::fromLatin1(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        // The page's text as man shows it: troff's escaped hyphens plain.
        const QString text = QString::fromUtf8(file.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
        const QRegularExpression option(QStringLiteral("(?:^|\\s)(--[a-z][a-z-]*)"));
        int options = 0;
        for (auto m = option.globalMatch(help.out); m.hasNext();) {
            const QString name = m.next().captured(1);
            ++options;
            EXPECT_TRUE(text.contains(name)) << page << " lacks " << name.toStdString();
        }
        EXPECT_GT(options, 5) << program;
        for (const char *section : {".SH EXIT STATUS", ".SH ENVIRONMENT", ".SH FILES", ".SH EXAMPLES"})
            EXPECT_TRUE(text.contains(QLatin1String(section))) << page << " " << section;
        // The device types are written out by hand: each row of the table.
        for (const DeviceModel &model : DeviceModels)
            EXPECT_TRUE(text.contains(QLatin1String(model.optionName))) << page << " lacks " << model.optionName;
        EXPECT_TRUE(text.contains(QLatin1String("EJOURNAL_USB_IDS"))) << page;
        EXPECT_TRUE(text.contains(QLatin1String("QT_LOGGING_RULES"))) << page;
        // An ID of one's own opens only with a rule line for it.
        EXPECT_TRUE(text.contains(QLatin1String("/etc/udev/rules.d/70-ejournal.rules"))) << page;

        // As man sets it, at the widths of terminals: a name to type or to
        // look for is never broken across lines by hyphenation.
        for (int width = 50; width <= 100; width += 5) {
            const ProgramRun shown =
                run("groff", {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-rLL=%1n").arg(width),
                              QStringLiteral("-P-cbou"), QString::fromLatin1(page)});
            ASSERT_EQ(shown.status, 0) << page << ": " << shown.err.toStdString();
            const QStringList lines = shown.out.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                const QString end = lines[i].trimmed();
                if (!end.endsWith(QChar(0x2010)))
                    continue;
                const QString joined = end.section(QLatin1Char(' '), -1).chopped(1)
                                       + lines[i + 1].trimmed().section(QLatin1Char(' '), 0, 0);
                for (const char *name :
                     {"e_journal_v01", "fiscal-printer", "latency=2ms", "Original_<fiscal", "Bosnian_<fiscal"})
                    EXPECT_FALSE(joined.contains(QLatin1String(name)))
                        << page << " at " << width << " columns breaks " << joined.toStdString();
            }
        }
    }

    // The reader's usage, written by hand, names every option of its help,
    // every output with its file; and the README shows that usage as it is.
    const ProgramRun readerHelp = run(EJOURNAL_READ_PATH, {QStringLiteral("--help")});
    const QString usage = readerHelp.out.section(QStringLiteral("\n\n"), 0, 0);
    const QRegularExpression helpOption(QStringLiteral("^\\s+(?:-[a-z], )?(--[a-z][a-z-]*)"),
                                        QRegularExpression::MultilineOption);
    for (auto m = helpOption.globalMatch(readerHelp.out); m.hasNext();) {
        const QString name = m.next().captured(1);
        EXPECT_TRUE(usage.contains(name)) << "the usage lacks " << name.toStdString();
    }
    for (const OutputFormat &format : OutputFormats()) {
        EXPECT_TRUE(usage.contains(QStringLiteral("[--%1 FILE").arg(QLatin1String(format.name))))
            << "the usage lacks --" << format.name;
    }
    QStringList synopsis;
    for (const QString &line : usage.split(QLatin1Char('\n')))
        synopsis << line.mid(int(std::strlen("Usage: ")));
    QFile readme(QStringLiteral(EJOURNAL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(readmeText.contains(QStringLiteral("## The headless reader: `ejournal-read`\n\n```\n")
                                    + synopsis.join(QLatin1Char('\n')) + QStringLiteral("\n```\n")))
        << "the README's synopsis of ejournal-read is not its usage:\n"
        << synopsis.join(QLatin1Char('\n')).toStdString();

    // The summary goes where the page says; the rule is where the package puts it.
    QTemporaryDir scratch;
    QFile reader(QStringLiteral(EJOURNAL_MAN_DIR "/ejournal-read.1"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reader.readAll().contains("A summary goes to standard output"));
    const ProgramRun read =
        run(EJOURNAL_READ_PATH, {QStringLiteral("--simulator"), QStringLiteral("--sim-documents"), QStringLiteral("2"),
                                 QStringLiteral("--all"), QStringLiteral("--directory"), scratch.path()});
    EXPECT_TRUE(read.out.startsWith(QLatin1String("Found 2 documents"))) << read.out.toStdString();
    QFile window(QStringLiteral(EJOURNAL_MAN_DIR "/ejournal.1"));
    QFile install(QStringLiteral(EJOURNAL_PACKAGING_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(window.open(QIODevice::ReadOnly) && install.open(QIODevice::ReadOnly));
    EXPECT_TRUE(install.readAll().contains("DESTINATION lib/udev/rules.d"));
    EXPECT_TRUE(window.readAll().contains("/usr/lib/udev/rules.d/70\\-ejournal.rules"))
        << "the package's prefix is /usr";
}

// The desktop's view of the package: the AppStream data as a software
// centre validates it, the launcher, an icon drawn without a font.
TEST(DesktopData, MetainfoLauncherAndIconAreValid)
{
    const QString packaging = QStringLiteral(EJOURNAL_PACKAGING_DIR);
    // The file the build installs.
    const QString built = QStringLiteral(EJOURNAL_BUILD_DIR "/packaging/invalid.ejournal.ejournal.metainfo.xml");
    const ProgramRun metainfo = run("appstreamcli", {QStringLiteral("validate"), QStringLiteral("--no-net"), built});
    EXPECT_EQ(metainfo.status, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
    // One id for both, as software centres match them; the bridge chip's
    // modalias, and the Bosnian texts beside the English.
    QFile metainfoFile(built);
    ASSERT_TRUE(metainfoFile.open(QIODevice::ReadOnly));
    const QByteArray appstream = metainfoFile.readAll();
    for (const char *element :
         {"<id>invalid.ejournal.ejournal</id>", "<launchable type=\"desktop-id\">invalid.ejournal.ejournal.desktop<",
          "<modalias>usb:v10C4pEA61d*</modalias>", "<name xml:lang=\"bs\">", "<summary xml:lang=\"bs\">",
          "<p xml:lang=\"bs\">"})
        EXPECT_TRUE(appstream.contains(element)) << element;
    // This build names no place docs/ is published, so it lists no
    // screenshot rather than a link that leads nowhere.
    EXPECT_FALSE(appstream.contains("<screenshot")) << appstream.toStdString();

    // Where docs/ is published, every picture in it is a screenshot at that
    // URL, with the picture's own size and a caption in both languages.
    QTemporaryDir scratch;
    auto generate = [&](const QString &url) {
        return run("cmake", {QStringLiteral("-DTEMPLATE=%1/invalid.ejournal.ejournal.metainfo.xml.in").arg(packaging),
                             QStringLiteral("-DOUTPUT=%1/metainfo.xml").arg(scratch.path()),
                             QStringLiteral("-DDOCS=" EJOURNAL_SOURCE_DIR "/docs"),
                             QStringLiteral("-DSCREENSHOT_URL=%1").arg(url), QStringLiteral("-P"),
                             packaging + QStringLiteral("/metainfo.cmake")});
    };
    const ProgramRun published = generate(QStringLiteral("https://example.org/ejournal/docs/"));
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    const ProgramRun valid = run("appstreamcli", {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                  scratch.filePath(QStringLiteral("metainfo.xml"))});
    EXPECT_EQ(valid.status, 0) << valid.out.toStdString() << valid.err.toStdString();
    QFile withPictures(scratch.filePath(QStringLiteral("metainfo.xml")));
    ASSERT_TRUE(withPictures.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(withPictures.readAll());
    EXPECT_EQ(listed.count(QLatin1String("<screenshot type=\"default\">")), 1);
    EXPECT_EQ(listed.count(QLatin1String("<caption>")), listed.count(QLatin1String("<caption xml:lang=\"bs\">")));
    const QStringList pictures =
        QDir(QStringLiteral(EJOURNAL_SOURCE_DIR "/docs")).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString &picture : pictures) {
        const QSize size = QImage(QStringLiteral(EJOURNAL_SOURCE_DIR "/docs/") + picture).size();
        const QString image = QStringLiteral("<image type=\"source\" width=\"%1\" height=\"%2\">"
                                             "https://example.org/ejournal/docs/%3</image>")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(picture);
        EXPECT_TRUE(listed.contains(image)) << image.toStdString() << "\n" << listed.toStdString();
    }
    // A software centre fetches them over https only.
    EXPECT_NE(generate(QStringLiteral("http://example.org/docs")).status, 0);
    QFile desktopFile(packaging + QStringLiteral("/invalid.ejournal.ejournal.desktop"));
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly));
    const QByteArray desktop = desktopFile.readAll();
    for (const char *key : {"\nName[bs]=", "\nComment[bs]=", "\nKeywords[bs]="})
        EXPECT_TRUE(desktop.contains(key)) << key;
    const ProgramRun launcher =
        run("desktop-file-validate", {packaging + QStringLiteral("/invalid.ejournal.ejournal.desktop")});
    EXPECT_EQ(launcher.status, 0) << launcher.out.toStdString() << launcher.err.toStdString();
    EXPECT_TRUE(launcher.out.isEmpty()) << launcher.out.toStdString();
    QFile icon(packaging + QStringLiteral("/ejournal.svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    const QByteArray svg = icon.readAll();
    EXPECT_FALSE(svg.contains("<text")) << "an icon must not depend on an installed font";
    // The PNG sizes, rendered from it by the build.
    for (int size : {48, 256}) {
        const QImage png(QStringLiteral(EJOURNAL_BUILD_DIR "/packaging/icons/%1x%1/ejournal.png").arg(size));
        EXPECT_EQ(png.size(), QSize(size, size)) << size;
        EXPECT_GT(png.pixelColor(size / 2, size / 2).alpha(), 0) << "the icon is drawn, not empty, at " << size;
    }
}

// Bash completes every option the reader's help names, and a device
// type's values, as a user pressing Tab meets them.
TEST(BashCompletion, OffersEveryOptionOfTheHelpAndTheDeviceTypes)
{
    const QString framework = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(framework))
        GTEST_SKIP() << "bash-completion is not installed; scripts/install-deps installs it";
    QTemporaryDir folder; // where Tab is pressed: one file in it
    QFile file(folder.filePath(QStringLiteral("journal.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto complete = [&](const QString &words, int current) {
        const QString script =
            QStringLiteral(
                "cd '%5'; source %1; source %2/ejournal-read.bash-completion; COMP_WORDS=(%3); COMP_CWORD=%4; "
                "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}; "
                "_ejournal_read \"${COMP_WORDS[0]}\" \"${COMP_WORDS[COMP_CWORD]}\" "
                "\"${COMP_WORDS[COMP_CWORD-1]}\"; printf '%s\\n' \"${COMPREPLY[@]}\"")
                .arg(framework, QStringLiteral(EJOURNAL_PACKAGING_DIR), words)
                .arg(current)
                .arg(folder.path());
        const ProgramRun r = run("bash", {QStringLiteral("-c"), script});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QStringList offered = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offered.removeDuplicates();
        offered.sort();
        return offered;
    };
    const QString reader = QStringLiteral(EJOURNAL_READ_PATH);
    const ProgramRun help = run(EJOURNAL_READ_PATH, {QStringLiteral("--help")});
    QStringList options;
    // The options themselves: each at the start of a line of the list.
    const QRegularExpression option(QStringLiteral("^\\s+(?:-[a-z], )?(--[a-z][a-z-]*)"),
                                    QRegularExpression::MultilineOption);
    for (auto m = option.globalMatch(help.out); m.hasNext();)
        options << m.next().captured(1);
    options.removeDuplicates();
    options.sort();
    EXPECT_GT(options.size(), 20);
    EXPECT_EQ(complete(reader + QStringLiteral(" --"), 1).join(QLatin1Char(' ')).toStdString(),
              options.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(complete(reader + QStringLiteral(" --me"), 1), QStringList{QStringLiteral("--merge-archive")});
    // Every row of the device table, and nothing else.
    QStringList types = DeviceOptionNames(QStringLiteral(" ")).split(QLatin1Char(' '));
    types.sort();
    for (const char *typeOption : {" --device-type ''", " --sim-device-type ''"})
        EXPECT_EQ(complete(reader + QLatin1String(typeOption), 2).join(QLatin1Char(' ')).toStdString(),
                  types.join(QLatin1Char(' ')).toStdString())
            << typeOption;
    // Every output of the outputs' table takes a file.
    for (const OutputFormat &format : OutputFormats()) {
        EXPECT_EQ(complete(reader + QStringLiteral(" --%1 ''").arg(QLatin1String(format.name)), 2),
                  QStringList{QStringLiteral("journal.txt")})
            << "--" << format.name;
    }
    // A fault plan is no file: its kinds, and after a comma the next item.
    const QStringList kinds = complete(reader + QStringLiteral(" --sim-faults ''"), 2);
    for (const char *kind : {"drop@", "error", "unplug@", "latency=", "random=", "seed="})
        EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind << ": " << kinds.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(complete(reader + QStringLiteral(" --sim-faults drop@5,la"), 2),
              (QStringList{QStringLiteral("drop@5,late@"), QStringLiteral("drop@5,latency=")}));
    // --help breaks its lines between words, never inside a path: Qt cuts a
    // word only when it is longer than the descriptions' column, so a
    // continuation that fills the column without a space is a cut word.
    EXPECT_TRUE(help.out.contains(QLatin1String(" ~/.local/share/ejournal;"))) << help.out.toStdString();
    const QStringList helpLines = help.out.split(QLatin1Char('\n'));
    const qsizetype column = helpLines.filter(QRegularExpression(QStringLiteral("^  --archive <FILE> +\\S")))
                                 .value(0)
                                 .indexOf(QLatin1String("The archive"));
    ASSERT_GT(column, 20);
    // The descriptions' right edge: their longest line.
    const QString indent(column, QLatin1Char(' '));
    qsizetype width = 0;
    for (const QString &line : helpLines) {
        if (line.startsWith(indent) || line.startsWith(QLatin1String("  -")))
            width = std::max(width, line.size());
    }
    for (const QString &line : helpLines) {
        if (line.startsWith(indent) && !line.mid(column).contains(QLatin1Char(' '))) {
            EXPECT_LT(line.size(), width) << "a word cut at the line's end: " << line.toStdString();
        }
    }
}

// What `cmake --install` gives in a prefix of its own: programs that start
// without ldconfig or LD_LIBRARY_PATH, finding their library beside them.
TEST(Install, ProgramsStartFromAnotherPrefix)
{
    QTemporaryDir prefix;
    const ProgramRun install = run("cmake", {QStringLiteral("--install"), QStringLiteral(EJOURNAL_BUILD_DIR),
                                             QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
    const QList<std::pair<QString, QString>> bare = {{QStringLiteral("LD_LIBRARY_PATH"), QString()}};
    const ProgramRun window =
        run(qPrintable(prefix.filePath(QStringLiteral("bin/ejournal"))), {QStringLiteral("--version")}, bare);
    EXPECT_EQ(window.status, 0) << window.err.toStdString();
    EXPECT_TRUE(window.out.startsWith(QLatin1String("ejournal 1."))) << window.out.toStdString();
    const ProgramRun reader = run(qPrintable(prefix.filePath(QStringLiteral("bin/ejournal-read"))),
                                  words("--simulator --sim-documents 3 --info"), bare);
    EXPECT_EQ(reader.status, 0) << reader.err.toStdString();
    EXPECT_TRUE(reader.out.contains(QLatin1String("Stored documents: 3"))) << reader.out.toStdString();
    for (const char *page : {"share/man/man1/ejournal.1.gz", "share/man/man1/ejournal-read.1.gz",
                             "share/ejournal/translations/ejournal_bs.qm", "lib/systemd/user/ejournal-read.service",
                             "share/icons/hicolor/48x48/apps/ejournal.png",
                             "share/bash-completion/completions/ejournal-read", "lib/systemd/user/ejournal-read.timer"})
        EXPECT_TRUE(QFile::exists(prefix.filePath(QString::fromLatin1(page)))) << page;
}

// The nightly read: systemd takes both units as they are (the service as
// built names the reader of the build folder, the installed one the reader
// in the package's place), and a unit whose reader is not there is refused,
// so the check is real.
TEST(SystemdUnits, TheNightlyReadPassesSystemdAnalyzeVerify)
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        GTEST_SKIP() << "systemd-analyze (Debian's systemd) is not installed; scripts/install-deps installs it";
    const QDir units(QStringLiteral(EJOURNAL_BUILD_DIR "/packaging/build-units"));
    QTemporaryDir runtime; // a user manager's runtime folder, as a session has one
    const QList<std::pair<QString, QString>> session = {{QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()}};
    const ProgramRun verify = run("systemd-analyze",
                                  {QStringLiteral("verify"), QStringLiteral("--man=no"), QStringLiteral("--user"),
                                   units.filePath(QStringLiteral("ejournal-read.service")),
                                   units.filePath(QStringLiteral("ejournal-read.timer"))},
                                  session);
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();

    QFile built(units.filePath(QStringLiteral("ejournal-read.service")));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(built.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=%1 --new --quiet").arg(QStringLiteral(EJOURNAL_READ_PATH))))
        << text.toStdString();
    QFile broken(runtime.filePath(QStringLiteral("ejournal-read.service")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(
        QString(text).replace(QStringLiteral(EJOURNAL_READ_PATH), runtime.filePath(QStringLiteral("none"))).toUtf8());
    broken.close();
    const ProgramRun refused = run(
        "systemd-analyze",
        {QStringLiteral("verify"), QStringLiteral("--man=no"), QStringLiteral("--user"), broken.fileName()}, session);
    EXPECT_NE(refused.status, 0) << "a unit whose reader is missing passed";
}

} // namespace
