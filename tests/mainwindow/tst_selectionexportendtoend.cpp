// A painter selects a rectangle at a zoom that puts its edges between pixels
// and exports it with "Limit to selection": the file is the same part of an
// export of the whole picture at the same size, pixel for pixel, over a
// textured paper and antialiased strokes that would show any resampling. An
// ellipse cuts the export to its shape, whichever layers it draws.

#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "menum.h"
#include "menumedit.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mselection.h"
#include "mselectiontool.h"
#include "mtestexportdialog.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mwidget.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {
constexpr int W = 240;
constexpr int H = 160;

// Grain that changes from one pixel to the next.
QImage grain()
{
    QRandomGenerator random(68);
    QImage tile(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(150 + random.bounded(100), 140 + random.bounded(100), 120 + random.bounded(100)));
    return tile;
}

// The whole pixels a rectangle holds at least half of.
QRect wholePixels(const QRectF &rect)
{
    const auto edge = [](double v) { return int(std::floor(v + 0.5)); };
    return QRect(QPoint(edge(rect.left()), edge(rect.top())),
                 QPoint(edge(rect.right()) - 1, edge(rect.bottom()) - 1));
}

bool whole(double v)
{
    return v == std::floor(v);
}
} // namespace

class TestSelectionExportEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MCanvas *canvas() const { return m_painting.canvas(); }
    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(name); }

    // File ▸ Export as image at the size the dialog proposes, written to path.
    bool exportTo(const QString &path, bool limited, bool paper, bool allLayers)
    {
        return MTestExportDialog::exportTo(m_painting.window(), path,
                                           {{QStringLiteral("cbLimitToSelection"), limited},
                                            {QStringLiteral("cbExportPaper"), paper},
                                            {QStringLiteral("cbAllLayers"), allLayers}});
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        canvas()->paper()->setPaperTile(grain());
        canvas()->paper()->setPaperType(MEnum::Paper);
        // Two layers, a soft diagonal stroke on each.
        m_painting.paintWith(9, 0.4, QColor(30, 60, 200));
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-100, -60), QPointF(90, 55)));
        action("actionNewLayer")->trigger();
        QCOMPARE(canvas()->layers()->count(), 2);
        m_painting.paintWith(6, 0.3, QColor(200, 40, 30));
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-90, 50), QPointF(100, -45)));
        QTRY_VERIFY_WITH_TIMEOUT(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 1000,
                                 30000);
    }

    void cleanupTestCase() { m_painting.close(); }

    void limitedExportIsACrop_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<bool>("allLayers");
        QTest::newRow("inside the paper") << QPointF(-61.3, -37.7) << QPointF(43.6, 29.4) << true << true;
        QTest::newRow("current layer alone, no paper") << QPointF(-41.6, -22.3) << QPointF(67.3, 40.6) << false
                                                       << false;
        QTest::newRow("past the paper's edge") << QPointF(52.4, -70.3) << QPointF(124.7, 12.6) << true << true;
    }

    void limitedExportIsACrop()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, paper);
        QFETCH(bool, allLayers);
        action("actionSelectionTool")->trigger();
        QVERIFY(MTestMainWindow::drag(m_painting.view(), from, to));
        const QRectF selected = canvas()->selection()->path().boundingRect();
        QVERIFY(!selected.isEmpty());
        // The edges lie between pixels, or the case would show nothing.
        QVERIFY2(!whole(selected.left()) && !whole(selected.top()) && !whole(selected.right())
                     && !whole(selected.bottom()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(selected.left())
                                .arg(selected.top())
                                .arg(selected.right())
                                .arg(selected.bottom())));
        const MTestFolder folder;
        const QString fullPath = folder.filePath(QStringLiteral("full.png"));
        const QString limitedPath = folder.filePath(QStringLiteral("limited.png"));
        QVERIFY(exportTo(fullPath, false, paper, allLayers));
        QVERIFY(exportTo(limitedPath, true, paper, allLayers));
        const QImage full = QImage(fullPath).convertToFormat(QImage::Format_ARGB32);
        const QImage limited = QImage(limitedPath).convertToFormat(QImage::Format_ARGB32);
        const QRectF painted = canvas()->paper()->paintedRect();
        QCOMPARE(full.size(), painted.size().toSize());
        // Beyond the paper, the crop is transparent, as the full export would be there.
        const QRect crop = wholePixels(selected).translated(-painted.topLeft().toPoint());
        const QImage expected = full.copy(crop);
        MTestScreenshot::keep(limited, QStringLiteral("selectionexport-%1.png")
                                           .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QCOMPARE(limited.size(), crop.size());
        int different = 0;
        int largest = 0;
        for (int y = 0; y < limited.height(); ++y) {
            for (int x = 0; x < limited.width(); ++x) {
                const QRgb a = limited.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int difference = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                            qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
                different += difference != 0;
                largest = qMax(largest, difference);
            }
        }
        QVERIFY2(different == 0, qPrintable(QStringLiteral("%1 of %2 pixels differ, by up to %3")
                                                .arg(different)
                                                .arg(limited.width() * limited.height())
                                                .arg(largest)));
        // The crop shows something of the strokes, not just the paper.
        QVERIFY(MTestMainWindow::paintedPixels(limited) > 0);
    }

    // An ellipse over a stroke that runs inside and outside it: "Limit to
    // selection" cuts the same pixels with and without "Export all layers"
    // when both draw the one layer, with the paper or without, and Copy gives
    // those of the layer alone.
    void ellipseCutsOneWay()
    {
        action("actionSelectionTool")->trigger();
        auto *shape = m_painting.window()->findChild<MEnumEdit *>(QStringLiteral("selectionShapeEdit"));
        QVERIFY(shape && shape->findChild<QComboBox *>());
        QComboBox *shapes = shape->findChild<QComboBox *>();
        shapes->setCurrentIndex(shapes->findData(int(MSelectionTool::EllipseSelection)));
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-70.4, -45.3), QPointF(60.6, 40.3)));
        shapes->setCurrentIndex(shapes->findData(int(MSelectionTool::RectangleSelection)));
        const QPainterPath ellipse = canvas()->selection()->path();
        QVERIFY(!ellipse.isEmpty() && !MDocumentRenderer::isRectangle(ellipse));
        // The same one layer every way: the current (red) one alone is shown.
        MTextureLayer *under = canvas()->layers()->at(0);
        QCOMPARE(canvas()->layers()->currentRow(), 1);
        under->setVisible(false);
        const MTestFolder folder;
        const auto exported = [&](const char *name, bool paper, bool allLayers) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            return exportTo(path, true, paper, allLayers)
                       ? QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       : QImage();
        };
        const QImage all = exported("all.png", false, true);
        const QImage current = exported("current.png", false, false);
        const QImage allOnPaper = exported("all-paper.png", true, true);
        const QImage currentOnPaper = exported("current-paper.png", true, false);
        action("actionCopy")->trigger();
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        under->setVisible(true);
        for (const QImage &image : {all, current, allOnPaper, currentOnPaper, copied})
            QVERIFY(!image.isNull());
        MTestScreenshot::keep(all, QStringLiteral("ellipse-export-all-layers.png"));
        MTestScreenshot::keep(current, QStringLiteral("ellipse-export-current-layer.png"));
        MTestScreenshot::keep(allOnPaper, QStringLiteral("ellipse-export-all-layers-paper.png"));
        MTestScreenshot::keep(copied, QStringLiteral("ellipse-copy.png"));

        // Where pixels lie well inside or well outside the outline, in canvas coordinates.
        const QRect pixels = MDocumentRenderer::clipPixels(ellipse);
        QCOMPARE(all.size(), pixels.size());
        const auto away = [&](int x, int y, bool inside) {
            const QRectF around(QPointF(pixels.topLeft()) + QPointF(x - 1.0, y - 1.0), QSizeF(3, 3));
            return inside ? ellipse.contains(around) : !ellipse.intersects(around);
        };
        // The stroke runs outside the ellipse within its bounds, or the case would show nothing.
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 1).copy(
            pixels.translated(-canvas()->paper()->paintedRect().topLeft().toPoint()));
        int strokeOutside = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                strokeOutside += away(x, y, false) && qAlpha(layer.pixel(x, y)) > 0;
        QVERIFY2(strokeOutside > 50, qPrintable(QString::number(strokeOutside)));

        const auto differing = [](const QImage &a, const QImage &b) {
            if (a.size() != b.size())
                return QStringLiteral("sizes %1 x %2 and %3 x %4")
                    .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
            int count = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    count += a.pixel(x, y) != b.pixel(x, y);
            return count == 0 ? QString() : QStringLiteral("%1 of %2 pixels differ").arg(count).arg(a.width() * a.height());
        };
        QCOMPARE(differing(all, current), QString());
        QCOMPARE(differing(all, copied), QString());
        QCOMPARE(differing(allOnPaper, currentOnPaper), QString());
        int keptInside = 0;
        int paperInside = 0;
        int leftOutside = 0;
        for (int y = 0; y < all.height(); ++y) {
            for (int x = 0; x < all.width(); ++x) {
                if (away(x, y, false))
                    leftOutside += qAlpha(all.pixel(x, y)) != 0 || qAlpha(allOnPaper.pixel(x, y)) != 0;
                if (away(x, y, true)) {
                    keptInside += qAlpha(all.pixel(x, y)) != 0;
                    paperInside += qAlpha(allOnPaper.pixel(x, y)) == 255;
                }
            }
        }
        QCOMPARE(leftOutside, 0);
        QVERIFY(keptInside > 50);
        QVERIFY(paperInside > 1000);
    }
};

QTEST_MAIN(TestSelectionExportEndToEnd)
#include "tst_selectionexportendtoend.moc"
