/*
 * Checks the quick-settings dialog, which splits brush settings into a chosen list, kept in the
 * brush's order, and an offered list of the rest. Tests seed it with setSettings and drive it
 * through buttons found by object name or through double-click signals. Results are read back
 * through settings(), chosenList() and otherList(). Each item carries its setting id under role
 * 256, which the helpers read so that lists compare as id vectors. Messages are captured by
 * MTestDialogScript and checked for text, title and icon.
 */
#include "dquicksettings.h"
#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "menum.h"
#include "mtestdialogscript.h"
#include "mtestscreenshot.h"
#include "mwidgetutility.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>

// The quick-settings dialog as a painter uses it: which settings are chosen,
// in which order, and what it refuses.
namespace {
// Equals Qt::UserRole; the items hold their setting id under it.
constexpr int kSettingRole = 256;

QVector<int> ids(const QListWidget *list)
{
    QVector<int> result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->data(kSettingRole).toInt());
    return result;
}

// The item holding that id, or null when this list has none.
QListWidgetItem *itemOf(QListWidget *list, int id)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(kSettingRole).toInt() == id)
            return list->item(row);
    }
    return nullptr;
}

// Ids 0 to count-1, each once and in order: the reference for what both lists together must hold.
QVector<int> allSettings()
{
    QVector<int> all;
    for (int id = 0; id < MBrushSettingInfoList::count(); ++id)
        all.append(id);
    return all;
}
} // namespace

class TestDQuickSettings : public QObject
{
    Q_OBJECT

private slots:
    // The chosen ones as the brush orders them, so that an Ok changes nothing.
    void opensInTheBrushOrder()
    {
        DQuickSettings dialog;
        // Given out of id order, so the test shows that the chosen list keeps the order it was
        // given.
        dialog.setSettings({MEnum::bsOpacity, MEnum::bsRadius, MEnum::bsHardness});
        const QVector<int> expected{MEnum::bsOpacity, MEnum::bsRadius, MEnum::bsHardness};
        QCOMPARE(ids(dialog.chosenList()), expected);
        QCOMPARE(dialog.settings(), expected);
        // Every other setting is on offer, once, in id order, under its label.
        QVector<int> others = allSettings();
        // The erase-remove keeps the others in id order, which is how the offered list must
        // appear.
        others.erase(std::remove_if(others.begin(), others.end(), [&](int id) { return expected.contains(id); }),
                     others.end());
        QCOMPARE(ids(dialog.otherList()), others);
        // Offered items show the setting's label, not its id.
        QCOMPARE(dialog.otherList()->item(0)->text(), MBrushSettingInfoList::info(others.first())->label());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quick settings"));
        dialog.show();
        MTestScreenshot::keep(dialog.grab(), QStringLiteral("dquicksettings.png"));
    }

    // Each step is "<button> [id]": the id's item is made current first (in
    // the list that holds it); "dbl <id>" double-clicks it.
    void editing_data()
    {
        QTest::addColumn<QVector<int>>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QVector<int>>("chosen");
        QTest::addColumn<int>("lastOther");
        QTest::addColumn<QStringList>("messages");

        // Four distinct settings, named briefly for the rows below.
        const int a = MEnum::bsRadius, b = MEnum::bsFlow, c = MEnum::bsNoise, d = MEnum::bsEraser;
        // Removing b from {a, b, c} leaves {a, c}, and b goes to the end of the offered list
        // rather than back to its id position.
        QTest::newRow("remove goes to the end of the others")
            << QVector<int>{a, b, c} << QStringList{"btnRemove " + QString::number(b)} << QVector<int>{a, c} << b
            << QStringList();
        QTest::newRow("add goes to the end of the chosen")
            << QVector<int>{c} << QStringList{"btnAdd " + QString::number(a)} << QVector<int>{c, a} << -1
            << QStringList();
        // Double-clicking a in the chosen list removes it; double-clicking d in the offered list
        // adds it at the end. Result {c, d}, with a last among the offered.
        QTest::newRow("double clicks add and remove")
            << QVector<int>{a, c} << QStringList{"dbl " + QString::number(a), "dbl " + QString::number(d)}
            << QVector<int>{c, d} << a << QStringList();
        // {a, b, c}: c to the top gives {c, a, b}; down twice gives {a, b, c}; up gives {a, c, b};
        // a to the bottom gives {c, b, a}.
        QTest::newRow("moves keep their item current")
            << QVector<int>{a, b, c}
            << QStringList{"btnMoveAtTop " + QString::number(c), "btnMoveDown", "btnMoveDown", "btnMoveUp",
                           "btnMoveAtBottom " + QString::number(a)}
            << QVector<int>{c, b, a} << -1 << QStringList();
        // Up on the first item and down on the last leave the order as it was.
        QTest::newRow("moves stop at the ends")
            << QVector<int>{a, b} << QStringList{"btnMoveUp " + QString::number(a), "btnMoveDown " + QString::number(b)}
            << QVector<int>{a, b} << -1 << QStringList();
        // With everything removed, the offered list ends with the highest id.
        QTest::newRow("remove all") << QVector<int>{b} << QStringList{"btnRemoveAll"} << QVector<int>{}
                                                  << allSettings().last() << QStringList();
        QTest::newRow("add all") << QVector<int>{} << QStringList{"btnAddAll"} << allSettings() << -1 << QStringList();
        QTest::newRow("nothing current to add") << QVector<int>{a} << QStringList{"btnAdd"} << QVector<int>{a} << -1
                                                << QStringList{"Please select an item to add."};
        QTest::newRow("nothing current to remove") << QVector<int>{a} << QStringList{"btnRemove"} << QVector<int>{a}
                                                   << -1 << QStringList{"Please select an item to remove."};
        // Once all are added, Add reports that nothing is left rather than that nothing is
        // selected.
        QTest::newRow("nothing left to add")
            << QVector<int>{} << QStringList{"btnAddAll", "btnAdd"} << allSettings() << -1
            << QStringList{"There is no more setting to add."};
        QTest::newRow("nothing left to remove") << QVector<int>{} << QStringList{"btnRemove"} << QVector<int>{} << -1
                                                << QStringList{"There is no more setting to remove."};
    }

