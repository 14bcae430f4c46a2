/*
 * Asks the desktop which application opens .xlsx workbooks and opens a workbook in it. The
 * question goes to xdg-mime, as a fresh child process on each call to application(), which
 * isInstalled() relies on. A workbook is opened through the function given at construction, which
 * by default is the desktop services with xdg-open as the fallback.
 */
#include "SpreadsheetDriver.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool OpenOnDesktop(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    // A platform without the desktop's services (offscreen, some Wayland
    // set-ups) can still have a display: xdg-open itself, which is what Qt
    // asks on a desktop it does not know.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Gives false when xdg-open is not on the PATH; startDetached does not wait, so true means
    // only that it started.
    return !xdgOpen.isEmpty() && QProcess::startDetached(xdgOpen, {url.toLocalFile()});
}

} // namespace

DesktopSpreadsheet::DesktopSpreadsheet(QString xdgMime, std::function<bool(const QUrl &)> open)
    : m_xdgMime(xdgMime.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-mime")) : std::move(xdgMime))
    , m_open(open ? std::move(open) : [](const QUrl &url) { return OpenOnDesktop(url); })
{}

QString DesktopSpreadsheet::application() const
{
    if (m_xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(m_xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(WorkbookType)});
    // A hang past 10 seconds, a crash or a nonzero exit all count as no application, and the
    // process is killed.
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        return {};
    }
    const QString answer = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // Only output naming a .desktop file counts; empty or other output gives an empty answer.
    return answer.endsWith(QLatin1String(".desktop")) ? answer : QString();
}

bool DesktopSpreadsheet::isInstalled() const
{
    return !application().isEmpty();
}

bool DesktopSpreadsheet::show(const QString &workbook)
{
    return m_open(QUrl::fromLocalFile(workbook));
}
