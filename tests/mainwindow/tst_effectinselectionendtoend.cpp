// Invert previewed and applied with a rectangle selection in the real window,
// on a layer covered in one colour, after each kind of change a painter may
// have made before: the view shows the effect inside the selection only, and
// the applied layer is inverted inside it and untouched outside, whatever
// came before.

#include "mcanvas.h"
#include "mgradienttool.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mselection.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mshapetool.h"
#include "mtesteffectlist.h"
#include "mtestfolder.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor kCover(200, 120, 40);
// The selection, in document coordinates, and how far from its edge a pixel
// may be partly selected.
const QRectF kSelected(-100, -60, 200, 120);
constexpr int kEdge = 2;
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
        MMainWindow *window = m_painting.window();
        window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")));
        if (!MTestEffectList::click(window->shaderWidget()->tableView(), QStringLiteral("invert")).isValid())
            return false;
        bool played = false;
        MTestModalDriver::onNextDialog("DShaderParams", [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();
        }, &played);
        action("actionPreviewShader")->trigger();
        return played && canvas()->layers()->current()->hasShader();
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

        // The preview: inverted inside, as it was outside.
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
        QVERIFY2(MTestPixels::near(shownOutside, out, 6),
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
};

QTEST_MAIN(TestEffectInSelectionEndToEnd)
#include "tst_effectinselectionendtoend.moc"
