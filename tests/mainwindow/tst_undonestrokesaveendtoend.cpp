#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mlayerstack.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mrandom.h"
#include "msettings.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QPolygonF>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>

// A stroke that is undone leaves nothing in the document, and so nothing in
// its file: a painter grows the paper with a wide stroke near its edge,
// undoes it and saves; the file weighs what it weighed before the stroke and
// opens to the same pixels.
namespace {
constexpr int W = 1200;
constexpr int H = 800;
// What the file may differ by: a few header fields, not a tile (1 MB each).
constexpr qint64 kSlack = 4096;
} // namespace

class TestUndoneStrokeSaveEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;
    // The page as it was first shown, saved.
    QString m_blank;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    QAction *action(const char *name) const { return window()->findChild<QAction *>(QLatin1String(name)); }

    // One stroke through the points, a mouse move to each.
    bool strokeThrough(const QPolygonF &points)
    {
        const int steps = canvas()->undoStack()->index();
        m_painting.mouse(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < points.size(); ++i)
            m_painting.mouse(QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton);
        m_painting.mouse(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
        return canvas()->undoStack()->index() == steps + 1;
    }

    // Texels of the layers' tiles that are not transparent, borders
    // included: "layer R, tile at X, Y: N texels" each.
    QStringList paintedTiles() const
    {
        QStringList painted;
        canvas()->makeCurrent();
        for (int row = 0; row < canvas()->layers()->count(); ++row) {
            MTextureLayer *layer = canvas()->layers()->at(row);
            for (int i = 0; i < layer->tileCount(); ++i) {
                MTextureTile *tile = layer->tile(i);
                if (tile->isBlank())
                    continue;
                const QString where =
                    QStringLiteral("layer %1, tile at %2, %3").arg(row).arg(tile->rect().x()).arg(tile->rect().y());
                QImage texels(tile->tileSize(), tile->tileSize(), QImage::Format_RGBA8888_Premultiplied);
                if (!tile->readPixels(texels.bits())) {
                    painted << where + QStringLiteral(": unreadable");
                    continue;
                }
                int count = 0;
                for (int y = 0; y < texels.height(); ++y)
                    for (int x = 0; x < texels.width(); ++x)
                        count += texels.pixel(x, y) != 0;
                if (count > 0)
                    painted << where + QStringLiteral(": %1 texels").arg(count);
            }
        }
        return painted;
    }

    bool stroke(const QPointF &from, const QPointF &to)
    {
        const int steps = canvas()->undoStack()->index();
        return MTestMainWindow::drag(view(), from, to, 20) && canvas()->undoStack()->index() == steps + 1;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        m_blank = m_folder.filePath(QStringLiteral("blank.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), m_blank));
    }

    void cleanupTestCase()
    {
        canvas()->undoStack()->setClean();
        m_painting.close();
    }

    void strokesAlongTileEdgesUndoneLeaveNoTile_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("antialiased");
        QTest::newRow("fine pen") << 1.5 << 1.0 << 0.0 << false;
        QTest::newRow("small antialiased") << 2.5 << 1.0 << 0.0 << true;
        QTest::newRow("small turned ellipse") << 4.0 << 0.5 << 35.0 << true;
        QTest::newRow("medium") << 9.0 << 1.0 << 0.0 << true;
        QTest::newRow("wide flat") << 30.0 << 0.3 << 80.0 << false;
        QTest::newRow("huge") << 90.0 << 1.0 << 0.0 << true;
    }

    // Lines and strokes that run along the edges between tiles (whose
    // textures reach a few pixels into each other's cells), all undone,
    // leave the page as blank as it started: no texel in any tile, and no
    // tile in its file.
    void strokesAlongTileEdgesUndoneLeaveNoTile()
    {
        QFETCH(double, radius);
        QFETCH(double, ratio);
        QFETCH(double, angle);
        QFETCH(bool, antialiased);
        QVERIFY(canvas()->loadFromFile(m_blank));
        m_painting.paintWith(radius, 1.0, QColor(30, 120, 60));
        MBrush *brush = m_painting.brushes()->currentBrush();
        brush->setBaseValue(MEnum::bsRatio, ratio);
        brush->setBaseValue(MEnum::bsAngle, angle);
        brush->setBaseValue(MEnum::bsAntialiasing, antialiased ? MEnum::Antialiasing : MEnum::NoAntialiasing);

        // The stamp's half extent across a vertical and a horizontal edge.
        const double turn = angle * M_PI / 180.0;
        const double halfWidth = std::abs(std::cos(turn)) * radius + std::abs(std::sin(turn)) * radius * ratio;
        const double halfHeight = std::abs(std::cos(turn)) * radius * ratio + std::abs(std::sin(turn)) * radius;
        int strokes = 0;

        // Polylines of the line tool, one side of each slanting from just
        // over an edge to just short of it: a single move of the stroke. The
        // points go where they are clicked, not to the grid.
        const bool aligned = MSettings::instance()->alignToGrid();
        MSettings::instance()->set_alignToGrid(false);
        window()->tools()->activate(MTool::LineTool, true);
        window()->tools()->tool<MLineTool>(MTool::LineTool)->set_lineType(MLineTool::PolyLineType);
        for (const QPolygonF &polyline :
             {QPolygonF({{-halfWidth + 2, 20}, {150, 20}, {150, 380}, {-halfWidth - 4, 380}, {-halfWidth + 2, 26}}),
              QPolygonF({{-480, -halfHeight + 2},
                         {-20, -halfHeight - 4},
                         {-20, 150},
                         {-480, 150},
                         {-474, -halfHeight + 2}})}) {
            const int steps = canvas()->undoStack()->index();
            for (const QPointF &p : polyline) {
                m_painting.mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
                MTestMainWindow::click(view(), p);
            }
            // Return ends the polyline at its last point.
            QVERIFY(MTestMainWindow::focusView(view()));
            QTest::keyClick(view(), Qt::Key_Return);
            QCOMPARE(canvas()->undoStack()->index(), steps + 1);
            ++strokes;
        }
        window()->tools()->activate(MTool::BrushTool, true);
        MSettings::instance()->set_alignToGrid(aligned);

        // Fast strokes along each edge between the page's cells (x = -500,
        // 0, 500 and y = 0) from either side, the stamps' outer rim swerving
        // a few pixels to and fro over the edge at every move: long moves
        // run for a while within the pixels a texture reaches into its
        // neighbour's cell.
        MRandom::seed(uint(radius * 10));
        for (const QLineF &edge : {QLineF(500, -380, 500, 380), QLineF(0, 380, 0, -380), QLineF(-500, -380, -500, 380),
                                   QLineF(-580, 0, 580, 0)}) {
            const QPointF across = QPointF(edge.dy(), -edge.dx()) / edge.length();
            const double half = edge.dx() == 0 ? halfWidth : halfHeight;
            // From either side, in moves of three lengths, swerving little or more.
            for (int pass = 0; pass < 6; ++pass) {
                const double from = pass % 2 == 0 ? 1 : -1;
                const double step = QVector<double>{190, 253, 380}.at(pass / 2);
                const double swerving = pass % 4 < 2 ? 5 : 8;
                QPolygonF points;
                for (double along = 0; along <= 1.0; along += step / edge.length()) {
                    const double swerve = (points.size() % 2 == 0 ? 1 : -1) * swerving * (0.6 + 0.4 * MRandom::unit());
                    points << edge.pointAt(along) + across * from * (half + 1 + swerve);
                }
                QVERIFY2(strokeThrough(points), qPrintable(QString::number(strokes)));
                ++strokes;
            }
        }
        QVERIFY(!paintedTiles().isEmpty());
        MTestScreenshot::keep(view()->grabFramebuffer(),
                              QStringLiteral("edge-strokes-%1.png").arg(QLatin1String(QTest::currentDataTag())));

        QVERIFY(MTestMainWindow::focusView(view()));
        for (int i = 0; i < strokes; ++i)
            QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(canvas()->undoStack()->index(), 0);
        const QStringList painted = paintedTiles();

        const QString after = m_folder.filePath(QStringLiteral("undone.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), after));
        const qint64 blank = QFileInfo(m_blank).size(), saved = QFileInfo(after).size();
        QVERIFY2(qAbs(saved - blank) <= kSlack,
                 qPrintable(QStringLiteral("%1 bytes blank, %2 after the undo; %3")
                                .arg(blank)
                                .arg(saved)
                                .arg(painted.join(QStringLiteral("; ")))));
        QVERIFY2(painted.isEmpty(), qPrintable(painted.join(QStringLiteral("; "))));
        QVERIFY(canvas()->loadFromFile(after));
        for (int row = 0; row < canvas()->layers()->count(); ++row)
            QCOMPARE(canvas()->layers()->at(row)->tileCount(), 0);
    }

    void undoneStrokeWeighsNothingInTheFile_data()
    {
        QTest::addColumn<bool>("autoExtent");
        // The paper grows with the stroke and shrinks back with its undo.
        QTest::newRow("auto extension") << true;
        QTest::newRow("fixed paper") << false;
    }

    void undoneStrokeWeighsNothingInTheFile()
    {
        QFETCH(bool, autoExtent);
        MTestFolder folder;
        // The widest paint margin, and auto extension as the row says, set
        // in Edit > Change paper.
        QVERIFY(MTestModalDriver::whileOpen([this] { action("actionChangePaper")->trigger(); }, [&](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("cbAutoExtent"))->setChecked(autoExtent);
            dialog->findChild<QSpinBox *>(QStringLiteral("sbExtent"))->setValue(999);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }));
        QCOMPARE(canvas()->paper()->autoExtent(), autoExtent);
        QCOMPARE(canvas()->paper()->paintMargin(), 999.0);

        // Something painted, saved: the file to compare with.
        m_painting.paintWith(8, 1.0, QColor(40, 90, 200));
        QVERIFY(stroke(QPointF(-100, -50), QPointF(100, 50)));
        const QString before = folder.filePath(QStringLiteral("before.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), before));
        const QRectF paper = canvas()->paper()->paintedRect();
        const QList<QImage> painted = MTestSavedDocument::layers(canvas());
        const QImage picture = MTestSavedDocument::shown(view());

        // A wide stroke along the paper's edge, which grows the paper when
        // it may; undone with the keyboard.
        m_painting.paintWith(999, 1.0, QColor(200, 60, 30));
        QVERIFY(stroke(QPointF(-W / 2 + 20, H / 2 - 20), QPointF(W / 2 - 20, H / 2 - 20)));
        QCOMPARE(canvas()->paper()->paintedRect() != paper, autoExtent);
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(canvas()->paper()->paintedRect(), paper);
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);

        const QString after = folder.filePath(QStringLiteral("after.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), after));
        const qint64 weighed = QFileInfo(before).size(), weighs = QFileInfo(after).size();
        QVERIFY2(qAbs(weighs - weighed) <= kSlack,
                 qPrintable(QStringLiteral("%1 bytes before the stroke, %2 after its undo").arg(weighed).arg(weighs)));

        QVERIFY(canvas()->loadFromFile(after));
        QCOMPARE(canvas()->paper()->paintedRect(), paper);
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        const QImage reopened = MTestSavedDocument::shown(view());
        MTestScreenshot::keep(reopened, QStringLiteral("undone-stroke-reopened.png"));
        QVERIFY(reopened == picture);

        // Redo still has the stroke's pixels to give back.
        QVERIFY(canvas()->loadFromFile(before));
        QVERIFY(stroke(QPointF(-W / 2 + 20, H / 2 - 20), QPointF(W / 2 - 20, H / 2 - 20)));
        const QList<QImage> stroked = MTestSavedDocument::layers(canvas());
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(MTestSavedDocument::layers(canvas()), stroked);
        const QString redone = folder.filePath(QStringLiteral("redone.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), redone));
        QVERIFY2(QFileInfo(redone).size() > weighed + 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes before the stroke, %2 with it").arg(weighed).arg(QFileInfo(redone).size())));
        QVERIFY(canvas()->loadFromFile(redone));
        QCOMPARE(MTestSavedDocument::layers(canvas()), stroked);
        // The next row starts from the document before the wide stroke.
        QVERIFY(canvas()->loadFromFile(before));
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
    }
};

QTEST_MAIN(TestUndoneStrokeSaveEndToEnd)
#include "tst_undonestrokesaveendtoend.moc"
