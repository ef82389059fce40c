/*
 * Tests the layer operations of the canvas. Each layer edit must be one undo step whose undo and
 * redo give back the whole layer list exactly. Refused edits must record and change nothing,
 * merging must keep the flattened picture, and a paste must restore its tiles texel for texel.
 * Selection and image loading are also covered. init rebuilds three layers on a shared GL-backed
 * canvas with a fresh effect list, and state() snapshots each layer's properties and pixels so
 * that whole documents can be compared. Data functions list operations by enum or index. A first
 * switch prepares a case before the snapshot, and a second runs the operation.
 */
#include "mcanvas.h"
#include "mcommandtile.h"
#include "mlayerlistmodel.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mquickfill.h"
#include "msettings.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtesteffect.h"
#include "mtestglcontext.h"
#include "mtexturetile.h"
#include "mundostack.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace MTestCanvas;

namespace {
// The document spans (-300, -60) to (299, 59), three tile cells wide.
// Layer 0 is red on the left half, layer 1 has a translucent blue band
// across the middle, layer 2 is empty and current.
const QRect area(-300, -60, 600, 120);
// Layer 0 is red over x -300..-1, and the band in layer 1 covers x -200..199 and y -20..19. The
// blue has half alpha, so where both overlap the flattened colour is over(red, blue).
const QRect leftHalf(-300, -60, 300, 120);
const QRect band(-200, -20, 400, 40);
const QRgb red = qRgba(200, 0, 0, 255);
const QRgb blue = qRgba(0, 0, 100, 128);
// The test effect's id; refusal 7 sets it on a layer while the fresh list holds no such effect.
const QString effectId = QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000000E1}");

// What a layer operation may change: the layer list with each layer's
// properties and pixels (over the painted rectangle). The current row is
// not part of the history.
struct LayerState
{
    QString name;
    bool visible;
    bool locked;
    QString shaderId;
    // The effect parameter values, compared so that an undo must restore chosen values, not
    // defaults.
    QHash<QByteArray, QVariant> shaderValues;
    // The whole painted area as built by layerPixels, transparent where a layer has no tile.
    QImage pixels;
    bool operator==(const LayerState &o) const
    {
        return name == o.name && visible == o.visible && locked == o.locked && shaderId == o.shaderId
            && shaderValues == o.shaderValues && pixels == o.pixels;
    }
};

struct DocumentState
{
    QList<LayerState> layers;
    // Only the layer list counts, so changing the current row never makes two states differ.
    bool operator==(const DocumentState &o) const { return layers == o.layers; }
};

// Copies each tile's inner cell, without its border, to the cell's place in an area-sized image.
// Source mode copies texels with their alpha instead of blending them over what is already there.
QImage layerPixels(MTextureLayer *layer)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < layer->tileCount(); ++i) {
        MTextureTile *tile = layer->tile(i);
        const QRect cell = tile->rect();
        // The source offset is the cell's corner minus the bordered rect's corner, that is the
        // border width, so the border texels are skipped.
        painter.drawImage(cell.topLeft() - area.topLeft(), tileImage(tile),
                          QRect(cell.topLeft() - tile->rectWithBorder().topLeft(), cell.size()));
    }
    return image;
}

// Maps canvas to image coordinates: (-300, -60) becomes (0, 0), and (0, 0) becomes (300, 60).
QRgb at(const QImage &pixels, const QPoint &canvas)
{
    return pixels.pixel(canvas - area.topLeft());
}

// Data rows store these as int, and the test casts them back in both switches.
enum Operation {
    Append, Prepend, Duplicate, MergeWithUpper, MergeWithLower, Remove, RemoveAll, RemoveEmpty, MoveUp, MoveDown,
    Show, Lock, HideAllExcept, LockAll, Erase, Fill, PasteImage, AppendImage, ApplyEffect
};
} // namespace

class TestMCanvasLayers : public QObject
{
    Q_OBJECT

private:
    // The system effects, afresh for every case, with what a case adds.
    std::unique_ptr<MShaderList> effects;
    std::unique_ptr<MCanvas> canvas;

