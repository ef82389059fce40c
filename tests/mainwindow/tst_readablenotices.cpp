// The notices the view writes over the document, in the real window at its
// default size and at 800 x 600: each is laid out whole inside the view,
// stays long enough to be read, and is in the status bar and the log too.

#include "mcanvas.h"
#include "mcomicstriptool.h"
#include "mgeometry.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"
#include "mmainwindow.h"
#include "mpaintengine.h"
#include "mpaper.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mviewcaption.h"
#include "mwidget.h"

#include <QAction>
#include <QDialog>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {
enum Notice { ComicStripNoRoom, EffectSwitchedOff };
// The characters a painter reads in a second, at the least.
constexpr int kReadPerSecond = 15;
} // namespace

class TestReadableNotices : public MTestPaintingRig
{
    Q_OBJECT

private:
    MWidget *view() const { return m_painting.view(); }

private slots:
    void cleanup() { m_painting.close(); }

    void readWhole_data()
    {
        QTest::addColumn<int>("notice");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("ends");
        const QString noRoom = QStringLiteral("The margins and gaps leave no room for the cells: 4 rows and 3 columns");
        const QString noRoomAdvice = QStringLiteral("Make the margins, the gaps or the number of cells smaller.");
        const QString slow = QStringLiteral("The effect tests/loopfor takes too long to draw");
        const QString slowAdvice = QStringLiteral("Remove the effect or change its settings.");
        for (const QSize &size : {QSize(1056, 707), QSize(800, 600)}) {
            QTest::addRow("comic strip 4 x 3, paper changed to 400 x 300, window %d x %d", size.width(), size.height())
                << int(ComicStripNoRoom) << size << noRoom << noRoomAdvice;
            QTest::addRow("looping effect switched off, window %d x %d", size.width(), size.height())
                << int(EffectSwitchedOff) << size << slow << slowAdvice;
        }
    }

    void readWhole()
    {
        QFETCH(int, notice);
        QFETCH(QSize, windowSize);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        QVERIFY(m_painting.open(QSize(800, 600), windowSize));
        // The time the painter finds a new setup with.
        MSettings::instance()->set_textDuration(5);
        MTestLogWatch log;
        if (notice == ComicStripNoRoom) {
            action("actionComicStripTool")->trigger();
            auto *strip = m_painting.window()->tools()->tool<MComicStripTool>(MTool::ComicStripTool);
            QCOMPARE(strip->rows(), 4);
            QCOMPARE(strip->columns(), 3);
            QVERIFY(MTestMainWindow::changePaper(m_painting.window(), QSize(400, 300)));
        } else {
            // The effect library outlives the window: imported in the first row.
            MShader *effect = effects()->findNamed(MShader::EffectShader, QStringLiteral("tests"), QStringLiteral("loopfor"));
            if (!effect)
                effect = importEffect(QStringLiteral("loopfor"), loopingSource());
            QVERIFY(effect);
            // The view switches the effect off once a frame of it takes too
            // long, and tells it with the layer it shows without it.
            MTextureLayer *layer = canvas()->layers()->at(0);
            const MShaderObject::ShaderState before = layer->shaderState();
            layer->set_shaderId(effect->id(), canvas()->effects());
            canvas()->layerEdits()->updateLayerShader(0, before, layer->shaderState());
            canvas()->refresh();
            QTRY_VERIFY_WITH_TIMEOUT(view()->text().startsWith(begins), 60000);
        }
        const QString text = view()->text();
        QVERIFY2(text.startsWith(begins) && text.endsWith(ends), qPrintable(text));
        QCOMPARE(m_painting.window()->statusBar()->currentMessage(), text);
        QCOMPARE(log.count(text), 1);

        // Stays long enough for its length.
        QPropertyAnimation *fade = nullptr;
        for (QPropertyAnimation *animation : view()->findChildren<QPropertyAnimation *>()) {
            if (animation->propertyName() == "textOpacity" && animation->state() == QAbstractAnimation::Running)
                fade = animation;
        }
        QVERIFY(fade);
        QVERIFY2(fade->duration() >= text.size() * 1000 / kReadPerSecond,
                 qPrintable(QStringLiteral("%1 ms for %2 characters").arg(fade->duration()).arg(text.size())));

        // Laid out inside the view, and drawn there: what the notice changes
        // in the view's picture lies in its box, away from the view's edges.
        const QRectF area(view()->rect());
        const QRectF box = MViewCaption::box(area, text, MGeometry::BottomCenter);
        QVERIFY2(area.contains(box), qPrintable(QStringLiteral("(%1, %2, %3 x %4) in a view of %5 x %6")
                                                    .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                    .arg(area.width()).arg(area.height())));
        QTest::qWait(100);
        const QImage with = view()->grabFramebuffer();
        MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); },
                                     QStringLiteral("notice-%1.png").arg(QTest::currentDataTag()));
        view()->setText(QString());
        QTest::qWait(100);
        const QImage without = view()->grabFramebuffer();
        QCOMPARE(with.size(), without.size());
        QRect drawn;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y))
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        // The framebuffer counts device pixels.
        const double ratio = with.width() / area.width();
        const QRect inside = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
        QVERIFY2(!drawn.isEmpty() && inside.contains(drawn) && drawn.left() > 0 && drawn.top() > 0
                     && drawn.right() < with.width() - 1 && drawn.bottom() < with.height() - 1,
                 qPrintable(QStringLiteral("drawn over (%1, %2, %3 x %4) of %5 x %6")
                                .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                .arg(with.width()).arg(with.height())));
    }

    // A notice naming a long path: on the status bar's one line the path is
    // shortened in its middle, so that what is said after it stays on the
    // bar where it is wide enough. The view and the log keep the path whole.
    void longPathFitsTheStatusBar_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<bool>("fits");
        QTest::newRow("window 1600 x 900") << QSize(1600, 900) << true;
        QTest::newRow("window 800 x 600") << QSize(800, 600) << false;
    }

    void longPathFitsTheStatusBar()
    {
        QFETCH(QSize, windowSize);
        QFETCH(bool, fits);
        QVERIFY(m_painting.open(QSize(800, 600), windowSize));
        MTestLogWatch log;
        const QString path = QStringLiteral("/home/painter/.cache/Vantorel/KalmiDraw/undo/session-20261215-034512/"
                                            "layer-0003-tile-0012-0007-redo-backup-of-the-second-stroke.kxu");
        const QString text = QStringLiteral("The undo history cannot be written to the cache folder (Unable to write %1: "
                                            "No space left on device): it is kept in memory, and writing is tried again.")
                                 .arg(path);
        emit canvas()->noticeForPainter(text);
        QCOMPARE(view()->text(), text);
        QCOMPARE(log.count(text), 1);
        QStatusBar *bar = m_painting.window()->statusBar();
        const QString shown = bar->currentMessage();
        MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); },
                                     QStringLiteral("notice-long-path-%1.png").arg(windowSize.width()));
        if (fits)
            QVERIFY2(bar->fontMetrics().horizontalAdvance(shown) <= bar->contentsRect().width(), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("The undo history cannot be written to the cache folder (Unable to write /")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QChar(0x2026)) && !shown.contains(path), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(".kxu: No space left on device): it is kept in memory, and writing is "
                                               "tried again.")),
                 qPrintable(shown));
    }
};

QTEST_MAIN(TestReadableNotices)
#include "tst_readablenotices.moc"
