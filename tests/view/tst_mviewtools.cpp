/*
 * Tests the pan, rotate and zoom tools against a document view by checking how each gesture
 * changes the view's transform, its cursor and the text the rotate tool paints. Each test gets a
 * fresh view, 400 by 300 and translated by 200, 150, and a new registry whose widget is that view.
 * Most tests send tool events straight to a tool through gesture(); one sends real mouse events to
 * the view instead. TextRecorder stands in as a paint device that records only the text drawn on
 * it.
 */
#include "mcanvas.h"
#include "mevent.h"
#include "mpantool.h"
#include "mrotatetool.h"
#include "msettings.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwidget.h"
#include "mzoomtool.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Builds an initialised event that carries only a type and a view position.
MEvent at(int type, const QPointF &viewPosition)
{
    MEvent e;
    e.init();
    e.type = type;
    e.viewPosition = viewPosition;
    return e;
}

// Drives a tool through a gesture of view positions: press, moves, release.
void gesture(MTool *tool, const QVector<QPointF> &positions)
{
    // A refused press fails the test and ends the helper before any move is sent. The release
    // repeats the last position, so a single-position gesture has a press and a release but no
    // moves.
    MEvent press = at(MEvent::Press, positions.first());
    QVERIFY(tool->mousePressEvent(&press));
    for (int i = 1; i < positions.size(); ++i) {
        MEvent move = at(MEvent::Move, positions.at(i));
        tool->mouseMoveEvent(&move);
    }
    MEvent release = at(MEvent::Release, positions.last());
    tool->mouseReleaseEvent(&release);
}

// Keeps the texts painted on it.
class TextRecorder : public QPaintDevice
{
public:
    // Each drawn text item, in the order it was painted.
    QStringList texts;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // Reports a fixed 1000 by 1000 device at 96 dpi and pixel ratio one, with 32-bit depth; any
    // other metric is 1.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio times its fixed scale here; with a ratio of one that is the
            // scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    // Accepts every drawing call but keeps only text items, which it appends to the owning
    // device's list.
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *device)
            : m_device(device)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_device->texts << item.text(); }
        Type type() const override { return User; }

    private:
        TextRecorder *m_device;
    };
    // Mutable because the const paintEngine() hands out a non-const pointer to it.
    mutable Engine m_engine{this};
};

} // namespace

