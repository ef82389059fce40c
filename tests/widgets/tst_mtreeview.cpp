/*
 * Tests MTreeView's current-row operations on a small tree whose rows can be moved. Each row of
 * the operations data builds "a(b,c),d" with build, makes the named row current with find, and
 * calls "<operation>Current" by name through the meta-object system. It then compares the describe
 * string of the whole tree and the text of the new current row. describe and build use the same
 * bracket notation, with "_" for an empty text. Two further cases append a child into a model with
 * no columns and call operations on a view that has no model.
 */
#include "mtreeview.h"

#include <QStandardItemModel>
#include <QTest>

namespace {
// A tree of named rows whose rows can be moved, as the view asks of a model.
class TreeModel : public QStandardItemModel
{
public:
    // Moves only one row at a time, returning false for any other count or for a source row out of
    // range, so the view sees the move refused. An invalid parent stands for the top level.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override
    {
        QStandardItem *from = sourceParent.isValid() ? itemFromIndex(sourceParent) : invisibleRootItem();
        QStandardItem *to = destinationParent.isValid() ? itemFromIndex(destinationParent) : invisibleRootItem();
        if (count != 1 || sourceRow < 0 || sourceRow >= from->rowCount())
            return false;
        const QList<QStandardItem *> row = from->takeRow(sourceRow);
        // takeRow shifts later siblings up by one, so a target below the source in the same parent
        // is one less afterwards. Moving b (row 0) to before row 2 under a becomes insert at 1 of
        // "c", giving "c,b".
        if (from == to && destinationChild > sourceRow)
            --destinationChild;
        to->insertRow(destinationChild, row);
        return true;
    }
};

// "a(b,c),d" style: each item's text, children in brackets.
QString describe(const QStandardItem *item)
{
    // Recurses through the children, so the call on the root describes the whole tree. A missing
    // child or an empty text prints "_", which is how the empty rows made by insert operations
    // appear in the expected strings.
    QStringList parts;
    for (int row = 0; row < item->rowCount(); ++row) {
        const QStandardItem *child = item->child(row);
        QString text = child ? child->text() : QString();
        if (text.isEmpty())
            text = QStringLiteral("_");
        // Brackets appear only when there are children, so "d" and "d()" cannot both occur.
        if (child && child->rowCount() > 0)
            text += QLatin1Char('(') + describe(child) + QLatin1Char(')');
        parts.append(text);
    }
    return parts.join(QLatin1Char(','));
}

// Builds "a(b,c),d" into the model.
void build(QStandardItem *parent, const QString &spec, int &pos)
{
    QString name;
    // Each character other than a bracket or comma is one row name. '(' recurses into the row just
    // appended, ')' returns to the caller, and ',' is skipped. pos is shared by reference, so the
    // outer loop resumes where the inner call stopped. For "a(b,c),d": a is appended, b and c go
    // under a, ')' returns, and d is appended.
    while (pos < spec.size()) {
        const QChar c = spec.at(pos++);
        if (c == QLatin1Char('(')) {
            build(parent->child(parent->rowCount() - 1), spec, pos);
        } else if (c == QLatin1Char(')')) {
            return;
        } else if (c != QLatin1Char(',')) {
            parent->appendRow(new QStandardItem(QString(c)));
        }
    }
}

QModelIndex find(const QStandardItemModel &model, const QString &text)
{
    // MatchRecursive searches every level and the first hit is taken. With no match the index is
    // invalid, and the caller then fails its QVERIFY.
    const QList<QStandardItem *> items = model.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? QModelIndex() : items.first()->index();
}
} // namespace

class TestMTreeView : public QObject
{
    Q_OBJECT

private slots:
    // Each operation on the row named "target" of "a(b,c),d".
    void operations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("current");

