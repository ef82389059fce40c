/*
 * A Qt Test suite that builds one main window in initTestCase and keeps it, with its brush library
 * and effects, for every slot until cleanupTestCase. Slots run in declaration order and share that
 * state, so each one that changes the round brush hands it back at radius 4, which
 * strokeIsAsWideAsTheDockSays then checks. The private helpers find actions by object name, read
 * the dock's radius editor and make a brush current by its description. Strokes are drawn through
 * MTestMainWindow and measured by counting painted rows in a column of the current layer's pixels.
 */
#include "dbrushsettings.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushlistwidget.h"
#include "mbrushsettingswidget.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mfieldpanel.h"
#include "mlistpanel.h"
#include "mmainwindow.h"
#include "mshaderlist.h"
#include "msliderspinbox.h"
#include "mtestlibraries.h"
#include "mtestdialogscript.h"
#include "mtestbrushlibrary.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QPainter>
#include <QFileInfo>
#include <QTest>

#include <memory>

// The brush settings dock and the brush commands of the real window, on
// brush libraries of the test's own: the current brush shown and tuned in
// the dock, the radius steps, eraser mode, the settings dialog, reset,
// restore and texture loading, and a stroke as wide as the dock says.
namespace {
// Size given to MTestMainWindow::prepare; the window itself is shown at 1400 by 900.
constexpr int W = 400;
constexpr int H = 300;
} // namespace

// Slots share one window, so a slot that leaves a brush or the settings page changed also changes
// what the slots after it see.
class TestBrushSettingsDock : public QObject
{
    Q_OBJECT

private:
    // Holds the effects made in initTestCase and the texture image that loadTexture writes.
    MTestFolder m_folder;
    std::unique_ptr<MShaderList> m_effects;
    std::unique_ptr<MTestBrushLibrary> m_brushes;
    // Built on the brush library and the effects, so cleanupTestCase destroys it before either of
    // them.
    std::unique_ptr<MMainWindow> m_window;

