/*
 * Tests that the layer stack owns its layers and that each edit to a canvas's layers reaches the
 * layer model as a fixed sequence of signals. ModelLog attaches to the model and collects what
 * MTestSignalLog records, plus the two reset signals, in the order they fire. Its take() turns the
 * role number in single-role dataChanged entries into the role's name. editsAreAnnounced puts the
 * shared canvas into a known three-layer state, runs one data-driven edit and compares the log. It
 * then checks that the model's rows and names agree with the stack.
 */
#include "mcanvas.h"
#include "mlayerlistmodel.h"
#include "mlayerstack.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestitem.h"
#include "mundostack.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

// Lets a std::function taking a canvas serve as a QTest data column, so each row of
// editsAreAnnounced_data can carry the edit it runs.
Q_DECLARE_METATYPE(std::function<void(MCanvas *)>)

namespace {
using Edit = std::function<void(MCanvas *)>;

QAbstractItemModel *layerModel(MCanvas *canvas)
{
    return canvas->layerModel();
}

// What a view attached to the layer list hears, in order: rows, resets,
// data changes (roles by property name), the current row and the count.
class ModelLog : public QObject
{
public:
    explicit ModelLog(QAbstractItemModel *model)
        : m_model(model)
        , m_log(new MTestSignalLog(model))
    {
        // Reset entries go into the same list as the logger's own entries, so their order relative
        // to row and count signals is kept; this object is the context, so the lambdas are
        // disconnected when it is destroyed.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_log->entries.append("modelAboutToBeReset"); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_log->entries.append("modelReset"); });
    }

    ~ModelLog() override { delete m_log; }

    QStringList take()
    {
        QStringList entries = m_log->take();
        const QHash<int, QByteArray> names = m_model->roleNames();
        // An entry such as "dataChanged 1 0 [r]" with a single role number r becomes "dataChanged
        // 1 0 " followed by the name roleNames gives r; a role with no name gives an empty name,
        // and entries of other shapes stay as they were.
        static const QRegularExpression dataChanged(QStringLiteral("^(dataChanged \\d+ \\d+ )\\[(\\d+)\\]$"));
        // Entries are edited in place through the reference, so the returned list is the rewritten
        // one.
        for (QString &entry : entries) {
            const QRegularExpressionMatch match = dataChanged.match(entry);
            if (match.hasMatch())
                entry = match.captured(1) + QString::fromUtf8(names.value(match.captured(2).toInt()));
        }
        return entries;
    }

private:
    QAbstractItemModel *m_model;
    MTestSignalLog *m_log;
};
} // namespace

