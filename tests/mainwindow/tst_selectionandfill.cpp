/*
 * Drives the selection tool, the bucket, the magic wand and the pattern list through one shared
 * main window, as a painter would. Each gesture starts as a document point, is mapped through the
 * view's transform to view pixels, and reaches the view as synthetic mouse events sent straight to
 * it. Results are read back from the current layer's pixels, the undo stack and the toolbars'
 * visibility. The tests share the window, its layers and its colour, and they run in the order
 * declared. So each test that makes a selection resets it before it ends, and some tests add a new
 * empty layer before painting.
 */
#include "manimframe.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpatternitem.h"
#include "mpatternlist.h"
#include "mselectiontool.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

// The selection and the bucket in the real window, used as a painter would:
// tools chosen from their actions, gestures made with the mouse on the
// canvas view, the result checked in the layer's pixels.
namespace {
constexpr int W = 400;
constexpr int H = 300;

// sendEvent delivers the event at once, so the tool has handled it before this returns; the global
// position comes from the widget, and no modifier keys are held.
void mouse(QWidget *w, QEvent::Type type, const QPointF &p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Whether the picture appears, pixel for pixel, laid over the row's most
// common colour somewhere in the row (an icon no larger than the combo's
// icon size is drawn unscaled).
bool containsPicture(const QImage &row, const QImage &picture)
{
    // The picture is brought to the premultiplied format the list's grab was converted to, so both
    // are read the same way.
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QHash<QRgb, int> counts;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            ++counts[row.pixel(x, y)];
    // The background is the most frequent pixel value in the row; the strict comparison keeps
    // whichever tied value the hash yields first.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Alpha is left out: both images here are opaque screen pixels once the picture is laid over
    // the background.
    auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
    };
    // Every placement of the picture inside the row is tried; a picture taller or wider than the
    // row never enters the loops and yields false.
    for (int top = 0; top + p.height() <= row.height(); ++top) {
        for (int left = 0; left + p.width() <= row.width(); ++left) {
            bool match = true;
            for (int y = 0; match && y < p.height(); ++y)
                for (int x = 0; match && x < p.width(); ++x)
                    match = near(row.pixel(left + x, top + y), MTestCanvas::over(background, p.pixel(x, y)));
            if (match)
                return true;
        }
    }
    return false;
}
} // namespace

