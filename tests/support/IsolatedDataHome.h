#pragma once

#include <QTemporaryDir>

#include <cstdlib>

// The programs keep their archive in the user's data folder: a test
// process, and every program it starts, gets a folder of its own instead,
// so that no test touches the real home or another test's archive.
inline void IsolateDataHome()
{
    static QTemporaryDir home;
    // An archive chosen for the user's own programs is not the tests'.
    qunsetenv("EJOURNAL_ARCHIVE");
    if (home.isValid())
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    else
        std::abort(); // a test writing into the real home is worse than none
}
