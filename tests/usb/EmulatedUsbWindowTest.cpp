#include "app/ProgramWindows.h"
#include "journal/JournalSearch.h"
#include "platform/usbxpress/LibusbUsbXpress.h"
#include "tests/support/Controls.h"
#include "tests/support/EmulatedBridgeChip.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

// The window as a user has it: the real libusb backend, under the real
// libusb, against the emulated bridge chip.
namespace {

SimulatorOptions Journal()
{
    SimulatorOptions o;
    o.seed = 11;
    o.documents = 25;
    return o;
}

// A chip that stopped taking writes, met by a search whose first request is
// the journal's identity (as after a read that timed out): the progress
// dialog, and its Cancel, are there while that request waits.
TEST(WindowThroughTheChip, ASearchWhoseFirstRequestWaitsShowsItsProgressAndCancelEndsIt)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EmulatedBridgeChip chip(Journal());
    LibusbUsbXpress usb;
    ScriptedDialogs dialogs;
    {
        ProgramWindows windows(usb, dialogs, false);
        TMainForm &main = windows.MainForm;
        // No tick has asked the identity yet: the search asks it first.
        main.readTimer().stop();
        main.show();
        chip.holdWrites(true);

        Control<QRadioButton>(&main, "ByDocRadio")->click();
        Control<QLineEdit>(&main, "FromNumberEdit")->setText(QStringLiteral("1"));
        Control<QLineEdit>(&main, "ToNumberEdit")->setText(QStringLiteral("3"));
        bool progressShown = false;
        bool cancelEnabled = false;
        QTimer::singleShot(700, &main, [&] {
            progressShown = windows.StatusForm.isVisible();
            cancelEnabled = windows.StatusForm.CancelBtn->isEnabled();
            windows.StatusForm.CancelBtn->click();
        });
        QElapsedTimer took;
        took.start();
        Control<QToolButton>(&main, "FindBtn")->click();
        const qint64 ms = took.elapsed();

        EXPECT_TRUE(progressShown) << "no progress dialog while the first request waited";
        EXPECT_TRUE(cancelEnabled);
        EXPECT_LT(ms, 5000) << "the cancel was not heard while the request waited";
        EXPECT_FALSE(windows.StatusForm.isVisible());
        EXPECT_EQ(Control<QLabel>(&main, "StatusPanel0")->text(), JournalSearch::CancelledText(0));
        for (const char *panel : {"StatusPanel1", "StatusPanel2"})
            EXPECT_NE(Control<QLabel>(&main, panel)->text(), QStringLiteral("Done")) << panel;
        EXPECT_TRUE(Control<QToolButton>(&main, "FindBtn")->isEnabled());
        EXPECT_EQ(chip.requestCount(), 0) << "a request got through a chip that takes none";
        chip.holdWrites(false);
    }
    QDir::setCurrent(previous);
}

} // namespace
