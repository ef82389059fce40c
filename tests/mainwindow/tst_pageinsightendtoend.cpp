#include "mcanvas.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <memory>

// The view commands in the real window keep the page in sight: a flip
// mirrors the page about the view's middle whatever its zoom, turn and the
// panels docked beside it, View all canvas centres the page in the room the
// view has, and a page opened over a larger one is shown in the middle.
namespace {
// Taller than any view is wide: the fitted zoom is set by the height alone,
// so that a panel docked beside the view leaves it the same.
constexpr int W = 1500;
constexpr int H = 3000;

QPointF mirrored(const QPointF &p, const QPointF &centre, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? QPointF(2 * centre.x() - p.x(), p.y())
                                         : QPointF(p.x(), 2 * centre.y() - p.y());
}

bool near(const QPointF &a, const QPointF &b, double tolerance = 1.0)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}
} // namespace

class TestPageInSightEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    QRectF page() const { return canvas()->paper()->paintedRect(); }
    QPointF viewCentre() const { return QPointF(view()->width() / 2.0, view()->height() / 2.0); }
    QDockWidget *undoDock() const { return window->findChild<QDockWidget *>(QStringLiteral("undoDockWidget")); }

    bool viewAllCanvas()
    {
        return MTestMainWindow::trigger(window.get(), "actionViewAllCanvas") && MTestMainWindow::zoomSettled(view());
    }

    // The undo panel docked on the left of the view, or undocked, and the
    // window's layout settled around the view.
    void dockPanel(bool docked)
    {
        QDockWidget *dock = undoDock();
        QVERIFY(dock);
        const bool changes = dock->isVisible() != docked || (docked && dock->isFloating());
        const int before = view()->width();
        if (docked) {
            dock->setFloating(false);
            window->addDockWidget(Qt::LeftDockWidgetArea, dock);
            dock->show();
        } else {
            dock->hide();
        }
        if (changes)
            QTRY_VERIFY(view()->width() != before);
    }

    // The page of a picture opened or grown by strokes: its corner, not its
    // middle, on the document's origin.
    void placePage()
    {
        canvas()->paper()->setPaintedRect(QRectF(0, 0, W, H));
        canvas()->undoStack()->clear();
        QCOMPARE(page(), QRectF(0, 0, W, H));
    }

    // Ctrl+wheel notches over the middle of the view, as the painter turns it.
    void turn(int notches)
    {
        const QPointF at = viewCentre();
        for (int i = 0; i < qAbs(notches); ++i) {
            QWheelEvent wheel(at, QPointF(view()->mapToGlobal(at.toPoint())), QPoint(),
                              QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view(), &wheel);
        }
        QApplication::processEvents();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1400, 900));
        QVERIFY(window);
        placePage();
    }

    void cleanupTestCase()
    {
        if (window)
            canvas()->undoStack()->setClean();
        window.reset();
    }

    // Every page point lands where the mirror about the view's middle puts
    // it: the page's middle stays in the middle, and flipping again gives
    // the view back.
    void flipMirrorsAboutTheViewsMiddle_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("notches");
        QTest::addColumn<bool>("docked");
        for (const char *command : {"actionFlipHorizontal", "actionFlipVertical"}) {
            const Qt::Orientation orientation = QByteArray(command).contains("Horizontal") ? Qt::Horizontal : Qt::Vertical;
            const QString name = orientation == Qt::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
            QTest::newRow(qPrintable(name + " fitted")) << command << 0 << false;
            QTest::newRow(qPrintable(name + " turned 30")) << command << 3 << false;
            QTest::newRow(qPrintable(name + " beside a panel")) << command << 0 << true;
            QTest::newRow(qPrintable(name + " turned beside a panel")) << command << 3 << true;
        }
    }

    void flipMirrorsAboutTheViewsMiddle()
    {
        QFETCH(QString, command);
        QFETCH(int, notches);
        QFETCH(bool, docked);
        const Qt::Orientation orientation = command.contains("Horizontal") ? Qt::Horizontal : Qt::Vertical;
        dockPanel(docked);
        // From 100%: the fit's own zoom, whatever it leaves at the same zoom.
        QVERIFY(MTestMainWindow::trigger(window.get(), "actionResetCanvasPosition"));
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        QVERIFY(viewAllCanvas());
        const double fitted = view()->transform()->rotation();
        turn(notches);
        QCOMPARE(view()->transform()->rotation(), fitted + notches * 10.0);
        const QTransform before = view()->transform()->matrix();
        const QPointF centre = viewCentre();

        QVERIFY(MTestMainWindow::trigger(window.get(), qPrintable(command)));
        QApplication::processEvents();
        MTestScreenshot::keep(view()->grabFramebuffer(), QStringLiteral("flipped-%1.png").arg(QTest::currentDataTag()));
        const QTransform after = view()->transform()->matrix();
        for (const QPointF &point : {page().center(), page().topLeft(), page().bottomRight(), page().topRight()}) {
            const QPointF expected = mirrored(before.map(point), centre, orientation);
            QVERIFY2(near(after.map(point), expected),
                     qPrintable(QStringLiteral("page point %1 shown at %2, not at %3")
                                    .arg(text(point), text(after.map(point)), text(expected))));
        }
        // The page's middle is on screen both times.
        QVERIFY(QRectF(view()->rect()).contains(after.map(page().center())));

        QVERIFY(MTestMainWindow::trigger(window.get(), qPrintable(command)));
        for (const QPointF &point : {page().topLeft(), page().bottomRight()})
            QVERIFY(near(view()->transform()->map(point), before.map(point), 0.01));
        dockPanel(false);
    }

    // Once a panel narrowed the view, View all canvas puts the page in the
    // middle of the room left, at the same zoom as before.
    void viewAllCanvasCentresBesideAPanel()
    {
        dockPanel(false);
        QVERIFY(viewAllCanvas());
        const double fitted = view()->transform()->scale();
        const int wide = view()->width();
        dockPanel(true);
        QVERIFY2(view()->width() < wide - 50, "the docked panel narrowed the view");
        QVERIFY(viewAllCanvas());
        MTestScreenshot::keep(view()->grabFramebuffer(), QStringLiteral("view-all-beside-a-panel.png"));
        QCOMPARE(view()->transform()->scale(), fitted);
        const QRectF shown = view()->transform()->mapRect(page());
        QVERIFY2(near(shown.center(), viewCentre()),
                 qPrintable(QStringLiteral("page's middle at %1 in a view of %2 x %3")
                                .arg(text(shown.center()))
                                .arg(view()->width())
                                .arg(view()->height())));
        QVERIFY(QRectF(view()->rect()).contains(shown));
        dockPanel(false);
    }

    // File > Open of a smaller page over this one, shown at 100%: the new
    // page is in the middle of the view, whatever the zoom before.
    void openedSmallerPageIsInTheMiddle_data()
    {
        QTest::addColumn<QString>("before"); // the command that zoomed the page before
        QTest::addColumn<QString>("name");   // the file opened
        QTest::newRow("document, from 100%") << "actionResetCanvasPosition" << "small.kxd";
        QTest::newRow("picture, from fitted") << "actionViewAllCanvas" << "small.png";
    }

    void openedSmallerPageIsInTheMiddle()
    {
        QFETCH(QString, before);
        QFETCH(QString, name);
        MTestFolder folder;
        const QString path = folder.filePath(name);
        QRectF small;
        if (name.endsWith(QLatin1String(".png"))) {
            QImage picture(600, 400, QImage::Format_ARGB32);
            picture.fill(QColor(40, 120, 200));
            QVERIFY(picture.save(path));
        } else {
            QVERIFY(MTestMainWindow::newDocument(window.get(), QSize(600, 400)));
            QVERIFY(canvas()->saveToFile(path));
            small = page();
        }
        QVERIFY(MTestMainWindow::newDocument(window.get(), QSize(W, H)));
        placePage();
        QVERIFY(MTestMainWindow::trigger(window.get(), qPrintable(before)));
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        canvas()->undoStack()->setClean();
        QVERIFY(MTestMainWindow::focusView(view()));
        MTestDialogScript script;
        script.answerFile(path);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(script.requests().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->storage()->isLoading(), 60000);
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        QCOMPARE(page().size(), QSizeF(600, 400));
        if (!small.isEmpty())
            QCOMPARE(page(), small);
        MTestScreenshot::keep(view()->grabFramebuffer(), QStringLiteral("opened-smaller-page.png"));
        QCOMPARE(view()->transform()->scale(), 1.0);
        const QPointF shown = view()->transform()->map(page().center());
        QVERIFY2(near(shown, viewCentre()), qPrintable(QStringLiteral("the page's middle at %1").arg(text(shown))));
    }
};

QTEST_MAIN(TestPageInSightEndToEnd)
#include "tst_pageinsightendtoend.moc"
