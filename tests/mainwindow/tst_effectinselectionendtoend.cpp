// Invert previewed and applied with a rectangle selection in the real window,
// on a layer covered in one colour, after each kind of change a painter may
// have made before: the view shows the effect over the whole layer, and the
// applied layer is inverted inside the selection and untouched outside,
// whatever came before. The selection never changes how a layer is shown:
// the view and File > Export as image show a live effect, of the current
// layer or of one under it, the same with a selection as without, and a
// merge takes the effect over the whole layer.

#include "mcanvas.h"
#include "mgeometry.h"
#include "mgradienttool.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mselection.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshapetool.h"
#include "mtestcanvas.h"
#include "mtestexportdialog.h"
#include "mtestfolder.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mviewcaption.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor kCover(200, 120, 40);
// The selection, in document coordinates, and how far from its edge a pixel
// may be partly selected.
const QRectF kSelected(-100, -60, 200, 120);
constexpr int kEdge = 2;
// A dark page, and a small rectangle selected on it.
constexpr int kPage = 1000;
const QColor kDark(40, 40, 40);
const QRectF kSmall(-150, -100, 260, 180);
} // namespace

class TestEffectInSelectionEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    MWidget *view() const { return m_painting.view(); }

    // What the row names, done as a painter does it; false when it did not land.
    bool doBefore(const QString &before)
    {
        MMainWindow *window = m_painting.window();
        const int steps = canvas()->undoStack()->count();
        if (before == QLatin1String("nothing"))
            return true;
        if (before == QLatin1String("brush stroke")) {
            m_painting.paintWith(12.0, 1.0, Qt::green);
            return MTestMainWindow::strokeWithTool(window, QStringLiteral("brush"))
                && canvas()->undoStack()->count() == steps + 1;
        }
        if (before == QLatin1String("image paste")) {
            QGuiApplication::clipboard()->setImage(MTestPixels::filled(60, 40, qRgb(0, 0, 255)));
            QAction *paste = action("actionPaste");
            if (!QTest::qWaitFor([paste] { return paste->isEnabled(); }))
                return false;
            paste->trigger();
            if (!MTestMainWindow::focusView(view()))
                return false;
            QTest::keyClick(view(), Qt::Key_Return);
        } else if (before == QLatin1String("shape")) {
            action("actionShapeTool")->trigger();
            auto *shape = window->tools()->tool<MShapeTool>(MTool::ShapeTool);
            if (MTestMainWindow::chooseShape(window, QStringLiteral("ellipse")) != QLatin1String("ellipse")
                || !MTestMainWindow::dragAndHold(view(), QPointF(120, 80), QPointF(120, 80)) || !shape->hasItem()
                || !MTestMainWindow::focusView(view()))
                return false;
            QTest::keyClick(view(), Qt::Key_Return);
        } else if (before == QLatin1String("text")) {
            action("actionTextTool")->trigger();
            auto *text = window->tools()->tool<MTextTool>(MTool::TextTool);
            text->setTextHeight(60);
            if (!MTestMainWindow::dragAndHold(view(), QPointF(-150, 100), QPointF(-150, 100)) || !text->hasItem())
                return false;
            auto *field = window->findChild<QLineEdit *>(QStringLiteral("textEdit"));
            if (!QTest::qWaitFor([field] { return field->hasFocus(); }))
                return false;
            QTest::keyClicks(field, QStringLiteral("Hi"));
            QTest::keyClick(field, Qt::Key_Return);
        } else if (before == QLatin1String("gradient")) {
            if (!MTestMainWindow::chooseTool(window, "actionGradientTool", MTool::GradientTool))
                return false;
            auto *gradient = window->tools()->tool<MGradientTool>(MTool::GradientTool);
            view()->update();
            if (!QTest::qWaitFor([gradient] { return gradient->count() == 2; }) || !MTestMainWindow::focusView(view()))
                return false;
            QTest::keyClick(view(), Qt::Key_Return);
        } else {
            return false;
        }
        return canvas()->undoStack()->count() == steps + 1;
    }

    // Invert chosen in the effect list and kept on the layer from its settings.
    bool previewInvert()
    {
        return previewEffect(QStringLiteral("invert")) && canvas()->layers()->current()->hasShader();
    }

    // The view's frame once the changes queued for it are drawn.
    QImage shown() const
    {
        QCoreApplication::processEvents();
        return view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    // File > Export as image of every layer over the paper, not limited to a selection.
    bool exportImage(const QString &path)
    {
        return MTestExportDialog::exportTo(m_painting.window(), path,
                                           {{QStringLiteral("cbLimitToSelection"), false},
                                            {QStringLiteral("cbExportPaper"), true},
                                            {QStringLiteral("cbAllLayers"), true}});
    }

private slots:
    void init() { QVERIFY(m_painting.open(QSize(W, H))); }
    void cleanup() { m_painting.close(); }

    void invertKeepsInsideTheSelection_data()
    {
        QTest::addColumn<QString>("before");
        for (const char *row : {"nothing", "brush stroke", "image paste", "shape", "text", "gradient", "opened PNG"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void invertKeepsInsideTheSelection()
    {
        QFETCH(QString, before);
        MMainWindow *window = m_painting.window();
        // A layer covered in one colour: invert changes every pixel of it.
        if (before == QLatin1String("opened PNG")) {
            const QString path = m_folder.filePath(QStringLiteral("cover.png"));
            QVERIFY(MTestPixels::filled(W, H, kCover.rgb()).save(path));
            QVERIFY(window->openFile(path));
        } else {
            canvas()->layerEdits()->fill(kCover);
            QVERIFY(doBefore(before));
        }
        QCOMPARE(canvas()->paper()->paintedRect(), QRectF(-W / 2, -H / 2, W, H));

        // A rectangle drawn with the selection tool.
        QVERIFY(MTestMainWindow::chooseTool(window, "actionSelectionTool", MTool::SelectionTool));
        QVERIFY(MTestMainWindow::dragAndHold(view(), kSelected.topLeft(), kSelected.bottomRight()));
        const QRectF bounds = canvas()->selection()->path().boundingRect();
        QVERIFY2(qAbs(bounds.left() - kSelected.left()) < kEdge && qAbs(bounds.bottom() - kSelected.bottom()) < kEdge,
                 qPrintable(QStringLiteral("%1 %2").arg(bounds.left()).arg(bounds.bottom())));
        const QImage original = MTestMainWindow::layerPixels(canvas());

        // The preview: inverted inside and outside alike.
        QVERIFY(previewInvert());
        const QPointF inside = kSelected.center() + QPointF(60, 30);
        const QPointF outside = kSelected.topLeft() - QPointF(30, 30);
        const auto at = [](const QImage &image, const QPointF &point) {
            return image.pixel((point - QPointF(-W / 2, -H / 2)).toPoint());
        };
        const QRgb shownInside = MTestMainWindow::shownAt(view(), inside).rgb();
        const QRgb shownOutside = MTestMainWindow::shownAt(view(), outside).rgb();
        MTestScreenshot::keepSettled([window]() { return window->grab(); }, QStringLiteral("effect-in-selection.png"));
        const QRgb in = at(original, inside);
        const QRgb out = at(original, outside);
        QVERIFY2(MTestPixels::near(shownInside, qRgb(255 - qRed(in), 255 - qGreen(in), 255 - qBlue(in)), 6),
                 qPrintable(MTestPixels::text(shownInside) + QStringLiteral(" over ") + MTestPixels::text(in)));
        QVERIFY2(MTestPixels::near(shownOutside, qRgb(255 - qRed(out), 255 - qGreen(out), 255 - qBlue(out)), 6),
                 qPrintable(MTestPixels::text(shownOutside) + QStringLiteral(" over ") + MTestPixels::text(out)));

        // Applied: every pixel inside inverted, every pixel outside as it was.
        action("actionRasterizeShader")->trigger();
        QVERIFY(!canvas()->layers()->current()->hasShader());
        const QImage applied = MTestMainWindow::layerPixels(canvas());
        QCOMPARE(applied.size(), original.size());
        const QRect selected = kSelected.translated(W / 2, H / 2).toRect();
        int changedOutside = 0;
        int keptInside = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb was = original.pixel(x, y);
                const QRgb is = applied.pixel(x, y);
                if (!selected.adjusted(-kEdge, -kEdge, kEdge, kEdge).contains(x, y))
                    changedOutside += is != was;
                else if (selected.adjusted(kEdge, kEdge, -kEdge, -kEdge).contains(x, y))
                    keptInside += !MTestPixels::near(is, qRgba(255 - qRed(was), 255 - qGreen(was), 255 - qBlue(was),
                                                               qAlpha(was)), 1);
            }
        }
        QVERIFY2(changedOutside == 0, qPrintable(QStringLiteral("%1 pixels changed outside").arg(changedOutside)));
        QVERIFY2(keptInside == 0, qPrintable(QStringLiteral("%1 pixels not inverted inside").arg(keptInside)));
    }

    // Invert live on a dark page, on the current layer or on the one under
    // it: with a rectangle selected the view shows the same pixels as with
    // none (but for the selection's outline), and the exported file is the
    // same, pixel for pixel. Merged under the selection, the layer holds the
    // effect over its whole.
    void effectShownWholeWhateverTheSelection_data()
    {
        QTest::addColumn<bool>("under");
        QTest::newRow("current layer") << false;
        QTest::newRow("layer under the current one") << true;
    }
    void effectShownWholeWhateverTheSelection()
    {
        QFETCH(bool, under);
        m_painting.close();
        QVERIFY(m_painting.open(QSize(kPage, kPage)));
        MMainWindow *window = m_painting.window();
        canvas()->layerEdits()->fill(kDark);
        QVERIFY(previewInvert());
        // Over the layer with the effect, a patch outside the selection.
        const QRect patch(250, 250, 40, 40);
        const QRgb patchColour = qRgb(200, 30, 30);
        if (under) {
            QVERIFY(MTestMainWindow::trigger(window, "actionNewLayer"));
            QCOMPARE(canvas()->layers()->currentRow(), 1);
            QVERIFY(canvas()->makeCurrent());
            MTestCanvas::paintRect(canvas()->layers()->current(), patch, patchColour);
        }
        // The selection tool chosen first, so that both frames show the same tool.
        QVERIFY(MTestMainWindow::chooseTool(window, "actionSelectionTool", MTool::SelectionTool));
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        const QImage whole = shown();
        const QString wholePath = m_folder.filePath(QStringLiteral("whole.png"));
        QVERIFY(exportImage(wholePath));
        // The effect is there to be seen.
        const QRgb inverted = qRgb(255 - kDark.red(), 255 - kDark.green(), 255 - kDark.blue());
        QVERIFY2(MTestPixels::near(MTestMainWindow::shownAt(view(), QPointF(300, 300)).rgb(), inverted, 6),
                 qPrintable(MTestPixels::text(MTestMainWindow::shownAt(view(), QPointF(300, 300)).rgb())));

        QVERIFY(MTestMainWindow::dragAndHold(view(), kSmall.topLeft(), kSmall.bottomRight()));
        QVERIFY(canvas()->selection()->hasSelection());
        const QImage selected = shown();
        MTestScreenshot::keepSettled([window]() { return window->grab(); },
                                     QStringLiteral("effect-whole-with-selection-%1.png").arg(under ? "under" : "current"));
        const QString selectedPath = m_folder.filePath(QStringLiteral("selected.png"));
        QVERIFY(exportImage(selectedPath));

        // The frames differ only along the selection's outline and where the
        // view says that a selection is active.
        QCOMPARE(selected.size(), whole.size());
        const double ratio = selected.devicePixelRatio();
        const QRectF caption = MViewCaption::box(QRectF(view()->rect()), view()->statusLine(), MGeometry::TopCenter);
        const QRectF said(caption.topLeft() * ratio, caption.bottomRight() * ratio);
        const QRectF outline(view()->transform()->map(kSmall.topLeft()) * ratio,
                             view()->transform()->map(kSmall.bottomRight()) * ratio);
        constexpr int band = 4;
        const QRectF outside = outline.adjusted(-band, -band, band, band);
        const QRectF inside = outline.adjusted(band, band, -band, -band);
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QPointF p(x + 0.5, y + 0.5);
                if ((outside.contains(p) && !inside.contains(p)) || said.adjusted(-1, -1, 1, 1).contains(p))
                    continue;
                differing += !MTestPixels::near(whole.pixel(x, y), selected.pixel(x, y), 2);
            }
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels of the view differ").arg(differing)));
        const QImage wholeFile(wholePath);
        const QImage selectedFile(selectedPath);
        QCOMPARE(wholeFile.size(), QSize(kPage, kPage));
        QVERIFY(wholeFile == selectedFile);

        // Merged with the selection still there: both layers whole, the
        // effect over the whole of the lower one.
        if (under) {
            QVERIFY(MTestMainWindow::trigger(window, "actionMergeLayerWithLower"));
            QCOMPARE(canvas()->layers()->count(), 1);
            const QImage merged = MTestMainWindow::layerPixels(canvas());
            const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
            int wrong = 0;
            for (int y = 0; y < merged.height(); ++y)
                for (int x = 0; x < merged.width(); ++x)
                    wrong += !MTestPixels::near(merged.pixel(x, y),
                                                patch.contains(QPoint(x, y) + corner) ? patchColour : inverted, 1);
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels merged as neither layer showed them").arg(wrong)));
        }
    }
};

QTEST_MAIN(TestEffectInSelectionEndToEnd)
#include "tst_effectinselectionendtoend.moc"
