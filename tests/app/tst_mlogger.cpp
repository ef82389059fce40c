#include "mlogcategory.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <thread>

class TestMLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A second start logs beside the running copy and must leave its lines;
        // only the copy that goes on running empties the log, once.
        QFile stale(MFolders::userDataPath() + QStringLiteral("vantor.log"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old line\n");
        stale.close();
        MLogger::log(QStringLiteral("Only one instance at a time!"));
        const QStringList kept = MTestLogWatch::fileLines();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first(), QStringLiteral("old line"));
        QCOMPARE(MTestLogWatch::message(kept.last()), QStringLiteral("Only one instance at a time!."));
        MLogger::startSession();
    }

    void sessionLineStartsTheFile()
    {
        const QStringList lines = MTestLogWatch::fileLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(MTestLogWatch::message(lines.first()), QStringLiteral("Starting vantor log session."));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("old line")));
    }

    // The log's echo and the developer traces stay off the terminal unless a
    // developer turns their category on.
    void debugOutputIsOffByDefault()
    {
        for (const QLoggingCategory *category : {&lcLog(), &lcApp(), &lcCanvas(), &lcUndo(), &lcBrush()}) {
            QVERIFY2(!category->isDebugEnabled(), category->categoryName());
            QVERIFY2(category->isWarningEnabled(), category->categoryName());
        }
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { printed.append(message); });
        MLogger::log(QStringLiteral("quiet"));
        MLogger::systemError(QStringLiteral("still quiet"));
        const QStringList byDefault = printed;
        QLoggingCategory::setFilterRules(QStringLiteral("kalmi.log.debug=true"));
        MLogger::log(QStringLiteral("loud"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(byDefault, QStringList());
        QCOMPARE(printed, QStringList{QStringLiteral("Loud.")});
        QCOMPARE(MTestLogWatch::message(MTestLogWatch::fileLines().last()), QStringLiteral("Loud."));
    }

    void lineFormat_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("lower case gets capital and stop") << false << "unable to open" << "Unable to open.";
        QTest::newRow("full stop kept single") << false << "Saved." << "Saved.";
        QTest::newRow("exclamation gets a stop") << false << "Only one instance at a time!" << "Only one instance at a time!.";
        QTest::newRow("empty becomes a stop") << false << "" << ".";
        QTest::newRow("debug keeps no stop") << true << "x" << "X";
        QTest::newRow("debug keeps dashes") << true << "-----" << "-----";
        QTest::newRow("non-ascii first letter") << false << QString::fromUtf8("éclair") << QString::fromUtf8("Éclair.");
    }

    void lineFormat()
    {
        QFETCH(bool, debug);
        QFETCH(QString, message);
        QFETCH(QString, written);
        if (debug)
            MLogger::debug(message);
        else
            MLogger::log(message);
        const QString last = MTestLogWatch::fileLines().last();
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}: "));
        QVERIFY2(stamp.match(last).hasMatch(), qPrintable(last));
        QCOMPARE(MTestLogWatch::message(last), written);
    }

    void twoThreadsNeverInterleave()
    {
        const int perThread = 400;
        const QString a = QStringLiteral("worker line ") + QString(200, QLatin1Char('a'));
        const QString b = QStringLiteral("gui line ") + QString(200, QLatin1Char('b'));
        // A plain thread: its join is a hand-off thread checkers can follow.
        std::thread worker([&]() {
            for (int i = 0; i < perThread; ++i)
                MLogger::log(a);
        });
        for (int i = 0; i < perThread; ++i)
            MLogger::log(b);
        worker.join();

        int countA = 0, countB = 0;
        for (const QString &line : MTestLogWatch::fileLines()) {
            const QString message = MTestLogWatch::message(line);
            if (message.startsWith(QStringLiteral("Worker line"))) {
                QCOMPARE(message, MLogger::capitalizeFirst(a) + QLatin1Char('.'));
                ++countA;
            } else if (message.startsWith(QStringLiteral("Gui line"))) {
                QCOMPARE(message, MLogger::capitalizeFirst(b) + QLatin1Char('.'));
                ++countB;
            }
        }
        QCOMPARE(countA, perThread);
        QCOMPARE(countB, perThread);
    }

    // A message longer than the bound is cut in the log, which says how long
    // it was; the one who logged it still gets it whole.
    void longLinesAreCut()
    {
        const QString message = QStringLiteral("path ") + QString(65000, QLatin1Char('p'));
        const QString returned = MLogger::log(message);
        const QString written = MTestLogWatch::message(MTestLogWatch::fileLines().last());
        QCOMPARE(returned.size(), message.size() + 1);
        QVERIFY2(written.size() <= MLogger::maxLineLength + 60, qPrintable(QString::number(written.size())));
        QVERIFY(written.startsWith(QStringLiteral("Path pppp")));
        QVERIFY2(written.endsWith(QStringLiteral("(cut: %1 characters in all)").arg(message.size() + 1)), qPrintable(written.right(80)));
    }

    // The log of the running session is set aside as an earlier session's
    // once it passes its bound, and a new one goes on from it; the earlier
    // sessions' logs move one age back.
    void fullLogIsSetAside()
    {
        MLogger::startSession();
        MLogger::log(QStringLiteral("before"));
        const QString line = QString(1000, QLatin1Char('x'));
        const int lines = int(MLogger::maxLogBytes / 1000) + 10;
        for (int i = 0; i < lines; ++i)
            MLogger::log(line);
        MLogger::log(QStringLiteral("after"));
        const QStringList current = MTestLogWatch::fileMessages();
        QFile kept(MLogger::keptLogFilePath(1));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray keptBytes = kept.readAll();
        QVERIFY2(QFileInfo(MLogger::logFilePath()).size() < MLogger::maxLogBytes / 2, qPrintable(current.value(0)));
        QCOMPARE(current.value(0), QStringLiteral("The log of this session goes on from %1.").arg(MLogger::keptLogFilePath(1)));
        QCOMPARE(current.last(), QStringLiteral("After."));
        QVERIFY(keptBytes.size() <= MLogger::maxLogBytes + 1100);
        QVERIFY(keptBytes.contains(": Starting vantor log session.\n"));
        QVERIFY(keptBytes.contains(": Before.\n"));
    }

    // Each session sets the earlier sessions' logs aside, the latest first
    // and a bounded number of them; a log that is a link stays in place.
    void earlierSessionsAreKept()
    {
        auto keptMessages = [](int age) {
            QFile kept(MLogger::keptLogFilePath(age));
            QStringList messages;
            if (kept.open(QIODevice::ReadOnly)) {
                for (const QString &line : QString::fromUtf8(kept.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    messages.append(MTestLogWatch::message(line));
            }
            return messages;
        };
        const QString first = QStringLiteral("Starting vantor log session.");
        const int sessions = MLogger::keptSessions + 3;
        for (int session = 0; session < sessions; ++session) {
            MLogger::startSession();
            MLogger::log(QStringLiteral("session %1").arg(session));
        }
        QCOMPARE(MTestLogWatch::fileMessages(), QStringList({first, QStringLiteral("Session %1.").arg(sessions - 1)}));
        for (int age = 1; age <= MLogger::keptSessions; ++age)
            QCOMPARE(keptMessages(age), QStringList({first, QStringLiteral("Session %1.").arg(sessions - 1 - age)}));
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(MLogger::keptSessions + 1)));

        MTestFolder folder;
        const QString target = folder.writeFile(QStringLiteral("elsewhere.log"), "linked line\n");
        QVERIFY(QFile::remove(MLogger::logFilePath()));
        QVERIFY(QFile::link(target, MLogger::logFilePath()));
        MLogger::startSession();
        const bool stillLink = QFileInfo(MLogger::logFilePath()).isSymLink();
        const QStringList linked = MTestLogWatch::fileMessages();
        QFile::remove(MLogger::logFilePath());
        QVERIFY(stillLink);
        QCOMPARE(linked, QStringList{first});
        QCOMPARE(keptMessages(1), QStringList({first, QStringLiteral("Session %1.").arg(sessions - 2)}));
    }
};

QTEST_GUILESS_MAIN(TestMLogger)
#include "tst_mlogger.moc"
