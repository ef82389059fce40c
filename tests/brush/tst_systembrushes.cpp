/*
 * Checks the brushes installed beside the program. They must load without logged system errors and
 * match the index file and their file names, and each must render visible paint in its preview.
 * Each kind in kKinds must be offered by at least one brush, and running the makebrushes generator
 * must reproduce the shipped files. Every test loads an MBrushList from the shipped folder
 * together with an empty temporary user folder.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushpreviewrenderer.h"
#include "mparamlist.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mutility.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <functional>

// The brushes a first start offers: those shipped next to the program.
namespace {
QString shippedFolder()
{
    // The trailing slash lets callers append a file name directly.
    return QStringLiteral(KALMI_BIN_DIR "/datas/brushes/");
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file yields empty bytes, which readObject turns into an empty JSON object.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

// The name becomes a data row name, and the function decides whether a brush belongs to that kind.
struct Kind
{
    const char *name;
    std::function<bool(const MBrush *)> is;
};

// The kinds may overlap, because each one only needs at least one matching brush.
const Kind kKinds[] = {
    {"round brush", [](const MBrush *b) { return b->hardness() >= 0.5 && b->settingHasCurve(MEnum::bsRadius) && !b->eraser(); }},
    {"soft airbrush", [](const MBrush *b) { return b->hardness() > 0.0 && b->hardness() <= 0.5 && b->flow() < 0.5; }},
    {"hard pencil", [](const MBrush *b) { return b->hardness() == 1.0 && b->radius() <= 2.0; }},
    {"eraser", [](const MBrush *b) { return b->eraser(); }},
    {"textured brush", [](const MBrush *b) { return !b->texture().isNull(); }},
    {"colour mixing brush", [](const MBrush *b) { return b->colorAbsorbtionRate() > 0.0; }},
};
} // namespace

class TestSystemBrushes : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain before QTEST_MAIN constructs the application, so the shared GL
    // contexts are prepared first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void shippedBrushesLoadCleanly()
    {
        MTestFolder user;
        // The watch is created before the library so that it sees the messages logged while the
        // brushes load.
        const MTestLogWatch log;
        MBrushList library(shippedFolder(), user.path());
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
        QStringList lines;
        QVERIFY(MUtility::readLines(lines, shippedFolder() + QStringLiteral("index.kxl"), true, true));
        QCOMPARE(library.count(), lines.size());
        // The brush count must equal both the number of index lines and the number of .kxb files
        // in the folder.
        QCOMPARE(library.count(), QDir(shippedFolder()).entryList({QStringLiteral("*.kxb")}, QDir::Files).size());
        QSet<QString> ids;
        for (int row = 0; row < library.count(); ++row) {
            const MBrush *brush = library.brush(row);
            QVERIFY(MParamList::isItemId(brush->id()));
            // The file name is the lowercased id plus ".kxb", so an id "AB1" must load from
            // "ab1.kxb".
            QCOMPARE(QFileInfo(MParamList::itemFile(brush).path).fileName(), brush->id().toLower() + QStringLiteral(".kxb"));
            // Index line i must read "id # group/description" for the brush in row i.
            QCOMPARE(lines.at(row), brush->id() + QStringLiteral(" # ") + brush->group() + QLatin1Char('/') + brush->description());
            ids.insert(brush->id());
        }
        // Because a set drops duplicates, equal sizes prove that every id is unique.
        QCOMPARE(ids.size(), library.count());
        // Nothing of the installation goes into the user folder by loading.
        QVERIFY(QDir(user.path()).entryList(QDir::Files).isEmpty());
    }

    // A stamp's alpha is scaled by the hardness, so a brush can be made that
    // leaves nothing: none of those may ship.
    void everyShippedBrushLeavesPaint()
    {
        MTestGLContext gl;
        MTestFolder user;
        MBrushList library(shippedFolder(), user.path());
        QVERIFY(library.count() > 0);
        for (int row = 0; row < library.count(); ++row) {
            MBrush *brush = library.brush(row);
            const QImage image = MBrushPreviewRenderer::render(brush, Qt::black, Qt::white);
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    painted += qAlpha(image.pixel(x, y)) > 24 ? 1 : 0;
            // A pixel counts as painted when its alpha is above 24, and a preview needs more than
            // 150 such pixels.
            QVERIFY2(painted > 150, qPrintable(QStringLiteral("%1: %2 pixels").arg(brush->description()).arg(painted)));
        }
    }

    void everyKindIsOffered_data()
    {
        QTest::addColumn<int>("kind");
        // One row is added per kind, named after it and carrying its index into kKinds.
        for (int i = 0; i < int(sizeof(kKinds) / sizeof(kKinds[0])); ++i)
            QTest::newRow(kKinds[i].name) << i;
    }

    void everyKindIsOffered()
    {
        QFETCH(int, kind);
        MTestFolder user;
        MBrushList library(shippedFolder(), user.path());
        int found = 0;
        for (int row = 0; row < library.count(); ++row)
            found += kKinds[kind].is(library.brush(row));
        QVERIFY(found > 0);
    }

    // The shipped files are what the generator makes: a change of the brush
    // writer or of the brushes must come with new files.
    void generatorMakesTheShippedFiles()
    {
        MTestFolder made;
        QProcess generator;
        generator.start(QStringLiteral(KALMI_BIN_DIR "/makebrushes"), {made.path()});
        // The wait times out after 60000 ms, which also fails the test.
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitCode(), 0);

        const QStringList names = QDir(made.path()).entryList(QDir::Files, QDir::Name);
        // Both lists are sorted by name, so they must hold exactly the same files.
        QCOMPARE(QDir(shippedFolder()).entryList(QDir::Files, QDir::Name), names);
        QCOMPARE(made.readFile(QStringLiteral("index.kxl")), readBytes(shippedFolder() + QStringLiteral("index.kxl")));
        for (const QString &name : names) {
            if (!name.endsWith(QLatin1String(".kxb")))
                continue;
            QJsonObject expected = readObject(made.filePath(name));
            QJsonObject shipped = readObject(shippedFolder() + name);
            // An empty object here means the generated file is missing or is not valid JSON.
            QVERIFY(!expected.isEmpty());
            // Images compare by their pixels: their PNG bytes may differ.
            for (const QString &image : {QStringLiteral("texture"), QStringLiteral("preview")}) {
                // take removes the images from both objects, so the comparison that follows covers
                // every remaining field.
                QCOMPARE(MUtility::imageFromJson(shipped.take(image)), MUtility::imageFromJson(expected.take(image)));
            }
            QCOMPARE(shipped, expected);
        }
    }
};

QTEST_MAIN(TestSystemBrushes)
#include "tst_systembrushes.moc"
