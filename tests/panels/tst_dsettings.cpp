/*
 * Builds the preferences dialog over the real settings store and checks which editor widget each
 * setting gets, each numeric field's bounds, how the page tree drives the stacked pages, and what
 * Ok and Cancel leave in storage. init empties the store before every test, so each test first
 * sets only the values it needs through MSettings and then takes a snapshot. storedSettings and
 * differences compare that snapshot with one taken after the dialog closes, so a test can assert
 * the exact sorted list of keys that were written. TranslationFiles creates empty translation
 * files for a row and deletes only those it made, which gives the language combo a controlled set
 * of installed languages.
 */
#include "dsettings.h"
#include "mcoloredit.h"
#include "mfolders.h"
#include "msettings.h"
#include "mtestscreenshot.h"
#include "mutility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

// The preferences dialog over the real settings table: the editors it
// makes, what Ok writes and what Cancel does not.
namespace {
using Snapshot = QMap<QString, QVariant>;

// Reads every key of the default QSettings, which is selected by the organization and application
// names from initTestCase, into a key-sorted map of raw values.
Snapshot storedSettings()
{
    QSettings store;
    Snapshot snapshot;
    for (const QString &key : store.allKeys())
        snapshot.insert(key, store.value(key));
    return snapshot;
}

// A key present on only one side reads as an invalid QVariant on the other side, which differs
// from any stored value, so keys that were added or removed are reported too.
QStringList differences(const Snapshot &before, const Snapshot &after)
{
    QStringList keys;
    QSet<QString> all;
    // The two key lists can overlap, and the set keeps each key once.
    for (const QString &key : before.keys() + after.keys())
        all.insert(key);
    for (const QString &key : all) {
        if (before.value(key) != after.value(key))
            keys.append(key);
    }
    // QSet iteration order is unspecified, so the result is sorted and tests can compare it with a
    // literal alphabetical list.
    keys.sort();
    return keys;
}

// Translation files exist only while the guard lives.
class TranslationFiles
{
public:
    // A file that already exists is skipped and not recorded, and so is one that cannot be opened,
    // so the destructor never deletes a file this guard did not create.
    explicit TranslationFiles(const QStringList &ids)
    {
        for (const QString &id : ids) {
            const QString path = MUtility::translationFilePath(id);
            if (QFile::exists(path))
                continue;
            // The translations folder may not exist yet on a fresh machine, so it is created
            // before the first file is written.
            MFolders::ensureDirectory(MUtility::translationsDirectory());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                m_made.append(path);
        }
    }
    ~TranslationFiles()
    {
        for (const QString &path : m_made)
            QFile::remove(path);
    }

private:
    // Paths this guard created, removed again by the destructor.
    QStringList m_made;
};
} // namespace

class TestDSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names decide which QSettings store the snapshots read, so they are set once,
        // before any test touches settings.
        QCoreApplication::setOrganizationName("Vantorel");
        QCoreApplication::setApplicationName("KalmiDraw");
    }

    void init()
    {
        // Every test starts from defaults, so a snapshot holds only what that test set itself.
        QSettings().clear();
    }

    // The minimum and maximum columns are read only for spin boxes, and the non-numeric rows carry
    // 0.0 placeholders that are never compared.
    void editors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("className");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("bool") << "showGrid" << "QCheckBox" << 0.0 << 0.0;
        QTest::newRow("int with range") << "textDuration" << "QSpinBox" << 1.0 << 30.0;
        QTest::newRow("colour history length") << "colorListLength" << "QSpinBox" << 0.0 << 1000.0;
        QTest::newRow("whole pixels") << "thumbnailSize" << "QSpinBox" << 16.0 << 128.0;
        QTest::newRow("enum") << "paperType" << "QComboBox" << 0.0 << 0.0;
        QTest::newRow("double of fractional bounds") << "thumbnailOpacity" << "QDoubleSpinBox" << 0.1 << 1.0;
        QTest::newRow("double") << "undoMemoryMax" << "QDoubleSpinBox" << 128.0 << 1024.0;
        QTest::newRow("text") << "paperName" << "QLineEdit" << 0.0 << 0.0;
        QTest::newRow("font") << "editorFontName" << "QFontComboBox" << 0.0 << 0.0;
        QTest::newRow("colour") << "paperColor" << "MColorEdit" << 0.0 << 0.0;
        QTest::newRow("language") << "userLangId" << "QComboBox" << 0.0 << 0.0;
    }
    // Editors and their labels are found by object name ("edit" or "label" followed by the key),
    // and the exact class name is compared, so a subclass would fail the row.
    void editors()
    {
        QFETCH(QString, key);
        QFETCH(QString, className);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        DSettings dialog;
        QWidget *editor = dialog.findChild<QWidget *>("edit" + key);
        QVERIFY2(editor, qPrintable(key));
        QVERIFY(dialog.findChild<QWidget *>("label" + key));
        QCOMPARE(QString(editor->metaObject()->className()), className);
        // QSpinBox and QDoubleSpinBox are siblings, not parent and child, so at most one of the
        // two casts succeeds for a given editor.
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            QCOMPARE(spin->minimum(), int(minimum));
            QCOMPARE(spin->maximum(), int(maximum));
        }
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            QCOMPARE(spin->minimum(), minimum);
            QCOMPARE(spin->maximum(), maximum);
        }
    }

    // Every number the dialog edits is bounded by its setting's own range,
    // on both sides: no field offers a value the setting does not hold.
    void everyNumberFieldHasItsSettingsRange()
    {
        DSettings dialog;
        int fields = 0;
        // Walks the whole settings table rather than a fixed list, so a numeric setting added
        // later is checked automatically.
        for (const MSettingItem &row : MSettings::instance()->items()) {
            QWidget *editor = dialog.findChild<QWidget *>("edit" + row.key);
            auto *spin = qobject_cast<QSpinBox *>(editor);
            auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(editor);
            if (!spin && !doubleSpin)
                continue;
            ++fields;
            // A bound of -1.0 on either side fails the row: a number field must come with a
            // declared range.
            QVERIFY2(row.minimum != -1.0 && row.maximum != -1.0, qPrintable(row.key));
            // Integer bounds are widened to double, which is exact, and then compared with the
            // table's double bounds.
            QCOMPARE(spin ? double(spin->minimum()) : doubleSpin->minimum(), row.minimum);
            QCOMPARE(spin ? double(spin->maximum()) : doubleSpin->maximum(), row.maximum);
        }
        // Guards against the loop passing without finding any fields, for example if the editors'
        // object names stopped matching the keys.
        QVERIFY(fields >= 10);
    }

    void pagesFollowTheTree()
    {
        DSettings dialog;
        auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
        auto *stack = dialog.findChild<QStackedWidget *>("stackedWidget");
        // Six top-level tree items match six stacked pages, and item 5 is the last one.
        QCOMPARE(tree->topLevelItemCount(), 6);
        QCOMPARE(stack->count(), 6);
        QCOMPARE(tree->topLevelItem(5)->text(0), QString("Shortcuts"));
        // The grid page holds the grid settings only.
        QVERIFY(stack->widget(2)->findChild<QWidget *>("editgridSize"));
        // showTiling must live on another page, so a grid page that held extra settings would fail
        // here.
        QVERIFY(!stack->widget(2)->findChild<QWidget *>("editshowTiling"));
        // Key events reach the tree only once the window is shown and exposed.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        tree->setFocus();
        tree->setCurrentItem(tree->topLevelItem(0));
        // Down from item 0 selects item 1, which must switch the stack to page 1; End then jumps
        // to the last item, page 5.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(stack->currentIndex(), 1);
        MTestScreenshot::keep(dialog.grab(), QStringLiteral("kalmidraw-preferences-document.png"));
        QTest::keyClick(tree, Qt::Key_End);
        QCOMPARE(stack->currentIndex(), 5);
    }

    // Ok writes what the painter changed, as the enumeration's value for a
    // list, and nothing else: a value the editor would round, a font it
    // cannot show and a language it does not offer stay as stored.
    void okWritesOnlyChanges()
    {
        MSettings *settings = MSettings::instance();
        settings->set_smoothMaxScale(2.375);
        settings->set_editorFontName("No Such Font Family");
        settings->set_userLangId("xx");
        settings->set_paperType(1);
        settings->set_textDuration(99); // out of its editor's range
        // The snapshot is taken after the setters run, so their own writes do not count as
        // differences.
        const Snapshot before = storedSettings();

        DSettings dialog;
        QSignalSpy changed(&dialog, &DSettings::settingsChanged);
        qobject_cast<QCheckBox *>(dialog.editor("showGrid"))->setChecked(!settings->showGrid());
        auto *paper = qobject_cast<QComboBox *>(dialog.editor("paperType"));
        // The combo holds the enumeration value as item data, so value 1 is looked up by data and
        // not by row index, and findData(2) picks the item by value.
        QCOMPARE(paper->currentData().toInt(), 1);
        paper->setCurrentIndex(paper->findData(2));
        qobject_cast<QSpinBox *>(dialog.editor("gridSize"))->setValue(64);
        qobject_cast<QDoubleSpinBox *>(dialog.editor("undoMemoryMax"))->setValue(300.5);
        qobject_cast<QLineEdit *>(dialog.editor("paperName"))->setText("A4");
        qobject_cast<MColorEdit *>(dialog.editor("gridColor"))->setColor(QColor("#123456"));
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOk"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // settingsChanged fires exactly once per accepted dialog.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!dialog.needRestart());
        // The expected list is already alphabetical, which matches how differences sorts its
        // result.
        QCOMPARE(differences(before, storedSettings()),
                 QStringList({"gridColor", "gridSize", "paperName", "paperType", "showGrid", "undoMemoryMax"}));
        QCOMPARE(settings->paperType(), 2);
        QCOMPARE(settings->gridSize(), 64);
        QCOMPARE(settings->undoMemoryMax(), 300.5);
        QCOMPARE(settings->gridColor(), QColor("#123456"));
        QCOMPARE(settings->smoothMaxScale(), 2.375);
        // 99 lies above the editor's maximum of 30 from editors_data, yet it survives because the
        // untouched field is not written back.
        QCOMPARE(settings->textDuration(), 99);
    }

    // Ok with no edits still emits settingsChanged once, but it writes no key, so defaults are not
    // copied into storage.
    void okWithoutChange()
    {
        const Snapshot before = storedSettings();
        DSettings dialog;
        QSignalSpy changed(&dialog, &DSettings::settingsChanged);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!dialog.needRestart());
        QCOMPARE(differences(before, storedSettings()), QStringList());
    }

    void cancelWritesNothing()
    {
        const Snapshot before = storedSettings();
        DSettings dialog;
        QSignalSpy changed(&dialog, &DSettings::settingsChanged);
        qobject_cast<QCheckBox *>(dialog.editor("showTiling"))->setChecked(true);
        qobject_cast<QSpinBox *>(dialog.editor("editorTabSize"))->setValue(7);
        // The Cancel button's object name starts with a capital B, unlike btnOk.
        QTest::mouseClick(dialog.findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(differences(before, storedSettings()), QStringList());
    }

    // installed lists the translation ids that have files, stored is the id written before the
    // dialog opens, offered lists the expected combo texts in order, and current is the data of
    // the selected item.
    void languages_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("current");
        QTest::newRow("none installed") << QStringList() << "en" << QStringList({"English"}) << "en";
        QTest::newRow("french only") << QStringList({"fr"}) << "en" << QStringList({"English", "French"}) << "en";
        // Ids match case-insensitively: stored "FR" selects the "fr" item, while Ok keeps "FR" as
        // stored because the selection did not change.
        QTest::newRow("both, stored upper case") << QStringList({"en", "fr"}) << "FR" << QStringList({"English", "French"})
                                                 << "fr";
    }
    void languages()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, stored);
        QFETCH(QStringList, offered);
        QFETCH(QString, current);
        // Only the files of the row exist (none is shipped).
        for (const QString &id : {QString("en"), QString("fr")})
            QVERIFY2(!QFile::exists(MUtility::translationFilePath(id)), "a translation file is installed");
        // Must be created before the dialog, which builds its language list once, at construction.
        TranslationFiles files(installed);
        MSettings::instance()->set_userLangId(stored);
        DSettings dialog;
        auto *combo = qobject_cast<QComboBox *>(dialog.editor("userLangId"));
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names.append(combo->itemText(i));
        QCOMPARE(names, offered);
        QCOMPARE(combo->currentData().toString(), current);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        QCOMPARE(MSettings::instance()->userLangId(), stored);
        QVERIFY(!dialog.needRestart());
    }

    // needRestart becomes true only when Ok writes a different language; changing the combo alone
    // leaves it false.
    void languageChangeNeedsRestart()
    {
        TranslationFiles files({"en", "fr"});
        MSettings::instance()->set_userLangId("en");
        DSettings dialog;
        auto *combo = qobject_cast<QComboBox *>(dialog.editor("userLangId"));
        combo->setCurrentIndex(combo->findData("fr"));
        QVERIFY(!dialog.needRestart());
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        QVERIFY(dialog.needRestart());
        QCOMPARE(MSettings::instance()->userLangId(), QString("fr"));
    }
};

QTEST_MAIN(TestDSettings)
#include "tst_dsettings.moc"
