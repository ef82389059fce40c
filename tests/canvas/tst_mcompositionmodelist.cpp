/*
 * Checks the composition mode table that MCompositionModeList builds: 39 rows with their ids,
 * which of them a brush uses, and their descriptions. It also checks the Entry lists that
 * entries() returns for brush-only or all modes, translated or as stored. A BracketTranslator
 * installed on the application shows which texts pass through translation. Two helpers reduce an
 * Entry vector to its ids or find an id by its label. Each slot builds its own list, so no table
 * state carries from one slot to the next.
 */
#include "mcompositionmode.h"
#include "mcompositionmodelist.h"

#include <QApplication>
#include <QTest>
#include <QTranslator>

namespace {

// Translates every text of the composition mode table by wrapping it in brackets.
class BracketTranslator : public QTranslator
{
public:
    // Only lookups in the MCompositionModeList context are changed, so "Normal" comes back as
    // "[Normal]". Any other context gets a null QString, which Qt takes as "no translation" and so
    // keeps the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "MCompositionModeList") != 0)
            return QString();
        return QLatin1Char('[') + QString::fromUtf8(sourceText) + QLatin1Char(']');
    }
    // Nothing is loaded from a file, so this reports that the translator does hold translations.
    bool isEmpty() const override { return false; }
};

// Keeps the ids in the order of the entries, so a comparison checks their positions as well as
// their values.
QList<int> entryModes(const QVector<MCompositionModeList::Entry> &entries)
{
    QList<int> modes;
    for (const MCompositionModeList::Entry &entry : entries)
        modes << entry.value;
    return modes;
}

// Returns the id of the first entry whose label matches exactly, or -1 when none does. The labels
// are whatever entries() produced, translated or not.
int modeLabelled(const QVector<MCompositionModeList::Entry> &entries, const QString &label)
{
    for (const MCompositionModeList::Entry &entry : entries)
        if (entry.label == label)
            return entry.value;
    return -1;
}

} // namespace

class TestMCompositionModeList : public QObject
{
    Q_OBJECT

private slots:
    // Walks every row. Rows 0 to 37 carry their own row number as id and the last row carries
    // 1000. Adding each bool as 0 or 1 counts the rows a brush uses: 29 of 39.
    void table()
    {
        MCompositionModeList built;
        MCompositionModeList *list = &built;
        QCOMPARE(list->count(), 39);
        int brushModes = 0;
        for (int row = 0; row < list->count(); ++row) {
            // qobject_cast yields null if a row holds anything other than an MCompositionMode, and
            // QVERIFY then fails the slot.
            const auto *mode = qobject_cast<MCompositionMode *>(list->item(row));
            QVERIFY(mode);
            // Ids 0 to 37 without a gap, then 1000.
            QCOMPARE(mode->mode(), row < 38 ? row : 1000);
            brushModes += mode->usedByBrush();
        }
        QCOMPARE(brushModes, 29);
        // Skips the null check because the loop above has already verified every row.
        auto described = [list](int row) { return qobject_cast<MCompositionMode *>(list->item(row))->description(); };
        QCOMPARE(described(0), QStringLiteral("Normal"));
        QCOMPARE(described(12), QStringLiteral("Plus"));
        QCOMPARE(described(31), QStringLiteral("HSL luminosity"));
        QCOMPARE(described(37), QStringLiteral("Burn shadow"));
        QCOMPARE(described(38), QStringLiteral("User"));
    }

    // createItem hands back an item that the unique_ptr then deletes. A fresh mode has id 0, an
    // empty description and brush use switched on.
    void newItemDefaults()
    {
        MCompositionModeList list;
        std::unique_ptr<QObject> item(list.createItem());
        const auto *mode = qobject_cast<MCompositionMode *>(item.get());
        QVERIFY(mode);
        QCOMPARE(mode->mode(), 0);
        QVERIFY(mode->description().isEmpty());
        QVERIFY(mode->usedByBrush());
    }

    void entries_data()
    {
        QTest::addColumn<bool>("brushOnly");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("first");
        // The brush list skips the ids a brush does not use, so its first four ids are 0, 5, 7 and
        // 12, while the full list starts 0, 1, 2, 3.
        QTest::newRow("brush modes") << true << 29 << QList<int>{0, 5, 7, 12};
        QTest::newRow("all modes") << false << 39 << QList<int>{0, 1, 2, 3};
    }

    void entries()
    {
        QFETCH(bool, brushOnly);
        QFETCH(int, count);
        QFETCH(QList<int>, first);
        // Asks for translated labels. With no translator installed, each label is its stored text,
        // such as "Normal".
        const QVector<MCompositionModeList::Entry> entries = MCompositionModeList::entries(brushOnly, true);
        const QList<int> modes = entryModes(entries);
        QCOMPARE(modes.size(), count);
        QCOMPARE(modes.mid(0, 4), first);
        QCOMPARE(entries.first().label, QStringLiteral("Normal"));
        // Only the full list holds the user mode 1000, and there it is the last entry.
        QCOMPARE(modes.contains(1000), !brushOnly);
        if (!brushOnly)
            QCOMPARE(modes.last(), 1000);
        // Entries carry the id, not the row.
        QCOMPARE(modeLabelled(entries, QStringLiteral("Plus")), 12);
        // Darker must be in the brush list too, or the -1 from modeLabelled fails the comparison.
        QCOMPARE(modeLabelled(entries, QStringLiteral("Darker")), 24);
    }

    void translatedTexts_data()
    {
        QTest::addColumn<bool>("translate");
        QTest::newRow("translated") << true;
        QTest::newRow("as stored") << false;
    }

    // The translator goes in before the table is built. The slot then checks which texts the table
    // stored already translated and which are translated only when entries() is asked to.
    void translatedTexts()
    {
        QFETCH(bool, translate);
        BracketTranslator translator;
        // installTranslator returns true once the translator is in the application's list.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        MCompositionModeList built;
        MCompositionModeList *list = &built;
        // The dodge and burn descriptions are stored translated when the table is built.
        QCOMPARE(qobject_cast<MCompositionMode *>(list->item(32))->description(), QStringLiteral("[Dodge highlight]"));
        // Normal is stored as its source text, so only entries() with translate set brackets it.
        QCOMPARE(qobject_cast<MCompositionMode *>(list->item(0))->description(), QStringLiteral("Normal"));

        const QVector<MCompositionModeList::Entry> entries = list->entries(false, translate);
        QCOMPARE(entries.at(0).label, translate ? QStringLiteral("[Normal]") : QStringLiteral("Normal"));
        // Row 38 of the full list is the user mode, which the table puts last.
        QCOMPARE(entries.at(38).label, translate ? QStringLiteral("[User]") : QStringLiteral("User"));
        // Taken out again so that no later slot sees bracketed texts.
        QCoreApplication::removeTranslator(&translator);
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestMCompositionModeList)
#include "tst_mcompositionmodelist.moc"
