#include "mimagefile.h"
#include "mtestfolder.h"
#include "mtestpng.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KALMI_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KALMI_TEST_SANITIZED 1
#endif
#endif

namespace {
const QString kMemory = QStringLiteral("The image is %1 x %2 pixels: it is too large for the memory available.");
const QString kDecoder = QStringLiteral("Unable to read image data");

// The address space this process may still take, lowered by the bytes
// given beyond what it holds now, while it lives.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        const qint64 held = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(held + headroom);
        m_active = held > 0 && (m_old.rlim_cur == RLIM_INFINITY || lowered.rlim_cur < m_old.rlim_cur)
                   && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
} // namespace

// Images from outside are checked from their header before any pixel is
// decoded, and a decoding that still fails says whether memory is why.
class TestMImageFile : public QObject
{
    Q_OBJECT

private:
    MTestFolder folder;

    QString image(const QString &name, const QSize &size, QImage::Format format)
    {
        QImage picture(size, format);
        picture.fill(0);
        const QString path = folder.filePath(name);
        return picture.save(path, "PNG") ? path : QString();
    }

private slots:
    // A file cut short after its first bytes: each decoder the framework has
    // gets only its header's start, and every way in refuses it in words.
    void cutShortHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ff d8") << QByteArray::fromHex("ffd8");
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(qRgba(200, 100, 50, 180));
        for (const char *format : {"png", "jpeg", "tiff", "webp", "bmp", "gif"}) {
            QByteArray whole;
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            // Where the framework cannot write a format, its header is made
            // from the few bytes that name it.
            if (!writer.write(picture))
                whole = QByteArray::fromHex(QByteArray(format) == "gif" ? "474946383961280000" : "");
            for (int length : {2, 4, 8, 12, 16, 30}) {
                if (length < whole.size())
                    QTest::addRow("%s, %d bytes", format, length) << whole.left(length);
            }
        }
    }

    void cutShortHeaders()
    {
        QFETCH(QByteArray, bytes);
        const QString path = folder.writeFile(QStringLiteral("cut.img"), bytes);
        const MImageFile::SizeCheck check = [](const QSize &) { return QString(); };
        QString unchecked;
        QString checked;
        QString small;
        QVERIFY(MImageFile::read(path, &unchecked).isNull());
        QVERIFY(MImageFile::read(path, &checked, check).isNull());
        QVERIFY(MImageFile::thumbnail(path, QSize(10, 10), &small, check).isNull());
        QVERIFY2(!unchecked.isEmpty() && !checked.isEmpty() && !small.isEmpty(),
                 qPrintable(QStringLiteral("%1 | %2 | %3").arg(unchecked, checked, small)));
    }

    // The wording of a failed decoding, from the size the header told, the
    // format it decodes to and the memory there is.
    void decodingFailure_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("memory");
        const qint64 mega = qint64(1) << 20;
        QTest::newRow("30000 x 30000 in 2 GB") << QSize(30000, 30000) << int(QImage::Format_ARGB32) << 2048 * mega << true;
        QTest::newRow("30000 x 30000 in 18 GB") << QSize(30000, 30000) << int(QImage::Format_ARGB32) << 18432 * mega << false;
        // 16000 x 16000 needs 1000 MB at 32 bits a pixel, 31.25 MB at one.
        QTest::newRow("32 bits, one byte short") << QSize(16000, 16000) << int(QImage::Format_ARGB32) << qint64(1024000000 - 1) << true;
        QTest::newRow("32 bits, just enough") << QSize(16000, 16000) << int(QImage::Format_ARGB32) << qint64(1024000000) << false;
        QTest::newRow("1 bit in 64 MB") << QSize(16000, 16000) << int(QImage::Format_Mono) << 64 * mega << false;
        QTest::newRow("1 bit in 16 MB") << QSize(16000, 16000) << int(QImage::Format_Mono) << 16 * mega << true;
        // A format the header did not tell counts as 32 bits a pixel.
        QTest::newRow("unknown format") << QSize(16000, 16000) << int(QImage::Format_Invalid) << 512 * mega << true;
        QTest::newRow("no memory at all") << QSize(1, 1) << int(QImage::Format_ARGB32) << qint64(0) << true;
        // Sizes whose bytes overflow 64 bits still count.
        QTest::newRow("2^31 - 1 squared") << QSize(2147483647, 2147483647) << int(QImage::Format_RGBA64) << qint64(1) << true;
        QTest::newRow("memory unknown") << QSize(30000, 30000) << int(QImage::Format_ARGB32) << qint64(-1) << false;
        QTest::newRow("size not told") << QSize() << int(QImage::Format_ARGB32) << qint64(0) << false;
    }

    void decodingFailure()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(qint64, available);
        QFETCH(bool, memory);
        const QString said = MImageFile::decodingFailure(size, QImage::Format(format), available, kDecoder);
        QCOMPARE(said, memory ? kMemory.arg(size.width()).arg(size.height()) : kDecoder);
    }

    // An image whose buffer the system cannot give is refused for memory,
    // though its header passed the check; a damaged one with the decoder's
    // reason.
    void decodingFailsForMemory()
    {
#ifdef KALMI_TEST_SANITIZED
        QSKIP("A sanitizer's allocator ends the program where the system would refuse memory.");
#endif
        const QString claiming = folder.writeFile(QStringLiteral("claiming.png"), MTestPng::claiming(16000, 16000));
        const MImageFile::SizeCheck none = [](const QSize &) { return QString(); };
        QString reason;
        {
            AddressSpaceLimit limit(qint64(512) << 20);
            QVERIFY(limit.isActive());
            QVERIFY(MImageFile::read(claiming, &reason, none).isNull());
        }
        QCOMPARE(reason, kMemory.arg(16000).arg(16000));
        // Cut short with memory enough: the decoder's reason stands.
        const QString small = folder.writeFile(QStringLiteral("small.png"), MTestPng::claiming(300, 200));
        QVERIFY(MImageFile::read(small, &reason, none).isNull());
        QCOMPARE(reason, kDecoder);
    }

    // Thumbnails: scaled down as they are decoded, from regular files only,
    // their header checked first.
    void thumbnails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("thumbnail"); // 0 x 0: refused
        QTest::addColumn<QString>("reason");
        const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        const QString zero = folder.filePath(QStringLiteral("zero.png"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QTest::newRow("smaller than the bound") << image("small.png", QSize(30, 20), QImage::Format_RGB32) << QSize(30, 20) << QString();
        QTest::newRow("wide") << image("wide.png", QSize(3000, 600), QImage::Format_RGB32) << QSize(100, 20) << QString();
        QTest::newRow("tall, one bit") << image("tall.png", QSize(400, 4000), QImage::Format_Mono) << QSize(10, 100) << QString();
        QTest::newRow("refused by the check") << image("huge.png", QSize(16000, 16000), QImage::Format_Mono) << QSize(0, 0)
                                              << "16000 x 16000 refused";
        QTest::newRow("header claiming 1000000 x 1000000")
            << folder.writeFile(QStringLiteral("claiming.png"), MTestPng::claiming(1000000, 1000000)) << QSize(0, 0)
            << "1000000 x 1000000 refused";
        QTest::newRow("size not told") << folder.writeFile(QStringLiteral("text.png"), "not an image") << QSize(0, 0)
                                       << "The image does not tell its size.";
        QTest::newRow("named pipe") << pipe << QSize(0, 0) << "It is a named pipe, not a file.";
        QTest::newRow("link to a device") << zero << QSize(0, 0) << "It is a device, not a file.";
    }

    void thumbnails()
    {
        QFETCH(QString, path);
        QFETCH(QSize, thumbnail);
        QFETCH(QString, reason);
        QVERIFY(!path.isEmpty());
        const MImageFile::SizeCheck check = [](const QSize &size) {
            return size.width() > 4096 || size.height() > 4096
                       ? QStringLiteral("%1 x %2 refused").arg(size.width()).arg(size.height())
                       : QString();
        };
        QString said;
        const QImage image = MImageFile::thumbnail(path, QSize(100, 100), &said, check);
        QCOMPARE(image.size(), thumbnail);
        QCOMPARE(said, reason);
    }
};

QTEST_MAIN(TestMImageFile)
#include "tst_mimagefile.moc"
