#include "mcanvas.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestprogram.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Settings edited by hand in the stored file, as the painter's next start
// finds them: the whole application in this process.
class TestStoredSettingsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // A thumbnail size far beyond its range would cover the canvas with the
    // layer list and take every stroke: it is read within its range, and a
    // stroke lands.
    void outOfRangeSettingsLeaveThePainterPainting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("thumbnail size") << QByteArray("thumbnailSize=2147483647");
        QTest::newRow("thumbnail size below") << QByteArray("thumbnailSize=-2147483648");
    }

    void outOfRangeSettingsLeaveThePainterPainting()
    {
        QFETCH(QByteArray, line);
        const QString path = MTestProgram::settingsPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[General]\nclean=true\nshowThumbnails=true\n" + line + "\n");
        }
        MTestDialogScript script;
        QString title;
        int painted = 0;
        int thumbnail = -1;
        bool modified = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MWidget *view = window->view();
            MCanvas *canvas = view->canvas();
            thumbnail = MSettings::instance()->thumbnailSize();
            const QSizeF size = view->size();
            auto at = [view, size](double x, double y) {
                return view->transform()->mapFromView(QPointF(size.width() * x, size.height() * y));
            };
            if (MTestMainWindow::drag(view, at(0.3, 0.5), at(0.7, 0.55), 20))
                modified = QTest::qWaitFor([canvas]() { return canvas->isModified(); }, 10000);
            painted = MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas));
            title = window->windowTitle();
            MTestScreenshot::keep(window->grab(), QStringLiteral("stored-settings-%1.png").arg(QString::fromLatin1(line.left(line.indexOf('=')))));
            canvas->undoStack()->setClean();
        });
        QVERIFY2(modified && title.endsWith(QStringLiteral(" - Modified")), qPrintable(title));
        QVERIFY2(painted > 100, qPrintable(QString::number(painted)));
        QVERIFY2(thumbnail >= 16 && thumbnail <= 128, qPrintable(QString::number(thumbnail)));
    }
};

QTEST_APPLESS_MAIN(TestStoredSettingsEndToEnd)
#include "tst_storedsettingsendtoend.moc"