class TestMLayerListModel : public QObject
{
    Q_OBJECT

private:
    // One canvas serves every test function; each data row of editsAreAnnounced resets it instead
    // of building a new one.
    std::unique_ptr<MCanvas> canvas;

public:
    // QTEST_MAIN calls this before it creates the application object, so the shared GL contexts
    // are prepared before any context exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(QSize(300, 200));
        QVERIFY(canvas);
    }

    void cleanupTestCase()
    {
        canvas.reset();
    }

    // The stack deletes what it removes or clears and nothing else: a layer
    // taken out is the caller's, and one inserted twice is held once.
    void stackOwnsItsLayers()
    {
        auto stack = std::make_unique<MLayerStack>();
        QPointer<MTextureLayer> kept = new MTextureLayer;
        QPointer<MTextureLayer> removed = new MTextureLayer;
        QPointer<MTextureLayer> cleared = new MTextureLayer;
        stack->insertAt(0, kept);
        // Inserting the same layer a second time leaves the stack holding it once, as the count of
        // 1 shows.
        stack->insertAt(0, kept);
        QCOMPARE(stack->count(), 1);
        stack->insertAt(1, removed);
        // An index past the end lands at the end: with two layers, index 5 puts the layer at row
        // 2, and that row becomes current.
        stack->insertAt(5, cleared);
        QCOMPARE(stack->indexOf(cleared), 2);
        QCOMPARE(stack->currentRow(), 2);
        // takeAt hands ownership back, so the unique_ptr deletes this layer at the end of the
        // test, and the stack's clear() does not.
        std::unique_ptr<MTextureLayer> taken(stack->takeAt(0));
        QCOMPARE(taken.get(), kept.data());
        // removeAt deletes the layer, which the QPointer shows by becoming null.
        stack->removeAt(0);
        QVERIFY(!removed);
        QCOMPARE(stack->current(), cleared.data());
        stack->clear();
        QVERIFY(!cleared);
        QVERIFY(kept);
        QCOMPARE(stack->count(), 0);
        // An empty stack reports -1 as its current row.
        QCOMPARE(stack->currentRow(), -1);
    }

    // Three layers, the last current; each edit is heard exactly as views
    // have always heard the layer list.
    void editsAreAnnounced_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");

        // An insert in the middle makes the new row current and raises the count from 3 to 4.
        QTest::newRow("insert in the middle")
            << Edit([](MCanvas *c) { c->layers()->insertAt(1, c->createLayer()); })
            << QStringList{"rowsAboutToBeInserted 1 1", "rowsInserted 1 1", "currentRowChanged 1", "countChanged 4"};
        // appendLayer also announces a name change on the new row, after the count, which a bare
        // insertAt does not.
        QTest::newRow("append layer")
            << Edit([](MCanvas *c) { c->layerEdits()->appendLayer(); })
            << QStringList{"rowsAboutToBeInserted 3 3", "rowsInserted 3 3", "currentRowChanged 3", "countChanged 4", "dataChanged 3 0 name"};
        QTest::newRow("prepend layer")
            << Edit([](MCanvas *c) { c->layerEdits()->prependLayer(); })
            << QStringList{"rowsAboutToBeInserted 0 0", "rowsInserted 0 0", "currentRowChanged 0", "countChanged 4", "dataChanged 0 0 name"};
        // Removing the current row passes through -1 before settling on row 1, the new last row.
        QTest::newRow("remove the current row")
            << Edit([](MCanvas *c) { c->layerEdits()->removeLayer(2); })
            << QStringList{"rowsAboutToBeRemoved 2 2", "rowsRemoved 2 2", "currentRowChanged -1", "currentRowChanged 1", "countChanged 2"};
        // Removing row 0 also passes through -1 before settling on 1, where the layer that was
        // current at row 2 now sits.
        QTest::newRow("remove below the current row")
            << Edit([](MCanvas *c) { c->layers()->removeAt(0); })
            << QStringList{"rowsAboutToBeRemoved 0 0", "rowsRemoved 0 0", "currentRowChanged -1", "currentRowChanged 1", "countChanged 2"};
        QTest::newRow("take out")
            << Edit([](MCanvas *c) { delete c->layers()->takeAt(1); })
            << QStringList{"rowsAboutToBeRemoved 1 1", "rowsRemoved 1 1", "currentRowChanged -1", "currentRowChanged 1", "countChanged 2"};
        QTest::newRow("move up")
            << Edit([](MCanvas *c) { c->layerEdits()->moveUpLayer(0); })
            << QStringList{"rowsMoved 1 0", "currentRowChanged 0", "currentRowChanged 1"};
        QTest::newRow("move down")
            << Edit([](MCanvas *c) { c->layerEdits()->moveDownLayer(2); })
            << QStringList{"rowsMoved 2 1", "currentRowChanged 1"};
        // The stack's own moveUp(0) changes nothing and emits nothing, unlike layerEdits'
        // moveUpLayer(0) above.
        QTest::newRow("move past the top")
            << Edit([](MCanvas *c) { c->layers()->moveUp(0); })
            << QStringList{};
        // Undo reports the same move again, and the current row ends where it was after the move.
        QTest::newRow("move undone")
            << Edit([](MCanvas *c) {
                   c->layerEdits()->moveUpLayer(1);
                   c->undo();
               })
            << QStringList{"rowsMoved 2 1", "currentRowChanged 1", "currentRowChanged 2", "rowsMoved 2 1", "currentRowChanged 1"};
        // clear() removes all three rows in one range, while removeLayers below resets the model
        // and lists no countChanged.
        QTest::newRow("clear")
            << Edit([](MCanvas *c) { c->clear(); })
            << QStringList{"rowsAboutToBeRemoved 0 2", "rowsRemoved 0 2", "currentRowChanged -1", "countChanged 0"};
        QTest::newRow("remove every layer")
            << Edit([](MCanvas *c) { c->layerEdits()->removeLayers(); })
            << QStringList{"modelAboutToBeReset", "modelReset", "currentRowChanged -1"};
        QTest::newRow("visibility")
            << Edit([](MCanvas *c) { c->layers()->at(1)->setVisible(false); })
            << QStringList{"dataChanged 1 0 visible"};
        QTest::newRow("name and opacity")
            << Edit([](MCanvas *c) {
                   c->layers()->at(0)->setName(QStringLiteral("ground"));
                   c->layers()->at(2)->setOpacity(0.5);
               })
            << QStringList{"dataChanged 0 0 name", "dataChanged 2 0 opacity"};
        QTest::newRow("property set through the model")
            << Edit([](MCanvas *c) {
                   QAbstractItemModel *model = layerModel(c);
                   // The role is looked up by its name, so the row does not depend on the number
                   // the model gives "locked".
                   const int role = model->roleNames().key("locked");
                   model->setData(model->index(1, 0), true, role);
               })
            << QStringList{"dataChanged 1 0 locked"};
        QTest::newRow("current row")
            << Edit([](MCanvas *c) { c->layers()->setCurrentRow(0); })
            << QStringList{"currentRowChanged 0"};
        // Row 7 does not exist among three rows, so the current row becomes -1.
        QTest::newRow("current row out of range")
            << Edit([](MCanvas *c) { c->layers()->setCurrentRow(7); })
            << QStringList{"currentRowChanged -1"};
        // From the last row, nextLayer wraps to row 0.
        QTest::newRow("next layer wraps")
            << Edit([](MCanvas *c) { c->layerEdits()->nextLayer(); })
            << QStringList{"currentRowChanged 0"};
    }

    void editsAreAnnounced()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        // reset leaves one layer, so the two appends give the three layers checked below, with the
        // last one current.
        canvas->reset();
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        // Clears the setup's own steps, so "move undone" undoes only its own move.
        canvas->undoStack()->clear();
        QCOMPARE(canvas->layers()->count(), 3);
        QCOMPARE(canvas->layers()->currentRow(), 2);
        // The log starts only now, so the setup's signals are not part of what is compared.
        ModelLog log(layerModel(canvas.get()));
        edit(canvas.get());
        const QStringList heard = log.take();
        QCOMPARE(heard, expected);
        // What the model says afterwards is what the document holds.
        QAbstractItemModel *model = layerModel(canvas.get());
        // Names are read through the model by role name, so the check also covers the model's
        // data() after the edit.
        const int nameRole = model->roleNames().key("name");
        QCOMPARE(model->rowCount(), canvas->layers()->count());
        for (int row = 0; row < canvas->layers()->count(); ++row)
            QCOMPARE(model->data(model->index(row, 0), nameRole).toString(), canvas->layers()->at(row)->name());
    }
};

QTEST_MAIN(TestMLayerListModel)
#include "tst_mlayerlistmodel.moc"
