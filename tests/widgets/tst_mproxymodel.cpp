/*
 * Tests for MProxyModel, which sits between an MTableModel and an optional table view and search
 * line edit. A local TestModel fills itself from "id=description" strings, and two helpers read
 * back what the proxy or the view shows. The tests cover searching every column without regard to
 * case, sorting and going back to the model's own order, choosing and ordering visible columns,
 * keeping the model's current row and the view's selection in step, and reporting clicks as model
 * rows and columns.
 */
#include "mfield.h"
#include "mproxymodel.h"
#include "mtablemodel.h"
#include "mtestitem.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {
class TestModel : public MTableModel
{
public:
    // Rows "id=description", in this order.
    explicit TestModel(const QStringList &rows = {"k1=Rose", "k2=sky", "k3=brown", "RObin=blue", "k5=Iron"})
    {
        // The columns come from MTestItem's meta-object; kId and kDescription below are positions
        // in that column list and must match it.
        setMetaObject(MTestItem::staticMetaObject);
        for (const QString &row : rows)
            append(new MTestItem(row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1)));
        // No row is current at the start, which the first checks of the click test rely on.
        setCurrentRow(-1);
    }
    QObject *createItem() override { return new MTestItem; }
    // Row in the model's own order, unaffected by any proxy sort or filter.
    int rowOf(const QString &id) const { return indexOf(findById(id)); }
};

const int kId = 1;
const int kDescription = 2;

// The ids the proxy shows, top to bottom.
QString shownIds(const QSortFilterProxyModel &proxy)
{
    QStringList ids;
    for (int row = 0; row < proxy.rowCount(); ++row)
        ids.append(proxy.index(row, kId).data().toString());
    return ids.join(QLatin1Char(','));
}
// The names of the columns a view shows, left to right.
QStringList shownColumns(const QTableView &view)
{
    QStringList names;
    const QHeaderView *header = view.horizontalHeader();
    // Walks visual positions and maps each to its logical column, so moved sections are read in
    // screen order and hidden ones are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!view.isColumnHidden(column))
            names.append(view.model()->headerData(column, Qt::Horizontal).toString());
    }
    return names;
}
} // namespace

class TestMProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void searchAndSort_data()
    {
        QTest::addColumn<int>("sortColumn"); // -1: never sorted
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing typed") << -1 << "" << "k1,k2,k3,RObin,k5";
        // "ro" matches Rose, brown, Iron and the id RObin in any case; only k2=sky has no "ro" in
        // either column.
        QTest::newRow("any column, any case") << -1 << "ro" << "k1,k3,RObin,k5";
        QTest::newRow("blanks around the text") << -1 << "  RO " << "k1,k3,RObin,k5";
        QTest::newRow("no match") << -1 << "zz" << "";
        // Among the matches, ascending by description gives Iron, Rose, blue, brown: capitals sort
        // before lowercase letters, hence k5, k1, RObin, k3.
        QTest::newRow("sorted by description") << kDescription << "ro" << "k5,k1,RObin,k3";
        // "o" drops only k2=sky; by id "RObin" sorts before the "k" ids, since capitals come
        // first.
        QTest::newRow("sorted by id") << kId << "o" << "RObin,k1,k3,k5";
        QTest::newRow("cleared after sorting") << kDescription << "" << "k1,k2,k3,RObin,k5";
    }

    void searchAndSort()
    {
        QFETCH(int, sortColumn);
        QFETCH(QString, search);
        QFETCH(QString, shown);
        TestModel model;
        QTableView view;
        QLineEdit edit;
        MProxyModel proxy(&model, &view, &edit);
        if (sortColumn >= 0)
            view.sortByColumn(sortColumn, Qt::AscendingOrder);
        // Setting another text first makes the final setText a real change even when the row's
        // search is empty.
        edit.setText(QStringLiteral("something"));
        edit.setText(search);
        QCOMPARE(shownIds(proxy), shown);
        // Return repeats the search without changing it.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(shownIds(proxy), shown);
    }

    void clickingAColumnNarrowsTheSearchUntilTheNextText()
    {
        TestModel model;
        QTableView view;
        QLineEdit edit;
        MProxyModel proxy(&model, &view, &edit);
        edit.setText(QStringLiteral("ro"));
        QCOMPARE(shownIds(proxy), QStringLiteral("k1,k3,RObin,k5"));
        proxy.sort(kDescription, Qt::DescendingOrder);
        // After the sort only the description column is searched, so RObin, matched through its id
        // alone, drops out; the rest follow descending descriptions brown, Rose, Iron.
        QCOMPARE(shownIds(proxy), QStringLiteral("k3,k1,k5"));
        // New search text goes back to searching every column while keeping the descending sort:
        // brown, blue, Rose, Iron.
        edit.setText(QStringLiteral("rO"));
        QCOMPARE(shownIds(proxy), QStringLiteral("k3,RObin,k1,k5"));
    }

    void backToTheModelsOrder()
    {
        TestModel model;
        MProxyModel proxy(&model);
        proxy.sort(kDescription);
        // Ascending by description: Iron, Rose, blue, brown, sky.
        QCOMPARE(shownIds(proxy), QStringLiteral("k5,k1,RObin,k3,k2"));
        // A column of -1 goes back to the model's insertion order.
        proxy.sort(-1);
        QCOMPARE(shownIds(proxy), QStringLiteral("k1,k2,k3,RObin,k5"));
        // A later click sorts again.
        proxy.sort(kId, Qt::DescendingOrder);
        // Descending by id puts the lowercase "k" ids before "RObin".
        QCOMPARE(shownIds(proxy), QStringLiteral("k5,k3,k2,k1,RObin"));
        proxy.resetSort();
        QCOMPARE(shownIds(proxy), QStringLiteral("k1,k2,k3,RObin,k5"));
        // The model's order is followed as it grows.
        model.append(new MTestItem(QStringLiteral("a0"), QStringLiteral("a")));
        // The new row comes last although "a0" would sort first by id, so no sort is left active
        // after resetSort.
        QCOMPARE(shownIds(proxy), QStringLiteral("k1,k2,k3,RObin,k5,a0"));
    }

    // One test only arranges headers: the first arrangement is the process's only one.
    void chosenColumnsInChosenOrder()
    {
        TestModel model;
        QTableView view;
        MProxyModel proxy(&model, &view);
        // An unknown name stays in the list but has no column to show.
        proxy.setColumns({"description", "bogus", "id"});
        QCOMPARE(proxy.visibleColumns(), (QVector<QByteArray>{"description", "bogus", "id"}));
        QStringList hidden;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (view.isColumnHidden(column))
                hidden.append(QString::fromLatin1(model.column(column)->name()));
        }
        // Every column not listed is hidden, in the model's column order.
        QCOMPARE(hidden, (QStringList{"objectName", "size", "level", "position", "color", "note"}));
        // The header is rearranged so that description comes before id.
        QCOMPARE(shownColumns(view), (QStringList{"description", "id"}));

        // A later proxy hides its columns but keeps the header as it is.
        QTableView second;
        MProxyModel later(&model, &second);
        later.setColumns({"size", "id"});
        // size is listed first but id shows first, because this proxy leaves the sections in model
        // order.
        QCOMPARE(shownColumns(second), (QStringList{"id", "size"}));
        for (int section = 0; section < model.columnCount(); ++section)
            QCOMPARE(second.horizontalHeader()->logicalIndex(section), section);

        // Without a view only the names are kept.
        MProxyModel bare(&model);
        bare.setColumns({"id"});
        QCOMPARE(bare.visibleColumns(), QVector<QByteArray>{"id"});
    }

    void selectionAndCurrentRowInStep()
    {
        TestModel model;
        model.setCurrentRow(2);
        QTableView view;
        MProxyModel proxy(&model, &view);
        // The model's current row is selected at once.
        QCOMPARE(proxy.mapToSource(view.currentIndex()).row(), 2);

        proxy.sort(kDescription, Qt::DescendingOrder); // sky, brown, blue, Rose, Iron
        view.selectRow(0);
        // After the descending sort, visual row 0 is sky (k2) and row 4 is Iron (k5), and each
        // selection becomes the model's current row.
        QCOMPARE(model.currentRow(), model.rowOf(QStringLiteral("k2")));
        view.selectRow(4);
        QCOMPARE(model.currentRow(), model.rowOf(QStringLiteral("k5")));

        model.setCurrentRow(model.rowOf(QStringLiteral("RObin")));
        // RObin's description "blue" is third in the descending order, so the view's current row
        // becomes 2.
        QCOMPARE(view.currentIndex().row(), 2);
        QVERIFY(view.selectionModel()->isRowSelected(2, QModelIndex()));

        // A row the search hides cannot be selected; the selection stays.
        QTableView searchView;
        QLineEdit edit;
        MProxyModel searched(&model, &searchView, &edit);
        // "k" matches every id but RObin, whose row is filtered out.
        edit.setText(QStringLiteral("k"));
        const QModelIndex selected = searchView.currentIndex();
        model.setCurrentRow(model.rowOf(QStringLiteral("RObin")));
        QCOMPARE(searchView.currentIndex(), selected);
        QCOMPARE(model.currentRow(), model.rowOf(QStringLiteral("RObin")));

        // setCurrentIndex hands the view's current row to the model.
        searchView.selectionModel()->blockSignals(true);
        // Proxy row 1 under the "k" filter, unsorted, is k2.
        searchView.setCurrentIndex(searched.index(1, kId));
        searchView.selectionModel()->blockSignals(false);
        searched.setCurrentIndex();
        QCOMPARE(model.currentRow(), model.rowOf(QStringLiteral("k2")));
    }

    void clicksReportTheModelsRowAndColumn()
    {
        TestModel model;
        QTableView view;
        MProxyModel proxy(&model, &view);
        QSignalSpy doubleClicks(&proxy, SIGNAL(doubleClick(int,int)));
        QSignalSpy menus(&proxy, SIGNAL(contextMenuRequested(QPoint,int,int)));

        // Nothing current: nothing reported.
        emit view.doubleClicked(QModelIndex());
        emit view.customContextMenuRequested(QPoint(1, 2));
        QCOMPARE(doubleClicks.count(), 0);
        QCOMPARE(menus.count(), 0);

        proxy.sort(kDescription);
        view.setCurrentIndex(proxy.index(0, kDescription)); // Iron, the last model row
        emit view.doubleClicked(proxy.index(3, kId));       // the current index counts, not the clicked one
        emit view.customContextMenuRequested(QPoint(7, 9));
        QCOMPARE(doubleClicks.count(), 1);
        // Iron is model row 4, and the column reported is that of the current index, description,
        // mapped back through the proxy.
        QCOMPARE(doubleClicks.at(0), (QVariantList{4, kDescription}));
        QCOMPARE(menus.count(), 1);
        QCOMPARE(menus.at(0), (QVariantList{QPoint(7, 9), 4, kDescription}));
    }

    void sortColumnAndModel()
    {
        TestModel model;
        MProxyModel proxy(&model);
        // -1 means no sort column has been set.
        QCOMPARE(proxy.sortColumnIndex(), -1);
        proxy.setSortColumn("description");
        QCOMPARE(proxy.sortColumnIndex(), kDescription);
        proxy.setSortColumn("bogus");
        // An unknown name leaves the previous sort column in place.
        QCOMPARE(proxy.sortColumnIndex(), kDescription);

        TestModel other({"z=last", "y=first"});
        QTableView view;
        // After the switch the ids follow the new model's insertion order z, y, and sorting by
        // description puts "first" before "last".
        proxy.setModel(&other);
        view.setModel(&proxy);
        QCOMPARE(proxy.tableModel(), &other);
        QCOMPARE(shownIds(proxy), QStringLiteral("z,y"));
        proxy.sort(kDescription);
        QCOMPARE(shownIds(proxy), QStringLiteral("y,z"));
    }
};

QTEST_MAIN(TestMProxyModel)
#include "tst_mproxymodel.moc"
