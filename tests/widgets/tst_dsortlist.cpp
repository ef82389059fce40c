/*
 * Drives the brush list sort dialog through its buttons and checks three things: the two lists it
 * shows, the order file it writes under user/, and the order the library keeps afterwards. Each
 * test builds a throwaway folder with writeItems, lets Library load it through MParamList in index
 * order, and opens a DSortList on that library. The helpers rows and ids read the dialog's lists
 * back, as shown text and as the id kept under Qt::UserRole. Fixture gives most tests a shared
 * start of three ordered items and one left out, while the data-driven tests build their own
 * folders. writtenOrder reads the saved order file back without its comment lines.
 */
#include "dsortlist.h"
#include "mfolders.h"
#include "mparamlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mutility.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Property holder the library fills from each file; the three property names match the JSON keys
// writeItems writes, and the tests read group and description back through property().
class Item : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER m_id)
    Q_PROPERTY(QString group MEMBER m_group)
    Q_PROPERTY(QString description MEMBER m_description)
public:
    QString m_id;
    QString m_group;
    QString m_description;
};

// A library of "<id>.kxb" files in root/system and root/user; each file holds
// a group and a description.
class Library : public MParamList
{
public:
    // load() runs last, so the item type, the fallback item and IndexOrder are already in place
    // when it runs; with IndexOrder the rows follow user/index.kxl.
    explicit Library(const MTestFolder &root)
        : MParamList(MFolders::BrushDir, QStringLiteral("kxb"), root.filePath("system"), root.filePath("user"))
    {
        setMetaObject(Item::staticMetaObject);
        setDefaultItem(&fallback);
        setOrderMode(IndexOrder);
        load();
    }
    // Gives the library a fresh Item to fill for each entry.
    QObject *createItem() override { return new Item; }
    // Returns false only when the file cannot be opened. A file that is not JSON still opens,
    // parses to an empty object and returns true with empty fields, which the "unreadable file"
    // row shows as "- (system)".
    bool readItem(QObject *item, const QString &path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        jsonToObject(QJsonDocument::fromJson(file.readAll()).object(), item);
        return true;
    }
    void loadItems(const QStringList &order, const Files &files) override
    {
        // readItems gets the order, the files found and a message prefix for items it cannot load;
        // its result becomes the library's rows.
        setRows(readItems(order, files, QStringLiteral("Unable to load item ")));
    }
    // Only its address goes to setDefaultItem, so it has to live as long as the library, which
    // holding it as a member ensures.
    Item fallback;
};

// Entries "id=Group/Description"; "id=!" is a file that is no JSON.
void writeItems(const MTestFolder &root, const QString &folder, const QStringList &entries)
{
    // The folder is made before the loop, so an empty entry list still leaves it in place, as the
    // count 0 row of moves needs.
    QDir().mkpath(root.filePath(folder));
    for (const QString &entry : entries) {
        const QString id = entry.section('=', 0, 0);
        // section('=', 1) keeps everything after the first '=', so "a=Soft/Pencil" gives id "a"
        // and value "Soft/Pencil".
        const QString value = entry.section('=', 1);
        // "Soft/Pencil" splits at the first '/' into group "Soft" and description "Pencil"; the
        // value "!" writes broken text in place of JSON.
        const QByteArray content =
            value == "!" ? QByteArray("{ no json")
                         : QJsonDocument(QJsonObject{{"id", id},
                                                     {"group", value.section('/', 0, 0)},
                                                     {"description", value.section('/', 1)}})
                               .toJson();
        // The file name is the id plus ".kxb", the extension Library passes to MParamList.
        root.writeFile(folder + "/" + id + ".kxb", content);
    }
}

// Row texts as shown, e.g. "soft-pencil (system)" for a system file with group Soft and
// description Pencil.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// The id each row keeps under Qt::UserRole; the tests expect these upper-cased, e.g. "B" for
// b.kxb.
QStringList ids(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->data(Qt::UserRole).toString());
    return result;
}