class TestMViewTools : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object is created.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MWidget> view;
    std::unique_ptr<MTools> registry;

    MTransform *transform() const { return view->transform(); }
    // The centre of the paper's painted rect, mapped into view coordinates.
    QPointF shownCentre() const { return transform()->map(view->canvas()->paper()->paintedRect().center()); }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(100, 80)));
        // The layer thumbnails along the view's edge would take the
        // gestures aimed at the view's corner.
        MSettings::instance()->set_showThumbnails(false);
    }

    // The translation is set before the registry exists, so every test starts from a known 200,
    // 150, scale one and no rotation.
    void init()
    {
        view.reset(new MTestDocumentView);
        view->resize(400, 300);
        transform()->setTranslation(QPointF(200, 150));
        registry.reset(new MTools);
        registry->set_widget(view.get());
    }

    void cleanup()
    {
        // The registry goes first, while the view it points at still exists; the view is then shut
        // down before it is deleted.
        registry.reset();
        view->shutDown();
        view.reset();
    }

    void panMovesByWholePixels_data()
    {
        QTest::addColumn<QVector<QPointF>>("positions");
        QTest::addColumn<QPointF>("moved");
        // A half-pixel step moves one pixel, but 0.4 and minus 0.5 move nothing. In the drag row
        // the steps are 20, -5 and then -50.6, 35, which rounds to -51, 35; together they give
        // -31, 30.
        QTest::newRow("half a pixel moves one") << QVector<QPointF>{{10, 10}, {10.5, 10}} << QPointF(1, 0);
        QTest::newRow("0.4 does not move") << QVector<QPointF>{{10, 10}, {10.4, 10}} << QPointF(0, 0);
        // Three 0.4 steps each round to nothing, although their 1.2 total would round to one.
        QTest::newRow("each move measures from the last position")
            << QVector<QPointF>{{10, 10}, {10.4, 10}, {10.8, 10}, {11.2, 10}} << QPointF(0, 0);
        QTest::newRow("minus half a pixel rounds up to nothing") << QVector<QPointF>{{10, 10}, {9.5, 10}} << QPointF(0, 0);
        QTest::newRow("drag") << QVector<QPointF>{{10, 10}, {30, 5}, {-20.6, 40}} << QPointF(-31, 30);
    }

    void panMovesByWholePixels()
    {
        QFETCH(QVector<QPointF>, positions);
        QFETCH(QPointF, moved);
        MPanTool pan;
        registry->setTool(&pan);
        QCOMPARE(pan.toolId(), int(MTool::PanTool));
        const QPointF before = transform()->translation();
        const double scale = transform()->scale();
        gesture(&pan, positions);
        QCOMPARE(transform()->translation() - before, moved);
        // Panning must never touch the scale.
        QCOMPARE(transform()->scale(), scale);
    }

    void panThroughTheViewWithHandCursors()
    {
        QMainWindow window;
        auto *action = new QAction(&window);
        action->setObjectName(QStringLiteral("actionPanTool"));
        action->setCheckable(true);
        window.addAction(action);
        // The brush tool's action, so that choosing the pan tool switches the brush off.
        auto *brushAction = new QAction(&window);
        brushAction->setObjectName(QStringLiteral("actionBrushTool"));
        brushAction->setCheckable(true);
        window.addAction(brushAction);
        MTools *tools = registry.get();
        // The registry is given the window holding both checkable actions. Triggering the pan
        // action must then make the pan tool current.
        tools->init(&window);
        action->trigger();
        QCOMPARE(tools->currentToolId(), int(MTool::PanTool));
        QVERIFY(tools->updateCursor(QPointF(50, 50), 1.0));
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
        const QPointF before = transform()->translation();
        auto send = [this](QEvent::Type type, const QPointF &p, Qt::MouseButtons buttons) {
            // The event's button is always left; only the buttons argument shows whether it is
            // held.
            QMouseEvent e(type, p, view->mapToGlobal(p.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(view.get(), &e);
        };
        send(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton);
        QCOMPARE(view->cursor().shape(), Qt::ClosedHandCursor);
        // Ten moves of ten pixels each, 100 in all from the press.
        for (int x = 60; x <= 150; x += 10)
            send(QEvent::MouseMove, QPointF(x, 50), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(150, 50), Qt::NoButton);
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
        // The view hands the tool its samples as they come: the canvas follows
        // the pointer along the drag, never past it.
        const QPointF moved = transform()->translation() - before;
        QCOMPARE(moved.y(), 0.0);
        QVERIFY2(moved.x() >= 50 && moved.x() <= 100, qPrintable(QString::number(moved.x())));
    }

    void rotateFollowsThePointerAroundTheCanvasCentre_data()
    {
        QTest::addColumn<double>("turn"); // degrees the pointer travels, clockwise on screen
        QTest::addColumn<double>("added");
        QTest::newRow("quarter clockwise") << 90.0 << 90.0;
        QTest::newRow("full turn clockwise") << 360.0 << 360.0;
        QTest::newRow("small step back") << -10.0 << -10.0;
        QTest::newRow("full turn back") << -360.0 << -360.0;
    }

    void rotateFollowsThePointerAroundTheCanvasCentre()
    {
        QFETCH(double, turn);
        QFETCH(double, added);
        // The rotation turns about the paper's centre and starts at 30 degrees. This checks that
        // the turn is added to an existing angle and that full turns are not wrapped, so 360 ends
        // at 390.
        transform()->setCentre(view->canvas()->paper()->paintedRect().center());
        transform()->setRotation(30.0);
        const QPointF c = shownCentre();
        QVector<QPointF> positions;
        // Each step covers a 36th of the turn, ten degrees for a full turn. The points sit 120
        // pixels from the shown centre, and since view y grows downwards a positive angle runs
        // clockwise.
        const int steps = 36;
        for (int i = 0; i <= steps; ++i) {
            const double a = (turn * i / steps) * M_PI / 180.0;
            positions << c + 120.0 * QPointF(std::cos(a), std::sin(a));
        }
        MRotateTool rotate;
        registry->setTool(&rotate);
        gesture(&rotate, positions);
        QVERIFY2(std::abs(transform()->rotation() - (30.0 + added)) < 1e-6,
                 qPrintable(QString::number(transform()->rotation())));
        // The shown centre must not move while turning.
        QVERIFY((shownCentre() - c).manhattanLength() < 1e-9);
    }

    void rotateShowsTheAngle_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QString>("text");
        // The shown angle folds into 0 to 180: 200 shows 160. Going past a full turn wraps it, and
        // 400.7 shows 40, so the fraction is dropped, not rounded.
        QTest::newRow("200 shows the way back") << 200.0 << QStringLiteral("160°");
        QTest::newRow("90") << 90.0 << QStringLiteral("90°");
        QTest::newRow("past a full turn") << 400.7 << QStringLiteral("40°");
        QTest::newRow("180") << 180.0 << QStringLiteral("180°");
    }

    void rotateShowsTheAngle()
    {
        QFETCH(double, rotation);
        QFETCH(QString, text);
        MRotateTool rotate;
        registry->setTool(&rotate);
        transform()->setRotation(rotation);
        // Before activate(true), painting draws no text.
        TextRecorder hidden;
        {
            QPainter p(&hidden);
            rotate.paint(&p);
        }
        QVERIFY(hidden.texts.isEmpty());
        rotate.activate(true);
        TextRecorder shown;
        {
            QPainter p(&shown);
            rotate.paint(&p);
        }
        QCOMPARE(shown.texts, QStringList{text});
        // While dragging the rotate tool leaves the cursor to the guides.
        MEvent press = at(MEvent::Press, QPointF(10, 10));
        rotate.mousePressEvent(&press);
        // During the drag updateCursor() returns false, yet the tool's own cursor is the closed
        // hand.
        QVERIFY(!rotate.updateCursor(QPointF(10, 10), 1.0));
        QCOMPARE(rotate.cursor().shape(), Qt::ClosedHandCursor);
    }

    void zoomByDragging_data()
    {
        QTest::addColumn<QVector<QPointF>>("positions");
        QTest::addColumn<double>("expected"); // times the start scale
        // From a start scale of 0.5, the rows fit a factor of one plus the drag's x plus y
        // distance over 400. So 400 right gives 2, 200 down gives 1.5, and a drag back to the
        // press gives 1.
        QTest::newRow("400 right doubles") << QVector<QPointF>{{100, 100}, {500, 100}} << 2.0;
        QTest::newRow("200 down: one and a half") << QVector<QPointF>{{100, 100}, {100, 300}} << 1.5;
        QTest::newRow("back to the press point") << QVector<QPointF>{{100, 100}, {300, 300}, {100, 100}} << 1.0;
        // The factor would be zero here, so the scale stops at the least the transform allows.
        QTest::newRow("400 left asks for nothing, gets the least")
            << QVector<QPointF>{{450, 200}, {50, 200}} << -1.0;
    }

    void zoomByDragging()
    {
        QFETCH(QVector<QPointF>, positions);
        QFETCH(double, expected);
        transform()->setScale(0.5, QPointF(0, 0));
        const QPointF centre = shownCentre();
        MZoomTool zoom;
        registry->setTool(&zoom);
        gesture(&zoom, positions);
        // A negative expected value means the clamped minimum; otherwise it is the 0.5 start times
        // the factor.
        const double wanted = expected < 0 ? MTransform::minimumScale : 0.5 * expected;
        QVERIFY2(std::abs(transform()->scale() - wanted) < 1e-6, qPrintable(QString::number(transform()->scale())));
        // Unlike the wheel, the zoom keeps the canvas centre where it is shown.
        QVERIFY((shownCentre() - centre).manhattanLength() < 1e-6);
        QVERIFY(zoom.updateCursor(QPointF(), 1.0));
        QCOMPARE(zoom.cursor().shape(), Qt::OpenHandCursor);
    }

    void withoutAViewNothingMoves()
    {
        // Without a widget, each press must still be accepted, but the view's transform keeps its
        // start values from init().
        registry->set_widget(nullptr);
        MPanTool pan;
        registry->setTool(&pan);
        MRotateTool rotate;
        registry->setTool(&rotate);
        MZoomTool zoom;
        registry->setTool(&zoom);
        for (MTool *tool : {static_cast<MTool *>(&pan), static_cast<MTool *>(&rotate), static_cast<MTool *>(&zoom)})
            gesture(tool, {{0, 0}, {50, 50}});
        QCOMPARE(transform()->translation(), QPointF(200, 150));
        QCOMPARE(transform()->scale(), 1.0);
        QCOMPARE(transform()->rotation(), 0.0);
    }
};

QTEST_MAIN(TestMViewTools)
#include "tst_mviewtools.moc"
