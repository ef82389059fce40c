/*
 * Drives the layer properties dialog the way a painter would and checks the layer and the undo
 * history afterwards. One GL-backed canvas is created for the whole run. Before each test, init()
 * resets it so that layer 0 is "Ground" at 0.8 opacity with its shader off, and row 1 is current.
 * DLayerEdit::edit blocks until its dialog closes, so each test first registers a handler with
 * onNextDialog; that handler feeds steps to play(), which finds the widgets by object name.
 * propertiesOf snapshots a layer's meta-properties as a map, so that before, after, undo and redo
 * states can be compared whole.
 */
#include "dlayeredit.h"
#include "mcanvas.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace MTestModalDriver;

namespace {
// Reads every property the meta-object declares, inherited ones included, into a name-to-value
// map. Only "thumbnail" is left out, so the map comparisons cover every other property.
QVariantMap propertiesOf(const QObject *object)
{
    QVariantMap values;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (qstrcmp(property.name(), "thumbnail") != 0)
            values.insert(QString::fromLatin1(property.name()), property.read(object));
    }
    return values;
}

// Finds a widget by object name and logs a warning naming it when there is none, returning null in
// that case.
template<typename T>
T *child(QDialog *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no %s in the dialog", name);
    return widget;
}


// Plays the steps, separated by ';': "name TEXT", "opacity PERCENT",
// "visible", "locked", "mask TEXT" (as the painter reads it), "ok", "cancel", "escape", "close".
void play(QDialog *dialog, const QString &steps)
{
    // Empty pieces are dropped, so a trailing ';' adds no step. The first word picks the action,
    // and the rest of the trimmed step is its argument, spaces included, as in "mask Inverted
    // alpha".
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString word = step.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString argument = step.trimmed().section(QLatin1Char(' '), 1);
        if (word == QLatin1String("name")) {
            typeOver(child<QLineEdit>(dialog, "nameEdit"), argument);
        } else if (word == QLatin1String("opacity")) {
            // The opacity field is a composite widget, so the text goes into the spin box inside
            // it: typing "40" leaves the layer at 0.4 after Ok, as paintersWay_data expects.
            typeOver(child<QWidget>(dialog, "opacityEdit")->findChild<QDoubleSpinBox *>(), argument);
        } else if (word == QLatin1String("visible")) {
            click(child<QCheckBox>(dialog, "visibleCheckBox"));
        } else if (word == QLatin1String("locked")) {
            click(child<QCheckBox>(dialog, "lockedCheckBox"));
        } else if (word == QLatin1String("mask")) {
            auto *combo = child<QWidget>(dialog, "cbMask")->findChild<QComboBox *>();
            // The mask is picked by its shown text; findText gives -1 for a text the combo lacks.
            combo->setCurrentIndex(combo->findText(argument));
        } else if (word == QLatin1String("ok")) {
            click(child<QPushButton>(dialog, "btnOk"));
        } else if (word == QLatin1String("cancel")) {
            click(child<QPushButton>(dialog, "btnCancel"));
        } else if (word == QLatin1String("escape")) {
            // A key press sent to the dialog itself, as when the painter presses Escape.
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (word == QLatin1String("close")) {
            // As the window's close button does: through the window system.
            dialog->windowHandle()->close();
        } else {
            // An unrecognised word only logs, and the remaining steps still run.
            qWarning("unknown step %s", qPrintable(word));
        }
    }
}
} // namespace

class TestDLayerEdit : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and released in cleanupTestCase; every test sees it after init()
    // has reset it.
    std::unique_ptr<MCanvas> canvas;

