#include "DialogProvider.h"

#include <QCoreApplication>

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The program's texts break lines as LF CR; a box shows them as one break.
QString shown(QString text)
{
    return text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

} // namespace

namespace {

// A box as wide as its caption needs: a window manager cuts the caption of a
// box whose text is one word ("Done") to "...". The caption's room is its
// text in a bold face (title bars mostly use one) and the title bar's
// buttons beside it. QMessageBox sizes itself from its text alone, so the
// width goes in as a spacer below its contents.
int Box(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, shown(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(caption) + CaptionButtonsRoom;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box.exec();
}

} // namespace

void QtDialogProvider::message(QWidget *parent, MessagePort::Box kind, const QString &text)
{
    switch (kind) {
    case MessagePort::Box::Error:
        Box(parent, QMessageBox::Critical, QCoreApplication::translate("ejournal", "Error"), text, QMessageBox::Ok,
            QMessageBox::Ok);
        break;
    case MessagePort::Box::Warning:
        Box(parent, QMessageBox::Warning, QCoreApplication::translate("ejournal", "Warning"), text, QMessageBox::Ok,
            QMessageBox::Ok);
        break;
    case MessagePort::Box::Information:
        Box(parent, QMessageBox::Information, QCoreApplication::translate("ejournal", "Information"), text,
            QMessageBox::Ok, QMessageBox::Ok);
        break;
    }
}

bool QtDialogProvider::question(QWidget *parent, const QString &text, bool defaultNo)
{
    return Box(parent, QMessageBox::Warning, QCoreApplication::translate("ejournal", "Confirm"), text,
               QMessageBox::Yes | QMessageBox::No, defaultNo ? QMessageBox::No : QMessageBox::Yes)
           == QMessageBox::Yes;
}

QString QtDialogProvider::saveFileName(QWidget *parent, const QString &title, const QString &directory,
                                       const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDialogProvider::openFileName(QWidget *parent, const QString &title, const QString &directory,
                                       const QString &filter)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

int QtDialogProvider::runDialog(QDialog &dialog)
{
    return dialog.exec();
}

bool QtDialogProvider::choosePrinter(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
