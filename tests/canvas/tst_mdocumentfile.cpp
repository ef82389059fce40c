/*
 * Tests the document file format end to end on one shared, GL-backed MCanvas. It covers saving and
 * reopening every property and tile pixel, the exact bytes writeDocumentFile lays down, and
 * recognising a document by its leading bytes. It also checks that damaged or oversized files are
 * refused with a result code and a logged reason while the open document stays exactly as it was.
 * Further slots cover failed saves, save-state bookkeeping with cleanup of leftover temporary
 * files, and exporting layers as numbered PNGs. initTestCase builds the effect list and the canvas
 * once, init gives each case a fresh MTestFolder, and buildDocument or buildUnsavedWork reset the
 * canvas into a known state that describe() turns into comparable lines.
 */
#include "mcanvas.h"
#include "mdocumentdescription.h"
#include "mdocumentfile.h"
#include "menum.h"
#include "mfolders.h"
#include "mlayerfile.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msavefile.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtesteffect.h"
#include "mtestfilesizelimit.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestpng.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mutility.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <cerrno>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace MTestCanvas;

namespace {

// The id of the test effect added in initTestCase. Layer 1 of buildDocument uses it, so an effect
// id and its values reach the file.
const QString tintId = QStringLiteral("{7A2C1E90-55B3-4C8D-9F0E-6B4D3A2C1E88}");
// Saved in the user papers folder. A paper name is a file name inside that folder.
const QString paperFile = QStringLiteral("fixture-paper.png");

// Where a damage is made in a saved document.
enum Anchor { FileStart, LayerCount, FirstLayerSizes, PaperImage, FileEnd };
// How damagedFiles changes bytes at an anchor. PutInt overwrites four-byte ints at offset and
// value pairs, Truncate cuts the file at one offset, and FlipByte toggles bit 0x40 of one byte.
enum Damage { PutInt, Truncate, FlipByte };

// A paper whose pixels say where they are.
QImage paperImage(int shade)
{
    // Red grows with x and green with y, up to 180 and 160, so a misplaced or flipped pixel
    // changes the hash. The shade tells apart papers saved at different times, such as 100 and
    // 200.
    QImage paper(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x)
            paper.setPixel(x, y, qRgba(30 * x, 40 * y, shade, 255));
    return paper;
}

QByteArray hashOf(const QByteArray &bytes)
{
    // A hex SHA-1 keeps failure messages short and readable.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray imageHash(const QImage &image)
{
    // A null image gets a fixed marker rather than the hash of no bytes, so two missing images
    // compare equal and never match a real one.
    if (image.isNull())
        return "null";
    // Converting first makes the same pixels hash the same whatever format they arrive in.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return hashOf(QByteArray(reinterpret_cast<const char *>(pixels.constBits()), int(pixels.sizeInBytes())));
}

// Fills a tile at a canvas point with pixels of a seed, every byte value possible.
void fillTile(MTextureLayer *layer, const QPointF &at, quint32 seed)
{
    auto *tile = layer->addTile(at);
    QVERIFY(tile->ensureTexture());
    // Seeded so each call gives the same bytes and a save and reload can be compared.
    QRandomGenerator random(seed);
    QByteArray pixels(tile->byteSize(), Qt::Uninitialized);
    for (char &byte : pixels)
        byte = char(random.bounded(256));
    QVERIFY(tile->setData(pixels.constData()));
}

QByteArray int32(qint32 value)
{
    QByteArray raw;
    // QDataStream writes big-endian by default, giving the four bytes the format stores for an
    // int32. These are used to patch fields or compare them.
    QDataStream(&raw, QIODevice::WriteOnly) << value;
    return raw;
}

// A document written field by field: a paper image when png is given (an
// empty one stands for "no image"), the layer count the header claims and
// as many empty layer records as are really there.
QByteArray documentBytes(const QString &paperName, const QByteArray &png, qint32 claimedLayers, int layers)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The same version and double precision the writer uses, which manyTilesWrittenAsTheyRead
    // confirms byte for byte, so the parser reads these bytes as it would a saved file.
    stream.setVersion(QDataStream::Qt_5_4);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // Without a paper name the type is Colored, so no paper fields follow the colour.
    stream << QUuid(QStringLiteral("{CEC50B25-E865-4A4F-9E63-120098E6C0FD}")) << qint32(100)
           << QRectF(-10, -10, 20, 20) << qint32(paperName.isNull() ? MEnum::Colored : MEnum::Paper)
           << QColor(Qt::white);
    if (!paperName.isNull()) {
        // The int32 is 1 when PNG bytes follow and 0 when none do. The PNG is written raw, with no
        // length before it.
        stream << paperName << qint32(png.isEmpty() ? 0 : 1);
        stream.writeRawData(png.constData(), png.size());
    }
    // Auto extent off, margin 0.0, the claimed layer count, which may exceed the records really
    // written, and a total tile count of 0.
    stream << false << 0.0 << claimedLayers << qint32(0);
    // Each record: empty name, opacity 1, not locked, visible, null effect id, tile size 512,
    // border 6, 4 bytes per pixel, no tiles, and 1048576 bytes per tile.
    for (int i = 0; i < layers; ++i)
        stream << QString() << 1.0 << false << true << QString() << qint32(512) << qint32(6) << qint32(4) << qint32(0)
               << qint32(1048576);
    return bytes;
}

// A device that cannot tell how many bytes are still to come.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // A sequential device gives a reader no total length to check claimed counts against.
    bool isSequential() const override { return true; }
};

} // namespace

class TestMDocumentFile : public QObject
{
    Q_OBJECT

private:
    // The system effects with a tint of the test's.
    std::unique_ptr<MShaderList> effects;
    // Shared by every slot, because creating a canvas compiles every GL program.
    std::unique_ptr<MCanvas> canvas;
    // Replaced in init, so each case writes into its own empty folder.
    std::unique_ptr<MTestFolder> folder;

