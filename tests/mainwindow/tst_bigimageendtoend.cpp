// A painter pastes or imports a picture larger than the graphics driver takes
// as one texture: the canvas shows it where it will land, the program rests
// while the picture waits to be applied, and Return lands its pixels.

#include "mcanvas.h"
#include "mimagetool.h"
#include "mmainwindow.h"
#include "mopengl.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

#include <sys/resource.h>

#include <memory>

namespace {
constexpr int W = 600;
constexpr int H = 400;
// Wider than llvmpipe's texture limit (16384) and any other driver's of
// today: past the limit in one dimension the picture takes the same paths as
// a square one, without a square one's gigabytes (the memory a big square
// costs is the benchmark's to show).
constexpr int Wide = 20000;
constexpr int High = 1000;
const QRgb kQuarters[4] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(30, 60, 210), qRgb(230, 200, 20)};

// Four flat quarters meeting at the picture's centre, which is pasted on the
// canvas origin, each framed by a grey line one pixel wide that the landed
// pixels show and a preview need not; the area of the picture given, its
// top-left corner at the picture's.
QImage quarters(const QRect &area = QRect(0, 0, Wide, High))
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    for (int i = 0; i < 4; ++i) {
        const QRect quarter((i % 2) * Wide / 2, (i / 2) * High / 2, Wide / 2, High / 2);
        painter.fillRect(quarter, QColor(128, 128, 128));
        painter.fillRect(quarter.adjusted(1, 1, -1, -1), QColor(kQuarters[i]));
    }
    return image;
}

// The quarter a canvas point lies in, the picture centred on the origin.
QRgb quarterAt(const QPointF &point)
{
    return kQuarters[(point.x() >= 0 ? 1 : 0) + (point.y() >= 0 ? 2 : 0)];
}

// CPU seconds the program has used, all its threads (the driver's too).
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

class TestBigImageEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    MTestFolder folder;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MImageTool *tool() const { return window->tools()->tool<MImageTool>(MTool::ImageTool); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        window = MTestMainWindow::open(QSize(W, H), QSize(1400, 900));
        QVERIFY(window);
        QVERIFY2(MOpenGL::instance()->maxTextureSize() < Wide,
                 qPrintable(QString::number(MOpenGL::instance()->maxTextureSize())));
    }

    void cleanupTestCase() { window.reset(); }

    void placedShownAndApplied_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("paste") << "actionPaste";
        QTest::newRow("import") << "actionImport_image_file";
    }

    void placedShownAndApplied()
    {
        QFETCH(QString, command);
        MTestDialogScript script;
        {
            QImage picture = quarters();
            QVERIFY(!picture.isNull());
            if (command == QLatin1String("actionPaste")) {
                QGuiApplication::clipboard()->setImage(picture);
            } else {
                const QString path = folder.filePath(QStringLiteral("quarters.png"));
                QImageWriter writer(path);
                // The fastest compression, for the test is of the placing, not of the codec.
                writer.setQuality(80);
                QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
                script.answerFile(path);
            }
        }
        QAction *placing = action(command.toLatin1().constData());
        QVERIFY(placing);
        QTRY_VERIFY(placing->isEnabled());
        placing->trigger();
        QStringList asked;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            asked << request.text + QLatin1Char(' ') + request.informativeText;
        QVERIFY2(asked.size() == (command == QLatin1String("actionPaste") ? 0 : 1), qPrintable(asked.join('\n')));
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ImageTool));
        QVERIFY(tool()->isPlaced());
        QCOMPARE(QSizeF(tool()->width(), tool()->height()), QSizeF(Wide, High));
        QCOMPARE(tool()->imagePoint(), QPointF(0, 0));

        // The view shows the picture's quarters where they will land.
        view()->update();
        QTest::qWait(500);
        const QImage frame = view()->grabFramebuffer();
        MTestScreenshot::keep(frame, QStringLiteral("bigimage-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        for (const QPointF &point : {QPointF(-150, -100), QPointF(150, -100), QPointF(-150, 100), QPointF(150, 100)}) {
            const QPoint at = (view()->transform()->map(point) * frame.devicePixelRatio()).toPoint();
            QVERIFY2(MTestPixels::near(frame.pixel(at), quarterAt(point), 8),
                     qPrintable(QStringLiteral("%1, %2 shows %3")
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(MTestPixels::text(frame.pixel(at)))));
        }

        // While it waits, once its first frames are drawn, the program rests.
        QTest::qWait(1000);
        const double before = cpuSeconds();
        QTest::qWait(5000);
        const double spent = cpuSeconds() - before;
        QVERIFY2(spent < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 5 s of waiting").arg(spent)));

        // Return lands the picture's own pixels, its frames included.
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Return);
        QVERIFY(!tool()->isPlaced());
        QCOMPARE(canvas()->undoStack()->count(), 1);
        // The picture's tiles went through the stroke layer one by one: none
        // of them stays held there once it has landed.
        int held = 0;
        for (int i = 0; i < canvas()->strokeLayer()->tileCount(); ++i)
            held += canvas()->strokeLayer()->tile(i)->texture() != nullptr;
        QVERIFY2(held <= MTextureLayer::ScratchTilesKept, qPrintable(QStringLiteral("%1 textures held").arg(held)));
        const QImage landed = MTestMainWindow::layerPixels(canvas()).convertToFormat(QImage::Format_ARGB32);
        const QRectF painted = canvas()->paper()->paintedRect();
        QCOMPARE(landed.size(), painted.size().toSize());
        const QImage expected = quarters(painted.translated(Wide / 2, High / 2).toRect())
                                    .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        int different = 0;
        for (int y = 0; y < landed.height(); ++y)
            for (int x = 0; x < landed.width(); ++x)
                different += landed.pixel(x, y) != expected.pixel(x, y);
        QCOMPARE(different, 0);

        // Undo empties the tiles the picture was the first to reach, and
        // redo lands the same pixels again.
        canvas()->undoStack()->undo();
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())), 0);
        canvas()->undoStack()->redo();
        QCOMPARE(MTestMainWindow::layerPixels(canvas()).convertToFormat(QImage::Format_ARGB32), landed);
        canvas()->undoStack()->undo();
        QTest::keyClick(view(), Qt::Key_Escape);
        // The next row finds free the memory this one took: the program
        // refuses a picture the free memory cannot hold.
        canvas()->undoStack()->clear();
        QGuiApplication::clipboard()->clear();
        qInfo("peak resident memory so far (VmHWM): %lld MB", MTestMemory::peakResident() >> 20);
    }
};

QTEST_MAIN(TestBigImageEndToEnd)
#include "tst_bigimageendtoend.moc"
