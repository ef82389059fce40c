#include "mdocumentevents.h"
#include "meffectrun.h"
#include "mtestprogress.h"

#include <QStringList>
#include <QTest>
#include <QThread>

// The slices of a run's parts: the window gets its events once the parts
// since it last did would fill a slice, through the progress while it runs
// and through a pass once the run's own end goes on after it.
class TestMEffectRun : public QObject
{
    Q_OBJECT

private slots:
    // The call that ends the progress hands no events over: the parts of
    // the end that follow it count from the last pass there was, not from
    // that call, or the window would wait up to two slices.
    void theProgressEndIsNoPass()
    {
        MDocumentEvents events;
        QStringList calls;
        const MTestProgress progress(
            &events,
            [&](const QString &, qint64 done, qint64 total) {
                calls << QStringLiteral("%1/%2").arg(done).arg(total);
                return true;
            },
            [&]() { calls << QStringLiteral("pass"); });
        MDocumentParts parts;
        parts.events = &events;
        MEffectRun run(parts, QStringLiteral("Apply"));
        // Parts of two fifths of a slice each: the first hands the events
        // over at once, the second fits in the slice.
        const unsigned long part = MEffectRun::slice * 2 / 5;
        QVERIFY(run.advance(1, 3));
        QThread::msleep(part);
        QVERIFY(run.advance(2, 3));
        QThread::msleep(part);
        QVERIFY(run.advance(3, 3));
        QVERIFY(events.isHeld());
        // A part of the end, past the slice since the last events.
        QThread::msleep(part);
        run.pass();
        QVERIFY2(calls.endsWith(QStringLiteral("pass")), qPrintable(calls.join(QLatin1Char(' '))));
        QCOMPARE(calls.count(QStringLiteral("3/3")), 1);
    }
};

QTEST_MAIN(TestMEffectRun)
#include "tst_meffectrun.moc"