    // Three layers with every stored property set apart; tiles made in an
    // order that is not the order of their cells; layer 2 has none.
    void buildDocument(int paperType)
    {
        // Reset leaves one layer, and two appends give rows 0 to 2: Sky, Ink and Notes.
        canvas->reset();
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        // The GL context must be current before tiles get textures or are read.
        canvas->makeCurrent();
        MTextureLayer *sky = canvas->layers()->at(0);
        sky->setName(QStringLiteral("Sky"));
        sky->setOpacity(0.25);
        sky->setLocked(true);
        // Tiles are created out of cell order, so a writer that sorted or regrouped them would
        // change the order describe() records.
        fillTile(sky, QPointF(10, 10), 1);
        fillTile(sky, QPointF(-700, 1200), 2);
        fillTile(sky, QPointF(5000, -3), 3);
        MTextureLayer *ink = canvas->layers()->at(1);
        // Non-ASCII characters check that names survive the file's string encoding.
        ink->setName(QStringLiteral("Ink \u00e9t\u00e9"));
        ink->setVisible(false);
        // Setting the effect needs the list that holds it. The comparison confirms that the id was
        // accepted rather than dropped.
        ink->set_shaderId(tintId, effects.get());
        QCOMPARE(ink->shaderId(), tintId);
        fillTile(ink, QPointF(-10, -10), 4);
        MTextureLayer *notes = canvas->layers()->at(2);
        notes->setName(QStringLiteral("Notes"));
        notes->setOpacity(0.6);
        notes->setLocked(true);
        notes->setVisible(false);
        // Fractional values show that the rectangle's doubles are stored exactly.
        canvas->paper()->setPaintedRect(QRectF(-150.5, -80.25, 301, 160.5));
        canvas->paper()->setPaperColor(QColor(12, 34, 56, 200));
        canvas->paper()->setAutoExtent(true);
        canvas->paper()->setPaintMargin(20);
        if (paperType == MEnum::Paper) {
            // Writes the paper into the user papers folder, where a paper name is looked up.
            QVERIFY(paperImage(100).save(MFolders::papersDirectory(MFolders::UserPath) + paperFile));
            canvas->paper()->setPaperName(paperFile);
            QCOMPARE(canvas->paper()->paperName(), paperFile);
            canvas->paper()->setPaperTile(paperImage(100));
        }
        canvas->paper()->setPaperType(MEnum::PaperType(paperType));
        // Row 1 is current here, while a load is expected to make the last row current, so
        // roundTrip shows that the row comes from the load.
        canvas->layers()->setCurrentRow(1);
    }

    // Everything a file holds of the document, pixels as hashes; with state,
    // also what a failed load must not touch.
    QStringList describe(bool withState)
    {
        // Tile pixels are read back from the GPU, which needs the canvas's context.
        canvas->makeCurrent();
        QStringList lines;
        const QRectF r = canvas->paper()->paintedRect();
        lines << QStringLiteral("painted %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
              << QStringLiteral("paper %1 %2").arg(canvas->paper()->paperType()).arg(canvas->paper()->paperColor().name(QColor::HexArgb))
              << QStringLiteral("extent %1 margin %2").arg(canvas->paper()->autoExtent()).arg(canvas->paper()->paintMargin());
        // Only a paper image is kept in the file, or shown.
        if (withState || canvas->paper()->paperType() == MEnum::Paper)
            lines << QStringLiteral("paper image %1 %2").arg(canvas->paper()->paperName(), QString::fromLatin1(imageHash(canvas->paper()->paperTile())));
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            MTextureLayer *layer = canvas->layers()->at(row);
            lines << QStringLiteral("layer %1 '%2' %3 locked %4 visible %5 effect '%6' tiles %7")
                         .arg(row)
                         .arg(layer->name())
                         .arg(layer->opacity())
                         .arg(layer->locked())
                         .arg(layer->visible())
                         .arg(layer->shaderId())
                         .arg(layer->tileCount());
            for (int i = 0; i < layer->tileCount(); ++i) {
                MTextureTile *tile = layer->tile(i);
                QByteArray pixels(tile->byteSize(), '\0');
                // An unreadable tile is written down as such instead of failing, so the comparison
                // shows which tile it was.
                const bool read = tile->readPixels(pixels.data());
                const QRect cell = tile->rect();
                lines << QStringLiteral("  tile %1 at %2, %3 size %4 x %5 pixels %6")
                             .arg(i)
                             .arg(cell.x())
                             .arg(cell.y())
                             .arg(cell.width())
                             .arg(cell.height())
                             .arg(read ? QString::fromLatin1(hashOf(pixels)) : QStringLiteral("unreadable"));
            }
        }
        if (withState) {
            // File name, new and modified flags, undo depth, current row and selection: state that
            // a file does not hold but that a failed load must leave unchanged.
            lines << QStringLiteral("file '%1' new %2 modified %3 undo %4 current %5 selection %6")
                         .arg(canvas->fileName())
                         .arg(canvas->isNew())
                         .arg(canvas->isModified())
                         .arg(canvas->undoStack()->count())
                         .arg(canvas->layers()->currentRow())
                         .arg(canvas->selection()->hasSelection());
        }
        return lines;
    }

    // The document a failed load must leave alone: unsaved, with a
    // selection and an undo step.
    void buildUnsavedWork()
    {
        canvas->reset();
        canvas->makeCurrent();
        // Seed 9 and a tile at 30, 30 differ from everything in buildDocument, so anything left
        // over from this document shows up after a load.
        fillTile(canvas->layers()->at(0), QPointF(30, 30), 9);
        canvas->layerEdits()->appendLayer();
        QPainterPath selection;
        selection.addRect(-20, -20, 40, 40);
        // The clip path gives the document a selection, which describe(true) records.
        canvas->setClipPath(selection);
        canvas->layers()->setCurrentRow(0);
    }

