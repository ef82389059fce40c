#include "mhelpengine.h"
#include "mhelpwidget.h"
#include "msettings.h"
#include "mtestfilesizelimit.h"
#include "mtestfolder.h"
#include "mtestordinaryuser.h"
#include "mtestscreenshot.h"
#include "mtesthelproot.h"
#include "mtestsmalldisk.h"
#include "mutility.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString program = QStringLiteral(KALMI_BIN_DIR "/kalmihelp");
const QString projectRoot = QStringLiteral(KALMI_TEST_DATA_DIR "/../..");

// The X window whose name is given, among the top-level windows of the display; 0 when none.
WId windowNamed(const QString &name)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!info.waitForFinished(5000))
        return 0;
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\"").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return match.hasMatch() ? WId(match.captured(1).toULongLong(nullptr, 16)) : 0;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the file, or the folder with everything in it.
bool copyTree(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyTree(file, to + QLatin1Char('/') + QDir(from).relativeFilePath(file)))
            return false;
    }
    return true;
}

// kalmihelp run to its end (as the user when one is given), null when it
// hangs or cannot be started.
std::unique_ptr<QProcess> runHelp(const QStringList &arguments, MTestOrdinaryUser *user = nullptr)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (user)
        return user->runProgram(program, arguments, environment);
    std::unique_ptr<QProcess> process(new QProcess);
    QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    own.insert(environment);
    process->setProcessEnvironment(own);
    process->start(program, arguments);
    if (!process->waitForFinished(30000)) {
        process->kill();
        process->waitForFinished();
        return nullptr;
    }
    return process;
}

// A help root with a stylesheet among its sources, its site built (by the
// user, whose the root is then, when one is given).
bool builtSite(const QString &root, MTestOrdinaryUser *user = nullptr)
{
    const QString css = root + QStringLiteral("source/en/css/site.css");
    QFile file(css);
    if (!QDir().mkpath(root) || !MTestHelpRoot::copyTo(root) || !QDir().mkpath(QFileInfo(css).path())
        || !file.open(QIODevice::WriteOnly) || file.write("body { color: black; }\n") <= 0)
        return false;
    file.close();
    if (user) {
        QProcess chown;
        chown.start(QStringLiteral("chown"),
                    {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(user->uid()).arg(user->gid()), root});
        if (!chown.waitForFinished() || chown.exitCode() != 0)
            return false;
    }
    const std::unique_ptr<QProcess> process = runHelp({QStringLiteral("--build"), root}, user);
    return process && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

// Makes the source something the build cannot read, of the kind named.
bool makeUnreadable(const QString &path, const QString &kind, const QString &scratch)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("unreadable"))
        return ::chmod(name.constData(), 0) == 0;
    if (!QFile::remove(path))
        return false;
    if (kind == QLatin1String("named pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("link to a device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("link to a named pipe")) {
        const QString pipe = scratch + QStringLiteral("/pipe");
        return ::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0 && QFile::link(pipe, path);
    }
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    return false;
}
} // namespace

