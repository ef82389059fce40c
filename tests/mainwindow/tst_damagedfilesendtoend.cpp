#include "mbrush.h"
#include "mbrushlist.h"
#include "mdocumenttemplatelist.h"
#include "mfolders.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mpalettelist.h"
#include "mparamlist.h"
#include "msetasidefiles.h"
#include "msettings.h"
#include "mshaderlist.h"
#include "mshapelist.h"
#include "mtestdialogscript.h"
#include "mtestlogwatch.h"
#include "mtestordinaryuser.h"
#include "mtestprogram.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mwidget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// A damaged file of the painter's, found by the real program's start: it is
// set aside with its bytes, everything shipped is there, and the window says
// once which file was skipped and why.
namespace {
constexpr qint64 MB = 1024 * 1024;

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// The shipped folder of the kind the program run here reads: the build's,
// or its copy's in an ordinary user's run.
QString shippedFolder(int kind)
{
    return MTestOrdinaryUser::programFolder() + QStringLiteral("datas/") + MFolders::directoryName(kind) + QLatin1Char('/');
}

// The ids of the shipped order file of the kind, in order.
QStringList shippedOrder(int kind)
{
    QFile file(shippedFolder(kind) + QStringLiteral("index.kxl"));
    return file.open(QIODevice::ReadOnly) ? MParamList::indexIds(file.readAll()) : QStringList();
}

// A file of NUL bytes of that size; a large one is sparse, as a damaged
// file may well be, and costs the disk nothing.
bool writeNuls(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (size > MB)
        return file.resize(size);
    return file.write(QByteArray(int(size), '\0')) == size;
}

// A copy of a shipped item as the painter's: the path of the copy.
QString copyShipped(int kind, const QString &extension)
{
    const QString id = shippedOrder(kind).value(0).toLower();
    const QString shipped = shippedFolder(kind) + id + extension;
    const QString path = MFolders::dataDirectory(MFolders::UserPath, kind) + id + extension;
    return QFile::copy(shipped, path) ? path : QString();
}

// The rows of the library whose files are shipped that are missing.
QStringList missingShipped(const MParamList *library)
{
    QStringList missing;
    for (const QString &id : library->systemFiles().keys()) {
        if (library->rowOfId(id) < 0)
            missing.append(id);
    }
    return missing;
}
} // namespace

class TestDamagedFilesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Each row on a home of its own making.
    void init()
    {
        QDir(MFolders::userDataPath() + QStringLiteral("datas")).removeRecursively();
        QFile::remove(MTestProgram::settingsPath());
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<int>("kind");       // the folder's, -1 for the settings file
        QTest::addColumn<QString>("name");   // in the painter's folder; "shipped" is a shipped brush's id
        QTest::addColumn<qint64>("size");    // of NUL bytes
        QTest::addColumn<QString>("why");

        const int brushes = MFolders::BrushDir, effects = MFolders::ShaderDir;
        const QString nul = QStringLiteral("it holds NUL bytes");
        const QString large = QStringLiteral("larger than such a file can be");
        QTest::newRow("effect order, one NUL") << effects << "index.kxl" << qint64(1) << nul;
        QTest::newRow("effect order, 4096 NULs") << effects << "index.kxl" << qint64(4096) << nul;
        QTest::newRow("brush order, 512 NULs") << brushes << "index.kxl" << qint64(512) << nul;
        QTest::newRow("brush order, 20 MB") << brushes << "index.kxl" << 20 * MB << large;
        QTest::newRow("painter's copy of a shipped brush, NULs") << brushes << "shipped" << qint64(600) << nul;
        QTest::newRow("painter's copy of a shipped brush, 200 MB") << brushes << "shipped" << 200 * MB << large;
        QTest::newRow("painter's own effect, NULs") << effects << "own" << qint64(300) << nul;
        QTest::newRow("painter's own effect, 200 MB") << effects << "own" << 200 * MB << large;
        QTest::newRow("settings, NULs") << -1 << "" << qint64(2048) << nul;
        QTest::newRow("settings, 200 MB") << -1 << "" << 200 * MB << large;
    }

    void damagedFileIsSetAside()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, why);

        QString path = MTestProgram::settingsPath();
        if (kind >= 0) {
            const QString folder = MFolders::dataDirectory(MFolders::UserPath, kind);
            const QString extension = kind == MFolders::BrushDir ? QStringLiteral(".kxb") : QStringLiteral(".kxs");
            QStringList order = shippedOrder(kind);
            QVERIFY(!order.isEmpty());
            if (name == QLatin1String("shipped")) {
                path = folder + order.first().toLower() + extension;
            } else if (name == QLatin1String("own")) {
                // The painter's own item is one their order names.
                const QString id = MParamList::newItemId();
                order.append(id);
                QFile index(folder + QStringLiteral("index.kxl"));
                QVERIFY(index.open(QIODevice::WriteOnly));
                index.write(order.join(QLatin1Char('\n')).toUtf8() + '\n');
                index.close();
                path = folder + id.toLower() + extension;
            } else {
                path = folder + name;
            }
        }
        QVERIFY(writeNuls(path, size));
        const QByteArray bytes = hashOf(path);
        const QByteArray untouched = kind == MFolders::ShaderDir && name == QLatin1String("own")
                                         ? hashOf(QFileInfo(path).path() + QStringLiteral("/index.kxl"))
                                         : QByteArray();

        QStringList missingEffects{"not run"}, missingBrushes{"not run"};
        QString notice;
        int told = 0;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MWidget *view = window->view();
                     QTest::qWaitFor([&] { return view->text().contains(path); }, 10000);
                     notice = view->text();
                     told = notice.count(path + QStringLiteral(" was not loaded: "));
                     missingEffects = missingShipped(window->libraries()->shaders());
                     missingBrushes = missingShipped(window->libraries()->brushes());
                     MTestScreenshot::keep(window->grab(), QStringLiteral("damaged-%1.png")
                                                               .arg(QString::fromLatin1(QTest::currentDataTag())));
                 }),
                 0);
        QCOMPARE(missingEffects, QStringList());
        QCOMPARE(missingBrushes, QStringList());
        QVERIFY2(told == 1, qPrintable(notice));
        QVERIFY2(notice.contains(why), qPrintable(notice));
        const QString aside = path + QStringLiteral(".damaged");
        QVERIFY2(notice.contains(QStringLiteral("It is kept as %1.").arg(aside)), qPrintable(notice));
        QCOMPARE(hashOf(aside), bytes);
        if (!untouched.isEmpty())
            QCOMPARE(hashOf(QFileInfo(path).path() + QStringLiteral("/index.kxl")), untouched);
        // A fresh settings or order file takes the damaged one's place; a
        // damaged item has none.
        const bool replaced = kind < 0 || name == QLatin1String("index.kxl");
        QCOMPARE(QFileInfo::exists(path), replaced);
        if (replaced)
            QVERIFY(hashOf(path) != bytes);

        // The next start finds nothing more to tell.
        QString later = QStringLiteral("not run");
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     QTest::qWait(200);
                     later = window->view()->text();
                 }),
                 0);
        QVERIFY2(!later.contains(QStringLiteral(" was not loaded: ")), qPrintable(later));
        QCOMPARE(hashOf(aside), bytes);
        QFile::remove(aside);
    }

    // An order file of the painter's that does not parse whole (cut short,
    // or a line of text in its place) is set aside and told like one with
    // NUL bytes: every shipped item and the painter's own brush are listed,
    // at the next start too, and the painter's files keep their bytes.
    void unparsedOrderIsSetAside_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cut");    // bytes of the order kept; 0 for the text instead
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const int brushes = MFolders::BrushDir, effects = MFolders::ShaderDir;
        const QString cut = QStringLiteral("it ends within a line, cut short");
        QTest::newRow("brush order cut to 120 bytes") << brushes << 120 << QByteArray() << cut;
        QTest::newRow("brush order, a line of text") << brushes << 0 << QByteArray("my favourite brushes, in order\n")
                                                     << QStringLiteral("\"my favourite brushes, in order\" names no item");
        QTest::newRow("effect order cut short") << effects << 100 << QByteArray() << cut;
        QTest::newRow("effect order, a line of text") << effects << 0 << QByteArray("effects I use")
                                                      << QStringLiteral("\"effects I use\" names no item");
    }

    void unparsedOrderIsSetAside()
    {
        QFETCH(int, kind);
        QFETCH(int, cut);
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        QString own;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MBrush *brush = window->libraries()->brushes()->createBrushNamed(QStringLiteral("mine"),
                                                                                     QStringLiteral("own brush"), nullptr);
                     own = brush ? brush->id() : QString();
                 }),
                 0);
        QVERIFY(!own.isEmpty());
        const QString folder = MFolders::dataDirectory(MFolders::UserPath, kind);
        const QString path = folder + QStringLiteral("index.kxl");
        QFile shipped(shippedFolder(kind) + QStringLiteral("index.kxl"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile painters(path);
        const QByteArray order = painters.open(QIODevice::ReadOnly) ? painters.readAll() : shipped.readAll();
        painters.close();
        QVERIFY(order.size() > cut + 10);
        const QByteArray bytes = cut > 0 ? order.left(cut) : text;
        QVERIFY(painters.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(painters.write(bytes), qint64(bytes.size()));
        painters.close();
        const QString brushFile = MFolders::dataDirectory(MFolders::UserPath, MFolders::BrushDir) + own.toLower()
                                  + QStringLiteral(".kxb");
        const QByteArray brushBytes = hashOf(brushFile);
        QVERIFY(!brushBytes.isEmpty());

        for (int run = 1; run <= 2; ++run) {
            QStringList missing{"not run"};
            QString notice;
            bool ownListed = false;
            QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                         MWidget *view = window->view();
                         if (run == 1)
                             QTest::qWaitFor([&] { return view->text().contains(path); }, 10000);
                         notice = view->text();
                         MLibraries *libraries = window->libraries();
                         missing = missingShipped(libraries->shaders()) + missingShipped(libraries->brushes());
                         ownListed = libraries->brushes()->rowOfId(own) >= 0;
                         if (run == 1)
                             MTestScreenshot::keep(window->grab(), QStringLiteral("unparsed-%1.png")
                                                                       .arg(QString::fromLatin1(QTest::currentDataTag())));
                     }),
                     0);
            QCOMPARE(missing, QStringList());
            QVERIFY(ownListed);
            QCOMPARE(notice.count(path + QStringLiteral(" was not loaded: ")), run == 1 ? 1 : 0);
            if (run == 1) {
                QVERIFY2(notice.contains(why), qPrintable(notice));
                QVERIFY2(notice.contains(QStringLiteral("It is kept as %1.damaged.").arg(path)), qPrintable(notice));
            }
            QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(), hashOf(path + QStringLiteral(".damaged")));
            QCOMPARE(hashOf(brushFile), brushBytes);
        }
        QFile::remove(path + QStringLiteral(".damaged"));
    }

    // A settings file the painter may not read, or not write: the start
    // says so once over the window, with what to do, and no box follows
    // when a setting changed after it cannot be saved; the file is left as
    // it was. Unread, the settings start from their defaults. Run as an
    // ordinary user: the superuser reads and writes any file.
    void closedSettingsFileIsToldOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("gridFound");
        QTest::newRow("unreadable") << 0000 << "cannot be read (Permission denied): the settings start from their "
                                               "defaults, and what you set in this run is not saved in it. Make it "
                                               "readable and writable for you, then start KalmiDraw again." << 30;
        QTest::newRow("read-only") << 0400 << "cannot be written (Permission denied): what you set in this run is "
                                              "not saved in it. Make it writable for you, then start KalmiDraw "
                                              "again." << 50;
    }

    void closedSettingsFileIsToldOnce()
    {
        QFETCH(int, mode);
        QFETCH(QString, told);
        QFETCH(int, gridFound);
        if (!MTestOrdinaryUser::isOrdinary()) {
            MTestOrdinaryUser user;
            if (!user.skipReason().isEmpty())
                QSKIP(qPrintable(user.skipReason()));
            QString output;
            QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()),
                              QString::fromLatin1(QTest::currentDataTag()), output),
                     qPrintable(output));
            return;
        }
        // Written as an earlier run left it; a settings object of this
        // process would keep what it read for the next.
        const QString path = MTestProgram::settingsPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        QVERIFY(earlier.write("[General]\nclean=true\nfirstUse=false\ngridSize=50\n") > 0);
        earlier.close();
        const QByteArray bytes = hashOf(path);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);

        MTestDialogScript script;
        const MTestLogWatch log;
        QString notice;
        int grid = 0;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MWidget *view = window->view();
                     (void)QTest::qWaitFor([&] { return view->text().contains(path); }, 10000);
                     notice = view->text();
                     grid = MSettings::instance()->gridSize();
                     MTestScreenshot::keep(window->grab(), QStringLiteral("closed-settings-%1.png")
                                                               .arg(QString::fromLatin1(QTest::currentDataTag())));
                     MSettings::instance()->setGridSize(70);
                     MSettings::instance()->sync();
                     // A box would come from the event loop.
                     QTest::qWait(300);
                 }),
                 0);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        QVERIFY2(notice.contains(QStringLiteral("The settings file %1 %2").arg(path, told)), qPrintable(notice));
        QCOMPARE(notice.count(path), 1);
        QCOMPARE(grid, gridFound);
        QStringList boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            boxes << request.text;
        QCOMPARE(boxes, QStringList());
        QCOMPARE(log.count(QStringLiteral("Settings loaded.")), mode == 0000 ? 0 : 1);
        QCOMPARE(hashOf(path), bytes);
    }

    // Files of the painter's in each folder the start reads that it cannot
    // take: a folder or a file this user may not read in an item's place,
    // a palette of NUL bytes, a template past any template's size and a copy
    // of a shipped effect, which shipped effects are not replaced by. Each
    // is skipped and logged, the damaged ones set aside, nothing shipped is
    // missing, and the window tells them in one notice, cut after the first
    // few, and in no box. Run as an ordinary user: the superuser reads any
    // file.
    void skippedFilesAreToldInOneNotice()
    {
        if (!MTestOrdinaryUser::isOrdinary()) {
            MTestOrdinaryUser user;
            if (!user.skipReason().isEmpty())
                QSKIP(qPrintable(user.skipReason()));
            QString output;
            QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()), QString(), output), qPrintable(output));
            return;
        }
        const auto folder = [](int kind) { return MFolders::dataDirectory(MFolders::UserPath, kind); };
        const QString locked = copyShipped(MFolders::BrushDir, QStringLiteral(".kxb"));
        const QString lockedShape = copyShipped(MFolders::ShapeDir, QStringLiteral(".kxh"));
        const QString effect = copyShipped(MFolders::ShaderDir, QStringLiteral(".kxs"));
        QVERIFY(!locked.isEmpty() && !lockedShape.isEmpty() && !effect.isEmpty());
        const QString effectOrder = folder(MFolders::ShaderDir) + QStringLiteral("index.kxl");
        QVERIFY(QFile::copy(shippedFolder(MFolders::ShaderDir) + QStringLiteral("index.kxl"), effectOrder));
        const QString brushFolder = folder(MFolders::BrushDir) + shippedOrder(MFolders::BrushDir).value(1).toLower()
                                    + QStringLiteral(".kxb");
        const QString paletteFolder = folder(MFolders::SwatchDir) + QStringLiteral("folder.kxp");
        QVERIFY(QDir().mkpath(brushFolder) && QDir().mkpath(paletteFolder));
        const QString nulPalette = folder(MFolders::SwatchDir) + QStringLiteral("nuls.kxp");
        const QString hugeTemplate = folder(MFolders::TemplateDir) + MParamList::newItemId().toLower() + QStringLiteral(".kxt");
        QVERIFY(writeNuls(nulPalette, 300) && writeNuls(hugeTemplate, 200 * MB));
        const QStringList aside{nulPalette, hugeTemplate};
        const QStringList unread{locked, lockedShape, effectOrder};
        QMap<QString, QByteArray> hashes;
        for (const QString &path : aside + unread + QStringList{effect})
            hashes.insert(path, hashOf(path));
        for (const QString &path : unread)
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        // Why each is skipped, as the log and the notice say.
        const QMap<QString, QString> why{
            {locked, QStringLiteral("was not loaded: permission denied")},
            {lockedShape, QStringLiteral("was not loaded: permission denied")},
            {effectOrder, QStringLiteral("was not loaded: permission denied")},
            {brushFolder, QStringLiteral("was not loaded: it is a folder, not a file")},
            {paletteFolder, QStringLiteral("was not loaded: it is a folder, not a file")},
            {nulPalette, QStringLiteral("it holds NUL bytes")},
            {hugeTemplate, QStringLiteral("larger than such a file can be")},
            {effect, QStringLiteral("a shipped effect has its id")},
        };

        MTestDialogScript script;
        const MTestLogWatch log;
        QString notice;
        QStringList missing{"not run"};
        int palettes = 0;
        QCOMPARE(runMainWindowOnce([&](MMainWindow *window) {
                     MWidget *view = window->view();
                     // A box would come from the event loop too.
                     if (QTest::qWaitFor([&] { return view->text().contains(QLatin1String("more files of yours")); }, 10000))
                         QTest::qWait(300);
                     notice = view->text();
                     MLibraries *libraries = window->libraries();
                     missing = missingShipped(libraries->shaders()) + missingShipped(libraries->brushes())
                               + missingShipped(libraries->shapes()) + missingShipped(libraries->documentTemplates());
                     palettes = libraries->palettes()->count();
                     MTestScreenshot::keep(window->grab(), QStringLiteral("skipped-files-one-notice.png"));
                 }),
                 0);
        for (const QString &path : unread)
            ::chmod(QFile::encodeName(path).constData(), 0600);
        QCOMPARE(missing, QStringList());
        QCOMPARE(palettes, 3);
        QStringList boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            boxes << request.text;
        QCOMPARE(boxes, QStringList());
        // One notice: the first few files and how many more, told once.
        const int shown = MSetAsideFiles::shownNotices;
        QCOMPARE(notice.count(QStringLiteral(" was not loaded: ")), shown);
        QVERIFY2(notice.endsWith(QStringLiteral("And %1 more files of yours were not loaded, which the log names with why.")
                                     .arg(why.size() - shown)),
                 qPrintable(notice));
        QCOMPARE(log.count(notice), 1);
        // The log names each, with why.
        for (auto it = why.cbegin(); it != why.cend(); ++it) {
            const QStringList lines = log.lines().filter(it.key() + QStringLiteral(" was not loaded: "));
            QVERIFY2(lines.size() >= 1 && lines.first().contains(it.value()),
                     qPrintable(it.key() + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))));
        }
        // The damaged files are set aside with their bytes; the others stay as they were.
        for (const QString &path : aside) {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
            QCOMPARE(hashOf(path + QStringLiteral(".damaged")), hashes.value(path));
        }
        for (const QString &path : unread + QStringList{effect})
            QCOMPARE(hashOf(path), hashes.value(path));
        QVERIFY(QFileInfo(brushFolder).isDir() && QFileInfo(paletteFolder).isDir());
    }
};

QTEST_APPLESS_MAIN(TestDamagedFilesEndToEnd)
#include "tst_damagedfilesendtoend.moc"
