#include "mbrushlist.h"
#include "mfolders.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mparamlist.h"
#include "mshaderlist.h"
#include "msettings.h"
#include "mtestprogram.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mwidget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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

// The ids of the shipped order file of the kind, in order.
QStringList shippedOrder(int kind)
{
    QFile file(QStringLiteral(KALMI_BIN_DIR "/datas/") + MFolders::directoryName(kind) + QStringLiteral("/index.kxl"));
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
};

QTEST_APPLESS_MAIN(TestDamagedFilesEndToEnd)
#include "tst_damagedfilesendtoend.moc"
