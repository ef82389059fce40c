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
#include <QTest>

// What a painter meets right after a start of the whole application: a new
// document brings no notice of a tool that was never taken up.
namespace {
const QString kCellsNotice = QStringLiteral("leave no room for the cells");
} // namespace

class TestFreshStartEndToEnd : public QObject
{
    Q_OBJECT

private slots:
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
