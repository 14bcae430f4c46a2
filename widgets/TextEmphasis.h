#pragma once

#include "journal/Emphasis.h"

#include <QString>

class QTextEdit;

// Gives every occurrence of text in the view, whatever its letter case, the
// rule's colour, size, style and background (SetTextColor).
void SetTextColor(QTextEdit *oRichEdit, const QString &sText, const EmphasisRule &rAttributes);

// Lays the whole document of the view out again. Qt lays a long text out in
// stages; formats applied before it is done leave the blocks between them
// without a layout, so lines vanish from the drawing (the text is still
// there). Call it once after the last SetTextColor of a text.
void RelayOutAfterEmphasis(QTextEdit *pane);

// A pane's text replaced in one edit, so Qt lays it out once, when the
// edit ends: the old text stays until then, and the pane neither looks empty
// for a moment (it would drop its scroll bar and take it back, and each
// change of its width lays the whole text out again) nor keeps an undo
// history. The panes' documents have undo off.
void ReplacePaneText(QTextEdit *pane, const QString &text);
// The same with the decoded pane's emphasis on the new text (the two graphic
// marks, then the closing word), as the rules applied one after the other
// with SetTextColor would leave it, in the same single edit.
void SetHighlightedText(QTextEdit *pane, const QString &text);
