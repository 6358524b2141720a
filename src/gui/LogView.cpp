/*
 * Appends each message as a text block and counts blocks in lines, because the document always
 * holds one block even when empty. BeginUpdate and EndUpdate nest by depth: only the outermost end
 * re-enables painting and scrolls to the newest line.
 */
#include "LogView.h"

#include <QTextBlock>
#include <QTextCursor>

TLogView::TLogView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setUndoRedoEnabled(false);
}

void TLogView::AddLine(const QString& line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line fills the document's existing empty block; each later one opens a new block.
    if (lines > 0)
        cursor.insertBlock();
    cursor.insertText(line);
    ++lines;
    ScrollToEnd();
}

void TLogView::ClearLines()
{
    clear();
    lines = 0;
}

QString TLogView::Line(int index) const
{
    return document()->findBlockByNumber(index).text();
}

void TLogView::BeginUpdate()
{
    if (updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TLogView::EndUpdate()
{
    // An end without a matching begin is ignored, so the depth never goes below zero.
    if (updateDepth == 0)
        return;
    if (--updateDepth == 0) {
        setUpdatesEnabled(true);
        ScrollToEnd();
    }
}

void TLogView::ScrollToEnd()
{
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}
