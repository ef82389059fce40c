/*
 * Tests MTableViewSetup's static helpers on a QTableView over an MTableModel of MTestItem rows:
 * which columns are shown and in what order, the selection and edit settings, column width set by
 * name, and fixed row height. The final calls pass no view, and the test only expects them to
 * return.
 */
#include "mfield.h"
#include "mtablemodel.h"
#include "mtableviewsetup.h"
#include "mtestitem.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {
class ItemModel : public MTableModel
{
public:
    ItemModel() { setMetaObject(MTestItem::staticMetaObject); }
    QObject *createItem() override { return new MTestItem; }
};
} // namespace

class TestMTableViewSetup : public QObject
{
    Q_OBJECT

private slots:
    void setupViewShowsTheListedColumnsInOrder()
    {
        ItemModel model;
        model.append(new MTestItem(QStringLiteral("a"), QString()));
        model.append(new MTestItem(QStringLiteral("b"), QString()));
        QTableView view;
        view.setModel(&model);
        // The unknown name is skipped; size and id are the only listed names the model has, so
        // only they stay visible, size first.
        MTableViewSetup::setup(&view, &model, {"size", "bogus", "id"});
        // Logical indexes are looked up by name so the checks do not depend on MTestItem's column
        // order.
        const int id = model.column("id")->index();
        const int size = model.column("size")->index();
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(view.isColumnHidden(column), column != id && column != size);
        QCOMPARE(view.horizontalHeader()->logicalIndex(0), size);
        QCOMPARE(view.horizontalHeader()->logicalIndex(1), id);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(view.horizontalHeader()->sectionsMovable());

        MTableViewSetup::setColumnWidth(&view, &model, "id", 123);
        QCOMPARE(view.columnWidth(id), 123);
        MTableViewSetup::setRowHeight(&view, 40);
        QCOMPARE(view.verticalHeader()->defaultSectionSize(), 40);
        // The Fixed resize mode keeps each row at the default height set just above.
        QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

        MTableViewSetup::setup(nullptr, &model, {"id"});
        MTableViewSetup::setRowHeight(nullptr, 10);
    }
};

QTEST_MAIN(TestMTableViewSetup)
#include "tst_mtableviewsetup.moc"