    // Whatever the library last made current, whether through select or through the window's own
    // commands.
    MBrush *current() const { return m_brushes->library()->currentBrush(); }
    // findChild returns null for an unknown name, so a misspelt action crashes the slot instead of
    // failing it.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(name); }
    // Null if the panel's "radius" editor is not an MSliderSpinbox.
    MSliderSpinbox *dockRadius() const
    {
        return qobject_cast<MSliderSpinbox *>(m_window->brushSettingsWidget()->fieldPanel()->editor("radius"));
    }
    // The brush of that name made current, as the brush list does.
    MBrush *select(const QString &description)
    {
        // Every matching row is made current in turn, so with duplicate descriptions the last one
        // wins; with no match the current brush is left as it was and returned.
        MBrushList *library = m_brushes->library();
        for (int row = 0; row < library->rowCount(); ++row)
            if (library->brush(row)->description() == description)
                library->setCurrentRow(row);
        return current();
    }

public:
    // QTEST_MAIN calls initMain before the application object exists, so the shared GL contexts
    // are ready before any widget is made.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestMainWindow::prepare(QSize(W, H)));
        m_effects = MTestLibraries::makeEffects(m_folder);
        // Rows 0, 1 and 2 are round, eraser and system pen; restore relies on only the third being
        // a system brush.
        m_brushes.reset(
            new MTestBrushLibrary({"u:pens/round", "u:pens/eraser", "s:shipped/system pen"}, true, m_effects.get()));
        // Row 1 becomes an eraser so selectingABrush can see the eraser command follow the current
        // brush.
        m_brushes->library()->brush(1)->setEraser(true);
        m_window.reset(new MMainWindow(MTestLibraries::forWindow(m_brushes->library(), m_effects.get())));
        QVERIFY(MTestMainWindow::show(m_window.get(), QSize(1400, 900)));
    }

    void cleanupTestCase()
    {
        // The strokes drawn by the slots leave the undo stack dirty; it is marked clean before the
        // window is destroyed.
        if (m_window)
            m_window->view()->canvas()->undoStack()->setClean();
        m_window.reset();
        m_brushes.reset();
        m_effects.reset();
    }

    void commandsAreBuilt()
    {
        // Every name must resolve, since action(name) is dereferenced for all but the restore
        // command.
        for (const char *name : {"actionIncrease_brush_radius", "actionDecrease_brush_radius", "actionEraserMode",
                                 "actionLockBrushControlPoints", "actionEdit_brush_settings",
                                 "actionResetBrushSettings", "actionLoad_brush_texture", "actionRestore_brush"}) {
            // Restore applies to system brushes only; the brush menu enables it for them.
            if (qstrcmp(name, "actionRestore_brush") != 0)
                QVERIFY2(action(name)->isEnabled(), name);
        }
        // The window's settings widget has to be the one inside the dock, not a second copy.
        auto *dock = m_window->findChild<QDockWidget *>("brushSettingsDockWidget");
        QCOMPARE(dock->widget()->findChild<MBrushSettingsWidget *>(), m_window->brushSettingsWidget());
    }

    // Choosing a brush names it on the brush dock, takes the brush tool,
    // sets the eraser command and shows the brush in the settings dock.
    void selectingABrush()
    {
        // Starting on the grid tool makes the switch to the brush tool visible.
        m_window->tools()->activate(MTool::GridTool, true);
        MBrush *eraser = select("eraser");
        auto *brushDock = m_window->findChild<QDockWidget *>("brushDockWidget");
        QCOMPARE(brushDock->windowTitle(), QStringLiteral("Brush - eraser"));
        QVERIFY(action("actionEraserMode")->isChecked());
        QCOMPARE(m_window->tools()->currentToolId(), int(MTool::BrushTool));
        QCOMPARE(m_window->brushSettingsWidget()->fieldPanel()->object(), eraser);

        MBrush *round = select("round");
        QCOMPARE(brushDock->windowTitle(), QStringLiteral("Brush - round"));
        QVERIFY(!action("actionEraserMode")->isChecked());
        QCOMPARE(m_window->brushSettingsWidget()->fieldPanel()->object(), round);
        action("actionEraserMode")->trigger();
        QVERIFY(round->eraser());
        // Toggling twice leaves round as it was; only the current brush changes, so the eraser
        // brush keeps its flag.
        action("actionEraserMode")->trigger();
        QVERIFY(!round->eraser());
        QVERIFY(eraser->eraser());
    }

    void lockControlPoints()
    {
        // Checking on and then off proves the command drives all three tools in both directions.
        const QList<int> tools{MTool::GridTool, MTool::SymmetryTool, MTool::PerspectiveTool};
        for (bool on : {true, false}) {
            action("actionLockBrushControlPoints")->setChecked(on);
            for (int id : tools)
                QCOMPARE(m_window->tools()->tool(id)->locked(), on);
        }
    }

    // 1.1 stepped down lands on 1.0 and 900 stepped up on 1000, so the rows pin the clamps at both
    // ends; the message prints two decimals.
    void radiusSteps_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");

        QTest::newRow("smaller") << 10.0 << false << 8.0 << "Brush radius: 8.00 px.";
        QTest::newRow("never below one pixel") << 1.1 << false << 1.0 << "Brush radius: 1.00 px.";
        QTest::newRow("bigger") << 10.0 << true << 12.0 << "Brush radius: 12.00 px.";
        QTest::newRow("up to the maximum") << 900.0 << true << 1000.0 << "Brush radius: 1000.00 px.";
        QTest::newRow("at the maximum") << 1000.0 << true << 1000.0 << "Brush radius: 1000.00 px.";
    }

    void radiusSteps()
    {
        QFETCH(double, radius);
        QFETCH(bool, increase);
        QFETCH(double, expected);
        QFETCH(QString, message);

        MBrush *brush = select("round");
        brush->setRadius(radius);
        action(increase ? "actionIncrease_brush_radius" : "actionDecrease_brush_radius")->trigger();
        // Compared with a tolerance, as the stepped radius is a double.
        QVERIFY(qAbs(brush->radius() - expected) < 1e-9);
        QCOMPARE(m_window->view()->text(), message);
        QVERIFY(qAbs(dockRadius()->value() - expected) < 1e-9);
        // Back to 4, the radius later slots start from.
        brush->setRadius(4);
    }

    // The settings command and a double click in the brush list open the
    // dialog on the current brush; what it saves shows in the dock.
    void editSettings()
    {
        MBrush *brush = select("round");
        bool done = false;
        MTestDialogScript script;
        script.answer(0); // save at closing
        // The callback runs on the next DBrushSettings dialog and sets done, so done stays false
        // if no dialog opened.
        MTestModalDriver::onNextDialog(
            "DBrushSettings",
            [brush](QDialog *dialog) {
                auto *settings = qobject_cast<DBrushSettings *>(dialog);
                QCOMPARE(settings->libraryBrush(), brush);
                settings->workingBrush()->setRadius(6);
                // The change is reported to the dialog through its handler as well as made on its
                // working brush.
                settings->onBrushValueChanged("radius", 6);
                dialog->close();
            },
            &done);
        action("actionEdit_brush_settings")->trigger();
        QVERIFY(done);
        // The library brush holds 6 only after the dialog closed with the save answer.
        QCOMPARE(brush->radius(), 6.0);
        QCOMPARE(dockRadius()->value(), 6.0);

        done = false;
        MTestModalDriver::onNextDialog("DBrushSettings", [](QDialog *) {}, &done);
        MListPanel *list = m_window->brushWidget()->brushListWidget()->panel();
        // The double click is sent only once the list panel is on screen.
        QTRY_VERIFY(list->isVisible());
        // Point (20, 20) hits the first row, round, so the current row stays 0.
        QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(done);
        QCOMPARE(m_brushes->library()->currentRow(), 0);

        // Reset brings back what was saved.
        brush->setRadius(30);
        // Reset returns to the saved 6, not to the unsaved 30.
        action("actionResetBrushSettings")->trigger();
        QCOMPARE(brush->radius(), 6.0);
        QCOMPARE(dockRadius()->value(), 6.0);
        brush->setRadius(4);
        // Saved at 4 so that reset and restore in later slots start from that value.
        brush->save();
    }

    void restore()
    {
        // Records each message the commands raise, for counting below.
        MTestDialogScript script;
        MBrush *user = select("round");
        user->setRadius(9);
        action("actionRestore_brush")->trigger();
        // A user brush gets one message and keeps its radius.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QStringLiteral("Only system brushes can be reset to system default."));
        QCOMPARE(user->radius(), 9.0);
        user->setRadius(4);

        MBrush *system = select("system pen");
        system->setRadius(44);
        QVERIFY(system->save());
        action("actionRestore_brush")->trigger();
        // Still one request: restoring the system brush raised no further message.
        QCOMPARE(script.requests().size(), 1);
        // 4 comes from the system file even though 44 was saved.
        QCOMPARE(system->radius(), 4.0);
        QCOMPARE(dockRadius()->value(), 4.0);
        // The painter's copy is gone: the system file is the brush again.
        QVERIFY(!QFileInfo::exists(system->userFilePath()));
        // Reading the brush again from disk gives the same value, proving the restore reached the
        // files.
        system->reload();
        QCOMPARE(system->radius(), 4.0);
    }

    void loadTexture()
    {
        MBrush *brush = select("eraser");
        // A 60 by 20 image, transparent but for a 40 by 10 black block at (10, 5).
        QImage image(60, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(10, 5, 40, 10, Qt::black);
        const QString path = m_folder.filePath("texture.png");
        QVERIFY(image.save(path));
        MTestDialogScript script;
        script.answerFile(path);
        action("actionLoad_brush_texture")->trigger();
        QCOMPARE(brush->texture().size(), QSize(60, 20));
        // Loading the texture also sets the radius, checked in the brush and the dock alike.
        QCOMPARE(brush->radius(), 30.0);
        QCOMPARE(dockRadius()->value(), 30.0);
    }

    // The radius set in the dock is the width of the next stroke.
    void strokeIsAsWideAsTheDockSays()
    {
        MBrush *brush = select("round");
        // Full hardness, opacity and flow make the painted band as tall as the brush diameter.
        brush->setHardness(1.0);
        brush->setOpacity(1.0);
        brush->setFlow(1.0);
        MWidget *view = m_window->view();
        MCanvas *canvas = view->canvas();
        auto *dock = m_window->findChild<QDockWidget *>("brushSettingsDockWidget");
        QVERIFY(dock->isVisible());
        // 4 is the radius earlier slots left on round.
        QCOMPARE(dockRadius()->value(), 4.0);

        // The thin stroke runs along y = -60 at radius 4; the wide one along y = 60 at radius 12.
        QVERIFY(MTestMainWindow::drag(view, QPointF(-120, -60), QPointF(120, -60)));
        dockRadius()->set_value(12);
        QCOMPARE(brush->radius(), 12.0);
        QVERIFY(MTestMainWindow::drag(view, QPointF(-120, 60), QPointF(120, 60)));
        // One undo entry per stroke.
        QCOMPARE(canvas->undoStack()->count(), 2);

        const QImage pixels = MTestMainWindow::layerPixels(canvas, canvas->layers()->currentRow());
        // Layer pixels start at the paper's painted corner, so canvas points minus that corner
        // give pixel positions.
        const QPoint corner = canvas->paper()->paintedRect().topLeft().toPoint();
        // Rows -100 to -20 hold the first stroke; the wide band, rows 20 to 100, holds the second.
        const QImage thin = pixels.copy(QRect(QPoint(-150, -100) - corner, QSize(300, 80)));
        const QImage wide = pixels.copy(QRect(QPoint(-150, 20) - corner, QSize(300, 80)));
        for (int x : {-60, 0, 60}) {
            // The bands start at x = -150, so x = 0 is column 150.
            const int column = x + 150;
            const int thinHeight = MTestMainWindow::paintedRows(thin, column);
            const int wideHeight = MTestMainWindow::paintedRows(wide, column);
            // Radius 4 gives a diameter of 8 and radius 12 one of 24; two pixels either way allow
            // for soft edges.
            QVERIFY2(qAbs(thinHeight - 8) <= 2, qPrintable(QString("thin %1 at %2").arg(thinHeight).arg(x)));
            QVERIFY2(qAbs(wideHeight - 24) <= 2, qPrintable(QString("wide %1 at %2").arg(wideHeight).arg(x)));
        }
        m_window->showPanel(dock);
        MTestScreenshot::keepSettled([&] { return m_window->grab(); }, QStringLiteral("brushsettingsdock.png"));
    }

    // Each page of the dock after the preferred settings is a category of the
    // setting table, with its settings in the category's order; a setting
    // changed on its page paints at once.
    void categoryPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("size") << "Size"
                              << QStringList{"radius",  "spacing", "spacingType", "minDistance", "accumulatorDistance",
                                             "offsetX", "offsetY"};
        QTest::newRow("opacity") << "Opacity"
                                 << QStringList{"flow", "opacity", "hardness", "density", "antialiasing", "eraser"};
        QTest::newRow("shape") << "Shape" << QStringList{"shape", "ratio", "angle", "angleType"};
        QTest::newRow("color") << "Color"
                               << QStringList{"colorAbsorbtionRate", "colorFlowingRate", "preserveTextureColor",
                                              "useBorderColor",      "brushColorHue",    "brushColorSaturation",
                                              "brushColorValue",     "borderColorHue",   "borderColorSaturation",
                                              "borderColorValue"};
        QTest::newRow("composition") << "Composition"
                                     << QStringList{"compositionMode",         "inheritAlphaCurrent",
                                                    "inheritAlphaUnder",       "sourceRgbBlendMode",
                                                    "sourceAlphaBlendMode",    "destinationRgbBlendMode",
                                                    "destinationAlphaBlendMode", "rgbBlendEquation",
                                                    "alphaBlendEquation",      "factor"};
    }

    void categoryPages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, settings);
        MBrush *brush = select("round");
        MBrushSettingsWidget *widget = m_window->brushSettingsWidget();
        auto *pages = widget->findChild<QComboBox *>(QStringLiteral("quickSettingsComboBox"));
        // The preferred page at index 0 plus one page for each of the five categories.
        QCOMPARE(pages->count(), 6);
        const int index = pages->findText(page);
        // Greater than 0 also rules out a missing page, for which findText gives -1.
        QVERIFY(index > 0);
        pages->setCurrentIndex(index);
        QStringList shown;
        for (const MField *field : widget->fieldPanel()->fields())
            shown << QString::fromLatin1(field->name());
        // Names and order must both match the row.
        QCOMPARE(shown, settings);
        if (page == QLatin1String("Size")) {
            // The radius of this page paints: a 16 pixel wide stroke.
            brush->setHardness(1.0);
            brush->setOpacity(1.0);
            brush->setFlow(1.0);
            auto *radius = qobject_cast<MSliderSpinbox *>(widget->fieldPanel()->editor("radius"));
            QVERIFY(radius);
            radius->set_value(8);
            QCOMPARE(brush->radius(), 8.0);
            MWidget *view = m_window->view();
            MCanvas *canvas = view->canvas();
            // Drawn along y = 115, below the strokes of the earlier slot; the band from 95 to 140
            // holds it.
            QVERIFY(MTestMainWindow::drag(view, QPointF(-120, 115), QPointF(120, 115)));
            const QImage pixels = MTestMainWindow::layerPixels(canvas, canvas->layers()->currentRow());
            const QPoint corner = canvas->paper()->paintedRect().topLeft().toPoint();
            const QImage band = pixels.copy(QRect(QPoint(-150, 95) - corner, QSize(300, 45)));
            // Column 150 is x = 0, the middle of the stroke.
            const int height = MTestMainWindow::paintedRows(band, 150);
            QVERIFY2(qAbs(height - 16) <= 2, qPrintable(QString::number(height)));
            m_window->showPanel(m_window->findChild<QDockWidget *>("brushSettingsDockWidget"));
            MTestScreenshot::keepSettled([&] { return m_window->grab(); },
                                         QStringLiteral("brushsettingsdock-size.png"));
        }
        // Back to the first page so the next row and later slots see the preferred settings.
        pages->setCurrentIndex(0);
    }
};

QTEST_MAIN(TestBrushSettingsDock)
#include "tst_brushsettingsdock.moc"
