// The marching ants of a selection over a painting in the real window: a step
// of the ants draws only the outline again, over the picture kept from the
// frames before. What the window then shows is what a whole new frame draws,
// pixel for pixel, after whatever changed the picture while the ants ran (a
// stroke of the outline, its undo, hidden layers, a zoom, a scroll); the
// dashes move along the outline and nothing away from it changes.

#include "manimframe.h"
#include "mcanvas.h"
#include "menumedit.h"
#include "mmainwindow.h"
#include "mselection.h"
#include "mselectiontool.h"
#include "msettings.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtestview.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestRestingAntsEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MCanvas *canvas() const { return m_painting.canvas(); }
    MWidget *view() const { return m_painting.view(); }
    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(name); }
    MAnimFrame *ants() const
    {
        return m_painting.window()->tools()->tool<MSelectionTool>(MTool::SelectionTool)->animFrame();
    }

    // What the window shows of the view now: read, not drawn again.
    QImage shown() const { return MTestView::lastFrame(view()).convertToFormat(QImage::Format_RGB32); }

    // Runs the event loop until no frame has come for a while, after at
    // least one when a frame is due.
    bool settled(bool frameDue = true)
    {
        QSignalSpy frames(view(), &QOpenGLWidget::frameSwapped);
        for (int i = 0; i < 100; ++i) {
            const int before = frames.count();
            QTest::qWait(300);
            if ((frames.count() > 0 || !frameDue) && frames.count() == before)
                return true;
        }
        return false;
    }

    // What a whole new frame draws now. It is asked as the ants' steps ask,
    // so that it keeps its picture for their next step however slowly the
    // test came to it.
    QImage wholeFrame()
    {
        view()->repaintOverlay(QRegion());
        view()->repaintView();
        return settled() ? shown() : QImage();
    }

    static QString firstDifference(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return QStringLiteral("the sizes differ");
        int count = 0;
        QPoint first;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                    first = QPoint(x, y);
        return count == 0 ? QString()
                          : QStringLiteral("%1 pixels differ, the first at %2, %3 (%4 against %5)")
                                .arg(count)
                                .arg(first.x())
                                .arg(first.y())
                                .arg(a.pixel(first), 8, 16)
                                .arg(b.pixel(first), 8, 16);
    }

    // The pixels that differ between two pictures of the same size; strayed
    // counts those away from the selection's outline.
    int movedPixels(const QImage &before, const QImage &after, int *strayed) const
    {
        int moved = 0;
        const QPainterPath outline = view()->transform()->mapPath(canvas()->selection()->path());
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++moved;
                    *strayed += !outline.intersects(QRectF(x - 2.0, y - 2.0, 5.0, 5.0));
                }
            }
        }
        return moved;
    }

    void select(int shape, const QPointF &from, const QPointF &to)
    {
        action("actionSelectionTool")->trigger();
        auto *edit = m_painting.window()->findChild<MEnumEdit *>(QStringLiteral("selectionShapeEdit"));
        QVERIFY(edit);
        QComboBox *shapes = edit->findChild<QComboBox *>();
        shapes->setCurrentIndex(shapes->findData(shape));
        QVERIFY(MTestMainWindow::drag(view(), from, to));
        shapes->setCurrentIndex(shapes->findData(int(MSelectionTool::RectangleSelection)));
        QVERIFY(!canvas()->selection()->path().isEmpty());
        QVERIFY(ants()->isStarted());
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(400, 300)));
        m_painting.paintWith(10, 0.5, QColor(30, 60, 200));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-180, -120), QPointF(170, 110)));
        action("actionNewLayer")->trigger();
        m_painting.paintWith(4, 1.0, QColor(220, 40, 30));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-170, 120), QPointF(180, -100)));
        QTRY_VERIFY_WITH_TIMEOUT(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 1000,
                                 30000);
        // What Stroke selection paints the outline with.
        m_painting.paintWith(3, 1.0, QColor(20, 160, 60));
    }

    void cleanupTestCase() { m_painting.close(); }

    void theAntsShowTheRightPicture_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("rotation");
        const int rectangle = MSelectionTool::RectangleSelection;
        const int ellipse = MSelectionTool::EllipseSelection;
        QTest::newRow("nothing, a rectangle") << QString() << rectangle << 0.0;
        QTest::newRow("nothing, an ellipse in a turned view") << QString() << ellipse << 30.0;
        QTest::newRow("a stroke along the outline") << QStringLiteral("stroke") << ellipse << 0.0;
        QTest::newRow("an undo") << QStringLiteral("undo") << rectangle << 0.0;
        QTest::newRow("layers hidden") << QStringLiteral("hide") << ellipse << 0.0;
        QTest::newRow("a zoom") << QStringLiteral("zoom") << rectangle << 0.0;
        QTest::newRow("a scroll") << QStringLiteral("scroll") << ellipse << 0.0;
    }

    void theAntsShowTheRightPicture()
    {
        QFETCH(QString, change);
        QFETCH(int, shape);
        QFETCH(double, rotation);
        view()->setRotation(rotation);
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        select(shape, QPointF(-120.3, -80.6), QPointF(90.4, 70.2));
        if (change == QLatin1String("undo"))
            action("actionStrokeSelection")->trigger();
        // Steps of the ants draw the outline alone.
        int before = view()->overlayFrameCount();
        QTRY_VERIFY2_WITH_TIMEOUT(view()->overlayFrameCount() >= before + 2,
                                  qPrintable(QStringLiteral("%1 steps drew the outline alone")
                                                 .arg(view()->overlayFrameCount() - before)),
                                  10000);

        // The change, while the ants run, and a step of theirs asked for
        // before its frame came.
        if (change == QLatin1String("stroke")) {
            action("actionStrokeSelection")->trigger();
        } else if (change == QLatin1String("undo")) {
            action("actionUndo")->trigger();
        } else if (change == QLatin1String("hide")) {
            action("actionHideLayersExcept")->trigger();
        } else if (change == QLatin1String("zoom")) {
            view()->setScale(view()->scale() * 1.3);
        } else if (change == QLatin1String("scroll")) {
            view()->setTranslation(view()->translation() + QPointF(37, -21));
        }
        QVERIFY(QMetaObject::invokeMethod(ants(), "animate"));
        ants()->timer()->stop();
        QVERIFY(settled(false));
        const QImage changed = shown();
        const QImage whole = wholeFrame();
        QVERIFY(!whole.isNull());
        QString difference = firstDifference(changed, whole);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("after the change: ") + difference));

        // One step: the outline alone is drawn again, the dashes move along
        // it, and the picture is a whole frame's.
        before = view()->overlayFrameCount();
        QVERIFY(QMetaObject::invokeMethod(ants(), "animate"));
        QVERIFY(settled());
        const QImage stepped = shown();
        QCOMPARE(view()->overlayFrameCount(), before + 1);
        MTestScreenshot::keep(stepped, QStringLiteral("resting-ants-%1.png").arg(QTest::currentDataTag()).replace(
                                           QLatin1Char(' '), QLatin1Char('-')));
        const QImage wholeAfter = wholeFrame();
        difference = firstDifference(stepped, wholeAfter);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("after a step: ") + difference));
        int strayed = 0;
        const int moved = movedPixels(whole, stepped, &strayed);
        QVERIFY2(moved > 20, qPrintable(QStringLiteral("the ants moved over %1 pixels").arg(moved)));
        QCOMPARE(strayed, 0);

        ants()->set_isStarted(true);
        if (change == QLatin1String("hide") || change == QLatin1String("stroke"))
            action("actionUndo")->trigger();
        canvas()->resetClipPath();
        QVERIFY(!ants()->isStarted());
        view()->setRotation(0.0);
        view()->fitToView();
        QVERIFY(MTestMainWindow::zoomSettled(view()));
    }

    // A step draws again only what lies on the outline: every tool and
    // control keeps to the step's clip, so away from the outline the frame
    // target holds what it held, the layer list's thumbnails among it.
    void aStepKeepsToTheOutline()
    {
        QVERIFY(MSettings::instance()->showThumbnails());
        select(MSelectionTool::RectangleSelection, QPointF(-60.3, -40.6), QPointF(50.4, 30.2));
        int before = view()->overlayFrameCount();
        QTRY_VERIFY_WITH_TIMEOUT(view()->overlayFrameCount() >= before + 2, 10000);
        ants()->timer()->stop();
        QVERIFY(settled(false));
        const QImage held = MTestView::frameTarget(view());
        QVERIFY(!held.isNull());
        before = view()->overlayFrameCount();
        QVERIFY(QMetaObject::invokeMethod(ants(), "animate"));
        QVERIFY(settled());
        QCOMPARE(view()->overlayFrameCount(), before + 1);
        const QImage stepped = MTestView::frameTarget(view());
        QCOMPARE(stepped.size(), held.size());
        int strayed = 0;
        const int moved = movedPixels(held, stepped, &strayed);
        QVERIFY2(moved > 20, qPrintable(QStringLiteral("the ants moved over %1 pixels").arg(moved)));
        QVERIFY2(strayed == 0, qPrintable(QStringLiteral("%1 pixels away from the outline changed").arg(strayed)));
        canvas()->resetClipPath();
    }

    // A hidden window's ants draw nothing.
    void aHiddenWindowDrawsNoAnts()
    {
        select(MSelectionTool::RectangleSelection, QPointF(-100, -70), QPointF(90, 60));
        m_painting.window()->hide();
        QSignalSpy frames(view(), &QOpenGLWidget::frameSwapped);
        const int before = view()->overlayFrameCount();
        const int offset = ants()->dashOffset;
        QTRY_VERIFY(ants()->dashOffset != offset);
        QTest::qWait(500);
        QCOMPARE(view()->overlayFrameCount(), before);
        QCOMPARE(frames.count(), 0);
        m_painting.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_painting.window()));
        QTRY_VERIFY_WITH_TIMEOUT(view()->overlayFrameCount() >= before + 2, 10000);
        canvas()->resetClipPath();
    }
};

QTEST_MAIN(TestRestingAntsEndToEnd)
#include "tst_restingantsendtoend.moc"