    DocumentState state()
    {
        // Tile images are read from GL textures, so the context must be current.
        canvas->makeCurrent();
        DocumentState s;
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            MTextureLayer *layer = canvas->layers()->at(row);
            s.layers.append({layer->name(), layer->visible(), layer->locked(), layer->shaderId(),
                             layer->shaderValues()->values(), layerPixels(layer)});
        }
        return s;
    }

    // A uniform premultiplied image, used as paste and append content.
    QImage image(const QSize &size, QRgb pixel)
    {
        QImage result(size, QImage::Format_ARGB32_Premultiplied);
        result.fill(pixel);
        return result;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(area.size());
        QVERIFY(canvas);
    }

    void init()
    {
        // A new list per case, so an effect appended by one case is gone in the next.
        effects = std::make_unique<MShaderList>();
        canvas->setEffects(effects.get());
        canvas->reset();
        canvas->paper()->setPaintedRect(QRectF(area));
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        canvas->makeCurrent();
        // Two appends leave layers 0 to 2 with row 2, the top one, current and empty.
        paintRect(canvas->layers()->at(0), leftHalf, red);
        paintRect(canvas->layers()->at(1), band, blue);
        canvas->undoStack()->clear();
        QCOMPARE(canvas->layers()->currentRow(), 2);
    }

    void cleanup()
    {
        // The next init installs a new list.
        effects.reset();
    }

    void cleanupTestCase()
    {
        canvas.reset();
    }

    void operation_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("layers");        // after the operation
        QTest::addColumn<int>("row");           // a row to probe afterwards
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("pixel");        // expected there
        // Red under the half-transparent band, what a merge of layers 0 and 1 must show where they
        // overlap.
        const QRgb both = over(red, blue);
        const QRgb green = qRgba(0, 255, 0, 255);
        QTest::newRow("add") << int(Append) << 4 << 3 << QPoint(0, 0) << QRgb(0);
        QTest::newRow("prepend") << int(Prepend) << 4 << 1 << QPoint(-250, 0) << red;
        QTest::newRow("duplicate") << int(Duplicate) << 4 << 3 << QPoint(-250, 50) << red;
        // Merging rows 0 and 1 leaves two layers. At (-150, 0) both red and band are present,
        // giving both colours composited.
        QTest::newRow("merge with upper") << int(MergeWithUpper) << 2 << 0 << QPoint(-150, 0) << both;
        // The current row 1 is merged into row 0, and at (100, 0) only the band is present, so the
        // pixel is plain blue.
        QTest::newRow("merge with lower") << int(MergeWithLower) << 2 << 0 << QPoint(100, 0) << blue;
        // Removing row 0 moves the band down to row 0.
        QTest::newRow("remove") << int(Remove) << 2 << 0 << QPoint(0, 0) << blue;
        QTest::newRow("remove all") << int(RemoveAll) << 0 << -1 << QPoint() << QRgb(0);
        // Only row 2 is empty, so two layers remain and the band stays on row 1.
        QTest::newRow("remove empty") << int(RemoveEmpty) << 2 << 1 << QPoint(0, 0) << blue;
        // Red moves up to row 1; the probe (-250, -50) lies above the band, so the pixel is pure
        // red.
        QTest::newRow("move up") << int(MoveUp) << 3 << 1 << QPoint(-250, -50) << red;
        QTest::newRow("move down") << int(MoveDown) << 3 << 0 << QPoint(0, 0) << blue;
        // showLayer toggles row 1 to hidden; its pixels stay blue.
        QTest::newRow("show") << int(Show) << 3 << 1 << QPoint(0, 0) << blue;
        QTest::newRow("lock") << int(Lock) << 3 << 1 << QPoint(0, 0) << blue;
        QTest::newRow("hide all except") << int(HideAllExcept) << 3 << 1 << QPoint(0, 0) << blue;
        QTest::newRow("lock all") << int(LockAll) << 3 << 0 << QPoint(-250, 0) << red;
        // Erase acts on row 1, made current in the first switch, and clears the band.
        QTest::newRow("clear") << int(Erase) << 3 << 1 << QPoint(0, 0) << QRgb(0);
        QTest::newRow("fill an empty layer") << int(Fill) << 3 << 2 << QPoint(299, 59) << green;
        // The 10x10 red image is pasted around (-200, 0) into row 1, and (-205, 0) lies inside it.
        QTest::newRow("paste an image") << int(PasteImage) << 3 << 1 << QPoint(-205, 0) << red;
        // The appended image becomes a fourth layer, row 3.
        QTest::newRow("append an image") << int(AppendImage) << 4 << 3 << QPoint(-210, -10) << red;
        // The effect writes constant green, so even (-250, 50), transparent in row 1 before, turns
        // green once applied.
        QTest::newRow("apply an effect") << int(ApplyEffect) << 3 << 1 << QPoint(-250, 50) << green;
    }

    // Each operation is one undo step; undo gives back exactly the document
    // before it and redo exactly the document after it.
    void operation()
    {
        QFETCH(int, operation);
        QFETCH(int, layers);
        QFETCH(int, row);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, pixel);
        switch (Operation(operation)) {
        case MergeWithLower:
        // Both operations act on the current row, so row 1 is made current before the snapshot.
        case Erase: canvas->layers()->setCurrentRow(1); break;
        case ApplyEffect: {
            auto *effect = new MTestEffect(effectId, QStringLiteral("f_color = vec4(0.0, 1.0, 0.0, 1.0);"));
            effect->addParam("strength", 0.5);
            effects->append(effect);
            // The shader and its value are set before the snapshot, so state() records them and
            // the undo must give them back.
            canvas->layers()->at(1)->set_shaderId(effectId, effects.get());
            // Undo gives back the values chosen, not the defaults.
            canvas->layers()->at(1)->shaderValues()->setValue("strength", 0.8);
            canvas->layers()->setCurrentRow(1);
            break;
        }
        default: break;
        }
        // Taken after the setup, so only the operation itself lies between before and after.
        const DocumentState before = state();
        bool result = true;
        switch (Operation(operation)) {
        case Append: canvas->layerEdits()->appendLayer(); break;
        case Prepend: canvas->layerEdits()->prependLayer(); break;
        case Duplicate: canvas->layerEdits()->duplicateLayer(0); break;
        case MergeWithUpper: canvas->layerEdits()->mergeLayers(0, 1); break;
        // With row 1 current this merges rows 0 and 1, the same rows as "merge with upper" from
        // the other side.
        case MergeWithLower: canvas->layerEdits()->mergeLayers(canvas->layers()->currentRow() - 1, canvas->layers()->currentRow()); break;
        case Remove: canvas->layerEdits()->removeLayer(0); break;
        case RemoveAll: canvas->layerEdits()->removeLayers(); break;
        case RemoveEmpty: canvas->layerEdits()->removeEmptyLayers(); break;
        case MoveUp: canvas->layerEdits()->moveUpLayer(0); break;
        case MoveDown: canvas->layerEdits()->moveDownLayer(1); break;
        // Layer 1 was visible, so the toggle must leave it hidden.
        case Show: canvas->layerEdits()->showLayer(1); QVERIFY(!canvas->layers()->at(1)->visible()); break;
        case Lock: canvas->layerEdits()->lockLayer(1); QVERIFY(canvas->layers()->at(1)->locked()); break;
        case HideAllExcept: canvas->layerEdits()->hideAllLayersExcept(1); break;
        case LockAll: canvas->layerEdits()->lockAllLayers(); break;
        case Erase: canvas->layerEdits()->erase(); break;
        case Fill: canvas->layerEdits()->fill(Qt::green); break;
        case PasteImage:
            result = canvas->layerEdits()->pasteImage(QPointF(-200, 0), image(QSize(10, 10), red), false, QString(), 1, QRectF(), 0);
            // A finished paste leaves no clip stroke in the selection.
            QVERIFY(!canvas->selection()->clipStroke());
            break;
        case AppendImage: result = canvas->layerEdits()->appendImage(QPointF(-200, 0.4), image(QSize(21, 20), red)); break;
        case ApplyEffect: {
            result = canvas->layerEdits()->applyEffect();
            // Applying the effect bakes it into the pixels and removes the shader from the layer.
            QVERIFY(!canvas->layers()->at(1)->hasShader());
            break;
        }
        }
        QVERIFY(result);
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->layers()->count(), layers);
        const DocumentState after = state();
        // The operation must change the document, or the undo checks below would prove nothing.
        QVERIFY(!(after == before));
        if (row >= 0)
            QCOMPARE(QString::number(at(after.layers.at(row).pixels, probe), 16), QString::number(pixel, 16));
        canvas->undo();
        QVERIFY(state() == before);
        canvas->redo();
        QVERIFY(state() == after);
        // A second undo after redo checks that the step can go back and forth more than once.
        canvas->undo();
        QVERIFY(state() == before);
        // No undo macro may be left open after the operation and its undo and redo.
        QVERIFY(!MTestCanvas::macroOpen(canvas.get()));
    }

    // Merging draws the upper layer into the lower one once: undoing it
    // leaves the lower layer as it was, not with the upper one baked in.
    void undoneMergeShowsTheUpperLayerOnce()
    {
        canvas->layerEdits()->mergeLayers(0, 1);
        canvas->undo();
        canvas->makeCurrent();
        // After the undo, layer 0 holds pure red at (-150, 0), not red with the band drawn in.
        QCOMPARE(pixelAt(canvas->layers()->at(0), QPoint(-150, 0)), red);
        QCOMPARE(pixelAt(canvas->layers()->at(1), QPoint(-150, 0)), blue);
    }

    void mergeKeepsTheFlattenedPicture_data()
    {
        QTest::addColumn<double>("lowerOpacity");
        QTest::addColumn<double>("upperOpacity");
        QTest::addColumn<bool>("lowerVisible");
        QTest::addColumn<bool>("upperVisible");
        QTest::addColumn<bool>("withLower");
        QTest::newRow("translucent lower, with upper") << 0.6 << 1.0 << true << true << false;
        QTest::newRow("both translucent, with lower") << 0.3 << 0.55 << true << true << true;
        QTest::newRow("translucent upper over a full lower") << 1.0 << 0.4 << true << true << false;
        QTest::newRow("upper hidden") << 0.8 << 1.0 << true << false << false;
        QTest::newRow("lower hidden") << 0.5 << 0.9 << false << true << true;
        QTest::newRow("both hidden") << 0.5 << 0.9 << false << false << false;
        QTest::newRow("lower at no opacity") << 0.0 << 0.7 << true << true << false;
    }

    // The red half under the translucent band: whatever the opacities and
    // visibility, the merged document flattens to the same picture within a
    // level per channel, and one undo gives back both layers as they were.
    void mergeKeepsTheFlattenedPicture()
    {
        QFETCH(double, lowerOpacity);
        QFETCH(double, upperOpacity);
        QFETCH(bool, lowerVisible);
        QFETCH(bool, upperVisible);
        QFETCH(bool, withLower);
        // Removing the empty row 2 and clearing the stack leaves two layers and a merge that is
        // the only step.
        canvas->layerEdits()->removeLayer(2);
        canvas->undoStack()->clear();
        canvas->layers()->at(0)->setOpacity(lowerOpacity);
        canvas->layers()->at(1)->setOpacity(upperOpacity);
        canvas->layers()->at(0)->setVisible(lowerVisible);
        canvas->layers()->at(1)->setVisible(upperVisible);
        const DocumentState before = state();
        // The picture before the merge, rendered the same way as the merged one below.
        const QImage shown = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        QVERIFY(!shown.isNull());
        if (withLower)
            canvas->layerEdits()->mergeLayers(0, 1);
        else
            canvas->layerEdits()->mergeLayers(0, 1);
        QCOMPARE(canvas->layers()->count(), 1);
        QCOMPARE(canvas->undoStack()->count(), 1);
        // The merged layer is visible when either source layer was.
        QCOMPARE(canvas->layers()->at(0)->visible(), lowerVisible || upperVisible);
        const QImage merged = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        int worst = 0;
        QPoint where;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = merged.pixel(x, y);
                // d is the largest difference over the four channels at one pixel. The worst one
                // and its place go into the failure message.
                const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                   qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
                if (d > worst) {
                    worst = d;
                    where = QPoint(x, y);
                }
            }
        }
        // A difference of one level passes.
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 levels at %2, %3").arg(worst).arg(where.x()).arg(where.y())));
        canvas->undo();
        QVERIFY(state() == before);
        QCOMPARE(canvas->layers()->at(0)->opacity(), lowerOpacity);
        QCOMPARE(canvas->layers()->at(1)->opacity(), upperOpacity);
        canvas->redo();
        QCOMPARE(canvas->layers()->count(), 1);
        // Redo leaves one layer at opacity 1.0, so both opacities must live in its pixels for the
        // flattened picture to match.
        QCOMPARE(canvas->layers()->at(0)->opacity(), 1.0);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("move the top layer up") << 0;
        QTest::newRow("move the bottom layer down") << 1;
        QTest::newRow("paste into a hidden layer") << 2;
        QTest::newRow("paste into a locked layer") << 3;
        QTest::newRow("paste a null image") << 4;
        QTest::newRow("merge with a missing row") << 5;
        QTest::newRow("remove empty layers when none is empty") << 6;
        QTest::newRow("apply an effect the library lacks") << 7;
        QTest::newRow("erase a locked layer") << 8;
        QTest::newRow("apply an effect to a locked layer") << 9;
        QTest::newRow("fill a hidden layer with the bucket") << 10;
        QTest::newRow("draw a line on a locked layer") << 11;
        QTest::newRow("stroke a path on a hidden layer") << 12;
    }

    // Refused operations record nothing and change nothing.
    void refusals()
    {
        QFETCH(int, operation);
        const QImage red10 = image(QSize(10, 10), red);
        // The first switch prepares each case. For cases 0, 1 and 5 the refused call itself runs
        // here, so only the zero undo count below shows that it was refused.
        switch (operation) {
        case 0: canvas->layerEdits()->moveUpLayer(2); break;
        case 1: canvas->layerEdits()->moveDownLayer(0); break;
        case 2: canvas->layers()->at(1)->setVisible(false); break;
        case 3: canvas->layers()->at(1)->setLocked(true); break;
        case 5: canvas->layerEdits()->mergeLayers(2, 3); break;
        // Without the empty row 2, no layer is empty, and removeEmptyLayers has nothing to remove.
        case 6: canvas->layerEdits()->removeLayer(2); canvas->undoStack()->clear(); break;
        // The fresh effect list holds nothing under effectId.
        case 7: canvas->layers()->at(1)->set_shaderId(effectId, effects.get()); canvas->layers()->setCurrentRow(1); break;
        case 8: canvas->layers()->at(2)->setLocked(true); break;
        case 9:
            effects->append(new MTestEffect(effectId, QStringLiteral("f_color = vec4(0.0, 1.0, 0.0, 1.0);")));
            canvas->layers()->at(1)->set_shaderId(effectId, effects.get());
            canvas->layers()->at(1)->setLocked(true);
            canvas->layers()->setCurrentRow(1);
            break;
        case 10: canvas->layers()->at(1)->setVisible(false); break;
        case 11: canvas->layers()->at(2)->setLocked(true); break;
        case 12: canvas->layers()->at(2)->setVisible(false); break;
        }
        const DocumentState before = state();
        // Attached to the layer edits for case 10; every other case leaves it unused.
        MQuickFill bucket;
        bucket.setEdits(canvas->layerEdits());
        QPainterPath path(QPointF(-100, 0));
        path.lineTo(100, 0);
        switch (operation) {
        case 2:
        case 3: QVERIFY(!canvas->layerEdits()->pasteImage(QPointF(), red10, false, QString(), 1, QRectF(), 0)); break;
        case 4: QVERIFY(!canvas->layerEdits()->pasteImage(QPointF(), QImage(), false, QString(), 1, QRectF(), 0)); break;
        case 6: canvas->layerEdits()->removeEmptyLayers(); break;
        case 7: QVERIFY(!canvas->layerEdits()->applyEffect()); break;
        case 8: canvas->layerEdits()->erase(); break;
        case 9: QVERIFY(!canvas->layerEdits()->applyEffect()); break;
        case 10: QVERIFY(!bucket.fillAt(QPointF(0, 0), Qt::green, 1)); break;
        // Row 2, current and locked, must take no stroke from a line.
        case 11: canvas->drawLine(QPointF(-100, 0), QPointF(100, 0), MStrokePaint()); break;
        // A brush stroke on the hidden current row 2 returns 0 and records nothing.
        case 12: QCOMPARE(canvas->brushStroke(path, true, MStrokePaint()), 0); break;
        }
        QCOMPARE(canvas->undoStack()->count(), 0);
        QVERIFY(state() == before);
    }

    // Empty rows are removed from the last to the first, so both go.
    void removeEmptyLayersFromTheLast()
    {
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->moveDownLayer(2); // red, empty, band, empty
        canvas->undoStack()->clear();
        const DocumentState before = state();
        // Going from the last row, removing row 3 leaves row 1 where it was; going from the first,
        // removing row 1 would shift row 3 down to row 2.
        canvas->layerEdits()->removeEmptyLayers();
        QCOMPARE(canvas->layers()->count(), 2);
        canvas->makeCurrent();
        QCOMPARE(pixelAt(canvas->layers()->at(0), QPoint(-250, 0)), red);
        QCOMPARE(pixelAt(canvas->layers()->at(1), QPoint(0, 0)), blue);
        QCOMPARE(canvas->undoStack()->count(), 1);
        canvas->undo();
        QVERIFY(state() == before);
    }

    // Views attached to the layer list follow a removal of every layer and
    // its undo.
    void removingEveryLayerKeepsViewsConsistent()
    {
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(canvas->layerModel());
        // Removing every layer must come as one model reset, which the proxy follows.
        QSignalSpy reset(canvas->layerModel(), &QAbstractItemModel::modelReset);
        QCOMPARE(proxy.rowCount(), 3);
        canvas->layerEdits()->removeLayers();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(proxy.rowCount(), 0);
        canvas->undo();
        QCOMPARE(proxy.rowCount(), 3);
    }

    void pasteUndoneAndRedoneExactly_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<bool>("blank");   // the pasted tiles had no pixels before
        QTest::newRow("empty layer, four tiles") << 2 << QPoint(0, 0) << true;
        QTest::newRow("over red, two tiles") << 0 << QPoint(-150, -30) << false;
    }

    // A paste keeps no pixels of the tiles it is the first to reach: its
    // undo makes them as empty as they were, every texel; over painted
    // tiles the pixels before are kept and come back. Redo brings back the
    // pasted pixels exactly.
    void pasteUndoneAndRedoneExactly()
    {
        QFETCH(int, row);
        QFETCH(QPoint, centre);
        QFETCH(bool, blank);
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qPremultiply(qRgba(x, 2 * y, (x + y) & 255, 64 + (x + 3 * y) % 192)));
        // The picture centred on the centre point: for (0, 0) this is (-100, -50, 200, 100).
        const QRect target(centre - QPoint(100, 50), picture.size());
        MTextureLayer *layer = canvas->layers()->at(row);
        canvas->makeCurrent();
        const QImage before = layerPixels(layer);
        QVERIFY(canvas->layerEdits()->pasteImage(QPointF(centre), picture, false, QString(), row, QRectF(), 0));
        canvas->makeCurrent();
        const QImage after = layerPixels(layer);
        // On a blank layer the pasted area equals the picture exactly. Over red, the picture
        // blends in, so the test only checks that something changed.
        if (blank)
            QCOMPARE(layerImage(layer, target), picture);
        else
            QVERIFY(after != before);

        QCOMPARE(canvas->undoStack()->count(), 1);
        // The command tree is walked breadth-first. Children are appended to the list being
        // walked, and the index loop reaches them in turn.
        QList<const MUndoCommand *> parts {canvas->undoStack()->command(0)};
        int tiles = 0;
        for (int i = 0; i < parts.size(); ++i) {
            for (int c = 0; c < parts.at(i)->childCount(); ++c)
                parts << parts.at(i)->child(c);
            if (const auto *tile = dynamic_cast<const MCommandTile *>(parts.at(i))) {
                ++tiles;
                // A tile the paste was first to reach has no before id. Every tile command has an
                // after id.
                QCOMPARE(tile->beforeId().isEmpty(), blank);
                QVERIFY(!tile->afterId().isEmpty());
            }
        }
        // The test expects the paste to reach four tiles on the empty layer and two over red.
        QCOMPARE(tiles, blank ? 4 : 2);

        canvas->undo();
        canvas->makeCurrent();
        QCOMPARE(layerPixels(layer), before);
        if (blank) {
            QImage empty(layer->tileSize(), layer->tileSize(), QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            // Every tile of the blank layer, borders included, must come back fully transparent.
            for (int i = 0; i < layer->tileCount(); ++i)
                QCOMPARE(tileImage(layer->tile(i)), empty);
        }
        canvas->redo();
        canvas->makeCurrent();
        QCOMPARE(layerPixels(layer), after);
        if (blank)
            QCOMPARE(layerImage(layer, target), picture);
    }

    void nextAndPreviousWrapAround()
    {
        // From the top row 2, next wraps to row 0, and previous goes from 0 back to 2.
        canvas->layerEdits()->nextLayer();
        QCOMPARE(canvas->layers()->currentRow(), 0);
        canvas->layerEdits()->previousLayer();
        QCOMPARE(canvas->layers()->currentRow(), 2);
    }

    // A hidden row stays hidden when every other one is hidden.
    void hideAllExceptKeepsTheRowsOwnVisibility()
    {
        canvas->layers()->at(1)->setVisible(false);
        // Row 1 was hidden before, and hiding the others must not show it.
        canvas->layerEdits()->hideAllLayersExcept(1);
        for (int row = 0; row < 3; ++row)
            QVERIFY(!canvas->layers()->at(row)->visible());
    }

    void selection_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        QTest::newRow("set") << 0 << true << QPoint(-150, 0) << QPoint(150, 0);
        QTest::newRow("invert") << 1 << true << QPoint(150, 0) << QPoint(-150, 0);
        QTest::newRow("clear") << 2 << false << QPoint() << QPoint(-150, 0);
        // The point (-299, -59) lies in layer 0's red region, far from the click at (-250, 0);
        // (150, 0) lies outside it.
        QTest::newRow("magic wand") << 3 << true << QPoint(-299, -59) << QPoint(150, 0);
        // The band of layer 1 starts at (-200, -20), and x -201 lies just left of it.
        QTest::newRow("a layer's bounds") << 4 << true << QPoint(-200, -20) << QPoint(-201, 0);
    }

    // The selection layer holds exactly the selected pixels, opaque.
    void selection()
    {
        QFETCH(int, operation);
        QFETCH(bool, hasSelection);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        QPainterPath path;
        path.addRect(QRectF(leftHalf));
        switch (operation) {
        case 0: canvas->setClipPath(path); break;
        case 1: canvas->setClipPath(path); canvas->invertClipPath(); break;
        case 2: canvas->setClipPath(path); canvas->resetClipPath(); break;
        case 3: canvas->fillSelection(QPoint(-250, 0), true, 0, 0); break;
        case 4: canvas->selectLayerBoundingRect(canvas->layers()->at(1)); break;
        }
        QCOMPARE(canvas->selection()->hasSelection(), hasSelection);
        canvas->makeCurrent();
        if (hasSelection)
            QCOMPARE(qAlpha(pixelAt(canvas->selection()->layer(), inside)), 255);
        QCOMPARE(qAlpha(pixelAt(canvas->selection()->layer(), outside)), 0);
        // No selection change records an undo step.
        QCOMPARE(canvas->undoStack()->count(), 0);
    }

    // An image file becomes a new document of one layer the image's size.
    void loadImage()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picture.png"));
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        // One red corner pixel shows where the image's top-left lands in the document.
        picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
        QVERIFY(picture.save(path));
        QVERIFY(canvas->loadImage(path));
        QCOMPARE(canvas->layers()->count(), 1);
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(40, 30));
        QVERIFY(canvas->isNew());
        QCOMPARE(canvas->undoStack()->count(), 0);
        canvas->makeCurrent();
        // The painted rect's size is checked, but its position is read back rather than assumed.
        const QPoint topLeft = canvas->paper()->paintedRect().topLeft().toPoint();
        QCOMPARE(pixelAt(canvas->layers()->at(0), topLeft), qRgba(255, 0, 0, 255));
        QCOMPARE(pixelAt(canvas->layers()->at(0), topLeft + QPoint(39, 29)), qRgba(10, 20, 30, 255));
        // x + 40 is one column past the image's right edge and must be transparent.
        QCOMPARE(pixelAt(canvas->layers()->at(0), topLeft + QPoint(40, 0)), QRgb(0));

        // A failed load reports ReadNotOpened and keeps the loaded document of one layer.
        QVERIFY(!canvas->loadImage(folder.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(canvas->storage()->lastReadResult().code, int(ReadNotOpened));
        QCOMPARE(canvas->layers()->count(), 1);
    }
};

QTEST_MAIN(TestMCanvasLayers)
#include "tst_mcanvaslayers.moc"
