/*
 * Tests the layer strip of a document view of three layers: where its squares, icons, badge and
 * opacity bar sit at each view edge, what the GPU draws in the thumbnails, how clicks select,
 * hide, lock and ask for the properties dialog, and how a drag scrolls the strip within its
 * limits. Each test calls makeView itself, after any setting it needs before the view exists, and
 * cleanup destroys the view, so no document carries over between tests. init puts back the
 * thumbnail settings that single tests change.
 */
#include "mcanvas.h"
#include "mevent.h"
#include "mlayerlistcontrol.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Set as the default document size in initTestCase; the thumbnail checks rely on its 2:1 shape,
// which fits a 70 pixel square as 70x35.
constexpr QSize documentSize(100, 50);
constexpr int viewWidth = 600;
constexpr int viewHeight = 400;

using MTestView::click;
using MTestView::mouse;

// Alpha is ignored and each colour channel may differ by the tolerance, because blended GPU pixels
// rarely match an exact value.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

class TestMLayerListControl : public QObject
{
    Q_OBJECT

public:
    // Called by the test main before the application object exists, so the shared GL contexts are
    // prepared first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MWidget> view;
    // Non-owning: points into the view's own controls, and is found again by each makeView.
    MLayerListControl *control = nullptr;

    // A shown view of a document of three layers, the top one current.
    void makeView()
    {
        view.reset(new MTestDocumentView);
        view->resize(viewWidth, viewHeight);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Layers can only be appended once the canvas has GL and a current layer, so this waits
        // for both before going on.
        QTRY_VERIFY(view->canvas()->isGlReady() && view->canvas()->layers()->current());
        MCanvas *canvas = view->canvas();
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        QCOMPARE(canvas->layers()->count(), 3);
        control = nullptr;
        // Keeps the first MLayerListControl found; qobject_cast gives null for every other
        // control, which leaves control unchanged.
        for (MControl *c : view->controls())
            control = control ? control : qobject_cast<MLayerListControl *>(c);
        QVERIFY(control);
    }

private slots:
    void initTestCase()
    {
        // OpenGL is set up once for the whole run, before any view is built.
        QVERIFY(MOpenGL::instance()->initialize());
        MSettings *settings = MSettings::instance();
        settings->set_defaultWidth(documentSize.width());
        settings->set_defaultHeight(documentSize.height());
        settings->set_textDuration(0);
    }

    void init()
    {
        MSettings *settings = MSettings::instance();
        // Reset before every test because geometryAtEachEdge moves the strip, dragScrollsAndClamps
        // enlarges the squares and thumbnailsByPixels turns the thumbnails off.
        settings->set_thumbnailPosition(0);
        settings->set_thumbnailSize(70);
        settings->set_showThumbnails(true);
        settings->set_showThumbnailsNamesOnly(false);
    }

    // Destroying the view here gives the next test a fresh document and undo stack.
    void cleanup() { view.reset(); }