public:
    // QTEST_MAIN calls initMain before it creates the application object, so the shared GL
    // contexts are prepared before any canvas exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(QSize(200, 100));
        QVERIFY(canvas);
    }

    void cleanupTestCase() { canvas.reset(); }

    void init()
    {
        // After the reset a layer is appended, and only then is the history cleared, so each test
        // starts from an undo count of zero.
        canvas->reset();
        canvas->layerEdits()->appendLayer();
        canvas->undoStack()->clear();
        MTextureLayer *layer = canvas->layers()->at(0);
        layer->setName(QStringLiteral("Ground"));
        // 0.8 differs from full opacity, so an edit to 40 percent or a restore on undo shows in
        // the property map.
        layer->setOpacity(0.8);
        // Off, so that turning it on shows.
        layer->set_isShaderActive(false);
        // Row 1 is current while most tests edit row 0, so the row passed to the dialog, not the
        // current row, decides which layer opens.
        canvas->layers()->setCurrentRow(1);
    }

    void form()
    {
        // Built directly rather than through edit(), so its fields can be read without a modal
        // loop; row 0 is the "Ground" layer from init.
        DLayerEdit dialog(canvas->layers(), canvas->layerEdits(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Layer properties"));
        QCOMPARE(dialog.findChild<QLineEdit *>("nameEdit")->text(), QStringLiteral("Ground"));
        QCOMPARE(dialog.findChild<QWidget *>("opacityEdit")->property("value").toDouble(), 0.8);
        QVERIFY(dialog.findChild<QWidget *>("opacityEdit")->property("isPercentage").toBool());
        QVERIFY(dialog.findChild<QCheckBox *>("visibleCheckBox")->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox *>("lockedCheckBox")->isChecked());
        auto *masks = dialog.findChild<QWidget *>("cbMask")->findChild<QComboBox *>();
        // Three mask choices are offered, and a fresh layer shows "None".
        QCOMPARE(masks->count(), 3);
        QCOMPARE(masks->currentText(), QStringLiteral("None"));
        // A dialog that was only opened reports no change.
        QVERIFY(!dialog.isChanged());
    }

    void paintersWay_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QVariantMap>("after");
        const QVariantMap none;
        // "opacity 40" is a percentage, so the after map overrides just opacity with 0.4 and one
        // undo step is expected.
        QTest::newRow("opacity, Ok") << "opacity 40; ok" << true << QVariantMap{{"opacity", 0.4}};
        QTest::newRow("every field, Ok")
            << "name Sky; opacity 25; visible; locked; mask Alpha; ok" << true
            << QVariantMap{{"name", "Sky"}, {"opacity", 0.25}, {"visible", false}, {"locked", true}, {"mask", 1}};
        // Ticking locked twice brings it back to its old value, yet Ok still records a step, so
        // none of the five values differ, but isShaderActive turns on (see below).
        QTest::newRow("a box ticked twice, Ok") << "locked; locked; ok" << true << none;
        // Ok on an untouched dialog records nothing.
        QTest::newRow("Ok untouched") << "ok" << false << none;
        QTest::newRow("name, Cancel") << "name Sky; cancel" << false << none;
        QTest::newRow("visibility, Escape") << "visible; escape" << false << none;
        QTest::newRow("name and lock, close button") << "name Sky; locked; close" << false << none;
        QTest::newRow("mask and opacity, Escape") << "mask Inverted alpha; opacity 10; escape" << false << none;
    }

    // Ok records the edit as one step that undo and redo replay; every other
    // way out leaves the layer exactly as it was and the history untouched.
    void paintersWay()
    {
        QFETCH(QString, steps);
        QFETCH(bool, recorded);
        QFETCH(QVariantMap, after);
        MTextureLayer *layer = canvas->layers()->at(0);
        const QVariantMap before = propertiesOf(layer);
        QSignalSpy names(layer, &MLayer::nameChanged);
        bool played = false;
        // The handler runs inside edit()'s modal loop once a dialog of class "DLayerEdit" appears;
        // played lets the test tell that it ran.
        onNextDialog("DLayerEdit", [&](QDialog *dialog) { play(dialog, steps); }, &played);
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), 0);
        QVERIFY(played);
        QCOMPARE(canvas->undoStack()->count(), recorded ? 1 : 0);

        // The expected map is the snapshot overlaid with the row's after map; for "opacity, Ok" it
        // is the before map with opacity 0.4.
        QVariantMap expected = before;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            expected.insert(it.key(), it.value());
        // A recorded edit turns isShaderActive on. init() switched it off so that this shows;
        // every way out but Ok leaves it off.
        if (recorded)
            expected.insert(QStringLiteral("isShaderActive"), true);
        QCOMPARE(propertiesOf(layer), expected);
        // The layer list hears the name it shows.
        if (!names.isEmpty())
            QCOMPARE(names.last().at(0).toString(), layer->name());
        if (!recorded)
            return;

        QCOMPARE(canvas->undoStack()->text(0), QStringLiteral("Layer property change"));
        // The step holds all five values, also those the painter left alone.
        layer->setName(QStringLiteral("renamed elsewhere"));
        canvas->undoStack()->undo();
        QVariantMap undone = before;
        // Undo restores the five values, but isShaderActive stays on, so the undone state is the
        // before map with only that key changed.
        undone.insert(QStringLiteral("isShaderActive"), true);
        QCOMPARE(propertiesOf(layer), undone);
        canvas->undoStack()->redo();
        QCOMPARE(propertiesOf(layer), expected);
    }

    // The canvas follows the edit while the dialog is still open.
    void liveWhileOpen()
    {
        MTextureLayer *layer = canvas->layers()->at(0);
        // Both the immediate refreshNow and the throttled refresh(bool, QRectF) overloads are
        // spied on, and either one counts as a redraw.
        QSignalSpy refreshed(canvas.get(), QOverload<>::of(&MCanvas::refreshNow));
        QSignalSpy throttled(canvas.get(), QOverload<bool, const QRectF &>::of(&MCanvas::refresh));
        bool seen = false;
        onNextDialog("DLayerEdit", [&](QDialog *dialog) {
            // Counted once the dialog is already open, so redraws caused by opening it are not
            // counted.
            const int before = refreshed.count() + throttled.count();
            play(dialog, QStringLiteral("visible"));
            // Only true if the layer is already hidden, and a redraw was asked for, before Ok or
            // Cancel; the cancel that follows must then make it visible again.
            seen = !layer->visible() && refreshed.count() + throttled.count() > before;
            play(dialog, QStringLiteral("cancel"));
        });
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), 0);
        QVERIFY(seen);
        QVERIFY(layer->visible());
    }

    // The current row is edited; without layers nothing opens.
    void currentRowAndNoLayer()
    {
        canvas->layers()->setCurrentRow(1);
        QString edited;
        onNextDialog("DLayerEdit", [&](QDialog *dialog) {
            edited = dialog->findChild<QLineEdit *>("nameEdit")->text();
            play(dialog, QStringLiteral("cancel"));
        });
        // Opens on current row 1, and the name read in the handler must be layer 1's.
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), canvas->layers()->currentRow());
        QCOMPARE(edited, canvas->layers()->at(1)->name());
        // Row 7 is beyond the layers and -1 is no row. Both must return without opening anything,
        // and the undo count stays zero.
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), 7);
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), -1);
        QCOMPARE(canvas->undoStack()->count(), 0);
    }

    void screenshot()
    {
        onNextDialog("DLayerEdit", [&](QDialog *dialog) {
            // A grab function is passed rather than an image, with the file name to keep it under.
            MTestScreenshot::keepSettled([&] { return dialog->grab(); },
                                         QStringLiteral("kalmidraw-layer-properties.png"));
            play(dialog, QStringLiteral("cancel"));
        });
        DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), 0);
    }
};

// Runs the slots in declaration order, calling init before each one.
QTEST_MAIN(TestDLayerEdit)
#include "tst_dlayeredit.moc"
