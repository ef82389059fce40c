// The effect list and the brush engine chooser over one effect library: which
// rows each shows for a search, what choosing a row does, and their buttons.

#include "dbrushengine.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderproxy.h"
#include "mshaderwidget.h"
#include "mtestdialogscript.h"
#include "mtesteffectlist.h"
#include "mtestfolder.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
#include <QToolButton>

namespace {
// Two effects and two brush engines, named so that searches tell them apart.
struct Library
{
    // Holds the system and user folders that the effect list reads; it lives as long as the
    // Library does.
    MTestFolder root;
    std::unique_ptr<MShaderList> list;

    // Writes one JSON file per entry into the system folder and only then builds the list over
    // both folders, so the four files exist when the list reads them. Each entry lists type, group
    // and description. Type 0 rows appear in the effect list and type 1 rows in the engine
    // chooser, as the search test expects.
    Library()
    {
        QDir().mkpath(root.filePath(QStringLiteral("system")));
        QDir().mkpath(root.filePath(QStringLiteral("user")));
        int n = 0;
        const QList<QStringList> entries{{"0", "color", "warm tint"},
                                         {"0", "filters", "soft blur"},
                                         {"1", "brush engines", "grain"},
                                         {"1", "wet", "soft bristles"}};
        for (const QStringList &entry : entries) {
            // ++n numbers the entries 1 to 4, and arg pads the number with zeros to 12 decimal
            // digits. The third entry's id therefore ends in 000000000003, and each id is
            // distinct.
            const QString id = QStringLiteral("{00000000-0000-4000-8000-%1}").arg(++n, 12, 10, QLatin1Char('0'));
            // Every entry has the same source, "@main" in Base64. Only type, group and description
            // differ between entries.
            const QJsonObject json{{"id", id},
                                   {"group", entry.at(1)},
                                   {"description", entry.at(2)},
                                   {"source", QString::fromLatin1(QByteArray("@main").toBase64())},
                                   {"type", entry.at(0).toInt()}};
            root.writeFile(QStringLiteral("system/") + id.toLower() + ".kxs", QJsonDocument(json).toJson());
        }
        list = std::make_unique<MShaderList>(root.filePath(QStringLiteral("system")),
                                             root.filePath(QStringLiteral("user")));
    }
};

// Returns the descriptions of the rows a view's model shows, sorted so the comparison does not
// depend on the view's order. It expects a QSortFilterProxyModel over an MShaderList and maps each
// proxy row back to its source row to read that shader.
QStringList shown(const QAbstractItemModel *proxy)
{
    QStringList list;
    const auto *filter = static_cast<const QSortFilterProxyModel *>(proxy);
    const auto *library = qobject_cast<const MShaderList *>(filter->sourceModel());
    for (int row = 0; row < proxy->rowCount(); ++row)
        list << library->shaderAt(filter->mapToSource(proxy->index(row, 0)).row())->description();
    list.sort();
    return list;
}

// Makes the row showing the description current in the view.
bool choose(QTableView *view, const QString &description)
{
    const QModelIndex index = MTestEffectList::cellOf(view, description);
    // Returns whether the description was found, so callers can QVERIFY it before relying on the
    // current row.
    view->setCurrentIndex(index);
    return index.isValid();
}
} // namespace

