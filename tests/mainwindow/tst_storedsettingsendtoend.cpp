#include "mcanvas.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestprogram.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTest>

// Settings edited by hand in the stored file, as the painter's next start
// finds them: the whole application in this process.
class TestStoredSettingsEndToEnd : public QObject
{
    Q_OBJECT

private:
    // The settings file as the painter left it: these lines, nothing else.
    static bool storeByHand(const QByteArray &lines)
    {
        const QString path = MTestProgram::settingsPath();
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write("[General]\nclean=true\n" + lines + "\n") > 0;
    }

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
        QVERIFY(storeByHand("showThumbnails=true\n" + line));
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

    // A size edited by hand out of its range is none the painter chose: the
    // start-up document takes the setting's default, not the bound, and the
    // log tells it once however often the value is read.
    void outOfRangeSizeTakesTheDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QSize>("size");
        QTest::newRow("width below") << QByteArray("defaultWidth=-5") << QSize(1000, 700);
        QTest::newRow("height above") << QByteArray("defaultHeight=2000000") << QSize(700, 1000);
    }

    void outOfRangeSizeTakesTheDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QSize, size);
        const QByteArray key = line.left(line.indexOf('='));
        const QByteArray other = key == "defaultWidth" ? "defaultHeight=700" : "defaultWidth=700";
        QVERIFY(storeByHand(other + "\n" + line));
        QSizeF page;
        int told = -1;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            page = canvas->paper()->paintedRect().size();
            // Read again, as the New document dialog and the paper do.
            for (int i = 0; i < 3; ++i)
                MSettings::instance()->property(key.constData());
            const QString stored = QString::fromLatin1(line);
            told = 0;
            for (const QString &message : MTestLogWatch::fileMessages())
                told += message.contains(stored) ? 1 : 0;
            canvas->undoStack()->setClean();
        });
        QCOMPARE(page, QSizeF(size));
        QCOMPARE(told, 1);
    }

    // The indexes the panels keep, edited by hand out of their lists: every
    // box of the window still shows one of its items, the Colors panel's
    // "Type" box among them.
    void storedIndexesLeaveNoBoxBlank_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("picker type below") << QByteArray("gradientPanelIndex=-7");
        QTest::newRow("picker type above") << QByteArray("gradientPanelIndex=7");
        QTest::newRow("picker type huge") << QByteArray("gradientPanelIndex=2147483647");
        QTest::newRow("palette below") << QByteArray("paletteIndex=-3");
        QTest::newRow("palette above") << QByteArray("paletteIndex=100000");
        QTest::newRow("undo type below") << QByteArray("undoType=-1");
        QTest::newRow("undo type above") << QByteArray("undoType=3");
    }

    void storedIndexesLeaveNoBoxBlank()
    {
        QFETCH(QByteArray, line);
        QVERIFY(storeByHand(line));
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
        QStringList blank;
        int typeIndex = -2;
        int stored = 0;
        runMainWindowOnce([&](MMainWindow *window) {
            stored = MSettings::instance()->property(qPrintable(key)).toInt();
            for (const QComboBox *box : window->findChildren<QComboBox *>()) {
                if (box->count() > 0 && box->currentIndex() < 0)
                    blank << box->objectName() + QLatin1Char('/') + box->toolTip();
                if (box->toolTip() == QLatin1String("Panel type"))
                    typeIndex = box->currentIndex();
            }
            MTestScreenshot::keep(window->grab(), QStringLiteral("stored-index-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        });
        QCOMPARE(blank, QStringList());
        QVERIFY2(typeIndex >= 0 && typeIndex < 7, qPrintable(QString::number(typeIndex)));
        QVERIFY2(stored >= 0, qPrintable(QString::number(stored)));
    }
};

QTEST_APPLESS_MAIN(TestStoredSettingsEndToEnd)
#include "tst_storedsettingsendtoend.moc"
