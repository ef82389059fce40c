/*
 * A QPlainTextEdit with a gutter of line numbers on its left, kept in step through
 * blockCountChanged, updateRequest and resizeEvent, and drawn by lineNumberAreaPaintEvent. The
 * cursor's line is lit through extra selections. keyPressEvent sends indentation keys and the
 * keyword keys to private helpers. formattedHtml exports the text with the formats of each block's
 * layout, such as a syntax highlighter's.
 */
#include "meditor.h"

#include "dsearchengine.h"
#include "mlinenumberarea.h"
#include "msettings.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

MEditor::MEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new MLineNumberArea(this))
{
    setFont(settingsFont());
    // A tab advances as far as editorTabSize spaces of the editor's font.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '))
                       * MSettings::instance()->editorTabSize());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &MEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MEditor::highlightCurrentLine);
    // The gutter's width plus 10 pixels of space; resizeEvent and updateLineNumberAreaWidth use
    // the same sum and must stay equal to it.
    setViewportMargins(lineNumberAreaWidth() + 10, 0, 0, 0);
    highlightCurrentLine();
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QFont MEditor::settingsFont()
{
    const MSettings *settings = MSettings::instance();
    QFont font(settings->editorFontName());
    // Points are the screen's own units: a scaled screen scales them already.
    font.setPointSize(settings->editorFontSize());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

int MEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    // Counts the decimal digits of the block count: 1234 blocks give 4 digits. qMax keeps an empty
    // document at one digit.
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    // 3 pixels of padding plus the advance of one '9' per digit; the 9 stands for any digit.
    return 3 + digits * fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

void MEditor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth() + 10, 0, 0, 0);
}

void MEditor::updateLineNumberArea(const QRect &rect, int dy)
{
    // A scroll moves the gutter by the same pixels; any other update repaints only the strip level
    // with the requested rectangle.
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    // An update of the whole viewport, such as after a font or zoom change, recomputes the margin.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void MEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    // The gutter sits at the left of the contents rectangle, as wide as the viewport margin left
    // for it.
    m_lineNumberArea->setGeometry(QRect(contents.left(), contents.top(), lineNumberAreaWidth() + 10, contents.height()));
}

void MEditor::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), QColor(220, 220, 220));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    // contentOffset turns the block's document geometry into viewport coordinates, which the
    // gutter shares vertically.
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    painter.setPen(Qt::black);
    // Walks from the first visible block down until a block starts below the rectangle being
    // repainted; blocks above it or folded away are skipped, but their numbers still count.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, m_lineNumberArea->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

void MEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    // A read-only editor gets an empty list, which also clears a highlight set before.
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(Qt::yellow).lighter(160));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        // Only the cursor's position matters; with FullWidthSelection the whole line is lit, and a
        // selected span inside it would be marked too.
        selection.cursor.clearSelection();
        selections.append(selection);
    }
    setExtraSelections(selections);
}

bool MEditor::isModified() const
{
    return document()->isModified();
}

void MEditor::setModified(bool modified)
{
    document()->setModified(modified);
}

QString MEditor::wordUnderCursor() const
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText();
}

void MEditor::mousePressEvent(QMouseEvent *event)
{
    // The base class moves the cursor to the click first, so a handler of altClick sees the
    // clicked word in wordUnderCursor.
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))
        emit altClick();
}

void MEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    if (key == Qt::Key_Escape) {
        emit escapeKeyPressed();
        // Escape is announced and still reaches the base class.
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A read-only text takes no edit, not even those made here.
    if (isReadOnly()) {
        // Keys go to the base class so a read-only text can still be moved through and copied;
        // only F1 is swallowed.
        if (key != Qt::Key_F1)
            QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Without smart tab, Return falls through to the base class and starts an unindented line.
    if (key == Qt::Key_Return && MSettings::instance()->editorSmartTab()) {
        newLineWithIndent();
        return;
    }
    // Tab without a selection falls through and types a tab character.
    if (key == Qt::Key_Tab && textCursor().hasSelection()) {
        indentSelection(false);
        return;
    }
    if (key == Qt::Key_Backtab) {
        if (textCursor().hasSelection())
            indentSelection(true);
        else
            unindentLine();
        return;
    }
    if ((key == Qt::Key_Space || key == Qt::Key_K) && control) {
        // Shift alone types: a capital K and a blank are text like any other.
        if (shift)
            emit insertCodeFragment(wordUnderCursor());
        else
            searchKeyword();
        return;
    }
    // F1 is swallowed in editable text too.
    if (key == Qt::Key_F1)
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void MEditor::searchKeyword()
{
    // The unique_ptr deletes the dialog on both the cancelled and the accepted return.
    std::unique_ptr<DSearchEngine> dialog(new DSearchEngine(this));
    dialog->setSearchText(wordUnderCursor());
    if (dialog->exec() != QDialog::Accepted)
        return;
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    cursor.removeSelectedText();
    // The keyword replaces the word under the cursor; off a word the selection is empty and the
    // keyword is inserted at the cursor.
    cursor.insertText(dialog->keyword());
    setTextCursor(cursor);
}

void MEditor::newLineWithIndent()
{
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int length = 0;
    // The new line copies the current line's leading tabs and spaces: "\t  foo" starts the next
    // line with "\t  ", wherever the cursor stands in it.
    while (length < line.size() && line.at(length).isSpace())
        ++length;
    // One edit block, so a single undo removes both the line break and the indentation.
    cursor.beginEditBlock();
    cursor.insertBlock();
    cursor.insertText(line.left(length));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MEditor::indentSelection(bool unindent)
{
    QTextCursor cursor = textCursor();
    QTextDocument *doc = document();
    const int first = doc->findBlock(cursor.selectionStart()).blockNumber();
    // The selection's end decides the last line, so a selection ending at the very start of a line
    // still indents that line.
    const int last = doc->findBlock(cursor.selectionEnd()).blockNumber();
    cursor.beginEditBlock();
    for (int number = first; number <= last; ++number) {
        const QTextBlock block = doc->findBlockByNumber(number);
        QTextCursor at(block);
        if (!unindent) {
            at.insertText(QStringLiteral("\t"));
        } else if (!block.text().isEmpty()
                   && (block.text().at(0) == QLatin1Char('\t') || block.text().at(0) == QLatin1Char(' '))) {
            // Unindenting removes one leading tab or one leading space per line; lines starting
            // with other text are left alone.
            at.deleteChar();
        }
    }
    cursor.endEditBlock();
    QTextCursor selection(doc->findBlockByNumber(first));
    const QTextBlock lastBlock = doc->findBlockByNumber(last);
    // The new selection runs from the start of the first line to the end of the last; length minus
    // 1 leaves out the block separator.
    selection.setPosition(lastBlock.position() + lastBlock.length() - 1, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void MEditor::unindentLine()
{
    // Without a selection Shift+Tab takes indentation away, never text.
    const QTextBlock block = textCursor().block();
    const QString text = block.text();
    if (text.isEmpty() || (text.at(0) != QLatin1Char('\t') && text.at(0) != QLatin1Char(' ')))
        return;
    QTextCursor at(block);
    // Deletes only the first character, one tab or one space.
    at.deleteChar();
}

QString MEditor::formattedHtml() const
{
    QTextDocument scratch;
    QTextCursor all(&scratch);
    // The scratch copy holds the same characters as the editor, so every position in the editor's
    // blocks is the same position in the scratch document.
    all.insertFragment(QTextDocumentFragment::fromPlainText(toPlainText()));
    all.select(QTextCursor::Document);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    all.mergeCharFormat(black);

    // The final paragraph separator is left out, so no range can run past the copied text.
    const int last = scratch.characterCount() - 1;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // The layout's formats carry the per-range formats of the block, such as those a
        // QSyntaxHighlighter sets, which are not part of the plain text.
        const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : ranges) {
            const int start = qMax(0, block.position() + range.start);
            const int end = qMin(last, block.position() + range.start + range.length);
            if (start >= end)
                continue;
            QTextCursor cursor(&scratch);
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(range.format);
        }
    }
    QTextBlockFormat blockFormat;
    blockFormat.setNonBreakableLines(true);
    blockFormat.setBackground(Qt::white);
    for (QTextBlock block = scratch.firstBlock(); block.isValid(); block = block.next()) {
        // The user state is reset in the scratch document only; the editor's own blocks are not
        // touched.
        block.setUserState(-1);
        QTextCursor cursor(block);
        cursor.mergeBlockFormat(blockFormat);
    }
    return scratch.toHtml();
}
