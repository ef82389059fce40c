#include "mfilelock.h"
#include "msingleinstance.h"
#include "mtestlogwatch.h"
#include "mtestordinaryuser.h"

#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestMSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void nobodyListening()
    {
        QVERIFY(!MSingleInstance::sendMessage(QStringLiteral("kalmi.test.nobody"), {QStringLiteral("hello")}, 2000));
    }

    // Only a whole message counts, once: a connection that sends nothing,
    // garbage, or hangs up before the end of its message hands nothing on.
    void onlyWholeMessagesCount()
    {
        const QString name = QStringLiteral("kalmi.test.running");
        MSingleInstance running;
        running.listen(name);
        QSignalSpy spy(&running, &MSingleInstance::messageReceived);

        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello")}));
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello")}));
        QTRY_COMPARE(spy.count(), 2);

        for (const QByteArray &sent : {QByteArray(), QByteArray("%zz\n\n"), QByteArray("hello\n/a.kxd\n")}) {
            QLocalSocket other;
            other.connectToServer(MSingleInstance::serverPath(name));
            QVERIFY(other.waitForConnected(2000));
            other.write(sent);
            QVERIFY(sent.isEmpty() || other.waitForBytesWritten(2000));
            QTest::qWait(20);
            other.disconnectFromServer();
            QTRY_COMPARE(running.connectionCount(), 0);
        }
        QTest::qWait(50);
        QCOMPARE(spy.count(), 2);
    }

    // What a message asks for may open a modal box, whose loop runs while
    // the start that sent it hangs up: the connection is answered and
    // closed before, and the message is acted on outside its handlers.
    void messageActedOnAfterItsConnectionCloses()
    {
        const QString name = QStringLiteral("kalmi.test.modal");
        MSingleInstance running;
        QVERIFY(running.listen(name));
        QLocalSocket start;
        int openWhenActedOn = -1;
        bool hungUpInside = false;
        connect(&running, &MSingleInstance::messageReceived, this, [&](const QStringList &) {
            openWhenActedOn = running.connectionCount();
            // As a refusal box would: a loop of its own, while the start ends.
            start.abort();
            hungUpInside = QTest::qWaitFor([&]() { return running.connectionCount() == 0; }, 5000);
            QTest::qWait(50);
        });
        start.connectToServer(MSingleInstance::serverPath(name));
        QVERIFY(start.waitForConnected(2000));
        start.write(MSingleInstance::encodeMessage({QStringLiteral("hello"), QStringLiteral("/a.kxd")}) + "\n");
        QVERIFY(start.waitForBytesWritten(2000));
        QTRY_VERIFY(hungUpInside);
        QCOMPARE(openWhenActedOn, 0);
        // The program goes on hearing starts.
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello"), QStringLiteral("/b.kxd")}, 2000));
        QTRY_COMPARE(messages.count(), 1);
    }

    // Connections that never send a whole message: each goes after a few
    // seconds, and no more than a bound stay open however many come; a start
    // among them is still heard.
    void idleConnectionsAreBounded()
    {
        const QString name = QStringLiteral("kalmi.test.idle");
        MSingleInstance running;
        QVERIFY(running.listen(name));
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        QLocalSocket silent;
        silent.connectToServer(MSingleInstance::serverPath(name));
        QVERIFY(silent.waitForConnected(2000));
        silent.write("hello\n"); // a message never ended
        QTRY_COMPARE(running.connectionCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState,
                                  MSingleInstance::MessageTimeoutMs * 4);
        QCOMPARE(running.connectionCount(), 0);
        QCOMPARE(messages.count(), 0);

        std::vector<std::unique_ptr<QLocalSocket>> flood;
        int most = 0;
        for (int i = 0; i < 4 * MSingleInstance::MaxConnections; ++i) {
            flood.push_back(std::make_unique<QLocalSocket>());
            flood.back()->connectToServer(MSingleInstance::serverPath(name));
            QVERIFY(flood.back()->waitForConnected(2000));
            QCoreApplication::processEvents();
            most = qMax(most, running.connectionCount());
        }
        QTRY_VERIFY(std::count_if(flood.begin(), flood.end(), [](const std::unique_ptr<QLocalSocket> &socket) {
                        return socket->state() == QLocalSocket::UnconnectedState;
                    }) >= 3 * MSingleInstance::MaxConnections);
        QVERIFY2(most <= MSingleInstance::MaxConnections, qPrintable(QString::number(most)));
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello"), QStringLiteral("/c.kxd")}, 2000));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toStringList(), QStringList({QStringLiteral("hello"), QStringLiteral("/c.kxd")}));
    }

    // The socket goes while the program runs: its file is removed, or an
    // accept fails for want of a descriptor (the framework then closes the
    // socket and removes its file). It is listened on again, and the starts
    // that come later are heard.
    void lostSocketIsListenedOnAgain_data()
    {
        QTest::addColumn<bool>("noDescriptor");
        QTest::newRow("socket file removed") << false;
        QTest::newRow("accept without a descriptor left") << true;
    }

    void lostSocketIsListenedOnAgain()
    {
        QFETCH(bool, noDescriptor);
        const QString name = QStringLiteral("kalmi.test.lost");
        const QString path = MSingleInstance::serverPath(name);
        MSingleInstance running;
        QVERIFY(running.listen(name));
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        if (noDescriptor) {
            rlimit limit{};
            QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
            const rlimit before = limit;
            limit.rlim_cur = qMin<rlim_t>(limit.rlim_max, 512);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
            QLocalSocket waiting;
            waiting.connectToServer(path);
            QVERIFY(waiting.waitForConnected(2000));
            // Every descriptor taken, then the program's loop runs its accept.
            std::vector<int> taken;
            for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
                taken.push_back(fd);
            const bool lost = QTest::qWaitFor([&]() { return !QFileInfo::exists(path); }, 5000);
            for (int fd : taken)
                ::close(fd);
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
            QVERIFY(!taken.empty());
            QVERIFY(lost);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QVERIFY(QTest::qWaitFor([&]() {
            return MSingleInstance::sendMessage(name, {QStringLiteral("hello"), QStringLiteral("/d.kxd")}, 100);
        }, MSingleInstance::WatchMs * 20));
        QTRY_COMPARE(messages.count(), 1);
        QVERIFY(QFileInfo(path).exists());
    }

    void wireFormatIsUtf8LinesEndingInLineFeed()
    {
        const QString name = QStringLiteral("kalmi.test.wire");
        QLocalServer server;
        QLocalServer::removeServer(MSingleInstance::serverPath(name));
        QVERIFY(server.listen(MSingleInstance::serverPath(name)));
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello"), QString::fromUtf8("héllo")}));
        QVERIFY(server.waitForNewConnection(2000));
        QLocalSocket *socket = server.nextPendingConnection();
        const QByteArray expected("hello\nh\xc3\xa9llo\n\n");
        QByteArray received = socket->readAll();
        while (received.size() < expected.size() && socket->waitForReadyRead(2000))
            received += socket->readAll();
        QCOMPARE(received, expected);
    }

    // What a start sends reaches the running copy whole, however it arrives;
    // a start that sends nothing hands nothing over.
    void messagesArriveWhole()
    {
        const QString name = QStringLiteral("kalmi.test.message");
        MSingleInstance running;
        running.listen(name);
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        const QString file = QString::fromUtf8("/some where/\xc3\xa9t\xc3\xa9.kxd");
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello"), file}));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toStringList(), QStringList({QStringLiteral("hello"), file}));

        QLocalSocket slow;
        slow.connectToServer(MSingleInstance::serverPath(name));
        QVERIFY(slow.waitForConnected(2000));
        slow.write("hel");
        QVERIFY(slow.waitForBytesWritten(2000));
        QTest::qWait(50);
        slow.write("lo\n/a.kxd\n\n");
        QVERIFY(slow.waitForBytesWritten(2000));
        slow.disconnectFromServer();
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(messages.last().first().toStringList(), QStringList({QStringLiteral("hello"), QStringLiteral("/a.kxd")}));

        QLocalSocket silent;
        silent.connectToServer(MSingleInstance::serverPath(name));
        QVERIFY(silent.waitForConnected(2000));
        silent.disconnectFromServer();
        QTest::qWait(50);
        QCOMPARE(messages.count(), 2);
    }

    // A file name may hold a newline, a carriage return or a "%": it still
    // arrives as the one name it is, never as two paths.
    void namesArriveAsTheyAre()
    {
        const QString name = QStringLiteral("kalmi.test.names");
        MSingleInstance running;
        running.listen(name);
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        const QStringList hello{QStringLiteral("hello"), QStringLiteral("/tmp/first.kxd\n/tmp/second 100%25\r.kxd")};
        QVERIFY(MSingleInstance::sendMessage(name, hello));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toStringList(), hello);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain lines") << QByteArray("hello\n/a.kxd\n") << true << QStringList{"hello", "/a.kxd"};
        QTest::newRow("escapes") << QByteArray("a%0Ab%25c%0d\n") << true << QStringList{"a\nb%c\r"};
        QTest::newRow("no final newline") << QByteArray("hello") << true << QStringList{"hello"};
        QTest::newRow("lone percent") << QByteArray("hello\n50%\n") << false << QStringList();
        QTest::newRow("percent and one digit") << QByteArray("hello\n%4\n") << false << QStringList();
        QTest::newRow("percent and no hex") << QByteArray("%zz\n") << false << QStringList();
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(QStringList, lines);
        QStringList decoded{QStringLiteral("left over")};
        QCOMPARE(MSingleInstance::decodeMessage(bytes, decoded), accepted);
        QCOMPARE(decoded, lines);
        if (accepted)
            QCOMPARE(MSingleInstance::encodeMessage(decoded), MSingleInstance::encodeMessage(lines));
    }

    // The socket is the user's own, in the runtime folder, not a name every
    // user of the machine shares.
    void socketLivesInTheRuntimeFolder()
    {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QVERIFY(!runtime.isEmpty());
        const QString name = QStringLiteral("kalmi.test.where");
        MSingleInstance running;
        running.listen(name);
        QCOMPARE(MSingleInstance::serverPath(name), runtime + QStringLiteral("/") + name);
        QVERIFY(QFileInfo(runtime + QStringLiteral("/") + name).exists());
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/") + name));
    }

    void staleServerNameIsReclaimed()
    {
        const QString name = QStringLiteral("kalmi.test.stale");
        {
            MSingleInstance first;
            first.listen(name);
        }
        MSingleInstance second;
        second.listen(name);
        QSignalSpy spy(&second, &MSingleInstance::messageReceived);
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello")}));
        QTRY_COMPARE(spy.count(), 1);
        second.close();
        QVERIFY(!MSingleInstance::sendMessage(name, {QStringLiteral("hello")}, 1000));
    }

    // A start that missed the running program must not take its name: the
    // running program's socket stays, and it still hears later starts. A
    // socket file nobody listens on (a program that was killed) is taken over.
    void runningSocketIsNeverTakenOver()
    {
        const QString name = QStringLiteral("kalmi.test.taken");
        MSingleInstance running;
        QVERIFY(running.listen(name));
        QSignalSpy messages(&running, &MSingleInstance::messageReceived);
        {
            MSingleInstance late;
            QVERIFY(!late.listen(name));
        }
        QVERIFY(MSingleInstance::sendMessage(name, {QStringLiteral("hello"), QStringLiteral("/a.kxd")}, 2000));
        QTRY_COMPARE(messages.count(), 1);

        const QString killedName = QStringLiteral("kalmi.test.killed");
        const QByteArray path = QFile::encodeName(MSingleInstance::serverPath(killedName));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(MSingleInstance::serverPath(killedName)));
        MSingleInstance next;
        QVERIFY(next.listen(killedName));
        QVERIFY(MSingleInstance::sendMessage(killedName, {QStringLiteral("hello")}, 2000));
    }

    // One lock decides which start becomes the program; the others hand
    // their lines over to it, and give up in time when it never answers.
    void claimDecidesWhoRuns()
    {
        const QString name = QStringLiteral("kalmi.test.claim");
        MFileLock first(MSingleInstance::lockPath(name));
        QCOMPARE(MSingleInstance::claim(first, name, {QStringLiteral("hello")}, 1000), MSingleInstance::Program);
        QVERIFY(first.isLocked());

        MFileLock second(MSingleInstance::lockPath(name));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(MSingleInstance::claim(second, name, {QStringLiteral("hello")}, 300), MSingleInstance::NoAnswer);
        QVERIFY(waited.elapsed() < 5000);
        QVERIFY(!second.isLocked());

        // The start ends only once the program holds its lines.
        MSingleInstance program;
        QVERIFY(program.listen(name));
        QSignalSpy messages(&program, &MSingleInstance::messageReceived);
        const QStringList hello{QStringLiteral("hello"), QStringLiteral("/b.kxd")};
        std::future<MSingleInstance::Claim> handing = std::async(std::launch::async, [&]() {
            return MSingleInstance::claim(second, name, hello, 60000);
        });
        QVERIFY(QTest::qWaitFor([&]() { return handing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                60000));
        QCOMPARE(handing.get(), MSingleInstance::HandedOver);
        // Acted on from the event loop, once the connection is closed.
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toStringList(), hello);

        // Once the program ends, the next start becomes the program.
        program.close();
        first.unlock();
        QCOMPARE(MSingleInstance::claim(second, name, hello, 1000), MSingleInstance::Program);
    }

    // A start waits for a holder that took its lock or closed its socket
    // lately, or that lost its socket file, to listen; a holder that took its
    // lock long ago and has nobody listening is not waited for to the end.
    void claimWaitsAsLongAsTheHolderMayListen_data()
    {
        QTest::addColumn<bool>("listening");     // the holder listens before its lock is dated back a minute
        QTest::addColumn<QString>("then");       // what it does to its socket then: "", "close" or "remove"
        QTest::addColumn<int>("listensAfterMs"); // when it listens (again) once the start began; 0 not
        QTest::addColumn<int>("claim");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("lock taken just now, listens later") << false << "" << 3000 << int(MSingleInstance::HandedOver) << 8000;
        QTest::newRow("lock taken long ago, nobody listens") << false << "" << 0 << int(MSingleInstance::NoAnswer) << 5000;
        QTest::newRow("socket closed to start again") << true << "close" << 3000 << int(MSingleInstance::HandedOver) << 8000;
        QTest::newRow("socket file removed") << true << "remove" << 0 << int(MSingleInstance::HandedOver) << 8000;
    }

    void claimWaitsAsLongAsTheHolderMayListen()
    {
        QFETCH(bool, listening);
        QFETCH(QString, then);
        QFETCH(int, listensAfterMs);
        QFETCH(int, claim);
        QFETCH(int, withinMs);
        const QString name = QStringLiteral("kalmi.test.silent");
        MFileLock holder(MSingleInstance::lockPath(name));
        QCOMPARE(MSingleInstance::claim(holder, name, {QStringLiteral("hello")}, 1000), MSingleInstance::Program);
        MSingleInstance program;
        QVERIFY(!listening || program.listen(name));
        if (listening || listensAfterMs == 0) {
            const timespec minuteAgo{::time(nullptr) - 60, 0};
            const timespec times[2] = {minuteAgo, minuteAgo};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(holder.path()).constData(), times, 0), 0);
        }
        if (then == QLatin1String("close"))
            program.close();
        else if (then == QLatin1String("remove"))
            QVERIFY(QFile::remove(MSingleInstance::serverPath(name)));
        QSignalSpy messages(&program, &MSingleInstance::messageReceived);
        MFileLock start(MSingleInstance::lockPath(name));
        QElapsedTimer waited;
        waited.start();
        std::future<MSingleInstance::Claim> claiming = std::async(std::launch::async, [&]() {
            return MSingleInstance::claim(start, name, {QStringLiteral("hello")}, 10000);
        });
        if (listensAfterMs > 0) {
            QTest::qWait(listensAfterMs);
            QVERIFY(program.listen(name));
        }
        // A removed socket comes back from the program's own watch, in this loop.
        QVERIFY(QTest::qWaitFor([&]() { return claiming.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                60000));
        QCOMPARE(int(claiming.get()), claim);
        QVERIFY2(waited.elapsed() < withinMs, qPrintable(QString::number(waited.elapsed())));
        if (claim == MSingleInstance::HandedOver)
            QTRY_COMPARE(messages.count(), 1);
        QVERIFY(!start.isLocked());
    }

    // A program that is ending reads a start's lines but never takes them:
    // the start must not end as if it had handed its file over, but become
    // the program once the lock is gone.
    void programEndingAsAStartHandsOver()
    {
        const QString name = QStringLiteral("kalmi.test.ending");
        MFileLock ending(MSingleInstance::lockPath(name));
        QVERIFY(ending.tryLock());
        const QByteArray path = QFile::encodeName(MSingleInstance::serverPath(name));
        QFile::remove(QString::fromLocal8Bit(path));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);
        QVERIFY(::listen(listener, 4) == 0);
        QByteArray read;
        std::thread program([&]() {
            const int client = ::accept(listener, nullptr, nullptr);
            char bytes[256];
            ssize_t got = 0;
            while (!read.endsWith("\n\n") && (got = ::read(client, bytes, sizeof(bytes))) > 0)
                read.append(bytes, int(got));
            ::close(client);
            ::close(listener);
            ::unlink(path.constData());
            ending.unlock();
        });
        MFileLock start(MSingleInstance::lockPath(name));
        const MSingleInstance::Claim claim = MSingleInstance::claim(start, name, {QStringLiteral("hello"), QStringLiteral("/c.kxd")}, 10000);
        program.join();
        QCOMPARE(claim, MSingleInstance::Program);
        QCOMPARE(read, QByteArray("hello\n/c.kxd\n\n"));
        QVERIFY(start.isLocked());
    }

    // Another user's start is refused by its credentials, whatever the
    // socket's mode and folder let through: nothing it says is acted on.
    void connectionFromAnotherUserIsRefused()
    {
        const QByteArray socketVariable("KALMI_TEST_SOCKET");
        if (MTestOrdinaryUser::isOrdinary()) {
            const QString path = QString::fromLocal8Bit(qgetenv(socketVariable.constData()));
            if (path.isEmpty())
                QSKIP("Another user's start needs the superuser to listen.");
            const MSingleInstance::Delivery delivery =
                MSingleInstance::deliver(path, {QStringLiteral("hello"), QStringLiteral("/tmp/evil.kxd")}, 5000, 5000);
            QCOMPARE(delivery, MSingleInstance::Dropped);
            return;
        }
        MTestOrdinaryUser user;
        if (!user.skipReason().isEmpty())
            QSKIP(qPrintable(user.skipReason()));
        // A socket anyone may connect to, as in a shared folder.
        const QString path = user.folder() + QStringLiteral("instance");
        QThread thread;
        std::atomic<MSingleInstance *> running{nullptr};
        std::atomic<int> received{0};
        std::atomic<bool> listening{false};
        connect(&thread, &QThread::started, [&]() {
            auto *server = new MSingleInstance();
            connect(server, &MSingleInstance::messageReceived, [&](const QStringList &) { ++received; });
            listening = server->listen(path);
            running = server;
        });
        thread.start();
        QTRY_VERIFY(running.load());
        QVERIFY(listening);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
        MTestLogWatch log;
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(socketVariable), path);
        QString output;
        const bool refused = user.run(QString::fromLatin1(QTest::currentTestFunction()), QString(), output, environment);
        // This user's own start is still heard.
        const bool ownHeard = MSingleInstance::deliver(path, {QStringLiteral("hello")}, 5000, 5000) == MSingleInstance::Taken;
        QTest::qWait(200);
        MSingleInstance *server = running;
        QMetaObject::invokeMethod(server, [server]() { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QVERIFY2(refused, qPrintable(output));
        QVERIFY(ownHeard);
        QCOMPARE(received.load(), 1);
        QCOMPARE(log.count(QStringLiteral("A connection to the instance socket from user %1 was refused").arg(user.uid())), 1);
    }
};

QTEST_GUILESS_MAIN(TestMSingleInstance)
#include "tst_msingleinstance.moc"
