#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The user's spreadsheet application, as the desktop knows it. The program
// writes the workbook itself (outputs/XlsxReport, the same writer as
// ejournal-read --xlsx); the spreadsheet application only shows it, so no
// office suite is needed to export and none is driven.
class SpreadsheetDriver
{
public:
    virtual ~SpreadsheetDriver() = default;
    // Whether the desktop has an application for workbooks.
    virtual bool isInstalled() const = 0;
    // Opens the workbook in it; false when it cannot be shown here.
    virtual bool show(const QString &workbook) = 0;
};

// The freedesktop way: xdg-mime says which application opens the .xlsx
// type, and the desktop opens the file in it (QDesktopServices, which asks
// xdg-open outside a desktop environment Qt knows; xdg-open itself where the
// platform has no such services but there is a display).
class DesktopSpreadsheet final : public SpreadsheetDriver
{
public:
    static constexpr const char *WorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

    // xdgMime: the program to ask; empty for "xdg-mime" on the PATH. open:
    // how a file is opened; by default as the class says.
    explicit DesktopSpreadsheet(QString xdgMime = {}, std::function<bool(const QUrl &)> open = {});

    bool isInstalled() const override;
    bool show(const QString &workbook) override;

    // The desktop file of the application for workbooks; empty when none.
    QString application() const;

private:
    QString m_xdgMime;
    std::function<bool(const QUrl &)> m_open;
};