// The ids of the user order file, comments dropped.
QStringList writtenOrder(const MTestFolder &root)
{
    QStringList lines;
    if (!MUtility::readLines(lines, root.filePath("user/index.kxl"), true, true))
        return {"<none>"};
    QStringList ids;
    for (const QString &line : lines) {
        // Whole-line comments are skipped; a trailing note, as in "A # Soft/Pencil", is cut at '#'
        // and the id trimmed.
        if (!line.startsWith('#'))
            ids.append(line.section('#', 0, 0).trimmed());
    }
    return ids;
}

// A library of a, b, c (system) and c, d (user), ordered "b, a, c".
struct Fixture
{
    Fixture()
    {
        writeItems(root, "system", {"a=Soft/Pencil", "b=Hard/Ink", "c=Wet/Water"});
        writeItems(root, "user", {"c=Mine/Water", "d=Mine/Chalk"});
        // d is not named in this file; after setOrder below, the dialog opens with B, A, C ordered
        // and D in its exclude list, as transfers checks.
        root.writeFile("user/index.kxl", "b\na\nc\n");
        library = std::make_unique<Library>(root);
        // Every item is listed at the load; d is left out of the order
        // since, as the dialog leaves an item out.
        library->setOrder({"b", "a", "c"});
        library->reorder();
        dialog = std::make_unique<DSortList>(library.get());
    }
    // Buttons are looked up by object name, first as a QPushButton, then as a QToolButton, so the
    // name must belong to one of the two kinds.
    void click(const char *name)
    {
        if (auto *push = dialog->findChild<QPushButton *>(name))
            push->click();
        else
            dialog->findChild<QToolButton *>(name)->click();
    }
    // Members are destroyed in reverse order: dialog first, then library, then root, so the dialog
    // never outlives the library it points to and the folder outlives both.
    MTestFolder root;
    std::unique_ptr<Library> library;
    std::unique_ptr<DSortList> dialog;
};
} // namespace

class TestDSortList : public QObject
{
    Q_OBJECT

private slots:
    // Checks the fixed form: title, size, reordering by internal drag only, single selection in
    // both lists and an icon on each of the four move buttons.
    void form()
    {
        Fixture f;
        QCOMPARE(f.dialog->windowTitle(), QString("Sort brush list"));
        QCOMPARE(f.dialog->size(), QSize(463, 347));
        QCOMPARE(f.dialog->orderList()->dragDropMode(), QAbstractItemView::InternalMove);
        QCOMPARE(f.dialog->orderList()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(f.dialog->excludeList()->selectionMode(), QAbstractItemView::SingleSelection);
        for (const char *name : {"btnUp", "btnDown", "btnAtTop", "btnAtBottom"})
            QVERIFY2(!f.dialog->findChild<QToolButton *>(name)->icon().isNull(), name);
    }

    void rowsOfBothLists_data()
    {
        // Each row gives the files of both folders, the raw order file and the expected texts of
        // the order and exclude lists.
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("ordered");
        QTest::addColumn<QStringList>("excluded");

        // Order "b, c": b first, then c from user/, whose copy replaces the system one; d and a,
        // which the file does not name, still land in the order list, none excluded.
        QTest::newRow("origins") << QStringList{"a=Soft/Pencil", "b=Hard/Ink", "c=Wet/Water"}
                                 << QStringList{"c=Mine/Water", "d=Mine/Chalk"} << "b\nc\n"
                                 << QStringList{"hard-ink (system)", "mine-water (user)", "mine-chalk (user)",
                                                "soft-pencil (system)"}
                                 << QStringList();
        // "  B  " matches b, so ids of the order file are compared trimmed and without case.
        QTest::newRow("case and blanks of the order") << QStringList{"a=G/A", "b=G/B"} << QStringList() << "  B  \na\n"
                                                      << QStringList{"g-b (system)", "g-a (system)"} << QStringList();
        // x names no file and gets no row; a named twice as "a" and "A" gets two rows.
        QTest::newRow("an id without a file has no row") << QStringList{"a=G/A"} << QStringList() << "x\na\n"
                                                         << QStringList{"g-a (system)"} << QStringList();
        QTest::newRow("an id named twice gets two rows") << QStringList{"a=G/A"} << QStringList() << "a\nA\n"
                                                         << QStringList{"g-a (system)", "g-a (system)"} << QStringList();
        // The broken file still gives a row, with an empty group and description joined as "-".
        QTest::newRow("unreadable file") << QStringList{"a=!"} << QStringList() << "a\n" << QStringList{"- (system)"}
                                         << QStringList();
    }

    void rowsOfBothLists()
    {
        QFETCH(QStringList, system);
        QFETCH(QStringList, user);
        QFETCH(QString, order);
        QFETCH(QStringList, ordered);
        QFETCH(QStringList, excluded);
        MTestFolder root;
        writeItems(root, "system", system);
        writeItems(root, "user", user);
        root.writeFile("user/index.kxl", order.toUtf8());
        Library library(root);
        DSortList dialog(&library);
        QCOMPARE(rows(dialog.orderList()), ordered);
        QCOMPARE(rows(dialog.excludeList()), excluded);
        // Every id kept in either list must already be trimmed and upper-case, whatever the order
        // file or file name spelled.
        for (const QString &id : ids(dialog.orderList()) + ids(dialog.excludeList()))
            QCOMPARE(id, id.trimmed().toUpper());
    }

    // Ok with nothing moved ends the dialog as Rejected and leaves the order file unchanged byte
    // for byte.
    void okWithoutAChangeWritesNothing()
    {
        Fixture f;
        const QByteArray before = f.root.readFile("user/index.kxl");
        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.root.readFile("user/index.kxl"), before);
    }