    void editing()
    {
        QFETCH(QVector<int>, start);
        QFETCH(QStringList, steps);
        QFETCH(QVector<int>, chosen);
        QFETCH(int, lastOther);
        QFETCH(QStringList, messages);

        MTestDialogScript script;
        DQuickSettings dialog;
        dialog.setSettings(start);
        // Keeps the list that held the last step's id, and is only reset by a step that names an
        // id.
        QListWidget *current = nullptr;
        for (const QString &step : steps) {
            const QString button = step.section(QLatin1Char(' '), 0, 0);
            const QString id = step.section(QLatin1Char(' '), 1);
            QListWidgetItem *item = nullptr;
            if (!id.isEmpty()) {
                // The id is looked up in the chosen list first, then in the offered one, and the
                // list that holds it becomes current.
                item = itemOf(dialog.chosenList(), id.toInt());
                current = dialog.chosenList();
                if (!item) {
                    item = itemOf(dialog.otherList(), id.toInt());
                    current = dialog.otherList();
                }
                QVERIFY(item);
                current->setCurrentItem(item);
            }
            if (button == QLatin1String("dbl")) {
                // Emitting the signal stands in for a real double-click on the current item.
                emit current->itemDoubleClicked(item);
                continue;
            }
            auto *push = dialog.findChild<QPushButton *>(button);
            QVERIFY2(push, qPrintable(button));
            // The chosen list's current id before the click, or -1, so that a move can be checked
            // to keep the same item current.
            const int currentId = dialog.chosenList()->currentItem()
                                      ? dialog.chosenList()->currentItem()->data(kSettingRole).toInt()
                                      : -1;
            push->click();
            if (button.startsWith(QLatin1String("btnMove")))
                QCOMPARE(dialog.chosenList()->currentItem()->data(kSettingRole).toInt(), currentId);
        }
        QCOMPARE(dialog.settings(), chosen);
        if (lastOther >= 0)
            QCOMPARE(ids(dialog.otherList()).last(), lastOther);
        // Chosen and offered together always hold every setting once.
        QVector<int> both = ids(dialog.chosenList()) + ids(dialog.otherList());
        std::sort(both.begin(), both.end());
        QCOMPARE(both, allSettings());
        QStringList shown;
        for (const MWidgetUtility::DialogRequest &request : script.requests()) {
            shown.append(request.text);
            // Every refusal carries the dialog's title and a critical icon.
            QCOMPARE(request.title, QStringLiteral("Quick settings"));
            QCOMPARE(request.icon, QMessageBox::Critical);
        }
        QCOMPARE(shown, messages);
    }

    void defaultAndButtons()
    {
        DQuickSettings dialog;
        dialog.setSettings({MEnum::bsNoise});
        // Default replaces the chosen list with the brush's default quick settings.
        dialog.findChild<QPushButton *>("btnDefault")->click();
        QCOMPARE(dialog.settings(), MBrush::defaultQuickSettings());

        // The result follows the last button pressed: Accepted after Ok, then Rejected after
        // Cancel.
        dialog.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.findChild<QPushButton *>("btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestDQuickSettings)
#include "tst_dquicksettings.moc"