    QString saved(const QString &name)
    {
        const QString path = folder->filePath(name);
        // An empty path stands for a failed save, so callers only need to check isEmpty.
        if (!canvas->saveToFile(path))
            return QString();
        return path;
    }

public:
    // QTEST_MAIN calls initMain before it creates the application, which is when shared GL
    // contexts must be prepared.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MOpenGL::instance()->initialize());
        auto *tint = new MTestEffect(tintId);
        tint->addParam("color", QColor(Qt::blue));
        effects = std::make_unique<MShaderList>();
        effects->append(tint);
        // The papers folder must exist before buildDocument and the paper slots save images into
        // it.
        QVERIFY(QDir().mkpath(MFolders::papersDirectory(MFolders::UserPath)));
        // One document for every case: making one costs the compilation of every program.
        MDocumentSettings settings;
        settings.size = QSize(200, 120);
        // Created once here and reset by each case rather than rebuilt.
        canvas.reset(new MCanvas(nullptr, MCanvas::UserDocument, settings));
        // Lets layers refer to the tint effect by its id.
        canvas->setEffects(effects.get());
        QVERIFY(canvas->isGlReady());
    }

    void init() { folder.reset(new MTestFolder()); }

    void cleanupTestCase()
    {
        // The canvas goes first because it was handed a pointer into the effect list.
        canvas.reset();
        effects.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("paperType");
        QTest::addColumn<bool>("noLayer");
        QTest::newRow("transparent paper") << int(MEnum::Transparent) << false;
        QTest::newRow("coloured paper") << int(MEnum::Colored) << false;
        QTest::newRow("paper image") << int(MEnum::Paper) << false;
        // Clearing after the build leaves a document with no layer at all.
        QTest::newRow("no layer") << int(MEnum::Colored) << true;
    }

    // Saving and opening again gives back every property, every pixel, at
    // the same cells in the same order, and the same picture.
    void roundTrip()
    {
        QFETCH(int, paperType);
        QFETCH(bool, noLayer);
        buildDocument(paperType);
        if (noLayer)
            canvas->clear();
        const QStringList written = describe(false);
        const QImage picture = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        // Watches both the save and the load, and no system error may appear in either.
        const MTestLogWatch log;
        const QString path = saved(QStringLiteral("picture.kxd"));
        QVERIFY(!path.isEmpty());

        // Another document in between, on another paper: what comes back
        // must come from the file.
        QVERIFY(paperImage(200).save(MFolders::papersDirectory(MFolders::UserPath) + paperFile));
        buildUnsavedWork();
        canvas->paper()->setPaperType(MEnum::Colored);
        canvas->paper()->setPaperColor(Qt::white);
        canvas->paper()->setPaperTile(paperImage(200));
        QVERIFY(canvas->isModified());
        // A load must reset the layer list and report the change of the modified flag, so both
        // signals are counted.
        QSignalSpy resets(canvas.get(), &MCanvas::layerListReset);
        QSignalSpy modified(canvas.get(), &MCanvas::modifiedChanged);
        QVERIFY(canvas->loadFromFile(path));
        QCOMPARE(canvas->storage()->lastReadResult().code, int(ReadDone));
        QCOMPARE(describe(false), written);
        QCOMPARE_IMAGES(canvas->renderer()->flattenedImage(QStringLiteral("basic")), picture, 0);
        // The file name becomes absolute even though the path handed in came from the folder.
        QCOMPARE(canvas->fileName(), QFileInfo(path).absoluteFilePath());
        QVERIFY(!canvas->isNew());
        QCOMPARE(canvas->undoStack()->count(), 0);
        QVERIFY(!canvas->isModified());
        QVERIFY(modified.count() >= 1);
        QVERIFY(!canvas->selection()->hasSelection());
        // The last row becomes current, not row 1 from before the save. With no layer the count is
        // 0, so the row is -1.
        QCOMPARE(canvas->layers()->currentRow(), canvas->layers()->count() - 1);
        QVERIFY(resets.count() >= 1);
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
    }

    // A tiny document, byte for byte: magic, format number, painted
    // rectangle, paper type and colour, flags, counts and the layer record.
    void headerBytes()
    {
        canvas->reset();
        canvas->makeCurrent();
        MTextureLayer *layer = canvas->layers()->at(0);
        layer->setName(QStringLiteral("A"));
        layer->setOpacity(0.5);
        canvas->paper()->setPaintedRect(QRectF(-100, -60, 200, 120));
        canvas->paper()->setPaperType(MEnum::Colored);
        canvas->paper()->setPaperColor(QColor(10, 20, 30));
        canvas->paper()->setAutoExtent(false);
        canvas->paper()->setPaintMargin(0);
        fillTile(layer, QPointF(10, 10), 5);
        QByteArray pixels(layer->tile(0)->byteSize(), '\0');
        QVERIFY(layer->tile(0)->readPixels(pixels.data()));

        const QString path = folder->filePath(QStringLiteral("tiny.kxd"));
        // Writes the parts directly, without the canvas's save bookkeeping. Code 0 means success.
        QCOMPARE(writeDocumentFile(path, canvas->parts()).code, 0);
        const QByteArray bytes = folder->readFile(QStringLiteral("tiny.kxd"));
        const QByteArray header = QByteArray::fromHex(
            "CEC50B25E8654A4F9E63120098E6C0FD" // magic
            "00000064"                         // format 100
            "C059000000000000C04E000000000000" // x -100, y -60
            "4069000000000000405E000000000000" // width 200, height 120
            "00000001"                         // coloured paper
            "01FFFF0A0A14141E1E0000"           // RGB spec, alpha, red, green, blue, pad
            "00"                               // no auto extent
            "0000000000000000"                 // margin 0
            "0000000100000001"                 // one layer, one tile
            "000000020041"                     // "A"
            "3FE0000000000000"                 // opacity 0.5
            "0001"                             // not locked, visible
            "FFFFFFFF"                         // no effect
            "00000200000000060000000400000001" // tile size, border, bytes per pixel, one tile
            "00100000"                         // bytes a tile
            "0000000000000000000001F3000001F3" // cell 0, 0 to 499, 499
        );
        QCOMPARE(bytes.left(header.size()).toHex(), header.toHex());
        // The file ends with the single tile's pixels. No layer has an effect here, so no effects
        // block follows, unlike in manyTilesWrittenAsTheyRead.
        QCOMPARE(bytes.size(), header.size() + pixels.size());
        QVERIFY(bytes.mid(header.size()) == pixels);
    }

    // Tiles come back from the GPU a few at a time while earlier ones are
    // written: a document of more tiles than are ever in flight is still the
    // header, then each layer's record with every tile's cell and the very
    // pixels a plain read of that tile gives, in the layers' and tiles' order.
    void manyTilesWrittenAsTheyRead()
    {
        buildDocument(MEnum::Colored);
        canvas->makeCurrent();
        // Twenty-three more tiles alternate between layers 0 and 2, eleven to a row of cells 500
        // apart. With the four from buildDocument that makes 27.
        for (int i = 0; i < 23; ++i)
            fillTile(canvas->layers()->at(i % 2 == 0 ? 0 : 2), QPointF(-3000 + 500 * (i % 11), 2000 + 500 * (i / 11)), 40 + i);
        const QString path = saved(QStringLiteral("many.kxd"));
        QVERIFY(!path.isEmpty());
        const QByteArray bytes = folder->readFile(QStringLiteral("many.kxd"));

        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_4);
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        qint32 tiles = 0;
        for (int row = 0; row < canvas->layers()->count(); ++row)
            tiles += canvas->layers()->at(row)->tileCount();
        // More tiles than are ever in flight, so the writer has to write some while others are
        // still being read.
        QVERIFY(tiles > 24);
        stream << QUuid(QStringLiteral("{CEC50B25-E865-4A4F-9E63-120098E6C0FD}")) << qint32(100) << canvas->paper()->paintedRect()
               << qint32(canvas->paper()->paperType()) << canvas->paper()->paperColor() << canvas->paper()->autoExtent() << canvas->paper()->paintMargin()
               << qint32(canvas->layers()->count()) << tiles;
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            MTextureLayer *layer = canvas->layers()->at(row);
            stream << layer->name() << layer->opacity() << layer->locked() << layer->visible() << layer->shaderId()
                   << qint32(512) << qint32(6) << qint32(4) << qint32(layer->tileCount()) << qint32(1048576);
            for (int i = 0; i < layer->tileCount(); ++i) {
                QByteArray pixels(layer->tile(i)->byteSize(), '\0');
                // A plain read of each tile gives the pixels the file must contain.
                QVERIFY(layer->tile(i)->readPixels(pixels.data()));
                stream << layer->tile(i)->rect();
                stream.writeRawData(pixels.constData(), pixels.size());
            }
        }
        // After the records, which a reader from before effects' values were
        // kept reads alone: the addition of the layers' effects, shown or
        // not and their values by name.
        QByteArray effectsBody;
        {
            QDataStream body(&effectsBody, QIODevice::WriteOnly);
            body.setVersion(QDataStream::Qt_5_4);
            body << qint32(3) << true << qint32(0) << true << qint32(1) << QStringLiteral("color")
                 << QVariant(QColor(Qt::blue)) << true << qint32(0);
        }
        // The block is a marker UUID, then the body's byte length as an int32, then the body, so
        // its length is known before it is read.
        stream << QUuid(QStringLiteral("{42DA37B2-653F-4035-A02A-4C826A8C0FAD}")) << qint32(effectsBody.size());
        stream.writeRawData(effectsBody.constData(), effectsBody.size());
        // Sizes are compared first because a size difference says more than a differing hash.
        QCOMPARE(bytes.size(), expected.size());
        QCOMPARE(hashOf(bytes), hashOf(expected));
    }

    // A document is known by its leading bytes whatever its name; nothing
    // else is taken for one.
    void documentKnownByItsBytes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("document");
        QTest::newRow("document named as an image") << "document" << true;
        QTest::newRow("magic cut short") << "cut" << false;
        QTest::newRow("parked layer") << "layer" << false;
        QTest::newRow("image") << "image" << false;
        QTest::newRow("empty") << "empty" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("folder") << "folder" << false;
    }

    void documentKnownByItsBytes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, document);
        canvas->reset();
        canvas->makeCurrent();
        // Every kind uses a .png name, so the name cannot decide whether a file is a document.
        const QString path = folder->filePath(QStringLiteral("picture.png"));
        if (kind == QLatin1String("document") || kind == QLatin1String("cut")) {
            QCOMPARE(writeDocumentFile(path, canvas->parts()).code, 0);
            if (kind == QLatin1String("cut"))
                folder->writeFile(QStringLiteral("picture.png"), folder->readFile(QStringLiteral("picture.png")).left(15));
        } else if (kind == QLatin1String("layer")) {
            // A layer file is a stream file of its own kind, and it must not be taken for a
            // document.
            QCOMPARE(MLayerFile::writeLayerFile(path, canvas->layers()->at(0)).code, 0);
        } else if (kind == QLatin1String("image")) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path));
        } else if (kind == QLatin1String("empty")) {
            // A file of zero bytes has no leading bytes to match.
            folder->writeFile(QStringLiteral("picture.png"), QByteArray());
        } else if (kind == QLatin1String("folder")) {
            // A folder bearing the file's name must not pass as a document.
            QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("picture.png")));
        }
        QCOMPARE(isDocumentFile(path), document);
    }

    void paperInFile_data()
    {
        QTest::addColumn<int>("paperType");
        QTest::newRow("transparent") << int(MEnum::Transparent);
        QTest::newRow("coloured") << int(MEnum::Colored);
        QTest::newRow("paper image") << int(MEnum::Paper);
    }

    // Only a paper image has its name and image in the file, the image as a
    // PNG behind an int32 1.
    void paperInFile()
    {
        QFETCH(int, paperType);
        buildDocument(paperType);
        // With no layer left, the file ends with the short tail right after the paper fields.
        canvas->clear();
        const QString path = folder->filePath(QStringLiteral("paper.kxd"));
        QCOMPARE(writeDocumentFile(path, canvas->parts()).code, 0);
        const QByteArray bytes = folder->readFile(QStringLiteral("paper.kxd"));
        // Magic 16, format 4, rectangle 32, paper type 4 and colour 11 bytes: 67 bytes in all.
        constexpr int afterColour = 16 + 4 + 32 + 4 + 11;
        // The paper type sits just before the colour's 11 bytes, at 67 - 15 = 52.
        QCOMPARE(bytes.mid(afterColour - 15, 4), int32(paperType));
        // Auto extent, margin 20, no layer, no tile.
        const QByteArray tail = QByteArray::fromHex("01403400000000000000000000" "00000000");
        if (paperType != MEnum::Paper) {
            QCOMPARE(bytes.mid(afterColour).toHex(), tail.toHex());
            return;
        }
        // With a paper image, the name and the int32 marker follow the colour.
        QDataStream stream(bytes.mid(afterColour));
        stream.setVersion(QDataStream::Qt_5_4);
        QString name;
        qint32 marker = 0;
        stream >> name >> marker;
        QCOMPARE(name, paperFile);
        QCOMPARE(marker, 1);
        // A streamed QString is a 4-byte length and then 2 bytes per UTF-16 unit, and the marker
        // adds 4. For this 17-character name that is 67 + 4 + 34 + 4 = 109.
        const int png = afterColour + 4 + 2 * paperFile.size() + 4;
        QCOMPARE(bytes.mid(png, 8).toHex(), QByteArray("89504e470d0a1a0a"));
        QImage image;
        // No PNG length is stored, so the image is everything between its start and the fixed
        // tail.
        QVERIFY(image.loadFromData(bytes.mid(png, bytes.size() - png - tail.size()), "PNG"));
        QCOMPARE(imageHash(image), imageHash(paperImage(100)));
        QCOMPARE(bytes.right(tail.size()).toHex(), tail.toHex());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QVector<int>>("edits"); // offset and value pairs, or one offset
        QTest::addColumn<bool>("paper");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString magic = QStringLiteral("Invalid canvas file format");
        // Said in words first; the detail follows for the log.
        const QString cut = QStringLiteral("The file is cut short: it ends before the data it announces (Error during "
                                           "readRawData)");
        const QString record = QStringLiteral("The file is damaged: Invalid layer record");
        const QString cell = QStringLiteral("The file is damaged: Invalid tile cell");
        using V = QVector<int>;
        const QString header = QStringLiteral("The file is damaged: Invalid canvas header");
        // Damage -1 writes no file at all and loads a path that was never created.
        QTest::newRow("missing file") << -1 << 0 << V{} << false << 1 << QStringLiteral("Unable to read");
        QTest::newRow("empty file") << int(Truncate) << int(FileStart) << V{0} << false << 2 << magic;
        QTest::newRow("wrong magic") << int(FlipByte) << int(FileStart) << V{3} << false << 2 << magic;
        QTest::newRow("cut in the magic") << int(Truncate) << int(FileStart) << V{10} << false << 2 << magic;
        QTest::newRow("cut in the header") << int(Truncate) << int(LayerCount) << V{2} << false << 3 << cut;
        QTest::newRow("cut in a layer's sizes") << int(Truncate) << int(FirstLayerSizes) << V{10} << false << 3 << cut;
        // The file ends with 49 bytes of effects, so cutting 1000 bytes before the end lands
        // inside the last tile's pixels.
        QTest::newRow("cut inside a tile's pixels") << int(Truncate) << int(FileEnd) << V{-1000} << false << 3 << cut;
        // The header claims four layers while only three records follow.
        QTest::newRow("one layer more than the file holds") << int(PutInt) << int(LayerCount) << V{0, 4} << false << 3
                                                            << cut;
        QTest::newRow("absurd layer count") << int(PutInt) << int(LayerCount) << V{0, 2000000000} << false << 3 << cut;
        QTest::newRow("negative layer count") << int(PutInt) << int(LayerCount) << V{0, -1} << false << 3 << cut;
        QTest::newRow("absurd tile count") << int(PutInt) << int(FirstLayerSizes) << V{12, 2000000000} << false << 3
                                           << cut;
        // Offsets inside the sizes: tile size 0, border 4, bytes per pixel 8, tile count 12, bytes
        // a tile 16, then the first cell from 20.
        QTest::newRow("one tile more than the file holds") << int(PutInt) << int(FirstLayerSizes) << V{12, 7} << false
                                                           << 3 << cut;
        QTest::newRow("negative tile count") << int(PutInt) << int(FirstLayerSizes) << V{12, -5} << false << 3 << cut;
        QTest::newRow("tile size") << int(PutInt) << int(FirstLayerSizes) << V{0, 1024, 16, 4 * 1024 * 1024} << false
                                   << 3 << record;
        QTest::newRow("border") << int(PutInt) << int(FirstLayerSizes) << V{4, 0} << false << 3 << record;
        QTest::newRow("bytes per pixel") << int(PutInt) << int(FirstLayerSizes) << V{8, 8, 16, 2 * 1048576} << false
                                         << 3 << record;
        QTest::newRow("tile byte size") << int(PutInt) << int(FirstLayerSizes) << V{16, 1048575} << false << 3
                                        << record;
        // A cell is stored as left, top, right and bottom. Left 250 to right 749 is 500 wide but
        // does not start on a multiple of 500.
        QTest::newRow("cell off the grid") << int(PutInt) << int(FirstLayerSizes) << V{20, 250, 28, 749} << false << 3
                                           << cell;
        // Right 999 makes the first cell 1000 wide, two steps of the grid.
        QTest::newRow("cell of two steps") << int(PutInt) << int(FirstLayerSizes) << V{28, 999} << false << 3 << cell;
        QTest::newRow("cell beyond the canvas") << int(PutInt) << int(FirstLayerSizes)
                                                << V{20, 2000000000, 28, 2000000499} << false << 3 << cell;
        // Overwriting the image's first four bytes with zeros leaves bytes that are no PNG.
        QTest::newRow("paper image not a PNG") << int(PutInt) << int(PaperImage) << V{0, 0} << true << 3 << cut;
        // Header values that would reach undefined behaviour if stored: the
        // rectangle's doubles at 20 (x, y, width, height), the paper type at
        // 52, the colour's spec byte at 56, the margin at 68.
        QTest::newRow("paper type beyond the enumeration") << int(PutInt) << int(FileStart) << V{52, 3} << false << 3
                                                           << header;
        QTest::newRow("negative paper type") << int(PutInt) << int(FileStart) << V{52, -1} << false << 3 << header;
        QTest::newRow("painted rectangle NaN") << int(PutInt) << int(FileStart) << V{20, 0x7FF80000, 24, 0} << false
                                               << 3 << header;
        QTest::newRow("painted rectangle infinite") << int(PutInt) << int(FileStart) << V{36, 0x7FF00000, 40, 0}
                                                    << false << 3 << header;
        QTest::newRow("painted rectangle huge") << int(PutInt) << int(FileStart) << V{44, 0x41F00000, 48, 0} << false
                                                << 3 << header;
        QTest::newRow("painted rectangle of negative width") << int(PutInt) << int(FileStart) << V{36, int(0xC0590000)}
                                                             << false << 3 << header;
        QTest::newRow("colour of unknown spec") << int(PutInt) << int(FileStart) << V{56, 0x09FFFF0A} << false << 3
                                                << header;
        QTest::newRow("colour of negative spec") << int(PutInt) << int(FileStart) << V{56, int(0xF0FFFF0A)} << false
                                                 << 3 << header;
        QTest::newRow("paint margin NaN") << int(PutInt) << int(FileStart) << V{68, 0x7FF80000, 72, 0} << false << 3
                                          << header;
        // Counting back from the sizes, the effect id takes 4 bytes and the two flags 2, so the
        // opacity starts at -14.
        QTest::newRow("layer opacity NaN") << int(PutInt) << int(FirstLayerSizes) << V{-14, 0x7FF80000, -10, 0}
                                           << false << 3 << record;
        QTest::newRow("paper type beyond the enumeration, with a paper image") << int(PutInt) << int(FileStart)
                                                                               << V{52, 7} << true << 3 << header;
        // The layers' effects after the records: 49 bytes for the three.
        QTest::newRow("effects cut short") << int(Truncate) << int(FileEnd) << V{-5} << false << 3 << cut;
        // The body starts 49 bytes before the end with the number of layers it covers, changed
        // here from 3 to 2.
        QTest::newRow("effects of two layers for three") << int(PutInt) << int(FileEnd) << V{-49, 2} << false << 3
                                                         << QStringLiteral("The file is damaged: Invalid layer effects");
        // A format number other than 100 is not refused: the load succeeds and gives back the
        // document.
        QTest::newRow("format number not 100") << int(PutInt) << int(FileStart) << V{16, 7} << false << 0 << QString();
    }

    // A damaged file is refused with its code and its log line, and the
    // open document, unsaved work and all, stays exactly as it was.
    void damagedFiles()
    {
        QFETCH(int, damage);
        QFETCH(int, anchor);
        QFETCH(QVector<int>, edits);
        QFETCH(bool, paper);
        QFETCH(int, code);
        QFETCH(QString, message);
        buildDocument(paper ? int(MEnum::Paper) : int(MEnum::Colored));
        const QStringList written = describe(false);
        const QString path = folder->filePath(QStringLiteral("damaged.kxd"));
        QCOMPARE(writeDocumentFile(path, canvas->parts()).code, 0);
        QByteArray bytes = folder->readFile(QStringLiteral("damaged.kxd"));
        // Paper type 1: the header is 84 bytes. Layer 0 ("Sky", no effect):
        // name, opacity, two flags and a null effect id before its sizes.
        const int paperBytes = paper ? 4 + 2 * paperFile.size() + 4 : 0;
        // Layer count at 76, which is 67 after the colour plus the extent flag 1 and the margin 8.
        // First layer sizes at 84 + 24 = 108. Paper image at 67. File end at the length.
        int anchors[] = {0, 76 + paperBytes, 84 + paperBytes + 4 + 6 + 8 + 2 + 4, 16 + 4 + 32 + 4 + 11 + paperBytes,
                               int(bytes.size())};
        if (paper) {
            QCOMPARE(bytes.mid(anchors[PaperImage], 4).toHex(), QByteArray("89504e47"));
            // Finds the end of the PNG, the 8 bytes searched for included, to learn the image's
            // length.
            const int end = bytes.indexOf(QByteArray::fromHex("49454E44AE426082"), anchors[PaperImage]) + 8;
            // The image's length moves everything after it.
            for (int a : {LayerCount, FirstLayerSizes})
                anchors[a] += end - anchors[PaperImage];
        }
        // Confirms the anchor lands on the tile size 512, so every row's offsets mean what the row
        // names say.
        QCOMPARE(bytes.mid(anchors[FirstLayerSizes], 4), int32(512));
        const int at = anchors[anchor];
        if (damage == PutInt) {
            // Edits come in offset and value pairs. A single trailing number is ignored here.
            for (int i = 0; i + 1 < edits.size(); i += 2)
                bytes.replace(at + edits[i], 4, int32(edits[i + 1]));
        } else if (damage == Truncate) {
            bytes.truncate(at + edits[0]);
        } else if (damage == FlipByte) {
            bytes[at + edits[0]] = char(bytes[at + edits[0]] ^ 0x40);
        }
        const QString damaged = damage < 0 ? folder->filePath(QStringLiteral("missing.kxd"))
                                           : folder->writeFile(QStringLiteral("damaged.kxd"), bytes);

        // The file is written first, then the canvas is turned into different unsaved work that
        // the load must not touch.
        buildUnsavedWork();
        const QStringList before = describe(true);
        const MTestLogWatch log;
        // A load reports true only for code 0.
        QCOMPARE(canvas->loadFromFile(damaged), code == 0);
        QCOMPARE(canvas->storage()->lastReadResult().code, code);
        // The reason the painter is shown is the line the reader logged.
        const QStringList logged = log.lines();
        // The reason shown to the painter is the message of the last line the reader logged.
        QCOMPARE(canvas->storage()->lastReadResult().reason,
                 code == 0 ? QString() : MTestLogWatch::message(logged.value(logged.size() - 1)));
        if (code == 0) {
            QCOMPARE(describe(false), written);
            return;
        }
        QCOMPARE(describe(true), before);
        if (message.isEmpty())
            QCOMPARE(log.count(QStringLiteral("System error")), 0);
        else
            QCOMPARE(log.count(QStringLiteral("System error: ") + message), 1);
    }

    // The size a header claims decides before any pixel memory is taken:
    // what a document reaches, then the memory available.
    void documentImageLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<QString>("refusal");
        const qint64 gigabyte = qint64(1) << 30;
        QTest::newRow("fits") << QSize(20000, 20000) << 16 * gigabyte << QString();
        QTest::newRow("memory unknown") << QSize(20000, 20000) << qint64(-1) << QString();
        QTest::newRow("no size in the header") << QSize() << qint64(0) << QString();
        // Twice the picture's pixels: what its landing takes at the peak.
        QTest::newRow("twice its pixels available") << QSize(20000, 20000) << 3200000000LL << QString();
        // 3000 MB is below the 3.2e9 bytes needed, which the message rounds to 3052 MB.
        QTest::newRow("more memory than available")
            << QSize(20000, 20000) << 3000 * (gigabyte >> 10)
            << QStringLiteral("The image is 20000 x 20000 pixels: it needs about 3052 MB of memory and only 3000 MB "
                              "are available.");
        // A side of 2097152 pixels is the most a document reaches, and one more is refused
        // whatever the memory.
        QTest::newRow("wider than a document")
            << QSize(2097153, 1) << 1000 * gigabyte
            << QStringLiteral("The image is 2097153 x 1 pixels: a document reaches at most 2097152 pixels across.");
        QTest::newRow("higher than a document") << QSize(1, 3000000) << qint64(-1)
                                                << QStringLiteral("The image is 1 x 3000000 pixels: a document "
                                                                  "reaches at most 2097152 pixels across.");
    }

    void documentImageLimits()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, memory);
        QFETCH(QString, refusal);
        QCOMPARE(MDocumentDescription::imageRefusal(size, memory), refusal);
    }

    // Counts and sizes a file claims are refused before anything is taken
    // for them, whatever the file's length: a sparse file can be gigabytes
    // of nothing behind a header of a hundred bytes.
    void claimsBeyondTheLimits_data()
    {
        QTest::addColumn<QString>("paperName");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<int>("claimedLayers");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QString>("message");
        const qint64 twoGiB = qint64(2) << 30;
        QTest::newRow("50,000,000 layers in 2 GiB") << QString() << QByteArray() << 50000000 << twoGiB
                                                   << "Invalid canvas header: 50000000 layers, more than the 10000";
        QTest::newRow("one layer past the limit") << QString() << QByteArray()
                                                  << int(MDocumentDescription::MaximumLayers) + 1 << twoGiB
                                                  << "Invalid canvas header: 10001 layers";
        QTest::newRow("paper image of 30000 x 30000")
            << "big.png" << MTestPng::claiming(30000, 30000) << 1 << qint64(0)
            << "Invalid canvas header: paper image of 30000 x 30000 pixels, larger than 4096 x 4096";
        QTest::newRow("paper image one pixel too wide")
            << "wide.png" << MTestPng::claiming(4097, 1) << 1 << qint64(0)
            << "Invalid canvas header: paper image of 4097 x 1 pixels";
    }

    void claimsBeyondTheLimits()
    {
        QFETCH(QString, paperName);
        QFETCH(QByteArray, png);
        QFETCH(int, claimedLayers);
        QFETCH(qint64, fileSize);
        QFETCH(QString, message);
        // A real header and one real layer record behind the claimed count.
        const QString path = folder->writeFile(QStringLiteral("claims.kxd"), documentBytes(paperName, png, claimedLayers, 1));
        if (fileSize > 0) {
            // Resizing makes a sparse file of fileSize bytes, so a check against the file's length
            // alone would let the claim through.
            QFile sparse(path);
            QVERIFY(sparse.resize(fileSize));
        }
        MDocumentDescription description;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        {
            const MTestLogWatch log;
            // The parser refuses the file with ReadBadData and logs the row's message exactly
            // once.
            QCOMPARE(parseDocumentFile(&file, description).code, int(ReadBadData));
            QCOMPARE(log.count(QStringLiteral("System error: ") + message), 1);
        }
        // No layer is kept from a refused file.
        QVERIFY(description.layers.isEmpty());

        // The same file loaded through the canvas must fail the same way and leave the unsaved
        // work alone.
        buildUnsavedWork();
        const QStringList before = describe(true);
        const MTestLogWatch log;
        QVERIFY(!canvas->loadFromFile(path));
        QCOMPARE(canvas->storage()->lastReadResult().code, int(ReadBadData));
        QCOMPARE(log.count(QStringLiteral("System error: ") + message), 1);
        QVERIFY(canvas->storage()->lastReadResult().reason.startsWith(QStringLiteral("System error: ") + message));
        QCOMPARE(describe(true), before);
    }

    // The largest paper image still loads, and only the file name of a
    // paper's name is kept: a path in it must not reach outside the papers
    // folder, from a file or from anywhere else.
    void paperWithinItsFolderAndLimit()
    {
        // A paper image at the widest allowed size, to show the limit itself is accepted.
        QImage widest(MUtility::maximumImageSize().width(), 1, QImage::Format_ARGB32);
        widest.fill(qRgba(1, 2, 3, 255));
        const QByteArray png = MTestPng::encode(widest);
        const QString escaping = QStringLiteral("../../../../home/someone/secret.png");
        MDocumentDescription description;
        QBuffer device;
        device.setData(documentBytes(escaping, png, 1, 1));
        QVERIFY(device.open(QIODevice::ReadOnly));
        // The file with a path in its paper name still parses.
        QCOMPARE(parseDocumentFile(&device, description).code, int(ReadDone));
        // Only the file name is kept from the path the file held.
        QCOMPARE(description.paperName, QStringLiteral("secret.png"));
        QCOMPARE(description.paperTile.size(), widest.size());
        QCOMPARE(description.layers.size(), 1);

        // A file beside the papers folder, which a path would reach.
        canvas->reset();
        const QString papers = MFolders::papersDirectory(MFolders::UserPath);
        // One image beside the papers folder, reached by "..", and one inside it.
        QVERIFY(paperImage(7).save(papers + QStringLiteral("../outside.png")));
        QVERIFY(paperImage(9).save(papers + paperFile));
        const QString before = canvas->paper()->paperName();
        canvas->paper()->setPaperName(QStringLiteral("../outside.png"));
        // A name whose path leaves the folder is not taken, so the paper name stays as it was.
        QCOMPARE(canvas->paper()->paperName(), before);
        canvas->paper()->setPaperName(QStringLiteral("../papers/../") + paperFile);
        // A path that resolves back inside the folder is reduced to its file name, and the image
        // is the one from the folder, shade 9.
        QCOMPARE(canvas->paper()->paperName(), paperFile);
        QCOMPARE(imageHash(canvas->paper()->paperTile()), imageHash(paperImage(9)));
        QFile::remove(papers + QStringLiteral("../outside.png"));
    }

    // Without a size to check a count against, nothing is reserved for it:
    // a layer record claiming two billion tiles is cut short, not the end of
    // the program.
    void countsOnADeviceOfUnknownSize()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_4);
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        // A layer-file header and one record claiming 0x7FFFFFFF tiles, with no tile data behind
        // it.
        stream << QUuid(QStringLiteral("{FF014CB9-2855-4DC1-99C9-97B20357BF83}")) << qint32(100) << QString() << 1.0
               << false << true << QString() << qint32(512) << qint32(6) << qint32(4) << qint32(0x7FFFFFFF)
               << qint32(1048576);
        SequentialBuffer device;
        device.setData(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        MLayerDescription layer;
        const MTestLogWatch log;
        // With no size to check the count against, the reader runs out of bytes and refuses the
        // file instead of reserving room for the count.
        QCOMPARE(MLayerFile::parseLayerFile(&device, layer).code, int(ReadBadData));
        QCOMPARE(log.count(QStringLiteral("System error: The file is cut short")), 1);
        // No cell is kept from the refused record.
        QVERIFY(layer.cells.isEmpty());
    }

    void failedSave_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason"); // the system's, as the painter is shown it
        QTest::newRow("file size limit") << QStringLiteral("limit") << 2 << qt_error_string(EFBIG);
        QTest::newRow("folder in place of the file") << QStringLiteral("folder") << 1 << qt_error_string(EISDIR);
        // Gone like a refused one: another folder can take the file.
        QTest::newRow("missing folder") << QStringLiteral("missing") << 6 << qt_error_string(ENOENT);
    }

    // A save that cannot complete reports its code and leaves what was on
    // disk, and the document's own state, as they were.
    void failedSave()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, code);
        QFETCH(QString, reason);
        buildDocument(MEnum::Colored);
        QString path = folder->filePath(QStringLiteral("kept.kxd"));
        QByteArray old;
        if (obstacle == QLatin1String("folder")) {
            // A folder sits where the file should go, with a file inside that must survive.
            QVERIFY(QDir().mkpath(path));
            folder->writeFile(QStringLiteral("kept.kxd/inside.txt"), "still here");
        } else if (obstacle == QLatin1String("missing")) {
            path = folder->filePath(QStringLiteral("no such folder/kept.kxd"));
            // The expected reason for a missing folder names that folder ahead of the system's
            // text.
            reason = QStringLiteral("The folder %1 is gone (%2): the file can only be saved in another folder")
                         .arg(QFileInfo(path).absolutePath(), reason);
        } else {
            // A real save first gives the limit case an old file of more than 4 MiB that a write
            // stopped at 256 KiB must not replace.
            QVERIFY(canvas->saveToFile(path));
            old = folder->readFile(QStringLiteral("kept.kxd"));
            QVERIFY(old.size() > 4 * 1048576);
        }
        // Something to save that differs from the file.
        canvas->makeCurrent();
        // A new tile and a fourth layer make the document differ from what is on disk.
        fillTile(canvas->layers()->at(2), QPointF(700, 700), 6);
        canvas->layerEdits()->appendLayer();
        const QStringList before = describe(true);
        // The folder listing before the save, compared afterwards to show that nothing was added
        // or left behind.
        const QStringList entries = QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        bool savedAnyway = false;
        const MTestLogWatch log;
        {
            // The file size limit is scoped to the save and lifted before the checks read files.
            std::unique_ptr<MTestFileSizeLimit> limit;
            if (obstacle == QLatin1String("limit"))
                limit.reset(new MTestFileSizeLimit(256 * 1024));
            savedAnyway = canvas->saveToFile(path);
        }
        QVERIFY(!savedAnyway);
        QCOMPARE(canvas->storage()->lastWriteResult().code, code);
        // The user is shown the logged line as the reason.
        QVERIFY(log.count(QStringLiteral("System error: ")) >= 1);
        const QString line = QStringLiteral("System error: Unable to write %1: %2.").arg(path, reason);
        const QStringList logged = log.lines();
        QCOMPARE(MTestLogWatch::message(logged.value(logged.size() - 1)), line);
        QCOMPARE(canvas->storage()->lastWriteResult().reason, line);
        QCOMPARE(describe(true), before);
        // Hidden entries are included, so a temporary file left by the failed save would show up.
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
        if (obstacle == QLatin1String("folder"))
            QCOMPARE(folder->readFile(QStringLiteral("kept.kxd/inside.txt")), QByteArray("still here"));
        else if (obstacle == QLatin1String("limit"))
            QVERIFY(folder->readFile(QStringLiteral("kept.kxd")) == old);
    }

    // A successful save names the document after its file, clears isNew once
    // and marks the history clean without emptying it; a leftover of a save
    // killed before its rename is cleared away.
    void saveState()
    {
        buildDocument(MEnum::Colored);
        // A new, named document, so the save must change both.
        canvas->setIsNew(true);
        canvas->setFileName(QStringLiteral("untitled.kxd"));
        // buildDocument's edits left undo steps, which a save must keep.
        QVERIFY(canvas->undoStack()->count() > 0);
        QSignalSpy isNew(canvas.get(), &MCanvas::isNewChanged);
        QSignalSpy names(canvas.get(), &MCanvas::fileNameChanged);
        const QString path = folder->filePath(QStringLiteral("named.kxd"));
        QVERIFY(canvas->saveToFile(path));
        QCOMPARE(canvas->storage()->lastWriteResult().code, int(WriteDone));
        QCOMPARE(canvas->fileName(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(isNew.count(), 1);
        QCOMPARE(isNew.at(0).at(0).toBool(), false);
        QCOMPARE(names.count(), 1);
        const int steps = canvas->undoStack()->count();
        QVERIFY(steps > 0);
        QVERIFY(!canvas->isModified());
        // Undo leaves the saved state and redo returns to it, so the save marked a clean point in
        // the history.
        canvas->undo();
        QVERIFY(canvas->isModified());
        canvas->redo();
        QVERIFY(!canvas->isModified());
        canvas->layerEdits()->appendLayer();
        QVERIFY(canvas->isModified());
        // Named as the save of a process now gone named it.
        const pid_t writer = ::fork();
        // The child exits at once, so its pid names a process that is gone.
        if (writer == 0)
            ::_exit(0);
        QVERIFY(writer > 0 && ::waitpid(writer, nullptr, 0) == writer);
        // Named as a temporary file of that dead process, the way a save killed before its rename
        // would leave it.
        const QString leftover = MSaveFile::temporaryPrefix(path, writer) + QStringLiteral("0a1b2c3d");
        folder->writeFile(QFileInfo(leftover).fileName(), "half of a killed save");
        // The second save clears the leftover, so the folder holds only the document afterwards.
        QVERIFY(canvas->saveToFile(path));
        // One more step from the appended layer. The save did not empty the history.
        QCOMPARE(canvas->undoStack()->count(), steps + 1);
        QVERIFY(!canvas->isModified());
        // The name and new flag did not change, so neither signal fires again.
        QCOMPARE(isNew.count(), 1);
        QCOMPARE(names.count(), 1);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("named.kxd")});
    }

    void exportLayers_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QVector<int>>("rowOfNumber"); // numbers 1, 2, 3
        // Without reverse the last row is numbered 1. With background, row 0 gets no file of its
        // own.
        QTest::newRow("last row first") << false << false << QVector<int>{2, 1, 0};
        QTest::newRow("row 0 first") << true << false << QVector<int>{0, 1, 2};
        // Row 0 is under every frame and no frame of its own.
        QTest::newRow("over row 0") << false << true << QVector<int>{2, 1};
        QTest::newRow("over row 0, row 1 first") << true << true << QVector<int>{1, 2};
    }

    // Every layer alone, at the painted rectangle's size, in a numbered file.
    void exportLayers()
    {
        QFETCH(bool, reverse);
        QFETCH(bool, background);
        QFETCH(QVector<int>, rowOfNumber);
        canvas->reset();
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        canvas->paper()->setPaintedRect(QRectF(-100, -60, 200, 120));
        canvas->makeCurrent();
        // The bands overlap, so a frame that showed other layers would have colours where the
        // expected image has none.
        const QRect bands[3] = {QRect(-100, -60, 120, 120), QRect(-40, -60, 120, 60), QRect(20, 0, 80, 60)};
        const QRgb colours[3] = {qRgba(200, 0, 0, 255), qRgba(0, 200, 0, 255), qRgba(0, 0, 200, 255)};
        for (int row = 0; row < 3; ++row)
            paintRect(canvas->layers()->at(row), bands[row], colours[row]);

        QVERIFY(canvas->renderer()
                    ->exportLayersAsPng(folder->path(), QStringLiteral("f"), reverse, background)
                    .isDone());
        QStringList files;
        for (int number = 1; number <= rowOfNumber.size(); ++number)
            files << QStringLiteral("f%1.png").arg(number, 4, 10, QLatin1Char('0'));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), files);
        for (int number = 1; number <= rowOfNumber.size(); ++number) {
            const int row = rowOfNumber[number - 1];
            QImage expected(200, 120, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 200; ++x) {
                    const QPoint p(x - 100, y - 60);
                    // With background, row 0's band lies under every frame, and the frame's own
                    // layer is drawn over it.
                    QRgb pixel = background && bands[0].contains(p) ? colours[0] : 0;
                    if (bands[row].contains(p))
                        pixel = colours[row];
                    expected.setPixel(x, y, pixel);
                }
            }
            const QImage image(folder->filePath(QStringLiteral("f%1.png").arg(number, 4, 10, QLatin1Char('0'))));
            QCOMPARE_IMAGES(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected, 0);
        }
    }

    void exportRefusals()
    {
        canvas->reset();
        const MTestLogWatch log;
        // Each refusal says why, in the line it logged.
        const QString missing = folder->filePath(QStringLiteral("missing"));
        const struct
        {
            MFileResult result;
            QString reason;
        } refusals[] = {
            {MDocumentRenderer(MDocumentParts()).exportLayersAsPng(folder->path(), QStringLiteral("f"), false, false),
             QStringLiteral("System error: Unable to export layers to %1: no layer to export.").arg(folder->path())},
            {canvas->renderer()->exportLayersAsPng(missing, QStringLiteral("f"), false, false),
             QStringLiteral("System error: Unable to export layers to %1: no such folder.").arg(missing)},
        };
        for (const auto &refusal : refusals) {
            QCOMPARE(refusal.result.code, int(WriteNotOpened));
            QCOMPARE(refusal.result.reason, refusal.reason);
            QCOMPARE(log.count(refusal.reason), 1);
        }
        // A frame that cannot be written is refused before any is written.
        canvas->layerEdits()->appendLayer();
        // A folder named like the first frame, so that frame cannot be written.
        QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("f0001.png"))));
        const MFileResult frameMissing =
            canvas->renderer()->exportLayersAsPng(folder->path(), QStringLiteral("f"), false, false);
        QCOMPARE(frameMissing.code, int(WriteNotOpened));
        const QString unsaved = QStringLiteral("System error: Unable to export layers to %1: unable to save %2: ")
                                    .arg(folder->path(), folder->filePath(QStringLiteral("f0001.png")));
        QVERIFY2(frameMissing.reason.startsWith(unsaved), qPrintable(frameMissing.reason));
        QCOMPARE(log.count(unsaved), 1);
        // No frame at all is written when one of them cannot be.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // With every layer cleared there is nothing to export, and no file appears.
        canvas->clear();
        QCOMPARE(canvas->renderer()->exportLayersAsPng(folder->path(), QStringLiteral("g"), false, false).code,
                 int(WriteNotOpened));
        QVERIFY(!QFileInfo::exists(folder->filePath(QStringLiteral("g0001.png"))));
    }
};

QTEST_MAIN(TestMDocumentFile)
#include "tst_mdocumentfile.moc"
