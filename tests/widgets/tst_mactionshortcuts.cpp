/*
 * Checks how MActionShortcuts loads and saves the shortcuts of a window's actions through
 * MSettings and QSettings, keyed "Action/<object name>". It also checks that MSettings keeps each
 * action's built-in key as its default. Before each test the settings store is cleared and
 * MSettings is rebuilt, so stored keys come only from the test itself. GermanShortcuts puts
 * translated modifier names in place to check that a stored key is read back the same under
 * another language.
 */
#include "mactionshortcuts.h"
#include "msettings.h"

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QTranslator>

// A German user: the modifier names of shortcuts are translated.
class GermanShortcuts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    // Answers only two QShortcut strings; for any other lookup it returns an empty string, which
    // Qt takes as no translation.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Ctrl") == 0)
            return QStringLiteral("Strg");
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Del") == 0)
            return QStringLiteral("Entf");
        return QString();
    }
};

// Settings live in the isolated XDG_CONFIG_HOME of this test process.
class TestMActionShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Names the organization and application, so that a default-constructed QSettings finds
        // the same store in every test.
        QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationName(QStringLiteral("KalmiDraw"));
    }
    void init()
    {
        // The instance is destroyed first, so the next MSettings::instance() is built afresh; the
        // store is then cleared and synced so no key of an earlier test remains.
        MSettings::destroyInstance();
        QSettings store;
        store.clear();
        store.setValue(QStringLiteral("clean"), true);
        store.sync();
    }
    void cleanupTestCase() { MSettings::destroyInstance(); }

    // A command the window makes later (a brush key of a library that grew)
    // takes its stored or built-in key only when no shown command holds it
    // already; its built-in key stays its default.
    void lateCommand_data()
    {
        QTest::addColumn<QString>("stored"); // "-": none stored
        QTest::addColumn<QString>("held");   // the other command's key
        QTest::addColumn<QString>("expected");
        // "held" is the key of the window's other command; L clashes with neither Ctrl+2 nor F8.
        QTest::newRow("built-in, free") << "-" << "L" << "Ctrl+2";
        QTest::newRow("built-in, held") << "-" << "Ctrl+2" << "";
        QTest::newRow("stored, free") << "F8" << "Ctrl+2" << "F8";
        QTest::newRow("stored, held") << "F8" << "F8" << "";
        // An empty stored value clears the key even though the built-in Ctrl+2 is free.
        QTest::newRow("cleared") << "" << "L" << "";
    }
    void lateCommand()
    {
        QFETCH(QString, stored);
        QFETCH(QString, held);
        QFETCH(QString, expected);
        if (stored != "-")
            QSettings().setValue("Action/actionSelectBrush2", stored);
        QMainWindow window;
        auto *line = new QAction("Line", &window);
        line->setObjectName("actionLineTool");
        line->setShortcut(QKeySequence(held));
        // The window's commands are loaded first; the late command is loaded on its own against
        // the window's keys.
        MActionShortcuts::load(&window);
        auto *late = new QAction("hard pencil", &window);
        late->setObjectName("actionSelectBrush2");
        late->setShortcut(QKeySequence("Ctrl+2"));
        MActionShortcuts::load(late, &window);
        QCOMPARE(late->shortcut(), QKeySequence(expected));
        // A clash never takes the key from the command shown before.
        QCOMPARE(line->shortcut(), QKeySequence(held));
        // The default stays Ctrl+2 even when the command ends up with no key.
        QCOMPARE(MSettings::instance()->defaultShortcut(late), QString("Ctrl+2"));
    }

    void shortcutsRoundTrip()
    {
        QMainWindow window;
        auto *named = new QAction("Brush", &window);
        named->setObjectName("actionBrush");
        named->setShortcut(QKeySequence("B"));
        auto *other = new QAction("Zoom", &window);
        other->setObjectName("actionZoom");
        other->setShortcut(QKeySequence("Ctrl+Shift+Z"));
        auto *anonymous = new QAction("Anonymous", &window);
        anonymous->setShortcut(QKeySequence("Ctrl+J"));

        MSettings *s = MSettings::instance();
        MActionShortcuts::load(&window);
        QCOMPARE(s->defaultShortcut(named), QString("B"));
        // An action without an object name gets no default, since it has no key under which to be
        // stored.
        QCOMPARE(s->defaultShortcut(anonymous), QString());

        named->setShortcut(QKeySequence("Ctrl+Del"));
        other->setShortcut(QKeySequence());
        anonymous->setShortcut(QKeySequence("Ctrl+K"));
        // Saved after the changes: the new key for Brush, an empty one for Zoom.
        MActionShortcuts::save(&window);
        {
            QSettings store;
            QCOMPARE(store.value("Action/actionBrush").toString(), QString("Ctrl+Del"));
            QCOMPARE(store.value("Action/actionZoom").toString(), QString());
            store.beginGroup("Action");
            // Only the two named actions are stored; the cleared one is kept as an empty string,
            // not left out.
            QCOMPARE(store.childKeys().size(), 2);
        }

        // The next start builds the actions with their built-in shortcuts again.
        QMainWindow next;
        auto *named2 = new QAction("Brush", &next);
        named2->setObjectName("actionBrush");
        named2->setShortcut(QKeySequence("B"));
        auto *other2 = new QAction("Zoom", &next);
        other2->setObjectName("actionZoom");
        other2->setShortcut(QKeySequence("Ctrl+Shift+Z"));
        // An action the stored file has no entry for (older settings).
        auto *added = new QAction("Added", &next);
        added->setObjectName("actionAdded");
        added->setShortcut(QKeySequence("Ctrl+N"));
        GermanShortcuts german;
        QCoreApplication::installTranslator(&german);
        // Confirms the translator is active: native text now reads the German names.
        QCOMPARE(QKeySequence("Ctrl+Del").toString(QKeySequence::NativeText), QString("Strg+Entf"));
        // Rebuilt so this load reads the store as a fresh start would.
        MSettings::destroyInstance();
        MActionShortcuts::load(&next);
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(named2->shortcut(), QKeySequence("Ctrl+Del"));
        // A cleared shortcut stays cleared; without an entry the built-in one stays.
        QCOMPARE(other2->shortcut(), QKeySequence());
        QCOMPARE(MSettings::instance()->defaultShortcut(other2), QString("Ctrl+Shift+Z"));
        QCOMPARE(added->shortcut(), QKeySequence("Ctrl+N"));
        QCOMPARE(MSettings::instance()->defaultShortcut(named2), QString("B"));
    }
};

QTEST_MAIN(TestMActionShortcuts)
#include "tst_mactionshortcuts.moc"
