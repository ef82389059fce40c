#include "mcolorgradientwidget.h"
#include "msettings.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// The picker image a widget of that size shows for the type.
QImage pickerImage(int type, const QSize &size)
{
    MColorGradientWidget widget;
    widget.resize(size);
    QResizeEvent resize(size, QSize());
    QApplication::sendEvent(&widget, &resize);
    widget.setType(type);
    return widget.image();
}

QByteArray pixelHash(const QImage &image)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(image.constBits()),
                                                     int(image.sizeInBytes()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
} // namespace

class TestMColorGradientWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<Qt::KeyboardModifiers>(); }

    void init()
    {
        MSettings::instance()->clear();
    }

    // Pixels of the seven images at 100 x 100. The wheel samples lie in the
    // middle of segment 0 (hue 0), a few degrees above the centre line, and
    // well inside one ring.
    void pickerImages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("expected");
        // Rounding of the fractional HSV colours; the white centre of wheel 1
        // fades out from its exact middle, between pixels.
        QTest::addColumn<int>("tolerance");
        const QColor none(0, 0, 0, 0);
        // Hue x / 100 across, value 1 - y / 100 down.
        QTest::newRow("panel 1 red") << 0 << QPoint(0, 0) << QColor(255, 0, 0) << 2;
        QTest::newRow("panel 1 cyan") << 0 << QPoint(50, 0) << QColor(0, 255, 255) << 2;
        QTest::newRow("panel 1 half value") << 0 << QPoint(0, 50) << QColor(128, 0, 0) << 2;
        QTest::newRow("panel 1 bottom") << 0 << QPoint(0, 99) << QColor(3, 0, 0) << 2;
        // Saturation 1 - y / 100 down.
        QTest::newRow("panel 2 half saturation") << 1 << QPoint(50, 50) << QColor(128, 255, 255) << 2;
        QTest::newRow("panel 2 bottom") << 1 << QPoint(0, 99) << QColor(255, 252, 252) << 2;
        // Saturation grows over the upper half, value falls over the lower half.
        QTest::newRow("panel 3 top") << 2 << QPoint(0, 0) << QColor(255, 255, 255) << 2;
        QTest::newRow("panel 3 upper quarter") << 2 << QPoint(0, 25) << QColor(255, 128, 128) << 2;
        QTest::newRow("panel 3 middle") << 2 << QPoint(0, 50) << QColor(255, 0, 0) << 2;
        QTest::newRow("panel 3 lower quarter") << 2 << QPoint(0, 75) << QColor(128, 0, 0) << 2;
        // Wheel 1: the hue ring, a white centre, nothing in the corners.
        QTest::newRow("wheel 1 ring") << 3 << QPoint(96, 45) << QColor(255, 0, 0) << 2;
        QTest::newRow("wheel 1 quarter turn") << 3 << QPoint(45, 2) << QColor::fromHsv(90, 255, 255) << 2;
        QTest::newRow("wheel 1 centre") << 3 << QPoint(50, 50) << QColor(255, 255, 255) << 8;
        QTest::newRow("wheel 1 corner") << 3 << QPoint(2, 2) << none << 2;
        // Wheel 2: saturation 1, 2/3, 1/3 from the rim inwards.
        QTest::newRow("wheel 2 outer") << 4 << QPoint(96, 45) << QColor(255, 0, 0) << 2;
        QTest::newRow("wheel 2 middle") << 4 << QPoint(75, 46) << QColor(255, 85, 85) << 2;
        QTest::newRow("wheel 2 inner") << 4 << QPoint(60, 48) << QColor(255, 170, 170) << 2;
        QTest::newRow("wheel 2 corner") << 4 << QPoint(98, 98) << none << 2;
        // Wheel 3: value 1, 2/3, 1/3 from the rim inwards.
        QTest::newRow("wheel 3 outer") << 5 << QPoint(96, 45) << QColor(255, 0, 0) << 2;
        QTest::newRow("wheel 3 middle") << 5 << QPoint(75, 46) << QColor(170, 0, 0) << 2;
        QTest::newRow("wheel 3 inner") << 5 << QPoint(60, 48) << QColor(85, 0, 0) << 2;
        // Wheel 4: saturation rings (radius 50, 41.7, 33.3), then value rings (25, 16.7, 8.3).
        QTest::newRow("wheel 4 saturation 1") << 6 << QPoint(95, 45) << QColor(255, 0, 0) << 2;
        QTest::newRow("wheel 4 saturation 2/3") << 6 << QPoint(87, 46) << QColor(255, 85, 85) << 2;
        QTest::newRow("wheel 4 saturation 1/3") << 6 << QPoint(79, 46) << QColor(255, 170, 170) << 2;
        QTest::newRow("wheel 4 value 1") << 6 << QPoint(70, 47) << QColor(255, 0, 0) << 2;
        QTest::newRow("wheel 4 value 2/3") << 6 << QPoint(62, 48) << QColor(170, 0, 0) << 2;
        QTest::newRow("wheel 4 value 1/3") << 6 << QPoint(54, 49) << QColor(85, 0, 0) << 2;
    }

    void pickerImages()
    {
        QFETCH(int, type);
        QFETCH(QPoint, pixel);
        QFETCH(QColor, expected);
        QFETCH(int, tolerance);
        QImage image(100, 100, QImage::Format_ARGB32);
        MColorGradientWidget::createPickerImage(image, type);
        const QColor actual = image.pixelColor(pixel);
        QVERIFY2(near(actual, expected, tolerance), qPrintable(describe(actual) + " expected " + describe(expected)));
    }

    // Every pixel of every image, antialiased rims included, as drawn before
    // the images were described as data: square, wide and tall, odd sizes.
    // The wheels' arcs come out a little differently on different machines
    // (seen on two of the same Debian release), so their rows hold each
    // drawing seen, separated by '|'.
    void pickerImagesKeepTheirPixels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("md5");
        const QSize sizes[] = {QSize(150, 150), QSize(97, 61), QSize(40, 123)};
        const char *hashes[MColorGradientWidget::TypeCount][3] = {
            {"53ce344d3869009346a7cf9783df623f", "e3c06ca95ec5b78bed2f81edb8d4db2d", "ef6890e3c01616458da1b4bd34b806d8"},
            {"3a23fe85bc2fad8821cb039b824a3852", "b9925971c4f4b8eaf733e757052f83db", "db39fd1da362f78269ffdc456f2e51e2"},
            {"5c8ef599d11e6b477cc555a511ae68f0", "139bd2e5a93a7f627f552fdfa20c399d", "a9e6e5c602c30d275c2ecee3116dd570"},
            {"623b0bbd1734da48a42d6ca437d387e4|e00b8e012463555cb80726bb05ffd318", "2b0c877b7a9fc549bdb97a462ee8408c|c201fd1a927c3e661d226b421cfc1a14", "4e7c7a2ea2071e5ce459e1c3a1b4032e|433edb2ce877f59f437eb0352fdcb748"},
            {"26fad85ae32fef62a04a0ad5aae6ebf1|5676925e8460dac4793a66a6239babdc", "34022d4515e18048a51da702950bfd17|c5baaa88ec30da04f33380af416adcbe", "2f5c76fc201c311ce7d4626775249b22|2103ff32c255d8d7881d7dd2703bfaad"},
            {"e2983eddb9473a2bb565207cbe753ef7|7e29f9d97a9f20449d57944e6dd47ddc", "aecc0178c94001d34e532941d137c4aa|f8507dd2430d0f6e611a744a8c81d79e", "a4f884dc06a4cf0e4b148451e4b2f754|9944b1c11ade81a5c7bcf7bceeff33d7"},
            {"30fcba7fc64b70847af7da7aa6004761|e52e1d2d45968d2b48ed4d82cf0a7d1a", "ffa8cbe7ec37e3815d8a54fd9e3d79dc|235e3bb02663d5f32ad18cf349b9464e", "b007c5c7099eb6089f9761f3727a064a|26e68516370c29cec4a65a6aad0456d8"},
        };
        for (int type = 0; type < MColorGradientWidget::TypeCount; ++type)
            for (int i = 0; i < 3; ++i)
                QTest::addRow("type %d, %dx%d", type, sizes[i].width(), sizes[i].height())
                    << type << sizes[i] << QByteArray(hashes[type][i]);
    }

    void pickerImagesKeepTheirPixels()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(QByteArray, md5);
        const QImage image = pickerImage(type, size);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        const QList<QByteArray> seen = md5.split('|');
        QVERIFY2(seen.contains(pixelHash(image)),
                 qPrintable(QStringLiteral("pixels hash to %1, expected one of %2")
                                .arg(QString::fromLatin1(pixelHash(image)), QString::fromLatin1(md5))));
    }

    // Where a press picks: clamped to the top and left, pulled back onto a
    // wheel's rim from beyond it (radius size / 2 - 2 around the centre).
    void pickPositions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("picked");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("panel inside") << 0 << QSize(100, 80) << QPoint(30, 40) << QPoint(30, 40) << true;
        QTest::newRow("panel left of it") << 0 << QSize(100, 80) << QPoint(-5, 30) << QPoint(0, 30) << true;
        QTest::newRow("panel above it") << 0 << QSize(100, 80) << QPoint(30, -5) << QPoint(30, 0) << true;
        QTest::newRow("panel right of it") << 0 << QSize(100, 80) << QPoint(120, 30) << QPoint(120, 30) << false;
        QTest::newRow("wheel inside") << 4 << QSize(100, 100) << QPoint(60, 40) << QPoint(60, 40) << true;
        QTest::newRow("wheel beyond right rim") << 4 << QSize(100, 100) << QPoint(150, 50) << QPoint(96, 49) << true;
        QTest::newRow("wheel beyond top left") << 4 << QSize(100, 100) << QPoint(-40, -40) << QPoint(15, 15) << true;
        QTest::newRow("wheel above the top") << 4 << QSize(100, 100) << QPoint(49, -30) << QPoint(49, 0) << true;
        QTest::newRow("wide wheel beyond right") << 5 << QSize(200, 100) << QPoint(250, 49) << QPoint(147, 49) << true;
        // The angle is taken in single precision: straight down lands a
        // hair left of the centre column.
        QTest::newRow("wide wheel beyond bottom") << 6 << QSize(200, 100) << QPoint(99, 180) << QPoint(98, 97) << true;
        QTest::newRow("wheel on the rim itself") << 3 << QSize(100, 100) << QPoint(97, 49) << QPoint(97, 49) << true;
    }

    void pickPositions()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(QPoint, press);
        QFETCH(QPoint, picked);
        QFETCH(bool, emitted);
        MColorGradientWidget widget;
        widget.resize(size);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.setType(type);
        QCOMPARE(widget.image().size(), size);
        QCOMPARE(widget.pickPosition(press), picked);
        QSignalSpy spy(&widget, &MColorGradientWidget::colorChanged);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::ShiftModifier, press);
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (!emitted) {
            QCOMPARE(widget.pickPoint(), QPoint(-1, -1));
            return;
        }
        QColor expected = widget.image().pixelColor(picked);
        expected.setAlpha(255);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), expected);
        QCOMPARE(spy.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(widget.pickPoint(), picked);
        // A drag with the button held picks again; a bare move does not.
        QMouseEvent drag(QEvent::MouseMove, QPointF(picked), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &drag);
        QCOMPARE(spy.count(), 2);
        QMouseEvent hover(QEvent::MouseMove, QPointF(picked), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &hover);
        QCOMPARE(spy.count(), 2);
    }

    void zeroSizedWidgetPicksNothing()
    {
        MColorGradientWidget widget;
        widget.setType(4);
        widget.resize(0, 0);
        QResizeEvent resize(QSize(0, 0), QSize(10, 10));
        QApplication::sendEvent(&widget, &resize);
        QVERIFY(widget.image().isNull());
        QSignalSpy spy(&widget, &MColorGradientWidget::colorChanged);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        QCOMPARE(spy.count(), 0);
        QImage empty;
        MColorGradientWidget::createPickerImage(empty, 3);
        QVERIFY(empty.isNull());
        // No picker for a type out of range: the image keeps its pixels.
        QImage painted(8, 8, QImage::Format_ARGB32);
        painted.fill(Qt::green);
        for (int bad : {MColorGradientWidget::TypeCount, -1}) {
            MColorGradientWidget::createPickerImage(painted, bad);
            QCOMPARE(painted.pixelColor(3, 3), QColor(Qt::green));
        }
    }

    void typeChangesAndTheirSetting()
    {
        MColorGradientWidget widget;
        widget.resize(60, 60);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(widget.pickPoint(), QPoint(10, 10));
        const QImage panel = widget.image();

        widget.setType(5);
        QCOMPARE(widget.type(), 5);
        QCOMPARE(MSettings::instance()->gradientPanelIndex(), 5);
        QCOMPARE(widget.pickPoint(), QPoint(-1, -1));
        QVERIFY(widget.image() != panel);
        // Out of range: nothing changes.
        for (int bad : {7, 12, -1}) {
            widget.setType(bad);
            QCOMPARE(widget.type(), 5);
            QCOMPARE(MSettings::instance()->gradientPanelIndex(), 5);
        }
        // Up and Down step through the types and stop at both ends.
        QTest::keyClick(&widget, Qt::Key_Down);
        QTest::keyClick(&widget, Qt::Key_Down);
        QCOMPARE(widget.type(), 6);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(&widget, Qt::Key_Up);
        QCOMPARE(widget.type(), 0);
        QCOMPARE(widget.image(), panel);

        // A new picker starts on the stored type.
        MSettings::instance()->set_gradientPanelIndex(3);
        MColorGradientWidget next;
        QCOMPARE(next.type(), 3);
    }
};

QTEST_MAIN(TestMColorGradientWidget)
#include "tst_mcolorgradientwidget.moc"
