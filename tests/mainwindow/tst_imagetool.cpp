#include "mcanvas.h"
#include "mlayerlistmodel.h"
#include "mimagebackgroundwidget.h"
#include "mimagetool.h"
#include "mmainwindow.h"
#include "mselectiontool.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The image tool in the real window: loading, placing, transforming, keying
// and pasting pictures into layers.
namespace {
constexpr int W = 600;
constexpr int H = 400;
const QRgb kRed = qRgb(200, 0, 0);
const QRgb kBlue = qRgb(0, 0, 200);

// 40 x 20: red left half, blue right half, so that flips and moves show.
QImage halves()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(kRed);
    QPainter(&image).fillRect(20, 0, 20, 20, QColor(kBlue));
    return image;
}

using MTestMainWindow::paintedPixels;
} // namespace

class TestImageTool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    MTestFolder folder;
    QString fixture;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MImageTool *tool() const { return window->tools()->tool<MImageTool>(MTool::ImageTool); }
    MUndoStack *undo() const { return canvas()->undoStack(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), code, modifiers);
    }
    QImage layer(int row) const { return MTestMainWindow::layerPixels(canvas(), row); }
    QImage layer() const { return layer(canvas()->layers()->currentRow()); }
    QRgb pixel(const QImage &image, const QPointF &canvasPoint) const
    {
        return image.pixel((canvasPoint - canvas()->paper()->paintedRect().topLeft()).toPoint());
    }
    void gesture(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(MTestMainWindow::toolGesture(tool(), from, to, modifiers));
    }
    // Places the fixture centred on the canvas origin, untransformed.
    void place()
    {
        tool()->loadFromImage(halves());
        QVERIFY(tool()->isPlaced());
        QCOMPARE(tool()->imagePoint(), QPointF(0, 0));
    }
    void clearLayer()
    {
        while (undo()->canUndo())
            undo()->undo();
        QCOMPARE(paintedPixels(layer()), 0);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        fixture = folder.filePath(QStringLiteral("halves.png"));
        QVERIFY(halves().save(fixture));
        window = MTestMainWindow::open(QSize(W, H), QSize(1600, 1000));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    void cleanup()
    {
        if (tool()) {
            tool()->set_transparentBackground(false);
            tool()->set_useTopLeftPixelAsKeyColor(false);
            tool()->set_keyColor(Qt::white);
            tool()->set_pinned(false);
            tool()->set_opacity(1.0);
        }
        if (view() && window->tools()->currentToolId() == MTool::ImageTool)
            key(Qt::Key_Escape);
    }

    // The painter's road: "Import image file" asks for a file, the image
    // tool takes it, it is moved and applied with the bar's Apply button, and
    // the layer holds its pixels as one undo step.
    void importPlaceAndApply()
    {
        MTestDialogScript script;
        script.answerFile(fixture);
        QAction *import = action("actionImport_image_file");
        QVERIFY(import && import->isEnabled());
        import->trigger();
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().title, QStringLiteral("Images"));
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ImageTool));
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("imageToolBar"));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(tool()->isPlaced());
        QCOMPARE(QSizeF(tool()->width(), tool()->height()), QSizeF(40, 20));
        gesture(QPointF(0, 0), QPointF(60, 40));
        QCOMPARE(tool()->imagePoint(), QPointF(60, 40));
        QCOMPARE(undo()->count(), 0);
        view()->update();
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("image-placing.png"));

        auto *apply = window->findChild<QToolButton *>(QStringLiteral("imageApplyButton"));
        QVERIFY(apply && apply->isVisible());
        QTest::mouseClick(apply, Qt::LeftButton, Qt::NoModifier, QPoint(8, apply->height() / 2));
        QVERIFY(!tool()->isPlaced());
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Paste an image"));
        const QImage pixels = layer();
        QCOMPARE(pixel(pixels, QPointF(50, 40)), kRed);
        QCOMPARE(pixel(pixels, QPointF(70, 40)), kBlue);
        QCOMPARE(qAlpha(pixel(pixels, QPointF(0, 0))), 0);
        QCOMPARE(qAlpha(pixel(pixels, QPointF(60, 55))), 0);
        clearLayer();
    }

    // The first click with nothing loaded opens the file chooser: cancelled,
    // nothing is placed; chosen, the image is centred on the clicked point
    // aligned to the grid. An unreadable file is reported, and nothing placed.
    void firstClickLoads()
    {
        window->tools()->activate(MTool::ImageTool, true);
        key(Qt::Key_Escape);
        tool()->loadFromImage(QImage()); // ignored: the loaded image stays
        {
            MTestDialogScript script;
            tool()->loadFromFile(); // cancelled: the tool forgets its image
            QCOMPARE(script.requests().size(), 1);
            QVERIFY(tool()->sourceImage().isNull());
            QVERIFY(!tool()->isPlaced());
            QVERIFY(!MTestMainWindow::toolGesture(tool(), QPointF(10, 10), QPointF(10, 10)));
            QCOMPARE(script.requests().size(), 2);
            QVERIFY(!tool()->isPlaced());
        }
        {
            const QString broken = folder.writeFile(QStringLiteral("broken.png"), "not an image");
            MTestDialogScript script;
            script.answerFile(broken);
            QVERIFY(!MTestMainWindow::toolGesture(tool(), QPointF(10, 10), QPointF(10, 10)));
            QCOMPARE(script.requests().size(), 2);
            QCOMPARE(script.requests().at(1).kind, MWidgetUtility::MessageDialog);
            QVERIFY(script.requests().at(1).text.contains(QStringLiteral("broken.png")));
            QVERIFY(!tool()->isPlaced());
        }
        MTestDialogScript script;
        script.answerFile(fixture);
        MSettings::instance()->set_alignToGrid(true);
        MSettings::instance()->set_alignToGridSize(10);
        gesture(QPointF(-43, 27), QPointF(-43, 27));
        MSettings::instance()->set_alignToGrid(false);
        QVERIFY(tool()->isPlaced());
        QCOMPARE(tool()->imagePoint(), QPointF(-40, 30));
        // Escape takes it off the canvas; the next click places it again
        // without asking for a file.
        key(Qt::Key_Escape);
        QVERIFY(!tool()->isPlaced());
        gesture(QPointF(20, 20), QPointF(20, 20));
        QVERIFY(tool()->isPlaced());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(tool()->imagePoint(), QPointF(20, 20));
    }

    void handles_data()
    {
        QTest::addColumn<QPointF>("handle");
        QTest::addColumn<int>("code");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QSizeF>("freeSize");
        QTest::newRow("right edge") << QPointF(20, 0) << 5 << QPointF(40, 7) << false << QSizeF();
        QTest::newRow("bottom edge") << QPointF(0, 10) << 3 << QPointF(3, 10) << false << QSizeF();
        QTest::newRow("corner") << QPointF(20, 10) << 9 << QPointF(40, 30) << false << QSizeF();
        QTest::newRow("right edge, Ctrl") << QPointF(20, 0) << 5 << QPointF(40, 7) << true << QSizeF(80, 20);
        QTest::newRow("corner, Ctrl") << QPointF(20, 10) << 9 << QPointF(40, 30) << true << QSizeF(80, 50);
    }

    // Resizing keeps the picture's ratio; Ctrl frees it.
    void handles()
    {
        QFETCH(QPointF, handle);
        QFETCH(int, code);
        QFETCH(QPointF, delta);
        QFETCH(bool, control);
        QFETCH(QSizeF, freeSize);
        window->tools()->activate(MTool::ImageTool, true);
        place();
        QCOMPARE(tool()->hitTest(handle), code);
        QCOMPARE(tool()->hitTest(QPointF(5, 3)), 1);
        QCOMPARE(tool()->hitTest(QPointF(150, 150)), 0);
        gesture(handle, handle + delta, control ? Qt::ControlModifier : Qt::NoModifier);
        if (control) {
            QCOMPARE(QSizeF(tool()->width(), tool()->height()), freeSize);
        } else {
            QVERIFY2(qAbs(tool()->width() / tool()->height() - 2.0) < 1e-9,
                     qPrintable(QStringLiteral("%1 x %2").arg(tool()->width()).arg(tool()->height())));
            QVERIFY(tool()->width() > 40);
        }
        tool()->resetTransfo();
        QCOMPARE(QSizeF(tool()->width(), tool()->height()), QSizeF(40, 20));
    }

    // On a turned picture the handles sit on the frame around it: a drag
    // keeps the dragged side of that frame under the pointer at every angle,
    // in the tool and in the pasted pixels. Ctrl frees the ratio and moves
    // the picture's own side nearest the handle.
    void turnedHandles_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("code");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QSizeF>("size"); // the picture's own, after the drag
        QTest::newRow("0, bottom") << 0.0 << 3 << QPointF(0, 60) << false << QSizeF(300, 200);
        QTest::newRow("90, bottom") << 90.0 << 3 << QPointF(0, 60) << false << QSizeF(240, 160);
        QTest::newRow("90, bottom, 30 px") << 90.0 << 3 << QPointF(0, 30) << false << QSizeF(180, 120);
        QTest::newRow("90, right") << 90.0 << 5 << QPointF(40, 0) << false << QSizeF(240, 160);
        QTest::newRow("180, bottom") << 180.0 << 3 << QPointF(0, 60) << false << QSizeF(300, 200);
        QTest::newRow("270, corner") << 270.0 << 9 << QPointF(40, 0) << false << QSizeF(180, 120);
        QTest::newRow("45, bottom") << 45.0 << 3 << QPointF(0, 60) << false << QSizeF(221.8234, 147.8823);
        QTest::newRow("90, bottom, Ctrl") << 90.0 << 3 << QPointF(0, 60) << true << QSizeF(180, 80);
    }

    void turnedHandles()
    {
        QFETCH(double, angle);
        QFETCH(int, code);
        QFETCH(QPointF, delta);
        QFETCH(bool, control);
        QFETCH(QSizeF, size);
        window->tools()->activate(MTool::ImageTool, true);
        QImage picture(120, 80, QImage::Format_ARGB32);
        picture.fill(kRed);
        tool()->loadFromImage(picture);
        auto *box = window->findChild<QDoubleSpinBox *>(QStringLiteral("imageAngleBox"));
        QVERIFY(box);
        box->setValue(angle);
        QCOMPARE(tool()->angle(), angle);
        auto frameOf = [this] { return tool()->outline().boundingRect().translated(tool()->imagePoint()); };
        const QRectF before = frameOf();
        const QPointF handle = code == 3 ? QPointF(before.center().x(), before.bottom())
            : code == 5                  ? QPointF(before.right(), before.center().y())
                                         : before.bottomRight();
        QCOMPARE(tool()->hitTest(handle), code);
        const QPointF pointer = handle + delta;
        gesture(handle, pointer, control ? Qt::ControlModifier : Qt::NoModifier);
        const QString got = QStringLiteral("%1 x %2").arg(tool()->width()).arg(tool()->height());
        QVERIFY2(qAbs(tool()->width() - size.width()) < 1e-3 && qAbs(tool()->height() - size.height()) < 1e-3,
                 qPrintable(got));
        const QRectF after = frameOf();
        // The dragged side of the frame, and the opposite one where it stays.
        const double dragged = code == 3 ? after.bottom() : after.right();
        const double target = code == 3 ? pointer.y() : pointer.x();
        QVERIFY2(qAbs(dragged - target) < 1e-6, qPrintable(QStringLiteral("%1 for %2").arg(dragged).arg(target)));
        if (code == 9)
            QVERIFY(qAbs(after.left() - before.left()) < 1e-6 && qAbs(after.top() - before.top()) < 1e-6);
        view()->update();
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("image-turned-handle-%1.png").arg(QTest::currentDataTag()));
        // The pasted pixels end where the frame does.
        tool()->apply();
        const QImage pixels = layer();
        const QPointF origin = canvas()->paper()->paintedRect().topLeft();
        int last = -1;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                if (qAlpha(pixels.pixel(x, y)) > 127)
                    last = qMax(last, code == 3 ? y : x);
            }
        }
        const double edge = last + 1 + (code == 3 ? origin.y() : origin.x());
        QVERIFY2(qAbs(edge - target) <= 1.0, qPrintable(QStringLiteral("pixels end at %1 for %2").arg(edge).arg(target)));
        clearLayer();
        box->setValue(0);
    }

    // The angle box shows the angle of the picture held: a new picture comes
    // unturned after one placed turned, and the box says so.
    void angleBoxFollowsThePicture()
    {
        window->tools()->activate(MTool::ImageTool, true);
        place();
        auto *box = window->findChild<QDoubleSpinBox *>(QStringLiteral("imageAngleBox"));
        QVERIFY(box);
        box->setValue(90);
        QCOMPARE(tool()->angle(), 90.0);
        tool()->apply();
        tool()->loadFromImage(halves());
        QCOMPARE(tool()->angle(), 0.0);
        QCOMPARE(box->value(), 0.0);
        QCOMPARE(tool()->renderImage().size(), QSize(40, 20));
        clearLayer();
    }

    // The corner zones turn the picture by steps of 5 degrees within 0..355,
    // and the bar's angle box follows.
    void rotate()
    {
        window->tools()->activate(MTool::ImageTool, true);
        place();
        const double scale = view()->transform()->scale();
        const QPointF zone = QPointF(20, 10) + QPointF(10, 10) / scale;
        QCOMPARE(tool()->hitTest(zone), 10);
        const QLineF arm(QPointF(0, 0), zone);
        QLineF turned = arm;
        turned.setAngle(arm.angle() - 33);
        gesture(zone, turned.p2());
        QCOMPARE(tool()->angle(), 30.0);
        auto *box = window->findChild<QDoubleSpinBox *>(QStringLiteral("imageAngleBox"));
        QVERIFY(box);
        QCOMPARE(box->value(), 30.0);
        tool()->setAngle(0);
        turned.setAngle(arm.angle() + 12);
        gesture(zone, turned.p2());
        QCOMPARE(tool()->angle(), 345.0);
        // The pasted picture is turned: a quarter turn makes it 20 wide.
        tool()->setAngle(90);
        QCOMPARE(tool()->renderImage().size(), QSize(20, 40));
        QCOMPARE(tool()->renderImage().pixel(10, 5), kRed);
        QCOMPARE(tool()->renderImage().pixel(10, 34), kBlue);
    }

    void keying_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("topLeft");
        QTest::addColumn<QColor>("key");
        QTest::addColumn<int>("redAlpha");
        QTest::addColumn<int>("blueAlpha");
        QTest::newRow("off") << false << false << QColor(kRed) << 255 << 255;
        QTest::newRow("red key") << true << false << QColor(kRed) << 0 << 255;
        QTest::newRow("key without alpha keys nothing") << true << false << QColor(200, 0, 0, 0) << 255 << 255;
        QTest::newRow("top-left pixel") << true << true << QColor(kBlue) << 0 << 255;
    }

    // Keying through the bar's "Image background" panel.
    void keying()
    {
        QFETCH(bool, transparent);
        QFETCH(bool, topLeft);
        QFETCH(QColor, key);
        QFETCH(int, redAlpha);
        QFETCH(int, blueAlpha);
        place();
        tool()->set_keyColor(key);
        MImageBackgroundWidget panel(tool());
        panel.objectToWidgets();
        auto *transparentBox = panel.findChild<QCheckBox *>(QStringLiteral("transparentCheckBox"));
        auto *topLeftBox = panel.findChild<QCheckBox *>(QStringLiteral("useTopLeftPixelCheckBox"));
        QVERIFY(transparentBox && topLeftBox);
        if (transparent)
            transparentBox->click();
        if (topLeft)
            topLeftBox->click();
        QCOMPARE(tool()->transparentBackground(), transparent);
        QCOMPARE(tool()->useTopLeftPixelAsKeyColor(), topLeft);
        const QImage shown = tool()->displayedImage();
        QCOMPARE(qAlpha(shown.pixel(5, 5)), redAlpha);
        QCOMPARE(qAlpha(shown.pixel(35, 5)), blueAlpha);
        QCOMPARE(tool()->sourceImage().pixel(5, 5), kRed);
    }

    // Flips mirror what is shown and pasted; a rebuild from the source
    // (here: the keying switched) drops them.
    void flips()
    {
        place();
        tool()->flipHorizontal();
        QCOMPARE(tool()->displayedImage().pixel(5, 5), kBlue);
        QCOMPARE(tool()->renderImage().pixel(35, 5), kRed);
        tool()->flipVertical();
        QCOMPARE(tool()->displayedImage().pixel(5, 5), kBlue);
        tool()->set_transparentBackground(true);
        QCOMPARE(tool()->displayedImage().pixel(5, 5), kRed);
    }

    // Ctrl+Return pastes and keeps a copy 10 pixels right and down; "Apply in
    // new layer" pastes into a new layer; the opacity carries into the paste.
    void pasteVariants()
    {
        window->tools()->activate(MTool::ImageTool, true);
        place();
        // The window also binds Ctrl+Return, to locking the layer: a placed
        // image takes the key first.
        const bool locked = canvas()->layers()->current()->locked();
        key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(canvas()->layers()->current()->locked(), locked);
        QVERIFY(tool()->isPlaced());
        QCOMPARE(tool()->imagePoint(), QPointF(10, 10));
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(pixel(layer(), QPointF(-15, -5)), kRed); // only the first copy reaches here
        const int layers = canvas()->layerModel()->rowCount();
        const int row = canvas()->layers()->currentRow();
        tool()->set_opacity(0.5);
        tool()->applyInNewLayer();
        QVERIFY(!tool()->isPlaced());
        QCOMPARE(canvas()->layerModel()->rowCount(), layers + 1);
        QVERIFY(canvas()->layers()->currentRow() != row);
        const QRgb half = pixel(layer(), QPointF(25, 15));
        QVERIFY2(qAbs(qAlpha(half) - 128) <= 2, qPrintable(QString::number(qAlpha(half))));
        QCOMPARE(qAlpha(pixel(layer(), QPointF(-15, -5))), 0);
        clearLayer();
        QCOMPARE(canvas()->layerModel()->rowCount(), layers);
    }

    // A pinned picture is drawn without frame or handles, also while another
    // tool is active; unpinned it shows only with its tool.
    void pinned_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("handles");
        QTest::newRow("active") << false << true << true << true;
        QTest::newRow("pinned, active") << true << true << true << false;
        QTest::newRow("pinned, other tool") << true << false << true << false;
        QTest::newRow("other tool") << false << false << false << false;
    }

    void pinned()
    {
        QFETCH(bool, pinned);
        QFETCH(bool, active);
        QFETCH(bool, picture);
        QFETCH(bool, handles);
        window->tools()->activate(active ? MTool::ImageTool : MTool::BrushTool, true);
        place();
        const QList<QAction *> pin = window->findChild<QToolBar *>(QStringLiteral("imageToolBar"))->actions();
        QAction *pinAction = nullptr;
        for (QAction *a : pin)
            if (a->toolTip() == QStringLiteral("Pin the image"))
                pinAction = a;
        QVERIFY(pinAction && pinAction->isCheckable());
        pinAction->setChecked(pinned);
        QCOMPARE(tool()->pinned(), pinned);
        QImage image(view()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setTransform(view()->transform()->matrix());
            tool()->paint(&painter);
        }
        int red = 0;
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += p == kRed;
                green += p == qRgb(0, 255, 0);
            }
        }
        QCOMPARE(red > 0, picture);
        QCOMPARE(green > 0, handles);
        pinAction->setChecked(false);
    }

    // A selection stays while a picture is pasted: what the floating picture
    // shows of itself, in the view's last frame before Return, is what lands
    // in the layer after it, the part outside the selection shown as it will
    // stay (nothing at all when the selection lies beside the picture, and
    // then there is no step either).
    void pastePreviewShowsWhatLands_data()
    {
        QTest::addColumn<QRectF>("selected");
        QTest::addColumn<int>("steps");
        QTest::newRow("across the picture") << QRectF(-100, -100, 110, 105) << 1;
        QTest::newRow("beside the picture") << QRectF(100, 50, 80, 60) << 0;
    }
    void pastePreviewShowsWhatLands()
    {
        QFETCH(QRectF, selected);
        QFETCH(int, steps);
        // The next case pastes with no selection, whatever this one leaves.
        auto deselect = qScopeGuard([this] {
            window->tools()->activate(MTool::SelectionTool, true);
            window->tools()->tool<MSelectionTool>(MTool::SelectionTool)->resetSelection();
        });
        // 120 x 80 in four flat quarters.
        QImage picture(120, 80, QImage::Format_ARGB32);
        picture.fill(kRed);
        QPainter painter(&picture);
        painter.fillRect(60, 0, 60, 40, QColor(kBlue));
        painter.fillRect(0, 40, 60, 40, QColor(0, 160, 0));
        painter.fillRect(60, 40, 60, 40, QColor(220, 200, 0));
        painter.end();
        QGuiApplication::clipboard()->setImage(picture);
        QTRY_VERIFY(action("actionPaste")->isEnabled());

        window->findChild<QAction *>(QStringLiteral("actionSelectionTool"))->trigger();
        QVERIFY(MTestMainWindow::drag(view(), selected.topLeft(), selected.bottomRight()));
        QVERIFY(canvas()->selection()->hasSelection());
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ImageTool));
        QVERIFY(tool()->isPlaced());
        QVERIFY(tool()->clipToSelection());
        const QImage preview = view()->grabFramebuffer();
        // Steps undone before stay to be redone when nothing lands.
        const int stepsBefore = undo()->count();
        const int doneBefore = undo()->index();
        key(Qt::Key_Return);
        QCOMPARE(undo()->index(), doneBefore + steps);
        QCOMPARE(undo()->count(), steps ? doneBefore + steps : stepsBefore);
        const QImage landed = view()->grabFramebuffer();
        MTestScreenshot::keep(preview, QStringLiteral("kalmidraw-paste-preview-%1.png")
                                           .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

        // Away from the picture's frame and handles, the selection's ants
        // and the quarters' meeting lines, every fourth pixel.
        const QRectF inner = QRectF(-60, -40, 120, 80).adjusted(8, 8, -8, -8);
        const auto nearLine = [](double v, double line) { return qAbs(v - line) < 4; };
        int compared = 0;
        int outsideSelection = 0;
        for (double y = inner.top(); y <= inner.bottom(); y += 4) {
            for (double x = inner.left(); x <= inner.right(); x += 4) {
                if (nearLine(x, 0) || nearLine(y, 0) || nearLine(x, selected.left()) || nearLine(x, selected.right())
                    || nearLine(y, selected.top()) || nearLine(y, selected.bottom()))
                    continue;
                const QPoint at = (view()->transform()->map(QPointF(x, y)) * preview.devicePixelRatio()).toPoint();
                QVERIFY2(MTestPixels::near(preview.pixel(at), landed.pixel(at), 6),
                         qPrintable(QStringLiteral("%1 %2: shown %3, landed %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(MTestPixels::text(preview.pixel(at)), MTestPixels::text(landed.pixel(at)))));
                ++compared;
                outsideSelection += !selected.contains(x, y);
            }
        }
        QVERIFY(compared > 100);
        QVERIFY(outsideSelection > 50);
        clearLayer();
    }

    void escapeDropsThePaste_data()
    {
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QPointF>("grab"); // on the picture centred on the origin
        QTest::newRow("before a drag") << false << QPointF();
        QTest::newRow("during a move") << true << QPointF(5, 3);
        QTest::newRow("during a resize") << true << QPointF(20, 10);
    }

    // Ctrl+V places the clipboard's picture; Escape, before or during a drag
    // of it, takes it off the canvas: the rest of the drag, Return and the
    // bar's "Apply in new layer" land nothing, and nothing is placed again.
    void escapeDropsThePaste()
    {
        QFETCH(bool, dragged);
        QFETCH(QPointF, grab);
        window->tools()->activate(MTool::BrushTool, true);
        QGuiApplication::clipboard()->setImage(halves().convertToFormat(QImage::Format_RGB32));
        QAction *paste = action("actionPaste");
        QVERIFY(paste);
        QTRY_VERIFY(paste->isEnabled());
        const QImage before = layer();
        const int steps = undo()->count(), at = undo()->index(), layers = canvas()->layers()->count();
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ImageTool));
        QVERIFY(tool()->isPlaced());
        const QPointF from = view()->transform()->map(grab);
        const QPointF step(30, 20);
        if (dragged) {
            MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            MTestMainWindow::mouse(view(), QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton);
            QTRY_VERIFY(tool()->imagePoint() != QPointF(0, 0));
        }
        key(Qt::Key_Escape);
        QVERIFY(!tool()->isPlaced());
        if (dragged) {
            MTestMainWindow::mouse(view(), QEvent::MouseMove, from + 2 * step, Qt::NoButton, Qt::LeftButton);
            MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, from + 2 * step, Qt::LeftButton, Qt::NoButton);
            QTest::qWait(200);
        }
        view()->update();
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("image-paste-escaped.png"));
        key(Qt::Key_Return);
        tool()->applyInNewLayer();
        QVERIFY(!tool()->isPlaced());
        QCOMPARE(undo()->count(), steps);
        QCOMPARE(undo()->index(), at);
        QCOMPARE(canvas()->layers()->count(), layers);
        QVERIFY(layer() == before);
    }

    // Paste hands the clipboard's picture to the image tool; Return applies it.
    void pasteFromClipboard()
    {
        window->tools()->activate(MTool::BrushTool, true);
        QGuiApplication::clipboard()->setImage(halves().convertToFormat(QImage::Format_RGB32));
        QAction *paste = action("actionPaste");
        QVERIFY(paste);
        QTRY_VERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ImageTool));
        QVERIFY(tool()->isPlaced());
        QCOMPARE(tool()->sourceImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(QSizeF(tool()->width(), tool()->height()), QSizeF(40, 20));
        key(Qt::Key_Return);
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Paste an image"));
        QCOMPARE(pixel(layer(), QPointF(-10, 0)), kRed);
        QCOMPARE(pixel(layer(), QPointF(10, 0)), kBlue);
        clearLayer();
        QGuiApplication::clipboard()->setText(QStringLiteral("text"));
        QTRY_VERIFY(!paste->isEnabled());
    }
};

QTEST_MAIN(TestImageTool)
#include "tst_imagetool.moc"
