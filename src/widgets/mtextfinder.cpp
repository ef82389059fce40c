/*
 * Searches a plain text editor for plain text, whole words or a regular expression, and replaces
 * one match or all. Each match is selected in the editor, and the search wraps at the document's
 * ends. find and replaceAll first pass through canSearch, which needs an editor and non-empty text
 * and logs an invalid pattern. search then builds the find flags from the settings.
 */
#include "mtextfinder.h"

#include "mlogger.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

MTextFinder::MTextFinder(QObject *parent) : QObject(parent)
{
}

QRegularExpression MTextFinder::regularExpression() const
{
    // Built afresh on each call from the current text and case setting.
    return QRegularExpression(m_textToFind, m_caseSensitive ? QRegularExpression::NoPatternOption
                                                             : QRegularExpression::CaseInsensitiveOption);
}

bool MTextFinder::validateRegExp() const
{
    // Empty text counts as invalid even though an empty pattern compiles.
    return !m_textToFind.isEmpty() && regularExpression().isValid();
}

bool MTextFinder::canSearch() const
{
    if (!m_textEdit || m_textToFind.isEmpty())
        return false;
    // Plain text needs no check. A bad pattern is logged and the search refused, so the cursor
    // stays where it was.
    if (m_isRegExp && !validateRegExp()) {
        const QRegularExpression expression = regularExpression();
        MLogger::log(QStringLiteral("Invalid regular expression \"%1\": %2")
                         .arg(m_textToFind, expression.errorString()));
        return false;
    }
    return true;
}

QTextCursor MTextFinder::search(const QTextCursor &from, bool backward) const
{
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (m_caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (m_wholeWord)
        flags |= QTextDocument::FindWholeWords;
    QTextDocument *document = m_textEdit->document();
    if (m_isRegExp)
        return document->find(regularExpression(), from, flags);
    return document->find(m_textToFind, from, flags);
}

bool MTextFinder::find(bool backward)
{
    if (!canSearch())
        return false;
    const QTextCursor current = m_textEdit->textCursor();
    QTextCursor found = search(current, backward);
    // A pattern that matches empty text would match again where the cursor
    // stands: step over it, or the search never moves on.
    if (!found.isNull() && !found.hasSelection() && !current.hasSelection()
        && found.position() == current.position()) {
        QTextCursor step = current;
        // At the document's end, or its start when going backward, there is no next character, so
        // the search gives up.
        if (step.movePosition(backward ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter))
            found = search(step, backward);
        else
            found = QTextCursor();
    }
    // Nothing lies between the cursor and the end, so search again from the start, or from the end
    // when going backward. This way a forward search still finds a match above the cursor.
    if (found.isNull()) {
        QTextCursor wrap = m_textEdit->textCursor();
        wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = search(wrap, backward);
    }
    if (found.isNull())
        return false;
    // The match becomes the selection, and the next search starts beyond it.
    m_textEdit->setTextCursor(found);
    return true;
}

bool MTextFinder::find()
{
    return find(m_backward);
}

bool MTextFinder::findNext()
{
    return find(false);
}

bool MTextFinder::findPrev()
{
    return find(true);
}

void MTextFinder::getTextToFind()
{
    if (!m_textEdit)
        return;
    QTextCursor cursor = m_textEdit->textCursor();
    // With no selection, the word under the cursor is selected and shown, so the text to find and
    // the highlight agree.
    if (!cursor.hasSelection()) {
        cursor.select(QTextCursor::WordUnderCursor);
        m_textEdit->setTextCursor(cursor);
    }
    // Taken from the editor, not typed: no change to announce.
    m_textToFind = cursor.selectedText();
}

void MTextFinder::replace()
{
    if (!m_textEdit)
        return;
    QTextCursor cursor = m_textEdit->textCursor();
    // Only a selection is replaced, normally the match the last search left; then the next match
    // is sought in the current direction.
    if (cursor.hasSelection()) {
        cursor.insertText(m_replaceText);
        m_textEdit->setTextCursor(cursor);
    }
    find();
}

int MTextFinder::replaceAll()
{
    if (!canSearch())
        return 0;
    int count = 0;
    QTextCursor block = m_textEdit->textCursor();
    // One edit block makes all the replacements undo as a single step.
    block.beginEditBlock();
    // A separate cursor starting at the document's start, so matches above the editor's cursor are
    // replaced too without the search moving that cursor.
    QTextCursor from(m_textEdit->document());
    from.movePosition(QTextCursor::Start);
    for (;;) {
        QTextCursor found = search(from, false);
        if (found.isNull())
            break;
        const bool empty = !found.hasSelection();
        // After insertText the cursor sits at the end of the inserted text, which is where the
        // next search begins.
        found.insertText(m_replaceText);
        ++count;
        from = found;
        // Each search starts after the inserted text, so a replacement that
        // holds the text to find is never found again; an empty match also
        // steps over the next character, or it would be found again at once.
        if (empty && !from.movePosition(QTextCursor::NextCharacter))
            break;
    }
    block.endEditBlock();
    return count;
}

void MTextFinder::set_textToFind(const QString &value)
{
    if (m_textToFind == value)
        return;
    m_textToFind = value;
    emit textToFindChanged(value);
}

void MTextFinder::set_replaceText(const QString &value)
{
    if (m_replaceText == value)
        return;
    m_replaceText = value;
    emit replaceTextChanged(value);
}

void MTextFinder::set_caseSensitive(bool value)
{
    if (m_caseSensitive == value)
        return;
    m_caseSensitive = value;
    emit caseSensitiveChanged(value);
}

void MTextFinder::set_wholeWord(bool value)
{
    if (m_wholeWord == value)
        return;
    m_wholeWord = value;
    emit wholeWordChanged(value);
}

void MTextFinder::set_isRegExp(bool value)
{
    if (m_isRegExp == value)
        return;
    m_isRegExp = value;
    emit isRegExpChanged(value);
}

void MTextFinder::set_backward(bool value)
{
    if (m_backward == value)
        return;
    m_backward = value;
    emit backwardChanged(value);
}

// The editor is not owned. A null editor makes every search and replace do nothing.
void MTextFinder::set_textEdit(QPlainTextEdit *value)
{
    if (m_textEdit == value)
        return;
    m_textEdit = value;
    emit textEditChanged(value);
}