    // A real move followed by Cancel touches neither the file nor the library's order, which keeps
    // the lower-case ids given to setOrder.
    void cancelWritesNothing()
    {
        Fixture f;
        const QByteArray before = f.root.readFile("user/index.kxl");
        f.dialog->orderList()->setCurrentRow(0);
        f.click("btnDown");
        f.click("btnCancel");
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.root.readFile("user/index.kxl"), before);
        QCOMPARE(f.library->order(), QStringList({"b", "a", "c"}));
    }

    // Moves in the order list from a current row (-1: none); each set the
    // changed flag only when its guard lets it through.
    void moves_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<bool>("changed");

        // Every row starts from B,A,C. "up" from row 2 swaps C with A to give B,C,A, and the
        // current row follows to 1.
        QTest::newRow("up") << 3 << 2 << "btnUp" << "B,C,A" << 1 << true;
        QTest::newRow("up from the top") << 3 << 0 << "btnUp" << "B,A,C" << 0 << false;
        QTest::newRow("up without a current row") << 3 << -1 << "btnUp" << "B,A,C" << -1 << true;
        // With count 0 the list is empty, yet the click still counts as a change.
        QTest::newRow("up in an empty list") << 0 << -1 << "btnUp" << "" << -1 << true;
        QTest::newRow("down") << 3 << 0 << "btnDown" << "A,B,C" << 1 << true;
        QTest::newRow("down from the bottom") << 3 << 2 << "btnDown" << "B,A,C" << 2 << false;
        // Without a current row, Down leaves the order alone but makes row 0 current and counts as
        // a change.
        QTest::newRow("down without a current row") << 3 << -1 << "btnDown" << "B,A,C" << 0 << true;
        QTest::newRow("at top") << 3 << 2 << "btnAtTop" << "C,B,A" << 0 << true;
        QTest::newRow("at top without a current row") << 3 << -1 << "btnAtTop" << "B,A,C" << 0 << true;
        QTest::newRow("at bottom") << 3 << 0 << "btnAtBottom" << "A,C,B" << 2 << true;
        QTest::newRow("at bottom without a current row") << 3 << -1 << "btnAtBottom" << "B,A,C" << 2 << true;
        // In a single-row list, AtTop and AtBottom change nothing and set no flag.
        QTest::newRow("at top of one row") << 1 << 0 << "btnAtTop" << "B" << 0 << false;
        QTest::newRow("at bottom of one row") << 1 << 0 << "btnAtBottom" << "B" << 0 << false;
    }

    void moves()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QString, button);
        QFETCH(QString, order);
        QFETCH(int, currentAfter);
        QFETCH(bool, changed);
        MTestFolder root;
        // The items the order names, and no more: every item file is listed.
        writeItems(root, "system", QStringList({"b=G/B", "a=G/A", "c=G/C"}).mid(0, count));
        // For count 0 the file holds only the unknown id x, so it is not empty yet names no item.
        root.writeFile("user/index.kxl", QStringList({"b", "a", "c"}).mid(0, count).join('\n').toUtf8() + (count ? "\n" : "x\n"));
        Library library(root);
        DSortList dialog(&library);
        QCOMPARE(dialog.orderList()->count(), count);
        dialog.orderList()->setCurrentRow(current);
        dialog.findChild<QToolButton *>(button)->click();
        QCOMPARE(ids(dialog.orderList()).join(','), order);
        QCOMPARE(dialog.orderList()->currentRow(), currentAfter);
        // isChanged is the dialog's flag that, per okWithoutAChangeWritesNothing, decides whether
        // Ok writes.
        QCOMPARE(dialog.isChanged(), changed);
    }

    // A move there and back still counts as a change: Ok writes the order.
    void downAndUpThenOkWrites()
    {
        Fixture f;
        // The blanks around a and the comment line naming d check that both are read past when the
        // file is loaded again.
        f.root.writeFile("user/index.kxl", "b\n a \nc\n# left out: d\n");
        // Library and dialog are rebuilt so that both read the file just written.
        f.library = std::make_unique<Library>(f.root);
        f.dialog = std::make_unique<DSortList>(f.library.get());
        f.dialog->orderList()->setCurrentRow(0);
        f.click("btnDown");
        f.click("btnUp");
        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // Written back upper-cased, with each item's group and description.
        // D, left out before, stays out.
        QCOMPARE(writtenOrder(f.root), QStringList({"B", "A", "C"}));
        QCOMPARE(f.library->order(), QStringList({"B", "A", "C"}));
        QCOMPARE(f.library->leftOut(), QStringList({"D"}));
        // Each written line is the upper-case id followed by "# group/description" of that item.
        QVERIFY(f.root.readFile("user/index.kxl").contains("A # Soft/Pencil"));
    }

    // A row dragged to another place inside the order list: the list's own
    // internal move, which Ok must not take for no change.
    void draggedRowIsAChange()
    {
        Fixture f;
        QListWidget *list = f.dialog->orderList();
        // Destination 3 lies past the last row, so row 0 (B) moves to the end: B,A,C becomes
        // A,C,B.
        QVERIFY(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QCOMPARE(ids(list), QStringList({"A", "C", "B"}));
        QVERIFY(f.dialog->isChanged());
        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(writtenOrder(f.root), QStringList({"A", "C", "B"}));
    }

    void transfers()
    {
        Fixture f;
        QListWidget *ordered = f.dialog->orderList();
        QListWidget *excluded = f.dialog->excludeList();
        QCOMPARE(ids(ordered), QStringList({"B", "A", "C"}));
        QCOMPARE(ids(excluded), QStringList({"D"}));

        // Without a current row in the source nothing moves.
        ordered->setCurrentRow(-1);
        excluded->setCurrentRow(-1);
        // Both lists have no current row, so neither transfer moves anything: all four rows stay
        // and no change is flagged.
        f.click("removeBtn");
        f.click("addBtn");
        QCOMPARE(ids(ordered).size() + ids(excluded).size(), 4);
        QVERIFY(!f.dialog->isChanged());

        // ">" puts the row behind the other list's current row.
        ordered->setCurrentRow(1);
        excluded->setCurrentRow(0);
        // A is at row 1 of the order list; it goes behind D, the exclude list's current row 0, and
        // becomes current there at row 1.
        f.click("removeBtn");
        QCOMPARE(ids(ordered), QStringList({"B", "C"}));
        QCOMPARE(ids(excluded), QStringList({"D", "A"}));
        QCOMPARE(excluded->currentRow(), 1);
        // The moved row keeps its text, and with it the origin of its file.
        QCOMPARE(excluded->item(1)->text(), QString("soft-pencil (system)"));
        QVERIFY(f.dialog->isChanged());

        // "<" with no current row in the order list puts it at the top.
        ordered->setCurrentRow(-1);
        excluded->setCurrentRow(0);
        f.click("addBtn");
        QCOMPARE(ids(ordered), QStringList({"D", "B", "C"}));

        // ">>" keeps the order, "<<" brings them all back.
        excluded->setCurrentRow(-1);
        // The exclude list holds only A and has no current row; the rows D, B, C arrive in front
        // of A in their order.
        f.click("removeAllBtn");
        QCOMPARE(ids(ordered), QStringList());
        QCOMPARE(ids(excluded), QStringList({"D", "B", "C", "A"}));
        ordered->setCurrentRow(-1);
        // With no current row in the order list, all four come back in the exclude list's order.
        f.click("addAllBtn");
        QCOMPARE(ids(ordered), QStringList({"D", "B", "C", "A"}));
        QCOMPARE(ids(excluded), QStringList());

        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(writtenOrder(f.root), QStringList({"D", "B", "C", "A"}));
    }

    // An empty order would leave the library showing nothing at its next load.
    void emptyOrderIsRefused()
    {
        Fixture f;
        // The script collects the message box requests, so the warning can be checked without
        // anyone answering it.
        MTestDialogScript script;
        // Shown so that isVisible can tell whether Ok closed the dialog.
        f.dialog->show();
        const QByteArray before = f.root.readFile("user/index.kxl");
        f.dialog->excludeList()->setCurrentRow(-1);
        f.click("removeAllBtn");
        QCOMPARE(f.dialog->orderList()->count(), 0);
        f.click("btnOk");
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Warning);
        // The refusal leaves the dialog open and Rejected, and writes nothing.
        QCOMPARE(script.requests().first().text, QString("The list is empty: keep at least one item in it."));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.root.readFile("user/index.kxl"), before);
        QCOMPARE(f.library->order(), QStringList({"b", "a", "c"}));
        // One item back, and Ok goes through.
        QCOMPARE(ids(f.dialog->excludeList()), QStringList({"B", "A", "C", "D"}));
        f.dialog->excludeList()->setCurrentRow(0);
        f.click("addBtn");
        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // Only the one row brought back is written.
        QCOMPARE(writtenOrder(f.root), QStringList({"B"}));
    }

    void failedWriteIsReported()
    {
        Fixture f;
        MTestDialogScript script;
        f.dialog->show();
        // A folder where the order file should be: it cannot be written.
        QVERIFY(QFile::remove(f.root.filePath("user/index.kxl")));
        QVERIFY(QDir().mkpath(f.root.filePath("user/index.kxl")));
        f.dialog->orderList()->setCurrentRow(0);
        // A real move, so that Ok tries to write.
        f.click("btnDown");
        f.click("btnOk");
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
        QVERIFY(script.requests().first().text.startsWith("The new order could not be saved in "));
        QVERIFY(f.dialog->isVisible());
        // The dialog reports the failure and stays open instead of closing.
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        // The library keeps the order it had.
        QCOMPARE(f.library->order(), QStringList({"b", "a", "c"}));
    }

    void libraryRowsStayAsTheyAre()
    {
        Fixture f;
        // Row 0 is b, with description Ink.
        const QString before = f.library->item(0)->property("description").toString();
        f.dialog->orderList()->setCurrentRow(2);
        f.click("btnAtTop");
        f.click("btnOk");
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // Ok changes the order file, not the rows the library already holds.
        QCOMPARE(f.library->item(0)->property("description").toString(), before);
        // The next load follows the new order.
        Library reloaded(f.root);
        // C, moved to the top, now loads first from its user copy: Mine/Water.
        QCOMPARE(reloaded.item(0)->property("description").toString(), QString("Water"));
        QCOMPARE(reloaded.item(0)->property("group").toString(), QString("Mine"));
    }
};

QTEST_MAIN(TestDSortList)
#include "tst_dsortlist.moc"
