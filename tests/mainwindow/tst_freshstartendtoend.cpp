#include "mcanvas.h"
#include "mmainwindow.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QLabel>
#include <QStatusBar>
#include <QImage>
#include <QTest>
#include <QWindow>

// What a painter meets right after a start of the whole application: the
// first Tab shows where the keyboard went, and a new document brings no
// notice of a tool that was never taken up.
namespace {
const QString kCellsNotice = QStringLiteral("leave no room for the cells");

// The window as drawn, once two grabs in a row show the same.
QImage settled(QWidget *window)
{
    QImage shot = window->grab().toImage();
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(50);
        const QImage next = window->grab().toImage();
        if (next == shot)
            break;
        shot = next;
    }
    return shot;
}

// The bounding rectangle of the pixels that differ.
QRect changedRect(const QImage &before, const QImage &after)
{
    if (before.size() != after.size())
        return QRect(QPoint(0, 0), after.size());
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}
} // namespace

class TestFreshStartEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Tab pressed once after the start, before any click: pixels change,
    // all of them around the one control that took the focus.
    void firstTabShowsTheFocus()
    {
        QRect changed, control;
        QString focused;
        runMainWindowOnce([&](MMainWindow *window) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QImage before = settled(window);
            // The key as the display hands it over, to whichever widget the
            // window holds the focus in, whether or not it is active.
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            QTest::qWaitFor([&]() { return window->grab().toImage() != before; }, 3000);
            const QImage after = settled(window);
            changed = changedRect(before, after);
            const qreal ratio = after.devicePixelRatio();
            changed = QRect(changed.topLeft() / ratio, changed.size() / ratio);
            if (QWidget *focus = window->focusWidget()) {
                focused = QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
                control = QRect(focus->mapTo(window, QPoint(0, 0)), focus->size());
            }
            MTestScreenshot::keep(after, QStringLiteral("fresh-start-first-tab.png"));
        });
        QVERIFY2(!changed.isEmpty(), qPrintable(QStringLiteral("no pixel changed; the focus is on ") + focused));
        QVERIFY2(control.adjusted(-4, -4, 4, 4).contains(changed),
                 qPrintable(QStringLiteral("changed %1,%2 %3x%4 beside %5 at %6,%7 %8x%9")
                                .arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())
                                .arg(focused)
                                .arg(control.x()).arg(control.y()).arg(control.width()).arg(control.height())));
    }

    // A new page too small for the comic strip's cells: the tool was never
    // taken up, so nothing of its cells is said, over the view, in the
    // status bar or in the log.
    void noNoticeOfAToolNeverUsed()
    {
        MTestLogWatch log;
        QStringList opened, noticed;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            auto noticedIn = [&](const QString &step) {
                QStringList shown{window->view()->text(), window->statusBar()->currentMessage()};
                for (QLabel *label : window->statusBar()->findChildren<QLabel *>())
                    shown << label->text();
                for (const QString &text : shown)
                    if (text.contains(kCellsNotice))
                        noticed << step + QStringLiteral(": ") + text;
            };
            if (MTestMainWindow::newDocument(window, QSize(300, 200)))
                opened << QStringLiteral("new");
            noticedIn(QStringLiteral("new 300 x 200"));
            MTestScreenshot::keep(window->grab(), QStringLiteral("fresh-start-no-cells-notice.png"));
            canvas->undoStack()->setClean();
        });
        QCOMPARE(opened, QStringList{QStringLiteral("new")});
        QVERIFY2(noticed.isEmpty(), qPrintable(noticed.join(QLatin1Char('\n'))));
        QCOMPARE(log.count(kCellsNotice), 0);
    }
};

QTEST_APPLESS_MAIN(TestFreshStartEndToEnd)
#include "tst_freshstartendtoend.moc"
