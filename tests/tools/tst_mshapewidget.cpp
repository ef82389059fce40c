/*
 * Tests MShapeWidget, the panel listing a shape library, against a library built in a temporary
 * folder. initTestCase writes three shape files and a system index, then opens an MShapeList over
 * the system and user folders, which every slot shares and cleanupTestCase releases. The slots
 * check the table's setup, filtering and sorting through the proxy model, a library handed over
 * after construction, choosing the current shape, and the sort dialog driven by MTestModalDriver.
 */
#include "dsortlist.h"
#include "mfield.h"
#include "mproxymodel.h"
#include "mshape.h"
#include "mshapelist.h"
#include "mshapewidget.h"
#include "mtestfolder.h"
#include "mtestmodaldriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
QString uuid(int n)
{
    // Builds a braced id whose last group is n padded to twelve digits; for example, 3 gives
    // {00000000-0000-4000-8000-000000000003}.
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}
} // namespace

// The panel over a library of three shapes whose index order is not the
// alphabetical one.
class TestMShapeWidget : public QObject
{
    Q_OBJECT

private:
    // Temporary root holding the system and user folders for the whole test case.
    MTestFolder m_root;
    // Held through a pointer so that it can be built after the files are written and destroyed in
    // cleanupTestCase.
    std::unique_ptr<MShapeList> m_library;

    // Reads the description of each proxy row in display order, so the result reflects both the
    // filter and the sort.
    QStringList shownDescriptions(MShapeWidget &widget)
    {
        QStringList list;
        MProxyModel *proxy = widget.proxyModel();
        const int column = m_library->column("description")->index();
        for (int row = 0; row < proxy->rowCount(); ++row)
            list << proxy->index(row, column).data().toString();
        return list;
    }

private slots:
    void initTestCase()
    {
        // The index order star, arrow, oval differs from the alphabetical order arrow, oval, star.
        const struct { int id; const char *description; const char *group; } shapes[] = {
            {1, "star", "basic"}, {2, "arrow", "arrows"}, {3, "oval", "basic"}};
        QByteArray index;
        for (const auto &shape : shapes) {
            m_root.writeFile(QStringLiteral("system/") + uuid(shape.id).toLower() + QStringLiteral(".kxh"),
                             QStringLiteral("{\"description\": \"%1\", \"group\": \"%2\"}")
                                 .arg(QLatin1String(shape.description), QLatin1String(shape.group)).toUtf8());
            index += uuid(shape.id).toUtf8() + "\n";
        }
        m_root.writeFile(QStringLiteral("system/index.kxl"), index);
        // The user folder starts empty; sortDialog checks whether an index.kxl appears in it.
        QDir().mkpath(m_root.filePath(QStringLiteral("user")));
        m_library = std::make_unique<MShapeList>(m_root.filePath(QStringLiteral("system")), m_root.filePath(QStringLiteral("user")));
    }

    void cleanupTestCase() { m_library.reset(); }

    void form()
    {
        MShapeWidget widget(m_library.get());
        QCOMPARE(widget.objectName(), QStringLiteral("MShapeWidget"));
        QCOMPARE(widget.windowTitle(), QStringLiteral("Shape"));
        auto *view = widget.findChild<QTableView *>(QStringLiteral("tableView"));
        QVERIFY(view);
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 55);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        MShapeList *library = m_library.get();
        // The preview column is shown and the id column is hidden.
        QVERIFY(!view->isColumnHidden(library->column("preview")->index()));
        QVERIFY(view->isColumnHidden(library->column("id")->index()));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << QString() << QStringList{"arrow", "oval", "star"};
        // Spaces and capitals around "ta" still match "star" alone, so the filter text is trimmed
        // and compared without case.
        QTest::newRow("description") << QStringLiteral("  TA ") << QStringList{"star"};
        // "basic" appears only in the group column, so this row shows that groups are searched
        // too.
        QTest::newRow("group") << QStringLiteral("basic") << QStringList{"oval", "star"};
        QTest::newRow("nowhere") << QStringLiteral("hexagon") << QStringList{};
    }

    // Filters on every shown column, sorted by description.
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        MShapeWidget widget(m_library.get());
        widget.show();
        QTest::keyClicks(widget.findChild<QLineEdit *>(QStringLiteral("filterEdit")), text);
        // QTRY_COMPARE retries until the filter has been applied.
        QTRY_COMPARE(shownDescriptions(widget), shown);
    }

    // The tool bar makes the panel before the window hands over the library:
    // empty until then; once given, it shows and filters the library, and
    // taking it back empties it again.
    void lateLibrary()
    {
        MShapeWidget widget;
        widget.show();
        auto *view = widget.findChild<QTableView *>(QStringLiteral("tableView"));
        QCOMPARE(widget.proxyModel(), nullptr);
        // Without a library, the view has either no model or an empty one.
        QCOMPARE(view->model() ? view->model()->rowCount() : 0, 0);

        widget.setShapes(m_library.get());
        // The row height of 55 is also set when the library arrives later.
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 55);
        QTRY_COMPARE(shownDescriptions(widget), (QStringList{"arrow", "oval", "star"}));
        QTest::keyClicks(widget.findChild<QLineEdit *>(QStringLiteral("filterEdit")), QStringLiteral("basic"));
        QTRY_COMPARE(shownDescriptions(widget), (QStringList{"oval", "star"}));

        widget.setShapes(nullptr);
        QCOMPARE(widget.proxyModel(), nullptr);
        QCOMPARE(view->model() ? view->model()->rowCount() : 0, 0);
    }

    // Choosing a row makes its shape the one the shape tool takes.
    void choose()
    {
        MShapeWidget widget(m_library.get());
        widget.show();
        auto *view = widget.findChild<QTableView *>(QStringLiteral("tableView"));
        const int column = m_library->column("description")->index();
        // Row 1 of the sorted proxy is oval, while row 1 of the library index is arrow, so the
        // choice is mapped through the proxy.
        view->setCurrentIndex(widget.proxyModel()->index(1, column));
        QCOMPARE(m_library->currentShape()->description(), QStringLiteral("oval"));
    }

    // Cancel keeps the order file; Ok with the last shape moved to the top writes it.
    void sortDialog()
    {
        MShapeWidget widget(m_library.get());
        MShapeList *library = m_library.get();
        const QStringList before = library->order();
        // The driver rejects the next DSortList dialog that opens.
        MTestModalDriver::onNextDialog("DSortList", [](QDialog *dialog) { dialog->reject(); });
        widget.findChild<QToolButton *>(QStringLiteral("sortBtn"))->click();
        QCOMPARE(library->order(), before);
        QVERIFY(!QFile::exists(m_root.filePath(QStringLiteral("user/index.kxl"))));

        bool done = false;
        // Moves the last entry, oval with id 3, to the top and confirms; done records that the
        // handler ran.
        MTestModalDriver::onNextDialog("DSortList", [](QDialog *dialog) {
            auto *sort = static_cast<DSortList *>(dialog);
            sort->orderList()->setCurrentRow(sort->orderList()->count() - 1);
            sort->moveAtTop();
            sort->on_btnOk_clicked();
        }, &done);
        widget.findChild<QToolButton *>(QStringLiteral("sortBtn"))->click();
        QVERIFY(done);
        QCOMPARE(library->order().first(), uuid(3));
        // shapeAt follows the new order, so index 0 is now oval.
        QCOMPARE(library->shapeAt(0)->description(), QStringLiteral("oval"));
    }
};

QTEST_MAIN(TestMShapeWidget)
#include "tst_mshapewidget.moc"
