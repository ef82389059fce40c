#include "mclipboardreader.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// The sockets the process holds open: each X connection is one.
int openSockets()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)).contains(QLatin1String("socket:")))
            ++count;
    }
    return count;
}

// Reads the offer to its end, the process's own events passed meanwhile so
// that its clipboard answers; the state it ended in.
MClipboardReader::State readToTheEnd(MClipboardReader &reader)
{
    QElapsedTimer clock;
    clock.start();
    while (reader.poll(10) == MClipboardReader::Reading && clock.elapsed() < 30000)
        QCoreApplication::processEvents();
    return reader.state();
}
} // namespace

// The reader of what another program offers on the clipboard, here reading
// what this process offers over the same server.
class TestMClipboardReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !MClipboardReader(MClipboardReader::OfferOnly).usable())
            QSKIP("no X display to read a clipboard on");
    }

    // What an offer holds is told as it is: an image, text, or both.
    void tellsWhatIsOffered_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("text");
        QTest::newRow("an image") << true << false;
        QTest::newRow("text") << false << true;
        QTest::newRow("both") << true << true;
    }

    void tellsWhatIsOffered()
    {
        QFETCH(bool, image);
        QFETCH(bool, text);
        auto *offer = new QMimeData;
        if (image) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            offer->setImageData(picture);
        }
        if (text)
            offer->setText(QStringLiteral("vec4 colour;"));
        QGuiApplication::clipboard()->setMimeData(offer);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
        MClipboardReader reader(MClipboardReader::OfferOnly);
        QCOMPARE(readToTheEnd(reader), MClipboardReader::Read);
        QCOMPARE(reader.offersImage(), image);
        QCOMPARE(reader.offersText(), text);
    }

    // Readers alive at once, and those the clipboard's changes make one
    // after another, read over one connection to the server between them.
    void readersShareOneConnection()
    {
        auto first = std::make_unique<MClipboardReader>(MClipboardReader::OfferOnly);
        QVERIFY(first->usable());
        const int withOne = openSockets();
        std::vector<std::unique_ptr<MClipboardReader>> more;
        for (int i = 0; i < 5; ++i) {
            more.push_back(std::make_unique<MClipboardReader>(MClipboardReader::OfferOnly));
            QVERIFY(more.back()->usable());
        }
        QCOMPARE(openSockets(), withOne);
        more.clear();
        first.reset();
        for (int i = 0; i < 5; ++i) {
            QGuiApplication::clipboard()->setText(QString::number(i));
            MClipboardReader reader(MClipboardReader::OfferOnly);
            QCOMPARE(readToTheEnd(reader), MClipboardReader::Read);
            QVERIFY(reader.offersText());
            QCOMPARE(openSockets(), withOne);
        }
    }
};

QTEST_MAIN(TestMClipboardReader)
#include "tst_mclipboardreader.moc"