class TestSelectionAndFill : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and destroyed in cleanupTestCase; every test works on its
    // document.
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    QToolBar *bar(const char *name) const { return window->findChild<QToolBar *>(QString::fromLatin1(name)); }

    // A mouse drag between two document points, in small steps.
    void drag(const QPointF &from, const QPointF &to)
    {
        // A failing check here returns from drag alone, and QTest still records the failure
        // against the running test.
        const QPointF a = view()->transform()->map(from);
        const QPointF b = view()->transform()->map(to);
        QVERIFY2(view()->rect().contains(a.toPoint()) && view()->rect().contains(b.toPoint()),
                 "the document is out of the view");
        mouse(view(), QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        // Thirty evenly spaced moves with the left button held, so a 300-pixel drag advances 10
        // pixels a step.
        for (int i = 1; i <= 30; ++i)
            mouse(view(), QEvent::MouseMove, a + (b - a) * (i / 30.0), Qt::NoButton, Qt::LeftButton);
        mouse(view(), QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }
    void click(const QPointF &at)
    {
        // Press and release at one point with no move between them, which the bucket and the wand
        // take as a click.
        const QPointF p = view()->transform()->map(at);
        mouse(view(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(view(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    QRgb pixel(const QPointF &at) const
    {
        // The canvas's context is made current before the current layer is read, so after
        // actionNewLayer the reads come from the new layer.
        canvas()->makeCurrent();
        return MTestCanvas::pixelAt(canvas()->layers()->current(), at.toPoint());
    }
    void choose(const char *toolAction, int toolId)
    {
        action(toolAction)->trigger();
        QCOMPARE(window->tools()->currentToolId(), toolId);
    }

public:
    // QTEST_MAIN calls initMain before the application object exists, so the shared contexts are
    // set up first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1200, 800));
        QVERIFY(window);
        // A hard round brush, so that its paint ends where its disc ends.
        MBrush *brush = window->libraries()->brushes()->currentBrush();
        QVERIFY(brush);
        brush->setRadius(5.0);
        brush->setHardness(1.0);
        // With a hard edge and no antialiasing, a pixel is either painted or empty, so the alpha
        // checks below can test exact points.
        brush->setBaseValue(MEnum::bsAntialiasing, MEnum::NoAntialiasing);
        window->colors()->setColor(QColor(30, 60, 200));
    }

    void cleanupTestCase() { window.reset(); }

    void paintStaysInsideTheSelection()
    {
        choose("actionSelectionTool", MTool::SelectionTool);
        // Choosing the selection tool swaps the toolbars: its own bar shows and the brush bar
        // hides.
        QVERIFY(bar("selectionToolBar")->isVisible());
        QVERIFY(!bar("brushToolBar")->isVisible());
        drag(QPointF(-100, -80), QPointF(100, 80));
        const QRectF selected = canvas()->selection()->path().boundingRect();
        // The selection may differ from the dragged rectangle by under 2 document pixels on each
        // side.
        QVERIFY2(qAbs(selected.left() + 100) < 2 && qAbs(selected.right() - 100) < 2 && qAbs(selected.top() + 80) < 2
                     && qAbs(selected.bottom() - 80) < 2,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(selected.left())
                                .arg(selected.top())
                                .arg(selected.right())
                                .arg(selected.bottom())));
        // Making a selection adds no undo step.
        QCOMPARE(canvas()->undoStack()->count(), 0);
        auto *selection = window->tools()->tool<MSelectionTool>(MTool::SelectionTool);
        // The ants have moved, which shows the selection tool's frame clock is running before the
        // screenshot.
        QTRY_VERIFY(selection->animFrame()->dashOffset > 2);

        // The screenshot: marching ants around the selection and the
        // selection tool's bar.
        MTestScreenshot::keepSettled([&] {
            QImage shot = window->grab().toImage();
            // The window's grab holds an older frame of the canvas view.
            QPainter painter(&shot);
            // The view's own framebuffer is painted over the window grab at the view's offset.
            painter.drawImage(view()->mapTo(window.get(), QPoint(0, 0)), view()->grabFramebuffer());
            painter.end();
            return shot;
        }, QStringLiteral("kalmidraw-selection.png"));

        choose("actionBrushTool", MTool::BrushTool);
        QVERIFY(!bar("selectionToolBar")->isVisible());
        // The stroke runs from -150 to 150 across a selection that spans -100 to 100.
        drag(QPointF(-150, 0), QPointF(150, 0));
        QCOMPARE(canvas()->undoStack()->count(), 1);
        for (double x : {-90.0, 0.0, 90.0})
            QVERIFY2(qAlpha(pixel(QPointF(x, 0))) > 0, qPrintable(QString::number(x)));
        // These points lie on the stroke's path but outside the selection, 10 or more pixels
        // beyond its edge, farther than the brush's radius of 5. They are empty only because the
        // selection clipped the paint.
        for (double x : {-140.0, -110.0, 110.0, 140.0})
            QVERIFY2(qAlpha(pixel(QPointF(x, 0))) == 0, qPrintable(QString::number(x)));
        // Reset here so the later tests start with nothing selected.
        selection->resetSelection();
        QVERIFY(!canvas()->selection()->hasSelection());
    }

    void aClickFillsTheInsideOfAClosedShape()
    {
        choose("actionBrushTool", MTool::BrushTool);
        // Four strokes close a rectangle from y 30 to 120; the checks below find paint on the wall
        // at y 30 and nothing at its centre.
        const QVector<QPointF> corners{{-60, 30}, {60, 30}, {60, 120}, {-60, 120}};
        for (int i = 0; i < corners.size(); ++i)
            drag(corners.at(i), corners.at((i + 1) % corners.size()));
        const int strokes = canvas()->undoStack()->count();
        QVERIFY(qAlpha(pixel(QPointF(0, 30))) > 0);
        QCOMPARE(qAlpha(pixel(QPointF(0, 75))), 0);

        choose("actionFillTool", MTool::FillTool);
        QVERIFY(bar("fillToolBar")->isVisible());
        window->colors()->setColor(QColor(240, 150, 20));
        click(QPointF(0, 75));
        QCOMPARE(canvas()->undoStack()->count(), strokes + 1);
        // The fill is a single undo step, named "Fill", placed after the strokes.
        QCOMPARE(canvas()->undoStack()->text(strokes), QStringLiteral("Fill"));
        const QRgb filled = MTestCanvas::premultiplied(QColor(240, 150, 20));
        for (const QPointF &inside : {QPointF(0, 75), QPointF(-50, 40), QPointF(50, 110)})
            QCOMPARE(pixel(inside), filled);
        // Points beyond each wall, where the fill must not leak; the wall itself lies within 5
        // pixels of its line.
        for (const QPointF &outside : {QPointF(0, 140), QPointF(-90, 75), QPointF(90, 75), QPointF(0, -120)})
            QVERIFY2(pixel(outside) != filled, qPrintable(QStringLiteral("%1 %2").arg(outside.x()).arg(outside.y())));
        // Below the bottom wall the layer stays empty, so the fill did not spread past it.
        QCOMPARE(qAlpha(pixel(QPointF(0, 140))), 0);
        // The shape's own paint is not the fill colour.
        QVERIFY(pixel(QPointF(0, 30)) != filled);
    }

    // A rectangle selected, the bucket clicked inside it on an empty layer:
    // the fill stops at the selection's edge; a click outside it fills nothing.
    void theBucketKeepsInsideTheSelection()
    {
        // On a fresh empty layer an unbounded fill would cover everything, so only the selection
        // can stop it.
        action("actionNewLayer")->trigger();
        choose("actionSelectionTool", MTool::SelectionTool);
        drag(QPointF(-100, -80), QPointF(100, 80));
        QVERIFY(canvas()->selection()->hasSelection());
        choose("actionFillTool", MTool::FillTool);
        window->colors()->setColor(QColor(20, 180, 90));
        const int steps = canvas()->undoStack()->count();
        click(QPointF(0, 0));
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        const QRgb filled = MTestCanvas::premultiplied(QColor(20, 180, 90));
        // The corners checked are 4 pixels inside the selection's edges; the first four outside
        // points are 4 pixels beyond them.
        for (const QPointF &inside : {QPointF(0, 0), QPointF(-96, -76), QPointF(96, 76)})
            QCOMPARE(pixel(inside), filled);
        for (const QPointF &outside :
             {QPointF(-104, 0), QPointF(104, 0), QPointF(0, -84), QPointF(0, 84), QPointF(-190, -140)})
            QVERIFY2(qAlpha(pixel(outside)) == 0, qPrintable(QStringLiteral("%1 %2").arg(outside.x()).arg(outside.y())));
        view()->update();
        MTestScreenshot::keepSettled([&] { return view()->grabFramebuffer(); },
                                     QStringLiteral("kalmidraw-bucket-in-selection.png"));
        // A click outside the selection adds no step and leaves the pixel empty.
        click(QPointF(150, 120));
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(qAlpha(pixel(QPointF(150, 120))), 0);
        window->tools()->tool<MSelectionTool>(MTool::SelectionTool)->resetSelection();
    }

    // A closed square drawn on a new layer; inside it a magic wand click, or
    // a rectangle drawn with the selection tool. Ctrl+F fills the selection,
    // Ctrl+Shift+A then Ctrl+F fills exactly the other pixels, and stroking
    // the selection paints along its edge.
    void fillInvertAndStrokeEveryKindOfSelection_data()
    {
        QTest::addColumn<bool>("wand");
        QTest::addColumn<QPointF>("onEdge");
        // The wall drawn at x = -60 with radius 5 ends near x = -55, so -52 lies just inside what
        // the wand picks; the rectangle's left edge is at -50 itself.
        QTest::newRow("magic wand") << true << QPointF(-52, 0);
        QTest::newRow("rectangle") << false << QPointF(-50, 0);
    }
    void fillInvertAndStrokeEveryKindOfSelection()
    {
        QFETCH(bool, wand);
        QFETCH(QPointF, onEdge);
        action("actionNewLayer")->trigger();
        choose("actionBrushTool", MTool::BrushTool);
        window->colors()->setColor(QColor(30, 60, 200));
        const QVector<QPointF> corners{{-60, -40}, {60, -40}, {60, 40}, {-60, 40}};
        for (int i = 0; i < corners.size(); ++i)
            drag(corners.at(i), corners.at((i + 1) % corners.size()));
        const QImage drawn = MTestMainWindow::layerPixels(canvas());
        MUndoStack *undo = canvas()->undoStack();
        const int steps = undo->count();

        if (wand) {
            choose("actionFillSelectionTool", MTool::FillSelectionTool);
            click(QPointF(0, 0));
            // The wand's selection has no path yet still counts as a selection; the inversion
            // below keeps that.
            QVERIFY(canvas()->selection()->path().isEmpty());
        } else {
            choose("actionSelectionTool", MTool::SelectionTool);
            drag(QPointF(-50, -30), QPointF(50, 30));
            QVERIFY(!canvas()->selection()->path().isEmpty());
        }
        QVERIFY(canvas()->selection()->hasSelection());
        window->colors()->setColor(QColor(240, 150, 20));
        QVERIFY(MTestMainWindow::focusView(view()));

        // Each fill is undone before the next action, so both fills are compared against the same
        // drawn layer, and the count stays one above the strokes.
        QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(undo->count(), steps + 1);
        const QImage filled = MTestMainWindow::layerPixels(canvas());
        undo->undo();
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(canvas()->selection()->hasSelection());
        QCOMPARE(canvas()->selection()->path().isEmpty(), wand);
        QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(undo->count(), steps + 1);
        const QImage inverted = MTestMainWindow::layerPixels(canvas());
        undo->undo();
        QCOMPARE(MTestMainWindow::layerPixels(canvas()), drawn);

        // Every pixel is filled once: by the selection or by its inverse. A
        // rectangle's edge may be shared, a pixel partly inside each.
        const QRectF painted = canvas()->paper()->paintedRect();
        // The rectangle's edges in image pixels: the document point minus the painted rect's
        // top-left. If that top-left were (-200, -150), the left edge would fall at x = 150.
        const QRectF edge(QPointF(-50, -30) - painted.topLeft(), QSizeF(100, 60));
        int inside = 0;
        int outside = 0;
        int both = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const bool first = filled.pixel(x, y) != drawn.pixel(x, y);
                const bool second = inverted.pixel(x, y) != drawn.pixel(x, y);
                inside += first;
                outside += second;
                // For the rectangle, the band is 2 pixels on either side of each edge line, taken
                // across the whole image.
                const bool nearEdge = !wand
                                      && (qAbs(x + 0.5 - edge.left()) < 2 || qAbs(x + 0.5 - edge.right()) < 2
                                          || qAbs(y + 0.5 - edge.top()) < 2 || qAbs(y + 0.5 - edge.bottom()) < 2);
                // Counted when both fills changed a pixel or neither did; either way the two fills
                // did not split that pixel between them.
                if (first == second && !nearEdge)
                    ++both;
            }
        }
        // Both fills must cover well over 5000 pixels, so neither selection is empty or tiny.
        QVERIFY2(inside > 5000 && outside > 5000, qPrintable(QStringLiteral("%1 %2").arg(inside).arg(outside)));
        QCOMPARE(both, 0);
        const QRgb orange = MTestCanvas::premultiplied(QColor(240, 150, 20));
        // Maps a document point to an image pixel the same way: subtract the painted rect's
        // top-left and round.
        const auto at = [&painted](const QImage &image, const QPointF &p) {
            return image.pixel((p - painted.topLeft()).toPoint());
        };
        QCOMPARE(at(filled, QPointF(0, 0)), orange);
        QCOMPARE(qAlpha(at(filled, QPointF(-150, -100))), 0);
        QCOMPARE(qAlpha(at(inverted, QPointF(0, 0))), 0);
        QCOMPARE(at(inverted, QPointF(-150, -100)), orange);

        // Back to the first selection, stroked along its edge.
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        action("actionStrokeSelection")->trigger();
        QCOMPARE(undo->count(), steps + 1);
        const QImage stroked = MTestMainWindow::layerPixels(canvas());
        QVERIFY(at(stroked, onEdge) != at(drawn, onEdge));
        QCOMPARE(at(stroked, QPointF(0, 0)), at(drawn, QPointF(0, 0)));
        QCOMPARE(at(stroked, QPointF(-150, -100)), at(drawn, QPointF(-150, -100)));
        // Undoing and resetting leaves the drawn square and no selection for the next tests.
        undo->undo();
        window->tools()->tool<MSelectionTool>(MTool::SelectionTool)->resetSelection();
    }

    // The painter opens the fill bar's pattern list and sees each pattern's
    // own picture in its row, not only its name.
    void thePatternListShowsEachPicture()
    {
        choose("actionFillTool", MTool::FillTool);
        auto *patterns = bar("fillToolBar")->findChild<QComboBox *>(QStringLiteral("patternBox"));
        QVERIFY(patterns);
        QAbstractItemView *list = patterns->view();
        patterns->showPopup();
        QTRY_VERIFY(list->isVisible());
        // The rows are grabbed while the popup is open; the popup is closed right after.
        const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        MTestScreenshot::keep(list->window()->grab(), QStringLiteral("kalmidraw-pattern-list.png"));
        patterns->hidePopup();

        MPatternList *patternList = window->libraries()->patterns();
        // Combo rows match the library's patterns one for one, by index.
        QCOMPARE(patterns->count(), patternList->count());
        int pictures = 0;
        for (int row = 0; row < patterns->count(); ++row) {
            const QImage image = patternList->at(row)->image();
            // A pattern with no image is skipped; the final count requires exactly one such
            // pattern.
            if (image.isNull())
                continue;
            // The row's rectangle is clipped to the grabbed viewport before its pixels are copied.
            const QRect rowRect = list->visualRect(patterns->model()->index(row, 0)) & shown.rect();
            QVERIFY2(containsPicture(shown.copy(rowRect), image), qPrintable(patterns->itemText(row)));
            ++pictures;
        }
        QCOMPARE(pictures, patternList->count() - 1);
    }

    // However the selection goes, the ants' clock stops with it: with
    // nothing to outline it asks for no frames.
    void theAntsStopWithTheSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the document's clip path reset") << QStringLiteral("clip path");
        QTest::newRow("Reset selection from the menu") << QStringLiteral("menu");
        QTest::newRow("the selection tool chosen after the clip path reset")
            << QStringLiteral("tool after clip path");
        QTest::newRow("File > New") << QStringLiteral("new");
    }

    void theAntsStopWithTheSelection()
    {
        QFETCH(QString, how);
        MAnimFrame *ants = window->tools()->tool<MSelectionTool>(MTool::SelectionTool)->animFrame();
        choose("actionSelectionTool", MTool::SelectionTool);
        drag(QPointF(-100, -80), QPointF(100, 80));
        QVERIFY(!canvas()->selection()->path().isEmpty());
        // A fresh rectangle starts the ants' timer before each way of clearing it is tried.
        QVERIFY(ants->timer()->isActive());
        if (how == QLatin1String("clip path")) {
            canvas()->resetClipPath();
        } else if (how == QLatin1String("menu")) {
            action("actionResetSelection")->trigger();
        } else if (how == QLatin1String("tool after clip path")) {
            choose("actionBrushTool", MTool::BrushTool);
            canvas()->resetClipPath();
            choose("actionSelectionTool", MTool::SelectionTool);
        } else {
            // canvas() asks the view each time, so after a new document the checks below read the
            // new canvas's selection.
            QVERIFY(MTestMainWindow::newDocument(window.get(), QSize(W, H)));
            choose("actionSelectionTool", MTool::SelectionTool);
        }
        QVERIFY(canvas()->selection()->path().isEmpty());
        // Both the timer and the frame's started state must stop, so nothing asks for frames.
        QVERIFY2(!ants->timer()->isActive(), "the ants' clock runs with nothing selected");
        QVERIFY(!ants->isStarted());
    }
};

// Creates the application, runs initMain first, then runs the slots in order.
QTEST_MAIN(TestSelectionAndFill)
#include "tst_selectionandfill.moc"
