/*
 * Drives the DContext popup panel against a live document view. Each test builds a panel from the
 * view's layers and layer edits plus the shared brush, colour and palette lists, finds its
 * children by object name, and checks what they show and what a click or key changes. initTestCase
 * shows the view once and waits for its canvas to be ready, so every test works on that same
 * document, and some put back the layer state they change. Most choices made in the panel also
 * hide it, and the tests check this after each one. The last test checks that DContextSetup stores
 * its choices only through OK, and that those choices shape the next panel built.
 */
#include "dcontext.h"
#include "dcontextsetup.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushsizewidget.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mcolorhistowidget.h"
#include "mcolorlist.h"
#include "mcolorswatchpanel.h"
#include "mpalette.h"
#include "mpalettelist.h"
#include "msettings.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mwidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestDContext : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MBrushList> brushes;
    std::unique_ptr<MWidget> view;
    // What the view's window would hand the panel.
    std::unique_ptr<MColorList> colors;
    std::unique_ptr<MPaletteList> palettes;

    // Looks a child up by object name. Q_ASSERT checks only in debug builds, so callers must pass
    // a name the panel really carries.
    template <class T>
    static T *part(DContext &panel, const char *name)
    {
        T *child = panel.findChild<T *>(QLatin1String(name));
        Q_ASSERT(child);
        return child;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(100, 80)));
        MSettings::instance()->set_textDuration(0);
        brushes.reset(new MBrushList);
        view.reset(new MTestDocumentView);
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Waits until the GL canvas is ready and a current layer exists, because the tests read
        // layers()->current() directly.
        QTRY_VERIFY(view->canvas()->isGlReady() && view->canvas()->layers()->current());
        colors.reset(new MColorList);
        palettes.reset(new MPaletteList);
    }

    void cleanupTestCase()
    {
        view.reset();
        brushes.reset();
    }

    void layerStates()
    {
        MCanvas *canvas = view->canvas();
        QCOMPARE(canvas->layers()->count(), 1);
        canvas->layers()->current()->setOpacity(0.555);
        {
            DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                           palettes.get());
            // The panel reads the layer when it is built. An opacity of 0.555 times 100 gives
            // 55.5, which shows as 55, the same truncation as int(opacity * 100) below.
            QCOMPARE(part<QSlider>(panel, "opacitySlider")->value(), 55);
            QCOMPARE(part<QGroupBox>(panel, "groupBox")->title(), canvas->layers()->current()->name());
            QVERIFY(part<QGroupBox>(panel, "groupBox")->isEnabled());
            // With a single layer there is nothing to step to in either direction.
            QVERIFY(!part<QToolButton>(panel, "previousLayerButton")->isEnabled());
            QVERIFY(!part<QToolButton>(panel, "nextLayerButton")->isEnabled());
        }
        // A new panel is built after the second layer is added, because each block checks the
        // state a panel picks up at construction.
        canvas->layerEdits()->appendLayer();
        {
            DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                           palettes.get());
            QVERIFY(part<QToolButton>(panel, "nextLayerButton")->isEnabled());
            const int row = canvas->layers()->currentRow();
            // Stepping changes the document's current row, and the panel refreshes its title and
            // slider to the newly current layer.
            part<QToolButton>(panel, "previousLayerButton")->click();
            QVERIFY(canvas->layers()->currentRow() != row);
            QCOMPARE(part<QGroupBox>(panel, "groupBox")->title(), canvas->layers()->current()->name());
            QCOMPARE(part<QSlider>(panel, "opacitySlider")->value(), int(canvas->layers()->current()->opacity() * 100));
        }
        // With no current layer, the panel disables its layer group and must tolerate slider
        // moves.
        canvas->layers()->setCurrentRow(-1);
        {
            DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                           palettes.get());
            QVERIFY(!part<QGroupBox>(panel, "groupBox")->isEnabled());
            QCOMPARE(part<QGroupBox>(panel, "groupBox")->title(), QStringLiteral("No layer"));
            part<QSlider>(panel, "opacitySlider")->setValue(10); // nothing to change, no crash
        }
        // Puts back a current layer, since later tests read current() and would dereference null.
        canvas->layers()->setCurrentRow(0);
    }

    void placedCentredOnThePress_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::newRow("middle of the view") << QPoint(300, 250);
        QTest::newRow("top-left corner") << QPoint(2, 2);
    }

    void placedCentredOnThePress()
    {
        QFETCH(QPoint, press);
        DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                       palettes.get());
        const QSize size = panel.size();
        panel.place(press);
        const QPoint global = view->mapToGlobal(press);
        // The panel is centred on the press in global coordinates but never starts left of or
        // above the view. For a press at (2, 2), global.x() - width / 2 falls below view->x(), so
        // the left edge clamps to view->x().
        QCOMPARE(panel.geometry(), QRect(qMax(view->x(), global.x() - size.width() / 2),
                                         qMax(view->y(), global.y() - size.height() / 2), size.width(), size.height()));
    }

    void choicesChangeAndClose()
    {
        MCanvas *canvas = view->canvas();
        MTextureLayer *layer = canvas->layers()->current();
        DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                       palettes.get());
        panel.show();
        QSlider *slider = part<QSlider>(panel, "opacitySlider");
        slider->setValue(30);
        // Opacity follows the slider at once, but the panel stays open until the slider is
        // released.
        QCOMPARE(layer->opacity(), 0.3);
        QVERIFY(panel.isVisible());
        emit slider->sliderReleased();
        QVERIFY(!panel.isVisible());

        panel.show();
        QVERIFY(layer->visible());
        part<QCheckBox>(panel, "visibleCheckBox")->click();
        QVERIFY(!layer->visible());
        QVERIFY(!panel.isVisible());
        // Restores visibility so later tests work on a visible layer.
        layer->setVisible(true);

        // The panel offers the library it is handed, and sizes its current brush.
        QCOMPARE(part<MBrushWidget>(panel, "brushListWidget")->brushes(), brushes.get());
        MBrush *brush = brushes->currentBrush();
        QVERIFY(brush);
        panel.show();
        auto *sizes = part<MBrushSizeWidget>(panel, "brushSizeWidget");
        sizes->resize(140, 50);
        // Seven cells of 20 pixels: the fourth is size 20.
        QTest::mouseClick(sizes, Qt::LeftButton, Qt::NoModifier, QPoint(3 * 20 + 5, 25));
        // A click at x = 65 falls in the cell spanning 60 to 80, which is the fourth cell, so it
        // gives size 20.
        QCOMPARE(brush->radius(), 20.0);
        QVERIFY(!panel.isVisible());

        panel.show();
        // Escape closes the panel even when no choice has been made.
        QTest::keyClick(&panel, Qt::Key_Escape);
        QVERIFY(!panel.isVisible());
    }

    void colourHistory()
    {
        MSettings::instance()->set_colorListLength(10);
        // The list is rebuilt after the length setting changes, and it replaces the shared list
        // that later panels receive.
        colors.reset(new MColorList);
        MColorList *history = colors.get();
        for (const QColor &c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            history->updateColorList(c);
        QCOMPARE(history->count(), 3);
        DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                       palettes.get());
        panel.show();
        auto *strip = part<MColorHistoWidget>(panel, "colorHistoWidget");
        strip->resize(90, 25);
        // The strip shows the history in reverse: colorAt(0) sits in the last cell, so the last
        // cell added is at the right end.
        QCOMPARE(strip->cellCount(), 3);
        QCOMPARE(strip->colorOfCell(2), history->colorAt(0));
        QCOMPARE(strip->colorOfCell(0), history->colorAt(2));
        // At width 90, three cells are 30 pixels each, so x = 85 lies in the last cell, the one
        // holding colorAt(0).
        QCOMPARE(strip->grab().toImage().pixelColor(85, 10), history->colorAt(0));
        // x = 5 lies in cell 0, which holds colorAt(2). Clicking it makes that colour current and
        // closes the panel.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        QCOMPARE(history->currentColor(), history->colorAt(2));
        QVERIFY(!panel.isVisible());
    }

    // The swatches show the current palette of the library handed to the
    // panel, and a click sets the colour in the colours handed to it.
    void paletteSwatchSetsTheColour()
    {
        MPalette *palette = palettes->appendNew();
        palette->appendColor(QColor(12, 140, 90));
        palettes->setCurrentRow(palettes->indexOf(palette));
        colors.reset(new MColorList);
        DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                       palettes.get());
        panel.show();
        auto *swatches = panel.findChild<MColorSwatchPanel *>();
        QVERIFY(swatches);
        // Waits for layout until at least one swatch fits, so the click at (4, 4) lands on the
        // first swatch.
        QTRY_VERIFY(swatches->isVisible() && swatches->width() >= swatches->swatchSize());
        QTest::mouseClick(swatches, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(colors->currentColor(), QColor(12, 140, 90));
        QVERIFY(!panel.isVisible());
    }

    void setupAppliesToTheNextPanel()
    {
        {
            DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                           palettes.get());
            // Defaults: the brush list is shown and the panel has a translucent background.
            QVERIFY(part<QWidget>(panel, "brushListWidget")->isVisibleTo(&panel));
            QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
        }
        {
            DContextSetup setup;
            setup.findChild<QCheckBox *>(QStringLiteral("showBrushListCheckBox"))->setChecked(false);
            setup.findChild<QCheckBox *>(QStringLiteral("translucentCheckBox"))->setChecked(false);
            // OK accepts the dialog and stores both unchecked boxes for panels built afterwards.
            setup.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            QCOMPARE(setup.result(), int(QDialog::Accepted));
        }
        {
            DContextSetup setup;
            // A new setup dialog starts from the stored choice, not from the default.
            QVERIFY(!setup.findChild<QCheckBox *>(QStringLiteral("showBrushListCheckBox"))->isChecked());
            setup.findChild<QCheckBox *>(QStringLiteral("showBrushListCheckBox"))->setChecked(true);
            // Cancel discards the re-check, which the QSettings read below confirms.
            setup.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        }
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("ContextDialog/showBrushList")).toBool(), false);
        DContext panel(view.get(), view->canvas()->layers(), view->canvas()->layerEdits(), brushes.get(), colors.get(),
                       palettes.get());
        QVERIFY(!part<QWidget>(panel, "brushListWidget")->isVisibleTo(&panel));
        // Hiding the brush list leaves the palette visible.
        QVERIFY(part<QWidget>(panel, "paletteWidget")->isVisibleTo(&panel));
        QVERIFY(!panel.testAttribute(Qt::WA_TranslucentBackground));
    }
};

QTEST_MAIN(TestDContext)
#include "tst_dcontext.moc"