class TestKalmiHelp : public QObject
{
    Q_OBJECT

private slots:
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no folder") << QStringList() << "usage: kalmihelp [--build] <help root folder>";
        QTest::newRow("two folders") << QStringList{"/tmp", "/tmp"} << "usage: kalmihelp";
        QTest::newRow("missing folder") << QStringList{"--build", "/nowhere/at/all"}
                                        << "kalmihelp: not a folder: /nowhere/at/all";
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess process;
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardError()).contains(message), qPrintable(message));
    }

    // An index that is a named pipe, a device or a link to either is refused
    // in words at once, by the site build and the editor alike, and nothing
    // of the site is made or emptied.
    void refusesAnIndexThatIsNoFile_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("build");
        QTest::addColumn<QString>("reason");
        const QString pipe = QStringLiteral("It is a named pipe, not a file.");
        QTest::newRow("named pipe, build") << "pipe" << true << pipe;
        QTest::newRow("named pipe, editor") << "pipe" << false << pipe;
        QTest::newRow("link to a named pipe, build") << "pipe link" << true << pipe;
        QTest::newRow("link to a device, build") << "device link" << true << "It is a device, not a file.";
    }

    void refusesAnIndexThatIsNoFile()
    {
        QFETCH(QString, index);
        QFETCH(bool, build);
        QFETCH(QString, reason);
        MTestFolder folder;
        QVERIFY(MTestHelpRoot::copyTo(folder.path()));
        const QString path = folder.path() + QStringLiteral("source/en/index.txt");
        const QString earlier = folder.writeFile(QStringLiteral("export/en/earlier.html"), "an earlier page");
        QVERIFY(QFile::remove(path));
        const QString pipe = folder.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        if (index == QLatin1String("pipe"))
            QVERIFY(QFile::rename(pipe, path));
        else
            QVERIFY(QFile::link(index == QLatin1String("pipe link") ? pipe : QStringLiteral("/dev/zero"), path));
        QProcess process;
        QStringList arguments{folder.path()};
        if (build)
            arguments.prepend(QStringLiteral("--build"));
        process.start(program, arguments);
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        QVERIFY(ended);
        QCOMPARE(process.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        const QString refusal = QStringLiteral("kalmihelp: Unable to read the help file %1: %2").arg(path, reason);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(filesUnder(folder.path() + QStringLiteral("export/en")), QStringList{"earlier.html"});
        QVERIFY(QFileInfo::exists(earlier));
    }

    // A built site, then one source the build reads made what cannot be read:
    // the build ends in words naming it, with a status that says it failed,
    // and the published site stays as it was, byte for byte.
    void unreadableSourceLeavesTheSite_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kind");
        const QStringList kinds{"named pipe", "link to a named pipe", "link to a device", "folder", "socket", "unreadable"};
        for (const char *source : {"pressure.html", "templates/header.html", "css/site.css"}) {
            for (const QString &kind : kinds)
                QTest::addRow("%s, %s", source, qPrintable(kind)) << QString::fromLatin1(source) << kind;
        }
    }

    void unreadableSourceLeavesTheSite()
    {
        QFETCH(QString, source);
        QFETCH(QString, kind);
        // Root reads what its mode forbids: the user nobody runs the tool then.
        std::unique_ptr<MTestOrdinaryUser> user;
        if (kind == QLatin1String("unreadable") && !MTestOrdinaryUser::isOrdinary()) {
            user.reset(new MTestOrdinaryUser);
            if (!user->skipReason().isEmpty())
                QSKIP(qPrintable(user->skipReason()));
        }
        MTestFolder folder;
        const QString root = (user ? user->folder() : folder.path()) + QStringLiteral("root/");
        QVERIFY(builtSite(root, user.get()));
        const QString sources = root + QStringLiteral("source/en/");
        const QString site = root + QStringLiteral("export/en");
        const QMap<QString, QByteArray> published = MTestHelpRoot::contentsUnder(site);
        QVERIFY(published.contains(QStringLiteral("pressure.html")));
        QVERIFY(published.contains(QStringLiteral("css/site.css")));

        const QString path = sources + source;
        QVERIFY(makeUnreadable(path, kind, root));
        QElapsedTimer took;
        took.start();
        const std::unique_ptr<QProcess> again = runHelp({QStringLiteral("--build"), root}, user.get());
        QVERIFY2(again, "the build hangs");
        QVERIFY(took.elapsed() < 20000);
        const QString error = QString::fromLocal8Bit(again->readAllStandardError());
        QVERIFY2(again->exitCode() != 0, qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("kalmihelp: ")) && error.contains(path), qPrintable(error));
        QCOMPARE(MTestHelpRoot::contentsUnder(site), published);
        if (kind == QLatin1String("unreadable"))
            ::chmod(QFile::encodeName(path).constData(), 0644);
    }

    // The disk fills while the site is built: the build ends in words naming
    // the page it could not write, the published site stays byte for byte,
    // and nothing of the new one is left beside it.
    void fullDiskLeavesTheSite_data()
    {
        QTest::addColumn<bool>("smallDisk");
        QTest::newRow("a small filesystem") << true;
        QTest::newRow("a file size limit") << false;
    }

    void fullDiskLeavesTheSite()
    {
        QFETCH(bool, smallDisk);
        MTestFolder folder;
        std::unique_ptr<MTestSmallDisk> disk;
        if (smallDisk) {
            disk.reset(new MTestSmallDisk(folder.path() + QStringLiteral("disk"), 1024));
            if (!disk->skipReason().isEmpty())
                QSKIP(qPrintable(disk->skipReason()));
        }
        const QString root = folder.path() + (smallDisk ? QStringLiteral("disk/root/") : QStringLiteral("root/"));
        QVERIFY(builtSite(root));
        const QString site = root + QStringLiteral("export/en/");
        const QMap<QString, QByteArray> published = MTestHelpRoot::contentsUnder(site);
        QVERIFY(published.contains(QStringLiteral("pressure.html")));
        QVERIFY(published.contains(QStringLiteral("css/site.css")));

        // The page grows past what the disk has left.
        QFile page(root + QStringLiteral("source/en/pressure.html"));
        QVERIFY(page.open(QIODevice::Append));
        const QByteArray paragraph = "<p>" + QByteArray(1000, 'w') + "</p>\n";
        for (int i = 0; i < 300; ++i)
            QVERIFY(page.write(paragraph) == paragraph.size());
        page.close();
        std::unique_ptr<MTestFileSizeLimit> limit;
        if (smallDisk) {
            QVERIFY(disk->fillLeaving(128 * 1024));
        } else {
            limit.reset(new MTestFileSizeLimit(64 * 1024));
            QVERIFY(limit->isActive());
        }
        const std::unique_ptr<QProcess> again = runHelp({QStringLiteral("--build"), root});
        limit.reset();
        QVERIFY2(again, "the build hangs");
        const QString error = QString::fromLocal8Bit(again->readAllStandardError());
        QVERIFY2(again->exitCode() == 1, qPrintable(error));
        const QString refusal = QStringLiteral("kalmihelp: Unable to write the help page %1: ").arg(site + "pressure.html");
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(MTestHelpRoot::contentsUnder(site), published);
        QCOMPARE(MTestHelpRoot::exportEntries(root), QStringList{"en"});
    }

    // A page, a template, a stylesheet, an image or a folder of them that is
    // a link: one out of the help root, or into the published site, ends the
    // build in words naming it, the published site as it was; one that stays
    // in the root is read as the file it names. No site is published with a
    // part left out.
    void linkedSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("built");
        for (const char *source : {"pressure.html", "templates/header.html", "css/site.css", "images/pen.png", "images"}) {
            QTest::addRow("%s, out of the root", source) << QString::fromLatin1(source) << "out of the root" << false;
            QTest::addRow("%s, in the root", source) << QString::fromLatin1(source) << "in the root" << true;
        }
        QTest::newRow("css/site.css, into the published site") << "css/site.css" << "published" << false;
    }

    void linkedSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, place);
        QFETCH(bool, built);
        MTestFolder folder;
        MTestFolder elsewhere;
        const QString root = folder.path();
        QVERIFY(builtSite(root));
        const QString site = root + QStringLiteral("export/en/");
        const QMap<QString, QByteArray> published = MTestHelpRoot::contentsUnder(site);

        // The link names a file or folder the same as the one it stands for.
        const QString path = root + QStringLiteral("source/en/") + source;
        QString target = site + source;
        if (place != QLatin1String("published")) {
            target = (place == QLatin1String("in the root") ? root + QStringLiteral("shared/") : elsewhere.path()) + source;
            QVERIFY(copyTree(path, target));
        }
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        QVERIFY(QFile::link(target, path));

        const std::unique_ptr<QProcess> again = runHelp({QStringLiteral("--build"), root});
        QVERIFY2(again, "the build hangs");
        const QString error = QString::fromLocal8Bit(again->readAllStandardError());
        QVERIFY2(again->exitCode() == (built ? 0 : 1), qPrintable(error));
        if (!built) {
            const QString refusal = QStringLiteral("kalmihelp: Unable to read the help file %1: ").arg(path);
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
        QCOMPARE(MTestHelpRoot::contentsUnder(site), published);
        QCOMPARE(MTestHelpRoot::exportEntries(root), QStringList{"en"});
    }

    // The program opens the page editor on a help root, as its authors start it.
    void opensTheEditorOnAHelpRoot()
    {
        MTestFolder folder;
        QVERIFY(MTestHelpRoot::copyTo(folder.path()));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {folder.path()});
        QVERIFY(process.waitForStarted());
        WId window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = windowNamed(QStringLiteral("Edit topic Start"))) != 0, 30000);
        // Mapped before it is laid out at its size.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage()).width() >= 600
                                     && shot.height() >= 400,
                                 30000);
        MTestScreenshot::keep(shot, QStringLiteral("kalmihelp.png"));
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(shot.width() >= 600 && shot.height() >= 400);
        // A window of widgets, not a blank square: many colours show.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY(colours.size() > 8);
    }

    // What the system ships is what the tool makes of the help sources.
    void shippedPagesComeFromTheSources()
    {
        MTestFolder folder;
        const QString sources = projectRoot + "/tools/help/";
        QDirIterator it(sources, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = folder.path() + QDir(sources).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            QVERIFY(QFile::copy(file, target));
        }
        MSettings::instance()->set_userLangId(QStringLiteral("en"));
        MHelpEngine engine;
        engine.setHelpRoot(folder.path());
        engine.loadIndex();
        QCOMPARE(engine.rowCount(), 4);
        engine.build();
        const QString shipped = projectRoot + "/resources/help/en/";
        const QStringList files = filesUnder(folder.path() + "export/en");
        // The local help document lies beside the pages but is made by its own generator.
        QStringList shippedFiles = filesUnder(shipped);
        shippedFiles.removeOne(QStringLiteral("KalmiDraw.pdf"));
        QCOMPARE(shippedFiles, files);
        for (const QString &file : files)
            QVERIFY2(readAll(shipped + file) == readAll(folder.path() + "export/en/" + file), qPrintable(file));
    }

    // The tool help panel reads the shipped page of each tool of the tool bar.
    void toolPanelShowsShippedPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("heading");
        QTest::newRow("brush") << "brushtool" << "Brush tool";
        QTest::newRow("grid") << "gridtool" << "Grid";
        QTest::newRow("ruler") << "rullertool" << "Ruler";
        QTest::newRow("symmetry") << "symmetrytool" << "Symmetry";
        QTest::newRow("pan") << "pantool" << "Pan";
        QTest::newRow("zoom") << "zoomtool" << "Zoom";
        QTest::newRow("rotate") << "rotatetool" << "Rotate";
    }

    void toolPanelShowsShippedPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, heading);
        MSettings::instance()->set_userLangId(QStringLiteral("en"));
        MHelpWidget panel;
        panel.resize(300, 500);
        panel.showPage(page);
        const QStringList lines = panel.toPlainText().split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(heading));
        // The marks of translatable texts never show.
        QVERIFY(!panel.toPlainText().contains("<t>"));
        if (page == QLatin1String("brushtool")) {
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            MTestScreenshot::keep(panel.grab(), QStringLiteral("brushtool-help.png"));
        }
    }
};

QTEST_MAIN(TestKalmiHelp)
#include "tst_kalmihelp.moc"
