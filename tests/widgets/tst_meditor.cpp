// The code editor driven with key events as from the keyboard.

#include "dsearchengine.h"
#include "meditor.h"
#include "meditorparserglsl.h"
#include "mlinenumberarea.h"
#include "msettings.h"
#include "mtestmodaldriver.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

namespace {
// Sends press and release with the given text, so the editor sees typed characters; keys that type
// nothing keep the text empty.
void key(QWidget *widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(code), text, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(code), text, modifiers);
}

// The cursor's selection as "first line-last line", or "none".
QString selectedLines(const MEditor &editor)
{
    const QTextCursor cursor = editor.textCursor();
    if (!cursor.hasSelection())
        return QStringLiteral("none");
    const QTextDocument *document = editor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // Whole means from the first line's start to the end of the last line's text; length counts
    // the line separator, hence the -1. E.g. "a\nb" selected from 0 to 3 gives "0-1".
    const bool whole = cursor.selectionStart() == first.position()
                       && cursor.selectionEnd() == last.position() + last.length() - 1;
    return QStringLiteral("%1-%2%3").arg(first.blockNumber()).arg(last.blockNumber()).arg(whole ? "" : " partial");
}
} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with smart tab on; only the "setting off" row turns it off.
    void init() { MSettings::instance()->set_editorSmartTab(true); }

    void gutterGrowsWithTheLineCount()
    {
        MEditor editor;
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const int digit = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
        editor.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        // Nine lines need one digit: the area is 3 plus one digit wide, and the viewport starts 10
        // further in.
        QCOMPARE(editor.lineNumberAreaWidth(), 3 + digit);
        QCOMPARE(editor.viewport()->geometry().left() - editor.contentsRect().left(), 3 + digit + 10);
        editor.moveCursor(QTextCursor::End);
        key(&editor, Qt::Key_Return);
        QCOMPARE(editor.blockCount(), 10);
        // The tenth line needs a second digit, and the area and viewport grow with it.
        QCOMPARE(editor.lineNumberAreaWidth(), 3 + 2 * digit);
        QCOMPARE(editor.viewport()->geometry().left() - editor.contentsRect().left(), 3 + 2 * digit + 10);
        QCOMPARE(editor.lineNumberArea()->sizeHint().width(), 3 + 2 * digit);
        // The area's real width is 10 more than its size hint.
        QCOMPARE(editor.lineNumberArea()->width(), 3 + 2 * digit + 10);
    }

    void returnKeepsIndentation_data()
    {
        QTest::addColumn<bool>("smart");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("expected");
        // The cursor at 8 is the end of the line; the new line starts with the same two tabs.
        QTest::newRow("two tabs") << true << "\t\tx = 1;" << 8 << "\t\tx = 1;\n\t\t";
        // Position 3 splits "  a b" after a; the new line gets the two blanks, then the remaining
        // " b", so it reads "   b".
        QTest::newRow("blanks, line split") << true << "  a b" << 3 << "  a\n   b";
        QTest::newRow("no indentation") << true << "abc" << 3 << "abc\n";
        QTest::newRow("setting off") << false << "\t\tx" << 3 << "\t\tx\n";
    }
    void returnKeepsIndentation()
    {
        QFETCH(bool, smart);
        QFETCH(QString, text);
        QFETCH(int, at);
        MSettings::instance()->set_editorSmartTab(smart);
        MEditor editor;
        editor.setPlainText(text);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(at);
        editor.setTextCursor(cursor);
        key(&editor, Qt::Key_Return);
        QTEST(editor.toPlainText(), "expected");
        // One undo takes the whole new line back.
        if (smart) {
            editor.undo();
            QCOMPARE(editor.toPlainText(), text);
        }
    }

    void tabsOnSelectedLines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selection");
        QTest::newRow("indent three lines") << int(Qt::Key_Tab) << "a\nb\nc\nd" << 0 << 5 << "\ta\n\tb\n\tc\nd"
                                            << "0-2";
        QTest::newRow("end at a line start counts") << int(Qt::Key_Tab) << "a\nb\nc" << 2 << 4 << "a\n\tb\n\tc" << "1-2";
        // Position 8 is the break after b. Each line loses one unit: a single blank from "    a"
        // and the tab from "\tb".
        QTest::newRow("unindent four blanks") << int(Qt::Key_Backtab) << "    a\n\tb\nc" << 2 << 8
                                              << "   a\nb\nc" << "0-1";
        QTest::newRow("unindent one tab only") << int(Qt::Key_Backtab) << "\t\ta\n\tb" << 0 << 6 << "\ta\nb" << "0-1";
    }
    void tabsOnSelectedLines()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        MEditor editor;
        editor.setPlainText(text);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        // Backtab is sent with Shift held, as the keyboard delivers it.
        key(&editor, code, code == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QTEST(editor.toPlainText(), "expected");
        QTEST(selectedLines(editor), "selection");
        // One undo restores all the lines.
        editor.undo();
        QCOMPARE(editor.toPlainText(), text);
    }

    void shiftTabWithoutSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("expected");
        // Shift+Tab without a selection removes one unit of the line's indentation, a tab or a
        // single blank, whatever the cursor position.
        QTest::newRow("tab") << "\tabc" << 4 << "abc";
        QTest::newRow("blank") << "  abc" << 5 << " abc";
        QTest::newRow("no indentation keeps the text") << "abc" << 3 << "abc";
        // A tab after other text is not indentation and stays.
        QTest::newRow("text before the cursor stays") << "x\ty" << 2 << "x\ty";
    }
    void shiftTabWithoutSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        MEditor editor;
        editor.setPlainText(text);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(at);
        editor.setTextCursor(cursor);
        key(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
        // Any event posted by the key is handled before the text is checked.
        QCoreApplication::processEvents();
        QTEST(editor.toPlainText(), "expected");
    }

    void tabWithoutSelectionTypesATab()
    {
        MEditor editor;
        editor.setPlainText(QStringLiteral("ab"));
        editor.moveCursor(QTextCursor::End);
        // Tab without a selection inserts a tab at the cursor.
        key(&editor, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCOMPARE(editor.toPlainText(), QStringLiteral("ab\t"));
    }

    void everyPrintableCharacterTypes()
    {
        MEditor editor;
        QSignalSpy fragments(&editor, &MEditor::insertCodeFragment);
        const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
        QString typed;
        // Each printable ASCII character from 32 to 126 is sent; letters use their upper-case key
        // code, e.g. 'a' as Key_A without Shift and 'A' as Key_A with Shift, and the shifted
        // symbols also carry Shift.
        for (ushort u = 32; u < 127; ++u) {
            const QChar c(u);
            const bool shift = c.isUpper() || shifted.contains(c);
            const int code = c.isLetter() ? int(c.toUpper().unicode()) : int(u);
            key(&editor, code, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            typed += c;
        }
        // A capital K and a blank typed with Shift held are text too.
        key(&editor, Qt::Key_K, Qt::ShiftModifier, QStringLiteral("K"));
        key(&editor, Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" "));
        typed += QStringLiteral("K ");
        QCOMPARE(editor.toPlainText(), typed);
        // No typed character, shifted or not, raises insertCodeFragment.
        QCOMPARE(fragments.count(), 0);
    }

    void controlKeys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("search");
        // Ctrl+K and Ctrl+Space open the search dialog; with Shift added they raise
        // insertCodeFragment instead.
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Shift+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << false;
    }
    void controlKeys()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(bool, search);
        MEditor editor;
        QSignalSpy fragments(&editor, &MEditor::insertCodeFragment);
        editor.setPlainText(QStringLiteral("float a = smoothst"));
        editor.moveCursor(QTextCursor::End);
        bool searched = false;
        QString searchText;
        if (search) {
            // Handles the next DSearchEngine dialog when it opens, reading its search text, then
            // pressing Return on its table, which the test expects to complete the word; searched
            // records that the handler ran.
            MTestModalDriver::onNextDialog("DSearchEngine", [&](QDialog *dialog) {
                searchText = dialog->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->text();
                dialog->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                QTest::keyClick(dialog->findChild<QTableView *>(QStringLiteral("tableView")), Qt::Key_Return);
            }, &searched);
        }
        key(&editor, code, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(searched, search);
        if (search) {
            // The search starts from the word before the cursor.
            QCOMPARE(searchText, QStringLiteral("smoothst"));
            QCOMPARE(editor.toPlainText(), QStringLiteral("float a = smoothstep"));
            QCOMPARE(fragments.count(), 0);
        } else {
            QCOMPARE(editor.toPlainText(), QStringLiteral("float a = smoothst"));
            QCOMPARE(fragments.count(), 1);
            // The signal carries that same word, and the text is left as it was.
            QCOMPARE(fragments.at(0).at(0).toString(), QStringLiteral("smoothst"));
        }
    }

    void cursorLineLitOnlyWhenEditable()
    {
        MEditor editor;
        editor.setPlainText(QStringLiteral("a\nb"));
        editor.moveCursor(QTextCursor::End);
        // Editable, the cursor line gets one extra selection; read-only, none, once the cursor has
        // moved.
        QCOMPARE(editor.extraSelections().size(), 1);
        editor.setReadOnly(true);
        editor.moveCursor(QTextCursor::Start);
        QCOMPARE(editor.extraSelections().size(), 0);
    }

    void formattedHtmlKeepsTheColours()
    {
        MEditor editor;
        MEditorParserGLSL highlighter;
        editor.setPlainText(QStringLiteral("vec4 a; // note\nfloat b;"));
        // Before highlighting, the HTML carries no comment colour.
        QVERIFY(!editor.formattedHtml().contains(QStringLiteral("#008000")));
        highlighter.setDocument(editor.document());
        highlighter.rehighlight();
        const QString html = editor.formattedHtml();
        // Once highlighted, the HTML carries the keyword and comment formats inline and keeps
        // white space as typed.
        QVERIFY(html.contains(QStringLiteral("color:#000080;\">vec4</span>")));
        QVERIFY(html.contains(QStringLiteral("italic; color:#008000;\">// note</span>")));
        QVERIFY(html.contains(QStringLiteral("white-space: pre")));
        // The editor's own document is left as it was.
        QCOMPARE(editor.toPlainText(), QStringLiteral("vec4 a; // note\nfloat b;"));
    }
};

QTEST_MAIN(TestEditor)
#include "tst_meditor.moc"
