/*
 * Exercises MHttpRequest: building and percent-encoding the query, joining server addresses from
 * MSettings, real GET and POST exchanges with an MTestHttpServer on the loopback, failure
 * reporting, and the rule on which addresses may be contacted. A request is made with an address,
 * a pointer to the caller's buffer and an optional parent; parameters and the method are set, then
 * send() is called. It ends with either finished, carrying the buffer's address, or error with a
 * message, and then deletes itself, which the tests watch through QPointer.
 */
#include "mhttprequest.h"
#include "msettings.h"
#include "mtesthttpserver.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

// Lets QSignalSpy store the pointer carried by finished in a QVariant so the test can read it back
// with value().
Q_DECLARE_METATYPE(const QByteArray *)

// Requests built for real and answered by a server on the loopback address.
class TestMHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runtime registration of the same type, needed before any spy records a finished signal.
        qRegisterMetaType<const QByteArray *>();
    }

    void query_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("blank") << "a b" << "a%20b";
        QTest::newRow("ampersand and equals") << "x&y=z" << "x%26y%3Dz";
        // Unreserved characters pass through unchanged; "+" and "/" below are escaped as well.
        QTest::newRow("unreserved") << "Az09-._~" << "Az09-._~";
        QTest::newRow("non-ascii") << QString::fromUtf8("é") << "%C3%A9";
        QTest::newRow("plus and slash") << "1+1/2" << "1%2B1%2F2";
    }
    void query()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        MHttpRequest request("http://host/p", nullptr);
        request.addParameter("Name", "first");
        // The expected query holds one "name" only, so a parameter whose name differs only in case
        // replaces the earlier one.
        request.addParameter("name", value);
        QCOMPARE(request.query(), "name=" + encoded);
        QCOMPARE(request.url(), "http://host/p?name=" + encoded);
        request.method = MHttpRequest::Post;
        // For a POST the address carries no query; the parameters go into the body instead, as
        // getAndPost checks.
        QCOMPARE(request.url(), QString("http://host/p"));
    }

    // siteRoot always ends in "/", and serverUrl joins with exactly one "/" whether the setting or
    // the path carries it. This changes the shared settings; later tests use the test server's own
    // address.
    void serverAddresses()
    {
        MSettings::instance()->set_serverUrl("http://127.0.0.1:1234");
        QCOMPARE(MHttpRequest::siteRoot(), QString("http://127.0.0.1:1234/"));
        QCOMPARE(MHttpRequest::serverUrl("/van/download/version.info"),
                 QString("http://127.0.0.1:1234/van/download/version.info"));
        MSettings::instance()->set_serverUrl("http://127.0.0.1:1234/");
        QCOMPARE(MHttpRequest::serverUrl("contact-us/"), QString("http://127.0.0.1:1234/contact-us/"));
    }

    void getAndPost()
    {
        MTestHttpServer server;
        QVERIFY(server.listen());
        server.setAnswer("/get", "answer");
        server.setAnswer("/post", "ok");

        // The old contents are replaced by the answer, not appended to.
        QByteArray buffer("old");
        QPointer<MHttpRequest> get = new MHttpRequest(server.address() + "/get", &buffer);
        get->addParameter("q", "a b&c");
        QSignalSpy finished(get, &MHttpRequest::finished);
        QSignalSpy errors(get, &MHttpRequest::error);
        get->send();
        QVERIFY(finished.wait(5000));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(buffer, QByteArray("answer"));
        // finished carries the address of the caller's buffer, not a copy.
        QCOMPARE(finished.first().first().value<const QByteArray *>(), &buffer);
        QCOMPARE(server.requests().last().method, QByteArray("GET"));
        QCOMPARE(server.requests().last().path, QByteArray("/get?q=a%20b%26c"));
        QTRY_VERIFY(get.isNull()); // used once, gone after its answer

        QByteArray postBuffer;
        auto *post = new MHttpRequest(server.address() + "/post", &postBuffer);
        post->method = MHttpRequest::Post;
        post->addParameter("email", "me@x.org");
        QSignalSpy postFinished(post, &MHttpRequest::finished);
        post->send();
        QVERIFY(postFinished.wait(5000));
        const MTestHttpServer::Request &sent = server.requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/post"));
        QCOMPARE(sent.body, QByteArray("email=me%40x.org"));
        // The server stores header names in lower case, hence the lower-case keys.
        QCOMPARE(sent.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(sent.headers.value("user-agent"), QByteArray("User Agent"));
        QCOMPARE(postBuffer, QByteArray("ok"));
    }

    // A failure is one error signal and nothing else: no finished with an
    // empty buffer that a caller would take for an empty answer.
    void failures_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("server down") << false;
        QTest::newRow("not found") << true;
    }
    void failures()
    {
        QFETCH(bool, serverUp);
        MTestHttpServer server;
        QVERIFY(server.listen());
        // A dead address gives a connection failure; on the live server "/missing" has no answer
        // set, giving a not-found reply.
        const QString address = serverUp ? server.address() : MTestHttpServer::deadAddress();
        QByteArray buffer("untouched");
        QPointer<MHttpRequest> request = new MHttpRequest(address + "/missing", &buffer);
        QSignalSpy finished(request, &MHttpRequest::finished);
        QSignalSpy errors(request, &MHttpRequest::error);
        request->send();
        QVERIFY(errors.wait(5000));
        QTRY_VERIFY(request.isNull());
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().startsWith("Network reply error : "));
        QCOMPARE(finished.count(), 0);
        // On failure the buffer is not touched at all.
        QCOMPARE(buffer, QByteArray("untouched"));
    }

    // A listener may open a modal box on the answer or the failure, whose
    // loop runs while the request's owner (a dialog) goes with the request:
    // nothing of the request or its network is used after that.
    void ownerGoesWhileTheAnswerIsShown_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answer") << true;
        QTest::newRow("failure") << false;
    }
    void ownerGoesWhileTheAnswerIsShown()
    {
        QFETCH(bool, answered);
        MTestHttpServer server;
        QVERIFY(server.listen());
        server.setAnswer("/get", "answer");
        // The request is a child of owner, so deleting owner also deletes the request.
        auto *owner = new QObject;
        QPointer<QObject> watched = owner;
        QByteArray buffer;
        auto *request = new MHttpRequest((answered ? server.address() : MTestHttpServer::deadAddress()) + "/get",
                                         &buffer, owner);
        int told = 0;
        // Deleting owner and then spinning the event loop inside the listener makes the request go
        // while its own signal is still being delivered.
        auto shown = [&]() {
            ++told;
            owner->deleteLater();
            QTest::qWait(50); // the box's own loop
        };
        connect(request, &MHttpRequest::finished, this, shown);
        connect(request, &MHttpRequest::error, this, shown);
        request->send();
        QTRY_COMPARE(told, 1);
        QTRY_VERIFY(watched.isNull());
        QTest::qWait(50);
        // After more event processing there is still one call: no second signal follows the
        // deletion.
        QCOMPARE(told, 1);
        QCOMPARE(buffer, answered ? QByteArray("answer") : QByteArray());
    }

    // The update check and the log upload go over https only; plain http
    // is let through to this machine's loopback alone, which nothing else
    // can listen on.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.example.com/van/download/version.info" << true;
        QTest::newRow("https in capitals") << "HTTPS://WWW.EXAMPLE.COM/" << true;
        QTest::newRow("http") << "http://www.example.com/send" << false;
        QTest::newRow("http to a private address") << "http://192.168.1.10/" << false;
        QTest::newRow("http to the loopback") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("http to the loopback, v6") << "http://[::1]:8080/" << true;
        QTest::newRow("http to localhost") << "http://localhost/" << true;
        // The host is compared as a whole name, not by prefix.
        QTest::newRow("http to a name starting like it") << "http://localhost.example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://www.example.com/" << false;
        // An https address without a host is refused.
        QTest::newRow("no host") << "https:///path" << false;
        // Without a scheme, tolerant parsing yields no https and no host, so it is refused.
        QTest::newRow("not an address") << "www.example.com" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(MHttpRequest::isAllowedAddress(QUrl(address, QUrl::TolerantMode)), allowed);
    }

    // A request to an address not allowed is never sent: it fails from the
    // event loop as a connection would, and goes.
    void refusedAddressIsNotSent()
    {
        QByteArray buffer("untouched");
        QPointer<MHttpRequest> request = new MHttpRequest("http://www.example.com/send", &buffer);
        request->method = MHttpRequest::Post;
        request->addParameter("system_logs", "private");
        QSignalSpy finished(request, &MHttpRequest::finished);
        QSignalSpy errors(request, &MHttpRequest::error);
        request->send();
        // Nothing is emitted inside send(); the error comes only once the event loop runs.
        QCOMPARE(errors.count(), 0);
        QVERIFY(errors.wait(5000));
        QTRY_VERIFY(request.isNull());
        QCOMPARE(errors.count(), 1);
        // The message names the refused address in full.
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Request refused: http://www.example.com/send is not an https address"));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(buffer, QByteArray("untouched"));
    }
};

QTEST_MAIN(TestMHttpRequest)
#include "tst_mhttprequest.moc"
