/*
 * Tests the logger against the one log file it writes under the user data folder. Each session
 * empties that file, sets earlier ones aside and starts with a fixed line. Each message gets a
 * timestamp, a capital and a stop, with control and line-separator characters escaped. Lines from
 * two threads stay whole, and long lines and an overgrown log are cut within bounds. Links, pipes
 * and a folder the user cannot write are refused. initTestCase runs first, and later slots read
 * whatever lines earlier ones left. One slot re-runs itself as an ordinary user.
 */
#include "mlogcategory.h"
#include "mfolders.h"
#include "mlogger.h"
#include "msavefile.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A missing or unopenable file gives an empty array, so a comparison against expected bytes fails
// instead of passing silently.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects the text after each line's timestamp from the kept log of that age, skipping empty
// lines.
QStringList keptMessages(int age)
{
    QStringList messages;
    for (const QString &line : QString::fromUtf8(readAll(MLogger::keptLogFilePath(age))).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.append(MTestLogWatch::message(line));
    return messages;
}

// The first message of every session; the tests compare each log's first line against it.
const QString kFirst = QStringLiteral("Starting vantor log session.");
} // namespace

// All slots share one log file, so a slot checks only the lines it wrote or what a fresh session
// leaves, never the file's whole history.
class TestMLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A run as an ordinary user brings its own log to keep.
        if (!MTestOrdinaryUser::childFolder().isEmpty())
            return;
        // A second start logs beside the running copy and must leave its lines;
        // only the copy that goes on running empties the log, once.
        QFile stale(MFolders::userDataPath() + QStringLiteral("vantor.log"));
        // Writes a line as if a previous run had left it, so the test can see whether logging
        // keeps or empties it.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old line\n");
        stale.close();
        // Logging before startSession appends to the file rather than emptying it: two lines
        // follow, the old one and this message with a stop added after the exclamation mark.
        MLogger::log(QStringLiteral("Only one instance at a time!"));
        const QStringList kept = MTestLogWatch::fileLines();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first(), QStringLiteral("old line"));
        QCOMPARE(MTestLogWatch::message(kept.last()), QStringLiteral("Only one instance at a time!."));
        // Only this call empties the log; sessionLineStartsTheFile checks afterwards that the old
        // line is gone.
        MLogger::startSession();
    }

    // Depends on initTestCase having started the session just before.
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
        // Every listed category starts with debug output off and warnings on.
        for (const QLoggingCategory *category : {&lcLog(), &lcApp(), &lcCanvas(), &lcUndo(), &lcBrush()}) {
            QVERIFY2(!category->isDebugEnabled(), category->categoryName());
            QVERIFY2(category->isWarningEnabled(), category->categoryName());
        }
        // Static because qInstallMessageHandler takes a plain function pointer, so the lambda
        // below cannot capture a local list.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { printed.append(message); });
        MLogger::log(QStringLiteral("quiet"));
        // While the log category's debug output is off, neither a plain message nor a system error
        // reaches the handler.
        MLogger::systemError(QStringLiteral("still quiet"));
        const QStringList byDefault = printed;
        // With debug on for the log category, the formatted message is echoed to the handler and
        // still written to the file.
        QLoggingCategory::setFilterRules(QStringLiteral("kalmi.log.debug=true"));
        MLogger::log(QStringLiteral("loud"));
        // The rules and the old handler are restored before any comparison, because a failed
        // QCOMPARE returns from the slot and would leave them installed.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(byDefault, QStringList());
        QCOMPARE(printed, QStringList{QStringLiteral("Loud.")});
        QCOMPARE(MTestLogWatch::message(MTestLogWatch::fileLines().last()), QStringLiteral("Loud."));
    }

    // Each row says whether debug or log is called, the text handed in, and what should follow the
    // timestamp: log adds a capital and a stop, even after an exclamation mark but not after a
    // stop; debug adds only the capital.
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
        // Capitalising also covers letters beyond ASCII.
        QTest::newRow("non-ascii first letter") << false << QString::fromUtf8("éclair") << QString::fromUtf8("Éclair.");
        // A handed file name is logged as it is: none of its characters may
        // end the line and start an entry of its own.
        QTest::newRow("newline forging an entry")
            << false << "cannot open /tmp/x\n2026/12/13 09:00:00: System error: Settings file/forged.kxd"
            << "Cannot open /tmp/x\\n2026/12/13 09:00:00: System error: Settings file/forged.kxd.";
        // A carriage return and a tab are written as backslash escapes.
        QTest::newRow("carriage return and tab") << true << "a\r\tb" << "A\\r\\tb";
        QTest::newRow("escape, delete and null")
            << false << QStringLiteral("a\x1b[2Jb\x7f") + QChar(0) << "A\\u001b[2Jb\\u007f\\u0000.";
        // The Unicode next-line and line and paragraph separators are escaped as well, so no
        // reader splitting on them sees a second entry.
        QTest::newRow("next line and line separators")
            << false << QString(QStringLiteral("a") + QChar(0x85) + QChar(0x2028) + QChar(0x2029) + QStringLiteral("b"))
            << "A\\u0085\\u2028\\u2029b.";
    }

    void lineFormat()
    {
        QFETCH(bool, debug);
        QFETCH(QString, message);
        QFETCH(QString, written);
        // Exactly one line must appear for one call, so an escaped newline must not split the
        // message.
        const MTestLogWatch watch;
        if (debug)
            MLogger::debug(message);
        else
            MLogger::log(message);
        QCOMPARE(watch.lines().size(), 1);
        const QString last = MTestLogWatch::fileLines().last();
        // Year/month/day hour:minute:second, then a colon and a space.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}: "));
        QVERIFY2(stamp.match(last).hasMatch(), qPrintable(last));
        QCOMPARE(MTestLogWatch::message(last), written);
    }

    // Two threads log 400 lines each of about 210 characters; mixed writes would leave a line that
    // differs from its message or a count that falls short.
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
        // Joining before reading makes every worker line written before the file is read.
        worker.join();

        int countA = 0, countB = 0;
        for (const QString &line : MTestLogWatch::fileLines()) {
            const QString message = MTestLogWatch::message(line);
            if (message.startsWith(QStringLiteral("Worker line"))) {
                // The expected text is the capitalised message plus the stop log adds.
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
        // 65005 characters: "path " plus 65000 letters.
        const QString message = QStringLiteral("path ") + QString(65000, QLatin1Char('p'));
        const QString returned = MLogger::log(message);
        const QString written = MTestLogWatch::message(MTestLogWatch::fileLines().last());
        // log returns the formatted message whole: 65005 characters plus the stop gives 65006.
        QCOMPARE(returned.size(), message.size() + 1);
        // Only the note at the end may carry the line past maxLineLength, with 60 characters of
        // slack for it.
        QVERIFY2(written.size() <= MLogger::maxLineLength + 60, qPrintable(QString::number(written.size())));
        QVERIFY(written.startsWith(QStringLiteral("Path pppp")));
        // The note counts the whole formatted message, 65006 characters here, not the part kept.
        QVERIFY2(written.endsWith(QStringLiteral("(cut: %1 characters in all)").arg(message.size() + 1)), qPrintable(written.right(80)));
    }

    // A run that logs four thousand lines of four thousand bytes, many
    // times the bound: the earlier runs' logs stay all there as they were,
    // and the running log keeps within its bound the session's start and
    // its latest lines, saying how much it left out between them.
    void fullLogKeepsItsStartAndItsLatest()
    {
        // A new session sets the current log aside; each kept log is then overwritten with one
        // known line, so any change to it while the running log grows shows up.
        MLogger::startSession();
        QList<QByteArray> earlier;
        for (int age = 1; age <= MLogger::keptSessions; ++age) {
            QFile kept(MLogger::keptLogFilePath(age));
            QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.append("2026/01/02 03:04:05: Run " + QByteArray::number(age) + " back.\n");
            kept.write(earlier.last());
        }
        MLogger::log(QStringLiteral("before"));
        const QString line = QString(4000, QLatin1Char('x'));
        qint64 largest = 0;
        // 4000 lines of over 4000 bytes, about 16 MB; the largest size after any write is kept so
        // the bound is checked throughout, not just at the end.
        for (int i = 0; i < 4000; ++i) {
            MLogger::log(QStringLiteral("line %1 ").arg(i) + line);
            largest = qMax(largest, QFileInfo(MLogger::logFilePath()).size());
        }
        MLogger::log(QStringLiteral("after"));

        for (int age = 1; age <= MLogger::keptSessions; ++age)
            QCOMPARE(readAll(MLogger::keptLogFilePath(age)), earlier.at(age - 1));
        // Overgrowing the running log never adds a kept log beyond keptSessions.
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(MLogger::keptSessions + 1)));
        const QStringList current = MTestLogWatch::fileMessages();
        QCOMPARE(current.value(0), kFirst);
        QCOMPARE(current.value(1), QStringLiteral("Before."));
        QCOMPARE(current.last(), QStringLiteral("After."));
        // The line before "After." is number 3999, so the latest lines are the ones kept.
        QVERIFY(current.value(current.size() - 2).startsWith(QStringLiteral("Line 3999 ")));
        static const QRegularExpression leftOut(QStringLiteral("^(\\d+) bytes of this session's log are left out here"));
        const QStringList notes = current.filter(leftOut);
        QCOMPARE(notes.size(), 1);
        // The note's count of dropped bytes must exceed eight thirds of maxLogBytes.
        QVERIFY(leftOut.match(notes.first()).captured(1).toLongLong() > 8 * MLogger::maxLogBytes / 3);
        // Between the session's first lines and the note, then in order to the end.
        const int note = current.indexOf(notes.first());
        // The note comes after the start line, "Before." and at least one numbered line, and in
        // the first half of the file.
        QVERIFY2(note > 2 && note < current.size() / 2, qPrintable(QString::number(note)));
        QVERIFY(current.value(note - 1).startsWith(QStringLiteral("Line ")));
        int previous = -1;
        for (int i = note + 1; i < current.size() - 1; ++i) {
            const int number = current.at(i).section(QLatin1Char(' '), 1, 1).toInt();
            QVERIFY2(previous < 0 || number == previous + 1, qPrintable(QString::number(number)));
            previous = number;
        }
        // Slack of 8200 bytes over maxLogBytes, about two of these lines.
        QVERIFY2(largest <= MLogger::maxLogBytes + 8200, qPrintable(QString::number(largest)));
        // Writing the log leaves no temporary save files in its folder.
        QCOMPARE(MTestFolder::saveTemporaries(QFileInfo(MLogger::logFilePath()).absolutePath()), QStringList());
    }

    // Each session sets the earlier sessions' logs aside, the latest first
    // and a bounded number of them. A link in the log's place is removed,
    // and what it names never written; so is a named pipe.
    void earlierSessionsAreKept()
    {
        // Three sessions more than are kept, so the oldest ones must be dropped.
        const int sessions = MLogger::keptSessions + 3;
        for (int session = 0; session < sessions; ++session) {
            MLogger::startSession();
            MLogger::log(QStringLiteral("session %1").arg(session));
        }
        // The running log holds only the last session; the kept log of age n holds session
        // sessions-1-n, so age 1 is the one just before.
        QCOMPARE(MTestLogWatch::fileMessages(), QStringList({kFirst, QStringLiteral("Session %1.").arg(sessions - 1)}));
        for (int age = 1; age <= MLogger::keptSessions; ++age)
            QCOMPARE(keptMessages(age), QStringList({kFirst, QStringLiteral("Session %1.").arg(sessions - 1 - age)}));
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(MLogger::keptSessions + 1)));

        MTestFolder folder;
        const QString target = folder.writeFile(QStringLiteral("elsewhere.kxd"), "a painter's document\n");
        // The log is replaced by a link to a document outside the log folder.
        QVERIFY(QFile::remove(MLogger::logFilePath()));
        QVERIFY(QFile::link(target, MLogger::logFilePath()));
        MLogger::startSession();
        MLogger::log(QStringLiteral("next"));
        // The linked document keeps its bytes, and the link itself is gone.
        QCOMPARE(folder.readFile(QStringLiteral("elsewhere.kxd")), QByteArray("a painter's document\n"));
        QVERIFY(!QFileInfo(MLogger::logFilePath()).isSymLink());
        QCOMPARE(MTestLogWatch::fileMessages(),
                 QStringList({kFirst,
                              QStringLiteral("System error: The log %1 was removed, and nothing written to it: It is a "
                                             "link to %2, not a file.")
                                  .arg(MLogger::logFilePath(), target),
                              QStringLiteral("Next.")}));
        // The link was no earlier session's log.
        QCOMPARE(keptMessages(1), QStringList({kFirst, QStringLiteral("Session %1.").arg(sessions - 2)}));

        QVERIFY(QFile::remove(MLogger::logFilePath()));
        // A named pipe takes the log's place; startSession must put a regular file there and
        // report what it removed.
        QVERIFY(::mkfifo(QFile::encodeName(MLogger::logFilePath()).constData(), 0600) == 0);
        MLogger::startSession();
        QVERIFY(QFileInfo(MLogger::logFilePath()).isFile());
        QCOMPARE(MTestLogWatch::fileMessages().value(0), kFirst);
        QCOMPARE(MTestLogWatch::fileMessages().value(1),
                 QStringLiteral("System error: The log %1 was removed, and nothing written to it: It is a named "
                                "pipe, not a file.")
                     .arg(MLogger::logFilePath()));
    }

    // The log's folder is not the user's to write: the last run's log stays
    // whole, the run goes on without one and says so once.
    void folderTheUserCannotWrite()
    {
        // Run as the superuser, the test prepares a folder and re-runs itself as an ordinary user,
        // who takes the branch below.
        if (!MTestOrdinaryUser::isOrdinary()) {
            MTestOrdinaryUser user;
            if (!user.skipReason().isEmpty())
                QSKIP(qPrintable(user.skipReason()));
            // The data folder is the superuser's; the log in it the user's.
            const QString data = user.folder() + QStringLiteral("data");
            const QString logs = data + QStringLiteral("/Vantorel/KalmiDraw");
            QVERIFY(QDir().mkpath(logs));
            QFile last(logs + QStringLiteral("/vantor.log"));
            QVERIFY(last.open(QIODevice::WriteOnly));
            last.write("2026/01/02 03:04:05: Starting vantor log session.\n2026/01/02 03:04:06: Last run.\n");
            last.close();
            // The log is the user's while its folder is the superuser's, so the user may write the
            // log but not rename it aside.
            QVERIFY(::chown(QFile::encodeName(last.fileName()).constData(), user.uid(), user.gid()) == 0);
            QProcessEnvironment environment;
            // Points the child's user data folder at the prepared one.
            environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
            QString output;
            QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()), QString(), output, environment),
                     qPrintable(output));
            return;
        }
        // An ordinary user not started by the superuser's run has no prepared folder, so the test
        // is skipped.
        if (MTestOrdinaryUser::childFolder().isEmpty())
            QSKIP("The superuser makes the folder the user cannot write.");
        const QByteArray before = readAll(MLogger::logFilePath());
        QVERIFY(before.endsWith("Last run.\n"));
        static QStringList told;
        told.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                // Only warnings are collected.
                if (type == QtWarningMsg)
                    told.append(message);
            });
        MLogger::startSession();
        for (int i = 0; i < 20; ++i)
            MLogger::log(QStringLiteral("line %1").arg(i));
        qInstallMessageHandler(previous);
        // The log is unchanged and has no kept copy: the session neither emptied nor set aside the
        // last run's log.
        QCOMPARE(readAll(MLogger::logFilePath()), before);
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(1)));
        // Twenty messages after the failed start bring a single warning, not one for each message.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first(), QStringLiteral("This run keeps no log: %1 cannot be set aside: Permission denied")
                                   .arg(MLogger::logFilePath()));
    }
};

QTEST_GUILESS_MAIN(TestMLogger)
#include "tst_mlogger.moc"
