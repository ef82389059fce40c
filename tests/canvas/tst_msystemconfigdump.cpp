#include "mopengl.h"
#include "msystemconfigdump.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"

#include <QOpenGLContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The dump's lines among the log's messages since `from`.
QStringList dumpedSince(int from)
{
    return MTestLogWatch::fileMessages().mid(from);
}
} // namespace

class TestMSystemConfigDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QSurfaceFormat::setDefaultFormat(MOpenGL::defaultFormat()); }

    // Nothing of the dump is made while the window is busy or keeps drawing;
    // at the first quiet moment it is made in place, on this thread, in one
    // piece, and the context this thread works in is current again.
    void madeAtTheFirstQuietMoment()
    {
        int from = MTestLogWatch::fileMessages().size();
        MOpenGL::dumpSystemConfig();
        const QStringList inPlace = dumpedSince(from);
        QVERIFY(inPlace.size() > 20);
        QVERIFY(inPlace.filter("System error").isEmpty());

        MTestGLContext context;
        QVERIFY(context.isValid());
        MSystemConfigDump dump;
        bool busy = true;
        dump.setBusy([&busy]() { return busy; });
        QSignalSpy logged(&dump, &MSystemConfigDump::logged);
        from = MTestLogWatch::fileMessages().size();
        dump.start();
        const int look = MSystemConfigDump::lookIntervalMs;
        QTest::qWait(4 * look);
        QVERIFY(!dump.isLogged());
        // Frames keep coming after the work is done.
        busy = false;
        for (int i = 0; i < 4; ++i) {
            dump.stir();
            QTest::qWait(look / 2);
        }
        QVERIFY(!dump.isLogged());
        QVERIFY(dumpedSince(from).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(dump.isLogged(), 10 * look);
        QCOMPARE(logged.count(), 1);
        QCOMPARE(dumpedSince(from), inPlace);
        QCOMPARE(QOpenGLContext::currentContext(), context.context());

        // Asked again, it says nothing more.
        dump.start();
        dump.finish();
        QTest::qWait(3 * look);
        QCOMPARE(dumpedSince(from), inPlace);
        QCOMPARE(logged.count(), 1);
    }

    // A window that goes before its first frame, or before the lines came
    // in, still leaves the description in the log, once.
    void goingEarlyStillLogs_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("finished");
        QTest::newRow("never started, finished") << false << true;
        QTest::newRow("started, finished at once") << true << true;
        QTest::newRow("started, gone at once") << true << false;
    }
    void goingEarlyStillLogs()
    {
        QFETCH(bool, started);
        QFETCH(bool, finished);
        const int from = MTestLogWatch::fileMessages().size();
        {
            auto dump = std::make_unique<MSystemConfigDump>();
            if (started)
                dump->start();
            if (finished) {
                dump->finish();
                QVERIFY(dump->isLogged());
            }
        }
        QCoreApplication::processEvents();
        const QStringList lines = dumpedSince(from);
        QCOMPARE(lines.count("Dump OpenGl card config"), 1);
        QCOMPARE(lines.count("Dump OpenGl 3.3 requested config"), 1);
        QCOMPARE(lines.filter(QRegularExpression("^OpenGL renderer: ")).size(), 2);
        QVERIFY(lines.filter("System error").isEmpty());
    }
};

QTEST_MAIN(TestMSystemConfigDump)
#include "tst_msystemconfigdump.moc"
