/*
 * Qt Test suite for the MUtility and MFolders helpers. It covers the folder layout under the
 * writable data and documents locations, language ids kept inside their folders, and text read and
 * written through files and memory. It also covers failed writes that leave the old file intact,
 * file dialog filters, images kept in JSON as base64 PNG under one size limit, and a busy state
 * that swallows clicks. initTestCase must run first, because every expected path is built from the
 * organization and application names it sets. The MSettings instance is shared by all tests, so
 * tests that change a setting put a usable value back.
 */
#include "mcachefolder.h"
#include "meventfilter.h"
#include "mfolders.h"
#include "mlogger.h"
#include "msettings.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestpng.h"
#include "mutility.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>

// QTest runs each private slot in order, calling initTestCase before all of them and
// cleanupTestCase after the last.
class TestMUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names must be set before any path helper runs, since the expected data and
        // documents paths end in these two folders.
        QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationName(QStringLiteral("KalmiDraw"));
    }
    // The settings instance lives across every test and is destroyed only once, at the end.
    void cleanupTestCase() { MSettings::destroyInstance(); }

    void folders()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Vantorel/KalmiDraw/";
        QCOMPARE(MFolders::userDataPath(), data);
        QVERIFY(QDir(data).exists());
        // The cache folder holds a folder of this process's own.
        const QString cache = data + "cache/" + MCacheFolder::folderName(QCoreApplication::applicationPid()) + "/";
        QCOMPARE(MUtility::cacheDirectory(), cache);
        QVERIFY(QDir(cache).exists());
        // The system and user kinds of cache folder both resolve to the same per-process folder.
        QCOMPARE(MUtility::dataDirectory(MFolders::SystemPath, MFolders::CacheDir), cache);
        QCOMPARE(MUtility::dataDirectory(MFolders::UserPath, MFolders::CacheDir), cache);
        QCOMPARE(MFolders::brushesDirectory(MFolders::UserPath), data + "datas/brushes/");
        QVERIFY(QDir(data + "datas/brushes").exists());
        QCOMPARE(MFolders::applicationDirectory(), QCoreApplication::applicationDirPath() + "/");
        QCOMPARE(MFolders::templatesDirectory(MFolders::SystemPath),
                 QCoreApplication::applicationDirPath() + "/datas/templates/");
        // The file name is the id lowercased with its braces kept, plus ".data", placed in the
        // cache folder.
        QCOMPARE(MUtility::cacheFileName("{ABCDEF01-2345-6789-ABCD-EF0123456789}"),
                 cache + "{abcdef01-2345-6789-abcd-ef0123456789}.data");
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Vantorel/KalmiDraw/";
        QCOMPARE(MFolders::userDocumentsPath(), documents);
        QCOMPARE(MUtility::screenshotsDirectory(), documents + "screenshots/");
        QVERIFY(QDir(documents + "screenshots").exists());
        // The id " FR " is trimmed and lowercased to "fr" before the file name is built.
        QCOMPARE(MUtility::translationFilePath(" FR "), MUtility::translationsDirectory() + "kalmi_fr.qm");
    }

    // Each row pairs a language id with the id expected in the path. "De" is only lowercased,
    // while a parent folder step, either slash or an empty id all fall back to "en".
    void languageIdsStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("used");
        QTest::newRow("plain") << "De" << "de";
        QTest::newRow("parent folder") << "../../etc" << "en";
        QTest::newRow("slash") << "fr/x" << "en";
        QTest::newRow("backslash") << "fr\\x" << "en";
        QTest::newRow("empty") << "" << "en";
    }
    void languageIdsStayInTheirFolder()
    {
        QFETCH(QString, langId);
        QFETCH(QString, used);
        // Help and translation paths must both use the same cleaned id.
        QCOMPARE(MUtility::helpDirectory(langId), MFolders::applicationDirectory() + "help/" + used + "/");
        QCOMPARE(MUtility::translationFilePath(langId), MUtility::translationsDirectory() + "kalmi_" + used + ".qm");
    }

    void helpPathFallsBackToEnglish()
    {
        // The unknown id "xx" gives the English help folder; the id is set back to "en" so later
        // tests see a normal setting.
        MSettings::instance()->set_userLangId("xx");
        QCOMPARE(MUtility::helpPath(), MUtility::helpDirectory("en"));
        MSettings::instance()->set_userLangId("en");
    }

    void lastFilesDirectory()
    {
        MTestFolder folder;
        MSettings::instance()->set_lastFilesDir(folder.path());
        // An existing folder comes back canonical with a trailing slash, so the expected value
        // goes through canonicalPath too.
        QCOMPARE(MUtility::lastFilesDirectory(), QDir(folder.path()).canonicalPath() + "/");
        // A folder that does not exist makes the result fall back to the user documents path.
        MSettings::instance()->set_lastFilesDir(folder.path() + "missing");
        QCOMPARE(MUtility::lastFilesDirectory(), MFolders::userDocumentsPath());
    }

    void textFiles()
    {
        MTestFolder folder;
        const QString path = folder.filePath("lines.txt");
        const QStringList lines = {QString::fromUtf8("première"), "  ", "", "  padded  ", "last"};
        QVERIFY(MUtility::writeLines(lines, path));
        // Output is UTF-8 and every line, the last included, ends in "\n".
        QCOMPARE(folder.readFile("lines.txt"), QString::fromUtf8("première\n  \n\n  padded  \nlast\n").toUtf8());

        // The stale entry shows that readLines replaces the list rather than appending to it.
        QStringList read = {"stale"};
        // With both flags true, lines are trimmed and empty ones dropped: "  " and "" vanish and "
        // padded  " becomes "padded".
        QVERIFY(MUtility::readLines(read, path, true, true));
        QCOMPARE(read, QStringList({QString::fromUtf8("première"), "padded", "last"}));
        // With both flags false, the lines come back exactly as written, and the final newline
        // adds no empty line.
        QVERIFY(MUtility::readLines(read, path, false, false));
        QCOMPARE(read, lines);

        QString text;
        QVERIFY(MUtility::readTextFile(text, path));
        QCOMPARE(text, lines.join("\n") + "\n");
        QStringList untouched = {"keep"};
        // A missing file returns false and leaves the list as it was.
        QVERIFY(!MUtility::readLines(untouched, folder.filePath("missing.txt"), true, true));
        QCOMPARE(untouched, QStringList({"keep"}));
        QVERIFY(!MUtility::readTextFile(text, folder.filePath("missing.txt")));
    }

    // Order files and the help index are read from files and, by the fuzz
    // targets, from memory: both must give the same lines, whatever system
    // wrote them.
    void textLinesFromFileAndMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("unix") << QByteArray("one\n\ntwo\n") << QStringList{"one", "two"};
        // CR LF endings, a padded line and no final newline still give three clean lines.
        QTest::newRow("windows, no last newline") << QByteArray("one\r\n\r\n two \r\nthree") << QStringList{"one", "two", "three"};
        // The UTF-8 byte order mark is dropped rather than kept in the first line.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFone\ntwo") << QStringList{"one", "two"};
        // A byte that is not valid UTF-8 becomes U+FFFD instead of failing the read.
        QTest::newRow("not UTF-8") << QByteArray("a\xFF\n") << QStringList{QString("a") + QChar(0xFFFD)};
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void textLinesFromFileAndMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        MTestFolder folder;
        const QString path = folder.filePath("lines.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QStringList read;
        QVERIFY(MUtility::readLines(read, path, true, true));
        QCOMPARE(read, lines);
        // textLines on the raw bytes must match readLines on the file, row for row.
        QCOMPARE(MUtility::textLines(bytes, true, true), lines);
    }

    void failedWritesAreReportedAndKeepTheOldFile()
    {
        // On Linux nothing can be created under /proc, so each writer must report the failure; an
        // empty file name must fail as well.
        QVERIFY(!MUtility::writeTextFile("x", "/proc/no-such-folder/file.txt"));
        QVERIFY(!MUtility::writeLines({"x"}, "/proc/no-such-folder/file.txt"));
        QVERIFY(!MUtility::writeFile("x", "/proc/no-such-folder/file.bin"));
        QVERIFY(!MUtility::writeFile("x", QString()));

        // A file size limit makes writes fail the way a full disk does.
        MTestFolder folder;
        const QString path = folder.writeFile("kept.txt", "old content");
        struct rlimit previous;
        // The old limit is kept so it can be restored once the writes are done.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        struct rlimit limit = previous;
        // 1024 bytes is below every write that follows: 4096 characters, 100 lines of 65 bytes
        // (6500 bytes), and 4096 bytes.
        limit.rlim_cur = 1024;
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with it
        // ignored, the write call fails with an error instead.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        const bool written = MUtility::writeTextFile(QString(4096, QLatin1Char('n')), path);
        const bool linesWritten = MUtility::writeLines(QVector<QString>(100, QString(64, QLatin1Char(0x6c))).toList(), path);
        const bool bytesWritten = MUtility::writeFile(QByteArray(4096, 'b'), path);
        // Limit and handler are restored before any check, because a failing QVERIFY returns from
        // the slot and would leave the limit on for later tests.
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QVERIFY(!linesWritten);
        QVERIFY(!bytesWritten);
        // None of the three failed writes may leave the target truncated or partly written.
        QCOMPARE(folder.readFile("kept.txt"), QByteArray("old content"));
    }

    void fileFilters()
    {
        QCOMPARE(MUtility::documentFileFilters(), QStringList({"KalmiDraw files (*.kxd)", "All files (*.*)"}));
        QCOMPARE(MUtility::modelFileFilters(), QStringList({"WaveFront object files (*.obj)", "All files (*.*)"}));
        // With true, only bare patterns are returned. With false, the list opens with a combined
        // entry, then one entry per extension: a known description for png and "<ext> files" for
        // an unknown one.
        QCOMPARE(MUtility::imageFileFilter(true, {"png", "zz"}), QStringList({"*.png", "*.zz"}));
        QCOMPARE(MUtility::imageFileFilter(false, {"png", "zz"}),
                 QStringList({"All image files (*.png *.zz)", "Portable Network Graphics (*.png)", "zz files (*.zz)"}));
        QCOMPARE(MUtility::imageFormatName().size(), 32);
        QStringList formats = MUtility::imageFormats();
        QVERIFY(formats.contains("png"));
        // removeDuplicates on a copy returns how many it removed, so 0 means no format is listed
        // twice; the loop also requires lowercase.
        QCOMPARE(QStringList(formats).removeDuplicates(), 0);
        for (const QString &format : formats)
            QCOMPARE(format, format.toLower());
    }

    void imagesInJson()
    {
        QImage image(5, 3, QImage::Format_ARGB32);
        // A half-transparent fill with one opaque pixel of another colour catches both alpha loss
        // and misplaced pixels.
        image.fill(QColor(10, 20, 30, 128));
        image.setPixel(4, 2, qRgba(255, 0, 0, 255));
        const QJsonValue value = MUtility::imageToJson(image);
        QVERIFY(value.isString());
        // The JSON value is a base64 string whose bytes start with the PNG signature.
        QVERIFY(QByteArray::fromBase64(value.toString().toLatin1()).startsWith("\x89PNG"));
        const QImage back = MUtility::imageFromJson(value);
        // The decoded image is converted first, since it may come back in another pixel format.
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);
        // A base64 string that is not PNG and a value that is not a string both give a null image.
        QVERIFY(MUtility::imageFromJson(QJsonValue("bm90IGEgcG5n")).isNull());
        QVERIFY(MUtility::imageFromJson(QJsonValue(12)).isNull());
        QCOMPARE(MUtility::imageToJson(QImage()).toString(), QString());

        // A size limit refuses larger images before decoding them.
        QCOMPARE(MUtility::imageFromJson(value, QSize(5, 3)).size(), QSize(5, 3));
        QVERIFY(MUtility::imageFromJson(value, QSize(4, 3)).isNull());
        QVERIFY(MUtility::imageFromJson(value, QSize(5, 2)).isNull());
        // A PNG header that claims 100000 x 100000 pixels and holds none.
        QByteArray claim = QByteArray::fromBase64(value.toString().toLatin1()).left(33);
        claim.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));
        // The claim holds no pixel data, so the refusal must come from the header size alone.
        QVERIFY(MUtility::imageFromJson(QJsonValue(QString::fromLatin1(claim.toBase64())), QSize(4096, 4096)).isNull());
    }

    // One limit for every image a file carries, the brush texture's, with no
    // way around it: a larger limit asked for is cut down to it.
    void oneImageLimit()
    {
        QCOMPARE(MUtility::maximumImageSize(), QSize(4096, 4096));
        QImage widest(4096, 1, QImage::Format_ARGB32);
        widest.fill(Qt::red);
        const QJsonValue atLimit(QString::fromLatin1(MTestPng::encode(widest).toBase64()));
        QCOMPARE(MUtility::imageFromJson(atLimit).size(), QSize(4096, 1));
        // A larger limit asked for still decodes this image, but claims over 4096 below are
        // refused either way.
        QCOMPARE(MUtility::imageFromJson(atLimit, QSize(100000, 100000)).size(), QSize(4096, 1));
        const MTestLogWatch log;
        // Each size is over 4096 on at least one side; MTestPng::claiming builds only a header for
        // it.
        for (const QSize &claimed : {QSize(4097, 1), QSize(1, 4097), QSize(16384, 16384), QSize(30000, 30000)}) {
            const QJsonValue claim(QString::fromLatin1(MTestPng::claiming(claimed.width(), claimed.height()).toBase64()));
            QVERIFY(MUtility::imageFromJson(claim).isNull());
            QVERIFY(MUtility::imageFromJson(claim, QSize(100000, 100000)).isNull());
            QVERIFY(!MUtility::isWithinImageLimit(claimed));
        }
        // Only the 30000 x 30000 message is counted: it is logged once for each of its two
        // imageFromJson calls.
        QCOMPARE(log.count(QStringLiteral("Embedded image refused: image of 30000 x 30000 pixels, larger than 4096 x 4096")), 2);
        // An empty size counts as within the limit.
        QVERIFY(MUtility::isWithinImageLimit(QSize()));
    }

    void newImageAndSwatches()
    {
        QImage image;
        // With true, the new image is premultiplied ARGB and fully transparent, as the sampled
        // pixel shows.
        MUtility::newImage(image, 7, 4, true);
        QCOMPARE(image.size(), QSize(7, 4));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.pixel(3, 2), qRgba(0, 0, 0, 0));

        const QImage swatch = MUtility::colorPixmap(QColor(255, 0, 0, 60), 10, 8).toImage();
        QCOMPARE(swatch.size(), QSize(10, 8));
        // The swatch interior is drawn opaque even though the colour has alpha 60, and its corner
        // pixel is gray.
        QCOMPARE(QColor(swatch.pixel(4, 4)), QColor(255, 0, 0, 255));
        QCOMPARE(QColor(swatch.pixel(0, 0)).rgb(), QColor(Qt::gray).rgb());
    }

    void busyStateSwallowsClicksOnly()
    {
        QWidget widget;
        // Mouse tracking lets moves with no button held reach the widget.
        widget.setMouseTracking(true);
        widget.resize(100, 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        // The filter only counts presses and moves and returns false, so events still pass on.
        struct Counter : QObject {
            int presses = 0, moves = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonPress) ++presses;
                if (e->type() == QEvent::MouseMove) ++moves;
                return false;
            }
        } counter;
        widget.installEventFilter(&counter);

        MUtility::setBusyCursor();
        // Two busy calls in a row test that a single restore below ends both.
        MUtility::setBusyCursor();
        QVERIFY(QApplication::overrideCursor());
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(&widget, QPoint(20, 20));
        // A move sent straight to the widget is added to QTest's simulated one.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        // While busy, no press reaches the widget but at least one move does.
        QCOMPARE(counter.presses, 0);
        QVERIFY(counter.moves >= 1);

        // One restore ends any number of busy calls.
        MUtility::restoreCursor();
        QVERIFY(!QApplication::overrideCursor());
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // Once the cursor is restored, presses reach the widget again.
        QCOMPARE(counter.presses, 1);
    }

    void smallHelpers()
    {
        // scaledRect multiplies both position and size by the factor.
        QCOMPARE(MUtility::scaledRect(QRectF(1, 2, 3, 4), 2.0), QRectF(2, 4, 6, 8));
        QCOMPARE(MUtility::lowerFirst("BrushSize"), QString("brushSize"));
        // An empty string stays empty.
        QCOMPARE(MUtility::lowerFirst(""), QString());
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs every slot; the
// moc include supplies the meta-object for this class, which is declared in a .cpp file.
QTEST_MAIN(TestMUtility)
#include "tst_mutility.moc"