class TestMShaderWidget : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one widget and one search. The search is trimmed and case-insensitive: "
    // COLOR " finds the "color" group. Each widget lists only its own type, so "soft" finds "soft
    // blur" but not the engine "soft bristles".
    void searchShowsOneTypeOnly_data()
    {
        QTest::addColumn<bool>("engines"); // the chooser, else the effect list
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("effects") << false << "" << QStringList{"soft blur", "warm tint"};
        QTest::newRow("effects by group") << false << " COLOR " << QStringList{"warm tint"};
        QTest::newRow("an engine's name finds no effect") << false << "grain" << QStringList();
        QTest::newRow("effects by description") << false << "soft" << QStringList{"soft blur"};
        QTest::newRow("engines") << true << "" << QStringList{"grain", "soft bristles"};
        QTest::newRow("engine by description only") << true << "Bristle" << QStringList{"soft bristles"};
        QTest::newRow("an effect's name finds no engine") << true << "tint" << QStringList();
    }
    void searchShowsOneTypeOnly()
    {
        QFETCH(bool, engines);
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        Library library;
        std::unique_ptr<QWidget> widget;
        // Both widgets are built over the same library and have the same child names, so one
        // lookup serves either of them.
        if (engines)
            widget.reset(new DBrushEngine(library.list.get()));
        else
            widget.reset(new MShaderWidget(library.list.get()));
        widget->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"))->setText(search);
        // The rows are read right after setText with no event-loop turn, so the filter must apply
        // at once.
        QCOMPARE(shown(widget->findChild<QTableView *>(QStringLiteral("tableView"))->model()), rows);
    }

    void chooserOkNeedsARow_data()
    {
        QTest::addColumn<QString>("row"); // empty: none chosen
        // Chooses whether the row is accepted by double clicking it instead of pressing Ok.
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("nothing chosen") << QString() << false;
        QTest::newRow("Ok on a row") << "grain" << false;
        QTest::newRow("double click on a row") << "soft bristles" << true;
    }
    void chooserOkNeedsARow()
    {
        QFETCH(QString, row);
        QFETCH(bool, doubleClick);
        Library library;
        // Created before the dialog so it records the message the dialog raises; requests() lists
        // each message with its text.
        MTestDialogScript script;
        DBrushEngine dialog(library.list.get());
        dialog.show();
        // The dialog must be exposed so that visualRect gives the cell's real position for the
        // mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        if (!row.isEmpty())
            QVERIFY(choose(view, row));
        if (doubleClick) {
            const QPoint cell = view->visualRect(view->currentIndex()).center();
            // A plain click comes before the double click, as a real mouse sends both.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        } else {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        }
        // With no row, Ok shows exactly one warning and the dialog stays open without a shader.
        // With a row, Ok and a double click both accept the dialog with that row's shader and no
        // message.
        if (row.isEmpty()) {
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).text, QStringLiteral("Please select a valid brush engine."));
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.shader());
        } else {
            QCOMPARE(script.requests().size(), 0);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.shader());
            QCOMPARE(dialog.shader()->description(), row);
        }
    }

    void choosingARowMakesItCurrent()
    {
        Library library;
        MShaderWidget widget(library.list.get());
        // No show is needed: making the view's index current is enough for the list's current
        // shader to follow.
        QVERIFY(choose(widget.tableView(), QStringLiteral("soft blur")));
        QCOMPARE(library.list->current()->description(), QStringLiteral("soft blur"));
    }

    void actionsAndDoubleClick()
    {
        // Registers QAction* as a metatype so the signal spies below can store it.
        qRegisterMetaType<QAction *>();
        Library library;
        MShaderWidget widget(library.list.get());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTableView *view = widget.tableView();
        QVERIFY(choose(view, QStringLiteral("warm tint")));
        const QPoint cell = view->visualRect(view->currentIndex()).center();
        // No apply action yet: nothing to trigger, nothing breaks.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);

        QAction apply(QStringLiteral("apply"), nullptr);
        QSignalSpy triggered(&apply, &QAction::triggered);
        QSignalSpy changed(&widget, &MShaderWidget::applyShaderActionChanged);
        // Setting the same action twice emits the change signal once, as the count below shows.
        // The action also becomes the default action of the btnApplyShader tool button.
        widget.set_applyShaderAction(&apply);
        widget.set_applyShaderAction(&apply);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(widget.findChild<QToolButton *>(QStringLiteral("btnApplyShader"))->defaultAction(), &apply);
        // Once an action is set, the click and double click on the row trigger it exactly once.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QCOMPARE(triggered.count(), 1);
    }
};

QTEST_MAIN(TestMShaderWidget)
#include "tst_mshaderwidget.moc"
