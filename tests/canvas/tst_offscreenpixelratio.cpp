#include "mcanvas.h"
#include "menum.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mtestglcontext.h"

#include <QGuiApplication>
#include <QTest>

// On a screen that scales its pixels, images rendered off screen (export,
// printing) are still drawn one image pixel per canvas pixel, and the view's
// checkerboard of a transparent paper never reaches them.
class TestOffscreenPixelRatio : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        qputenv("QT_SCALE_FACTOR", "2");
        MTestGLContext::prepareSharedContexts();
    }

private slots:
    void paperFillsTheImage_data()
    {
        QTest::addColumn<int>("paperType");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("transparent, checkerboard on screen") << int(MEnum::Transparent) << QColor(Qt::transparent);
        QTest::newRow("coloured") << int(MEnum::Colored) << QColor(40, 90, 160);
    }

    void paperFillsTheImage()
    {
        QFETCH(int, paperType);
        QFETCH(QColor, expected);
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        QVERIFY(MOpenGL::instance()->initialize());
        MDocumentSettings settings;
        settings.size = QSize(64, 40);
        MCanvas canvas(nullptr, MCanvas::UserDocument, settings);
        canvas.paper()->setPaperColor(QColor(40, 90, 160));
        canvas.paper()->setPaperType(MEnum::PaperType(paperType));
        const QImage image = canvas.renderer()->flattenedImage(QStringLiteral("basic"));
        QCOMPARE(image.size(), QSize(64, 40));
        QImage wanted(64, 40, QImage::Format_ARGB32_Premultiplied);
        wanted.fill(expected);
        QString message;
        QVERIFY2(MTestGLContext::compareImages(image, wanted, 0, &message), qPrintable(message));
    }
};

QTEST_MAIN(TestOffscreenPixelRatio)
#include "tst_offscreenpixelratio.moc"