        // In the expected trees "_" is the new empty row, and in each insert row it becomes
        // current.
        QTest::newRow("insert above") << "insertAbove" << "c" << "a(b,_,c),d" << "_";
        QTest::newRow("insert under") << "insertUnder" << "c" << "a(b,c,_),d" << "_";
        // With no current row, the new row goes to the end of the top level.
        QTest::newRow("insert above without a row") << "insertAbove" << "" << "a(b,c),d,_" << "_";
        QTest::newRow("prepend child") << "prependChildTo" << "a" << "a(_,b,c),d" << "_";
        QTest::newRow("append child") << "appendChildTo" << "d" << "a(b,c),d(_)" << "_";
        // After a removal the next sibling becomes current, else the previous one. Removing d
        // leaves a current.
        QTest::newRow("remove, next row takes its place") << "remove" << "b" << "a(c),d" << "c";
        QTest::newRow("remove the last row") << "remove" << "c" << "a(b),d" << "b";
        QTest::newRow("remove the last top-level row") << "remove" << "d" << "a(b,c)" << "a";
        QTest::newRow("move up") << "moveUp" << "c" << "a(c,b),d" << "c";
        // A move that cannot happen leaves the tree as built and the row still current.
        QTest::newRow("move up a first row") << "moveUp" << "b" << "a(b,c),d" << "b";
        QTest::newRow("move down") << "moveDown" << "b" << "a(c,b),d" << "b";
        QTest::newRow("move down a last row") << "moveDown" << "d" << "a(b,c),d" << "d";
        // moveLeft puts b after its former parent. moveRight makes d the last child of the sibling
        // above it.
        QTest::newRow("move left") << "moveLeft" << "b" << "a(c),b,d" << "b";
        QTest::newRow("move left a top-level row") << "moveLeft" << "a" << "a(b,c),d" << "a";
        QTest::newRow("move right") << "moveRight" << "d" << "a(b,c,d)" << "d";
        QTest::newRow("move right a first row") << "moveRight" << "b" << "a(b,c),d" << "b";
    }

    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, target);
        QFETCH(QString, tree);
        QFETCH(QString, current);
        TreeModel model;
        int pos = 0;
        build(model.invisibleRootItem(), "a(b,c),d", pos);
        // Checks the built tree first, so a failure below points at the operation and not at the
        // setup.
        QCOMPARE(describe(model.invisibleRootItem()), QString("a(b,c),d"));
        MTreeView view;
        view.setModel(&model);
        if (target.isEmpty()) {
            view.setCurrentIndex(QModelIndex());
        } else {
            view.setCurrentIndex(find(model, target));
            QVERIFY(view.currentIndex().isValid());
        }
        // The slot name comes from the data, e.g. "moveUp" becomes "moveUpCurrent". invokeMethod
        // returns false when no such invokable exists, which fails the row.
        QVERIFY(QMetaObject::invokeMethod(&view, (operation + "Current").toLatin1().constData()));
        QCOMPARE(describe(model.invisibleRootItem()), tree);
        QString shown = view.currentIndex().data().toString();
        // Maps an empty text to "_", as describe does, so it can be compared with the data column.
        QCOMPARE(shown.isEmpty() ? QString("_") : shown, current);
    }

    void childOfAnIndexWithoutColumnsGetsOne()
    {
        TreeModel model;
        // With zero columns, appending at the root must also add a column so the new row has an
        // index at column 0. That index is expected to become current.
        model.setColumnCount(0);
        MTreeView view;
        view.setModel(&model);
        view.appendChildToIndex(QModelIndex());
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(view.currentIndex(), model.index(0, 0));
    }

    void withoutAModelNothingHappens()
    {
        MTreeView view;
        view.insertAboveCurrent();
        view.appendChildToCurrent();
        view.removeCurrent();
        view.moveUpCurrent();
        view.moveRightCurrent();
        // Each call has to return without effect when no model is set.
        QVERIFY(!view.model());
    }
};

QTEST_MAIN(TestMTreeView)
#include "tst_mtreeview.moc"
