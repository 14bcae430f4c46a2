#pragma once

#include "protocol/UserPort.h"

#include <QString>

class QDialog;
class QPrinter;
class QWidget;

// Every modal box and file or print dialog of the program comes from here, so
// tests can answer them from a script instead of a person.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;

    // A box with one OK button.
    virtual void message(QWidget *parent, MessagePort::Box kind, const QString &text) = 0;
    // A warning with Yes and No; true for Yes.
    // defaultNo: Enter answers No, as a question that destroys something should.
    virtual bool question(QWidget *parent, const QString &text, bool defaultNo = false) = 0;
    // The save dialog; an empty name when the user cancels.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // The print dialog on printer; false when the user cancels.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;
    // The open dialog; an empty name when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                                 const QString &filter) = 0;
    // A window of the program's own, modal: QDialog::exec's result.
    virtual int runDialog(QDialog &dialog) = 0;
};

// Room a title bar takes beside its caption (its icon and buttons): a
// message box is at least its caption's width and this wide.
inline constexpr int CaptionButtonsRoom = 140;

// The real dialogs.
class QtDialogProvider final : public DialogProvider
{
public:
    void message(QWidget *parent, MessagePort::Box kind, const QString &text) override;
    bool question(QWidget *parent, const QString &text, bool defaultNo = false) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                         const QString &defaultSuffix) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                         const QString &filter) override;
    int runDialog(QDialog &dialog) override;
};
