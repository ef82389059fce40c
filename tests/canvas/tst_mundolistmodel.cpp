/*
 * Checks that the list model mirrors the undo stack: a fixed "<empty>" row at 0, then one row per
 * step, with the current row tracking the stack's index. A step is listed only once its macro
 * ends. Choosing a row moves the stack to that index, and the model reports the new current row.
 */
#include "mundocommand.h"
#include "mundolistmodel.h"
#include "mundostack.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Counts up or down a number the history list moves.
class Step : public MUndoCommand
{
public:
    Step(const QString &text, int *number)
        : MUndoCommand(text)
        , m_number(number)
    {
    }
    // Since each step adds one, the number counts the steps done and shows how far a chosen row
    // moved the stack.
    void redo() override { ++*m_number; }
    void undo() override { --*m_number; }

private:
    int *m_number;
};

// Reads each row's display text, "<empty>" row included.
QStringList rowsOf(const MUndoListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row).data().toString();
    return rows;
}

} // namespace

class TestMUndoListModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheStack()
    {
        MUndoStack stack;
        MUndoListModel model(&stack);
        QSignalSpy current(&model, &MUndoListModel::currentRowChanged);
        int number = 0;
        QCOMPARE(rowsOf(model), QStringList{"<empty>"});
        stack.push(new Step(QStringLiteral("one"), &number));
        stack.push(new Step(QStringLiteral("two"), &number));
        QCOMPARE(rowsOf(model), (QStringList{"<empty>", "one", "two"}));
        QCOMPARE(model.currentRow(), 2);

        // A macro being built shows once it ends.
        stack.beginMacro(QStringLiteral("three"));
        stack.push(new Step(QStringLiteral("part"), &number));
        // The open macro is not yet a row, so the count stays at three.
        QCOMPARE(model.rowCount(), 3);
        stack.endMacro();
        QCOMPARE(rowsOf(model), (QStringList{"<empty>", "one", "two", "three"}));

        // From index 3, this undoes the macro (its part) and then "two", so the number goes from 3
        // to 1.
        model.chooseRow(1);
        QCOMPARE(stack.index(), 1);
        QCOMPARE(number, 1);
        QCOMPARE(current.last().first().toInt(), 1);
        model.chooseRow(0);
        QCOMPARE(number, 0);
        // Rows past the end choose nothing.
        model.chooseRow(7);
        QCOMPARE(stack.index(), 0);
        model.chooseRow(3);
        QCOMPARE(number, 3);

        stack.push(new Step(QStringLiteral("four"), &number));
        // After a clear only the "<empty>" row is left, and the current row is told as 0.
        stack.clear();
        QCOMPARE(rowsOf(model), QStringList{"<empty>"});
        QCOMPARE(current.last().first().toInt(), 0);
    }
};

QTEST_MAIN(TestMUndoListModel)
#include "tst_mundolistmodel.moc"
