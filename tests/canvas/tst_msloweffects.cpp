#include "msloweffects.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

// An effect stands in as a draw that sleeps: a one-off wait on its first
// part (a driver compiling the program on a busy machine) and a time per
// pixel for every part.
class TestMSlowEffects : public QObject
{
    Q_OBJECT

private slots:
    void switchedOffOnlyForItsOwnPace_data()
    {
        QTest::addColumn<int>("firstWaitMs");
        QTest::addColumn<double>("nsPerPixel");
        QTest::addColumn<bool>("switchedOff");
        // 1000 x 1000 pixels: 0.05 s, 0.5 s and 5 s of drawing.
        QTest::newRow("quick") << 0 << 50.0 << false;
        QTest::newRow("quick, its program compiled slowly") << 700 << 50.0 << false;
        QTest::newRow("quick, compiled past the frame's limit") << 2300 << 50.0 << false;
        QTest::newRow("within the limit") << 0 << 500.0 << false;
        QTest::newRow("slow") << 0 << 5000.0 << true;
        QTest::newRow("slow, compiled slowly") << 700 << 5000.0 << true;
    }

    void switchedOffOnlyForItsOwnPace()
    {
        QFETCH(int, firstWaitMs);
        QFETCH(double, nsPerPixel);
        QFETCH(bool, switchedOff);
        MSlowEffects slow;
        QSignalSpy told(&slow, &MSlowEffects::switchedOff);
        const MShaderObject::ShaderState state{QStringLiteral("an effect"), {}, true};
        const QRect area(0, 0, 1000, 1000);
        qint64 drawnPixels = 0;
        int parts = 0;
        const auto draw = [&](const QRect &part) {
            if (parts++ == 0)
                QThread::msleep(firstWaitMs);
            const qint64 pixels = qint64(part.width()) * part.height();
            drawnPixels += pixels;
            QThread::usleep(static_cast<unsigned long>(double(pixels) * nsPerPixel / 1000.0));
        };
        QVector<QRect> undrawn;
        const bool whole = slow.drawInParts(area, state, draw, [] {}, &undrawn);
        QCOMPARE(!whole, switchedOff);
        QCOMPARE(slow.isSwitchedOff(state), switchedOff);
        QCOMPARE(told.size(), switchedOff ? 1 : 0);
        qint64 left = 0;
        for (const QRect &rect : undrawn)
            left += qint64(rect.width()) * rect.height();
        QCOMPARE(drawnPixels + left, qint64(area.width()) * area.height());
    }
};

QTEST_GUILESS_MAIN(TestMSlowEffects)
#include "tst_msloweffects.moc"
