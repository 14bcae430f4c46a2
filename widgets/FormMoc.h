#pragma once

// Included by a window's header before its form's ui_*.h. moc reads the
// ui header only if uic has written it already (the two run side by side),
// and what it finds through it (QTextDocument asks moc to include
// QTextCursor) changes moc's output: two builds of one commit differed.
// Included here, moc reads it in every build.
#include <QTextDocument>
