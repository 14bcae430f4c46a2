/*
 * Runs the password-guarded service window. OK or Enter checks the entry against the fixed service
 * password, and only a match shows the panel of service tools. Each miss lowers ErrCount, and a
 * correct entry puts it back to 3; at 0 or below the window closes. Each tool first asks a
 * confirmation built by confirm, then hands its work to the command queue.
 */
#include "PassUnit.h"

#include "widgets/WindowFont.h"
#include "widgets/DialogProvider.h"
#include "protocol/Packets.h"

#include <QScreen>
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TPassForm::TPassForm(DialogProvider &dialogs, CommandQueue &commands, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_commands(commands)
{
    setupUi(this);
    // Locks the window at the size the designer layout gave it, so it cannot be resized.
    setFixedSize(size());
    setFont(WindowFont());
    connect(Button1, &QPushButton::clicked, this, &TPassForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TPassForm::Button2Click);
    // Enter in the entry presses the default button.
    connect(MaskEdit1, &QLineEdit::returnPressed, this, &TPassForm::Button1Click);
    connect(InitBtn, &QToolButton::clicked, this, &TPassForm::InitBtnClick);
    connect(GenBtn, &QToolButton::clicked, this, &TPassForm::GenBtnClick);
    connect(EraseBtn, &QToolButton::clicked, this, &TPassForm::EraseBtnClick);
    // The tools stay out of reach until the password has been given.
    Panel1->hide();
}

void TPassForm::showEvent(QShowEvent *event)
{
    // Runs before the base handler on every showing, so each opening asks for the password again
    // with empty number fields.
    FormShow();
    // The service window stands in the middle of the screen it opens on.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QWidget::showEvent(event);
}

void TPassForm::FormShow()
{
    Panel1->hide();
    MemNum->clear();
    ClientNumEdit->clear();
    MaskEdit1->setFocus();
}

void TPassForm::Button1Click()
{
    // A match clears the field so the password does not stay in it, and restores the full count of
    // attempts.
    if (MaskEdit1->text() == QLatin1String(ServicePassword)) {
        MaskEdit1->clear();
        Panel1->show();
        ErrCount = 3;
        return;
    }
    QApplication::beep();
    --ErrCount;
    MaskEdit1->clear();
    // The third miss in a row counts 3→2→1→0 and closes the window without a message. An earlier
    // miss reports the attempts left through the %n plural.
    if (ErrCount <= 0) {
        close();
        return;
    }
    m_dialogs.message(this, MessagePort::Box::Error, tr("Wrong Password. %n attepts left.", nullptr, ErrCount));
}

void TPassForm::Button2Click()
{
    close();
}

// Translates each piece and places before just ahead of the last piece. For the erase, the three
// pieces plus a note give four lines, with the note third and the question last.
bool TPassForm::confirm(std::initializer_list<const char *> pieces, const QString &before, bool defaultNo)
{
    QStringList parts;
    for (const char *p : pieces)
        parts << tr(p);
    // Said before the question itself, the last line.
    if (!before.isEmpty())
        parts.insert(parts.size() - 1, before);
    // Only the erase passes defaultNo as true.
    return m_dialogs.question(this, parts.join(QStringLiteral("\n\r")), defaultNo);
}

void TPassForm::InitBtnClick()
{
    if (!confirm({QT_TR_NOOP("  This is an initialization function.  "),
                  QT_TR_NOOP("Do you want to initialize the journal? ")}))
        return;
    // The current time goes in twice, with the memory and client numbers as typed; these may be
    // empty, since FormShow cleared them.
    const QDateTime now = QDateTime::currentDateTime();
    Gen131(now, now, MemNum->text(), ClientNumEdit->text(), m_commands);
    close();
}

void TPassForm::GenBtnClick()
{
    if (!confirm(
            {QT_TR_NOOP("  This is an generation function.  "), QT_TR_NOOP("Do you want to generate fake data? ")}))
        return;
    gen_flash(m_commands);
    close();
}

void TPassForm::EraseBtnClick()
{
    // What the archive lacks is lost for good with the erase.
    if (!confirm({QT_TR_NOOP(" This is an erase function. "), QT_TR_NOOP("All data will be DESTOYED!!!"),
                  QT_TR_NOOP("Do you want to erase flash? ")},
                 m_eraseNote ? m_eraseNote() : QString(), /*defaultNo=*/true))
        return;
    // Unlike initialise and generate, the erase leaves the window open.
    erase_flash(m_commands);
}