    void geometryAtEachEdge_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QRectF>("top");    // the top-most layer's square
        QTest::addColumn<QRectF>("bottom"); // the bottom layer's square
        QTest::addColumn<QRectF>("lock");   // the lock icon of the top-most square
        // Squares of 70, a margin of 10 and a step of 75: on the left edge the bottom layer (row
        // 0) is two steps below the top one, 10 + 2 * 75 = 160, and the lock icon starts 3 past
        // the square's right edge, 80 + 3 = 83.
        QTest::newRow("left") << 0 << QRectF(10, 10, 70, 70) << QRectF(10, 160, 70, 70) << QRectF(83, 29, 16, 16);
        QTest::newRow("top") << 1 << QRectF(10, 10, 70, 70) << QRectF(160, 10, 70, 70) << QRectF(29, 83, 16, 16);
        // On the right edge the square starts at 600 - 10 - 70 = 520 and the icon sits 3 before
        // it, 520 - 3 - 16 = 501.
        QTest::newRow("right") << 2 << QRectF(520, 10, 70, 70) << QRectF(520, 160, 70, 70) << QRectF(501, 29, 16, 16);
        QTest::newRow("bottom") << 3 << QRectF(10, 320, 70, 70) << QRectF(160, 320, 70, 70) << QRectF(29, 301, 16, 16);
    }

    void geometryAtEachEdge()
    {
        QFETCH(int, position);
        QFETCH(QRectF, top);
        QFETCH(QRectF, bottom);
        QFETCH(QRectF, lock);
        makeView();
        // Changed after the view is built: the control has to follow the setting while it is
        // running.
        MSettings::instance()->set_thumbnailPosition(position);
        QCOMPARE(control->position(), position);
        // Row 2 is the top-most layer and row 0 the bottom one.
        QCOMPARE(control->squareRect(2), top);
        QCOMPARE(control->squareRect(0), bottom);
        QCOMPARE(control->iconRect(top, MLayerListControl::LockIcon), lock);
        // A 16x16 badge inset 3 from the square's bottom-right corner: 3 + 16 = 19.
        QCOMPARE(control->badgeRect(top), QRectF(top.right() - 19, top.bottom() - 19, 16, 16));
        QCOMPARE(control->opacityBarRect(top, 0.5), QRectF(top.left() + 3, top.bottom() - 4, 32, 3));
        // The strip's rectangle spans exactly from the first square to the last.
        QCOMPARE(control->rect(), top.united(bottom));
    }

    // The thumbnails come from the GPU: each square shows its own layer over
    // its background, pink for a hidden or locked layer.
    void thumbnailsByPixels()
    {
        makeView();
        MCanvas *canvas = view->canvas();
        // The layers are painted on the GPU, so the canvas context has to be current first.
        canvas->makeCurrent();
        const QRect all = canvas->paper()->paintedRect().toRect();
        // Red over the top-left 50x50 of the paper, the left half of the 100x50 document.
        MTestCanvas::paintRect(canvas->layers()->at(2), QRect(all.topLeft(), QSize(50, 50)), qRgba(255, 0, 0, 255));
        MTestCanvas::paintRect(canvas->layers()->at(1), all, qRgba(0, 0, 255, 255));
        // The bottom layer is locked but stays visible, so its pink comes from the lock alone.
        canvas->layers()->at(0)->setLocked(true);
        // Lets the view repaint before its framebuffer is grabbed.
        QCoreApplication::processEvents();
        const QImage frame = view->grabFramebuffer();
        const QRectF top = control->squareRect(2);
        // A 100x50 document fitted in 70: 70x35 centred, the left half red.
        QVERIFY(near(frame.pixel(QPointF(top.center() + QPointF(-17, 0)).toPoint()), qRgb(255, 0, 0)));
        // 17 pixels right of the centre lies in the unpainted right half of the thumbnail.
        QVERIFY(near(frame.pixel(QPointF(top.center() + QPointF(17, 0)).toPoint()), qRgb(255, 255, 255)));
        // 30 above the centre is outside the 35 pixel tall thumbnail, on the current square's
        // background.
        QVERIFY(near(frame.pixel(QPointF(top.center() + QPointF(0, -30)).toPoint()), qRgb(255, 255, 255)));
        const QRectF middle = control->squareRect(1);
        QVERIFY(near(frame.pixel(middle.center().toPoint()), qRgb(0, 0, 255)));
        // The unselected background: #eeeeee at 0.8 over the view's own.
        QVERIFY(!near(frame.pixel(QPointF(middle.center() + QPointF(0, -30)).toPoint()), qRgb(255, 255, 255)));
        const QRectF bottom = control->squareRect(0);
        double opacity = 0;
        QCOMPARE(control->squareColor(0, &opacity), QColor(255, 200, 200));
        // Again 30 above the centre, so the pixel is the locked square's background and not its
        // thumbnail.
        const QRgb pink = frame.pixel(QPointF(bottom.center() + QPointF(0, -30)).toPoint());
        QVERIFY2(qRed(pink) > qGreen(pink) + 20, "a locked layer's background is pink");

        // The current layer stays pink once hidden.
        canvas->layers()->at(2)->setVisible(false);
        QCOMPARE(control->squareColor(2, &opacity), QColor(255, 200, 200));
        // A hidden current layer is drawn at full opacity.
        QCOMPARE(opacity, 1.0);

        // The opacity bar follows the layer's opacity.
        canvas->layers()->at(1)->setOpacity(0.5);
        QCoreApplication::processEvents();
        const QImage bar = view->grabFramebuffer();
        const QRectF barRect = control->opacityBarRect(middle, 0.5);
        // Loose thresholds, because the bar is blended over the square's background.
        const auto blue = [](QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 90 && qGreen(pixel) < 170; };
        QVERIFY(blue(bar.pixel(barRect.center().toPoint())));
        // A point 6 pixels past the bar's right end must not be blue.
        QVERIFY(!blue(bar.pixel(QPointF(barRect.right() + 6, barRect.center().y()).toPoint())));

        MSettings::instance()->set_showThumbnails(false);
        QCoreApplication::processEvents();
        const QImage off = view->grabFramebuffer();
        // With the thumbnails turned off, nothing blue is left where the bar was.
        QVERIFY(!blue(off.pixel(barRect.center().toPoint())));
    }

    void clicksSelectAndToggle()
    {
        makeView();
        MCanvas *canvas = view->canvas();
        MUndoStack *undo = canvas->undoStack();
        // Counted after makeView, whose appended layers may already have left steps on the stack.
        const int steps = undo->count();
        click(view.get(), control->squareRect(0).center());
        // Selecting a layer adds no undo step: only the visibility and lock clicks below are
        // counted.
        QCOMPARE(canvas->layers()->currentRow(), 0);
        const QRectF square = control->squareRect(0);
        click(view.get(), control->iconRect(square, MLayerListControl::VisibilityIcon).center());
        QVERIFY(!canvas->layers()->at(0)->visible());
        click(view.get(), control->iconRect(square, MLayerListControl::LockIcon).center());
        QVERIFY(canvas->layers()->at(0)->locked());
        QCOMPARE(undo->count(), steps + 2);
        // Undone in reverse order: the lock first, then the visibility.
        undo->undo();
        QVERIFY(!canvas->layers()->at(0)->locked());
        undo->undo();
        QVERIFY(canvas->layers()->at(0)->visible());
        QVERIFY(canvas->layers()->at(1)->visible() && canvas->layers()->at(2)->visible());
        // Beside the strip the press goes on to the tools.
        MEvent beside;
        beside.type = MEvent::Press;
        beside.viewPosition = QPointF(300, 300);
        // (300, 300) is far from the strip along the left edge, so the control declines the press
        // and the tools get it.
        QVERIFY(!control->mousePressEvent(&beside));
    }

    // The current layer's pencil icon and a double click on any layer both
    // open that layer's properties; Ok is one undo step on it.
    void editIconAndDoubleClickAskForTheDialog_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("currentRow");
        // The pencil icon is offered only on the current layer, so row 1 is made current.
        QTest::newRow("edit icon") << false << 1;
        QTest::newRow("double click on another layer") << true << 2;
    }

    // The dialog belongs to a higher floor: the view only asks for it.
    void editIconAndDoubleClickAskForTheDialog()
    {
        QFETCH(bool, doubleClick);
        QFETCH(int, currentRow);
        makeView();
        MCanvas *canvas = view->canvas();
        // The current row is set before the spy, so only the request counts.
        canvas->layers()->setCurrentRow(currentRow);
        const int steps = canvas->undoStack()->count();
        QSignalSpy asked(view.get(), &MWidget::editLayer);
        const QRectF square = control->squareRect(1);
        if (doubleClick) {
            const QPointF at = square.center();
            // The event order Qt delivers for a double click: press, release, double click,
            // release.
            mouse(view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            mouse(view.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            mouse(view.get(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
            mouse(view.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        } else {
            click(view.get(), control->iconRect(square, MLayerListControl::EditIcon).center());
        }
        QCOMPARE(asked.count(), 1);
        // The signal's first argument is the row that was asked for.
        QCOMPARE(asked.at(0).at(0).toInt(), 1);
        // Asking for the dialog records nothing on the undo stack.
        QCOMPARE(canvas->undoStack()->count(), steps);
    }

    void dragScrollsAndClamps()
    {
        // Set before makeView, since the squares get their size when the view is built.
        MSettings::instance()->set_thumbnailSize(128);
        makeView();
        MCanvas *canvas = view->canvas();
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer(); // five squares of 128 along a 400 view
        // Five squares with a step of 133: the strip runs from 10 to 4 * 133 + 128 + 10 plus a
        // margin of 10, and 400 of it fits in the view, so the maximum offset is 280.
        QCOMPARE(control->maximumOffset(), 4 * 133 + 128 + 10 - 400 + 10);
        canvas->layers()->setCurrentRow(4);
        const QPointF start = control->squareRect(4).center();
        mouse(view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const int before = control->offset();
        // The view smooths the pointer: most of an 80 pixel drag arrives.
        for (int i = 1; i <= 20; ++i)
            mouse(view.get(), QEvent::MouseMove, start - QPointF(0, 4 * i), Qt::NoButton, Qt::LeftButton);
        mouse(view.get(), QEvent::MouseButtonRelease, start - QPointF(0, 80), Qt::LeftButton, Qt::NoButton);
        QVERIFY2(control->offset() > before + 40 && control->offset() <= before + 80,
                 qPrintable(QString::number(control->offset() - before)));
        mouse(view.get(), QEvent::MouseButtonPress, control->squareRect(3).center(), Qt::LeftButton, Qt::LeftButton);
        // 2000 pixels of drag, far more than the maximum offset, so the offset has to stop at its
        // limit.
        for (int i = 1; i <= 20; ++i)
            mouse(view.get(), QEvent::MouseMove, control->squareRect(3).center() - QPointF(0, 100 * i), Qt::NoButton,
                  Qt::LeftButton);
        mouse(view.get(), QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
        // A frame is drawn before the offset is read.
        view->grabFramebuffer();
        QCOMPARE(control->offset(), control->maximumOffset());

        // Making the top-most layer current brings its square back.
        canvas->layers()->setCurrentRow(0);
        canvas->layers()->setCurrentRow(4);
        QCOMPARE(control->offset(), 10);
        QVERIFY(control->isOnScreen(control->squareRect(4)));
    }
};

QTEST_MAIN(TestMLayerListControl)
#include "tst_mlayerlistcontrol.moc"
