#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mmainwindow.h"
#include "msystemconfigdump.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestmuralrig.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

// The real window while the tiles of a document it opens are still coming
// in: input that does not need them is answered at once, a stroke begun
// meanwhile waits for them and is then painted in full, and the system
// description waits until they are in.
class TestWindowWhileLoadingEndToEnd : public MTestMuralRig
{
    Q_OBJECT

private:
    // One notch of the wheel over the view's middle; whether it zoomed.
    bool wheelZooms(MWidget *view)
    {
        const double scale = view->transform()->scale();
        const QPointF at(view->width() / 2, view->height() / 2);
        QWheelEvent wheel(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        return QTest::qWaitFor([&] { return view->transform()->scale() != scale; }, 5000);
    }

private slots:
    // While the tiles come in, input that does not need them is answered at
    // once and the load goes on.
    void windowAnswersWhileLoading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("undo key") << QStringLiteral("undo");
        QTest::newRow("wheel") << QStringLiteral("wheel");
        QTest::newRow("menu") << QStringLiteral("menu");
    }

    void windowAnswersWhileLoading()
    {
        QFETCH(QString, input);
        QVERIFY(!openHeldMural().isEmpty());
        if (input == QLatin1String("undo")) {
            QTest::keySequence(window.get(), command("actionUndo")->shortcut());
        } else if (input == QLatin1String("wheel")) {
            QVERIFY(wheelZooms(window->view()));
        } else {
            auto *menu = window->findChild<QMenu *>(QStringLiteral("menuEdit"));
            QMenuBar *bar = window->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
            QTRY_VERIFY(menu->isVisible());
            menu->close();
        }
        QVERIFY(canvas()->storage()->isLoading());
        QVERIFY(*furthestRead < canvas()->layers()->count() * 24 - 1);
        release();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->storage()->isLoading(), 30000);
    }

    // The system description makes two contexts of its own: it waits for the
    // tiles, and is then made once, with the window's context current again.
    void systemDescribedOnceTheTilesAreIn()
    {
        auto *dump = window->findChild<MSystemConfigDump *>();
        QVERIFY(dump);
        const auto described = [](int from) {
            return MTestLogWatch::fileMessages().mid(from).count(QStringLiteral("Dump OpenGl card config"));
        };
        const int from = MTestLogWatch::fileMessages().size();
        bool loadingThen = true;
        const QMetaObject::Connection watch =
            connect(dump, &MSystemConfigDump::logged, this, [&]() { loadingThen = canvas()->storage()->isLoading(); });
        // The window, going after a failed check, logs it then.
        const auto unwatch = qScopeGuard([&]() { disconnect(watch); });
        QVERIFY(!openHeldMural().isEmpty());
        // Past the while after the first frame the description waits for.
        QTest::qWait(4000);
        QVERIFY(canvas()->storage()->isLoading());
        QCOMPARE(described(from), 0);
        release();
        QTRY_COMPARE_WITH_TIMEOUT(described(from), 1, 30000);
        QVERIFY(!loadingThen);
        QVERIFY(!canvas()->storage()->isLoading());
        QCOMPARE(MTestLogWatch::fileMessages().mid(from).filter(QStringLiteral("System error")), QStringList());
        QSignalSpy frames(window->view(), &QOpenGLWidget::frameSwapped);
        window->view()->update();
        QTRY_VERIFY(frames.count() > 0);
        QCOMPARE(described(from), 1);
    }

    // A stroke begun while tiles are still to come: its press waits for them
    // with the window answering and saying so, the rest of the stroke is kept
    // meanwhile, and once all are in the stroke is painted in full; the file
    // saved then holds the stroke and every tile.
    void strokeBegunWhileLoadingIsSaved()
    {
        const QString path = openHeldMural();
        QVERIFY(!path.isEmpty());
        MWidget *view = window->view();
        // Across the middle of what the view shows of the document.
        const QRectF shown = view->transform()->mapRectFromView(QRectF(view->rect())) & painted;
        const QPointF docFrom = shown.center() - QPointF(shown.width(), shown.height()) * 0.3;
        const QPointF docTo = shown.center() + QPointF(shown.width(), shown.height()) * 0.3;
        const QPointF from = view->transform()->map(docFrom);
        const QPointF to = view->transform()->map(docTo);
        QVERIFY(view->rect().contains(from.toPoint()) && view->rect().contains(to.toPoint()));
        bool waited = false, paintedWhileWaiting = true;
        QString shownWhileWaiting;
        const int steps = canvas()->undoStack()->count();
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isLoading();
            for (int step = 1; step <= 20; ++step)
                MTestMainWindow::mouse(view, QEvent::MouseMove, from + (to - from) * step / 20.0, Qt::NoButton,
                                       Qt::LeftButton);
            MTestMainWindow::mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            // The window goes on drawing while it waits: a wheel zooms it.
            if (wheelZooms(view))
                shownWhileWaiting = window->statusBar()->currentMessage();
            MTestScreenshot::keep(window->grab().toImage(), QStringLiteral("document-loading-stroke-waits.png"));
            // Nothing of the stroke lands before every tile it could cross is in.
            paintedWhileWaiting = canvas()->isModified() || canvas()->undoStack()->count() != steps;
            release();
        });
        MTestMainWindow::mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(waited);
        QVERIFY(!paintedWhileWaiting);
        QCOMPARE(shownWhileWaiting, QStringLiteral("Waiting for the document to finish loading..."));
        QVERIFY(!canvas()->storage()->isLoading());
        QTRY_VERIFY(canvas()->isModified());
        QTRY_VERIFY(window->statusBar()->currentMessage().isEmpty());

        // The stroke crosses the layer from end to end; away from it every
        // tile holds what was saved.
        const int row = canvas()->layers()->currentRow();
        const QImage layer = MTestMainWindow::layerPixels(canvas(), row);
        const QPointF corner = painted.topLeft();
        int strokePixels = 0;
        for (double t = 0.05; t < 0.96; t += 0.05) {
            const QPointF on = docFrom + (docTo - docFrom) * t;
            strokePixels += layer.pixel((on - corner).toPoint()) != cellColour(row, cellOf(on)) ? 1 : 0;
        }
        QVERIFY2(strokePixels >= 16, qPrintable(QString::number(strokePixels)));
        const QLineF line(docFrom, docTo);
        int away = 0;
        for (int y = -2; y < 2; ++y) {
            for (int x = -3; x < 3; ++x) {
                const QPointF inside = (QRectF(x * 500, y * 500, 500, 500) & painted).center();
                // How far the stroke passes from the point.
                const QLineF normal = QLineF(inside, inside + QPointF(line.dy(), -line.dx()));
                QPointF crossing;
                line.intersects(normal, &crossing);
                if (QLineF(inside, crossing).length() < 80)
                    continue;
                ++away;
                QCOMPARE(text(layer.pixel((inside - corner).toPoint())), text(cellColour(row, QPoint(x, y))));
            }
        }
        QVERIFY(away >= 16);

        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!canvas()->isModified());
        canvas()->reset();
        QVERIFY(canvas()->loadFromFile(path));
        QVERIFY(MTestMainWindow::layerPixels(canvas(), row) == layer);
    }
};

QTEST_MAIN(TestWindowWhileLoadingEndToEnd)
#include "tst_windowwhileloadingendtoend.moc"
