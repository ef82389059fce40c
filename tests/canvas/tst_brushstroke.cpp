#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mlayerfile.h"
#include "mrandom.h"
#include "mtestcanvas.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundocommand.h"
#include "mundostack.h"

#include <QDir>
#include <QMap>
#include <QPainterPath>
#include <QPolygonF>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace MTestCanvas;

namespace {
const QRectF document(-600, -300, 1200, 600);
const QRgb red = qRgba(200, 0, 0, 255);
const QColor paint(10, 20, 200);
} // namespace

// Strokes through the document's stroke entry, from the input events to the
// layer's pixels and the undo history.
class TestBrushStroke : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MCanvas> canvas;
    MTestFolder folders;
    std::unique_ptr<MBrushList> brushes;
    // The painter's colours, as a window holds them.
    std::unique_ptr<MColorList> colors;

    // A library over empty folders holds only its default brush, the current one.
    MBrush *brush() const { return brushes->currentBrush(); }
    MUndoStack *undo() const { return canvas->undoStack(); }
    // The brush and colours chosen, as the tools pass them at a press.
    MStrokePaint chosenPaint() const
    {
        return MStrokePaint{brush(), colors->currentColor(), colors->secondColor()};
    }
    MTextureLayer *layer() const { return canvas->layers()->at(0); }

    void send(int type, const QPointF &p, int pointerType = 1)
    {
        MEvent event;
        event.type = type;
        event.pointerType = pointerType;
        event.inputs[MEnum::biPositionX] = p.x();
        event.inputs[MEnum::biPositionY] = p.y();
        canvas->stroke(&event, 0, chosenPaint());
    }

    // Press, a move every 3 pixels, release: the way a pointer sends a line.
    void strokeLine(const QPointF &from, const QPointF &to, int pointerType = 1)
    {
        send(MEvent::Press, from, pointerType);
        const QPointF step = to - from;
        const int moves = int(std::ceil(std::hypot(step.x(), step.y()) / 3.0));
        for (int i = 1; i <= moves; ++i)
            send(MEvent::Move, from + step * (double(i) / moves), pointerType);
        send(MEvent::Release, to, pointerType);
    }

    // A hard round brush: inside its radius every pixel is fully painted.
    void useHardBrush(double radius)
    {
        brush()->setRadius(radius);
        brush()->setHardness(1.0);
        brush()->setBaseValue(MEnum::bsAntialiasing, MEnum::NoAntialiasing);
    }

    // The whole texture of every tile of the layer, borders included, by
    // cell; a tile without a texture holds nothing.
    QMap<QPair<int, int>, QImage> textures() const
    {
        QMap<QPair<int, int>, QImage> all;
        for (int i = 0; i < layer()->tileCount(); ++i) {
            MTextureTile *tile = layer()->tile(i);
            QImage image(tile->tileSize(), tile->tileSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (!tile->isBlank())
                image = tileImage(tile);
            all.insert(qMakePair(tile->rect().x(), tile->rect().y()), image);
        }
        return all;
    }

    // Every texel of the layer as before, a tile made since holding nothing;
    // an empty string when so, else where it is not.
    static QString sameTextures(const QMap<QPair<int, int>, QImage> &before,
                                const QMap<QPair<int, int>, QImage> &after)
    {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            QImage expected = before.value(it.key());
            if (expected.isNull()) {
                expected = QImage(it.value().size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::transparent);
            }
            int changed = 0;
            QPoint first;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    if (expected.pixel(x, y) != it.value().pixel(x, y) && changed++ == 0)
                        first = QPoint(x, y);
            if (changed > 0)
                return QStringLiteral("tile at %1, %2: %3 texels changed, the first at %4, %5")
                    .arg(it.key().first)
                    .arg(it.key().second)
                    .arg(changed)
                    .arg(first.x())
                    .arg(first.y());
        }
        return QString();
    }

    static QStringList childTexts(const MUndoCommand *command)
    {
        QStringList texts;
        for (int i = 0; i < command->childCount(); ++i)
            texts << command->child(i)->text();
        return texts;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QDir().mkpath(folders.filePath("system"));
        QDir().mkpath(folders.filePath("user"));
        brushes.reset(new MBrushList(folders.filePath("system"), folders.filePath("user")));
        QVERIFY(brush());
        canvas = createDocument(QSize(1200, 600));
        QVERIFY(canvas);
        canvas->setBrushes(brushes.get());
        colors.reset(new MColorList);
        colors->setColor(paint);
    }

    void init()
    {
        canvas->reset();
        canvas->paper()->setAutoExtent(false);
        canvas->paper()->setPaintedRect(document);
        undo()->clear();
        brush()->resetValues();
        brush()->setDescription(QStringLiteral("Round"));
        canvas->makeCurrent();
        paintRect(layer(), QRect(380, 130, 240, 40), red);
    }

    void cleanupTestCase() { canvas.reset(); }

    // One stroke over two tiles is one undo step holding a tile command per
    // tile and the painted rectangle; undo gives back the exact pixels.
    void strokeIsOneUndoStep()
    {
        useHardBrush(8.0);
        const QRect area(380, 60, 240, 120);
        const QImage before = layerImage(layer(), area);
        QSignalSpy started(canvas.get(), &MCanvas::strokeStarted);
        strokeLine(QPointF(420.5, 100.5), QPointF(580.5, 100.5));
        QVERIFY(!canvas->strokeInProgress());
        QCOMPARE(undo()->count(), 1);
        const MUndoCommand *macro = undo()->command(0);
        QCOMPARE(macro->text(), QStringLiteral("Brush stroke: Round, #0a14c8"));
        QCOMPARE(childTexts(macro), (QStringList{QStringLiteral("Update tile"), QStringLiteral("Update tile"),
                                                 QStringLiteral("Resize painted rectangle: 1200, 600")}));
        QVERIFY(canvas->strokeLayer()->touchedTiles().isEmpty());
        // The stroke colour is told once, for the colour history.
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).value<QColor>(), paint);

        const QImage after = layerImage(layer(), area);
        const QRgb painted = premultiplied(paint);
        for (int x = 420; x <= 580; ++x)
            QVERIFY2(after.pixel(x - area.left(), 100 - area.top()) == painted, qPrintable(QString::number(x)));
        // Away from the line nothing moved: the red band and the empty rows.
        QCOMPARE(after.copy(0, 150 - area.top(), area.width(), 30), before.copy(0, 150 - area.top(), area.width(), 30));
        QCOMPARE(after.copy(0, 0, area.width(), 25), before.copy(0, 0, area.width(), 25));
        // The stroke layer is empty again.
        QCOMPARE(qAlpha(pixelAt(canvas->strokeLayer(), QPoint(500, 100))), 0);

        canvas->undo();
        QCOMPARE(layerImage(layer(), area), before);
        canvas->redo();
        QCOMPARE(layerImage(layer(), area), after);
    }

    // The stroke layer lets its tiles go after a stroke over many of them
    // and keeps those of a short one; a stroke on tiles made anew paints
    // and undoes as on kept ones.
    void strokeLayerKeepsAFewTiles()
    {
        useHardBrush(8.0);
        canvas->paper()->setPaintedRect(QRectF(-4000, -300, 8000, 600));
        MTextureLayer *stroke = canvas->strokeLayer();
        strokeLine(QPointF(-3900.5, 0.5), QPointF(3900.5, 0.5));
        QCOMPARE(undo()->count(), 1);
        QVERIFY(undo()->command(0)->childCount() > 17);
        QCOMPARE(stroke->tileCount(), 0);

        const QRect area(380, 60, 240, 120);
        const QImage before = layerImage(layer(), area);
        for (int round = 0; round < 2; ++round) {
            strokeLine(QPointF(420.5, 100.5), QPointF(580.5, 100.5));
            QCOMPARE(stroke->tileCount(), 2);
            const QImage after = layerImage(layer(), area);
            for (int x = 420; x <= 580; ++x)
                QVERIFY2(after.pixel(x - area.left(), 100 - area.top()) == premultiplied(paint),
                         qPrintable(QString::number(x)));
            QCOMPARE(qAlpha(pixelAt(stroke, QPoint(500, 100))), 0);
            canvas->undo();
            QCOMPARE(layerImage(layer(), area), before);
        }
        QVERIFY_GL_CLEAN();
    }

    void eraserEndErases()
    {
        useHardBrush(6.0);
        strokeLine(QPointF(400.5, 150.5), QPointF(600.5, 150.5), 3);
        QCOMPARE(undo()->count(), 1);
        for (int x : {400, 499, 500, 600})
            QCOMPARE(pixelAt(layer(), QPoint(x, 150)), qRgba(0, 0, 0, 0));
        QCOMPARE(pixelAt(layer(), QPoint(500, 135)), red);
        canvas->undo();
        QCOMPARE(pixelAt(layer(), QPoint(500, 150)), red);
    }

    void seamless_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPoint>("shift");
        QTest::addColumn<QRect>("probe");
        // The same soft stroke across a border between cells and wholly
        // inside one cell must give the same pixels.
        QTest::newRow("across a vertical border") << QPointF(440.3, 100.6) << QPointF(560.3, 100.6) << QPoint(-300, 0)
                                                 << QRect(470, 60, 60, 80);
        QTest::newRow("across a horizontal border") << QPointF(200.3, -60.6) << QPointF(200.3, 60.6)
                                                   << QPoint(0, 200) << QRect(160, -30, 80, 60);
        QTest::newRow("across a corner") << QPointF(-40.3, -40.6) << QPointF(40.3, 40.6) << QPoint(200, 200)
                                        << QRect(-30, -30, 60, 60);
    }

    void seamless()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPoint, shift);
        QFETCH(QRect, probe);
        canvas->clear();
        canvas->reset();
        canvas->paper()->setPaintedRect(document);
        brush()->setRadius(20.0);
        strokeLine(from, to);
        strokeLine(from + shift, to + shift);
        const QImage across = layerImage(layer(), probe);
        const QImage inside = layerImage(layer(), probe.translated(shift));
        QVERIFY(qAlpha(across.pixel(probe.width() / 2, probe.height() / 2)) > 200);
        QCOMPARE_IMAGES(across, inside, 2);
    }

    void undoneStrokesLeaveEveryTexel_data()
    {
        QTest::addColumn<QPolygonF>("path");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<int>("pointerType");
        // Each point after the press is one move: a move's stamps go to the
        // tiles as one run. Cells meet at x = -500, 0, 500 and y = 0; a
        // texture reaches 6 pixels into its neighbours' cells.
        QTest::newRow("swerving over a vertical edge")
            << QPolygonF({{503, 10}, {496, 150}, {503, 290}}) << 2.0 << 1.0 << 0.0 << false << 1;
        QTest::newRow("swerving over a horizontal edge")
            << QPolygonF({{-290, 3}, {-150, -4}, {-10, 3}}) << 2.0 << 1.0 << 0.0 << false << 1;
        QTest::newRow("antialiased, swerving over a corner")
            << QPolygonF({{3, -280}, {-4, -10}, {-280, -4}, {-10, 3}}) << 2.5 << 1.0 << 0.0 << true << 1;
        QTest::newRow("eraser swerving over a painted edge")
            << QPolygonF({{503, 10}, {496, 150}, {503, 290}}) << 2.0 << 1.0 << 0.0 << false << 3;
        QTest::newRow("wide turned ellipse swerving over an edge")
            << QPolygonF({{-470, -280}, {-560, -150}, {-470, -10}}) << 40.0 << 0.4 << 30.0 << true << 1;
        // Seeded strokes about the edges, of every size and shape.
        MRandom::seed(7);
        auto pick = [](double low, double high) { return low + (high - low) * MRandom::unit(); };
        for (int row = 0; row < 24; ++row) {
            const double radius = QVector<double>{1.0, 2.0, 3.5, 8.0, 25.0, 60.0}.at(row % 6);
            const bool vertical = (row / 6) % 2 == 0;
            const double edge = vertical ? 500.0 * (row % 3 - 1) : 0.0;
            QPolygonF path;
            for (int i = 0; i < 4; ++i) {
                const double across = edge + (i % 2 == 0 ? 1 : -1) * (radius + pick(-3, 8));
                const double along = -280 + i * 170 + pick(-20, 20);
                path << (vertical ? QPointF(across, along) : QPointF(along * 1.5, across));
            }
            QTest::addRow("seeded %d, radius %g", row, radius)
                << path << radius << pick(0.3, 1.0) << pick(0, 180) << (row % 2 == 0) << (row % 5 == 4 ? 3 : 1);
        }
    }

    // Strokes undone leave the layer as it was to the last texel, borders
    // included, and nothing for a save to write beyond what it wrote before.
    void undoneStrokesLeaveEveryTexel()
    {
        QFETCH(QPolygonF, path);
        QFETCH(double, radius);
        QFETCH(double, ratio);
        QFETCH(double, angle);
        QFETCH(bool, antialiased);
        QFETCH(int, pointerType);
        brush()->setRadius(radius);
        brush()->setHardness(1.0);
        brush()->setSpacingType(MEnum::ConstantSpacing);
        brush()->setSpacing(1.0);
        brush()->setBaseValue(MEnum::bsRatio, ratio);
        brush()->setBaseValue(MEnum::bsAngle, angle);
        brush()->setBaseValue(MEnum::bsAntialiasing, antialiased ? MEnum::Antialiasing : MEnum::NoAntialiasing);
        // Paint beside the edges for the eraser to take.
        paintRect(layer(), QRect(-560, -30, 1120, 60), red);
        paintRect(layer(), QRect(-30, -290, 60, 580), red);
        const QMap<QPair<int, int>, QImage> before = textures();
        const int written = MLayerFile::tilesToWrite(layer()).size();

        // Twice: the second stroke's backups hold the first one's pixels.
        for (int round = 0; round < 2; ++round) {
            send(MEvent::Press, path.first(), pointerType);
            for (int i = 1; i < path.size(); ++i)
                send(MEvent::Move, path.at(i), pointerType);
            send(MEvent::Release, path.last(), pointerType);
        }
        QVERIFY(undo()->count() <= 2);
        while (undo()->canUndo())
            canvas->undo();
        const QString changed = sameTextures(before, textures());
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(MLayerFile::tilesToWrite(layer()).size(), written);

        // Redone and undone again, the same.
        while (undo()->canRedo())
            canvas->redo();
        while (undo()->canUndo())
            canvas->undo();
        const QString again = sameTextures(before, textures());
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }

    // A press with no stamp changes no pixel: it is no step, and the
    // document stays as it was.
    void releaseWithoutStamp()
    {
        brush()->setAccumulatorDistance(5.0);
        const QRectF painted = canvas->paper()->paintedRect();
        send(MEvent::Press, QPointF(10, 10));
        send(MEvent::Release, QPointF(10, 10));
        QCOMPARE(undo()->count(), 0);
        QVERIFY(!canvas->isModified());
        QCOMPARE(canvas->paper()->paintedRect(), painted);
    }

    void refusedStroke_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::newRow("hidden layer") << 0;
        QTest::newRow("locked layer") << 1;
    }

    // A stroke that cannot paint leaves the document as it was, and a
    // layer that stops being paintable mid-stroke throws the stroke away:
    // nothing of it reaches the next stroke's undo step.
    void refusedStroke()
    {
        QFETCH(int, refusal);
        useHardBrush(6.0);
        auto refuse = [&](bool on) {
            if (refusal == 0)
                layer()->setVisible(!on);
            else
                layer()->setLocked(on);
        };
        const QRect area(-100, -100, 700, 300);
        const QImage before = layerImage(layer(), area);

        refuse(true);
        strokeLine(QPointF(0.5, 50.5), QPointF(100.5, 50.5));
        refuse(false);
        QCOMPARE(undo()->count(), 0);
        QCOMPARE(layerImage(layer(), area), before);

        send(MEvent::Press, QPointF(0.5, 50.5));
        send(MEvent::Move, QPointF(100.5, 50.5));
        QVERIFY(canvas->strokeInProgress());
        refuse(true);
        send(MEvent::Release, QPointF(100.5, 50.5));
        refuse(false);
        QVERIFY(!canvas->strokeInProgress());
        QVERIFY(canvas->strokeLayer()->touchedTiles().isEmpty());
        QCOMPARE(undo()->count(), 0);
        QCOMPARE(layerImage(layer(), area), before);

        // The next stroke, in another tile, holds only its own tile.
        strokeLine(QPointF(-80.5, -50.5), QPointF(-20.5, -50.5));
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->command(0)->childCount(), 2);
        QCOMPARE(pixelAt(layer(), QPoint(50, 50)), qRgba(0, 0, 0, 0));
        QCOMPARE(pixelAt(layer(), QPoint(-50, -50)), premultiplied(paint));
    }

    // Moves that come without a press paint nothing.
    void dragWithoutPress()
    {
        send(MEvent::Move, QPointF(0, 0));
        send(MEvent::Move, QPointF(100, 0));
        send(MEvent::Release, QPointF(100, 0));
        QVERIFY(canvas->strokeLayer()->touchedTiles().isEmpty());
        QCOMPARE(undo()->count(), 0);
        QCOMPARE(qAlpha(pixelAt(layer(), QPoint(50, 0))), 0);
    }

    void drawLine()
    {
        useHardBrush(4.0);
        canvas->drawLine(QPointF(-200.5, 20.5), QPointF(200.5, 20.5), chosenPaint());
        QCOMPARE(undo()->count(), 1);
        const MUndoCommand *line = undo()->command(0);
        QCOMPARE(line->text(), QStringLiteral("Draw line"));
        QCOMPARE(line->childCount(), 1);
        QVERIFY(line->child(0)->text().startsWith(QStringLiteral("Brush stroke: ")));
        for (int x : {-200, -1, 0, 200})
            QCOMPARE(pixelAt(layer(), QPoint(x, 20)), premultiplied(paint));
    }

    void brushStroke()
    {
        useHardBrush(4.0);
        QPainterPath path;
        path.moveTo(-200.5, -20.5);
        path.lineTo(-100.5, -20.5);
        path.moveTo(100.5, 40.5);
        path.lineTo(100.5, 80.5);
        canvas->selection()->setClipStroke(true);
        QCOMPARE(canvas->brushStroke(path, false, chosenPaint()), 1);
        QVERIFY(canvas->selection()->clipStroke());
        QCOMPARE(undo()->count(), 1);
        const MUndoCommand *macro = undo()->command(0);
        QCOMPARE(macro->text(), QStringLiteral("Brush stroke"));
        QCOMPARE(macro->childCount(), 2);
        for (const QPoint &p : {QPoint(-200, -21), QPoint(-101, -21), QPoint(100, 40), QPoint(100, 80)})
            QCOMPARE(pixelAt(layer(), p), premultiplied(paint));
        QCOMPARE(qAlpha(pixelAt(layer(), QPoint(0, 0))), 0);

        canvas->layers()->removeAt(0);
        QCOMPARE(canvas->brushStroke(path, false, chosenPaint()), 0);
    }

    // A press without a brush to paint with is refused: no stroke starts and
    // nothing is recorded.
    void noPaintNoStroke()
    {
        std::unique_ptr<MCanvas> bare = createDocument(QSize(200, 100));
        QVERIFY(bare);
        MEvent event;
        event.type = MEvent::Press;
        bare->stroke(&event, 0, MStrokePaint());
        QVERIFY(!bare->strokeInProgress());
        event.type = MEvent::Release;
        bare->stroke(&event, 0, MStrokePaint());
        QCOMPARE(bare->undoStack()->count(), 0);
    }
};

QTEST_MAIN(TestBrushStroke)
#include "tst_brushstroke.moc"
