#include "mlargeimage.h"

#include <QTest>

#include <thread>

class TestMLargeImage : public QObject
{
    Q_OBJECT

private slots:
    void laidOutAsQImage_data();
    void laidOutAsQImage();
    void pixelsOutliveTheFirstImage();
    void noSizeIsNoImage();
};

void TestMLargeImage::laidOutAsQImage_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QImage::Format>("format");
    // Below the size huge pages are asked for, and past it with rows that
    // are no whole number of words.
    QTest::newRow("small, 32 bits") << 301 << 200 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("large, 32 bits") << 3001 << 2801 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("large, 24 bits, odd width") << 4001 << 2801 << QImage::Format_RGB888;
    QTest::newRow("large, 8 bits, odd width") << 8193 << 4097 << QImage::Format_Grayscale8;
}

// Every row where QImage itself would put it: a writer or a painter that
// walks the rows by the image's own stride reads the pixels meant.
void TestMLargeImage::laidOutAsQImage()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QImage::Format, format);
    QImage image = MLargeImage::make(width, height, format);
    QImage reference(width, height, format);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), reference.size());
    QCOMPARE(image.format(), format);
    QCOMPARE(image.bytesPerLine(), reference.bytesPerLine());
    QCOMPARE(image.sizeInBytes(), reference.sizeInBytes());
    // The last byte of the last row is the image's own.
    for (QImage *each : {&image, &reference}) {
        each->fill(0);
        each->setPixelColor(width - 1, height - 1, Qt::white);
        each->setPixelColor(0, height / 2, Qt::white);
    }
    for (const QPoint &p : {QPoint(width - 1, height - 1), QPoint(0, height / 2), QPoint(width - 2, height - 1)})
        QCOMPARE(image.pixelColor(p), reference.pixelColor(p));
    QCOMPARE(image.pixelColor(0, height / 2), QColor(Qt::white));
}

// An export hands its image to the thread that writes the file: the pixels
// go with the last copy, whichever thread lets it go, and a copy written
// to writes its own pixels.
void TestMLargeImage::pixelsOutliveTheFirstImage()
{
    QImage copy;
    {
        QImage image = MLargeImage::make(4000, 3000, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!image.isNull());
        image.fill(qRgba(10, 20, 30, 255));
        copy = image;
        QImage changed = image;
        changed.setPixel(5, 5, qRgba(0, 0, 0, 0));
        QCOMPARE(image.pixel(5, 5), qRgba(10, 20, 30, 255));
    }
    QCOMPARE(copy.pixel(3999, 2999), qRgba(10, 20, 30, 255));
    QRgb last = 0;
    std::thread writer([image = std::move(copy), &last]() mutable {
        last = image.pixel(0, 0);
        image = QImage();
    });
    writer.join();
    QCOMPARE(last, qRgba(10, 20, 30, 255));
}

void TestMLargeImage::noSizeIsNoImage()
{
    QVERIFY(MLargeImage::make(0, 100, QImage::Format_ARGB32_Premultiplied).isNull());
    QVERIFY(MLargeImage::make(100, -1, QImage::Format_ARGB32_Premultiplied).isNull());
}

QTEST_MAIN(TestMLargeImage)
#include "tst_mlargeimage.moc"
