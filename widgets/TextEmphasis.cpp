/*
 * Turns emphasis rules into character formats and sets them over the matches that
 * FindAllOccurrences returns, and replaces a pane's text as one edit. SetTextColor searches the
 * edit's current plain text; SetHighlightedText searches the new string it has just inserted,
 * inside the same edit block, so positions in that string are document positions.
 */
#include "TextEmphasis.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QTextCharFormat EmphasisFormat(const EmphasisRule &rAttributes)
{
    QTextCharFormat format;
    QFont font; // the face of a newly made font
    font.setPointSize(rAttributes.pointSize);
    font.setBold(rAttributes.bold);
    font.setItalic(rAttributes.italic);
    format.setFont(font);
    format.setForeground(QColor(rAttributes.red, rAttributes.green, rAttributes.blue));
    format.setBackground(QColor(rAttributes.backRed, rAttributes.backGreen, rAttributes.backBlue));
    return format;
}

void Emphasise(QTextCursor &cursor, const QString &plainText, const QString &sText, const QTextCharFormat &format)
{
    for (qsizetype at : FindAllOccurrences(plainText, sText)) {
        cursor.setPosition(int(at));
        // Moving with KeepAnchor selects the match: at 4 with a 3-letter text selects positions 4
        // to 7.
        cursor.setPosition(int(at + sText.size()), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

} // namespace

void SetTextColor(QTextEdit *oRichEdit, const QString &sText, const EmphasisRule &rAttributes)
{
    QTextCursor cursor(oRichEdit->document());
    Emphasise(cursor, oRichEdit->toPlainText(), sText, EmphasisFormat(rAttributes));
}

void RelayOutAfterEmphasis(QTextEdit *pane)
{
    QTextDocument *document = pane->document();
    document->markContentsDirty(0, document->characterCount());
}

namespace {

// Replaces the whole text in the edit the cursor has open: the old text
// goes, with the formats it had, and the new one comes in plain.
void ReplaceText(QTextCursor &cursor, const QString &text)
{
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Removal leaves one empty block; clearing its block and block character formats keeps the old
    // first paragraph's look off the new text.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(text, QTextCharFormat());
}

} // namespace

void ReplacePaneText(QTextEdit *pane, const QString &text)
{
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    ReplaceText(cursor, text);
    cursor.endEditBlock();
}

void SetHighlightedText(QTextEdit *pane, const QString &text)
{
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    ReplaceText(cursor, text);
    // Later rules overwrite earlier ones where their matches overlap.
    for (const EmphasisRule &rule : HighlightRules())
        Emphasise(cursor, text, rule.text, EmphasisFormat(rule));
    cursor.endEditBlock();
}
